import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout
import Velto.Floor

// A waiter's open bills: their own first under "bills.mine", then the others; a tap opens the
// bill page. Without a floor plan the header starts a new takeaway bill (a name, then the sell
// screen on the walk-in cart).
VeltoPageScaffold {
    id: screen
    objectName: "screen-bills"
    // The scope's shared state: the bills' facts and acts.
    required property SharedState shared
    // The scope's display choices, handed to the sell screen it pushes.
    property DisplayChoices choices: null
    property bool hasOwnTill: false
    // The pages it pushes: a bill's (given its `ticketId` and `teller`; none: a page of this screen's
    // own) and the new bill's sell page (given its `tableId`), the shell's, with the charge and the
    // kitchen chits' previews; without a sell page no new bill is started here.
    property Component billPage: null
    property Component sellPage: null
    // The pull from the server the shell hands down: a function given a `done` function, called
    // once the pull has ended; none: a pull only reads the bills again.
    property var pull: null
    readonly property BillsNotifier bills: billsModel
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }

    contentWidth: "reading"
    holdBody: true
    title: tr("bills.title")
    color: Theme.ground

    BillsNotifier { id: billsModel; shared: screen.shared }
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
        VeltoPages.push(screen, screen.billPage !== null ? screen.billPage : billPageC, { ticketId: ticketId, teller: false })
    }
    function newBill() {
        Overlays.showVeltoSheet(screen, newBillC, { size: "hug", maxWidth: 540 }).answered.connect(chosen => {
            if (chosen === undefined || chosen === null)
                return
            billsModel.startNewBill(String(chosen.name), chosen.customerId)
            VeltoPages.push(screen, screen.sellPage, { tableId: null })
        })
    }

    actions: [
        VeltoButton {
            objectName: "bills-new-bill"
            visible: !billsModel.hasFloor && screen.sellPage !== null
            size: "compact"
            glyph: "plus"
            label: screen.tr("bills.new_bill")
            onClicked: screen.newBill()
        }
    ]

    Component {
        id: billPageC
        BillScreen { shared: screen.shared; choices: screen.choices; hasOwnTill: screen.hasOwnTill; sellPage: screen.sellPage }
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
            // The customer chosen in the row (its id), none at first.
            property var customerId: undefined
            function done() { Overlays.close(form, { name: guest.text, customerId: form.customerId !== undefined ? form.customerId : null }) }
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
                onSubmitted: form.done()
            }
            // A customer chosen names the bill; taken off, the name typed stays.
            OrderCustomerRow {
                objectName: "new-bill-customer"
                width: form.inner
                shared: screen.shared
                customerId: form.customerId
                onChanged: (customer) => {
                    if (customer !== undefined && customer !== null) {
                        form.customerId = customer.id
                        guest.text = customer.name
                    } else {
                        form.customerId = undefined
                    }
                }
            }
            VeltoButton {
                objectName: "new-bill-continue"
                width: form.inner
                label: screen.tr("setup.continue")
                onClicked: form.done()
            }
        }
    }

    readonly property bool empty: billsModel.mineCount === 0 && billsModel.othersCount === 0
    // Always scrollable, the empty state too, so that a pull works on a short list. A list that
    // makes only the rows in view: each group's card is one rectangle behind its rows (a row is of
    // one of two heights, with or without its detail line), a group's heading comes with its first row.
    readonly property real headingHeight: headingProbe.implicitHeight
    readonly property bool twoGroups: billsModel.mineCount > 0 && billsModel.othersCount > 0
    readonly property real mineTop: billsModel.mineCount > 0 ? headingHeight + 8 : 0
    readonly property real mineHeight: rowsHeight(billsModel.mine)
    readonly property real othersTop: billsModel.mineCount > 0 ? mineTop + mineHeight + 12 + headingHeight + 8 : 0
    readonly property real othersHeight: rowsHeight(billsModel.others)
    function rowsHeight(rows) {
        const withDetail = rowProbe.implicitHeight
        const bare = bareRowProbe.implicitHeight
        let h = 0
        for (let i = 0; i < rows.length; ++i)
            h += rows[i].detail !== "" ? withDetail : bare
        return h
    }
    VeltoListRow {
        id: rowProbe
        visible: false
        variant: "bill"
        title: "-"
        subtitle: "-"
        currency: billsModel.currency
    }
    VeltoListRow { id: bareRowProbe; visible: false; variant: "bill"; title: "-"; currency: billsModel.currency }
    Text { id: headingProbe; visible: false; text: "-"; font: VeltoType.label }
    VeltoRefresh {
        id: refreshArea
        objectName: "bills-refresh"
        anchors.fill: parent
        action: () => screen.refresh()
        VeltoKeyedListView {
            id: list
            objectName: "bills-list"
            anchors.fill: parent
            boundsBehavior: Flickable.DragOverBounds
            clip: true
            model: billsModel.mineCount + billsModel.othersCount
            header: Item {
                width: list.width
                height: screen.empty ? list.height + 1 : 0
                EmptyState {
                    objectName: "bills-empty"
                    visible: screen.empty
                    width: list.width
                    height: list.height
                    glyph: "doc.text"
                    title: screen.tr("waiter.no_tickets")
                }
            }
            footer: Item { width: list.width; height: screen.empty ? 0 : 24 }
            Repeater {
                model: [
                    { name: "mine", count: billsModel.mineCount, top: screen.mineTop, height: screen.mineHeight },
                    { name: "others", count: billsModel.othersCount, top: screen.othersTop, height: screen.othersHeight }
                ]
                Rectangle {
                    required property var modelData
                    objectName: "bills-group-" + modelData.name
                    visible: modelData.count > 0
                    z: -1
                    y: modelData.top
                    width: list.width
                    height: modelData.height
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.hairline
                    radius: 16
                }
            }
            delegate: VeltoListSlot {
                id: entry
                readonly property bool inMine: index < billsModel.mineCount
                readonly property int at: inMine ? index : index - billsModel.mineCount
                readonly property int groupCount: inMine ? billsModel.mineCount : billsModel.othersCount
                // Read again on every change of the lists (the counts' signal), never the whole list.
                readonly property var bill: billsModel.mineCount >= 0 ? billsModel.rowAt(index) : undefined
                readonly property string name: inMine ? "mine" : "others"
                readonly property string headingKey: at !== 0 || !screen.twoGroups && !inMine ? ""
                    : (inMine ? "bills.mine" : "bills.others")
                width: list.width
                height: rows.height
                Column {
                    id: rows
                    width: parent.width
                    Item {
                        visible: entry.headingKey !== ""
                        readonly property real gap: entry.inMine ? 0 : 12
                        width: parent.width
                        // The heading's own test, not `visible`: the list hidden under a bill page keeps its rows' places.
                        height: entry.headingKey !== "" ? gap + heading.implicitHeight + 8 : 0
                        Text {
                            id: heading
                            y: parent.gap
                            x: VeltoLocale.rtl ? parent.width - width : 0
                            objectName: "bills-heading-" + entry.name
                            // Its group's heading on every row, shown on the first: a text left empty
                            // would be walked on every move of the list (see the kit's list row).
                            text: screen.tr(entry.inMine ? "bills.mine" : "bills.others")
                            font: VeltoType.label
                            color: Theme.textSecondary
                        }
                        Text {
                            objectName: "bills-count-" + entry.name
                            y: parent.gap
                            x: VeltoLocale.rtl ? 0 : parent.width - width
                            text: VeltoFormat.ltr(String(entry.groupCount))
                            font: VeltoType.labelSm
                            color: Theme.textMuted
                        }
                    }
                    VeltoListRow {
                        objectName: "bills-row-" + entry.bill.id
                        width: entry.width
                        variant: "bill"
                        title: entry.bill.title
                        subtitle: entry.bill.detail
                        amount: entry.bill.minor
                        currency: billsModel.currency
                        status: entry.bill.status
                        tone: entry.bill.tone
                        tappable: true
                        onTapped: screen.open(entry.bill.id)
                        // The card's own colour behind the row's texts, inside its border and clear of
                        // its rounded corners: an opaque ground the software renderer draws the row's
                        // texts on without redrawing the card and the page beneath them.
                        Rectangle {
                            z: -1
                            x: 2
                            y: entry.at === 0 ? 16 : 0
                            width: parent.width - 4
                            height: parent.height - y - (entry.at === entry.groupCount - 1 ? 16 : 0)
                            color: Theme.surface
                        }
                    }
                }
            }
        }
    }
}
