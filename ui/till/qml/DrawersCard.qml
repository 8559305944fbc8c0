import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Till

// The branch's recent tills for managers, the open ones first: the first eight, each with its
// status (or the outcome of its report's print for 2 s), its declared closing cash, a tap that
// previews its report and a button that prints it. "See all" opens past tills.
Column {
    id: card
    objectName: "drawers-card"
    property TillNotifier till: null
    property string currency: ""
    // The report sheet's shared state and printer.
    required property SharedState shared
    property TillPrinter printing: null
    // The host's pull from the server, for the report sheets opened here (none: they only re-read).
    property var pull: null
    signal seeAll()
    readonly property int total: till !== null ? till.drawers.count : 0
    readonly property int shown: Math.min(total, 8)
    // The drawer whose report this card asked for, to preview once it comes.
    property string previewId: ""
    property var previewReport: undefined
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    spacing: 8
    // Nothing to show for a branch without recent tills.
    visible: till !== null && (till.loading || total > 0)

    Connections {
        target: card.till
        function onDrawerReportFetched(tillId, report) {
            if (tillId !== card.previewId)
                return
            card.previewId = ""
            if (report === undefined)
                return
            card.previewReport = report
            card.sheetTill = tillId
            Overlays.showVeltoSheet(card, reportSheet, { size: "large" })
        }
    }
    Component {
        id: reportSheet
        TillReportSheet {
            shared: card.shared
            printing: card.printing
            pull: card.pull
            initial: card.previewReport
            tillId: card.sheetTill
            closed: false
        }
    }
    function preview(tillId) {
        if (till === null || till.drawerReportLoadingId !== "" || till.drawerPrinting(tillId))
            return
        previewId = tillId
        till.fetchDrawerReport(tillId)
    }
    property string sheetTill: ""

    Item {
        width: parent.width
        height: Math.max(head.implicitHeight, trail.implicitHeight)
        VeltoSectionHeader {
            id: head
            width: parent.width - trail.width - 8
            title: card.tr("till.drawers")
        }
        Row {
            id: trail
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            visible: card.total > 0
            Text {
                objectName: "drawers-open-count"
                anchors.verticalCenter: parent.verticalCenter
                // The open tills counted in their family: "2 open", "ورديتان مفتوحتان".
                text: card.till !== null && Texts.revision >= 0 ? Texts.counted("tills.open_count", card.till.openDrawers) : ""
                font: VeltoType.bodySm
                color: Theme.textSecondary
            }
            VeltoButton {
                objectName: "drawers-see-all"
                visible: card.total > 8
                variant: "ghost"
                size: "compact"
                label: card.tr("chrome.see_all")
                onClicked: card.seeAll()
            }
        }
    }
    SkeletonList {
        width: parent.width
        count: 3
        visible: card.till !== null && card.till.loading && card.total === 0
    }
    EmptyState {
        objectName: "drawers-empty"
        width: parent.width
        height: 220
        visible: card.till !== null && !card.till.loading && card.total === 0
        glyph: "tray"
        title: card.tr("tills.empty")
    }
    VeltoCard {
        width: parent.width
        flush: true
        visible: card.total > 0
        Repeater {
            model: card.till !== null ? card.till.drawers : null
            delegate: Column {
                id: drawer
                required property int index
                required property var row
                readonly property bool busy: card.till !== null && card.till.printRevision >= 0
                                             && (card.till.drawerReportLoadingId === row.id || card.till.drawerPrinting(row.id))
                // Read again whenever the row changes (a force close), the texts or a print do.
                readonly property var status: Texts.revision >= 0 && card.till !== null && card.till.printRevision >= 0
                                              && drawer.row !== undefined && drawer.row.status !== undefined
                                              ? card.till.drawerStatus(index) : undefined
                width: parent ? parent.width : 0
                visible: index < 8
                VeltoHairline { width: parent.width; visible: drawer.index > 0 }
                VeltoListRow {
                    objectName: "drawer-" + drawer.index
                    width: parent.width
                    variant: "bill"
                    title: drawer.row.tellerName || "\u2014"
                    subtitle: card.tr("till.opened_at") + " " + VeltoFormat.isolate(card.till !== null ? card.till.stamp(drawer.row.openedAt) : "")
                    // The device and the opening's day and time take a second line on a phone.
                    subtitleLines: 2
                    amount: drawer.row.closingCashDeclaredMinor
                    currency: card.currency
                    status: drawer.status
                    tone: drawer.status !== undefined && (drawer.status.tone === "danger" || drawer.status.tone === "warning")
                          ? drawer.status.tone : ""
                    tappable: !drawer.busy
                    showChevron: false
                    onTapped: card.preview(drawer.row.id)
                    trailing: drawer.busy ? spinnerBox : printButton
                    Component {
                        id: spinnerBox
                        Item {
                            objectName: "drawer-spinner-" + drawer.index
                            width: 44
                            height: 44
                            VeltoSpinner { anchors.centerIn: parent; size: 20 }
                        }
                    }
                    Component {
                        id: printButton
                        VeltoButton {
                            objectName: "drawer-print-" + drawer.index
                            variant: "ghost"
                            size: "compact"
                            glyph: "printer"
                            hint: card.tr("till.print_report")
                            Accessible.name: card.tr("till.print_report")
                            onClicked: if (card.till !== null) card.till.printDrawer(drawer.row.id)
                        }
                    }
                }
            }
        }
        VeltoHairline { width: parent.width; visible: note.visible }
        Text {
            id: note
            objectName: "drawers-note"
            // Only while the pill says so: online, a till elsewhere can be forced closed.
            visible: card.till !== null && !card.till.online
            x: 20
            width: parent.width - 40
            topPadding: 12
            bottomPadding: 12
            wrapMode: Text.Wrap
            text: card.tr("till.force_close_unavailable")
            font: VeltoType.bodySm
            color: Theme.textMuted
        }
    }
}
