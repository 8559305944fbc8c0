import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Queue

// The teller's queue tab: a segmented control over the open bills, the online orders and, when the
// branch routes kitchen tickets to the till, the kitchen board; the chosen segment's body below it,
// inside a pull to refresh. All queue data comes from the scope's IncomingNotifier; the board's
// from its KdsNotifier. Charging and opening a bill are signals the shell routes.
VeltoPageScaffold {
    id: screen
    objectName: "screen-queue"
    // The ready scope's shared state; none: nothing is read.
    required property SharedState shared
    // The segment the shell asks for ("bills", "online", "kitchen").
    property string segment: "bills"
    // The branch's kitchen routing mode shows the kitchen board ("till" or "both").
    property bool showsKitchen: false
    property bool ownTill: false
    property string currency: ""
    // The frame's timer source for the board's clock (none: the board's own).
    property QtObject timers: null
    property real boardStartUtcMs: 0
    // The pull from the server the shell hands down: a function given a `done` function, called
    // once the pull has ended; none: a pull only reads the screen again.
    property var pull: null
    // The shell's state: refreshed once the online orders were read again after a sale (its
    // `refresh` re-reads the route, session, lock and own till and re-arms the live stream).
    property var shellState: null
    signal openBill(string ticketId)
    // {kind: "bill", ticket, tableLabel}: the shell opens the charge flow and answers chargeEnded.
    signal charge(var target)

    readonly property IncomingNotifier incoming: shared ? QueueScope.incoming(shared) : null
    readonly property KdsNotifier kitchen: shared && showsKitchen ? QueueScope.kitchen(shared) : null
    readonly property bool tablet: !VeltoLayout.isPhone(Window.width, Window.height)
    readonly property var available: showsKitchen ? ["bills", "online", "kitchen"] : ["bills", "online"]
    readonly property string shown: {
        const wanted = incoming && incoming.segment !== "" ? incoming.segment : segment
        return available.indexOf(wanted) >= 0 ? wanted : "bills"
    }
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    // A pull: the server first (through the shell), then the three reads again (and the board's).
    function refresh() {
        return new Promise(resolve => {
            const reread = () => {
                if (screen.incoming)
                    screen.incoming.reload()
                if (screen.kitchen && screen.shown === "kitchen")
                    screen.kitchen.load()
                resolve()
            }
            if (typeof screen.pull === "function")
                screen.pull(reread)
            else
                reread()
        })
    }
    function chargeEnded(outcome) {
        if (body.item && body.item.chargeEnded)
            body.item.chargeEnded(outcome)
    }
    Connections {
        target: screen.incoming
        function onSaleReread() {
            if (screen.shellState && screen.shellState.refresh)
                screen.shellState.refresh()
        }
    }

    title: tr("queue.title")
    // The kitchen segment's count is the board's: read as soon as the segment shows, so it is right
    // before anyone opens the board (the kitchen's changes keep it current from then on).
    function readKitchen() {
        if (kitchen && !kitchen.loaded)
            kitchen.load()
    }
    onKitchenChanged: readKitchen()
    function firstEnter() {
        if (incoming)
            incoming.enter(segment)
        readKitchen()
    }
    Component.onCompleted: Qt.callLater(firstEnter)
    onSegmentChanged: if (incoming) incoming.setSegment(segment)

    extra: Component {
        Item {
            implicitHeight: Math.max(segments.implicitHeight, headerAccepting.visible ? headerAccepting.implicitHeight : 0)
            implicitWidth: segments.implicitWidth
            VeltoSegmented {
                id: segments
                objectName: "queue-segments"
                // On a tablet as wide as the header allows up to 420: a glyph, a label and a badge
                // in each of three buttons (at its own 320 the labels were cut to their first letter).
                // At the start, as the channels' pills are at the end: both mirror in Arabic.
                anchors.left: parent.left
                width: screen.tablet ? Math.min(420, parent.width) : parent.width
                style: "buttons"
                value: screen.shown
                items: {
                    const out = [
                        { value: "bills", key: "queue-segment-bills", label: screen.tr("queue.bills"), glyph: "receipt",
                          badge: screen.incoming ? screen.incoming.bills.count : 0 },
                        { value: "online", key: "queue-segment-online", label: screen.tr("queue.online"), glyph: "bike",
                          badge: screen.incoming ? screen.incoming.orders.count : 0 }
                    ]
                    if (screen.showsKitchen)
                        out.push({ value: "kitchen", key: "queue-segment-kitchen", label: screen.tr("queue.kitchen"), glyph: "flame",
                                   badge: screen.kitchen ? screen.kitchen.firingCount : 0 })
                    return out
                }
                onPicked: (value) => screen.incoming.setSegment(value)
            }
            // On a tablet, while the online orders show: the channels' intake at the end.
            AcceptingRow {
                id: headerAccepting
                objectName: "queue-accepting-header"
                visible: screen.tablet && screen.shown === "online" && screen.incoming !== null
                incoming: screen.incoming
                compact: true
                anchors.right: parent.right
                anchors.verticalCenter: segments.verticalCenter
                width: Math.min(naturalWidth, Math.max(0, parent.width - segments.width - 16))
            }
        }
    }

    Connections {
        target: screen.shared ? screen.shared.ticks.delivery : null
        function onChanged() { screen.incoming.loadDeliveryOrders() }
    }
    Connections {
        target: screen.shared ? screen.shared.ticks.ticket : null
        function onChanged() { screen.incoming.loadOpenTickets() }
    }

    VeltoRefresh {
        id: refreshArea
        objectName: "queue-refresh"
        anchors.fill: parent
        verticalOnly: true
        action: () => screen.refresh()
        Loader {
            id: body
            objectName: "queue-body"
            anchors.fill: parent
            active: screen.incoming !== null
            sourceComponent: screen.shown === "kitchen" && screen.kitchen !== null ? kitchenBody : screen.shown === "online" ? onlineBody : billsBody
        }
    }
    Component {
        id: billsBody
        BillsSegment {
            incoming: screen.incoming
            shared: screen.shared
            tablet: screen.tablet
            screenWidth: Window.width > 0 ? Window.width : screen.width
            ownTill: screen.ownTill
            currency: screen.currency
            onCharge: (target) => screen.charge(target)
            onOpenBill: (ticket) => screen.openBill(ticket.id)
        }
    }
    Component {
        id: onlineBody
        OnlineSegment {
            incoming: screen.incoming
            shared: screen.shared
            tablet: screen.tablet
            screenWidth: Window.width > 0 ? Window.width : screen.width
            currency: screen.currency
            onCharge: (target) => screen.charge(target)
        }
    }
    Component {
        id: kitchenBody
        KdsBoard {
            notifier: screen.kitchen
            shared: screen.shared
            phone: !screen.tablet
            timers: screen.timers
            startUtcMs: screen.boardStartUtcMs
        }
    }
}
