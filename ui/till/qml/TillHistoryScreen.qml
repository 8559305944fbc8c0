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
    property SharedState shared: null
    property var shellState: null
    property TillPrinting printing: null
    // The receipt of the sale whose preview is shown.
    property var previewReceipt: undefined
    readonly property alias model: history
    property var expandedIds: ({})
    property var fetchedReport: undefined
    property string fetchedId: ""
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }

    title: tr("tills.title")
    subtitle: history.subtitle
    holdBody: true
    contentWidth: "reading"
    canPop: true

    TillHistoryModel {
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
        TillReportSheet { shared: page.shared; printing: page.printing }
    }
    Component {
        id: pastSheet
        TillReportSheet {
            shared: page.shared
            printing: page.printing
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
    function toggle(id) {
        const next = Object.assign({}, page.expandedIds)
        if (next[id]) {
            delete next[id]
        } else {
            next[id] = true
            if (history.ordersOf(id) === undefined)
                history.loadTillOrders(id)
        }
        page.expandedIds = next
    }

    SkeletonList {
        objectName: "tills-loading"
        width: parent.width
        count: 6
        visible: history.loading && history.rows.length === 0
    }
    ErrorState {
        objectName: "tills-error"
        anchors.fill: parent
        visible: !history.loading && history.loadError !== undefined && history.rows.length === 0
        message: Texts.revision >= 0 && visible ? Texts.of(history.loadError) : ""
        retryLabel: page.tr("history.retry")
        onRetry: history.load()
    }
    EmptyState {
        objectName: "tills-empty"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        visible: history.loaded && !history.loading && history.loadError === undefined && history.rows.length === 0
        glyph: "clock"
        title: page.tr("tills.empty")
        message: page.tr("tills.empty_message")
    }

    Flickable {
        anchors.fill: parent
        visible: history.rows.length > 0
        contentHeight: list.implicitHeight + 24
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        Column {
            id: list
            width: parent.width
            spacing: 12
            Repeater {
                model: history.rows
                delegate: VeltoCard {
                    id: card
                    required property var modelData
                    readonly property bool open: page.expandedIds[modelData.id] === true
                    readonly property var orders: history.revision >= 0 && open ? history.ordersOf(modelData.id) : undefined
                    objectName: "till-row-" + modelData.id
                    width: list.width
                    flush: true
                    Item {
                        width: card.width
                        height: Math.max(72, head.implicitHeight + 24)
                        TapHandler { onTapped: page.toggle(card.modelData.id) }
                        // Anchored, not placed by x: the report tile and the text swap sides in Arabic.
                        Column {
                            id: head
                            anchors.left: parent.left
                            anchors.leftMargin: 20
                            anchors.right: tileBox.left
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            Row {
                                width: parent.width
                                spacing: 12
                                Text {
                                    width: parent.width - pill.width - 12
                                    elide: Text.ElideRight
                                    text: card.modelData.teller
                                    font: VeltoType.title
                                    color: Theme.text
                                }
                                VeltoStatusPill { id: pill; objectName: "till-status-" + card.modelData.id; status: ({ label: page.tr(card.modelData.statusKey), tone: card.modelData.status.tone }) }
                            }
                            Text {
                                width: parent.width
                                elide: Text.ElideRight
                                text: card.modelData.opened + " \u00B7 " + card.modelData.length
                                font: VeltoType.bodySm
                                color: Theme.textMuted
                            }
                            Text {
                                objectName: "till-money-" + card.modelData.id
                                width: parent.width
                                elide: Text.ElideRight
                                // Amounts as left-to-right islands: a minus stays in front in Arabic.
                                text: page.tr("tills.declared") + " \u2066" + card.modelData.declared + "\u2069 \u00B7 "
                                      + page.tr("till.difference") + " \u2066" + card.modelData.difference + "\u2069"
                                font: VeltoType.bodySm
                                color: card.modelData.tone !== "" ? (Theme.tones[card.modelData.tone] ?? Theme.text) : Theme.textSecondary
                            }
                        }
                        // The report tile: 44 high and wide enough for its whole label; the
                        // spinner in a 44 x 44 box in its place while the report is fetched.
                        Item {
                            id: tileBox
                            anchors.right: parent.right
                            anchors.rightMargin: 12
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.max(44, Math.ceil(tileLabel.advanceWidth) + 16)
                            height: 44
                            TextMetrics { id: tileLabel; font: VeltoType.labelSm; text: page.tr("till.report_title") }
                            Item {
                                anchors.centerIn: parent
                                width: 44
                                height: 44
                                VeltoSpinner {
                                    objectName: "till-report-spinner-" + card.modelData.id
                                    anchors.centerIn: parent
                                    size: 20
                                    visible: history.reportLoadingId === card.modelData.id
                                }
                            }
                            VeltoGlyphTile {
                                objectName: "till-report-tile-" + card.modelData.id
                                anchors.fill: parent
                                visible: history.reportLoadingId !== card.modelData.id
                                enabled: history.reportLoadingId === ""
                                glyph: "printer"
                                label: page.tr("till.report_title")
                                size: "compact"
                                onTapped: page.openReport(card.modelData)
                            }
                        }
                    }
                    Column {
                        objectName: "till-orders-" + card.modelData.id
                        width: card.width
                        visible: card.open
                        VeltoHairline { width: parent.width }
                        ErrorState {
                            width: parent.width
                            height: 200
                            visible: history.revision >= 0 && card.orders === undefined && history.ordersErrorOf(card.modelData.id) !== undefined
                                     && history.ordersLoadingId !== card.modelData.id
                            message: Texts.revision >= 0 && visible ? Texts.of(history.ordersErrorOf(card.modelData.id)) : ""
                            retryLabel: page.tr("history.retry")
                            onRetry: history.loadTillOrders(card.modelData.id)
                        }
                        SkeletonList {
                            width: parent.width
                            count: 3
                            visible: history.revision >= 0 && card.open && card.orders === undefined && history.ordersErrorOf(card.modelData.id) === undefined
                        }
                        Text {
                            x: 20
                            height: 56
                            verticalAlignment: Text.AlignVCenter
                            visible: card.orders !== undefined && card.orders.length === 0
                            text: page.tr("tills.no_orders")
                            font: VeltoType.body
                            color: Theme.textMuted
                        }
                        Repeater {
                            model: card.orders !== undefined ? card.orders : []
                            delegate: VeltoListRow {
                                required property var modelData
                                objectName: "till-order-" + modelData.id
                                width: card.width
                                title: modelData.number
                                subtitle: modelData.time + " \u00B7 " + modelData.method
                                value: modelData.total
                                showChevron: false
                                tappable: true
                                onTapped: history.previewOrder(modelData.id)
                                trailing: Component {
                                    VeltoGlyphTile {
                                        objectName: "till-order-reprint"
                                        glyph: "printer"
                                        label: page.tr("history.reprint")
                                        dense: true
                                        onTapped: history.printOrder(modelData.id)
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
