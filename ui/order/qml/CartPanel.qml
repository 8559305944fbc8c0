import QtQuick
import Velto.Checkout
import Velto.DesignSystem
import Velto.Frame
import Velto.Order

// The cart beside the menu (or in the phone's cart sheet): its title and count, its lines, the
// empty state, and its foot. Its density comes from its own width.
Rectangle {
    id: panel
    required property CartNotifier cart
    required property var cta
    property string currency
    property bool locked: false
    // The cart's notes and chits (none: no notes, no tools).
    property CartNotesNotifier notes: null
    // The held orders beside this cart (none: no held strip).
    property OrderNotifier order: null
    // Where a held order's table is chosen: a function (from, current table id or null) that opens
    // the floor's table picker and answers { tableId, tableLabel } (none: the floor's tables as
    // chips in the held order's sheet).
    property var pickTable: null
    // A held order on a table was opened there.
    signal heldOpenedOnTable(string tableId)
    HeldTabsModel {
        id: heldTabs
        order: panel.order
        cart: panel.cart
        onOpenedOnTable: (tableId) => panel.heldOpenedOnTable(tableId)
    }
    signal act()
    // A cart that goes to a bill loses its staff-drink marks (a staff drink is a counter sale's
    // alone): taken off once the change that made it a bill's has settled.
    readonly property bool staffMarksToDrop: cta && cta.isFire === true && cart !== null && cart.hasStaffMarks
    function dropStaffMarks() { if (staffMarksToDrop) cart.dropStaffMarksForBill() }
    onStaffMarksToDropChanged: if (staffMarksToDrop) Qt.callLater(dropStaffMarks)
    Component.onCompleted: if (staffMarksToDrop) Qt.callLater(dropStaffMarks)
    // The open-till page asked for (the charge waits for a till).
    signal openTill()
    // A line tapped to be edited (`kind` "combo" for a combo line).
    signal editLine(string lineKey, string kind)
    // A tap selects a line (one at a time; a tap on the selected one lets it go), which shows its
    // tools. With `editOnTap` (fast-sell) the tap that selects it also opens its editor. The
    // selection lives as long as the panel; a selected line that left the cart matches no row.
    property bool editOnTap: false
    property string selectedKey: ""
    // Selects the line of `lineKey`, or lets it go when it was the selected one; whether it is
    // selected now.
    function toggleLine(lineKey) {
        panel.selectedKey = panel.selectedKey === lineKey ? "" : lineKey
        return panel.selectedKey === lineKey
    }
    // A deal newly offered stands in view: the list's head, where it shows, grows above the first
    // line, which the list would keep where it was.
    readonly property int dealsOffered: cart && cart.dealSuggestions ? cart.dealSuggestions.length : 0
    onDealsOfferedChanged: if (dealsOffered > 0) Qt.callLater(showDeals)
    function showDeals() {
        if (panel.scrollsWhole)
            scroller.contentY = Math.min(lines.y, Math.max(0, scroller.contentHeight - scroller.height))
        else
            lines.positionViewAtBeginning()
    }
    // The line `row` (a row of the list) scrolled whole into the cart's view: the least move that
    // shows it, in the list or, in a short panel, in the scroll of the whole panel.
    function revealRow(row) {
        if (!row || !row.visible)
            return
        if (panel.scrollsWhole) {
            const top = row.mapToItem(body, 0, 0).y
            const most = Math.max(0, scroller.contentHeight - scroller.height)
            if (top < scroller.contentY)
                scroller.contentY = Math.max(0, top)
            else if (top + row.height > scroller.contentY + scroller.height)
                scroller.contentY = Math.min(most, top + row.height - scroller.height)
        } else if (row.y < lines.contentY) {
            lines.contentY = row.y
        } else if (row.y + row.height > lines.contentY + lines.height) {
            lines.contentY = row.y + row.height - lines.height
        }
    }
    function tapLine(lineKey, kind) {
        if (panel.toggleLine(lineKey) && panel.editOnTap)
            panel.editLine(lineKey, kind)
    }
    readonly property string density: SellRules.density(width)
    // The cart's dine-in flag (the scope's, through its order notifier).
    readonly property DineInNotifier dineIn: order !== null && cart ? order.dineIn.forTable(cart.tableId) : null
    readonly property int lineCount: cart ? cart.lines.count : 0
    // What the cart's open bill already holds (read again with the order's and the cart's state).
    readonly property var bill: order !== null && cart && order.isWaiter !== undefined && cart.totals.itemCount >= 0
                                && Texts.revision >= 0 ? order.billOf(cart) : ({})
    objectName: "cart-panel"
    color: Theme.surface

    // A note's editor opens with the note as the core has it, or again with what the core refused.
    property var editing: null
    function editNote(kind) {
        if (notes !== null && !notes.printing)
            notes.beginEdit(kind)
    }
    function openEditor(kind, text) {
        const keys = kind === "order" ? ["sell.note_title", "sell.note_hint"]
                   : kind === "kitchen" ? ["sell.cart_kitchen_note_title", "sell.cart_kitchen_note_hint"]
                   : ["sell.kitchen_note_title", "sell.kitchen_note_hint"]
        panel.editing = { kind: kind, titleKey: keys[0], hintKey: keys[1], text: text }
        const answer = Overlays.showVeltoSheet(panel, noteEditorC, { size: "hug", maxWidth: 540 })
        answer.answered.connect(result => {
            if (result === undefined || result === null)
                return
            if (panel.notes !== null)
                panel.notes.saveNote(kind, String(result))
        })
    }
    readonly property bool walkInTeller: order !== null && cta !== null && cta !== undefined && cta.isFire === false
    // The cart's own sheet: its name, its customer, and the table to park it on.
    function renameLive() {
        if (!panel.cart)
            return
        const cart = panel.cart
        const answer = Overlays.showVeltoSheet(panel, liveNameC, { size: "hug", maxWidth: 540 })
        answer.answered.connect(result => {
            if (!result || result.name === undefined)
                return
            cart.rename(String(result.name))
            if (result.tableId !== undefined)
                cart.holdOnTable(result.tableId, result.tableLabel)
        })
    }
    Component {
        id: liveNameC
        LiveNameSheet { cart: panel.cart; order: panel.order; tabs: heldTabs; pickTable: panel.pickTable }
    }
    // A held order's own sheet: a name saved, or the table it was moved to (or off).
    property string renamingTab
    function renameHeld(tabId) {
        panel.renamingTab = tabId
        const answer = Overlays.showVeltoSheet(panel, heldRenameC, { size: "hug", maxWidth: 540 })
        answer.answered.connect(result => {
            if (!result)
                return
            if (result.name !== undefined)
                heldTabs.rename(tabId, String(result.name))
            else if (result.tableId !== undefined)
                heldTabs.assignTable(tabId, result.tableId, result.tableLabel)
        })
    }
    Component {
        id: heldRenameC
        HeldRenameSheet {
            tabs: heldTabs
            pickTable: panel.pickTable
            hasFloor: panel.order !== null && panel.order.hasFloor
            Component.onCompleted: tabId = panel.renamingTab
        }
    }
    // The more sheet: "Clear" (only with lines), which asks before the whole cart goes.
    function openMore() {
        if (!panel.cart)
            return
        const answer = Overlays.showVeltoSheet(panel, moreSheetC, { size: "hug", maxWidth: 540 })
        answer.answered.connect(result => { if (result === "clear") Qt.callLater(panel.confirmClear) })
    }
    function confirmClear() {
        if (!panel.cart)
            return
        const cart = panel.cart
        const title = Texts.counted("order.clear_cart_title", cart.totals.itemCount)
        const answer = Overlays.showVeltoConfirm(panel, Texts.tr("common.cancel"), Texts.tr("order.clear_cart"), title,
                                                 Texts.tr("order.clear_cart_body"))
        answer.answered.connect(yes => {
            if (yes !== true)
                return
            Haptics.impact()
            cart.clearAll()
        })
    }
    Component {
        id: moreSheetC
        Column {
            id: moreSheet
            objectName: "cart-more-sheet"
            width: parent ? parent.width : 480
            padding: 20
            spacing: 12
            VeltoButton {
                objectName: "cart-clear"
                width: moreSheet.width - 40
                variant: "danger"
                glyph: "trash"
                label: Texts.revision >= 0 ? Texts.tr("order.clear") : ""
                enabled: panel.lineCount > 0
                onClicked: Overlays.close(moreSheet, "clear")
            }
        }
    }
    function openKitchenSheet(line) {
        panel.kitchenLine = line
        Overlays.showVeltoSheet(panel, rowKitchenC, { size: "hug", maxWidth: 540 })
    }
    property var kitchenLine: null
    // A line's staff drink sheet; the rows ask again whether they offer one once a sheet closes.
    property int staffRevision: 0
    property var staffSheet: null
    property string staffItemName: ""
    function openStaffDrink(lineKey, itemName) {
        if (panel.order === null || !panel.cart)
            return
        const sheet = panel.order.openStaffDrink(panel.cart, lineKey)
        if (!sheet)
            return
        panel.staffSheet = sheet
        panel.staffItemName = itemName
        const answer = Overlays.showVeltoSheet(panel, staffSheetC, { size: "hug", maxWidth: 540 })
        if (answer)
            answer.answered.connect(() => {
                sheet.close()
                panel.staffRevision++
            })
    }
    Component {
        id: staffSheetC
        StaffDrinkSheetView { sheet: panel.staffSheet; itemName: panel.staffItemName }
    }
    // The kitchen chit previews' sends (the scope's; none: no preview opens).
    property ChitPreview chitPreview: null
    property var previewing: null
    function openPreview(chit, lineKey, tableId) {
        if (panel.chitPreview === null)
            return
        panel.previewing = { chit: chit, lineKey: lineKey, tableId: tableId }
        const answer = Overlays.showVeltoSheet(panel, chitSheetC, { size: "large", maxWidth: 540 })
        // Sent or not, the notes and lines are read again once it closes: the notes a send cleared
        // leave the panel.
        const notes = panel.notes
        const cart = panel.cart
        answer.answered.connect(() => {
            if (notes !== null)
                notes.read()
            if (cart !== null)
                cart.reload()
        })
    }
    Component {
        id: chitSheetC
        KitchenChitSheet {
            chit: panel.previewing.chit
            preview: panel.chitPreview
            lineKey: panel.previewing.lineKey
            tableId: panel.previewing.tableId
        }
    }
    Connections {
        target: panel.notes
        function onPreviewReady(chit, lineKey, tableId) { panel.openPreview(chit, lineKey, tableId) }
        function onEditorReady(kind, text) { panel.openEditor(kind, text) }
        function onRetry(kind, text) { panel.openEditor(kind, text) }
    }
    Component {
        id: noteEditorC
        NoteEditorSheet {
            Component.onCompleted: {
                kind = panel.editing.kind
                titleKey = panel.editing.titleKey
                hintKey = panel.editing.hintKey
                startText = panel.editing.text
            }
        }
    }
    Component {
        id: rowKitchenC
        RowKitchenSheet {
            notes: panel.notes
            cart: panel.cart
            Component.onCompleted: line = panel.kitchenLine
            onEditNote: (kind) => panel.editNote(kind)
        }
    }

    // While the cart is being charged beside it: a notice over the cart, which dims and takes no
    // touch until the charge closes. Read out as it appears.
    NoticeBanner {
        id: lockBanner
        objectName: "cart-locked"
        visible: panel.locked
        z: 2
        x: 12
        y: 8
        width: parent.width - 24
        tone: "warning"
        glyph: "lock"
        text: Texts.revision >= 0 ? Texts.tr("sell.cart_locked") : ""
        Accessible.role: Accessible.AlertMessage
    }
    // The sell screen's cart anchors: the header's cart icon is where added items fly to.
    property CartFlightTargets cartAnchors: null
    // In the phone's cart sheet: a close control after the more tile, and the title says whose
    // order it is and which round (else the cart is "Order").
    property bool closable: false
    signal close()
    readonly property string title: Texts.revision >= 0
        ? (closable && order !== null && cart && order.isWaiter !== undefined && cart.totals.itemCount >= 0
           && bill.present !== undefined ? order.cartTitleFor(cart) : Texts.tr("sell.order_title"))
        : ""
    // A short panel (a small window) scrolls its head, lines and foot together, so nothing is cut.
    readonly property bool scrollsWhole: height < 560 && (lineCount > 0 || bill.present === true)
    Flickable {
        id: scroller
        objectName: "cart-scroll"
        anchors.fill: parent
        anchors.topMargin: panel.locked ? lockBanner.height + 16 : 0
        interactive: panel.scrollsWhole && !panel.locked
        clip: panel.scrollsWhole
        contentWidth: width
        contentHeight: body.height
        boundsBehavior: Flickable.StopAtBounds
        onHeightChanged: if (!panel.scrollsWhole) contentY = 0
    Item {
        id: body
        opacity: panel.locked ? 0.5 : 1
        enabled: !panel.locked
        width: scroller.width
        height: panel.scrollsWhole
                ? Math.max(scroller.height, header.height + heldGap.height + lines.contentHeight + footer.height)
                : scroller.height

        Item {
            id: header
            width: parent.width
            height: 56
            CartAnchorPad {
                id: pad
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchorsOf: panel.cartAnchors
            }
            // "Current order" where it fits whole, else the shorter "Order" (the held orders' chips
            // beside it on a narrow cart; folded to their count where even "Order" would be cut).
            TextMetrics { id: titleMetrics; font: VeltoType.h3; text: panel.title }
            TextMetrics { id: shortTitleMetrics; font: VeltoType.h3; text: Texts.revision >= 0 ? Texts.tr("order.title") : "" }
            readonly property real titleRoom: width - 16 - pad.width - 8 - 8 - count.width - 4 - more.width - 8
                                              - (closeTile.visible ? closeTile.width + 4 : 0)
            Text {
                objectName: "cart-title"
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: pad.right
                anchors.leftMargin: 8
                width: header.titleRoom - held.taken
                text: panel.title === (Texts.revision >= 0 ? Texts.tr("sell.order_title") : "") && titleMetrics.advanceWidth > width
                      ? Texts.tr("order.title") : panel.title
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: VeltoType.h3
                color: Theme.text
            }
            // The phone's sheet closes from here.
            VeltoGlyphTile {
                id: closeTile
                objectName: "cart-close"
                visible: panel.closable
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 8
                width: 40; height: 40
                glyph: "close"
                fill: "transparent"
                glyphColor: Theme.textSecondary
                hint: Texts.revision >= 0 ? Texts.tr("common.close") : ""
                semanticLabel: hint
                onTapped: panel.close()
            }
            // The cart's more sheet (clearing the cart).
            VeltoGlyphTile {
                id: more
                objectName: "cart-more"
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: closeTile.visible ? closeTile.left : parent.right
                anchors.rightMargin: closeTile.visible ? 4 : 8
                width: 40; height: 40
                glyph: "more"
                fill: "transparent"
                glyphColor: Theme.textSecondary
                hint: Texts.revision >= 0 ? Texts.tr("chrome.more") : ""
                onTapped: panel.openMore()
            }
            // How many items the cart holds, from the first one; it pops as the count rises.
            Nudge {
                id: count
                objectName: "cart-count"
                readonly property int value: panel.cart ? panel.cart.totals.itemCount : 0
                readonly property string text: String(value)
                visible: value >= 1
                kind: "pop"
                trigger: value
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: more.left
                anchors.rightMargin: 4
                width: visible ? countPill.width : 0
                height: countPill.height
                Rectangle {
                    id: countPill
                    width: Math.max(24, countText.implicitWidth + 14)
                    height: 24
                    radius: 12
                    color: Theme.primarySoft
                    Text {
                        id: countText
                        anchors.centerIn: parent
                        text: count.text
                        textFormat: Text.PlainText
                        font: VeltoType.with(VeltoType.num, 13, 700)
                        color: Theme.primary
                        LayoutMirroring.enabled: false
                    }
                }
            }
            VeltoHairline { anchors.bottom: parent.bottom; width: parent.width }
        }
        // The held orders: shown on a teller's walk-in cart while there is one held, or the cart has
        // lines (its own chip alone then). Below the header; at the header's end where the cart is
        // narrowest, folded into one button there (or wherever it has less than 100 across) while
        // an order is held.
        Item {
            id: held
            readonly property bool atHeaderEnd: panel.density === "icons"
            readonly property bool shown: panel.walkInTeller && heldTabs.count > 0
            // Below the header it is as wide as the body leaves it (read from the body: its own
            // width follows `folded` at the header's end).
            readonly property bool folded: (atHeaderEnd || body.width - 32 < 100) && heldTabs.heldCount > 0
            objectName: "cart-held"
            parent: atHeaderEnd ? header : body
            // Placed by y alone: an anchor let go when the cart narrows leaves its last place
            // behind (below the header, under the lines, where a tap never reaches it).
            y: atHeaderEnd ? 6 : header.y + header.height
            // Beside the count, on its start side (its left, or its right when mirrored).
            x: !atHeaderEnd ? 16 : LayoutMirroring.enabled ? count.x + count.width + 8 : count.x - 8 - width
            width: atHeaderEnd ? Math.min(panel.width / 2, folded ? fold.implicitWidth : strip.contentWidth) : parent.width - 32
            readonly property real taken: shown && atHeaderEnd ? width + 8 : 0
            visible: shown
            height: visible ? 44 : 0
            HeldOrdersStrip {
                id: strip
                anchors.fill: parent
                visible: !held.folded
                tabs: heldTabs
                full: held.width >= 280 && panel.density === "full"
                onRenameLive: panel.renameLive()
            }
            HeldFoldButton {
                id: fold
                anchors.fill: parent
                visible: held.folded
                maxWidth: panel.width / 2
                compact: held.atHeaderEnd && header.titleRoom - fullWidth - 8 < shortTitleMetrics.advanceWidth + 0.5
                tabs: heldTabs
                onOpened: (tabId) => heldTabs.open(tabId)
                onRenameAsked: (tabId, live) => live ? panel.renameLive() : panel.renameHeld(tabId)
                onDiscardAsked: (tabId) => {
                    const row = heldTabs.listed().find(r => r.tabId === tabId)
                    if (row)
                        strip.discard(tabId, row.title, row.itemCount)
                }
            }
        }
        Item {
            id: heldGap
            anchors.top: header.bottom
            width: parent.width
            height: held.shown && !held.atHeaderEnd ? 44 : 0
        }
        // Nothing in the cart and no bill: the cart's glyph over the words.
        Column {
            objectName: "cart-empty"
            visible: panel.lineCount === 0 && panel.bill.present !== true
            anchors.centerIn: parent
            spacing: 12
            StateBadge {
                objectName: "cart-empty-glyph"
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: "cart"
            }
            Text {
                objectName: "cart-empty-text"
                anchors.horizontalCenter: parent.horizontalCenter
                text: Texts.revision >= 0 ? Texts.tr("order.cart_empty") : ""
                textFormat: Text.PlainText
                font: VeltoType.body
                color: Theme.textSecondary
            }
        }
        // An empty cart that is charged still offers pickup or dine in.
        Item {
            id: emptyFoot
            objectName: "cart-empty-foot"
            visible: panel.lineCount === 0 && panel.cta.isFire === false && panel.dineIn !== null
            anchors.bottom: parent.bottom
            width: parent.width
            height: visible ? emptyToggle.height + 32 : 0
            CartModeToggle {
                id: emptyToggle
                x: 16
                y: 16
                width: parent.width - 32
                flag: panel.dineIn
                glyphsOnly: panel.density === "icons"
            }
        }
        ListView {
            id: lines
            objectName: "cart-lines"
            anchors.top: heldGap.bottom
            anchors.bottom: panel.lineCount === 0 ? emptyFoot.top : footer.top
            width: parent.width
            clip: true
            // Scrolled with the head and foot when the panel is short.
            interactive: !panel.scrollsWhole
            model: panel.cart ? panel.cart.lines : null
            header: Column {
                width: lines.width
                OnTheBill {
                    width: lines.width
                    bill: panel.bill
                    currency: panel.currency
                    emptyRound: panel.lineCount === 0
                }
                DealRows {
                    width: lines.width
                    cart: panel.cart
                    currency: panel.currency
                }
            }
            footer: CartNotesBlock {
                width: lines.width
                notes: panel.notes
                onEdit: (kind) => panel.editNote(kind)
            }
            delegate: CartLineRow {
                id: lineRow
                width: lines.width
                currency: panel.currency
                onSetQty: (value) => panel.cart.setQtyOf(lineKey, value)
                onRemove: panel.cart.removeLine(lineKey)
                onEdit: panel.editLine(lineKey, line ? line.kind : "")
                editOnTap: panel.editOnTap
                selected: panel.selectedKey === lineKey
                onToggle: panel.tapLine(lineKey, line ? line.kind : "")
                // Selected, the line's tools open into the cart's view: the list follows the
                // line's height as they open.
                onSelectedChanged: if (selected) Qt.callLater(panel.revealRow, lineRow)
                onHeightChanged: if (selected) Qt.callLater(panel.revealRow, lineRow)
                onKitchen: panel.openKitchenSheet(line)
                onPrintChit: if (panel.notes !== null) panel.notes.printLine(lineKey)
                // Asked again with the line and whenever the order's state changes (a catalog read).
                recipeShows: panel.notes !== null && line !== null && panel.order !== null
                             && panel.order.isLoadingCatalog !== undefined && panel.notes.hasRecipe(lineKey)
                onPrintRecipe: if (panel.notes !== null) panel.notes.printRecipe(lineKey)
                staffShows: panel.order !== null && line !== null && panel.staffRevision >= 0 && panel.order.staffRevision >= 0
                            && panel.order.staffDrinkShows(panel.cart, lineKey, panel.cta.isFire === false)
                onStaffDrink: panel.openStaffDrink(lineKey, name)
            }
        }
        CartFooter {
            id: footer
            objectName: "cart-footer"
            visible: panel.lineCount > 0
            anchors.bottom: parent.bottom
            width: parent.width
            height: visible ? implicitHeight : 0
            cart: panel.cart
            cta: panel.cta
            currency: panel.currency
            notes: panel.notes
            dineIn: panel.dineIn
            glyphsOnly: panel.density === "icons"
            lineCount: panel.lineCount
            bill: panel.bill
            order: panel.order
            onAct: panel.act()
            onOpenTill: panel.openTill()
            onPark: panel.cart.park()
            onEditNote: (kind) => panel.editNote(kind)
        }
    }
    }
}
