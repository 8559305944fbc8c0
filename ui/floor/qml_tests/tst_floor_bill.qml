import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Order
import Velto.Floor

// The bill page and the bills list on the scripted core, by object name: a table's bill by round
// and its further round; a teller's charge (the table dirty, its clear left to the done card);
// voiding a line with its reason and the whole bill; a takeaway bill's acts; a queued bill's pill;
// the table's history (a retry only offline); the bills list's groups and a new takeaway bill.
Item {
    id: root
    width: 1280
    height: 800

    readonly property var fn: ({
        can: scripted.fn.can, cartLines: scripted.fn.cartLines, cartSetMeta: scripted.fn.cartSetMeta, cartTotals: scripted.fn.cartTotals, cartView: scripted.fn.cartView, clearTable: scripted.fn.clearTable, currentSession: scripted.fn.currentSession,
        floorLayout: scripted.fn.floorLayout, listArrivals: scripted.fn.listArrivals, listCategories: scripted.fn.listCategories, listDrafts: scripted.fn.listDrafts, listMenuItems: scripted.fn.listMenuItems,
        listOpenTickets: scripted.fn.listOpenTickets, listTransferQueue: scripted.fn.listTransferQueue, mirrorTableStatus: scripted.fn.mirrorTableStatus, tableHistory: scripted.fn.tableHistory,
        voidTicket: scripted.fn.voidTicket, voidTicketLine: scripted.fn.voidTicketLine, swapTables: scripted.fn.swapFloorTables
    })
    readonly property var soup: ({ id: "l1", name: "Soup", qty: 2, roundNumber: 1, lineTotalMinor: 900 })
    readonly property var tea: ({ id: "l2", name: "Tea", qty: 1, roundNumber: 1, lineTotalMinor: 300, voided: true })
    readonly property var tableBill: ({ id: "k1", tableId: "tb2", ticketRef: "A-7", openedByName: "Sara",
                                        openedAt: "2026-03-01T09:00:00Z", items: [soup, tea] })

    Item { id: pages; anchors.fill: parent }
    VeltoOverlayHost { id: host; anchors.fill: parent }
    Component { id: orderC; OrderNotifier {} }
    Component { id: rootPageC; VeltoPageScaffold { title: "Floor" } }
    Component { id: stackC; VeltoTabStack { width: root.stackWidth; height: pages.height; active: true; rootPage: rootPageC } }
    Component { id: billC; BillScreen { shared: null } }
    Component { id: billsC; BillsScreen { shared: null } }
    // The sell page the shell hands the bill pages, over the order notifier the test made last.
    property OrderNotifier sellOrder: null
    Component { id: sellC; SellScreen { shared: root.sellOrder ? root.sellOrder.shared : null; orderNotifier: root.sellOrder; pushed: true } }
    Component { id: promptC; TableClearPrompt {} }
    property real stackWidth: width

    TestCase {
        name: "FloorBill"
        when: windowShown

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        function init() {
            scripted.mark()
            scripted.replyTo(fn.currentSession, scripted.session("Sara"))
            scripted.replyTo(fn.can, scripted.okBool(true))
            scripted.replyTo(fn.listCategories, scripted.categories([]))
            scripted.replyTo(fn.listMenuItems, scripted.menuItems([]))
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [], totals: { itemCount: 0, subtotalMinor: 0 } }))
            scripted.replyTo(fn.listDrafts, scripted.drafts([]))
            scripted.replyTo(fn.floorLayout, scripted.floorTables([{ id: "tb2", label: "T2", status: "seated" }]))
            scripted.replyTo(fn.listTransferQueue, scripted.openTickets([]))
            scripted.replyTo(fn.listArrivals, scripted.openTickets([]))
            scripted.replyTo(fn.listOpenTickets, scripted.openTickets([tableBill]))
            scripted.replyTo(fn.mirrorTableStatus, scripted.okUnit())
            scripted.replyTo(fn.clearTable, scripted.okUnit())
            scripted.replyTo(fn.voidTicket, scripted.okBool(false))
            scripted.replyTo(fn.voidTicketLine, scripted.okBool(false))
            scripted.feedback.clear()
            VeltoLocale.set("en")
            Motion.setChoice("reduced")
        }
        function cleanup() {
            while (host.topEntry)
                host.topEntry.remove(undefined)
            testClock.advance(600)
        }
        // Lets the sheets and pages finish moving (the test clock drives every animation).
        function settle() { testClock.advance(1000) }
        function find(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i], name)
                if (found)
                    return found
            }
            return item.contentItem ? find(item.contentItem, name) : null
        }
        function shown(item, name) {
            const found = find(item, name)
            return found !== null && found.visible
        }
        function lastCall(name) {
            const calls = scripted.callLog().filter(c => c.name === name)
            return calls.length > 0 ? calls[calls.length - 1] : null
        }
        function newOrder() {
            const order = createTemporaryObject(orderC, root)
            order.shared = scripted.newSharedState()
            root.sellOrder = order
            return order
        }
        // What the shell hands a bills list: the scope's shared state and its sell page.
        function billsProps() {
            return { shared: newOrder().shared, sellPage: sellC }
        }
        // A bill page pushed on a tab stack, once its ticket is read.
        function openBill(props) {
            const stack = createTemporaryObject(stackC, pages)
            const order = newOrder()
            VeltoPages.push(stack, billC, Object.assign({ ticketId: "k1", shared: order.shared, sellPage: sellC }, props || {}))
            settle()
            const screen = stack.currentItem
            tryVerify(() => screen.bill.found && screen.bill.hasFloor)
            return { stack: stack, screen: screen, order: order }
        }
        function click(name) { clickIn(root, name) }
        function clickIn(scope, name) {
            const item = find(scope, name)
            verify(item !== null && item.visible, name + " is shown")
            mouseClick(item)
            settle()
        }

        function test_a_tables_bill_by_round_and_a_further_round() {
            const page = openBill()
            const screen = page.screen
            compare(screen.title, "T2")
            verify(screen.subtitle.indexOf("A-7") >= 0)
            verify(shown(screen, "bill-round-1"))
            compare(find(screen, "bill-round-title").text, "tables.round 1")
            verify(shown(screen, "bill-line-l1"))
            verify(find(screen, "bill-charge") === null, "no charge bar for a waiter")
            compare(find(screen, "bill-add-round").variant, "primary")
            verify(shown(screen, "bill-two-columns"))
            click("bill-add-round")
            tryCompare(page.stack, "depth", 3)
            compare(page.stack.currentItem.objectName, "screen-sell")
            compare(page.stack.currentItem.tableId, "tb2")
        }

        // The bill's move: the picker over the bill's table takes only its move targets; a free
        // table moves the party at once, an occupied one after the swap question; the page stays.
        function test_the_bills_move_data() {
            return [{ tag: "to a free table", target: "tb3", asks: false }, { tag: "to a seated table", target: "tb4", asks: true }]
        }
        function test_the_bills_move(data) {
            scripted.replyTo(fn.floorLayout, scripted.floorLayout([{ id: "main", name: "Main" }], [
                { id: "tb2", label: "T2", status: "seated", sectionId: "main", posX: 40, posY: 40 },
                { id: "tb3", label: "T3", sectionId: "main", posX: 160, posY: 40 },
                { id: "tb4", label: "T4", status: "seated", sectionId: "main", posX: 280, posY: 40 }]))
            scripted.replyTo(fn.swapTables, scripted.okUnit())
            const page = openBill()
            // The header's acts settle once the floor is read (more of them show): click where the
            // move stands then.
            const move = find(page.screen, "bill.move")
            let last = -1
            tryVerify(() => {
                testClock.advance(100)
                waitForItemPolished(move.parent)
                const x = move.mapToItem(root, 0, 0).x
                const still = x === last
                last = x
                return still
            })
            click("bill.move")
            tryVerify(() => find(host.topEntry, "table-picker") !== null)
            const picker = find(host.topEntry, "table-picker")
            tryVerify(() => find(picker, "table-tb4") !== null)
            verify(find(picker, "table-tb2").selected)
            clickIn(picker, "table-tb2")
            verify(find(host.topEntry, "table-picker") !== null, "the bill's own table takes no tap")
            clickIn(picker, "table-" + data.target)
            if (data.asks) {
                tryVerify(() => find(host.topEntry, "modal-primary") !== null)
                compare(scripted.calls(fn.swapTables), 0)
                clickIn(host.topEntry, "modal-primary")
            }
            tryVerify(() => scripted.calls(fn.swapTables) === 1)
            compare(lastCall("swap_floor_tables").args, ["tb2", data.target])
            compare(page.stack.currentItem, page.screen)
        }

        function test_a_tablet_narrower_than_860_has_one_column() {
            root.stackWidth = 859
            const page = openBill()
            verify(shown(page.screen, "bill-one-column"))
            verify(!shown(page.screen, "bill-two-columns"))
            root.stackWidth = Qt.binding(() => root.width)
        }

        // The bill's charge settles it: the table dirty and the page closed. Its clear is the done
        // card's "Cleared" (the outcome names the table), so the frame's prompt is not asked.
        function test_a_teller_charges_the_bill_and_leaves_its_clear_to_the_done_card() {
            const page = openBill({ teller: true, hasOwnTill: true })
            const screen = page.screen
            const prompt = createTemporaryObject(promptC, root, { shared: page.order.shared })
            let sheets = 0
            prompt.promptRequested.connect(() => { ++sheets })
            let target = null
            screen.chargeRequested.connect(t => { target = t })
            compare(find(screen, "bill-add-round").variant, "secondary")
            click("bill-charge")
            verify(target !== null)
            compare(target.kind, "bill")
            compare(target.tableLabel, "T2")
            // The charge sheet shows the charge's progress; the bar under it spins nothing meanwhile.
            verify(!find(screen, "bill-charge").busy)
            scripted.replyTo(fn.listOpenTickets, scripted.openTickets([]))
            screen.chargeEnded({ orderId: "o1", tableId: "tb2" })
            tryCompare(page.stack, "depth", 1)
            compare(lastCall("mirror_table_status").args, ["tb2", "dirty"])
            compare(sheets, 0)
            verify(!prompt.pending)
            compare(scripted.calls(fn.clearTable), 0)
        }

        function test_a_teller_without_an_own_till_cannot_charge() {
            const page = openBill({ teller: true, hasOwnTill: false })
            const bar = find(page.screen, "bill-charge")
            verify(!bar.enabled)
            compare(bar.notice, "waiter.need_shift")
            let asked = false
            page.screen.chargeRequested.connect(() => { asked = true })
            mouseClick(bar)
            verify(!asked)
        }

        function test_void_a_line_with_its_reason_then_the_bill() {
            const page = openBill()
            const screen = page.screen
            // A voided line takes no tap.
            mouseClick(find(screen, "bill-line-l2"))
            verify(!shown(root, "waiter-void-sheet"))
            click("bill-line-l1")
            tryVerify(() => shown(root, "waiter-void-sheet"))
            compare(find(root, "void-subtitle").text, "A-7 · \u20662×\u2069 Soup")
            click("void-void.reason_customer")
            const note = find(root, "void-note")
            note.text = "  cold  "
            click("void-confirm")
            tryVerify(() => scripted.calls(fn.voidTicketLine) === 1)
            compare(lastCall("void_ticket_line").args, ["k1", "l1", "void.reason_customer \u2014 cold"])
            compare(page.stack.depth, 2)

            // The whole bill, without a reason; the page closes after it.
            tryVerify(() => !shown(root, "waiter-void-sheet"))
            click("bill-more")
            tryVerify(() => shown(root, "bill-more-sheet"))
            verify(shown(root, "bill-more-move"))
            click("bill-void-bill")
            tryVerify(() => shown(root, "waiter-void-sheet"))
            verify(find(root, "waiter-void-sheet").chosen === "", "a new sheet starts with no reason")
            compare(find(root, "void-subtitle").text, "A-7")
            click("void-confirm")
            tryVerify(() => scripted.calls(fn.voidTicket) === 1)
            compare(lastCall("void_ticket").args, ["k1", null])
            tryCompare(page.stack, "depth", 1)
        }

        function test_a_cancelled_void_voids_nothing() {
            const page = openBill()
            click("bill-line-l1")
            tryVerify(() => shown(root, "waiter-void-sheet"))
            click("void-cancel")
            tryVerify(() => !shown(root, "waiter-void-sheet"))
            compare(scripted.calls(fn.voidTicketLine), 0)
        }

        function test_a_takeaway_bill_has_only_the_bills_acts() {
            scripted.replyTo(fn.listOpenTickets, scripted.openTickets([
                { id: "k5", ticketRef: "B-3", customerName: "Mona", unsynced: true, items: [soup] }]))
            const page = openBill({ ticketId: "k5" })
            const screen = page.screen
            compare(screen.title, "Mona")
            verify(screen.subtitle.indexOf("B-3") < 0, "no reference beside a guest's name")
            for (const name of ["bill.history", "bill.move", "bill.unseat", "bill.table_actions"])
                verify(!shown(screen, name), name)
            verify(shown(screen, "bill-queued"), "a queued fire shows its pill")
            verify(!shown(screen, "bill-ready"))
            click("bill-more")
            tryVerify(() => shown(root, "bill-more-sheet"))
            verify(!shown(root, "bill-more-move"))
            verify(!shown(root, "bill-more-history"))
            verify(shown(root, "bill-void-bill"))
            Overlays.close(find(root, "bill-more-sheet"))
            settle()
            tryVerify(() => !shown(root, "bill-more-sheet"))
            // The walk-in cart holds another sale: its lines stay off this bill, and the page says so.
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [
                { key: "w1", itemId: "tea", name: "Tea", qty: 2, unitPriceMinor: 2000 }] }))
            click("bill-add-round")
            tryVerify(() => scripted.feedback.toasts.some(t => t.message === "bill.walk_in_busy"))
            compare(page.stack.depth, 2)
            // Once it is empty, the round opens the walk-in sell screen on this bill.
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [] }))
            click("bill-add-round")
            tryCompare(page.stack, "depth", 3)
            compare(page.stack.currentItem.tableId, null)
        }

        // The page's reload of the same tickets shows the same bill; a reload that brings a
        // further round shows it on the page at once.
        function test_a_reload_shows_a_new_round_and_an_unchanged_bill_as_it_stands() {
            const page = openBill()
            shown(page.screen, "bill-line-l1")
            page.screen.bill.start()
            settle()
            verify(shown(page.screen, "bill-line-l1"))
            verify(shown(page.screen, "bill-round-1"))
            verify(find(page.screen, "bill-round-2") === null)
            const more = Object.assign({}, tableBill, { items: [soup, tea, { id: "l3", name: "Bread", qty: 1, roundNumber: 2, lineTotalMinor: 200 }] })
            scripted.replyTo(fn.listOpenTickets, scripted.openTickets([more]))
            page.screen.bill.start()
            settle()
            verify(shown(page.screen, "bill-round-2"))
            verify(shown(page.screen, "bill-line-l3"))
        }

        function test_the_bill_closes_once_its_ticket_is_gone() {
            const page = openBill()
            scripted.replyTo(fn.listOpenTickets, scripted.openTickets([]))
            page.screen.bill.start()
            settle()
            tryCompare(page.stack, "depth", 1)
            const toasts = scripted.feedback.toasts
            compare(toasts[toasts.length - 1].message, "bill.gone")
        }

        function test_the_history_retries_only_offline_data() {
            return [
                { tag: "offline", error: 0, status: 0, key: "tables.history_offline", retry: "history.retry" },
                { tag: "missing", error: 4, status: 404, key: "tables.history_missing", retry: "" }
            ]
        }
        function test_the_history_retries_only_offline(data) {
            scripted.replyTo(fn.tableHistory, data.status === 404 ? scripted.refused(404, "not found")
                                                                   : scripted.failed(data.error, "no network"))
            const page = openBill()
            // The header tile's own tap is the kit's; here its act.
            const tile = find(page.screen, "bill.history")
            verify(tile.visible)
            tile.tapped()
            settle()
            tryVerify(() => shown(host.topEntry, "history-error"))
            const error = find(host.topEntry, "history-error")
            compare(error.title, data.key)
            compare(error.actionLabel, data.retry)
            compare(scripted.calls(fn.tableHistory), 1)
            if (data.retry !== "") {
                error.action()
                tryVerify(() => scripted.calls(fn.tableHistory) === 2)
            }
            Overlays.close(find(host.topEntry, "table-history-sheet"))
        }

        function test_the_bills_list_groups_data() {
            return [
                { tag: "mine and others", bills: [{ id: "a", openedByName: " Sara " }, { id: "b", openedByName: "Omar" }],
                  mine: true, others: true, othersHeading: true },
                { tag: "only others", bills: [{ id: "b", openedByName: "Omar" }], mine: false, others: true, othersHeading: false },
                { tag: "only mine", bills: [{ id: "a", openedByName: "Sara" }], mine: true, others: false, othersHeading: false }
            ]
        }
        function test_the_bills_list_groups(data) {
            scripted.replyTo(fn.listOpenTickets, scripted.openTickets(data.bills))
            const stack = createTemporaryObject(stackC, pages)
            VeltoPages.push(stack, billsC, billsProps())
            settle()
            const screen = stack.currentItem
            tryVerify(() => screen.bills.mine.length + screen.bills.others.length === data.bills.length)
            compare(shown(screen, "bills-group-mine"), data.mine)
            compare(shown(screen, "bills-group-others"), data.others)
            compare(shown(screen, "bills-heading-mine"), data.mine)
            compare(shown(screen, "bills-heading-others"), data.othersHeading)
            verify(!shown(screen, "bills-new-bill"), "a branch with a floor plan starts no bill here")
        }

        // A pull asks the shell's pull from the server first and reads the bills only once it ended;
        // an empty list can be pulled too.
        function test_a_pull_reads_the_bills_after_the_shells_pull_data() {
            return [{ tag: "bills", bills: [tableBill] }, { tag: "empty", bills: [] }]
        }
        function test_a_pull_reads_the_bills_after_the_shells_pull(data) {
            scripted.replyTo(fn.listOpenTickets, scripted.openTickets(data.bills))
            const stack = createTemporaryObject(stackC, pages)
            VeltoPages.push(stack, billsC, billsProps())
            settle()
            const screen = stack.currentItem
            tryVerify(() => scripted.calls(fn.listOpenTickets) > 0)
            compare(shown(screen, "bills-empty"), data.bills.length === 0)
            const refresh = find(screen, "bills-refresh")
            tryVerify(() => refresh.flickable !== null && refresh.flickable.visible)
            let handBack = null
            screen.pull = (done) => { handBack = done }
            const reads = scripted.calls(fn.listOpenTickets)
            const list = refresh.flickable
            mousePress(list, list.width / 2, 40)
            for (let y = 60; y <= 240; y += 20)
                mouseMove(list, list.width / 2, y)
            tryVerify(() => refresh.pull >= refresh.threshold)
            mouseRelease(list, list.width / 2, 240)
            tryVerify(() => refresh.refreshing)
            compare(scripted.calls(fn.listOpenTickets), reads)   // nothing read before the server answers
            verify(handBack !== null)
            handBack()
            tryVerify(() => !refresh.refreshing)
            tryVerify(() => scripted.calls(fn.listOpenTickets) === reads + 1)
        }

        function test_a_waiter_starts_a_takeaway_bill_without_a_floor_plan() {
            scripted.replyTo(fn.floorLayout, scripted.floorTables([]))
            scripted.replyTo(fn.listOpenTickets, scripted.openTickets([]))
            scripted.replyTo(fn.cartSetMeta, scripted.okUnit())
            const stack = createTemporaryObject(stackC, pages)
            VeltoPages.push(stack, billsC, billsProps())
            settle()
            const screen = stack.currentItem
            tryVerify(() => shown(screen, "bills-empty"))
            tryVerify(() => shown(screen, "bills-new-bill"))
            click("bills-new-bill")
            tryVerify(() => shown(root, "new-bill-sheet"))
            find(root, "new-bill-name").text = "  Nour "
            click("new-bill-continue")
            tryCompare(stack, "depth", 3)
            compare(stack.currentItem.objectName, "screen-sell")
            tryVerify(() => lastCall("cart_set_meta") !== null)
            compare(lastCall("cart_set_meta").args[1].name, "Nour")
        }
    }
}
