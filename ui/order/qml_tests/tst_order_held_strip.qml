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
        can: 23, cartAppliedDeals: 34, cartDealSuggestions: 44, cartKitchenNote: 48, cartLines: 51, cartNote: 54,
        cartTotals: 69, currentSession: 98, decideDraftAct: 108, discardDraft: 121, listCategories: 164,
        listDrafts: 168, listItemModifierGroups: 170, listMenuItems: 171, listOpenTickets: 172, switchToDraft: 286
    })
    readonly property var latte: ({ key: "k1", itemId: "latte", name: "Latte", qty: 1, unitPriceMinor: 4500 })

    Item { id: pages; anchors.fill: parent }
    VeltoOverlayHost { id: host; anchors.fill: parent }
    Component { id: sellC; SellScreen { width: root.width; height: root.height; hasOwnTill: true } }

    TestCase {
        name: "OrderHeldStrip"
        when: windowShown

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        function init() {
            scripted.mark()
            scripted.replyTo(fn.currentSession, scripted.session("Sara"))
            scripted.replyTo(fn.can, scripted.okBool(true))
            scripted.replyTo(fn.listCategories, scripted.categories(["Coffee"]))
            scripted.replyTo(fn.listMenuItems, scripted.menuItems([
                { id: "latte", name: "Latte", priceMinor: 4500, categoryId: "c1" }]))
            scripted.replyTo(fn.listItemModifierGroups, scripted.menuItems([]))
            scripted.replyTo(fn.cartLines, scripted.cartLines([latte]))
            scripted.replyTo(fn.cartTotals, scripted.cartTotals({ itemCount: 1, subtotalMinor: 4500 }))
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
            scripted.feedback.clear()
            VeltoLocale.set("en")
            Motion.setChoice("reduced")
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
            })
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
    }
}
