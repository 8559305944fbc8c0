import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Order

// The held strip at the head of the cart on the scripted core, by object name: chips numbered by
// start (names shown, the live chip highlighted), their touch areas, opening a held order into the
// cart, and discarding one after the confirm (allowed, or refused by the core).
Item {
    id: root
    width: 1280
    height: 800

    readonly property var fn: ({
        can: scripted.fn.can, cartAppliedDeals: scripted.fn.cartAppliedDeals, cartDealSuggestions: scripted.fn.cartDealSuggestions, cartKitchenNote: scripted.fn.cartKitchenNote, cartLines: scripted.fn.cartLines, cartNote: scripted.fn.cartNote,
        cartTotals: scripted.fn.cartTotals, cartView: scripted.fn.cartView, currentSession: scripted.fn.currentSession, decideDraftAct: scripted.fn.decideDraftAct, discardDraft: scripted.fn.discardDraft, listCategories: scripted.fn.listCategories,
        listDrafts: scripted.fn.listDrafts, listItemModifierGroups: scripted.fn.listItemModifierGroups, listMenuItems: scripted.fn.listMenuItems, listOpenTickets: scripted.fn.listOpenTickets, switchToDraft: scripted.fn.switchToDraft,
        assignDraftTable: scripted.fn.assignDraftTable, floorLayout: scripted.fn.floorLayout, renameDraft: scripted.fn.renameDraft,
        cartSetMeta: scripted.fn.cartSetMeta, customerById: scripted.fn.customerById, holdCartOnTable: scripted.fn.holdCartOnTable, searchCustomers: scripted.fn.searchCustomers
    })
    readonly property var latte: ({ key: "k1", itemId: "latte", name: "Latte", qty: 1, unitPriceMinor: 4500 })

    Item { id: pages; anchors.fill: parent }
    VeltoOverlayHost { id: host; anchors.fill: parent }
    Component { id: sellC; SellScreen { shared: null; width: root.width; height: root.height; hasOwnTill: true } }
    // A tablet too narrow for a roomy cart: the cart is at its narrowest.
    Component {
        id: narrowC
        SellScreen {
            shared: null
            width: 900; height: root.height; hasOwnTill: true
            // Mirrored in Arabic, as the app's window is.
            LayoutMirroring.enabled: VeltoLocale.rtl
            LayoutMirroring.childrenInherit: true
        }
    }

    TestCase {
        name: "OrderHeldStrip"
        when: windowShown

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        // Where this test's calls start in the log.
        property int logFrom: 0
        function init() {
            logFrom = scripted.callLog().length
            scripted.mark()
            scripted.replyTo(fn.currentSession, scripted.session("Sara"))
            scripted.replyTo(fn.can, scripted.okBool(true))
            scripted.replyTo(fn.listCategories, scripted.categories(["Coffee"]))
            scripted.replyTo(fn.listMenuItems, scripted.menuItems([
                { id: "latte", name: "Latte", priceMinor: 4500, categoryId: "c1" }]))
            scripted.replyTo(fn.listItemModifierGroups, scripted.menuItems([]))
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [latte], totals: { itemCount: 1, subtotalMinor: 4500 } }))
            scripted.replyTo(fn.cartDealSuggestions, scripted.dealSuggestions([]))
            scripted.replyTo(fn.cartAppliedDeals, scripted.appliedDeals([]))
            scripted.replyTo(fn.listOpenTickets, scripted.openTickets([]))
            scripted.replyTo(fn.cartNote, scripted.okOptText(null))
            scripted.replyTo(fn.cartKitchenNote, scripted.okOptText(null))
            scripted.replyTo(fn.listDrafts, scripted.drafts([
                { id: "h2", name: "", itemCount: 3, createdAt: "2026-03-01T10:05:00Z" },
                { id: "h1", name: "Nour", itemCount: 2, createdAt: "2026-03-01T10:00:00Z" }]))
            scripted.replyTo(fn.decideDraftAct, scripted.actDecision("allow", ""))
            scripted.replyTo(fn.discardDraft, scripted.okUnit())
            scripted.replyTo(fn.floorLayout, scripted.floorTables([]))
            scripted.feedback.clear()
            VeltoLocale.set("en")
            Motion.setChoice("reduced")
        }
        // A failed test leaves no sheet of its own over the next one.
        function cleanup() {
            for (const name of ["customer-sheet", "table-choice", "held-rename", "live-rename", "parked-list", "note-editor"]) {
                const sheet = find(root, name)
                if (sheet !== null)
                    Overlays.close(sheet)
                until(() => find(root, name) === null, name + " closed")
            }
        }
        // Waits for `condition`, the animation clock running on meanwhile (sheets slide on it).
        function until(condition, what) {
            tryVerify(() => { testClock.advance(100); return condition() }, 5000, what)
        }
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
        function ready() {
            const screen = createTemporaryObject(sellC, pages)
            screen.shared = scripted.newSharedState()
            tryVerify(() => find(screen, "held-chip-h1") !== null)
            tryVerify(() => find(screen, "held-chip-__current__") !== null)
            return screen
        }
        function settled(name) {
            tryVerify(() => {
                testClock.advance(100)
                const item = find(root, name)
                if (item === null || !item.visible)
                    return false
                const at = item.mapToItem(root, 0, 0)
                return at.y >= 0 && at.y + item.height <= root.height
            }, 5000, name + " shown")
        }

        function test_chips_are_numbered_by_start_and_touch_sized() {
            ready()
            // A cart without a start numbers first; a narrow cart's held chips show numbers, the
            // live chip its name (none here: its number).
            compare(find(root, "held-label-__current__").text, "#1")
            compare(find(root, "held-label-h1").text, "#2")
            compare(find(root, "held-label-h2").text, "#3")
            const strip = find(root, "held-strip")
            compare(strip.itemAtIndex(0).tabId, "__current__")
            compare(strip.itemAtIndex(1).tabId, "h1")
            compare(find(root, "held-chip-h1").Accessible.name, "#2 Nour")
            compare(find(root, "held-chip-h1").height, 44)
            for (const name of ["held-close-h1", "held-rename-__current__"]) {
                compare(find(root, name).width, 24, name)
                compare(find(root, name).height, 36, name)
            }
            verify(!find(root, "held-close-__current__").visible, "the cart being edited is not discarded here")
            verify(!find(root, "held-rename-h1").visible, "a held chip has no pencil")
        }

        function test_a_tapped_chip_resumes_its_order_into_the_cart() {
            ready()
            mouseClick(find(root, "held-label-h1"))
            tryVerify(() => scripted.calls(fn.switchToDraft) === 1)
            const calls = scripted.callLog().filter(c => c.name === "switch_to_draft")
            const call = calls[calls.length - 1]
            compare(call.args[1], "h1")
        }

        function test_the_strip_shows_on_a_cart_with_lines_or_held_orders_data() {
            return [
                { tag: "held orders and lines", drafts: true, lines: true, chips: ["__current__", "h1", "h2"] },
                // No order held: the cart's own chip alone.
                { tag: "lines alone", drafts: false, lines: true, chips: ["__current__"] },
                { tag: "held orders alone", drafts: true, lines: false, chips: ["h1", "h2"] },
                { tag: "neither", drafts: false, lines: false, chips: [] }
            ]
        }
        function test_the_strip_shows_on_a_cart_with_lines_or_held_orders(data) {
            if (!data.drafts)
                scripted.replyTo(fn.listDrafts, scripted.drafts([]))
            if (!data.lines) {
                scripted.replyTo(fn.cartView, scripted.cartView({ lines: [], totals: { itemCount: 0 } }))
            }
            const screen = createTemporaryObject(sellC, pages)
            screen.shared = scripted.newSharedState()
            tryVerify(() => scripted.calls(fn.listDrafts) >= 1 && screen.cart !== null && screen.cart.loaded)
            const strip = find(root, "held-strip")
            tryVerify(() => strip.count === data.chips.length)
            compare(find(root, "cart-held").visible, data.chips.length > 0)
            for (let i = 0; i < data.chips.length; ++i)
                compare(strip.itemAtIndex(i).tabId, data.chips[i])
        }

        function narrow() {
            const screen = createTemporaryObject(narrowC, pages)
            screen.shared = scripted.newSharedState()
            tryVerify(() => { const f = find(root, "cart-parked-fold"); return f !== null && f.visible && f.width > 40 })
            waitForRendering(find(root, "cart-parked-fold"))
            return screen
        }
        function list() {
            mouseClick(find(root, "cart-parked-fold"))
            settled("parked-row-h2")
        }

        function test_a_narrow_cart_folds_its_held_orders_into_one_button() {
            scripted.replyTo(fn.listDrafts, scripted.drafts([
                { id: "h2", name: "", itemCount: 3, createdAt: "2026-03-01T10:05:00Z", startedByOther: true, createdByName: "Omar" },
                { id: "h1", name: "Nour", itemCount: 2, createdAt: "2026-03-01T10:00:00Z" }]))
            narrow()
            // Its words, or where they would leave the cart's title no room its count alone.
            const fold = find(root, "cart-parked-fold")
            compare(fold.label, "sell.parked_count")
            compare(find(root, "cart-parked-fold-label").text, fold.compact ? "2" : "sell.parked_count")
            verify(!find(root, "held-strip").visible)
            compare(find(root, "cart-parked-fold").height, 44)
            list()
            // Lowest number first, the cart's own too; who started another user's order follows.
            const lines = ["__current__", "h1", "h2"].map(id => find(root, "parked-line-" + id).text)
            compare(lines, ["#1", "#2 · Nour", "#3 · Omar"])
            const rows = ["__current__", "h1", "h2"].map(id => find(root, "parked-row-" + id))
            verify(rows[0].y < rows[1].y && rows[1].y < rows[2].y)
            verify(rows[1].height >= 44)
            verify(!find(root, "parked-discard-__current__").visible, "the cart being edited is not discarded here")
            verify(find(root, "parked-rename-h1").visible && find(root, "parked-discard-h1").visible)
            // A row closes the list and opens its order here.
            mouseClick(rows[1])
            until(() => scripted.calls(fn.switchToDraft) === 1, "resumed")
            const calls = scripted.callLog().filter(c => c.name === "switch_to_draft")
            compare(calls[calls.length - 1].args[1], "h1")
            until(() => find(root, "parked-list") === null, "the list closed")
        }

        // At the cart's narrowest the folded held orders stand in the header beside the count, inside
        // the cart, in either direction.
        function test_the_folded_button_stands_beside_the_count_data() {
            return [{ tag: "en", lang: "en" }, { tag: "ar", lang: "ar" }]
        }
        function test_the_folded_button_stands_beside_the_count(data) {
            VeltoLocale.set(data.lang)
            narrow()
            const panel = find(root, "cart-panel")
            const fold = find(root, "cart-parked-fold")
            const count = find(root, "cart-count")
            const at = fold.mapToItem(panel, 0, 0)
            const countAt = count.mapToItem(panel, 0, 0)
            verify(at.x >= 0 && at.x + fold.width <= panel.width, "inside the cart: " + at.x)
            if (panel.LayoutMirroring.enabled)
                verify(at.x >= countAt.x + count.width, "after the count, mirrored")
            else
                verify(at.x + fold.width <= countAt.x, "before the count")
            // Its label takes the room the button has (it was laid out 0 wide, its text spilling out).
            const label = find(root, "cart-parked-fold-label")
            const labelAt = label.mapToItem(fold, 0, 0)
            compare(label.width, Math.min(label.implicitWidth, fold.maxWidth - 64))
            verify(label.width > 0)
            verify(labelAt.x >= 0 && labelAt.x + label.width <= fold.width, "the label inside: " + labelAt.x)
            VeltoLocale.set("en")
        }

        // A cart that was wider before it came to its narrowest (as the window lays out at start):
        // the folded button stands in the header and a tap still lists the held orders; the way
        // back, wider again, puts the strip below the header.
        function test_the_folded_button_reaches_the_header_after_the_cart_was_wider() {
            scripted.replyTo(fn.listDrafts, scripted.drafts([
                { id: "h2", name: "", itemCount: 3, createdAt: "2026-03-01T10:05:00Z" },
                { id: "h1", name: "Nour", itemCount: 2, createdAt: "2026-03-01T10:00:00Z" }]))
            const screen = createTemporaryObject(sellC, pages)
            screen.shared = scripted.newSharedState()
            tryVerify(() => { const s = find(root, "held-strip"); return s !== null && s.visible && s.count === 3 })
            const held = find(root, "cart-held")
            const body = held.parent
            const below = held.y
            screen.width = 900
            tryVerify(() => { const f = find(root, "cart-parked-fold"); return f !== null && f.visible && f.width > 40 })
            verify(held.parent !== body, "moved into the header")
            tryCompare(held, "y", 6)
            waitForRendering(find(root, "cart-parked-fold"))
            list()
            keyClick(Qt.Key_Escape)
            until(() => find(root, "parked-list") === null, "the list closed")
            screen.width = root.width
            tryVerify(() => find(root, "held-strip").visible)
            tryCompare(held, "y", below)
        }

        function test_a_narrow_cart_without_held_orders_shows_its_own_chip() {
            scripted.replyTo(fn.listDrafts, scripted.drafts([]))
            const screen = createTemporaryObject(narrowC, pages)
            screen.shared = scripted.newSharedState()
            tryVerify(() => { const c = find(root, "held-chip-__current__"); return c !== null && c.visible })
            verify(!find(root, "cart-parked-fold").visible)
            compare(find(root, "held-strip").count, 1)
        }

        function test_a_held_orders_sheet_renames_it_data() {
            return [
                { tag: "a new name", typed: "  Omar ", stored: "Omar" },
                { tag: "an empty name clears it", typed: "   ", stored: "" }
            ]
        }
        function test_a_held_orders_sheet_renames_it(data) {
            scripted.replyTo(fn.renameDraft, scripted.okUnit())
            narrow()
            list()
            mouseClick(find(root, "parked-rename-h1"))
            settled("held-rename-save")
            const field = find(root, "held-rename-field")
            compare(field.text, "Nour")
            verify(!find(root, "held-rename-table").visible, "no floor plan: no table button")
            field.text = data.typed
            mouseClick(find(root, "held-rename-save"))
            until(() => scripted.calls(fn.renameDraft) === 1, "renamed")
            const calls = scripted.callLog().filter(c => c.name === "rename_draft")
            compare(calls[calls.length - 1].args, ["h1", data.stored])
            compare(scripted.calls(fn.assignDraftTable), 0)
        }

        function test_a_held_order_moves_to_a_table_or_off_it_data() {
            return [
                { tag: "to a free table", pick: "table-choice-t2", table: "t2", toast: "drafts.on_table" },
                { tag: "off its table", pick: "table-choice-none", table: null, toast: "" },
                { tag: "the table it sits on", pick: "table-choice-t1", table: undefined, toast: "" }
            ]
        }
        function test_a_held_order_moves_to_a_table_or_off_it(data) {
            scripted.replyTo(fn.floorLayout, scripted.floorTables([
                { id: "t1", label: "T1", status: "seated" }, { id: "t2", label: "T2" }, { id: "t3", label: "T3", status: "seated" }]))
            scripted.replyTo(fn.listDrafts, scripted.drafts([
                { id: "h2", name: "", itemCount: 3, createdAt: "2026-03-01T10:05:00Z" },
                { id: "h1", name: "Nour", itemCount: 2, createdAt: "2026-03-01T10:00:00Z", tableId: "t1", tableLabel: "T1" }]))
            scripted.replyTo(fn.assignDraftTable, scripted.okUnit())
            scripted.replyTo(fn.renameDraft, scripted.okUnit())
            narrow()
            list()
            mouseClick(find(root, "parked-rename-h1"))
            settled("held-rename-table")
            compare(find(root, "held-rename-table").label, "order.table · T1")
            find(root, "held-rename-field").text = "typed, then moved"
            mouseClick(find(root, "held-rename-table"))
            settled("table-choice-none")
            verify(!find(root, "table-choice-t3").enabled, "a seated table takes no held order")
            verify(find(root, "table-choice-t1").enabled, "its own table can be picked")
            scripted.feedback.clear()
            mouseClick(find(root, data.pick))
            if (data.table === undefined) {
                // Its own table: nothing moves, the rename sheet stays.
                until(() => find(root, "table-choice") === null, "the choice closed")
                verify(find(root, "held-rename") !== null)
                compare(scripted.calls(fn.assignDraftTable), 0)
                return
            }
            until(() => scripted.calls(fn.assignDraftTable) === 1, "moved")
            const calls = scripted.callLog().filter(c => c.name === "assign_draft_table")
            compare(calls[calls.length - 1].args, ["h1", data.table])
            until(() => find(root, "held-rename") === null, "the rename sheet closed")
            compare(scripted.calls(fn.renameDraft), 0, "a name typed before the move is not kept")
            if (data.toast !== "")
                until(() => scripted.feedback.toasts.some(t => t.message === data.toast), "said where")
        }

        function test_a_discard_runs_after_the_confirm_data() {
            return [
                { tag: "allowed", decision: "allow", discards: 1 },
                { tag: "refused", decision: "deny", discards: 0 }
            ]
        }
        function test_a_discard_runs_after_the_confirm(data) {
            scripted.replyTo(fn.decideDraftAct, scripted.actDecision(data.decision, "not yours"))
            ready()
            mouseClick(find(root, "held-close-h2"))
            settled("modal-primary")
            mouseClick(find(root, "modal-primary"))
            tryVerify(() => { testClock.advance(100); return scripted.calls(fn.decideDraftAct) === 1 })
            wait(50)
            compare(scripted.calls(fn.discardDraft), data.discards)
            compare(scripted.calls(fn.switchToDraft), 0, "the cross opens nothing")
        }
            // The cart's own sheet: its name as typed (Done), a customer picked names the order after
        // them and is attached, a customer taken off leaves the name; no floor plan, no table.
        function metaWrites() {
            return scripted.callLog().slice(logFrom).filter(c => c.name === "cart_set_meta").map(c => c.args[c.args.length - 1])
        }
        function openLiveSheet() {
            mouseClick(find(root, "held-rename-__current__"))
            settled("live-rename-done")
        }
        function test_the_live_carts_sheet_names_it_and_attaches_a_customer() {
            const mona = { id: "c7", name: "Mona Saleh", phone: "0100 555", isMember: true }
            scripted.replyTo(fn.searchCustomers, scripted.customers([mona]))
            scripted.replyTo(fn.customerById, scripted.customerFound(mona))
            scripted.replyTo(fn.cartSetMeta, scripted.okUnit())
            ready()
            openLiveSheet()
            compare(find(root, "live-rename-title").text, "order.rename_title")
            const field = find(root, "live-rename-field")
            compare(field.text, "")
            compare(field.hint, "order.rename_hint")
            compare(field.glyph, "pencil")
            verify(!field.focused, "the name is not focused on opening")
            verify(!find(root, "live-rename-table").visible, "no floor plan: no table button")
            const row = find(root, "live-rename-customer")
            verify(row.visible)
            compare(row.customer, undefined)
            mouseClick(row)
            settled("customer-tile-0")
            // Picked through the sheet's model: a click on the result also lands on this row under
            // the search sheet in the test window, which opens the search again.
            find(root, "customer-sheet").model.pick(0)
            until(() => find(root, "customer-sheet") === null, "the search closed")
            until(() => metaWrites().length === 1, "the customer stored")
            compare(metaWrites()[0].customer_id, "c7")
            compare(metaWrites()[0].name, "Mona Saleh")
            compare(field.text, "Mona Saleh", "the name field takes the customer's name")
            until(() => row.customer !== undefined && row.customer.id === "c7", "the row shows the customer")
            verify(find(root, "order-customer-remove") !== null, "a user who may attach may take them off")
            // Taken off: the customer goes, the name stays, in the field and in the header.
            field.text = "Mona's party"
            mouseClick(find(root, "order-customer-remove"))
            until(() => metaWrites().length === 2, "the customer taken off")
            compare(metaWrites()[1].customer_id, null)
            compare(metaWrites()[1].name, "Mona Saleh")
            compare(field.text, "Mona's party")
            mouseClick(find(root, "live-rename-done"))
            until(() => metaWrites().length === 3, "named")
            compare(metaWrites()[2].name, "Mona's party")
            until(() => find(root, "live-rename") === null, "the sheet closed")
            compare(scripted.calls(fn.holdCartOnTable), 0)
        }
        function test_the_live_carts_sheet_parks_it_on_a_table_data() {
            return [
                { tag: "a free table", pick: "table-choice-t2", table: "t2" },
                // The walk-in cart sits on no table already: nothing is parked, the sheet stays.
                { tag: "no table", pick: "table-choice-none", table: undefined }
            ]
        }
        function test_the_live_carts_sheet_parks_it_on_a_table(data) {
            scripted.replyTo(fn.floorLayout, scripted.floorTables([
                { id: "t1", label: "T1", status: "seated" }, { id: "t2", label: "T2" }]))
            scripted.replyTo(fn.cartSetMeta, scripted.okUnit())
            scripted.replyTo(fn.holdCartOnTable, scripted.okBool(false))
            ready()
            openLiveSheet()
            compare(find(root, "live-rename-table").label, "tables.assign")
            find(root, "live-rename-field").text = "  Window seat "
            mouseClick(find(root, "live-rename-table"))
            settled("table-choice-none")
            verify(!find(root, "table-choice-t1").enabled, "a seated table takes no cart")
            scripted.feedback.clear()
            mouseClick(find(root, data.pick))
            if (data.table === undefined) {
                until(() => find(root, "table-choice") === null, "the choice closed")
                verify(find(root, "live-rename") !== null)
                compare(scripted.calls(fn.holdCartOnTable), 0)
                compare(metaWrites().length, 0)
                return
            }
            until(() => find(root, "live-rename") === null, "the sheet closed")
            until(() => scripted.calls(fn.holdCartOnTable) === 1, "parked")
            compare(metaWrites()[0].name, "Window seat", "the name typed is stored before the park")
            const log = scripted.callLog().slice(logFrom)
            const hold = log.filter(c => c.name === "hold_cart_on_table")[0]
            verify(log.filter(c => c.name === "cart_set_meta")[0].index < hold.index)
            compare(hold.args[hold.args.length - 1], data.table)
            until(() => scripted.feedback.toasts.some(t => t.message === "drafts.on_table"), "said where")
        }
    }
}
