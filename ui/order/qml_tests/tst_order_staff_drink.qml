import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Order

// A walk-in line's staff drink on the scripted core, by object name: the line's tool opens the
// sheet; recording goes on when allowed, with a warning when over today's allowance, asks a manager
// when it needs approval (a cancelled approval leaves the sheet open and usable, no error), and a
// denied one shows the reason; a marked line shows its badge and the free price, and its badge
// opens the sheet with the mark's note.
Item {
    id: root
    width: 1280
    height: 800

    readonly property var fn: ({
        can: scripted.fn.can, cartAppliedDeals: scripted.fn.cartAppliedDeals, cartDealSuggestions: scripted.fn.cartDealSuggestions, cartKitchenNote: scripted.fn.cartKitchenNote, cartLines: scripted.fn.cartLines, cartNote: scripted.fn.cartNote,
        cartTotals: scripted.fn.cartTotals, cartView: scripted.fn.cartView, currentSession: scripted.fn.currentSession, deviceConfig: scripted.fn.deviceConfig, listCategories: scripted.fn.listCategories, listItemModifierGroups: scripted.fn.listItemModifierGroups,
        listMenuItems: scripted.fn.listMenuItems, listOpenTickets: scripted.fn.listOpenTickets, markStaffDrink: scripted.fn.markStaffDrink, previewStaffDrink: scripted.fn.previewStaffDrink
    })
    readonly property var latte: ({ key: "k1", itemId: "latte", name: "Latte", qty: 1, unitPriceMinor: 4500 })
    readonly property var markedLatte: Object.assign({}, latte, { staffDrink: { note: "Omar", compMinor: 4500, chargedMinor: 0 } })

    Item { id: pages; anchors.fill: parent }
    VeltoOverlayHost { id: host; anchors.fill: parent }
    Component { id: sellC; SellScreen { shared: null; width: root.width; height: root.height; hasOwnTill: true } }

    TestCase {
        name: "OrderStaffDrink"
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
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [latte], staffLines: true, totals: { itemCount: 1, subtotalMinor: 4500 } }))
            scripted.replyTo(fn.cartDealSuggestions, scripted.dealSuggestions([]))
            scripted.replyTo(fn.cartAppliedDeals, scripted.appliedDeals([]))
            scripted.replyTo(fn.listOpenTickets, scripted.openTickets([]))
            scripted.replyTo(fn.cartNote, scripted.okOptText(null))
            scripted.replyTo(fn.cartKitchenNote, scripted.okOptText(null))
            scripted.replyTo(fn.deviceConfig, scripted.deviceConfig({}))
            scripted.replyTo(fn.markStaffDrink, scripted.staffCartLines([markedLatte]))
            scripted.feedback.clear()
            VeltoLocale.set("en")
            Motion.setChoice("reduced")
        }
        function cleanup() {
            while (host.topEntry)
                host.topEntry.remove(undefined)
            testClock.advance(600)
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
        function shown(name) {
            const item = find(root, name)
            return item !== null && item.visible
        }
        function lastToast() {
            const toasts = scripted.feedback.toasts
            return toasts.length > 0 ? toasts[toasts.length - 1] : null
        }
        // Moves the animation clock until the item is laid inside the window (a sheet slid in).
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
        function gone(name) {
            tryVerify(() => { testClock.advance(100); return find(root, name) === null })
        }
        function openSheet(preview) {
            scripted.replyTo(fn.previewStaffDrink, scripted.staffDrinkPreview(preview))
            const screen = createTemporaryObject(sellC, pages)
            screen.shared = scripted.newSharedState()
            tryVerify(() => find(root, "line-k1") !== null)
            // The line's tools, the staff drink among them, show once it is selected.
            verify(!shown("staff-drink-k1"))
            mouseClick(find(root, "line-edit-latte"))
            testClock.advance(400)
            tryVerify(() => shown("staff-drink-k1"))
            mouseClick(find(root, "staff-drink-k1"))
            settled("staff-drink-save")
            find(root, "staff-drink-note").text = "Omar"
            return screen
        }

        function test_recording_data() {
            return [
                { tag: "allowed", preview: { access: "allow", headline: "3 left today" }, tone: "success" },
                { tag: "over the allowance", preview: { access: "allow", over: true, headline: "1 over",
                                                       overWarning: "over today's allowance" }, tone: "warning" }
            ]
        }
        function test_recording(data) {
            openSheet(data.preview)
            compare(find(root, "staff-drink-pool").label, data.preview.headline)
            compare(shown("staff-drink-over"), data.preview.over === true)
            tryVerify(() => find(root, "staff-drink-save").enabled)
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [markedLatte], staffLines: true }))
            mouseClick(find(root, "staff-drink-save"))
            tryVerify(() => scripted.calls(fn.markStaffDrink) === 1)
            const call = scripted.callLog().filter(c => c.name === "mark_staff_drink")[0]
            compare(call.args[1], "k1")
            compare(call.args[2], "Omar")
            gone("staff-drink-sheet")
            tryVerify(() => lastToast() !== null && lastToast().message === "staff_pool.recorded · Latte")
            compare(lastToast().tone, data.tone)
            // The row shows the mark at once: its badge, the struck total and the free price.
            tryVerify(() => shown("staff-badge-k1"))
            verify(find(root, "line-total-k1").struck)
            compare(find(root, "staff-charged-label-k1").text, "staff_pool.line_free")
            verify(!shown("staff-charged-k1"))
            verify(!shown("staff-drink-k1"), "a marked line offers no second mark")
        }

        function test_a_cancelled_approval_leaves_the_sheet_open_and_a_denial_says_why_data() {
            return [
                { tag: "approval cancelled", access: "needs_approval", error: "" },
                { tag: "denied", access: "deny", error: "not for this role" }
            ]
        }
        function test_a_cancelled_approval_leaves_the_sheet_open_and_a_denial_says_why(data) {
            openSheet({ access: data.access, reason: "not for this role", headline: "3 left today" })
            tryVerify(() => find(root, "staff-drink-save").enabled)
            mouseClick(find(root, "staff-drink-save"))
            if (data.access === "needs_approval") {
                settled("manager-pin-cancel")
                compare(find(root, "manager-pin-reason").text, "not for this role")
                mouseClick(find(root, "manager-pin-cancel"))
                gone("manager-pin-sheet")
            }
            tryVerify(() => find(root, "staff-drink-save").enabled)
            verify(shown("staff-drink-sheet"))
            compare(find(root, "staff-drink-error").text, data.error)
            compare(scripted.calls(fn.markStaffDrink), 0)
        }

        function test_a_marked_line_opens_with_its_note_from_the_badge() {
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [
                Object.assign({}, latte, { staffDrink: { note: "Omar", compMinor: 3000, chargedMinor: 1500 } })], staffLines: true }))
            scripted.replyTo(fn.previewStaffDrink, scripted.staffDrinkPreview({ access: "allow", headline: "2 left today" }))
            const screen = createTemporaryObject(sellC, pages)
            screen.shared = scripted.newSharedState()
            tryVerify(() => shown("staff-badge-k1"))
            compare(find(root, "staff-charged-label-k1").text, "staff_pool.line_extras")
            verify(shown("staff-charged-k1"))
            compare(find(root, "staff-charged-k1").minor, 1500)
            verify(find(root, "staff-badge-k1").height >= 26)
            mouseClick(find(root, "staff-badge-k1"))
            settled("staff-drink-save-note")
            verify(!shown("line-tools-k1"), "the badge's tap is its own, not the line's")
            compare(find(root, "staff-drink-title").text, "staff_pool.edit_title")
            compare(find(root, "staff-drink-note").text, "Omar")
            find(root, "staff-drink-note").text = "   "
            verify(!find(root, "staff-drink-save-note").enabled, "a blank note saves nothing")
        }
    }
}
