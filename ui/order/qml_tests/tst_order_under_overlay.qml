import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Order

// A dialog over the sell screen takes every touch: a tap on it never reaches the menu tile beneath
// (the grid's tile handlers would otherwise still see the press); once it is gone the same tap adds.
Item {
    id: root
    width: 1280
    height: 800

    readonly property var fn: ({
        can: scripted.fn.can, cartAdd: scripted.fn.cartAdd, cartAppliedDeals: scripted.fn.cartAppliedDeals, cartChange: scripted.fn.cartChange, cartDealSuggestions: scripted.fn.cartDealSuggestions, cartLines: scripted.fn.cartLines, cartTotals: scripted.fn.cartTotals, cartView: scripted.fn.cartView,
        currentSession: scripted.fn.currentSession, listCategories: scripted.fn.listCategories, listItemModifierGroups: scripted.fn.listItemModifierGroups, listMenuItems: scripted.fn.listMenuItems,
        listOpenTickets: scripted.fn.listOpenTickets
    })

    // The page holder under the window's overlays, as the app's shell lays them; the screen comes
    // into it once the overlays are there.
    VeltoCoverLayer { id: pages; anchors.fill: parent }
    VeltoOverlayHost { id: host; anchors.fill: parent }
    Component { id: sellC; SellScreen { shared: null; width: root.width; height: root.height; hasOwnTill: true } }
    Component {
        id: dialogC
        Rectangle { objectName: "over-dialog"; anchors.centerIn: parent; width: 800; height: 600; color: "white"
            MouseArea { anchors.fill: parent } }
    }

    TestCase {
        name: "OrderUnderOverlay"
        when: windowShown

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
        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        function ready() {
            scripted.mark()
            scripted.replyTo(fn.currentSession, scripted.session("Sara"))
            scripted.replyTo(fn.can, scripted.okBool(true))
            scripted.replyTo(fn.listCategories, scripted.categories(["Coffee"]))
            scripted.replyTo(fn.listMenuItems, scripted.menuItems([
                { id: "latte", name: "Latte", priceMinor: 4500, categoryId: "c1" }]))
            scripted.replyTo(fn.listItemModifierGroups, scripted.menuItems([]))
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [], totals: { itemCount: 0, subtotalMinor: 0 } }))
            scripted.replyTo(fn.cartChange, scripted.cartView({ lines: [] }))
            scripted.replyTo(fn.cartDealSuggestions, scripted.dealSuggestions([]))
            scripted.replyTo(fn.cartAppliedDeals, scripted.appliedDeals([]))
            scripted.replyTo(fn.listOpenTickets, scripted.openTickets([]))
            const screen = createTemporaryObject(sellC, pages)
            screen.shared = scripted.newSharedState()
            tryVerify(() => find(screen, "tile-latte") !== null)
            return screen
        }
        function centreOf(screen) {
            const tile = find(screen, "tile-latte")
            return tile.mapToItem(root, tile.width / 2, tile.height / 2)
        }
        function test_1_without_a_dialog_a_tap_adds_the_item() {
            const screen = ready()
            const at = centreOf(screen)
            mouseClick(root, at.x, at.y)
            tryVerify(() => scripted.calls(fn.cartChange) === 1)
        }
        function test_2_a_tap_on_a_dialog_never_reaches_the_tile_beneath() {
            const screen = ready()
            const at = centreOf(screen)
            Overlays.showVeltoDialogSurface(screen, dialogC, { dismissible: false })
            tryVerify(() => find(root, "over-dialog") !== null)
            const asked = scripted.calls(fn.listItemModifierGroups)
            mouseClick(root, at.x, at.y)
            // A tile's tap asks for the item's groups at once: nothing was asked, nothing added.
            compare(scripted.calls(fn.listItemModifierGroups), asked)
            compare(scripted.calls(fn.cartChange), 0)
        }
    }
}
