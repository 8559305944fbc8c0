import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Floor

// The Floor tab: one section's tables as a plan or a list, chips for sections and urgencies, the
// arrivals and the waitlist; on a tablet a side pane with the worklist or the selected table's
// detail pane (beside the content, 35 % wide within 340..440; below it, 42 % high, when the space is
// taller than wide). The pages it opens (a table's order, a bill, the charge) are signals the shell
// routes; a bill left with "tableActions" comes back through `billLeft`. Its own sheets: the table's
// (phone), the history, the bill's void, the arrivals, the waitlist and the table picker.
VeltoPageScaffold {
    id: screen
    objectName: "screen-floor"
    property bool teller: false
    // The scope's shared state: the floor's facts and acts.
    required property SharedState shared
    readonly property bool phoneLayout: VeltoLayout.isPhone(width, height)
    signal openTable(string tableId)
    signal openBill(string ticketId, bool teller)
    signal chargeBill(var target)

    // The charge of a bill ended: a settled bill marks its table.
    function chargeEnded(ticketId, outcome) {
        if (outcome !== undefined && outcome !== null)
            floorCtl.afterCharged(ticketId)
    }
    // The bill page opened from here was left: with "tableActions" its table's actions show (the
    // inspector on a tablet, the table's sheet on a phone), unless the bill or its table is gone.
    function billLeft(ticketId, exit) {
        if (exit === "tableActions")
            floorCtl.showTableOf(ticketId)
    }
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    // The plan or the list, in the header on a tablet and above the chips on a phone; each button
    // named by its view.
    readonly property var viewChoices: [{ value: "plan", key: "floor-view-plan", label: tr("tables.view_plan") },
                                        { value: "list", key: "floor-view-list", label: tr("tables.view_list") }]

    title: tr("floor.title")
    contentWidth: "full"

    FloorController {
        id: floorCtl
        shared: screen.shared
        teller: screen.teller
        phone: screen.phoneLayout
        onOrderRequested: (tableId) => screen.openTable(tableId)
        onBillRequested: (ticketId, teller) => screen.openBill(ticketId, teller)
        onChargeRequested: (ticketId, tableLabel) => {
            const ticket = floorCtl.ticketOf(ticketId)
            if (ticket !== undefined)
                screen.chargeBill({ kind: "bill", ticket: ticket, tableLabel: tableLabel })
        }
        onVoidRequested: (ticketId) => screen.showVoid(ticketId)
        onHistoryRequested: (tableId, tableLabel) => screen.showHistory(tableId, tableLabel)
        onPickRequested: (transferId) => screen.showPicker(transferId)
        onArrivalsRequested: (tableId, tableLabel) => screen.showArrivals(tableId, tableLabel)
        onSheetRequested: (tableId, walkIn) => screen.showTableSheet(tableId, walkIn)
        onUnseatAsked: (tableId, title) => {
            const answer = Overlays.showVeltoConfirm(screen, screen.tr("common.cancel"), screen.tr("floor.unseat"),
                                                     title, screen.tr("floor.unseat_confirm"))
            if (answer)
                answer.answered.connect(ok => { if (ok === true) floorCtl.confirmUnseat(tableId) })
        }
        onSwapAsked: (question) => {
            const answer = Overlays.showVeltoConfirm(screen, screen.tr("common.cancel"), screen.tr("tables.swap"), question, "")
            if (answer)
                answer.answered.connect(ok => floorCtl.answerSwap(ok === true))
            else
                floorCtl.answerSwap(false)
        }
    }
    readonly property FloorController controller: floorCtl
    // On a phone, the arrivals and the waitlist both shown leave the title too little room: their
    // chips show their glyph and count alone (their words still said to assistive technology).
    readonly property bool headerChipsCompact: phoneLayout && floorCtl.arrivalsCount > 0 && floorCtl.waitlistCount > 0

    actions: [
        VeltoChip {
            objectName: "floor-arrivals"
            visible: floorCtl.arrivalsCount > 0
            label: screen.headerChipsCompact ? "" : screen.tr("tables.arrivals")
            spokenLabel: screen.tr("tables.arrivals")
            glyph: "calendar"
            count: floorCtl.arrivalsCount
            onTapped: screen.showArrivals("", "")
        },
        VeltoChip {
            objectName: "floor-waitlist"
            visible: floorCtl.waitlistCount > 0
            label: screen.headerChipsCompact ? "" : screen.tr("tables.waitlist")
            spokenLabel: screen.tr("tables.waitlist")
            glyph: "clock"
            count: floorCtl.waitlistCount
            onTapped: screen.showWaitlist()
        },
        VeltoSegmented {
            objectName: "floor-view-switch"
            visible: !screen.phoneLayout && floorCtl.hasTables
            width: 260
            items: screen.viewChoices
            value: floorCtl.view
            onPicked: (v) => floorCtl.view = v
        }
    ]

    Item {
        id: body
        anchors.fill: parent
        anchors.topMargin: 16
        anchors.leftMargin: screen.phoneLayout ? 16 : 24
        anchors.rightMargin: screen.phoneLayout ? 16 : 24
        anchors.bottomMargin: screen.phoneLayout ? 16 : 24

        EmptyState {
            objectName: "floor-no-layout"
            visible: !floorCtl.hasTables
            anchors.centerIn: parent
            width: Math.min(parent.width - 32, 420)
            glyph: "square.grid.2x2"
            title: screen.tr("floor.no_layout_title")
            message: screen.tr("floor.no_layout_desc")
            actionLabel: screen.tr("chrome.sync_data")
            onAction: floorCtl.syncFloor()
        }

        Column {
            id: head
            visible: floorCtl.hasTables
            width: parent.width
            spacing: 8
            VeltoSegmented {
                visible: screen.phoneLayout
                width: parent.width
                items: screen.viewChoices
                value: floorCtl.view
                onPicked: (v) => floorCtl.view = v
            }
            // One scrolling row of chips from the start edge (the right in Arabic): the sections
            // first, in sight whatever the width.
            VeltoChipRow {
                id: chips
                objectName: "floor-chips"
                width: parent.width
                height: 44
                spacing: 8
                // By count, as the status chips below, for the same reason.
                Repeater {
                    model: floorCtl.sectionChips.length
                    delegate: VeltoChip {
                        required property int index
                        readonly property var modelData: floorCtl.sectionChips[index] || ({})
                        objectName: "floor-section-" + modelData.id
                        // By the row's id: a chip the list's rebuild lets go of has no parent
                        // while it is taken down.
                        y: (chips.height - height) / 2
                        label: modelData.name
                        count: modelData.count > 0 ? modelData.count : undefined
                        selected: modelData.selected
                        onTapped: floorCtl.selectSection(modelData.id)
                    }
                }
                Rectangle {
                    visible: floorCtl.sectionChips.length >= 2 && floorCtl.statusChips.length > 0
                    width: 1; height: 28
                    anchors.verticalCenter: parent.verticalCenter
                    color: Theme.border
                }
                // By count, each chip reading its row: a tap that only moves the selection
                // changes the chips in place. Rebuilt under the pointer, the tapped chip
                // left its handler in the pointer's delivery without a window, where it took
                // the next press from the chip built in its place.
                Repeater {
                    model: floorCtl.statusChips.length
                    delegate: FloorStatusChip {
                        required property int index
                        readonly property var modelData: floorCtl.statusChips[index] || ({})
                        objectName: "floor-status-" + modelData.urgency
                        label: screen.tr(modelData.wordKey)
                        glyph: modelData.glyph
                        tone: modelData.tone
                        count: modelData.count
                        selected: modelData.selected
                        onTapped: floorCtl.toggleFilter(modelData.urgency)
                    }
                }
            }
            // The move's banner in a place kept for it as tall as the banner reads at this width
            // for the floor's longest table label (on a phone its words take two lines): the plan
            // and the list stand still when a move starts or ends, so the table the finger goes to
            // next is where it was (a banner longer still grows the place).
            Item {
                objectName: "floor-move-banner-slot"
                width: parent.width
                height: Math.max(keptFor.implicitHeight, moveBanner.implicitHeight)
                NoticeBanner {
                    id: keptFor
                    visible: false
                    width: parent.width
                    text: floorCtl.moveBannerKept
                    tone: "accent"
                    glyph: "arrow.triangle.2.circlepath"
                    tappable: true
                    trailing: moveClose
                }
                // The banner's close glyph says how a move is left: a tap on the banner ends it.
                NoticeBanner {
                    id: moveBanner
                    objectName: "floor-move-banner"
                    visible: floorCtl.moveFromTableId !== ""
                    width: parent.width
                    text: floorCtl.moveBanner
                    tone: "accent"
                    glyph: "arrow.triangle.2.circlepath"
                    tappable: true
                    trailing: moveClose
                    onTapped: floorCtl.endMove()
                }
                Component {
                    id: moveClose
                    VeltoIcon {
                        objectName: "floor-move-banner-close"
                        name: "xmark"
                        size: 16
                        color: Theme.tones.accent
                    }
                }
            }
        }

        Item {
            id: content
            visible: floorCtl.hasTables
            readonly property var paneSpec: !screen.phoneLayout ? screen.paneOf(body.width, body.height - head.height - 12) : null
            anchors.top: head.bottom
            anchors.topMargin: 12
            width: paneSpec && !paneSpec.below ? parent.width - paneSpec.extent - 16 : parent.width
            height: paneSpec && paneSpec.below ? body.height - head.height - 12 - paneSpec.extent - 16 : body.height - head.height - 12
            x: paneSpec && !paneSpec.below && VeltoLocale.rtl ? paneSpec.extent + 16 : 0

            EmptyState {
                objectName: "floor-empty-section"
                visible: floorCtl.sectionEmpty
                anchors.centerIn: parent
                width: Math.min(parent.width - 32, 420)
                glyph: "square.grid.2x2"
                title: screen.tr("floor.empty_section")
                message: screen.tr("floor.empty_section_desc")
            }
            FloorList {
                anchors.fill: parent
                visible: !floorCtl.sectionEmpty && floorCtl.view === "list"
                floor: floorCtl
                currency: screen.shared ? screen.shared.facts.currency : ""
                onTableTapped: (id) => floorCtl.tap(id)
                onAct: (action, id) => floorCtl.perform(action, id)
            }
            FloorCanvas {
                anchors.fill: parent
                visible: !floorCtl.sectionEmpty && floorCtl.view === "plan"
                floor: floorCtl
                seatsWord: screen.tr("tables.seats")
                fitLabel: screen.tr("floor.fit_room")
                onTableTapped: (id) => floorCtl.tap(id)
            }
        }
        VeltoCard {
            id: sidePane
            objectName: "floor-pane"
            visible: content.paneSpec !== null && floorCtl.hasTables
            readonly property var spec: content.paneSpec
            x: !spec || spec.below ? 0 : (VeltoLocale.rtl ? 0 : content.width + 16)
            y: !spec || !spec.below ? content.y : content.y + content.height + 16
            width: !spec ? 0 : (spec.below ? body.width : spec.extent)
            height: !spec ? 0 : (spec.below ? spec.extent : content.height)
            FloorWorklist {
                visible: floorCtl.selectedTableId === "" || floorCtl.detailTable.tableId === undefined
                width: sidePane.width - 40
                height: sidePane.height - 40
                floor: floorCtl
                currency: screen.shared ? screen.shared.facts.currency : ""
                onOpen: (id) => floorCtl.selectedTableId = id
                onAct: (action, id) => floorCtl.perform(action, id)
            }
            // The inspector scrolls inside the pane once it is taller (a bill of several rounds, the
            // move banner above): its last row never runs past the pane's edge.
            Flickable {
                objectName: "floor-detail-scroll"
                visible: floorCtl.detailTable.tableId !== undefined
                // One more than the pane: its cards' outlines fall on its end edge.
                width: sidePane.width - 39
                height: sidePane.height - 40
                contentHeight: detailPane.implicitHeight
                clip: true
                boundsBehavior: Flickable.StopAtBounds
                TableDetailPane {
                    id: detailPane
                    width: sidePane.width - 40
                    table: floorCtl.detailTable
                    currency: screen.shared ? screen.shared.facts.currency : ""
                    onAct: (action, id, covers, takeOrder) => floorCtl.perform(action, id, covers, takeOrder)
                    onClose: floorCtl.closeDetail()
                }
            }
        }
    }

    function paneOf(w, h) {
        return h > w ? { below: true, extent: 0.42 * h } : { below: false, extent: Math.max(340, Math.min(440, 0.35 * w)) }
    }

    // --- sheets ---
    // How the table has been used (the service's record of it).
    property var historyFor: ({ tableId: "", tableLabel: "" })
    function showHistory(tableId, tableLabel) {
        historyFor = { tableId: tableId, tableLabel: tableLabel }
        Overlays.showVeltoSheet(screen, historySheet, { size: "large" })
    }
    Component {
        id: historySheet
        TableHistorySheet {
            shared: screen.shared
            tableId: screen.historyFor.tableId
            tableLabel: screen.historyFor.tableLabel
        }
    }
    // The bill's void: the reason sheet, then the void with the reason given.
    property string voidTicketRef: ""
    function showVoid(ticketId) {
        const ticket = floorCtl.ticketOf(ticketId)
        voidTicketRef = ticket !== undefined && ticket.ticketRef !== undefined && ticket.ticketRef !== null ? String(ticket.ticketRef) : ""
        const answer = Overlays.showVeltoSheet(screen, voidSheet, { size: "hug", maxWidth: 540 })
        if (answer)
            answer.answered.connect(result => {
                if (result !== undefined && result !== null)
                    floorCtl.voidTicket(ticketId, result.reason)
            })
    }
    // Only the reasons' wording: the void itself goes through the floor.
    BillNotifier { id: voidReasons }
    Component {
        id: voidSheet
        WaiterVoidSheet {
            model: voidReasons
            ticketRef: screen.voidTicketRef
        }
    }
    // A waiting party with no wished table: the picker chooses the free table it goes to.
    // The section the picker opens on: the waiting party's wish, else the picker's own choice.
    property string pickerSection: ""
    function showPicker(transferId) {
        screen.pickerSection = floorCtl.transferSection(transferId)
        const answer = Overlays.showVeltoSheet(screen, pickerSheet, { size: "hug", maxWidth: 540 })
        if (answer)
            answer.answered.connect(pick => { if (pick && pick.tableId) floorCtl.fulfill(transferId, pick.tableId) })
    }
    Component {
        id: pickerSheet
        TablePicker {
            id: picker
            shared: screen.shared
            startSection: screen.pickerSection
            onPicked: (tableId, tableLabel) => Overlays.close(picker, { tableId: tableId, tableLabel: tableLabel })
        }
    }
    function showTableSheet(tableId, walkIn) {
        const answer = Overlays.showVeltoSheet(screen, tableSheet, { size: "hug", maxWidth: 540 })
        if (!answer)
            return
        answer.answered.connect(chosen => {
            if (chosen && chosen.action)
                floorCtl.perform(chosen.action, tableId, chosen.covers, chosen.takeOrder)
        })
        tableSheetFor = { tableId: tableId, walkIn: walkIn }
    }
    property var tableSheetFor: ({ tableId: "", walkIn: false })
    Component {
        id: tableSheet
        Item {
            id: sheetBody
            objectName: "floor-table-sheet"
            implicitHeight: detail.implicitHeight + 48
            width: parent ? parent.width : 0
            TableDetailPane {
                id: detail
                x: 24; y: 24
                width: parent.width - 48
                closable: false
                table: floorCtl.revision >= 0 ? floorCtl.detailOf(screen.tableSheetFor.tableId, screen.tableSheetFor.walkIn) : ({})
                currency: screen.shared ? screen.shared.facts.currency : ""
                onAct: (action, id, covers, takeOrder) => Overlays.close(sheetBody, { action: action, covers: covers, takeOrder: takeOrder })
            }
        }
    }
    property string arrivalsTableId: ""
    property string arrivalsTableLabel: ""
    function showArrivals(tableId, tableLabel) {
        arrivalsTableId = tableId
        arrivalsTableLabel = tableLabel
        const answer = Overlays.showVeltoSheet(screen, arrivalsSheet, { size: "hug", maxWidth: 540 })
        if (answer)
            answer.answered.connect(bookingId => {
                if (bookingId)
                    floorCtl.seatArrival(bookingId, tableId)
            })
    }
    Component {
        id: arrivalsSheet
        FloorStateSheet {
            id: sheet
            objectName: "floor-arrivals-sheet"
            title: screen.tr("tables.arrivals")
            subtitle: screen.arrivalsTableLabel
            emptyText: screen.tr("tables.arrivals_empty")
            rows: floorCtl.arrivals.map(b => ({ id: b.id, glyph: "calendar", title: b.guestName,
                detail: [Texts.counted("tables.guest_count", b.partySize), b.time, b.tableLabel].filter(t => t !== "").join(" · "),
                trailing: screen.tr("tables.no_show") }))
            onPicked: (id) => Overlays.close(sheet, id)
            onTrailing: (id) => floorCtl.noShow(id)
        }
    }
    function showWaitlist() {
        const answer = Overlays.showVeltoSheet(screen, waitlistSheet, { size: "hug", maxWidth: 540 })
        if (answer)
            answer.answered.connect(transferId => { if (transferId) floorCtl.fulfill(transferId) })
    }
    Component {
        id: waitlistSheet
        FloorStateSheet {
            id: sheet
            objectName: "floor-waitlist-sheet"
            title: screen.tr("tables.waitlist")
            emptyText: screen.tr("tables.empty_waitlist")
            rows: floorCtl.waitlist.map(t => ({ id: t.id, glyph: "clock", title: t.title, detail: t.detail,
                                             trailing: screen.tr("tables.cancel_wish") }))
            onPicked: (id) => Overlays.close(sheet, id)
            onTrailing: (id) => {
                const answer = Overlays.showVeltoConfirm(sheet, screen.tr("common.cancel"), screen.tr("tables.cancel_wish"),
                                                         screen.tr("transfer.cancel_title"), screen.tr("transfer.cancel_body"))
                if (answer)
                    answer.answered.connect(ok => { if (ok === true) floorCtl.cancelTransfer(id) })
            }
        }
    }
}
