import QtQuick
import Velto.Checkout
import Velto.DesignSystem
import Velto.Frame
import Velto.Order

// The sell screen of one cart (the walk-in cart, or a table's): the menu grid and the cart. On a
// tablet the cart panel sits beside the grid; in fast-sell mode the cart comes first and the menu
// after it (its categories as boxes, a tapped line opening its editor, the sheets and the charge
// as pages over the menu); on a phone the sell bar stands in for the cart, which opens as a sheet.
// Taps go to the cart's sell controller; the main action, the sheets and the charge are signals
// the shell routes.
VeltoPageScaffold {
    id: screen
    objectName: "screen-sell"
    // The ready scope's shared state (its core); none: nothing is read.
    required property SharedState shared
    // The table whose cart this is; null for the walk-in cart.
    property var tableId: null
    // Pushed as a page (a table's cart from the floor or a bill) rather than shown as a tab: a fire
    // that reached the kitchen pops it.
    property bool pushed: false
    // The ready scope's display choices, whose sell layout preference may ask for fast-sell; none:
    // the standard layout.
    property DisplayChoices choices: null
    readonly property bool prefersFast: choices !== null && choices.sellLayout.layout === "fast"
    // Fast-sell mode: while a charge started in it runs, or on a tablet whose preference is fast (a
    // phone never takes it from the preference).
    readonly property bool fastSell: chargePinned || (prefersFast && !VeltoLayout.isPhone(width, height))
    property bool hasOwnTill: false
    // What the shell hands in from the till screens (this family sits below them): the strip of
    // the till-open sync shown above the menu, and the open-till page `openTill()` pushes.
    property Component headerStrip: null
    property Component openTillPage: null
    // The kitchen chit previews' sends (the scope's charge desk's); none: no previews open.
    property ChitPreview chitPreview: null
    // What opens that page, given this screen (the shell's: the till reconciled first, no page when
    // it is open after all); none: the page is pushed at once.
    property var openTillOpener: null
    // The floor's table picker for a held order's table (CartPanel.pickTable), from the shell.
    property var pickTable: null
    function openTill() {
        if (typeof openTillOpener === "function")
            openTillOpener(screen)
        else if (openTillPage !== null)
            VeltoPages.push(screen, openTillPage)
    }
    // The charge runs (fast-sell keeps the cart locked meanwhile).
    property bool chargePinned: false
    // The charge of this cart: `from` is where it opens, the side panel over the menu in fast-sell
    // mode (the charge and its done page are the panel's pages, beside the locked cart); none: the
    // shell's own place for it. `customerId`: the customer on the cart as the core has it (undefined:
    // none), the sale's customer. The shell answers `chargeEnded`.
    signal chargeRequested(var tableId, Item from, var customerId)
    // A held order parked on a table was opened from the cart: the shell pushes that table's page.
    signal openTable(string tableId)

    readonly property bool phoneLayout: width < 600
    readonly property real cartWidth: width >= 1200 ? 340 : 300
    // The cart sits at the end side (the start side in fast-sell); Arabic mirrors both.
    readonly property bool cartOnRight: fastSell === VeltoLocale.rtl
    readonly property int generation: screen.order.carts.generation
    readonly property CartNotifier cart: generation >= 0 && screen.shared !== null ? screen.order.cartFor(tableId) : null
    readonly property SellController sell: screen.shared !== null ? screen.order.sellFor(tableId) : null
    readonly property var cta: cart && screen.order.isWaiter !== undefined && cart.totals.itemCount >= 0
        ? screen.order.ctaFor(cart, hasOwnTill) : ({})
    // Until the shell hands the scope this is the least page it was: its title and an empty state.
    readonly property bool live: shared !== null
    contentWidth: live ? "full" : ""
    // The header says whose order this is: a table's label, guests and round; a waiter's new bill;
    // on a phone a walk-in cart's takeaway or dine-in (a wide screen shows none). A pushed page has
    // its back control and keeps clear of the status area.
    readonly property bool wide: fastSell || !phoneLayout
    readonly property DineInNotifier dineIn: live ? screen.order.dineIn.forTable(tableId) : null
    readonly property var header: Texts.revision >= 0 && cart && screen.order.isWaiter !== undefined
                                  && cart.totals.itemCount >= 0 && (dineIn === null || dineIn.value !== undefined)
                                  ? screen.order.headerFor(cart, wide) : ({})
    title: Texts.revision >= 0 ? (!live ? Texts.tr("nav.sell") : (header.title ?? "")) : ""
    subtitle: live ? (header.subtitle ?? "") : ""
    canPop: pushed
    safeTop: pushed

    // The ready scope's order notifier (its timer source and clock); none: one of this screen's own
    // on `shared`.
    property OrderNotifier orderNotifier: null
    readonly property OrderNotifier order: orderNotifier !== null ? orderNotifier : ownOrder
    OrderNotifier { id: ownOrder; shared: screen.orderNotifier === null ? screen.shared : null }
    onOrderNotifierChanged: if (orderNotifier !== null) orderNotifier.ensureInit()
    Component.onCompleted: if (orderNotifier !== null) orderNotifier.ensureInit()
    onCartChanged: {
        // A cart made anew (the carts cleared) answers no read the one before it was asked.
        screen.chargeAsked = false
    }
    // Where the item, combo and extras sheets open: in fast-sell mode the side panel over the menu,
    // beside the cart (a sheet opened from the cart clears the panel's pages first); otherwise the
    // screen itself, so they rise as bottom sheets on a phone and stand as centred sheets on a tablet.
    readonly property Item sheetFrom: fastSell ? sheetPanel : screen
    // Leaving fast-sell mode takes the panel's pages away with it.
    onFastSellChanged: if (!fastSell) sheetPanel.clear()
    // The item sheet: a page of the side panel in fast-sell mode, else a sheet over the screen.
    ItemSheetOpener {
        id: itemOpener
        order: screen.order
        onSheetReady: (sheet) => {
            screen.openingSheet = sheet
            const into = screen.customising
            screen.customising = null
            // A pick's customising stacks over the combo sheet and answers it; otherwise a meal
            // upgrade ends the item sheet with a combo draft.
            const answer = Overlays.showVeltoSheet(into ? into.combo : screen.sheetFrom, itemSheetC, { size: "hug" })
            screen.holdWhileOpen(answer)
            if (answer && into)
                answer.answered.connect(result => { if (into.combo.sheet) into.combo.sheet.replaceWith(into.index, result) })
            else if (answer)
                answer.answered.connect(result => comboOpener.openDraft(result, screen.tableId))
        }
        onComboRequested: (comboId, tableId) => comboOpener.open(comboId, tableId)
    }
    ComboSheetOpener {
        id: comboOpener
        order: screen.order
        onSheetReady: (sheet) => {
            screen.openingCombo = sheet
            screen.holdWhileOpen(Overlays.showVeltoSheet(screen.sheetFrom, comboSheetC, { size: "hug" }))
        }
    }
    // A sheet that a tap opened over the screen keeps the tap's guard until it closes (a page of
    // fast-sell's side panel does not: the menu beside it stays live).
    function holdWhileOpen(answer) {
        if (answer && !screen.fastSell && screen.sell)
            screen.sell.holdWhileOpen(answer)
    }
    property ItemSheet openingSheet: null
    property var customising: null
    property ComboSheet openingCombo: null
    Component {
        id: comboSheetC
        ComboSheetView {
            id: comboView
            order: screen.order
            Component.onCompleted: { sheet = screen.openingCombo; screen.openingCombo = null }
            onCustomise: (index) => { screen.customising = { combo: comboView, index: index }; itemOpener.customise(comboView.sheet, index, screen.tableId) }
        }
    }
    Component {
        id: itemSheetC
        ItemDetailSheet {
            Component.onCompleted: { sheet = screen.openingSheet; screen.openingSheet = null }
            onFlight: (from) => screen.fly(from)
        }
    }
    // A tile that needs its sheet opens it through this opener, under the tap's guard.
    Binding {
        target: screen.sell
        when: screen.sell !== null
        property: "itemOpener"
        value: itemOpener
    }
    Connections {
        target: screen.sell
        function onItemSheetRequested(itemId) { itemOpener.open(itemId, screen.tableId) }
        function onComboSheetRequested(comboId) { comboOpener.open(comboId, screen.tableId) }
        function onFlown(from) { screen.fly(from) }
    }
    // Where added items fly to: the cart icon of the cart panel's head (the tablet's, or the phone's
    // cart sheet while it is open), else the sell bar's; each landing dips that icon.
    CartFlightTargets { id: flightAnchors }
    readonly property CartFlightTargets cartAnchors: flightAnchors
    // A dot from `from` (a global point: the tapped tile, the item sheet's add) to the cart's icon,
    // once the frame that may have closed a sheet or shown the bar has been laid out. No icon on
    // screen: nothing flies and nothing lands.
    function fly(from) {
        Qt.callLater(() => {
            if (!flights.visible || flights.Window.window === null)
                return
            const end = flightAnchors.center()
            if (end === undefined)
                return
            flights.play(from, end, () => flightAnchors.land())
        })
    }
    // The phone's header: the held orders beside a teller's walk-in cart, their count on a bag; a
    // tap opens the cart sheet, where they are listed.
    readonly property bool showsHeld: live && phoneLayout && screen.order.draftCount > 0 && screen.cta.isFire === false
    actions: [
        VeltoButton {
            objectName: "sell-held"
            visible: screen.showsHeld
            size: "compact"
            variant: "secondary"
            glyph: "bag"
            label: String(screen.order.draftCount)
            hint: Texts.revision >= 0 ? Texts.tr("sell.parked") : ""
            Accessible.name: hint + " " + label
            onClicked: screen.openCart()
        }
    ]
    function openCart() {
        return Overlays.showVeltoSheet(screen, phoneCartC, { size: "large" })
    }
    Connections {
        target: screen.cart
        function onRoundFired() {
            if (screen.pushed)
                VeltoPages.pop(screen)
        }
    }
    // The charge flow ended (its outcome, or undefined when nothing was charged): the cart is read
    // again either way (a sale completed its held order in the core) and unlocked; after a sale the
    // till figures, the held orders and the floor too.
    function chargeEnded(outcome) {
        screen.chargePinned = false
        if (screen.cart)
            screen.cart.reload()
        if (outcome !== undefined && outcome !== null && screen.order)
            screen.order.afterSale()
    }
    // The cart's customer is read from the core before the charge opens; a tap meanwhile does
    // nothing.
    property bool chargeAsked: false
    function act() {
        if (!cta.enabled || chargeAsked)
            return
        if (cta.isFire) {
            screen.cart.fire()
            return
        }
        screen.chargeAsked = true
        screen.cart.chargeCustomerThen(customerId => {
            if (!screen)
                return
            screen.chargeAsked = false
            if (!screen.visible)
                return
            const fast = screen.fastSell
            if (fast)
                screen.chargePinned = true
            screen.chargeRequested(screen.tableId, fast ? sheetPanel : null, customerId)
        })
    }

    EmptyState {
        visible: !screen.live
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        glyph: "bag"
        title: screen.title
    }
    CartFlightLayer {
        id: flights
        visible: screen.live
        anchors.fill: parent
        Loader {
            id: strip
            objectName: "sell-header-strip"
            active: screen.headerStrip !== null
            sourceComponent: screen.headerStrip
            x: sheetPanel.x + 16
            width: sheetPanel.width - 32
            height: item && item.visible ? item.implicitHeight : 0
        }
        // The menu's region: in fast-sell mode the item, combo and extras sheets are its pages, with a
        // back row to the menu.
        VeltoPanelHost {
            id: sheetPanel
            objectName: "sell-sheet-panel"
            x: screen.phoneLayout || screen.cartOnRight ? 0 : screen.cartWidth + 1
            y: strip.height
            width: screen.phoneLayout ? parent.width : parent.width - screen.cartWidth - 1
            height: parent.height - (bar.item ? bar.item.height : 0) - strip.height
            backLabel: Texts.revision >= 0 ? Texts.tr("sell.back_to_menu") : ""
            MenuGrid {
                id: grid
                objectName: "sell-menu"
                order: screen.order
                cart: screen.cart
                tablet: !screen.phoneLayout
                fast: screen.fastSell
                anchors.fill: parent
                onTapped: (itemId, centre) => { if (screen.sell) screen.sell.tapItem(itemId, centre) }
                onPressed: (itemId) => { if (screen.sell) screen.sell.pressItem(itemId) }
            }
        }
        Rectangle {
            visible: !screen.phoneLayout
            x: screen.cartOnRight ? parent.width - screen.cartWidth - 1 : screen.cartWidth
            width: 1
            height: parent.height
            color: Theme.hairline
        }
        // The tablet's cart panel is made on a tablet only, the phone's sell bar on a phone only: a
        // phone's cart is its sheet's panel alone, so a note or a chit asked of the cart opens one
        // editor or one preview, from the panel the person sees.
        Loader {
            id: panel
            active: !screen.phoneLayout
            x: screen.cartOnRight ? parent.width - screen.cartWidth : 0
            width: screen.cartWidth
            height: parent.height
            sourceComponent: CartPanel {
                cart: screen.cart
                cta: screen.cta
                pickTable: screen.pickTable
                currency: screen.order.currency
                locked: screen.fastSell && screen.chargePinned
                editOnTap: screen.fastSell
                notes: screen.cart ? screen.order.notesFor(screen.cart) : null
                order: screen.order
                chitPreview: screen.chitPreview
                cartAnchors: screen.cartAnchors
                onAct: screen.act()
                onOpenTill: screen.openTill()
                onEditLine: (lineKey, kind) => kind === "combo" ? comboOpener.edit(lineKey, screen.tableId)
                                                                : itemOpener.edit(lineKey, screen.tableId)
                onHeldOpenedOnTable: (tableId) => screen.openTable(tableId)
            }
        }
        Loader {
            id: bar
            active: screen.phoneLayout
            anchors.bottom: parent.bottom
            width: parent.width
            sourceComponent: SellBar {
                cart: screen.cart
                cta: screen.cta
                currency: screen.order.currency
                onAct: screen.act()
                onOpenTill: screen.openTill()
                cartAnchors: screen.cartAnchors
                onOpen: screen.openCart()
            }
        }
    }
    // On a phone the cart opens as a large sheet over the menu; its main action closes it first.
    Component {
        id: phoneCartC
        CartPanel {
            id: phoneCart
            objectName: "phone-cart"
            cart: screen.cart
            cta: screen.cta
            pickTable: screen.pickTable
            currency: screen.order.currency
            notes: screen.cart ? screen.order.notesFor(screen.cart) : null
            order: screen.order
            chitPreview: screen.chitPreview
            cartAnchors: screen.cartAnchors
            closable: true
            onClose: Overlays.close(phoneCart)
            onAct: { Overlays.close(phoneCart); screen.act() }
            onOpenTill: { Overlays.close(phoneCart); screen.openTill() }
            onEditLine: (lineKey, kind) => kind === "combo" ? comboOpener.edit(lineKey, screen.tableId)
                                                            : itemOpener.edit(lineKey, screen.tableId)
            // The sheet goes before the table's page comes.
            onHeldOpenedOnTable: (tableId) => { Overlays.close(phoneCart); screen.openTable(tableId) }
        }
    }
}
