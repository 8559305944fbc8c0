import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Order

// Where the sell screen opens its sheets, on the scripted core, by object name: in fast-sell mode
// (a tablet whose sell layout preference is fast) the item sheet, the extras page it leads to and
// the combo sheet are pages of the panel over the menu, beside a cart that stays in reach; on a
// standard tablet they stand as a centred sheet over the screen and on a phone (whatever the
// preference) they rise as bottom sheets, the extras being the sheet's own group card.
Item {
    id: root
    width: 1280
    height: 800

    readonly property var fn: ({
        can: scripted.fn.can, cartComboDraft: scripted.fn.cartComboDraft, cartLines: scripted.fn.cartLines, cartTotals: scripted.fn.cartTotals, cartView: scripted.fn.cartView, comboDetail: scripted.fn.comboDetail, comboNewDraft: scripted.fn.comboNewDraft, comboOneTapDraft: scripted.fn.comboOneTapDraft,
        comboQuote: scripted.fn.comboQuote, computeRecipe: scripted.fn.computeRecipe, currentSession: scripted.fn.currentSession, itemMealDraft: scripted.fn.itemMealDraft, listCategories: scripted.fn.listCategories, listItemAddons: scripted.fn.listItemAddons,
        listItemModifierGroups: scripted.fn.listItemModifierGroups, listMenuItems: scripted.fn.listMenuItems, mealOfferFor: scripted.fn.mealOfferFor, previewConfiguredLine: scripted.fn.previewConfiguredLine,
        validateItemSelections: scripted.fn.validateItemSelections
    })

    Item { id: pages; anchors.fill: parent }
    VeltoOverlayHost { id: host; anchors.fill: parent }
    Component { id: sellC; SellScreen { shared: null; hasOwnTill: true } }

    TestCase {
        name: "OrderSellSheets"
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
                { id: "latte", name: "Latte", priceMinor: 4500, categoryId: "c1", sizes: [{ label: "S" }, { label: "L" }] },
                { id: "meal", name: "Meal", priceMinor: 9000, categoryId: "c1", kind: "combo" }]))
            scripted.replyTo(fn.listItemAddons, scripted.menuItems([]))
            scripted.replyTo(fn.listItemModifierGroups, scripted.modifierGroups([
                { id: "extras", name: "Extras", type: "extra", max: 5, options: ["cream", "shot", "syrup"] }]))
            scripted.replyTo(fn.previewConfiguredLine, scripted.linePreview({ qty: 1, unitMinor: 4500 }))
            scripted.replyTo(fn.validateItemSelections, scripted.menuItems([]))
            scripted.replyTo(fn.mealOfferFor, scripted.mealOffer({}))
            scripted.replyTo(fn.comboOneTapDraft, scripted.comboDetail({}))
            scripted.replyTo(fn.comboNewDraft, scripted.comboDetail({}))
            scripted.replyTo(fn.comboDetail, scripted.comboDetail({ id: "meal", name: "Meal", priceMinor: 9000,
                slots: [{ id: "drink", min: 1, max: 1, choices: ["cola", "water"] }] }))
            scripted.replyTo(fn.comboQuote, scripted.comboQuote({ totalMinor: 9000, valid: false,
                code: "COMBO_PICK_CHOICE_REQUIRED", needs: [{ slot: "drink", message: "Pick a drink" }] }))
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [], totals: { itemCount: 0, subtotalMinor: 0 } }))
            scripted.feedback.clear()
            VeltoLocale.set("en")
            Motion.setChoice("reduced")
        }
        // A bottom sheet outlives the screen that opened it: none is left over the next test's screen.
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
        function chosen(view, key) {
            const group = view.sheet.groups.find(g => g.key === key)
            return group ? group.chosen : -1
        }
        // The combo sheet's picked choices, slot by slot.
        function picked(view) {
            let out = []
            for (const slot of view.sheet.slots)
                out = out.concat(slot.choices.filter(c => c.picked).map(c => c.id))
            return out
        }
        // A sell screen on the scope's display choices, the preference set to `layout`.
        function ready(tablet, layout) {
            const choices = scripted.newDisplayChoices()
            // The choices set the kit's start look: this test's motion again.
            Motion.setChoice("reduced")
            choices.sellLayout.set(layout || "standard")
            const screen = createTemporaryObject(sellC, pages, { width: tablet ? 1280 : 390, height: tablet ? 800 : 844,
                                                                 choices: choices })
            screen.shared = scripted.newSharedState()
            tryVerify(() => find(screen, "tile-latte") !== null)
            openMenu(screen)
            return screen
        }
        // In fast-sell mode the menu's tiles are a category box away.
        function openMenu(screen) {
            if (!screen.fastSell)
                return
            tryVerify(() => shown("category-box-c1"))
            mouseClick(find(screen, "category-box-c1"))
            tryVerify(() => shown("tile-latte"))
        }
        // The sheet stands over the screen, not in the panel: a sheet of the overlay host, centred
        // in it (this test's window is wider than the phone's screen).
        function overScreen(screen, sheet) {
            compare(Overlays.isPanelPage(sheet), false)
            compare(find(screen, "sell-sheet-panel").depth, 1)
            compare(Overlays.hostOf(sheet), host)
            const at = sheet.mapToItem(root, 0, 0)
            verify(sheet.width <= 600, "a sheet's width, " + sheet.width)
            verify(Math.abs(at.x + sheet.width / 2 - root.width / 2) <= 1, "centred: " + at.x)
        }

        function test_the_item_sheet_opens_for_the_layout_data() {
            return [{ tag: "tablet, fast: a page beside the cart", tablet: true, layout: "fast", panel: true },
                    { tag: "tablet, standard: a centred sheet", tablet: true, layout: "standard", panel: false },
                    { tag: "phone, fast: a bottom sheet", tablet: false, layout: "fast", panel: false }]
        }
        function test_the_item_sheet_opens_for_the_layout(data) {
            const screen = ready(data.tablet, data.layout)
            compare(screen.fastSell, data.panel)
            const panel = find(screen, "sell-sheet-panel")
            mouseClick(find(screen, "tile-latte"))
            settled("item-primary")
            const sheet = find(root, "item-sheet")
            if (data.panel) {
                verify(Overlays.isPanelPage(sheet))
                compare(Overlays.panelHostOf(sheet), panel)
                compare(panel.depth, 2)
            } else {
                overScreen(screen, sheet)
            }
            // The extras are a step to their page beside the cart, or the sheet's own card.
            compare(shown("extras-step-extras"), data.panel)
            compare(find(sheet, "group-extras") !== null, !data.panel)
            if (!data.panel)
                return
            verify(shown("cart-panel"))
            verify(!shown("sell-menu"))
            mouseClick(find(root, "extras-step-extras"))
            settled("extras-page")
            const extras = find(root, "extras-page")
            verify(Overlays.isPanelPage(extras))
            compare(panel.depth, 3)
            mouseClick(find(extras, "extra-cream"))
            tryVerify(() => chosen(sheet, "extras") === 1)
            // Back to the item sheet, the extra kept; its back row then returns to the menu.
            mouseClick(find(extras, "extras-back"))
            tryVerify(() => panel.depth === 2)
            verify(shown("item-sheet"))
            mouseClick(find(panel, "panel-back"))
            tryVerify(() => panel.depth === 1)
            tryVerify(() => shown("sell-menu"))
        }

        // The meal upgrade ends the item sheet with a draft and opens the combo sheet with it where
        // the item sheet stood.
        function test_made_a_meal_the_combo_sheet_takes_the_item_sheets_place_data() {
            return test_the_item_sheet_opens_for_the_layout_data()
        }
        function test_made_a_meal_the_combo_sheet_takes_the_item_sheets_place(data) {
            scripted.replyTo(fn.mealOfferFor, scripted.mealOffer({ combo: "meal", name: "Meal", extraMinor: 2500 }))
            scripted.replyTo(fn.itemMealDraft, scripted.comboDraft({ combo: "meal", picks: [{ slot: "drink", item: "cola" }] }))
            const screen = ready(data.tablet, data.layout)
            const panel = find(screen, "sell-sheet-panel")
            mouseClick(find(screen, "tile-latte"))
            settled("item-primary")
            tryVerify(() => shown("make-it-a-meal"))
            mouseClick(find(root, "make-it-a-meal"))
            settled("combo-close")
            tryVerify(() => { testClock.advance(100); return find(root, "item-sheet") === null })
            const combo = find(root, "combo-sheet")
            compare(Overlays.isPanelPage(combo), data.panel)
            compare(panel.depth, data.panel ? 2 : 1)
            compare(picked(combo), ["cola"])
        }

        // A combo line's edit from the cart opens its draft on the panel, the cart still in reach.
        function test_a_combo_line_edited_from_the_cart_opens_beside_it() {
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [{ key: "c1", itemId: "meal", name: "Meal", unitPriceMinor: 9000, kind: "combo" }], totals: { itemCount: 1, subtotalMinor: 9000 } }))
            scripted.replyTo(fn.cartComboDraft, scripted.comboDraft({ combo: "meal", lineKey: "c1", picks: [{ slot: "drink", item: "water" }] }))
            const screen = ready(true, "fast")
            tryVerify(() => shown("line-edit-meal"))
            mouseClick(find(screen, "line-edit-meal"))
            settled("combo-close")
            const combo = find(root, "combo-sheet")
            verify(Overlays.isPanelPage(combo))
            compare(picked(combo), ["water"])
            verify(shown("cart-panel"))
        }

        function test_the_combo_sheet_opens_for_the_layout_data() {
            return test_the_item_sheet_opens_for_the_layout_data()
        }
        function test_the_combo_sheet_opens_for_the_layout(data) {
            const screen = ready(data.tablet, data.layout)
            mouseClick(find(screen, "tile-meal"))
            settled("combo-close")
            const sheet = find(root, "combo-sheet")
            if (data.panel) {
                verify(Overlays.isPanelPage(sheet))
                compare(find(screen, "sell-sheet-panel").depth, 2)
            } else {
                overScreen(screen, sheet)
            }
        }

        // The preference switched while the screen stands: on a tablet the body follows (the cart to
        // the start side, the menu under the panel) and back (the panel's pages go with fast-sell);
        // on a phone nothing changes.
        function test_a_switched_preference_switches_the_tablets_body() {
            const screen = ready(true, "standard")
            const cart = find(screen, "cart-panel")
            const panel = find(screen, "sell-sheet-panel")
            // Where the cart stands in the screen.
            const cartX = () => cart.mapToItem(screen, 0, 0).x
            verify(!screen.fastSell)
            compare(cartX(), screen.width - screen.cartWidth)
            screen.choices.sellLayout.set("fast")
            verify(screen.fastSell)
            compare(cartX(), 0)
            compare(panel.x, screen.cartWidth + 1)
            openMenu(screen)
            mouseClick(find(screen, "tile-latte"))
            settled("item-primary")
            verify(Overlays.isPanelPage(find(root, "item-sheet")))
            screen.choices.sellLayout.set("standard")
            verify(!screen.fastSell)
            compare(panel.depth, 1)
            tryVerify(() => find(root, "item-sheet") === null)
            tryVerify(() => cartX() === screen.width - screen.cartWidth)
            tryCompare(panel, "x", 0)
            // Standard again, the next sheet stands over the screen.
            mouseClick(find(screen, "tile-latte"))
            settled("item-primary")
            overScreen(screen, find(root, "item-sheet"))

            const phone = ready(false, "standard")
            phone.choices.sellLayout.set("fast")
            verify(!phone.fastSell)
            verify(phone.phoneLayout)
            verify(find(phone, "cart-panel") === null, "a phone makes no tablet cart panel")
        }
    }
}
