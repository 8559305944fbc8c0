import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Queue

// The online orders: "received" ones first, each with its primary act (accept, the next status,
// or charge), the stale and error banners above the table. On a wide tablet the shown order's
// details stand in a pane beside the table, with its footer: the notice, the ready-in chips,
// the primary act, decline or cancel. Elsewhere a row tap opens the details in a sheet (with the
// charge bar when charging is next), and a phone has the accepting chips under the list.
// Charging is a signal the shell routes; one charge at a time until `chargeEnded` (after a sale,
// until the orders were read again).
Item {
    id: segment
    objectName: "queue-online"
    required property IncomingNotifier incoming
    // The scope's shared state: the linked customer of an order is read through it.
    required property SharedState shared
    property bool tablet: true
    // The window's width: the layout measures from it (less the shell's rail on a tablet).
    property real screenWidth: width
    property string currency: ""
    // {kind: "online", order}
    signal charge(var target)
    property bool charging: false
    readonly property bool hasError: incoming.error !== undefined
    readonly property int orderCount: incoming.orders.count
    readonly property real side: tablet ? 24 : 16
    readonly property real available: screenWidth - 2 * side - (tablet ? 88 : 0)
    readonly property bool twoPanes: QueueRules.twoPanes(available, tablet)
    readonly property real paneWidth: QueueRules.paneWidth(available)
    // Moves on once the orders are whole again after a change: what names a row (the shown row,
    // the pane) reads again then, so that an order gone from the list (charged, cancelled) leaves
    // no pane of an order that is no longer listed.
    readonly property int rowsMade: incoming.orders.revision
    // The order in the pane is the model's (the one the table marks): the selected one while
    // listed, else the first. Its row is found by its id, never by a place in the list, which an
    // arrival moves.
    readonly property string shownId: incoming.orders.shownId
    readonly property int shownRow: rowsMade >= 0 ? rowIndexOf(shownId) : -1
    function rowIndexOf(id) { return incoming.orders.placeOf("orderId", id) }
    // The values of the order `id` now (null once it has left the list).
    function rowOf(id) { return incoming.orders.rowOf("orderId", id) ?? null }
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    // The row's act; `readyIn` (minutes) only from the pane's chips, else the first choice.
    function primary(row, readyIn) {
        if (row.status === "received") {
            const choices = incoming.prepChoices
            const minutes = readyIn !== undefined && readyIn !== null ? readyIn : (choices.length > 0 ? choices[0] : -1)
            incoming.acceptDelivery(row.orderId, minutes)
        }
        else if (row.stepTarget === "")
            startCharge(row)
        else
            incoming.stepDelivery(row.orderId, row.stepTarget)
    }
    // The values of the row at `index` of the sorted list (none past the end).
    function rowAt(index) { return incoming.orders.rowAt(index) ?? null }
    // The row a sheet opens for (the sheet keeps the order as it was when it opened).
    property var sheetRow: ({})
    function openDecline(row) {
        sheetRow = row
        return Overlays.showVeltoSheet(segment, declineSheet, { size: "hug", maxWidth: 540 })
    }
    function openCancel(row) {
        sheetRow = row
        return Overlays.showVeltoSheet(segment, cancelSheet, { size: "hug", maxWidth: 540 })
    }
    // A row tap in one pane: the order's details in a large sheet; a charge bar closes it with true.
    function view(row) {
        // The order as it was when the sheet opened: the row may leave the list meanwhile.
        const kept = { orderId: row.orderId, order: row.order, chargesNext: row.chargesNext, clock: row.clock, readyLabel: row.readyLabel }
        sheetRow = kept
        const a = Overlays.showVeltoSheet(segment, detailsSheet, { size: "large", maxWidth: 560 })
        a.answered.connect(result => {
            if (result === true)
                segment.startCharge(kept)
        })
        return a
    }
    function startCharge(row) {
        if (charging)
            return
        charging = true
        incoming.clearError()
        charge({ kind: "online", order: row.order })
    }
    // After a sale the orders are read again (the screen then refreshes the shell); the next charge
    // waits for the read.
    function chargeEnded(outcome) {
        if (outcome === undefined || outcome === null || outcome === false) {
            charging = false
            return
        }
        charging = true
        incoming.reloadAfterSale()
    }
    Connections {
        target: segment.incoming
        function onSaleReread() { segment.charging = false }
    }

    function firstRead() { incoming.loadDeliveryOrders() }
    Component.onCompleted: Qt.callLater(firstRead)

    Column {
        id: banners
        anchors.left: parent.left
        anchors.leftMargin: segment.side
        y: 8
        width: (segment.twoPanes ? segment.width - segment.paneWidth - 16 : segment.width) - 2 * segment.side
        spacing: 8
        NoticeBanner {
            objectName: "queue-online-stale"
            visible: segment.incoming.onlineStale
            width: parent.width
            tone: "warning"
            glyph: "wifi.slash"
            text: segment.tr("queue.offline_notice")
        }
        NoticeBanner {
            objectName: "queue-online-error"
            visible: segment.hasError && (segment.orderCount > 0 || segment.incoming.onlineStale)
            width: parent.width
            tone: "danger"
            glyph: "exclamationmark.circle"
            text: segment.hasError && Texts.revision >= 0 ? segment.incoming.errorText() : ""
        }
        Repeater {
            // The orders' notices (a conflict), each dismissed by a tap; in two panes the shown
            // order's stands in its footer instead.
            model: segment.rowsMade >= 0 ? Object.keys(segment.incoming.notices).filter(id => !segment.twoPanes || segment.shownRow < 0
                                                                || segment.shownId !== id) : []
            NoticeBanner {
                required property string modelData
                objectName: "queue-notice-" + modelData
                width: banners.width
                tone: "warning"
                glyph: "exclamationmark.triangle"
                tappable: true
                text: Texts.revision >= 0 && segment.incoming.notices[modelData] !== undefined ? segment.incoming.noticeText(modelData) : ""
                onTapped: segment.incoming.clearNotice(modelData)
            }
        }
    }

    VeltoDataTable {
        id: ordersTable
        objectName: "queue-online-table"
        anchors.left: parent.left
        anchors.leftMargin: segment.side
        y: banners.visibleChildren.length > 0 ? banners.y + banners.height + 12 : 8
        width: banners.width
        height: segment.height - y - 16 - (accepting.visible ? accepting.height + 12 : 0)
        fillHeight: true
        model: segment.incoming.orders
        keyRole: "orderId"
        toneRole: "tone"
        selectedRole: segment.twoPanes ? "selected" : ""
        rowsTappable: true
        onRowTapped: (index, key) => {
            if (segment.twoPanes)
                segment.incoming.orders.select(key)
            else if (segment.rowOf(key))
                segment.view(segment.rowOf(key))
        }
        phoneRows: segment.tablet ? undefined : true
        // A name with its channel line under it (on two lines at most) stands clear of the dividers.
        lineHeight: segment.channelColumn ? 64 : 80
        loadingRows: 4
        tableState: segment.incoming.loadingDelivery && segment.orderCount === 0 && !segment.incoming.onlineStale ? "loading"
            : segment.hasError && segment.orderCount === 0 && !segment.incoming.onlineStale ? "error" : "data"
        errorMessage: segment.hasError && Texts.revision >= 0 ? segment.incoming.errorText() : ""
        retryLabel: segment.tr("history.retry")
        empty: ({ title: segment.tr("queue.empty"), message: segment.tr("queue.empty_online_hint"), glyph: "tray", actionLabel: "" })
        onRetry: segment.incoming.loadDeliveryOrders()
        trailing: segment.tablet ? null : primaryCell
        // The customer's name stays whole. The channel line has a column of its own while its
        // longest line fits there whole; where it would not, the column goes and each line reads
        // under its customer's name (on two lines if it must), the customer column as wide as the
        // name and the two lines need. Then only the time may go (the pane says it).
        VeltoColumn {
            label: segment.tr("order.customer"); textRole: "customerName"; emphasis: true; flex: 2; phoneRole: "title"
            cell: customerCell
            minWidth: longestName.text === "" ? -1
                : Math.min(Math.max(Math.ceil(longestName.advanceWidth) + 1, segment.channelUnderWidth), 0.45 * banners.width)
        }
        VeltoColumn {
            label: segment.tr("queue.col_channel"); textRole: "channelLine"; flex: 3; dropOrder: 2
            minWidth: widestChannel.text === "" ? -1 : Math.ceil(widestChannel.advanceWidth) + 1
        }
        VeltoColumn { label: segment.tr("queue.col_status"); statusRole: "statusPill"; width: 150; dropOrder: 0 }
        VeltoColumn { label: segment.tr("queue.col_time"); textRole: "clock"; numeric: true; muted: true; width: 72; dropOrder: 1; phoneRole: "meta" }
        VeltoColumn { label: segment.tr("order.total"); amountRole: "total"; currency: segment.currency; width: 132; align: "end" }
        // A next step longer than the column ("Start preparing") takes a second line.
        VeltoColumn { label: ""; cell: primaryCell; width: 136; align: "end"; phoneRole: "hidden" }
    }
    // The listed name of most letters in the table's name style: the customer column's least width
    // (at most 45 % of the line).
    TextMetrics {
        id: longestName
        font: VeltoType.title
        text: {
            let longest = ""
            const rows = segment.rowsMade >= 0 ? segment.incoming.orders.count : 0
            for (let i = 0; i < rows; ++i) {
                const name = segment.rowAt(i) ? segment.rowAt(i).customerName : ""
                if (name.length > longest.length)
                    longest = name
            }
            return longest
        }
    }

    // The least width that holds every listed channel line on two lines under its name, in the
    // cell's style: the wider half of its best break between two of its parts (" · "), which a
    // line wrapped at that width never needs more than two lines beside.
    readonly property real channelUnderWidth: {
        let widest = 0
        const rows = segment.rowsMade >= 0 ? segment.incoming.orders.count : 0
        for (let i = 0; i < rows; ++i) {
            const line = segment.rowAt(i) ? segment.rowAt(i).channelLine : ""
            if (!line)
                continue
            const parts = line.split(" \u00B7 ")
            let best = Hints.advance(VeltoType.bodySm, line)
            for (let k = 1; k < parts.length; ++k) {
                best = Math.min(best, Math.max(Hints.advance(VeltoType.bodySm, parts.slice(0, k).join(" \u00B7 ")),
                                               Hints.advance(VeltoType.bodySm, parts.slice(k).join(" \u00B7 "))))
            }
            widest = Math.max(widest, best)
        }
        return Math.ceil(widest) + 1
    }

    // The listed channel line of most letters in the table's text style: the channel column's
    // least width.
    TextMetrics {
        id: widestChannel
        font: VeltoType.body
        text: {
            let widest = ""
            const rows = segment.rowsMade >= 0 ? segment.incoming.orders.count : 0
            for (let i = 0; i < rows; ++i) {
                const line = segment.rowAt(i) ? segment.rowAt(i).channelLine : ""
                if (line.length > widest.length)
                    widest = line
            }
            return widest
        }
    }
    // Whether the table lays the channel column out (else each line stands under its name).
    readonly property bool channelColumn: ordersTable.layout.fitted.some(f => f.column.textRole === "channelLine")

    AcceptingRow {
        id: accepting
        objectName: "queue-accepting-under"
        incoming: segment.incoming
        compact: false
        visible: !segment.tablet && channels.length > 0
        anchors.left: parent.left
        anchors.leftMargin: segment.side
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 16
        width: segment.width - 2 * segment.side
    }

    Item {
        id: pane
        objectName: "queue-online-pane"
        visible: segment.twoPanes
        anchors.right: parent.right
        anchors.rightMargin: segment.side
        y: 8
        width: segment.paneWidth
        height: segment.height - 24
        Repeater {
            // Keyed by the order: another order builds a fresh pane and footer (no chosen minutes).
            model: segment.twoPanes && segment.shownRow >= 0 ? [segment.shownId] : []
            VeltoCard {
                id: paneCard
                required property string modelData
                // The values of this pane's own order, whatever place it has in the list now.
                readonly property var row: segment.rowsMade >= 0 ? segment.rowOf(modelData) : null
                objectName: "pane-" + modelData
                width: pane.width
                height: Math.min(pane.height, implicitHeight)
                spacing: 12
                Flickable {
                    width: parent.width
                    height: Math.min(paneDetails.implicitHeight, pane.height - paneFooter.implicitHeight - 56)
                    contentHeight: paneDetails.implicitHeight
                    clip: true
                    boundsBehavior: Flickable.StopAtBounds
                    DeliveryDetails {
                        id: paneDetails
                        width: parent.width
                        order: paneCard.row ? paneCard.row.order : ({})
                        placedAt: paneCard.row ? paneCard.row.clock : ""
                        readyLabel: paneCard.row ? paneCard.row.readyLabel : ""
                        currency: segment.currency
                        incoming: segment.incoming
                        shared: segment.shared
                    }
                }
                OnlinePaneFooter {
                    id: paneFooter
                    objectName: "foot-" + paneCard.modelData
                    width: parent.width
                    incoming: segment.incoming
                    order: paneCard.row ? paneCard.row.order : ({})
                    primaryLabel: paneCard.row ? paneCard.row.primaryLabel : ""
                    chargesNext: paneCard.row ? paneCard.row.chargesNext : false
                    currency: segment.currency
                    // Each act goes to the pane's own order, read at the tap.
                    onPrimary: (readyIn) => { const row = segment.rowOf(paneCard.modelData); if (row) segment.primary(row, readyIn) }
                    onDecline: { const row = segment.rowOf(paneCard.modelData); if (row) segment.openDecline(row) }
                    onCancel: { const row = segment.rowOf(paneCard.modelData); if (row) segment.openCancel(row) }
                }
            }
        }
    }

    Component {
        id: declineSheet
        DeclineSheet { incoming: segment.incoming; Component.onCompleted: order = segment.sheetRow.order }
    }
    Component {
        id: cancelSheet
        CancelSheet { incoming: segment.incoming; Component.onCompleted: order = segment.sheetRow.order }
    }
    Component {
        id: detailsSheet
        Item {
            id: sheetBody
            objectName: "queue-order-sheet"
            property var row: ({})
            Component.onCompleted: row = { order: segment.sheetRow.order, chargesNext: segment.sheetRow.chargesNext,
                                           clock: segment.sheetRow.clock, readyLabel: segment.sheetRow.readyLabel }
            implicitHeight: 720
            Flickable {
                x: 20
                y: 16
                width: parent.width - 40
                height: parent.height - y - (charge.visible ? charge.height + 32 : 16)
                contentHeight: sheetDetails.implicitHeight
                clip: true
                DeliveryDetails {
                    id: sheetDetails
                    width: parent.width
                    order: sheetBody.row.order ?? ({})
                    placedAt: sheetBody.row.clock ?? ""
                    readyLabel: sheetBody.row.readyLabel ?? ""
                    currency: segment.currency
                    incoming: segment.incoming
                    shared: segment.shared
                }
            }
            VeltoMoneyBar {
                id: charge
                objectName: "queue-sheet-charge"
                visible: sheetBody.row.chargesNext === true
                x: 20
                anchors.bottom: parent.bottom
                anchors.bottomMargin: 16
                width: parent.width - 40
                label: segment.tr("queue.charge")
                minor: sheetBody.row.order ? sheetBody.row.order.totalMinor : 0
                currency: segment.currency
                onTapped: Overlays.close(sheetBody, true)
            }
        }
    }

    // The customer's name, and under it the channel line where the channel has no column.
    Component {
        id: customerCell
        Item {
            property var row: ({})
            property int index: -1
            readonly property bool withChannel: !segment.channelColumn && channelText.text !== ""
            implicitWidth: Math.max(nameText.implicitWidth, withChannel ? channelText.implicitWidth : 0)
            implicitHeight: withChannel ? channelText.y + channelText.height : nameText.height
            VeltoClippedText {
                id: nameText
                objectName: "cell-customerName"
                x: VeltoLocale.rtl ? parent.width - width : 0
                width: Math.min(implicitWidth, parent.width)
                text: parent.row ? parent.row.customerName ?? "" : ""
                font: VeltoType.title
                color: Theme.text
            }
            VeltoClippedText {
                id: channelText
                objectName: "cell-channelLine"
                visible: parent.withChannel
                x: VeltoLocale.rtl ? parent.width - width : 0
                y: nameText.height + 2
                width: Math.min(implicitWidth, parent.width)
                text: parent.row ? parent.row.channelLine ?? "" : ""
                maximumLineCount: 2
                font: VeltoType.bodySm
                color: Theme.textSecondary
            }
        }
    }

    Component {
        id: primaryCell
        VeltoButton {
            property var row: ({})
            property int index: -1
            objectName: "queue-primary-" + (row ? row.orderId ?? "" : "")
            size: "compact"
            lines: 2
            variant: row && row.status === "received" ? "primary" : "secondary"
            label: row ? row.primaryLabel ?? "" : ""
            busy: row ? segment.incoming.busyOrderIds.indexOf(row.orderId) >= 0 : false
            onClicked: segment.primary(row)
        }
    }
}
