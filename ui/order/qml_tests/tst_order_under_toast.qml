import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Order

// The removed line's toast over the menu, in the app's shell: a tap on the toast (its Undo or its
// message, by mouse or by touch, up or leaving) never reaches the menu tile beneath it; a tap
// beside the toast, or where it stood once it is gone, adds that tile's item.
Item {
    id: root
    width: 1280
    height: 800

    readonly property var fn: ({
        can: scripted.fn.can, cartAdd: scripted.fn.cartAdd, cartAppliedDeals: scripted.fn.cartAppliedDeals, cartChange: scripted.fn.cartChange, cartDealSuggestions: scripted.fn.cartDealSuggestions, cartLines: scripted.fn.cartLines, cartTotals: scripted.fn.cartTotals, cartView: scripted.fn.cartView, currentSession: scripted.fn.currentSession, listCategories: scripted.fn.listCategories,
        listItemModifierGroups: scripted.fn.listItemModifierGroups, listMenuItems: scripted.fn.listMenuItems, listOpenTickets: scripted.fn.listOpenTickets
    })
    readonly property var latte: ({ key: "k1", itemId: "i0", name: "Item 0", qty: 1, unitPriceMinor: 4500 })

    VeltoShell { id: shell; anchors.fill: parent }
    Component { id: sellC; SellScreen { shared: null; width: root.width; height: root.height; hasOwnTill: true } }

    TestCase {
        // Where this test's calls start in the fake's log (it keeps every call since its reset).
        property int logFrom: 0
        name: "OrderUnderToast"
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
        function cleanup() {
            if (AppToastNotifier.current)
                AppToastNotifier.dismiss(AppToastNotifier.current.id)
            testClock.advance(500)
        }
        // The menu holds rows enough to lie under the toast; one line is removed, so the toast
        // with its Undo stands, fully in.
        function removedLine() {
            scripted.mark()
            logFrom = scripted.callLog().length
            scripted.feedback.clear()
            const items = []
            for (let i = 0; i < 30; ++i)
                items.push({ id: "i" + i, name: "Item " + i, priceMinor: 4500, categoryId: "c1" })
            scripted.replyTo(fn.currentSession, scripted.session("Sara"))
            scripted.replyTo(fn.can, scripted.okBool(true))
            scripted.replyTo(fn.listCategories, scripted.categories(["Coffee"]))
            scripted.replyTo(fn.listMenuItems, scripted.menuItems(items))
            scripted.replyTo(fn.listItemModifierGroups, scripted.menuItems([]))
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [latte], totals: { itemCount: 1, subtotalMinor: 4500 } }))
            scripted.replyTo(fn.cartDealSuggestions, scripted.dealSuggestions([]))
            scripted.replyTo(fn.cartAppliedDeals, scripted.appliedDeals([]))
            scripted.replyTo(fn.listOpenTickets, scripted.openTickets([]))
            const screen = createTemporaryObject(sellC, shell.page)
            screen.shared = scripted.newSharedState()
            tryVerify(() => find(screen, "line-k1") !== null)
            scripted.replyTo(fn.cartChange, scripted.cartView({ lines: [] }))
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [], totals: { itemCount: 0, subtotalMinor: 0 } }))
            // The line selected first (its tools show while it is), then its remove tool.
            mouseClick(find(screen, "line-edit-i0"))
            testClock.advance(400)
            mouseClick(find(screen, "line-remove-k1"))
            tryVerify(() => AppToastNotifier.current !== undefined && find(shell, "toast-action").visible)
            // The removal has answered: the undo (and a tile's add) answers the line back.
            scripted.replyTo(fn.cartChange, scripted.cartView({ lines: [latte] }))
            testClock.advance(300)
            return screen
        }
        function tileUnder(screen, at) {
            for (let i = 0; i < 30; ++i) {
                const tile = find(screen, "tile-i" + i)
                if (tile && tile.visible && tile.contains(tile.mapFromItem(root, at.x, at.y)))
                    return tile
            }
            return null
        }
        function tap(device, at) {
            if (device === "touch") {
                touchEvent(root).press(0, root, at.x, at.y).commit()
                touchEvent(root).release(0, root, at.x, at.y).commit()
            } else {
                mouseClick(root, at.x, at.y)
            }
        }
        // Where each tap lands, in the window: the Undo's centre, the message's, or 24 before the
        // pill's leading edge on the Undo's line.
        function placeOf(place) {
            const pill = find(shell, "toast-pill")
            const action = find(shell, "toast-action")
            const centre = action.mapToItem(root, action.width / 2, action.height / 2)
            if (place === "undo")
                return centre
            if (place === "message")
                return pill.mapToItem(root, 24, pill.height / 2)
            return Qt.point(pill.mapToItem(root, 0, 0).x - 24, centre.y)
        }
        // A tile's tap asks for the item's option groups before anything else.
        function tileTaps() {
            return scripted.calls(fn.listItemModifierGroups) + changes(0)
        }
        // The changes of the cart of one kind asked of the core (0 an add, 3 an undo).
        function changes(kind) {
            return scripted.callLog().filter(c => c.index >= logFrom && c.name === "cart_change" && c.args[1].kind === kind).length
        }

        function test_a_tap_on_the_toast_stays_on_it_data() {
            const rows = []
            for (const device of ["mouse", "touch"]) {
                rows.push({ tag: device + " on the undo", device: device, place: "undo", undone: 1, tile: false })
                rows.push({ tag: device + " on the message", device: device, place: "message", undone: 0, tile: false })
                rows.push({ tag: device + " beside the pill", device: device, place: "beside", undone: 0, tile: true })
            }
            return rows
        }
        function test_a_tap_on_the_toast_stays_on_it(data) {
            const screen = removedLine()
            const at = placeOf(data.place)
            verify(tileUnder(screen, at) !== null, "a tile lies under " + data.place)
            const before = tileTaps()
            // Three taps: a touch the tile saw before must not lend it the next one.
            for (let i = 0; i < 3; ++i)
                tap(data.device, at)
            if (data.tile)
                tryVerify(() => tileTaps() > before)
            else
                compare(tileTaps(), before)
            compare(changes(3), data.undone)
        }

        function test_a_tap_where_the_toast_leaves_stays_on_it_and_reaches_the_tile_once_it_is_gone() {
            const screen = removedLine()
            const at = placeOf("undo")
            verify(tileUnder(screen, at) !== null)
            const before = tileTaps()
            AppToastNotifier.dismiss(AppToastNotifier.current.id)
            testClock.advance(100)
            verify(find(shell, "toast-pill").visible)     // fading out
            tap("touch", at)
            tap("mouse", at)
            compare(tileTaps(), before)
            compare(changes(3), 0)
            testClock.advance(300)
            verify(!find(shell, "toast-pill").visible)
            tap("touch", at)
            tryVerify(() => tileTaps() > before)
        }
    }
}
