import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Order

// The sell screen on the scripted core, by object name: a tap adds the item (the tile's count and
// the cart's foot follow the core), the main action refused without a till, a line selected by a
// tap with its tools (one row or two by width), a removed line with its undo, the phone's sell bar, a waiter's fire and further round (a pushed page pops), the
// search in English and Arabic, a suggested deal applied and taken off, what a line's detail and a
// combo line's picks read, and parking the cart.
Item {
    id: root
    width: 1280
    height: 800

    readonly property var fn: ({
        addTicketRound: scripted.fn.addTicketRound, can: scripted.fn.can, cartAdd: scripted.fn.cartAdd, cartAppliedDeals: scripted.fn.cartAppliedDeals, cartChange: scripted.fn.cartChange, cartDealSuggestions: scripted.fn.cartDealSuggestions,
        cartLines: scripted.fn.cartLines, cartTotals: scripted.fn.cartTotals, cartView: scripted.fn.cartView,
        currentSession: scripted.fn.currentSession, fireTicket: scripted.fn.fireTicket, holdCartOnTable: scripted.fn.holdCartOnTable, listCategories: scripted.fn.listCategories, listDrafts: scripted.fn.listDrafts,
        listItemModifierGroups: scripted.fn.listItemModifierGroups, listMenuItems: scripted.fn.listMenuItems, listOpenTickets: scripted.fn.listOpenTickets
    })
    readonly property var latte: ({ key: "k1", itemId: "latte", name: "Latte", qty: 1, unitPriceMinor: 4500 })

    Component { id: sellC; SellScreen { shared: null; width: root.width; height: root.height } }
    Component { id: rowC; CartLineRow { width: 340 } }
    // Where a screen that opens a dialog stands, under the overlays.
    Item { id: pages; anchors.fill: parent }
    VeltoOverlayHost { id: host; anchors.fill: parent }
    Component { id: phoneC; SellScreen { shared: null; width: 390; height: 844 } }
    Component { id: tablePageC; SellScreen { shared: null } }
    Component {
        id: rootPageC
        VeltoPageScaffold { title: "Floor" }
    }
    Component {
        id: stackC
        VeltoTabStack { width: root.width; height: root.height; active: true; rootPage: rootPageC }
    }

    TestCase {
        // Where this test's calls start in the fake's log (it keeps every call since its reset).
        property int logFrom: 0
        name: "OrderSell"
        when: windowShown

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        function init() {
            scripted.mark()
            logFrom = scripted.callLog().length
            scripted.replyTo(fn.currentSession, scripted.session("Sara"))
            scripted.replyTo(fn.can, scripted.okBool(true))
            scripted.replyTo(fn.listCategories, scripted.categories(["Coffee"]))
            scripted.replyTo(fn.listMenuItems, scripted.menuItems([
                { id: "latte", name: "Latte", priceMinor: 4500, categoryId: "c1" },
                { id: "tea", name: "Tea", priceMinor: 2000, categoryId: "c1" }]))
            // An item without option groups (an empty list reads the same whatever it holds).
            scripted.replyTo(fn.listItemModifierGroups, scripted.menuItems([]))
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [], totals: { itemCount: 0, subtotalMinor: 0 } }))
            scripted.replyTo(fn.cartChange, scripted.cartView({ lines: [latte] }))
            scripted.replyTo(fn.cartDealSuggestions, scripted.dealSuggestions([]))
            scripted.replyTo(fn.cartAppliedDeals, scripted.appliedDeals([]))
            scripted.replyTo(fn.listOpenTickets, scripted.openTickets([]))
            scripted.feedback.clear()
            VeltoLocale.set("en")
            Motion.setChoice("full")
        }
        function cleanup() {
            while (host.topEntry)
                host.topEntry.remove(undefined)
        }
        // The changes of the cart asked of the core, of one kind (CartChangeKind's wire number:
        // 0 add, 1 quantity, 2 removal, 3 undo, 4 deal applied, 5 deal taken off).
        function changes(kind) {
            return scripted.callLog().filter(c => c.index >= logFrom && c.name === "cart_change" && c.args[1].kind === kind)
        }
        function lastCall(name) {
            const calls = scripted.callLog().filter(c => c.name === name)
            return calls.length > 0 ? calls[calls.length - 1] : null
        }
        function lastToast() {
            const toasts = scripted.feedback.toasts
            return toasts.length > 0 ? toasts[toasts.length - 1].message : ""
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
        function ready(props, component, parent) {
            const screen = createTemporaryObject(component || sellC, parent || root, props || {})
            screen.shared = scripted.newSharedState()
            tryVerify(() => find(screen, "tile-latte") !== null)
            return screen
        }
        function addLatte(screen) {
            scripted.replyTo(fn.cartTotals, scripted.cartTotals({ itemCount: 1, subtotalMinor: 4500 }))
            mouseClick(find(screen, "tile-latte"))
            // A phone has no cart panel beside the menu: the line is in the cart.
            tryVerify(() => screen.cart.lineOf("k1") !== undefined && (screen.phoneLayout || find(screen, "line-k1") !== null))
        }
        // A tap on the line of `itemId`, its row's height settled on the animation clock.
        function tapLine(screen, itemId) {
            mouseClick(find(screen, "line-edit-" + itemId))
            testClock.advance(400)
        }

        function test_a_tap_adds_the_item_and_the_cart_follows_the_core() {
            const screen = ready({ hasOwnTill: true })
            verify(shown(screen, "cart-empty"))
            verify(!shown(screen, "tile-count-latte"))
            addLatte(screen)
            compare(scripted.calls(fn.cartChange), 1)
            compare(scripted.calls(fn.cartAdd), 0)
            compare(changes(0)[0].args[1].item_id, "latte")
            tryVerify(() => shown(screen, "tile-count-latte"))
            tryCompare(find(screen, "tile-count-latte"), "width", 26)
            verify(!shown(screen, "cart-empty"))
            compare(find(screen, "cart-total").minor, 4500)
            compare(find(screen, "cart-count").text, "1")
            verify(find(screen, "cart-cta").enabled)
            verify(!shown(screen, "cart-reason"))
        }

        function test_without_an_own_till_the_charge_says_why() {
            const screen = ready({ hasOwnTill: false })
            addLatte(screen)
            // The open-till notice says it (once: no reason text beside it).
            tryVerify(() => shown(screen, "sell-no-till"))
            compare(find(screen, "sell-no-till").text, "sell.no_shift")
            verify(!shown(screen, "cart-reason"))
            verify(!find(screen, "cart-cta").enabled)
        }

        function test_a_removed_line_can_be_put_back() {
            const screen = ready({ hasOwnTill: true })
            addLatte(screen)
            scripted.replyTo(fn.cartChange, scripted.cartView({ lines: [] }))
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [], totals: { itemCount: 0, subtotalMinor: 0 } }))
            tapLine(screen, "latte")
            mouseClick(find(screen, "line-remove-k1"))
            tryVerify(() => scripted.feedback.toasts.length > 0)
            const toast = scripted.feedback.toasts[scripted.feedback.toasts.length - 1]
            compare(toast.message, "order.removed Latte")
            compare(toast.actionLabel, "order.undo")
            tryVerify(() => find(screen, "line-k1") === null)
            scripted.replyTo(fn.cartChange, scripted.cartView({ lines: [latte] }))
            AppToastNotifier.runAction()
            tryVerify(() => find(screen, "line-k1") !== null)
            compare(changes(3).length, 1)
        }

        // A tap selects the line: its frame turns the highlight colour, twice as wide, and its
        // tools show under it (touch sized); a second tap lets it go and hides them. Selecting
        // opens no editor here (the edit tool does); the stepper's minus goes down to 0.
        function test_a_tap_selects_a_line_and_shows_its_tools() {
            const screen = ready({ hasOwnTill: true })
            addLatte(screen)
            const row = find(screen, "line-k1")
            const frame = find(screen, "line-frame-k1")
            const rest = row.height
            const editors = scripted.calls(fn.listItemModifierGroups)
            verify(!shown(screen, "line-tools-k1"))
            compare(frame.border.width, 1)
            tapLine(screen, "latte")
            verify(shown(screen, "line-tools-k1"))
            compare(frame.border.width, 2)
            compare(frame.border.color, Theme.primary)
            verify(row.height >= rest + 40)
            compare(scripted.calls(fn.listItemModifierGroups), editors, "selecting opens no editor")
            for (const name of ["line-kitchen-k1", "line-edit-tool-k1", "line-remove-k1"]) {
                compare(find(screen, name).width, 40, name)
                compare(find(screen, name).height, 40, name)
            }
            compare(find(screen, "line-stepper-k1").width, 86)
            tapLine(screen, "latte")
            verify(!shown(screen, "line-tools-k1"))
            compare(frame.border.width, 1)
            compare(row.height, rest)
            // Minus is live at 1: the line goes to 0, which the core takes as its removal.
            tapLine(screen, "latte")
            scripted.replyTo(fn.cartChange, scripted.cartView({ lines: [] }))
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [] }))
            mouseClick(find(find(screen, "line-stepper-k1"), "stepper-minus"))
            tryVerify(() => changes(1).length === 1)
            compare(changes(1)[0].args[1].line_key, "k1")
            compare(changes(1)[0].args[1].qty, 0)
            tryVerify(() => find(screen, "line-k1") === null)
        }

        // A line swiped from its end towards its start asks first: cancelled, it goes back and
        // stays; confirmed, it leaves the cart. A swipe the other way, or a short one, asks nothing.
        function test_a_swiped_line_asks_before_it_goes_data() {
            return [{ tag: "cancelled", confirm: false, lang: "en" }, { tag: "confirmed", confirm: true, lang: "en" },
                    { tag: "Arabic, towards the right", confirm: true, lang: "ar" }]
        }
        function test_a_swiped_line_asks_before_it_goes(data) {
            VeltoLocale.set(data.lang)
            // Towards the start: the left in English, the right in Arabic.
            const start = data.lang === "ar" ? 1 : -1
            const screen = ready({ hasOwnTill: true }, sellC, pages)
            addLatte(screen)
            const slide = find(screen, "line-slide-k1")
            // A finger drawn across the line by `dx`, in steps; where the line stood before it lifts.
            // (By the row, which stays put: the line under the finger moves with it.)
            const line = find(screen, "line-k1")
            const swipe = (dx) => {
                const from = data.lang === "ar" ? 40 : line.width - 40
                mousePress(line, from, 30)
                for (let i = 1; i <= 10; ++i)
                    mouseMove(line, from + dx * i / 10, 30)
                const moved = slide.x
                mouseRelease(line, from + dx, 30)
                testClock.advance(400)
                return moved
            }
            compare(swipe(-80 * start), 0, "the line does not swipe towards its end")
            verify(swipe(80 * start) * start > 40)
            compare(slide.x, 0, "a short swipe goes back")
            verify(find(root, "modal-primary") === null)
            scripted.replyTo(fn.cartChange, scripted.cartView({ lines: [] }))
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [] }))
            swipe(250 * start)
            tryVerify(() => { testClock.advance(100); return shown(root, "modal-primary") })
            compare(find(root, "velto-dialog").confirm.title, "order.remove_line · Latte")
            mouseClick(find(root, data.confirm ? "modal-primary" : "modal-secondary"))
            tryVerify(() => { testClock.advance(100); return find(root, "velto-dialog") === null })
            if (data.confirm) {
                tryVerify(() => find(screen, "line-k1") === null)
                compare(changes(2).length, 1)
            } else {
                testClock.advance(400)
                compare(slide.x, 0)
                verify(find(screen, "line-k1") !== null)
                compare(changes(2).length, 0)
            }
        }

        // The tools take one row where the stepper (86) and 40 for each glyph tile fit, else two:
        // the stepper, edit and remove, then the labelled staff, kitchen and recipe tools sharing
        // the second.
        function test_the_tools_take_two_rows_where_one_does_not_fit_data() {
            return [{ tag: "205, three tiles", tools: 205, staff: false, recipe: false, oneRow: false },
                    { tag: "206, three tiles", tools: 206, staff: false, recipe: false, oneRow: true },
                    { tag: "245, with the recipe", tools: 245, staff: false, recipe: true, oneRow: false },
                    { tag: "246, with the recipe", tools: 246, staff: false, recipe: true, oneRow: true },
                    { tag: "285, with staff and recipe", tools: 285, staff: true, recipe: true, oneRow: false },
                    { tag: "286, with staff and recipe", tools: 286, staff: true, recipe: true, oneRow: true }]
        }
        function test_the_tools_take_two_rows_where_one_does_not_fit(data) {
            const row = createTemporaryObject(rowC, root, {
                lineKey: "k1", name: "Latte", qty: 2, lineTotalMinor: 9000, currency: "EGP",
                line: { key: "k1", itemId: "latte", kind: "item", addons: [], optionals: [], parts: [] },
                staffShows: data.staff, recipeShows: data.recipe, selected: true })
            const tools = find(row, "line-tools-k1")
            row.width = data.tools + row.width - tools.width
            compare(tools.width, data.tools)
            compare(tools.oneRow, data.oneRow)
            compare(tools.height, data.oneRow ? 40 : 88)
            const kitchen = find(row, "line-kitchen-k1")
            const remove = find(row, "line-remove-k1")
            verify(kitchen.visible)
            compare(kitchen.mapToItem(tools, 0, 0).y, data.oneRow ? 0 : 48)
            compare(remove.mapToItem(tools, 0, 0).y, 0)
            compare(remove.mapToItem(tools, 0, 0).x + remove.width, tools.width)
            compare(find(row, "line-recipe-k1") !== null, data.recipe)
            compare(find(row, "staff-drink-k1") !== null, data.staff)
            if (!data.oneRow)
                compare(kitchen.label, "sell.tool_kitchen")
            // Every tool inside the tools' box.
            for (const name of ["line-stepper-k1", "line-kitchen-k1", "line-edit-tool-k1", "line-remove-k1", "line-recipe-k1", "staff-drink-k1"]) {
                const item = find(row, name)
                if (item === null)
                    continue
                const at = item.mapToItem(tools, 0, 0)
                verify(at.x >= 0 && at.x + item.width <= tools.width + 0.5, name)
            }
        }

        // The quantity leads the line, "2×" left to right in either language, at least 26 wide.
        function test_the_quantity_leads_the_line_data() {
            return [{ tag: "en", lang: "en" }, { tag: "ar", lang: "ar" }]
        }
        function test_the_quantity_leads_the_line(data) {
            VeltoLocale.set(data.lang)
            const row = createTemporaryObject(rowC, root, {
                lineKey: "k1", name: "Latte", qty: 2, lineTotalMinor: 9000, currency: "EGP", width: 340,
                line: { key: "k1", itemId: "latte", kind: "item", addons: [], optionals: [], parts: [] } })
            const qty = find(row, "line-qty-k1")
            compare(qty.text, VeltoFormat.ltr("2×"))
            verify(qty.width >= 26)
            const name = find(row, "line-name-k1")
            const qtyX = qty.mapToItem(row, 0, 0).x
            const nameX = name.mapToItem(row, 0, 0).x
            const totalX = find(row, "line-total-k1").mapToItem(row, 0, 0).x
            if (data.lang === "en")
                verify(qtyX < nameX && nameX < totalX)
            else
                verify(qtyX > nameX && nameX > totalX)
            VeltoLocale.set("en")
        }

        function test_a_phone_has_the_sell_bar_instead_of_the_panel() {
            const screen = ready({ hasOwnTill: true }, phoneC)
            // An empty cart has no bar.
            verify(!shown(screen, "sell-bar"))
            verify(!shown(screen, "cart-panel"))
            addLatte(screen)
            tryVerify(() => shown(screen, "sell-bar"))
            tryCompare(find(screen, "sell-bar"), "height", 56)
            tryCompare(find(screen, "sell-bar-total"), "minor", 4500)
        }
    
        // A tile takes the colour of its category's name (of its own name without a category),
        // in the theme shown: its wash, and its edge and count once the cart holds it.
        function test_a_tile_takes_its_categorys_colour_data() {
            return [{ tag: "light", theme: "light", wash: 0.12 }, { tag: "dark", theme: "dark", wash: 0.22 }]
        }
        function test_a_tile_takes_its_categorys_colour(data) {
            Theme.setChoice(data.theme)
            scripted.replyTo(scripted.fn.categoryStyle, scripted.catStyle({ styleKey: "coffee", accent: "#8A4B1F" }))  // category_style
            scripted.replyTo(fn.listMenuItems, scripted.menuItems([
                { id: "latte", name: "Latte", priceMinor: 4500, categoryId: "c1" },
                { id: "water", name: "Water", priceMinor: 1000 }]))
            const screen = ready({ hasOwnTill: true })
            tryVerify(() => find(screen, "tile-water") !== null)
            const asked = scripted.callLog().filter(c => c.name === "category_style").map(c => c.args[0] + "/" + c.args[1])
            const dark = data.theme === "dark"
            verify(asked.includes("Coffee/" + dark), asked)
            verify(asked.includes("Water/" + dark), asked)
            verify(!asked.some(a => a.startsWith("Latte/")), asked)
            const accent = Theme.hexColor("#8A4B1F")
            compare(find(screen, "tile-wash-latte").from, Theme.alpha(accent, data.wash))
            addLatte(screen)
            tryVerify(() => shown(screen, "tile-count-latte"))
            compare(find(screen, "tile-count-latte").color, accent)
            // The edge eases into the colour on the animation clock.
            testClock.advance(300)
            compare(find(screen, "tile-latte").border.color, accent)
            compare(find(screen, "tile-latte").border.width, 2)
            compare(find(screen, "tile-water").border.width, 1)
            Theme.setChoice("light")
        }

        function test_a_waiter_fires_a_table_or_adds_a_round_and_the_pushed_page_pops_data() {
            return [
                { tag: "a new bill", bills: [], call: "fire_ticket", count: fn.fireTicket,
                  args: ["t1", null, null, null, null, null], toast: "waiter.fired · waiter.queued" },
                { tag: "a further round", bills: [{ id: "bill", tableId: "t1", status: "open" }], call: "add_ticket_round",
                  count: fn.addTicketRound, args: ["t1", "bill"], toast: "waiter.fired" }
            ]
        }
        function test_a_waiter_fires_a_table_or_adds_a_round_and_the_pushed_page_pops(data) {
            scripted.replyTo(fn.can, scripted.okBool(false))
            scripted.replyTo(fn.listOpenTickets, scripted.openTickets(data.bills))
            scripted.replyTo(data.count, scripted.ticketFired({ ticketId: "bill", queued: data.call === "fire_ticket" }))
            Motion.setChoice("reduced")
            const stack = createTemporaryObject(stackC, root)
            VeltoPages.push(stack, tablePageC, { tableId: "t1", pushed: true, shared: scripted.newSharedState() })
            compare(stack.depth, 2)
            const screen = stack.currentItem
            tryVerify(() => find(screen, "tile-latte") !== null)
            addLatte(screen)
            const cta = find(screen, "cart-cta")
            tryCompare(cta, "label", "sell.fire · 1 order.item_count")
            verify(!shown(screen, "cart-park"), "a fire is not parked from here")
            mouseClick(cta)
            tryCompare(stack, "depth", 1)
            compare(scripted.calls(data.count), 1)
            compare(lastCall(data.call).args, data.args)
            compare(scripted.calls(data.call === "fire_ticket" ? fn.addTicketRound : fn.fireTicket), 0)
            compare(lastToast(), data.toast)
        }

        function test_the_search_finds_items_in_either_language_data() {
            return [
                { tag: "English", lang: "en", a: "Latte", b: "Tea", typed: "LAT", found: "latte", hidden: "tea" },
                { tag: "Arabic", lang: "ar", a: "لاتيه", b: "شاي بالنعناع", typed: "نعناع", found: "tea", hidden: "latte" }
            ]
        }
        function test_the_search_finds_items_in_either_language(data) {
            VeltoLocale.set(data.lang)
            scripted.replyTo(fn.listCategories, scripted.categories(["Coffee", "Tea"]))
            // In two categories: the search looks across both.
            scripted.replyTo(fn.listMenuItems, scripted.menuItems([
                { id: "latte", name: data.a, priceMinor: 4500, categoryId: "c1" },
                { id: "tea", name: data.b, priceMinor: 2000, categoryId: "c2" }]))
            const screen = ready({ hasOwnTill: true })
            verify(!shown(screen, "menu-search-field"))
            mouseClick(find(screen, "menu-search"))
            verify(shown(screen, "menu-search-field"))
            verify(!shown(screen, "menu-categories"))
            find(screen, "menu-search-field").text = data.typed
            tryVerify(() => find(screen, "tile-" + data.hidden) === null)
            verify(find(screen, "tile-" + data.found) !== null)
            find(screen, "menu-search-field").text = "zz"
            tryVerify(() => shown(screen, "menu-empty"))
            compare(find(screen, "menu-empty").title, "order.empty_search")
            // A search that found nothing offers no refresh of the menu.
            compare(find(screen, "menu-empty").actionLabel, "")
            // Closing the search clears it: every item is back.
            mouseClick(find(screen, "menu-search"))
            tryVerify(() => find(screen, "tile-latte") !== null && find(screen, "tile-tea") !== null)
            compare(find(screen, "menu-search-field").text, "")
        }

        // Typed keys filter the menu only while the search shows: once closed, the field takes none.
        function test_a_closed_search_takes_no_typing() {
            const screen = ready({ hasOwnTill: true })
            mouseClick(find(screen, "menu-search"))
            tryVerify(() => find(screen, "menu-search-field").focused)
            keyClick("l")
            keyClick("a")
            compare(find(screen, "menu-search-field").text, "la")
            tryVerify(() => find(screen, "tile-tea") === null)
            mouseClick(find(screen, "menu-search"))
            tryVerify(() => find(screen, "tile-tea") !== null)
            keyClick("l")
            keyClick("a")
            compare(find(screen, "menu-search-field").text, "")
            verify(find(screen, "tile-tea") !== null && find(screen, "tile-latte") !== null)
        }

        function test_a_suggested_deal_is_applied_and_taken_off() {
            const breakfast = { dealId: "d1", name: "Breakfast", savingMinor: 500, times: 1 }
            scripted.replyTo(fn.cartDealSuggestions, scripted.dealSuggestions([breakfast]))
            scripted.replyTo(fn.cartChange, scripted.cartView({ lines: [latte], dealSuggestions: [breakfast] }))
            const screen = ready({ hasOwnTill: true })
            addLatte(screen)
            tryVerify(() => shown(screen, "deal-d1"))
            scripted.replyTo(fn.cartChange, scripted.cartView({ lines: [latte], appliedDeals: [
                { id: "a1", dealId: "d1", name: "Breakfast", times: 1, discountMinor: 500 }] }))
            mouseClick(find(screen, "deal-apply-d1"))
            tryVerify(() => shown(screen, "deal-applied-a1"))
            compare(changes(4)[0].args, [null, changes(4)[0].args[1]])
            compare(changes(4)[0].args[1].deal_id, "d1")
            verify(find(screen, "deal-d1") === null)
            compare(find(screen, "deal-cut-a1").minor, -500)
            scripted.replyTo(fn.cartChange, scripted.cartView({ lines: [latte] }))
            mouseClick(find(screen, "deal-remove-a1"))
            tryVerify(() => find(screen, "deal-applied-a1") === null)
            compare(changes(5)[0].args[0], null)
            compare(changes(5)[0].args[1].deal_id, "a1")
        }

        // What was chosen for a line reads under its name: a plain line's size, add-ons (" ×2" from
        // two on) and optional fields; a combo shows its tag and its picks with theirs instead, and
        // a one-size label shows nothing.
        function test_a_line_shows_what_was_chosen_for_it() {
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [
                { key: "p", itemId: "latte", name: "Latte", unitPriceMinor: 4500, sizeLabel: "Large",
                  addons: [{ name: "Oat" }, { name: "Shot", qty: 2 }], optionals: [{ name: "Ice" }] },
                { key: "o", itemId: "tea", name: "Tea", unitPriceMinor: 2000, sizeLabel: " One_Size " },
                { key: "c", itemId: "meal", name: "Breakfast", unitPriceMinor: 12000, kind: "combo", sizeLabel: "Large",
                  parts: [{ itemId: "sh", name: "Shakshuka", surchargeMinor: 2500, sizeLabel: "one_size",
                            addons: [{ name: "Soft" }], optionals: [{ name: "Cheese" }] },
                          { itemId: "or", name: "Orange", qty: 2, sizeLabel: "Small" }] }], totals: { itemCount: 3, subtotalMinor: 18500 } }))
            const screen = ready({ hasOwnTill: true })
            tryVerify(() => find(screen, "line-c") !== null)
            compare(find(screen, "line-detail-p").text, "\u2068Large\u2069 · \u2068Oat\u2069 · \u2068Shot ×2\u2069 · \u2068Ice\u2069")
            verify(find(screen, "line-detail-p").visible)
            verify(!find(screen, "line-detail-o").visible)
            verify(!find(screen, "line-combo-p").visible)
            verify(!find(screen, "line-detail-c").visible)
            verify(find(screen, "line-combo-c").visible)
            verify(find(screen, "line-pick-c-0").text.startsWith("\u2068Shakshuka\u2069  +"))
            compare(find(screen, "line-pick-extras-c-0").text, "+ Soft  + Cheese")
            compare(find(screen, "line-pick-c-1").text, "\u20662×\u2069 \u2068Orange\u2069 · \u2068Small\u2069")
            verify(!find(screen, "line-pick-extras-c-1").visible)
            verify(find(screen, "line-c").height > find(screen, "line-o").height)
            // A combo's tag stands in the badges' row, under the name; a plain line has no such row.
            verify(find(screen, "line-combo-tag-c").visible)
            compare(find(screen, "line-combo-tag-c").label, "combo.badge")
            verify(find(screen, "line-badges-c").visible)
            verify(!find(screen, "line-badges-p").visible)
        }

        // A line's note reads quoted, the deal that cut it by name with the cut under its total, and
        // its kitchen note after its label; a deal name without a cut shows neither, blank notes nothing.
        // (Texts show as their keys here; the screen references show them in both languages.)
        function test_a_line_shows_its_notes_and_its_deal() {
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [
                { key: "n", itemId: "latte", name: "Latte", unitPriceMinor: 4500, notes: "  no foam ",
                  kitchenNote: " extra hot ", dealName: "Breakfast", dealCutMinor: 1000 },
                { key: "z", itemId: "tea", name: "Tea", unitPriceMinor: 2000, notes: "   ", kitchenNote: " ",
                  dealName: "Breakfast", dealCutMinor: 0 }], totals: { itemCount: 2, subtotalMinor: 6500 } }))
            const screen = ready({ hasOwnTill: true })
            tryVerify(() => find(screen, "line-z") !== null)
            compare(find(screen, "line-note-n").text, "common.quoted")
            verify(find(screen, "line-note-n").font.italic)
            compare(find(screen, "line-deal-n").text, "Breakfast")
            verify(find(screen, "line-deal-cut-n").visible)
            compare(find(screen, "line-deal-cut-n").minor, -1000)
            verify(find(screen, "line-deal-cut-n").text.startsWith("\u2212"))
            compare(find(screen, "line-kitchen-note-n").text, "sell.kitchen_note: extra hot")
            for (const part of ["line-note-z", "line-deal-z", "line-deal-cut-z", "line-kitchen-note-z"])
                verify(!find(screen, part).visible, part)
            verify(find(screen, "line-n").height > find(screen, "line-z").height)
            const cut = find(screen, "line-deal-cut-n")
            const total = find(screen, "line-total-n")
            verify(cut.y >= total.y + total.height)
            verify(cut.y + cut.height <= find(screen, "line-n").height)
        }

        function test_parking_the_cart_data() {
            return [
                { tag: "parked", taken: false, toast: "" },
                { tag: "its table taken", taken: true, toast: "tables.taken" }
            ]
        }
        function test_parking_the_cart(data) {
            const screen = ready({ hasOwnTill: true })
            addLatte(screen)
            scripted.lateFor(fn.holdCartOnTable)
            scripted.replyTo(fn.holdCartOnTable, scripted.okBool(data.taken))
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [], totals: { itemCount: 0, subtotalMinor: 0 } }))
            scripted.replyTo(fn.listDrafts, scripted.drafts([{ id: "h1", name: "" }]))
            const park = find(screen, "cart-park")
            compare(park.height, find(screen, "cart-cta").height)
            mouseClick(park)
            mouseClick(park)
            // Two taps, one park (the call reaches the fake's queue from the core's thread).
            tryVerify(() => scripted.pendingCalls().length === 1)
            scripted.lateFor(fn.holdCartOnTable, false)
            scripted.releaseCall(scripted.pendingCalls()[0])
            tryVerify(() => shown(screen, "cart-empty"))
            compare(scripted.calls(fn.holdCartOnTable), 1)
            compare(lastCall("hold_cart_on_table").args[0], null)
            compare(lastToast(), data.toast)
        }
    }
}
