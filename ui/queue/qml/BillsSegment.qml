import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Queue

// The open bills that can be charged, as a table, with the chosen bill's pane beside it on a wide
// tablet. Charging and opening a bill are signals the shell routes (the charge flow, the bill
// page); one charge at a time: a second tap while one is open is ignored until `chargeEnded`.
Item {
    id: segment
    objectName: "queue-bills"
    required property IncomingNotifier incoming
    // The scope's shared state: the linked customer of a bill is read through it.
    required property SharedState shared
    property bool tablet: true
    // The window's width: the layout measures from it (less the shell's rail on a tablet).
    property real screenWidth: width
    property bool ownTill: false
    property string currency: ""
    // {kind: "bill", ticket, tableLabel}
    signal charge(var target)
    signal openBill(var ticket)

    property bool busy: false
    readonly property real side: tablet ? 24 : 16
    readonly property real available: screenWidth - 2 * side - (tablet ? 88 : 0)
    readonly property bool twoPanes: QueueRules.twoPanes(available, tablet)
    readonly property real paneWidth: QueueRules.paneWidth(available)
    readonly property int billCount: incoming.bills.count
    readonly property bool hasError: incoming.error !== undefined
    // The bill in the pane is the model's (the one the table marks): the selected one while listed,
    // else the first. Its row is found by its id, never by a place in the list, which a new bill
    // moves; it is read again once the bills are whole after a change.
    readonly property string shownId: incoming.bills.shownId
    readonly property int rowsMade: incoming.bills.revision
    readonly property int shownRow: rowsMade >= 0 ? incoming.bills.placeOf("ticketId", shownId) : -1
    // The values of the bill `id` now (null once it has left the list).
    function billOf(id) { return incoming.bills.rowOf("ticketId", id) ?? null }
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    function chargeReason(row) {
        if (row && row.unsynced)
            return tr("queue.bill_not_synced")
        return ownTill ? "" : tr("queue.need_shift")
    }
    function startCharge(row) {
        if (busy || row.unsynced || !ownTill)
            return
        busy = true
        incoming.clearError()
        charge({ kind: "bill", ticket: row.ticket, tableLabel: row.tableLabel })
    }
    // The charge flow ended: with an outcome the bills are read again (then the shell refreshes).
    function chargeEnded(outcome) {
        busy = false
        if (outcome !== undefined && outcome !== null && outcome !== false)
            incoming.loadOpenTickets()
    }
    function open(row) {
        if (busy)
            return
        incoming.clearError()
        openBill(row.ticket)
    }

    function firstRead() { incoming.loadOpenTickets() }
    Component.onCompleted: Qt.callLater(firstRead)

    Column {
        id: banners
        anchors.left: parent.left
        anchors.leftMargin: segment.side
        y: 8
        width: (segment.twoPanes ? segment.width - segment.paneWidth - 16 : segment.width) - 2 * segment.side
        spacing: 8
        NoticeBanner {
            objectName: "queue-need-shift"
            visible: !segment.ownTill
            width: parent.width
            tone: "warning"
            glyph: "lock"
            text: segment.tr("queue.need_shift")
        }
        NoticeBanner {
            objectName: "queue-bills-error"
            visible: segment.hasError && segment.billCount > 0
            width: parent.width
            tone: "danger"
            glyph: "exclamationmark.circle"
            text: segment.hasError && Texts.revision >= 0 ? segment.incoming.errorText() : ""
        }
    }

    VeltoDataTable {
        id: table
        objectName: "queue-bills-table"
        anchors.left: parent.left
        anchors.leftMargin: segment.side
        y: banners.visibleChildren.length > 0 ? banners.y + banners.height + 12 : 8
        width: banners.width
        height: segment.height - y - 16
        fillHeight: true
        model: segment.incoming.bills
        keyRole: "ticketId"
        toneRole: "tone"
        selectedRole: segment.twoPanes ? "selected" : ""
        rowsTappable: true
        phoneRows: segment.tablet ? undefined : true
        loadingRows: 4
        tableState: !segment.incoming.ticketsLoaded ? "loading"
            : segment.hasError && segment.billCount === 0 ? "error" : "data"
        errorMessage: segment.hasError && Texts.revision >= 0 ? segment.incoming.errorText() : ""
        retryLabel: segment.tr("history.retry")
        empty: ({ title: segment.tr("queue.empty"), message: segment.tr("queue.empty_bills_hint"), glyph: "tray", actionLabel: "" })
        onRetry: segment.incoming.loadOpenTickets()
        onRowTapped: (index, key) => {
            if (segment.twoPanes)
                segment.incoming.bills.select(key)
            else if (segment.billOf(key))
                segment.open(segment.billOf(key))
        }
        trailing: segment.tablet ? null : chargeCell
        VeltoColumn {
            label: segment.tr(segment.incoming.hasFloor ? "order.table" : "order.customer")
            textRole: "title"
            emphasis: true
            flex: 2
            phoneRole: "title"
        }
        VeltoColumn { label: segment.tr("queue.col_status"); statusRole: "statusPill"; width: 150; dropOrder: 0 }
        VeltoColumn { label: segment.tr("order.waiter"); textRole: "waiter"; flex: 2; dropOrder: 2 }
        VeltoColumn { label: segment.tr("queue.col_open_for"); textRole: "openFor"; width: 96; numeric: true; muted: true; dropOrder: 1 }
        VeltoColumn { label: segment.tr("order.total"); amountRole: "total"; currency: segment.currency; width: 132; align: "end"; dropOrder: 0 }
        VeltoColumn { label: ""; cell: chargeCell; width: 116; align: "end"; phoneRole: "hidden" }
    }

    Component {
        id: chargeCell
        VeltoButton {
            property var row: ({})
            property int index: -1
            // The table hands the cell a null row while it rebuilds its rows.
            objectName: "queue-charge-" + (row?.ticketId ?? "")
            size: "compact"
            label: segment.tr("queue.charge")
            enabled: segment.ownTill && !!row && !row.unsynced
            hint: segment.chargeReason(row)
            // The bill of this button's row, whatever place it has in the list now.
            onClicked: { const bill = row ? segment.billOf(row.ticketId) : null; if (bill) segment.startCharge(bill) }
        }
    }

    Item {
        id: pane
        objectName: "queue-bill-pane"
        visible: segment.twoPanes
        anchors.right: parent.right
        anchors.rightMargin: segment.side
        y: 8
        width: segment.paneWidth
        height: segment.height - 24
        Repeater {
            // Keyed by the bill: another selection builds a fresh pane. None until the shown bill's
            // row is made (its pane would read a bill of nothing).
            model: segment.twoPanes && segment.shownRow >= 0 ? [segment.shownId] : []
            VeltoCard {
                id: paneCard
                required property string modelData
                // The values of this pane's own bill, whatever place it has in the list now.
                readonly property var bill: segment.rowsMade >= 0 ? segment.billOf(modelData) : null
                objectName: "pane-" + modelData
                width: pane.width
                spacing: 12
                height: Math.min(pane.height, implicitHeight)
                Flickable {
                    width: parent.width
                    height: Math.min(paneDetails.implicitHeight, pane.height - paneFoot.implicitHeight - 56)
                    contentHeight: paneDetails.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    TicketDetails {
                        id: paneDetails
                        width: parent.width
                        ticket: paneCard.bill ? paneCard.bill.ticket : ({})
                        tableLabel: paneCard.bill ? paneCard.bill.tableLabel : ""
                        currency: segment.currency
                        shared: segment.shared
                    }
                }
                Column {
                    id: paneFoot
                    objectName: "foot-" + paneCard.modelData
                    width: parent.width
                    spacing: 8
                    VeltoMoneyBar {
                        objectName: "queue-pane-charge"
                        width: parent.width
                        label: segment.tr("queue.charge")
                        minor: paneCard.bill ? paneCard.bill.total : 0
                        currency: segment.currency
                        enabled: segment.ownTill && !!paneCard.bill && !paneCard.bill.unsynced
                        notice: segment.chargeReason(paneCard.bill)
                        // Each act goes to the pane's own bill, read at the tap.
                        onTapped: { const bill = segment.billOf(paneCard.modelData); if (bill) segment.startCharge(bill) }
                    }
                    VeltoButton {
                        objectName: "queue-pane-open"
                        width: parent.width
                        variant: "secondary"
                        glyph: "receipt"
                        label: segment.tr("queue.open_bill")
                        onClicked: { const bill = segment.billOf(paneCard.modelData); if (bill && !segment.busy) segment.openBill(bill.ticket) }
                    }
                }
            }
        }
    }
}
