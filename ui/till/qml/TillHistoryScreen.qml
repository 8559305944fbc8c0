import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout
import Velto.History
import Velto.Till

// Past tills, pushed from the till tab: the branch's recent tills with the own open one first, each
// with who ran it, when it opened, how long it ran, the declared cash, the difference and its
// status; a row opens into its orders (each reprinted from here), and its report tile opens the
// till's report (the own open till's live, any other after a fetch, with a spinner meanwhile).
VeltoPageScaffold {
    id: page
    objectName: "screen-till-history"
    required property SharedState shared
    property var shellState: null
    property TillPrinter printing: null
    // The host's pull from the server, for the report sheets opened here (none: they only re-read).
    property var pull: null
    // The receipt of the sale whose preview is shown.
    property var previewReceipt: undefined
    readonly property alias model: history
    property var fetchedReport: undefined
    property string fetchedId: ""
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }

    title: tr("tills.title")
    subtitle: history.subtitle
    holdBody: true
    // The whole page: a table of six columns, whose openings and figures want the room.
    contentWidth: "full"
    canPop: true

    TillHistoryNotifier {
        id: history
        shared: page.shared
        shell: page.shellState
        printing: page.printing
        onReceiptReady: (receipt) => {
            page.previewReceipt = receipt
            Overlays.showVeltoSheet(page, receiptSheet, { size: "large" })
        }
    }
    Component {
        id: receiptSheet
        ReceiptSheet {
            receipt: page.previewReceipt
            preview: page.printing ? page.printing.receiptPreview(page.shared) : null
            shared: page.shared
        }
    }

    Component {
        id: liveSheet
        TillReportSheet { shared: page.shared; printing: page.printing; pull: page.pull }
    }
    Component {
        id: pastSheet
        TillReportSheet {
            shared: page.shared
            printing: page.printing
            pull: page.pull
            initial: page.fetchedReport
            tillId: page.fetchedId
        }
    }
    Connections {
        target: history
        function onReportFetched(tillId, report) {
            page.fetchedReport = report
            page.fetchedId = tillId
            Overlays.showVeltoSheet(page, pastSheet, { size: "large" })
        }
    }
    function openReport(row) {
        if (history.reportLoadingId !== "")
            return
        if (row.own) {
            Overlays.showVeltoSheet(page, liveSheet, { size: "large" })
            return
        }
        history.fetchReport(row.id)
    }
    // Opens or closes a row's orders (the first opening loads them).
    function toggle(id) { table.toggle(id) }

    // The rows' opening of most letters, in the table's figure style.
    TextMetrics {
        id: widestOpened
        font: VeltoType.numMd
        text: {
            let widest = ""
            const rows = history.tillRows.revision >= 0 ? history.tillRows.count : 0
            for (let i = 0; i < rows; ++i) {
                const opened = String(history.tillRows.rowAt(i).opened ?? "")
                if (opened.length > widest.length)
                    widest = opened
            }
            return widest
        }
    }

    VeltoDataTable {
        id: table
        objectName: "tills-table"
        width: parent.width
        height: parent.height
        model: history.tillRows
        keyRole: "key"
        toneRole: "tone"
        fillHeight: true
        boundsBehavior: Flickable.DragOverBounds
        rowNamePrefix: "till-row-"
        tableState: history.loading && history.tillRows.count === 0 ? "loading"
                    : history.loadError === undefined || history.tillRows.count > 0 ? "data" : "error"
        loadingRows: 6
        errorMessage: Texts.revision >= 0 && history.loadError !== undefined ? Texts.of(history.loadError) : ""
        retryLabel: page.tr("history.retry")
        onRetry: history.load()
        empty: ({ title: page.tr("tills.empty"), message: page.tr("tills.empty_message"), glyph: "clock.arrow.circlepath" })
        onExpansionChanged: (key, expanded) => {
            if (expanded && history.ordersOf(key) === undefined)
                history.loadTillOrders(key)
        }

        VeltoColumn { label: page.tr("till.teller"); textRole: "teller"; flex: 2; emphasis: true; phoneRole: "title" }
        // As wide as the rows' longest opening (a till of another day names its date): the teller
        // and the opening share what the figures leave, the opening never cut while it fits.
        VeltoColumn {
            label: page.tr("till.opened_at"); textRole: "opened"; flex: 3; numeric: true; muted: true; phoneRole: "meta"
            minWidth: widestOpened.text === "" ? -1 : Math.ceil(widestOpened.advanceWidth) + 1
        }
        VeltoColumn { label: page.tr("tills.length"); textRole: "length"; width: 104; numeric: true; dropOrder: 2; phoneRole: "meta" }
        VeltoColumn { label: page.tr("tills.declared"); textRole: "declared"; width: 144; align: "end"; numeric: true; dropOrder: 1; phoneRole: "value" }
        VeltoColumn { label: page.tr("till.difference"); textRole: "difference"; width: 128; align: "end"; numeric: true; muted: true; dropOrder: 3; phoneRole: "hidden" }
        VeltoColumn { label: page.tr("history.col_status"); statusRole: "status"; width: 128; cell: statusCell }

        // The report tile: 44 high and wide enough for its whole label; the spinner in a 44 x 44
        // box in its place while the report is fetched.
        trailing: Component {
            Item {
                id: tileBox
                property var row
                readonly property string tillId: row ? row.id : ""
                width: Math.max(44, Math.ceil(tileLabel.advanceWidth) + 16)
                height: 44
                TextMetrics { id: tileLabel; font: VeltoType.labelSm; text: page.tr("till.report_title") }
                Item {
                    anchors.centerIn: parent
                    width: 44
                    height: 44
                    VeltoSpinner {
                        objectName: "till-report-spinner-" + tileBox.tillId
                        anchors.centerIn: parent
                        size: 20
                        visible: history.reportLoadingId === tileBox.tillId
                    }
                }
                VeltoGlyphTile {
                    objectName: "till-report-tile-" + tileBox.tillId
                    anchors.fill: parent
                    visible: history.reportLoadingId !== tileBox.tillId
                    enabled: history.reportLoadingId === ""
                    glyph: "printer"
                    label: page.tr("till.report_title")
                    size: "compact"
                    onTapped: page.openReport(tileBox.row)
                }
            }
        }
        expandedPanel: Component {
            Column {
                id: panel
                property var row
                readonly property string tillId: row ? row.id : ""
                readonly property var orders: history.revision >= 0 && tillId !== "" ? history.ordersOf(tillId) : undefined
                readonly property var failure: history.revision >= 0 && tillId !== "" ? history.ordersErrorOf(tillId) : undefined
                objectName: "till-orders-" + tillId
                ErrorState {
                    width: parent.width
                    height: 200
                    visible: panel.orders === undefined && panel.failure !== undefined && history.ordersLoadingId !== panel.tillId
                    message: Texts.revision >= 0 && visible ? Texts.of(panel.failure) : ""
                    retryLabel: page.tr("history.retry")
                    onRetry: history.loadTillOrders(panel.tillId)
                }
                SkeletonList {
                    width: parent.width
                    count: 3
                    visible: panel.orders === undefined && panel.failure === undefined
                }
                OrdersTable {
                    width: parent.width
                    visible: panel.orders !== undefined
                    framed: false
                    model: OrderRows { shared: page.shared; orders: panel.orders !== undefined ? panel.orders : [] }
                    rowNamePrefix: "till-order-"
                    rowsTappable: true
                    showChevron: false
                    empty: ({ title: page.tr("tills.no_orders"), glyph: "tray" })
                    onRowTapped: (index, id) => history.previewOrder(id)
                    trailing: Component {
                        VeltoGlyphTile {
                            property var row
                            objectName: "till-order-reprint"
                            // Wide enough for its whole label.
                            width: Math.max(implicitWidth, Math.ceil(reprintLabel.advanceWidth) + 16)
                            TextMetrics { id: reprintLabel; font: VeltoType.labelSm; text: page.tr("history.reprint") }
                            glyph: "printer"
                            label: page.tr("history.reprint")
                            dense: true
                            onTapped: history.printOrder(row.saleId)
                        }
                    }
                }
            }
        }
    }
    Component {
        id: statusCell
        VeltoStatusPill {
            property var row
            objectName: "till-status-" + (row ? row.id : "")
            // The catalog's word, in the screen's language.
            status: row ? { label: page.tr(row.statusKey), tone: row.status.tone } : ({ label: "", tone: "neutral" })
        }
    }
}
