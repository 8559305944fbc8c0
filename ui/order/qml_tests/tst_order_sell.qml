import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Order

// The sell screen on the scripted core, by object name: a tap adds the item (the tile's count and
// the cart's foot follow the core), the main action refused without a till, a removed line with
// its undo, and the phone's sell bar.
Item {
    id: root
    width: 1280
    height: 800

    readonly property var fn: ({
        can: 23, cartAdd: 31, cartLines: 51, cartRemove: 55, cartRestoreRemoved: 59, cartTotals: 69,
        currentSession: 98, listCategories: 164, listItemModifierGroups: 170, listMenuItems: 171
    })
    readonly property var latte: ({ key: "k1", itemId: "latte", name: "Latte", qty: 1, unitPriceMinor: 4500 })

    Component { id: sellC; SellScreen { width: root.width; height: root.height } }
    Component { id: phoneC; SellScreen { width: 390; height: 844 } }

    TestCase {
        name: "OrderSell"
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
            // An item without option groups (an empty list reads the same whatever it holds).
            scripted.replyTo(fn.listItemModifierGroups, scripted.menuItems([]))
            scripted.replyTo(fn.cartLines, scripted.cartLines([]))
            scripted.replyTo(fn.cartTotals, scripted.cartTotals({ itemCount: 0, subtotalMinor: 0 }))
            scripted.replyTo(fn.cartAdd, scripted.cartLines([latte]))
            scripted.feedback.clear()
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
        function shown(screen, name) {
            const item = find(screen, name)
            return item !== null && item.visible
        }
        function ready(props, component) {
            const screen = createTemporaryObject(component || sellC, root, props || {})
            screen.shared = scripted.newSharedState()
            tryVerify(() => find(screen, "tile-latte") !== null)
            return screen
        }
        function addLatte(screen) {
            scripted.replyTo(fn.cartTotals, scripted.cartTotals({ itemCount: 1, subtotalMinor: 4500 }))
            mouseClick(find(screen, "tile-latte"))
            tryVerify(() => find(screen, "line-k1") !== null)
        }

        function test_a_tap_adds_the_item_and_the_cart_follows_the_core() {
            const screen = ready({ hasOwnTill: true })
            verify(shown(screen, "cart-empty"))
            verify(!shown(screen, "tile-count-latte"))
            addLatte(screen)
            compare(scripted.calls(fn.cartAdd), 1)
            const add = scripted.callLog().filter(c => c.name === "cart_add")[0]
            compare(add.args[1], "latte")
            tryVerify(() => shown(screen, "tile-count-latte"))
            compare(find(screen, "tile-count-latte").width, 26)
            verify(!shown(screen, "cart-empty"))
            compare(find(screen, "cart-total").minor, 4500)
            compare(find(screen, "cart-count").text, "1")
            verify(find(screen, "cart-cta").enabled)
            verify(!shown(screen, "cart-reason"))
        }

        function test_without_an_own_till_the_charge_says_why() {
            const screen = ready({ hasOwnTill: false })
            addLatte(screen)
            tryVerify(() => shown(screen, "cart-reason"))
            compare(find(screen, "cart-reason").text, "sell.no_shift")
            verify(!find(screen, "cart-cta").enabled)
        }

        function test_a_removed_line_can_be_put_back() {
            const screen = ready({ hasOwnTill: true })
            addLatte(screen)
            scripted.replyTo(fn.cartRemove, scripted.cartLines([]))
            scripted.replyTo(fn.cartLines, scripted.cartLines([]))
            scripted.replyTo(fn.cartTotals, scripted.cartTotals({ itemCount: 0, subtotalMinor: 0 }))
            mouseClick(find(screen, "line-remove-k1"))
            tryVerify(() => scripted.feedback.toasts.length > 0)
            const toast = scripted.feedback.toasts[scripted.feedback.toasts.length - 1]
            compare(toast.message, "order.removed Latte")
            compare(toast.actionLabel, "order.undo")
            tryVerify(() => find(screen, "line-k1") === null)
            scripted.replyTo(fn.cartRestoreRemoved, scripted.cartLines([latte]))
            AppToastNotifier.runAction()
            tryVerify(() => find(screen, "line-k1") !== null)
            compare(scripted.calls(fn.cartRestoreRemoved), 1)
        }

        function test_the_line_tools_are_touch_sized() {
            const screen = ready({ hasOwnTill: true })
            addLatte(screen)
            for (const name of ["line-less-k1", "line-more-k1", "line-remove-k1"]) {
                compare(find(screen, name).width, 40, name)
                compare(find(screen, name).height, 40, name)
            }
        }

        function test_a_phone_has_the_sell_bar_instead_of_the_panel() {
            const screen = ready({ hasOwnTill: true }, phoneC)
            verify(shown(screen, "sell-bar"))
            compare(find(screen, "sell-bar").height, 56)
            verify(!shown(screen, "cart-panel"))
            addLatte(screen)
            tryCompare(find(screen, "sell-bar-total"), "minor", 4500)
        }
    }
}
