import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Order
import Velto.Floor

// A waiter's open bills: their own first under "bills.mine", then the others; a tap opens the
// bill page. Without a floor plan the header starts a new takeaway bill (a name, then the sell
// screen on the walk-in cart).
VeltoPageScaffold {
    id: screen
    objectName: "screen-bills"
    property OrderNotifier orderNotifier: null
    property bool hasOwnTill: false
    // The pull from the server the shell hands down: a function given a `done` function, called
    // once the pull has ended; none: a pull only reads the bills again.
    property var pull: null
    readonly property BillsModel bills: billsModel
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }

    contentWidth: "reading"
    holdBody: true
    title: tr("bills.title")
    color: Theme.ground

    BillsModel { id: billsModel; order: screen.orderNotifier }
    function afterFirstFrame() { billsModel.start() }
    // A pull: the server first (through the shell), then the open bills read again.
    function refresh() {
        return new Promise(resolve => {
            const reread = () => {
                billsModel.reload()
                resolve()
            }
            if (typeof screen.pull === "function")
                screen.pull(reread)
            else
                reread()
        })
    }
    Component.onCompleted: Qt.callLater(afterFirstFrame)

    function open(ticketId) {
        VeltoPages.push(screen, billPageC, { ticketId: ticketId, teller: false })
    }
    function newBill() {
        Overlays.showVeltoSheet(screen, newBillC, { size: "hug", maxWidth: 540 }).answered.connect(name => {
            if (name === undefined || name === null)
                return
            billsModel.startNewBill(String(name), null)
            VeltoPages.push(screen, sellPageC, { tableId: null })
        })
    }

    actions: [
        VeltoButton {
            objectName: "bills-new-bill"
            visible: !billsModel.hasFloor
            size: "compact"
            glyph: "plus"
            label: screen.tr("bills.new_bill")
            onClicked: screen.newBill()
        }
    ]

    Component {
        id: billPageC
        BillScreen { orderNotifier: screen.orderNotifier; hasOwnTill: screen.hasOwnTill }
    }
    Component {
        id: sellPageC
        SellScreen {
            shared: screen.orderNotifier ? screen.orderNotifier.shared : null
            orderNotifier: screen.orderNotifier
            hasOwnTill: screen.hasOwnTill
            pushed: true
        }
    }
    Component {
        id: newBillC
        Column {
            id: form
            objectName: "new-bill-sheet"
            padding: 20
            spacing: 14
            width: parent ? parent.width : 480
            readonly property real inner: width - 2 * padding
            Text {
                text: screen.tr("bills.new_bill")
                font: VeltoType.h3
                color: Theme.text
            }
            VeltoField {
                id: guest
                objectName: "new-bill-name"
                width: form.inner
                kind: "name"
                glyph: "user"
                hint: screen.tr("sell.guest_name")
                submits: true
                onSubmitted: Overlays.close(form, guest.text)
            }
            VeltoButton {
                objectName: "new-bill-continue"
                width: form.inner
                label: screen.tr("setup.continue")
                onClicked: Overlays.close(form, guest.text)
            }
        }
    }

    readonly property bool empty: billsModel.mine.length === 0 && billsModel.others.length === 0
    // Always scrollable, the empty state too, so that a pull works on a short list.
    VeltoRefresh {
        id: refreshArea
        objectName: "bills-refresh"
        anchors.fill: parent
        action: () => screen.refresh()
        Flickable {
            id: list
            objectName: "bills-list"
            anchors.fill: parent
            contentHeight: screen.empty ? height + 1 : groups.height + 24
            boundsBehavior: Flickable.DragOverBounds
            clip: true
            EmptyState {
                objectName: "bills-empty"
                visible: screen.empty
                width: list.width
                height: list.height
                glyph: "doc.text"
                title: screen.tr("waiter.no_tickets")
            }
            Column {
                id: groups
                width: parent.width
                spacing: 12
                Repeater {
                    model: [
                        { name: "mine", rows: billsModel.mine, heading: billsModel.mine.length > 0 ? "bills.mine" : "" },
                        { name: "others", rows: billsModel.others,
                          heading: billsModel.mine.length > 0 && billsModel.others.length > 0 ? "bills.others" : "" }
                    ]
                    Column {
                        id: group
                        required property var modelData
                        objectName: "bills-group-" + modelData.name
                        visible: modelData.rows.length > 0
                        width: groups.width
                        spacing: 8
                        Item {
                            visible: group.modelData.heading !== ""
                            width: parent.width
                            height: visible ? heading.implicitHeight : 0
                            Text {
                                id: heading
                                x: VeltoLocale.rtl ? parent.width - width : 0
                                objectName: "bills-heading-" + group.modelData.name
                                text: group.modelData.heading !== "" ? screen.tr(group.modelData.heading) : ""
                                font: VeltoType.label
                                color: Theme.textSecondary
                            }
                            Text {
                                objectName: "bills-count-" + group.modelData.name
                                x: VeltoLocale.rtl ? 0 : parent.width - width
                                text: VeltoFormat.ltr(String(group.modelData.rows.length))
                                font: VeltoType.labelSm
                                color: Theme.textMuted
                            }
                        }
                        VeltoCard {
                            width: parent.width
                            flush: true
                            Repeater {
                                model: group.modelData.rows
                                VeltoListRow {
                                    required property var modelData
                                    objectName: "bills-row-" + modelData.id
                                    width: parent ? parent.width : 0
                                    variant: "bill"
                                    title: modelData.title
                                    subtitle: modelData.detail
                                    amount: modelData.minor
                                    currency: billsModel.currency
                                    status: modelData.status
                                    tone: modelData.tone
                                    tappable: true
                                    onTapped: screen.open(modelData.id)
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
