import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Order

// Fast-sell on the scripted core, by object name (a tablet whose sell layout preference is fast):
// the tap that selects a cart line opens its editor beside the cart (a standard tablet's tap only
// selects it, and its edit tool opens the editor); the menu's categories as boxes that open their items under a
// bar (the empty menu's state in either layout, whose action asks the server for the menu), a search over every category in either layout; and
// the charge as a page of the panel over the menu while
// the cart stands locked beside it.
Item {
    id: root
    width: 1280
    height: 800

    readonly property var fn: ({
        can: scripted.fn.can, cartLines: scripted.fn.cartLines, cartTotals: scripted.fn.cartTotals, cartView: scripted.fn.cartView, categoryStyle: scripted.fn.categoryStyle, currentSession: scripted.fn.currentSession, listCategories: scripted.fn.listCategories,
        listItemAddons: scripted.fn.listItemAddons, listItemModifierGroups: scripted.fn.listItemModifierGroups, listMenuItems: scripted.fn.listMenuItems, mealOfferFor: scripted.fn.mealOfferFor,
        previewConfiguredLine: scripted.fn.previewConfiguredLine, refreshCatalog: scripted.fn.refreshCatalog, validateItemSelections: scripted.fn.validateItemSelections
    })
    readonly property var latte: ({ key: "k1", itemId: "latte", name: "Latte", qty: 1, unitPriceMinor: 4500 })

    Item { id: pages; anchors.fill: parent }
    VeltoOverlayHost { id: host; anchors.fill: parent }
    Component { id: sellC; SellScreen { shared: null; hasOwnTill: true } }
    // What the shell opens for a charge: a page standing in for the charge sheet.
    Component { id: chargeC; Rectangle { objectName: "charge-stand-in"; color: Theme.surface } }

    TestCase {
        name: "OrderFastSell"
        when: windowShown

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        function init() {
            scripted.mark()
            scripted.replyTo(fn.currentSession, scripted.session("Sara"))
            scripted.replyTo(fn.can, scripted.okBool(true))
            scripted.replyTo(fn.listCategories, scripted.categories(["Coffee", "Tea"]))
            scripted.replyTo(fn.listMenuItems, scripted.menuItems([
                { id: "latte", name: "Latte", priceMinor: 4500, categoryId: "c1", sizes: [{ label: "S" }, { label: "L" }] },
                { id: "flat", name: "Flat White", priceMinor: 5000, categoryId: "c1" },
                { id: "old", name: "Old Roast", priceMinor: 3000, categoryId: "c1", active: false },
                { id: "mint", name: "Mint Tea", priceMinor: 2000, categoryId: "c2" }]))
            scripted.replyTo(fn.categoryStyle, scripted.catStyle({ styleKey: "coffee", accent: "#8A4B1F" }))
            scripted.replyTo(fn.listItemAddons, scripted.menuItems([]))
            scripted.replyTo(fn.listItemModifierGroups, scripted.modifierGroups([]))
            scripted.replyTo(fn.previewConfiguredLine, scripted.linePreview({ qty: 1, unitMinor: 4500 }))
            scripted.replyTo(fn.validateItemSelections, scripted.menuItems([]))
            scripted.replyTo(fn.mealOfferFor, scripted.mealOffer({}))
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [latte], totals: { itemCount: 1, subtotalMinor: 4500 } }))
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
            if (item === null)
                return false
            for (let p = item; p; p = p.parent) {
                if (!p.visible)
                    return false
            }
            return true
        }
        // Moves the animation clock until the item is laid inside the window (a sheet slid in).
        function settled(name) {
            tryVerify(() => {
                testClock.advance(100)
                const item = find(root, name)
                if (item === null || !item.visible || item.width <= 0)
                    return false
                const at = item.mapToItem(root, 0, 0)
                return at.y >= 0 && at.y + item.height <= root.height + 1
            }, 5000, name)
        }
        function ready(layout) {
            const choices = scripted.newDisplayChoices()
            Motion.setChoice("reduced")
            choices.sellLayout.set(layout)
            const screen = createTemporaryObject(sellC, pages, { width: 1280, height: 800, choices: choices })
            screen.shared = scripted.newSharedState()
            const menu = layout === "fast" ? "category-box-c2" : "tile-latte"
            tryVerify(() => find(screen, "line-edit-latte") !== null && find(screen, menu) !== null)
            return screen
        }

        function test_the_tap_that_selects_a_line_opens_its_editor_data() {
            return [{ tag: "fast-sell: selects, and opens it beside the cart", layout: "fast", fast: true },
                    { tag: "standard: selects, and its edit tool opens it", layout: "standard", fast: false }]
        }
        function test_the_tap_that_selects_a_line_opens_its_editor(data) {
            const screen = ready(data.layout)
            const panel = find(screen, "sell-sheet-panel")
            const opened = scripted.calls(fn.listItemAddons)
            mouseClick(find(screen, "line-edit-latte"))
            testClock.advance(400)
            verify(shown("line-tools-k1"))
            if (!data.fast) {
                compare(scripted.calls(fn.listItemAddons), opened, "selecting opens no editor")
                mouseClick(find(screen, "line-edit-tool-k1"))
            }
            settled("item-primary")
            compare(scripted.calls(fn.listItemAddons), opened + 1)
            compare(Overlays.isPanelPage(find(root, "item-sheet")), data.fast)
            if (!data.fast)
                return
            // The cart stays in reach: a tap on the selected line lets it go and opens nothing; the
            // next tap selects it again and opens its editor again.
            mouseClick(find(screen, "line-edit-latte"))
            tryVerify(() => !shown("line-tools-k1"))
            testClock.advance(400)
            compare(scripted.calls(fn.listItemAddons), opened + 1)
            mouseClick(find(screen, "line-edit-latte"))
            tryVerify(() => shown("line-tools-k1"))
            tryVerify(() => scripted.calls(fn.listItemAddons) === opened + 2)
            settled("item-primary")
            compare(panel.depth, 2)
        }

        function test_fast_sell_opens_a_category_box_into_its_items() {
            const screen = ready("fast")
            verify(shown("category-boxes"))
            verify(!shown("menu-grid"))
            verify(!shown("menu-categories"))
            // Active items only, in the menu's order, with the category's colour.
            compare(find(screen, "category-box-name-c1").text, "Coffee")
            compare(find(screen, "category-box-count-c1").text, "2 order.item_count")
            compare(find(screen, "category-box-count-c2").text, "1 order.item_count")
            compare(find(screen, "category-box-mark-c1").color, Theme.alpha(Theme.hexColor("#8A4B1F"), 0.14))
            const styles = scripted.calls(fn.categoryStyle)

            mouseClick(find(screen, "category-box-c1"))
            tryVerify(() => shown("category-bar"))
            verify(!shown("category-boxes"))
            compare(find(screen, "category-bar-name").text, "Coffee")
            compare(find(screen, "category-bar-count").text, "2 order.item_count")
            // The tiles the grid let go of leave once deleted.
            tryVerify(() => shown("tile-flat") && find(screen, "tile-mint") === null)
            verify(shown("tile-latte"))
            verify(find(screen, "tile-old") === null)

            mouseClick(find(screen, "category-back"))
            tryVerify(() => shown("category-boxes"))
            verify(!shown("category-bar"))
            // The boxes made again asked the core for no colour it had given before.
            compare(scripted.calls(fn.categoryStyle), styles)

            // The standard layout keeps its chips.
            screen.choices.sellLayout.set("standard")
            verify(shown("menu-categories"))
            verify(!shown("category-boxes"))
            tryVerify(() => shown("tile-mint"))
        }

        // With a category picked, a search looks through every category (fast-sell puts its bar
        // away meanwhile); closed, the category picked shows again.
        function test_a_search_spans_every_category_data() {
            return [{ tag: "fast-sell, from a box", layout: "fast", pick: "category-box-c1", picked: "category-bar" },
                    { tag: "standard, from a chip", layout: "standard", pick: "category-c1", picked: "category-c1" }]
        }
        function test_a_search_spans_every_category(data) {
            const screen = ready(data.layout)
            tryVerify(() => shown(data.pick))
            mouseClick(find(screen, data.pick))
            tryVerify(() => shown("tile-flat") && find(screen, "tile-mint") === null)
            mouseClick(find(screen, "menu-search"))
            verify(!shown("category-bar"))
            find(screen, "menu-search-field").text = "mint"
            tryVerify(() => shown("tile-mint"))
            verify(find(screen, "tile-flat") === null || !shown("tile-flat"))
            mouseClick(find(screen, "menu-search"))
            tryVerify(() => shown(data.picked))
            if (data.layout === "standard")
                verify(find(screen, data.picked).selected)
            tryVerify(() => shown("tile-flat") && find(screen, "tile-mint") === null)
        }

        // A menu without categories says so where the boxes (fast-sell) or the tiles (standard)
        // would stand, and offers to ask the server for the menu: the action is busy, and a second
        // tap starts nothing, until the refresh ended; then "done".
        function test_an_empty_menu_asks_the_server_for_it_data() {
            return [{ tag: "fast-sell: the boxes' empty state", layout: "fast", empty: "category-boxes-empty", other: "menu-empty" },
                    { tag: "standard: the grid's empty state", layout: "standard", empty: "menu-empty", other: "category-boxes-empty" }]
        }
        function test_an_empty_menu_asks_the_server_for_it(data) {
            scripted.replyTo(fn.listCategories, scripted.categories([]))
            scripted.replyTo(fn.listMenuItems, scripted.menuItems([]))
            const choices = scripted.newDisplayChoices()
            Motion.setChoice("reduced")
            choices.sellLayout.set(data.layout)
            const screen = createTemporaryObject(sellC, pages, { width: 1280, height: 800, choices: choices })
            screen.shared = scripted.newSharedState()
            tryVerify(() => shown(data.empty))
            verify(!shown(data.other))
            const empty = find(screen, data.empty)
            compare(empty.title, "order.empty")
            compare(empty.message, "order.empty_desc")
            compare(empty.actionLabel, "order.sync_menu")
            const action = find(empty, "empty-action")
            // The start-up's own pull of an empty menu has ended.
            tryVerify(() => !screen.order.isLoadingCatalog)
            const pulls = scripted.calls(fn.refreshCatalog)
            scripted.lateFor(fn.refreshCatalog)
            mouseClick(action)
            tryCompare(screen.order, "isSyncingData", true)
            verify(action.busy)
            verify(find(empty, "state-action-spinner").visible)
            mouseClick(action)
            const log = scripted.callLog()
            const waiting = scripted.pendingCalls().filter(i => log[i].name === "refresh_catalog")
            compare(waiting.length, 1)
            compare(scripted.calls(fn.refreshCatalog), pulls + 1)
            scripted.lateFor(fn.refreshCatalog, false)
            verify(scripted.releaseCall(waiting[0]))
            tryCompare(screen.order, "isSyncingData", false)
            verify(!action.busy)
            const toasts = scripted.feedback.toasts
            compare(toasts[toasts.length - 1].message, "chrome.sync_done")
        }

        function test_a_fast_sell_charge_opens_beside_the_locked_cart_data() {
            return [{ tag: "fast-sell: a page of the panel, the cart locked", layout: "fast", fast: true },
                    { tag: "standard: the shell's own place, the cart open", layout: "standard", fast: false }]
        }
        function test_a_fast_sell_charge_opens_beside_the_locked_cart(data) {
            const screen = ready(data.layout)
            const panel = find(screen, "sell-sheet-panel")
            let asked = null
            screen.chargeRequested.connect((tableId, from) => {
                asked = { tableId: tableId, from: from }
                if (from)
                    Overlays.showVeltoSheet(from, chargeC, { size: "large" })
            })
            tryVerify(() => find(screen, "cart-cta").enabled)
            mouseClick(find(screen, "cart-cta"))
            // Once the cart's customer is read from the core.
            tryVerify(() => asked !== null)
            compare(asked.tableId, null)
            compare(asked.from, data.fast ? panel : null)
            compare(shown("cart-locked"), data.fast)
            if (!data.fast) {
                compare(find(screen, "cart-lines").parent.opacity, 1)
                return
            }
            settled("charge-stand-in")
            verify(Overlays.isPanelPage(find(root, "charge-stand-in")))
            compare(panel.depth, 2)
            const banner = find(screen, "cart-locked")
            compare(banner.text, "sell.cart_locked")
            compare(banner.Accessible.role, Accessible.AlertMessage)
            // The cart is dimmed and takes no tap; the preference switched meanwhile keeps the
            // charge beside it.
            const body = find(screen, "cart-lines").parent
            compare(body.opacity, 0.5)
            verify(!body.enabled)
            const opened = scripted.calls(fn.listItemAddons)
            mouseClick(find(screen, "line-edit-latte"))
            verify(!shown("line-tools-k1"))
            screen.choices.sellLayout.set("standard")
            verify(screen.fastSell)
            compare(panel.depth, 2)

            // The charge ended without a sale: the cart unlocks and is read again.
            const reads = scripted.calls(fn.cartView)
            screen.chargeEnded(undefined)
            verify(!shown("cart-locked"))
            compare(body.opacity, 1)
            verify(!screen.fastSell)
            tryVerify(() => scripted.calls(fn.cartView) > reads)
            compare(scripted.calls(fn.listItemAddons), opened)
        }
    }
}
