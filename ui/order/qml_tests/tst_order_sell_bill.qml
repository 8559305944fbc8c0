import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Order

// The cart's bill and tools on the scripted core, by object name: a table's open bill listed above
// the round being taken with the round's total and the bill so far, the cart cleared from its more
// sheet (asked first), pickup or dine in reaching the cart's flag and its header, and a line's chit
// preview read for its sheet.
Item {
    id: root
    width: 1280
    height: 800

    readonly property var fn: ({
        can: scripted.fn.can, cartBillSoFar: scripted.fn.cartBillSoFarMinor, cartClear: scripted.fn.cartClear, cartKitchenChit: scripted.fn.cartKitchenChit, cartLineChit: scripted.fn.cartLineChit, cartLines: scripted.fn.cartLines,
        cartTotals: scripted.fn.cartTotals, cartView: scripted.fn.cartView, currentSession: scripted.fn.currentSession, deviceConfig: scripted.fn.deviceConfig, listCategories: scripted.fn.listCategories, listItemModifierGroups: scripted.fn.listItemModifierGroups,
        listMenuItems: scripted.fn.listMenuItems, listOpenTickets: scripted.fn.listOpenTickets, cartDealSuggestions: scripted.fn.cartDealSuggestions, cartAppliedDeals: scripted.fn.cartAppliedDeals,
        dropStaffMarksForBill: scripted.fn.dropStaffMarksForBill
    })
    readonly property var latte: ({ key: "k1", itemId: "latte", name: "Latte", qty: 1, unitPriceMinor: 4500 })
    readonly property var tea: ({ key: "k2", itemId: "tea", name: "Tea", qty: 2, unitPriceMinor: 2000 })

    Component { id: sellC; SellScreen { shared: null; width: root.width; height: root.height } }
    Component { id: phoneC; SellScreen { shared: null; width: 390; height: 844 } }
    // The screens go under the window's overlays, as the app's shell lays them.
    VeltoCoverLayer { id: pages; anchors.fill: parent }
    VeltoOverlayHost { id: host; anchors.fill: parent }

    TestCase {
        name: "OrderSellBill"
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
                { id: "latte", name: "Latte", priceMinor: 4500, categoryId: "c1" },
                { id: "tea", name: "Tea", priceMinor: 2000, categoryId: "c1" }]))
            scripted.replyTo(fn.listItemModifierGroups, scripted.menuItems([]))
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [latte, tea], totals: { itemCount: 3, subtotalMinor: 8500, totalMinor: 8500 } }))
            scripted.replyTo(fn.cartDealSuggestions, scripted.dealSuggestions([]))
            scripted.replyTo(fn.cartAppliedDeals, scripted.appliedDeals([]))
            scripted.replyTo(fn.listOpenTickets, scripted.openTickets([]))
            scripted.feedback.clear()
            VeltoLocale.set("en")
            Motion.setChoice("reduced")
        }
        function cleanup() {
            while (host.topEntry)
                host.topEntry.remove(undefined)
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
            if (item.contentItem) {
                const found = find(item.contentItem, name)
                if (found)
                    return found
            }
            return null
        }
        function shown(item, name) {
            const found = find(item, name)
            return found !== null && found.visible
        }
        function ready(props, component) {
            const screen = createTemporaryObject(component || sellC, pages, props || {})
            screen.shared = scripted.newSharedState()
            tryVerify(() => find(screen, "tile-latte") !== null)
            return screen
        }
        function settleSheet() {
            for (let i = 0; i < 12; ++i)
                testClock.advance(100)
        }

        // A table with an open bill of two rounds: the bill's lines above the round being taken,
        // its rounds counted, then "This round"; the footer has the round's total and the bill so
        // far, and the fire button counts the items going.
        function test_a_tables_bill_stands_above_the_round() {
            scripted.replyTo(fn.listOpenTickets, scripted.openTickets([{
                id: "tk1", tableId: "T1", status: "open", subtotal: 12000,
                items: [{ id: "b1", name: "Soup", qty: 2, lineTotalMinor: 6000, roundNumber: 1 },
                        { id: "b2", name: "Bread", qty: 1, lineTotalMinor: 1000, roundNumber: 1 },
                        { id: "b3", name: "Fish", qty: 1, lineTotalMinor: 5000, roundNumber: 2, voided: true }]
            }]))
            const screen = ready({ tableId: "T1", hasOwnTill: true })
            tryVerify(() => shown(screen, "cart-on-the-bill"))
            compare(find(screen, "cart-on-the-bill-rounds").text, "sell.rounds_count")
            verify(find(screen, "cart-bill-line-b1") !== null)
            verify(find(screen, "cart-bill-line-b3") !== null)
            verify(shown(screen, "cart-this-round"))
            verify(!shown(screen, "cart-empty"))
            tryVerify(() => shown(screen, "cart-round-total-row"))
            compare(find(screen, "cart-round-total").minor, 8500)
            // The ticket's subtotal stands until the core's sum arrives; the core is asked with it.
            verify(shown(screen, "cart-bill-so-far-row"))
            compare(find(screen, "cart-bill-so-far").minor, 12000)
            tryVerify(() => scripted.callLog().some(c => c.name === "cart_bill_so_far_minor" && c.args[0] === "T1"
                                                    && Number(c.args[1]) === 12000))
            compare(find(screen, "cart-cta").label, "sell.fire · 3 order.item_count")
            verify(!shown(screen, "cart-mode"), "a fired cart has no pickup or dine in")
        }

        // Clear from the more sheet: asked with the item count; cancelled nothing goes, confirmed
        // the core clears the cart. An empty cart's clear is off.
        function test_the_more_sheet_clears_the_cart_after_asking_data() {
            return [{ tag: "cancelled", confirm: false }, { tag: "confirmed", confirm: true }]
        }
        function test_the_more_sheet_clears_the_cart_after_asking(data) {
            const screen = ready({ hasOwnTill: true })
            tryVerify(() => find(screen, "line-k1") !== null)
            mouseClick(find(screen, "cart-more"))
            tryVerify(() => find(root, "cart-more-sheet") !== null)
            settleSheet()
            verify(find(root, "cart-clear").enabled)
            mouseClick(find(root, "cart-clear"))
            tryVerify(() => { testClock.advance(100); return find(root, "velto-dialog") !== null })
            settleSheet()
            compare(find(root, "velto-dialog").confirm.title, "3 order.clear_cart_title")
            if (data.confirm) {
                scripted.replyTo(fn.cartView, scripted.cartView({ lines: [], totals: { itemCount: 0, subtotalMinor: 0, totalMinor: 0 } }))
            }
            mouseClick(find(root, data.confirm ? "modal-primary" : "modal-secondary"))
            tryVerify(() => { testClock.advance(100); return find(root, "velto-dialog") === null })
            if (data.confirm) {
                tryVerify(() => scripted.calls(fn.cartClear) === 1)
                tryVerify(() => find(screen, "line-k1") === null)
                mouseClick(find(screen, "cart-more"))
                tryVerify(() => find(root, "cart-more-sheet") !== null)
                verify(!find(root, "cart-clear").enabled)
            } else {
                compare(scripted.calls(fn.cartClear), 0)
                verify(find(screen, "line-k1") !== null)
            }
        }

        // A table's cart, fired to a bill, takes the staff-drink marks off its lines once: the core
        // asked for that table, the cart read again. A counter sale keeps its marks.
        function test_a_bills_cart_drops_its_staff_drink_marks_data() {
            return [
                { tag: "a table's round", props: { tableId: "T1", hasOwnTill: true }, dropped: true },
                { tag: "a counter sale", props: { hasOwnTill: true }, dropped: false }
            ]
        }
        function test_a_bills_cart_drops_its_staff_drink_marks(data) {
            const marked = Object.assign({}, latte, { staffDrink: { note: "Omar, kitchen", compMinor: 4500 } })
            scripted.replyTo(fn.cartView, scripted.cartView({ staffLines: true, lines: [marked, tea], totals: { itemCount: 3, subtotalMinor: 4000, totalMinor: 4000 } }))
            // The core's notices of the dropped marks (none here: an empty list).
            scripted.replyTo(fn.dropStaffMarksForBill, scripted.okU32(0))
            const screen = ready(data.props)
            tryVerify(() => screen.cart !== null && screen.cart.loaded && screen.cart.hasStaffMarks)
            const last = (name) => scripted.callLog().filter(c => c.name === name).pop()
            if (data.dropped) {
                tryVerify(() => scripted.calls(fn.dropStaffMarksForBill) === 1)
                compare(last("drop_staff_marks_for_bill").args[0], "T1")
                tryVerify(() => last("cart_view").index > last("drop_staff_marks_for_bill").index,
                          5000, "the cart is read again after the marks went")
            }
            wait(50)
            compare(scripted.calls(fn.dropStaffMarksForBill), data.dropped ? 1 : 0)
        }

        // Pickup or dine in on a charged cart sets the cart's flag (the one the charge, the receipt
        // and the chits read); a phone's header follows it. An empty charged cart offers it too.
        function test_dine_in_sets_the_carts_flag_and_its_header() {
            const screen = ready({ hasOwnTill: true }, phoneC)
            tryCompare(screen, "title", "sell.takeaway")
            const flag = screen.order.dineIn.forTable(null)
            verify(!flag.value)
            tryVerify(() => shown(screen, "sell-bar"))
            // On the bar's count, near its top (the phone is taller than this window).
            mouseClick(find(screen, "sell-bar"), 24, 6)
            tryVerify(() => { testClock.advance(100); return find(root, "phone-cart") !== null })
            settleSheet()
            const foot = find(find(root, "phone-cart"), "cart-footer")
            const dineIn = find(foot, "cart-mode-dine-in")
            verify(dineIn !== null && dineIn.visible)
            mouseClick(dineIn)
            tryVerify(() => flag.value === true)
            tryCompare(screen, "title", "charge.dine_in")
            mouseClick(find(foot, "cart-mode-pickup"))
            tryVerify(() => flag.value === false)
            tryCompare(screen, "title", "sell.takeaway")

            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [], totals: { itemCount: 0, subtotalMinor: 0, totalMinor: 0 } }))
            const tablet = ready({ hasOwnTill: true })
            tryVerify(() => shown(tablet, "cart-empty"))
            verify(shown(find(tablet, "cart-empty-foot"), "cart-mode-dine-in"))
        }

        // A line's kitchen sheet offers the chit's preview: the core is asked for the line's chit
        // and, with no preview sends given, nothing opens (the screen is alone here); the whole
        // cart's chit button answers a long press with the whole cart's chit (and prints nothing).
        function test_chit_previews_are_read_from_the_line_sheet_and_the_long_press() {
            scripted.replyTo(fn.deviceConfig, scripted.deviceConfig({ printerBrand: "epson" }))
            const screen = ready({ hasOwnTill: true })
            tryVerify(() => find(screen, "line-k1") !== null)
            const panel = find(screen, "cart-panel")
            panel.openKitchenSheet(screen.cart.lineOf("k1"))
            tryVerify(() => find(root, "row-kitchen-sheet") !== null)
            settleSheet()
            mouseClick(find(root, "row-kitchen-preview"))
            tryVerify(() => scripted.calls(fn.cartLineChit) === 1)
            const line = scripted.callLog().filter(c => c.name === "cart_line_chit")[0]
            compare(line.args[1], "k1")
            tryVerify(() => { testClock.advance(100); return find(root, "row-kitchen-sheet") === null })
            let pressed = 0
            let clicked = 0
            find(screen, "cart-kitchen-chit").longPressed.connect(() => { pressed++ })
            find(screen, "cart-kitchen-chit").clicked.connect(() => { clicked++ })
            mousePress(find(screen, "cart-kitchen-chit"))
            wait(Qt.styleHints.mousePressAndHoldInterval + 200)
            mouseRelease(find(screen, "cart-kitchen-chit"))
            tryVerify(() => scripted.calls(fn.cartKitchenChit) === 1)
            // The long press previews only: nothing printed on its release.
            compare(pressed, 1)
            compare(clicked, 0)
        }
    }
}
