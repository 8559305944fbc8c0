import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout
import Velto.Floor

// One open bill, pushed for a ticket: its rounds, its customer, totals and acts (add a round, charge
// it as a teller, void a line or the bill, unseat, the table's history and actions). It keeps no copy of
// the ticket: every reload of the open tickets redraws it, and a ticket that leaves them closes
// it ("bill.gone"). The charge is a signal the shell routes; it answers `chargeEnded`.
VeltoPageScaffold {
    id: screen
    objectName: "screen-bill"
    property string ticketId
    // Teller mode: the charge bar shows and "tables.add_round" is secondary.
    property bool teller: false
    // The scope's shared state: the bill's facts and acts.
    required property SharedState shared
    // The scope's display choices, handed to the sell screen it pushes.
    property DisplayChoices choices: null
    property bool hasOwnTill: false
    // The sell page a round is taken on, given its `tableId` (the shell's, with the kitchen chits'
    // previews and the charge); none: no round is taken here.
    property Component sellPage: null
    // {kind: "bill", ticket, tableLabel}
    signal chargeRequested(var target)

    readonly property BillNotifier bill: billModel
    readonly property bool phoneLayout: VeltoLayout.isPhone(width, height)
    readonly property bool twoColumns: billModel.twoColumns(width, phoneLayout)
    property bool charging: false
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }

    contentWidth: "full"
    holdBody: true
    title: Texts.revision >= 0 ? billModel.title : ""
    subtitle: billModel.subtitle
    color: Theme.ground

    BillNotifier {
        id: billModel
        shared: screen.shared
        ticketId: screen.ticketId
        onGone: VeltoPages.pop(screen)
        onCloseRequested: VeltoPages.pop(screen)
        onTakeawayRoundReady: {
            const answer = screen.sellPage !== null ? VeltoPages.push(screen, screen.sellPage, { tableId: null }) : null
            if (answer)
                answer.answered.connect(() => billModel.endTakeawayRound())
            else
                billModel.endTakeawayRound()
        }
    }
    function afterFirstFrame() { billModel.start() }
    Component.onCompleted: Qt.callLater(afterFirstFrame)

    function charge() {
        if (charging || !billModel.found)
            return
        charging = true
        chargeRequested(billModel.chargeTarget())
    }
    function chargeEnded(outcome) {
        charging = false
        billModel.charged(outcome)
    }
    function addRound() {
        if (!billModel.found || screen.sellPage === null)
            return
        if (!billModel.hasTable) {
            billModel.beginTakeawayRound()
            return
        }
        VeltoPages.push(screen, screen.sellPage, { tableId: billModel.tableId })
    }
    function openVoid(lineId, subject) {
        pendingSubject = subject
        const answer = Overlays.showVeltoSheet(screen, voidSheetC, { size: "hug", maxWidth: 540 })
        answer.answered.connect(result => {
            if (result === undefined || result === null)
                return
            if (lineId === "")
                billModel.voidBill(result.reason)
            else
                billModel.voidLine(lineId, result.reason)
        })
    }
    property string pendingSubject: ""
    function voidLine(line) {
        if (line.voided)
            return
        openVoid(line.id, line.title)
    }
    function unseat() {
        Overlays.showVeltoConfirm(screen, tr("common.cancel"), tr("bill.void_bill"), tr("floor.unseat"),
                                  tr("bill.unseat_has_bill"))
            .answered.connect(yes => { if (yes === true) screen.openVoid("", "") })
    }
    // The party's move: the floor's picker on the bill's table (its move targets only), then the
    // move rules, the swap question for an occupied table and the Undo toast. The page stays open.
    function move() {
        if (!billModel.hasTable || !screen.shared)
            return
        const from = String(billModel.tableId)
        pickerFor = from
        const answer = Overlays.showVeltoSheet(screen, pickerC, { size: "hug", maxWidth: 540 })
        if (!answer)
            return
        answer.answered.connect(pick => {
            if (pick && pick.tableId)
                mover.moveParty(from, pick.tableId)
        })
    }
    // The bill's table while a move is asked; the move's own floor view follows the order only then.
    property string pickerFor: ""
    FloorController {
        id: mover
        picker: true
        shared: screen.pickerFor !== "" ? screen.shared : null
        onSwapAsked: (question) => {
            const answer = Overlays.showVeltoConfirm(screen, screen.tr("common.cancel"), screen.tr("tables.swap"), question, "")
            if (answer)
                answer.answered.connect(ok => mover.answerSwap(ok === true))
            else
                mover.answerSwap(false)
        }
    }
    Component {
        id: pickerC
        TablePicker {
            id: movePicker
            shared: screen.shared
            currentTableId: screen.pickerFor
            forMove: true
            onPicked: (tableId, tableLabel) => Overlays.close(movePicker, { tableId: tableId, tableLabel: tableLabel })
        }
    }
    function showHistory() {
        Overlays.showVeltoSheet(screen, historyC, { size: "large" })
    }
    function showMore() {
        Overlays.showVeltoSheet(screen, moreC, { size: "hug", maxWidth: 540 })
    }

    Component {
        id: voidSheetC
        WaiterVoidSheet {
            model: billModel
            ticketRef: billModel.ticketRef
            subject: screen.pendingSubject
        }
    }
    Component {
        id: historyC
        TableHistorySheet {
            shared: screen.shared
            tableId: billModel.tableId !== undefined && billModel.tableId !== null ? billModel.tableId : ""
            tableLabel: billModel.tableLabel
        }
    }
    Component {
        id: moreC
        Column {
            id: more
            objectName: "bill-more-sheet"
            padding: 20
            spacing: 10
            width: parent ? parent.width : 480
            readonly property real inner: width - 2 * padding
            function run(act) { Overlays.close(more); act() }
            VeltoButton {
                objectName: "bill-more-history"
                visible: screen.phoneLayout && billModel.hasTable && billModel.hasTableLabel
                width: more.inner
                variant: "secondary"
                glyph: "clock"
                label: screen.tr("tables.history")
                onClicked: more.run(screen.showHistory)
            }
            VeltoButton {
                objectName: "bill-more-move"
                visible: billModel.hasTable && billModel.hasFloor
                width: more.inner
                variant: "secondary"
                glyph: "move"
                label: screen.tr("tables.move")
                onClicked: more.run(screen.move)
            }
            VeltoButton {
                objectName: "bill-more-unseat"
                visible: screen.phoneLayout && billModel.hasTable
                width: more.inner
                variant: "ghost"
                glyph: "users"
                label: screen.tr("floor.unseat")
                onClicked: more.run(screen.unseat)
            }
            VeltoButton {
                objectName: "bill-void-bill"
                width: more.inner
                variant: "danger"
                glyph: "trash"
                label: screen.tr("bill.void_bill")
                onClicked: more.run(() => screen.openVoid("", ""))
            }
        }
    }

    // The pills and the table's acts are made the first time they show: a takeaway bill never
    // shows the table's, and most bills show no pill. A table's acts are all made with its bill,
    // each shown once what it needs is read.
    actions: [
        VeltoKeptPart {
            wanted: !screen.phoneLayout && billModel.ready
            sourceComponent: VeltoStatusPill {
                objectName: "bill-ready"
                status: ({ label: screen.tr("bill.ready"), tone: "success", glyph: "checkCircle" })
            }
        },
        VeltoKeptPart {
            wanted: !screen.phoneLayout && billModel.queued
            sourceComponent: VeltoStatusPill {
                objectName: "bill-queued"
                status: ({ label: screen.tr("bill.queued"), tone: "warning", glyph: "wifiOff" })
            }
        },
        VeltoKeptPart {
            wanted: !screen.phoneLayout && billModel.hasTable
            visible: wanted && billModel.hasTableLabel
            sourceComponent: VeltoHeaderAction {
                objectName: "bill.history"
                glyph: "clock"
                label: screen.tr("tables.history")
                onTapped: screen.showHistory()
            }
        },
        VeltoKeptPart {
            wanted: !screen.phoneLayout && billModel.hasTable
            visible: wanted && billModel.hasFloor
            sourceComponent: VeltoHeaderAction {
                objectName: "bill.move"
                glyph: "move"
                label: screen.tr("tables.move")
                onTapped: screen.move()
            }
        },
        VeltoKeptPart {
            wanted: !screen.phoneLayout && billModel.hasTable
            sourceComponent: VeltoHeaderAction {
                objectName: "bill.unseat"
                glyph: "users"
                label: screen.tr("floor.unseat")
                onTapped: screen.unseat()
            }
        },
        VeltoKeptPart {
            wanted: !screen.phoneLayout && billModel.hasTable
            visible: wanted && billModel.hasFloor
            sourceComponent: VeltoHeaderAction {
                objectName: "bill.table_actions"
                glyph: "table"
                label: screen.tr("floor.table_actions")
                onTapped: VeltoPages.pop(screen, "tableActions")
            }
        },
        VeltoHeaderAction {
            objectName: "bill-more"
            visible: billModel.found
            glyph: "more"
            label: screen.tr("chrome.more")
            onTapped: screen.showMore()
        }
    ]

    // No such ticket: placeholders while the first read runs, else "bill.gone"; each made only
    // while it shows.
    Loader {
        active: !billModel.found && billModel.loading
        visible: active
        width: parent.width
        sourceComponent: SkeletonList { objectName: "bill-loading"; count: 3 }
    }
    Loader {
        active: !billModel.found && !billModel.loading
        visible: active
        anchors.fill: parent
        sourceComponent: EmptyState { objectName: "bill-missing"; glyph: "doc.text"; title: screen.tr("bill.gone") }
    }

    Component {
        id: roundsC
        Column {
            spacing: 16
            // A phone's pills, made the first time one shows.
            VeltoKeptPart {
                wanted: screen.phoneLayout && (billModel.ready || billModel.queued)
                sourceComponent: Row {
                    spacing: 8
                    VeltoStatusPill {
                        objectName: "bill-ready-body"
                        visible: billModel.ready
                        status: ({ label: screen.tr("bill.ready"), tone: "success", glyph: "checkCircle" })
                    }
                    VeltoStatusPill {
                        objectName: "bill-queued-body"
                        visible: billModel.queued
                        status: ({ label: screen.tr("bill.queued"), tone: "warning", glyph: "wifiOff" })
                    }
                }
            }
            // Made only for a bill with no round yet.
            VeltoKeptPart {
                wanted: billModel.rounds.length === 0
                width: parent.width
                sourceComponent: VeltoCard {
                    objectName: "bill-pending"
                    padding: 16
                    Text {
                        text: screen.tr("tables.bill_pending")
                        font: VeltoType.body
                        color: Theme.textMuted
                    }
                }
            }
            Repeater {
                model: billModel.rounds
                Column {
                    id: round
                    required property var modelData
                    objectName: "bill-round-" + modelData.number
                    width: parent.width
                    spacing: 8
                    Item {
                        width: parent.width
                        height: roundTitle.implicitHeight
                        Text {
                            id: roundTitle
                            anchors.left: parent.left
                            objectName: "bill-round-title"
                            text: screen.tr("tables.round") + " " + round.modelData.number
                            font: VeltoType.label
                            color: Theme.textSecondary
                        }
                        Text {
                            anchors.right: parent.right
                            visible: round.modelData.firedAt !== ""
                            text: VeltoFormat.ltr(round.modelData.firedAt)
                            font: VeltoType.labelSm
                            color: Theme.textMuted
                        }
                    }
                    VeltoCard {
                        width: parent.width
                        flush: true
                        Repeater {
                            model: round.modelData.lines
                            VeltoRow {
                                id: lineRow
                                required property var modelData
                                objectName: "bill-line-" + modelData.id
                                width: parent ? parent.width : 0
                                title: modelData.title
                                detail: modelData.detail
                                tappable: !modelData.voided
                                chevron: false
                                opacity: modelData.voided ? 0.6 : 1
                                onTapped: screen.voidLine(lineRow.modelData)
                                trailing: Row {
                                    spacing: 8
                                    // Made for a voided line only.
                                    VeltoKeptPart {
                                        wanted: lineRow.modelData.voided === true
                                        anchors.verticalCenter: parent.verticalCenter
                                        sourceComponent: VeltoTag { label: screen.tr("bill.voided"); tone: "danger" }
                                    }
                                    MoneyText {
                                        anchors.verticalCenter: parent.verticalCenter
                                        minor: lineRow.modelData.minor
                                        currency: billModel.currency
                                        struck: lineRow.modelData.voided
                                        color: lineRow.modelData.voided ? Theme.textMuted : Theme.text
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
    // Who the bill is for: attached, changed or taken off here, the bill is told at once.
    Component {
        id: customerC
        OrderCustomerRow {
            objectName: "bill-customer"
            shared: screen.shared
            customerId: billModel.customerId
            onChanged: (customer) => billModel.setCustomer(customer !== undefined && customer !== null ? customer.id : undefined)
        }
    }
    Component {
        id: totalsC
        VeltoCard {
            objectName: "bill-totals"
            padding: 16
            spacing: 6
            Repeater {
                model: billModel.totals
                VeltoSummaryLine {
                    required property var modelData
                    objectName: "bill-total-" + modelData.key
                    width: parent ? parent.width : 0
                    label: screen.tr(modelData.key) + modelData.suffix
                    amount: modelData.minor
                    currency: billModel.currency
                    total: modelData.total
                }
            }
            Text {
                objectName: "bill-included-tax"
                visible: billModel.includedTax !== ""
                text: billModel.includedTax
                font: VeltoType.bodySm
                color: Theme.textMuted
            }
        }
    }
    Component {
        id: chargeC
        VeltoMoneyBar {
            objectName: "bill-charge"
            label: screen.tr("sell.charge")
            minor: billModel.amountMinor
            currency: billModel.currency
            enabled: screen.hasOwnTill
            notice: screen.tr("waiter.need_shift")
            onTapped: screen.charge()
        }
    }
    Component {
        id: addRoundC
        VeltoButton {
            objectName: "bill-add-round"
            variant: screen.teller ? "secondary" : "primary"
            glyph: "plus"
            label: screen.tr("tables.add_round")
            onClicked: screen.addRound()
        }
    }

    // The two layouts, each made the first time it shows (a tablet never shows the phone's one
    // column) and kept, hidden, while the other shows.
    // Two columns: the rounds, and a side column of the totals and the acts.
    Component {
        id: twoColumnsC
        Item {
            objectName: "bill-two-columns"
            Flickable {
                anchors.left: parent.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: parent.width - side.width - 24
                contentHeight: startRounds.height + 24
                clip: true
                Loader { id: startRounds; width: parent.width; active: screen.twoColumns; sourceComponent: roundsC }
            }
            Flickable {
                id: side
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                width: 360
                contentHeight: sideColumn.height + 24
                clip: true
                Column {
                    id: sideColumn
                    width: parent.width
                    spacing: 16
                    Loader { width: parent.width; active: screen.twoColumns; sourceComponent: customerC }
                    Loader { width: parent.width; active: screen.twoColumns; sourceComponent: totalsC }
                    Loader { width: parent.width; active: screen.twoColumns && screen.teller; sourceComponent: chargeC }
                    Loader { width: parent.width; active: screen.twoColumns; sourceComponent: addRoundC }
                }
            }
        }
    }
    // One column: the rounds and totals scrolling, the acts in a bottom bar.
    Component {
        id: oneColumnC
        Item {
            objectName: "bill-one-column"
            Flickable {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.top: parent.top
                anchors.bottom: bar.top
                contentHeight: listColumn.height + 24
                clip: true
                Column {
                    id: listColumn
                    width: parent.width
                    spacing: 16
                    Loader { width: parent.width; active: !screen.twoColumns; sourceComponent: roundsC }
                    Loader { width: parent.width; active: !screen.twoColumns; sourceComponent: customerC }
                    Loader { width: parent.width; active: !screen.twoColumns; sourceComponent: totalsC }
                }
            }
            Column {
                id: bar
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                spacing: 12
                bottomPadding: 16
                readonly property bool stacked: screen.phoneLayout && screen.teller
                VeltoHairline { width: parent.width }
                Loader { width: parent.width; active: !screen.twoColumns && bar.stacked; sourceComponent: chargeC }
                Row {
                    width: parent.width
                    spacing: 12
                    readonly property real half: screen.teller && !bar.stacked ? (width - spacing) / 2 : width
                    Loader { width: parent.half; active: !screen.twoColumns; sourceComponent: addRoundC }
                    Loader { width: parent.half; active: !screen.twoColumns && screen.teller && !bar.stacked; sourceComponent: chargeC }
                }
            }
        }
    }
    VeltoKeptPart {
        wanted: billModel.found && screen.twoColumns
        anchors.fill: parent
        sourceComponent: twoColumnsC
    }
    VeltoKeptPart {
        wanted: billModel.found && !screen.twoColumns
        anchors.fill: parent
        sourceComponent: oneColumnC
    }
}
