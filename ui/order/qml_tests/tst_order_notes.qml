import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Order

// The cart's notes and chits on the scripted core, by object name: a blank note stores none, a
// refused one shows the error and its editor comes back with what was typed (either note), the
// notes block shows what is stored; the whole cart's chit closes the cart's editors while it prints
// and says its outcome; a line's kitchen sheet prints the line's chit; a selected line's kitchen and
// recipe tools (the recipe only where the item has one, in its kitchen sheet too); on a phone the
// sell bar opens the cart as a sheet.
Item {
    id: root
    width: 1280
    height: 800

    readonly property var fn: ({
        can: scripted.fn.can, cartAdd: scripted.fn.cartAdd, cartAppliedDeals: scripted.fn.cartAppliedDeals, cartDealSuggestions: scripted.fn.cartDealSuggestions, cartKitchenChit: scripted.fn.cartKitchenChit,
        cartKitchenNote: scripted.fn.cartKitchenNote, cartLineChit: scripted.fn.cartLineChit, cartLineRecipeChit: scripted.fn.cartLineRecipeChit, cartLines: scripted.fn.cartLines, cartNote: scripted.fn.cartNote, cartSetKitchenNote: scripted.fn.cartSetKitchenNote,
        cartSetNote: scripted.fn.cartSetNote, cartTotals: scripted.fn.cartTotals, cartView: scripted.fn.cartView, currentSession: scripted.fn.currentSession, deviceConfig: scripted.fn.deviceConfig, listCategories: scripted.fn.listCategories,
        listItemModifierGroups: scripted.fn.listItemModifierGroups, listMenuItems: scripted.fn.listMenuItems, listOpenTickets: scripted.fn.listOpenTickets
    })
    readonly property var latte: ({ key: "k1", itemId: "latte", name: "Latte", qty: 1, unitPriceMinor: 4500 })

    Item { id: pages; anchors.fill: parent }
    VeltoOverlayHost { id: host; anchors.fill: parent }
    Component { id: sellC; SellScreen { shared: null; width: root.width; height: root.height; hasOwnTill: true } }
    Component { id: phoneC; SellScreen { shared: null; width: 390; height: 844; hasOwnTill: true } }

    TestCase {
        name: "OrderNotes"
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
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [latte], totals: { itemCount: 1, subtotalMinor: 4500 } }))
            scripted.replyTo(fn.cartDealSuggestions, scripted.dealSuggestions([]))
            scripted.replyTo(fn.cartAppliedDeals, scripted.appliedDeals([]))
            scripted.replyTo(fn.listOpenTickets, scripted.openTickets([]))
            scripted.replyTo(fn.cartNote, scripted.okOptText(null))
            scripted.replyTo(fn.cartKitchenNote, scripted.okOptText(null))
            scripted.replyTo(fn.cartSetNote, scripted.okUnit())
            scripted.replyTo(fn.cartSetKitchenNote, scripted.okUnit())
            scripted.replyTo(fn.deviceConfig, scripted.deviceConfig({}))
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
        function shown(name) {
            const item = find(root, name)
            return item !== null && item.visible
        }
        function lastCall(name) {
            const calls = scripted.callLog().filter(c => c.name === name)
            return calls.length > 0 ? calls[calls.length - 1] : null
        }
        function lastToast() {
            const toasts = scripted.feedback.toasts
            return toasts.length > 0 ? toasts[toasts.length - 1].message : ""
        }
        function ready() {
            const screen = createTemporaryObject(sellC, pages)
            screen.shared = scripted.newSharedState()
            // The menu read (what a line's tools offer comes from its item) and the cart's.
            tryVerify(() => find(screen, "tile-latte") !== null)
            tryVerify(() => find(screen, "line-k1") !== null)
            tryVerify(() => shown("cart-tools"))
            return screen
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
        // Moves the animation clock until the item is gone (a sheet slid away).
        function gone(name) {
            tryVerify(() => { testClock.advance(100); return find(root, name) === null })
        }
        function saveInEditor(text, comesBack) {
            tryVerify(() => shown("note-editor"))
            settled("note-save")
            const field = find(root, "note-field")
            field.text = text
            // Not a double click with the last save's click at the same place.
            wait(Qt.styleHints.mouseDoubleClickInterval + 50)
            mouseClick(find(root, "note-save"))
            if (!comesBack)
                gone("note-editor")
        }

        function kinds() {
            return [
                { tag: "order note", tile: "cart-tool-order-note", read: fn.cartNote, store: fn.cartSetNote,
                  call: "cart_set_note", block: "cart-note-order" },
                { tag: "kitchen note", tile: "cart-tool-kitchen-note", read: fn.cartKitchenNote, store: fn.cartSetKitchenNote,
                  call: "cart_set_kitchen_note", block: "cart-note-kitchen" }
            ]
        }
        function test_a_note_is_stored_trimmed_and_a_blank_one_as_none_data() { return kinds() }
        function test_a_note_is_stored_trimmed_and_a_blank_one_as_none(data) {
            ready()
            verify(!shown(data.block))
            // Typed, trimmed, stored; the block and the tile show the stored note.
            mouseClick(find(root, data.tile))
            scripted.replyTo(data.read, scripted.okOptText("no nuts"))
            saveInEditor("  no nuts  ")
            tryVerify(() => lastCall(data.call) !== null)
            compare(lastCall(data.call).args[1], "no nuts")
            tryVerify(() => shown(data.block))
            verify(find(root, data.tile).semanticLabel.endsWith(": no nuts"))
            // Blank: none stored, and the row goes.
            scripted.mark()
            mouseClick(find(root, data.tile))
            settled("note-field")
            compare(find(root, "note-field").text, "no nuts")
            scripted.replyTo(data.read, scripted.okOptText(null))
            saveInEditor("   ")
            tryVerify(() => lastCall(data.call) !== null)
            compare(lastCall(data.call).args[1], null)
            tryVerify(() => !shown(data.block))
        }

        function test_a_refused_note_is_shown_and_its_editor_comes_back_with_what_was_typed_data() { return kinds() }
        function test_a_refused_note_is_shown_and_its_editor_comes_back_with_what_was_typed(data) {
            ready()
            scripted.replyTo(data.store, scripted.failed(0, "down"))
            mouseClick(find(root, data.tile))
            saveInEditor("allergy: nuts", true)
            tryVerify(() => { testClock.advance(100); return lastToast() !== "" })
            compare(scripted.calls(data.store), 1)
            settled("note-field")
            compare(find(root, "note-field").text, "allergy: nuts")
            verify(!shown(data.block), "the note shown stays as the core has it")
            Overlays.close(find(root, "note-editor"))
            gone("note-editor")
        }

        function test_a_failed_read_shows_the_error_and_opens_no_editor() {
            ready()
            scripted.replyTo(fn.cartNote, scripted.failed(0, "down"))
            mouseClick(find(root, "cart-tool-order-note"))
            tryVerify(() => scripted.feedback.toasts.length > 0)
            testClock.advance(600)
            verify(find(root, "note-editor") === null)
        }

        function test_the_whole_carts_chit_closes_the_editors_while_it_prints() {
            ready()
            scripted.lateFor(fn.cartKitchenChit)
            mouseClick(find(root, "cart-kitchen-chit"))
            tryVerify(() => scripted.pendingCalls().length > 0)
            for (const name of ["cart-tool-order-note", "cart-tool-kitchen-note", "cart-kitchen-chit"])
                verify(!find(root, name).enabled, name)
            scripted.lateFor(fn.cartKitchenChit, false)
            for (const call of scripted.pendingCalls())
                scripted.releaseCall(call)
            // The chit could not be made: said, every note kept, the editors open again.
            tryCompare(find(root, "cart-kitchen-chit"), "enabled", true)
            compare(lastToast(), "printing.failed")
            verify(find(root, "cart-tool-kitchen-note").enabled)
            compare(scripted.calls(scripted.fn.cartClearAllKitchenNotes), 0)
        }

        function test_on_a_phone_the_sell_bar_opens_the_cart_as_a_sheet() {
            const screen = createTemporaryObject(phoneC, pages)
            screen.shared = scripted.newSharedState()
            tryVerify(() => find(screen, "sell-bar") !== null && find(screen, "sell-bar").visible)
            tryCompare(find(screen, "sell-bar-total"), "minor", 4500)
            // On the bar's count, away from its main action (the phone is taller than this window).
            const bar = find(screen, "sell-bar")
            mouseClick(bar, 24, 6)
            tryVerify(() => { testClock.advance(100); return find(root, "phone-cart") !== null })
            testClock.advance(1000)
            verify(find(root, "phone-cart") !== null)
            verify(find(find(root, "phone-cart"), "line-k1") !== null, "the cart's lines in the sheet")
            verify(find(find(root, "phone-cart"), "cart-tools").visible, "its notes and chit with it")
            compare(find(find(root, "phone-cart"), "cart-total").minor, 4500)
            Overlays.close(find(root, "phone-cart"))
            gone("phone-cart")
        }

        function test_a_selected_lines_tools_print_its_chits_data() {
            return [{ tag: "an item with a recipe", recipe: ["Milk"] }, { tag: "an item without one", recipe: [] }]
        }
        function test_a_selected_lines_tools_print_its_chits(data) {
            scripted.replyTo(fn.listMenuItems, scripted.menuItems([
                { id: "latte", name: "Latte", priceMinor: 4500, categoryId: "c1", recipe: data.recipe }]))
            ready()
            scripted.replyTo(fn.cartLineChit, scripted.failed(0, "down"))
            scripted.replyTo(fn.cartLineRecipeChit, scripted.failed(0, "down"))
            mouseClick(find(root, "line-edit-latte"))
            tryVerify(() => shown("line-kitchen-k1"))
            const hasRecipe = data.recipe.length > 0
            compare(shown("line-recipe-k1"), hasRecipe)
            mouseClick(find(root, "line-kitchen-k1"))
            tryVerify(() => lastToast() === "printing.failed")
            compare(lastCall("cart_line_chit").args[1], "k1")
            if (hasRecipe) {
                scripted.feedback.clear()
                mouseClick(find(root, "line-recipe-k1"))
                tryVerify(() => lastToast() === "printing.failed")
                compare(lastCall("cart_line_recipe_chit").args[1], "k1")
            }
            // A long press on the kitchen tool opens the line's kitchen sheet, with the recipe's
            // button where the item has one.
            const tool = find(root, "line-kitchen-k1")
            mousePress(tool)
            wait(Qt.styleHints.mousePressAndHoldInterval + 200)
            mouseRelease(tool)
            settled("row-kitchen-print")
            compare(shown("row-kitchen-recipe"), hasRecipe)
            if (!hasRecipe) {
                Overlays.close(find(root, "row-kitchen-sheet"), null)
                gone("row-kitchen-sheet")
                return
            }
            const calls = scripted.calls(fn.cartLineRecipeChit)
            mouseClick(find(root, "row-kitchen-recipe"))
            gone("row-kitchen-sheet")
            tryVerify(() => scripted.calls(fn.cartLineRecipeChit) === calls + 1)
        }

        function test_a_lines_kitchen_sheet_prints_the_lines_chit() {
            ready()
            scripted.replyTo(fn.cartLineChit, scripted.failed(0, "down"))
            const name = find(root, "line-name-k1")
            mousePress(name)
            wait(Qt.styleHints.mousePressAndHoldInterval + 200)
            mouseRelease(name)
            settled("row-kitchen-print")
            compare(scripted.calls(fn.listItemModifierGroups), 0, "a long press opens no item sheet")
            compare(find(root, "row-kitchen-note").label, "sell.kitchen_row_sheet_note")
            settled("row-kitchen-print")
            mouseClick(find(root, "row-kitchen-print"))
            gone("row-kitchen-sheet")
            tryVerify(() => lastToast() === "printing.failed")
            compare(lastCall("cart_line_chit").args[1], "k1")
        }
    }
}
