import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Order

// The item sheet on the scripted core, by object name: a sized item opens asking for its size,
// disabled; chosen and added, the core gets the one-choice groups first; keys from the sheet and
// from the note field.
Item {
    id: root
    width: 390
    height: 844

    readonly property var fn: ({
        can: scripted.fn.can, cartChange: scripted.fn.cartChange, cartLines: scripted.fn.cartLines, cartTotals: scripted.fn.cartTotals, cartView: scripted.fn.cartView, currentSession: scripted.fn.currentSession, listCategories: scripted.fn.listCategories,
        listItemAddons: scripted.fn.listItemAddons, listItemModifierGroups: scripted.fn.listItemModifierGroups, listMenuItems: scripted.fn.listMenuItems, previewConfiguredLine: scripted.fn.previewConfiguredLine,
        validateItemSelections: scripted.fn.validateItemSelections, computeRecipe: scripted.fn.computeRecipe, mealOfferFor: scripted.fn.mealOfferFor
    })

    Component { id: orderC; OrderNotifier {} }
    Component { id: openerC; ItemSheetOpener {} }
    Component { id: sheetC; ItemDetailSheet { width: 390; height: 760 } }
    Component { id: extrasC; ExtrasPageView { width: 600; height: 760 } }

    TestCase {
        name: "OrderItemSheet"
        when: windowShown

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        function init() {
            VeltoLocale.set("en")
            scripted.mark()
            scripted.replyTo(fn.currentSession, scripted.session("Sara"))
            scripted.replyTo(fn.can, scripted.okBool(true))
            scripted.replyTo(fn.listCategories, scripted.categories(["Coffee"]))
            scripted.replyTo(fn.listMenuItems, scripted.menuItems([
                { id: "latte", name: "Latte", priceMinor: 4500, categoryId: "c1",
                  sizes: [{ label: "S" }, { label: "L" }] }]))
            scripted.replyTo(fn.listItemAddons, scripted.menuItems([]))
            scripted.replyTo(fn.listItemModifierGroups, scripted.modifierGroups([
                { id: "extras", name: "Extras", max: 3, options: ["shot", "cream"] },
                { id: "cup", name: "Cup", required: true, min: 1, max: 1, options: ["paper", "glass"] }]))
            scripted.replyTo(fn.previewConfiguredLine, scripted.linePreview({ qty: 1, unitMinor: 4500 }))
            scripted.replyTo(fn.validateItemSelections, scripted.menuItems([]))
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [], totals: { itemCount: 0, subtotalMinor: 0 } }))
            scripted.replyTo(fn.cartChange, scripted.cartView({ lines: [] }))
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
        // A tap, then a turn of the event loop: a change rebuilds the cards.
        // Whether the item of that name is there and shown (a hidden part may not be made yet).
        function shown(view, name) {
            const item = find(view, name)
            return item !== null && item.visible
        }
        function tap(view, name) {
            const item = find(view, name)
            verify(item !== null, name)
            // Chips just made take their places at the next polish of their rows and columns.
            for (let p = item; p !== null && p !== view; p = p.parent)
                verify(waitForItemPolished(p), name)
            mouseClick(item)
            wait(0)
        }
        function opened() {
            const order = createTemporaryObject(orderC, root)
            order.shared = scripted.newSharedState()
            const opener = createTemporaryObject(openerC, root, { order: order })
            let sheet = null
            opener.sheetReady.connect(s => { sheet = s })
            tryVerify(() => { if (!sheet) opener.open("latte", null); return sheet !== null }, 5000)
            const view = createTemporaryObject(sheetC, root, { sheet: sheet })
            tryVerify(() => find(view, "item-primary") !== null)
            return view
        }

        function test_a_sized_item_asks_for_its_size_then_adds_singles_first() {
            const view = opened()
            const primary = find(view, "item-primary")
            compare(primary.label, "order.select_prefix order.size")
            verify(!primary.enabled)
            tap(view, "size-L")
            compare(primary.label, "order.select_prefix Cup")
            tap(view, "group-head-extras")
            tap(view, "option-extras-cream")
            tap(view, "option-extras-shot")
            tap(view, "option-cup-glass")
            tryVerify(() => primary.enabled, 3000, primary.label + " " + JSON.stringify(view.sheet.groups.map(g => [g.key, g.chosen])))
            compare(primary.label, "order.add_to_cart")
            mouseClick(primary)
            tryVerify(() => scripted.calls(fn.cartChange) === 1)
            const add = scripted.callLog().filter(c => c.name === "cart_change")[0]
            compare(add.args[1].addons.map(a => a.addon_item_id), ["glass", "cream", "shot"])
        }

        function test_keys_set_the_quantity_but_digits_typed_in_the_note_stay_there() {
            const view = opened()
            view.forceActiveFocus()
            keyClick(Qt.Key_3)
            compare(find(view, "item-qty").text, "3")
            // Arabic-Indic digits reach the same key path with their text.
            verify(view.sheet.key(0, "\u0664", false, false, ""))
            compare(find(view, "item-qty").text, "4")
            keyClick(Qt.Key_3)
            keyClick(Qt.Key_0)
            compare(find(view, "item-qty").text, "3")
            const note = find(view, "item-note")
            note.forceActiveFocus()
            keyClick(Qt.Key_7)
            compare(find(view, "item-qty").text, "3")
            compare(note.text, "7")
        }

        function test_the_recipe_follows_its_button_and_the_meal_banner_says_its_offer() {
            scripted.replyTo(fn.listMenuItems, scripted.menuItems([
                { id: "latte", name: "Latte", priceMinor: 4500, categoryId: "c1", recipe: ["Espresso"] }]))
            scripted.replyTo(fn.computeRecipe, scripted.recipeLines([
                { name: "Espresso", unit: "g", quantity: 18, source: "base", base: true },
                { name: "Oat milk", unit: "l", quantity: 0.25, source: "oat" }]))
            scripted.replyTo(fn.mealOfferFor, scripted.mealOffer({ combo: "meal", description: "  with fries ", extraMinor: 1500, saveMinor: 0 }))
            const view = opened()
            verify(find(view, "recipe-row-0") === null)
            tap(view, "item-recipe")
            tryVerify(() => find(view, "recipe-qty-1") !== null)
            compare(find(view, "recipe-qty-0").text, "18")
            compare(find(view, "recipe-qty-1").text, "0.25")
            tap(view, "item-recipe")
            tryVerify(() => !find(view, "item-recipe-lines").visible)

            const banner = find(view, "make-it-a-meal")
            verify(banner.visible)
            compare(banner.lead, "meal.make_it with fries")
            verify(banner.extra.startsWith("+"))
            // No saving: no "·" part, and the label joins only the texts shown.
            compare(banner.save, "")
            compare(banner.Accessible.name, "meal.make_it with fries " + banner.extra)
        }

        function test_the_extras_page_changes_the_sheets_choices() {
            const view = opened()
            const page = createTemporaryObject(extrasC, root, { config: view.sheet.config, groupKey: "extras", currency: "EGP" })
            tryVerify(() => find(page, "extra-shot") !== null)
            tap(page, "extra-shot")
            tap(page, "extra-shot")
            tryCompare(find(page, "extra-qty-shot"), "label", "2")
            const less = find(page, "extra-less-shot")
            tryCompare(less, "width", 44)
            tryCompare(less, "height", 44)
            compare(find(page, "extra-shot").height, 96)
            tap(page, "extra-less-shot")
            tryCompare(find(page, "extra-qty-shot"), "label", "1")
            // The sheet behind shows the same choice.
            const extras = view.sheet.groups.filter(g => g.key === "extras")[0]
            compare(extras.options.filter(o => o.id === "shot")[0].qty, 1)
        }

        function test_a_summary_chip_leads_back_to_its_control() {
            scripted.replyTo(fn.listItemModifierGroups, scripted.modifierGroups([
                { id: "cup", name: "Cup", required: true, min: 1, max: 1, options: ["paper", "glass"] },
                { id: "a", name: "A", options: ["a1", "a2", "a3", "a4", "a5", "a6"] },
                { id: "b", name: "B", options: ["b1", "b2", "b3", "b4", "b5", "b6"] },
                { id: "extras", name: "Extras", max: 3, options: ["shot", "cream"] }]))
            // Each preview names what is chosen when it is asked, as the core's do: a chip for the
            // cream before the cream is chosen would lead nowhere.
            scripted.replyTo(fn.previewConfiguredLine, scripted.linePreview({ qty: 1, unitMinor: 4000,
                parts: [{ kind: "size", key: "L", text: "L" }] }))
            const view = opened()
            tap(view, "size-L")
            tryVerify(() => find(view, "item-summary-size-L") !== null)
            scripted.replyTo(fn.previewConfiguredLine, scripted.linePreview({ qty: 1, unitMinor: 4500,
                parts: [{ kind: "size", key: "L", text: "L" }, { kind: "addon", key: "cream", text: "Cream" }] }))
            // The card lies below the fold: chosen through the sheet.
            view.sheet.tapOption("extras", "cream")
            const body = find(view, "item-body")
            tryVerify(() => find(view, "item-summary-addon-cream") !== null)
            // The body grows with the summary's chips once it is laid out.
            tryVerify(() => body.contentHeight > body.height, 5000, "the body scrolls")
            const chip = find(view, "item-summary-addon-cream")
            mouseClick(chip, 14, chip.height / 2)
            const card = find(view, "group-extras")
            const inView = (item) => { const y = item.mapToItem(body, 0, 0).y; return y >= 0 && y < body.height }
            tryVerify(() => body.contentY > 0 && inView(card), 5000, "the extras card is in view at " + card.mapToItem(body, 0, 0).y)
            const down = body.contentY
            mouseClick(find(view, "item-summary-size-L"))
            const size = find(view, "size-L")
            tryVerify(() => body.contentY < down && inView(size), 5000, "the size chip is in view at " + size.mapToItem(body, 0, 0).y)
            verify(find(view, "item-summary-remove-cream").visible)
            verify(!find(view, "item-summary-remove-L").visible)
            compare(find(view, "item-summary").height, 44)
        }

        // The summary's chips stand against the row's start edge while they fit: the left in
        // English, the right in Arabic (they stood on the left in both).
        function test_the_summary_chips_start_at_the_start_edge_data() {
            return [{ tag: "en", lang: "en" }, { tag: "ar", lang: "ar" }]
        }
        function test_the_summary_chips_start_at_the_start_edge(data) {
            VeltoLocale.set(data.lang)
            scripted.replyTo(fn.previewConfiguredLine, scripted.linePreview({ qty: 1, unitMinor: 4000,
                parts: [{ kind: "size", key: "L", text: "L" }] }))
            const view = opened()
            tap(view, "size-L")
            tryVerify(() => find(view, "item-summary-size-L") !== null)
            const row = find(view, "item-summary")
            const chip = find(view, "item-summary-size-L")
            verify(waitForItemPolished(chip.parent))
            const x = chip.mapToItem(row, 0, 0).x
            if (data.lang === "ar")
                compare(Math.round(x + chip.width), Math.round(row.width))
            else
                compare(Math.round(x), 0)
        }

        function test_group_cards_open_when_required_and_search_past_five_options() {
            scripted.replyTo(fn.listItemModifierGroups, scripted.modifierGroups([
                { id: "cup", name: "Cup", required: true, min: 1, max: 1, options: ["paper", "glass"] },
                { id: "extras", name: "Extras", max: 3, options: ["shot", "cream", "nuts", "oreo", "honey", "syrup"] },
                { id: "lid", name: "Lid", options: ["flat", "dome", "none", "sip", "straw"] }]))
            const view = opened()
            // Required opens with its warning chip; the others are shut with their summary line.
            verify(find(view, "group-cup").expanded)
            verify(find(view, "required-cup-open").visible)
            verify(find(view, "option-cup-paper") !== null)
            verify(!find(view, "group-extras").expanded)
            verify(find(view, "option-extras-shot") === null)
            compare(find(view, "group-summary-extras").text, "order.none_chosen")
            verify(find(view, "group-summary-extras").visible)
            compare(find(view, "group-max-extras").label, "≤3")
            verify(!shown(view, "group-count-extras"))

            tap(view, "option-cup-glass")
            tryVerify(() => find(view, "required-cup-ok") !== null)
            compare(find(view, "required-cup-ok").tone, "success")

            // Six options search, five do not; a shut card's field is hidden with its body.
            tap(view, "group-head-extras")
            tryVerify(() => find(view, "group-extras").expanded)
            verify(shown(view, "group-search-extras"))
            tap(view, "group-head-lid")
            tryVerify(() => !shown(view, "group-search-lid"))

            tap(view, "option-extras-shot")
            view.sheet.more("extras", "shot")
            tap(view, "option-extras-cream")
            tryVerify(() => shown(view, "group-count-extras"))
            compare(find(view, "group-count-extras").label, "2")
            // The search hides what does not match but keeps the chosen.
            find(view, "group-search-extras").text = " NU "
            wait(0)
            verify(find(view, "option-extras-nuts") !== null)
            verify(find(view, "option-extras-shot") !== null)
            verify(find(view, "option-extras-cream") !== null)
            verify(find(view, "option-extras-oreo") === null)
            // Shut again: the summary in the group's order, the quantity after " ×".
            tap(view, "group-head-extras")
            tryCompare(find(view, "group-summary-extras"), "text", "shot ×2, cream")
            verify(find(view, "option-extras-shot") === null)
            // The card keeps its state when the sheet rebuilds its groups.
            view.sheet.tapOption("cup", "paper")
            wait(0)
            verify(!find(view, "group-extras").expanded)
            verify(find(view, "group-lid").expanded)
        }

        // An item without optional fields shows no optionals header; one with them does.
        function test_optional_fields_header_and_search_past_four() {
            verify(!find(opened(), "optionals-header").visible)
            scripted.replyTo(fn.listMenuItems, scripted.menuItems([
                { id: "latte", name: "Latte", priceMinor: 4500, categoryId: "c1",
                  optionals: ["Hot", "Decaf", "Oat foam", "Dry", "Wet"] }]))
            const view = opened()
            verify(find(view, "optionals-header").visible)
            const search = find(view, "optionals-search")
            verify(search.visible)
            tap(view, "optional-o0")
            search.text = "o"
            wait(0)
            for (const [id, shown] of [["o0", true], ["o1", false], ["o2", true], ["o3", false], ["o4", false]])
                compare(find(view, "optional-" + id) !== null, shown, id)
            search.text = "WET "
            wait(0)
            verify(find(view, "optional-o4") !== null)
            verify(find(view, "optional-o0") !== null, "chosen stays")
            verify(find(view, "optional-o1") === null)
        }

        function test_the_guide_opens_a_shut_card_and_leaving_keeps_it_open() {
            const view = opened()
            tap(view, "size-L")
            tryVerify(() => !find(view, "group-extras").expanded)
            view.sheet.guideTo("extras")
            tryVerify(() => find(view, "group-extras").highlighted)
            verify(find(view, "group-extras").expanded)
            view.sheet.guideTo("cup")
            tryVerify(() => !find(view, "group-extras").highlighted)
            verify(find(view, "group-extras").expanded)
        }

        function test_touch_targets() {
            const view = opened()
            for (const name of ["item-qty-minus", "item-qty-plus"]) {
                compare(find(view, name).width, 44, name)
                compare(find(view, name).height, 44, name)
            }
            compare(find(view, "item-close").width, 32)
            compare(find(view, "item-close").height, 32)
            verify(find(view, "size-S").height >= 56)
            verify(find(view, "option-cup-paper").height >= 56)
        }
    }
}
