import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Order

// The combo sheet on the scripted core, by object name: a pick replaces the other in a slot of
// one, the save button carries the quote's first need while it needs a choice, and a complete
// quote lets it save.
Item {
    id: root
    width: 390
    height: 844

    readonly property var fn: ({ can: scripted.fn.can, cartLines: scripted.fn.cartLines, cartTotals: scripted.fn.cartTotals, cartView: scripted.fn.cartView, comboDetail: scripted.fn.comboDetail, comboNewDraft: scripted.fn.comboNewDraft,
                                 comboQuote: scripted.fn.comboQuote, currentSession: scripted.fn.currentSession })

    Component { id: orderC; OrderNotifier {} }
    Component { id: openerC; ComboSheetOpener {} }
    Component { id: sheetC; ComboSheetView { width: 390; height: 760 } }

    TestCase {
        name: "OrderComboSheet"
        when: windowShown

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        function init() {
            scripted.mark()
            scripted.replyTo(fn.currentSession, scripted.session("Sara"))
            scripted.replyTo(fn.can, scripted.okBool(true))
            scripted.replyTo(fn.cartView, scripted.cartView({ lines: [], totals: { itemCount: 0, subtotalMinor: 0 } }))
            scripted.replyTo(fn.comboDetail, scripted.comboDetail({ id: "meal", name: "Meal", priceMinor: 9000,
                slots: [{ id: "drink", min: 1, max: 1, choices: ["cola", "water"] }] }))
            scripted.replyTo(fn.comboNewDraft, scripted.comboDetail({}))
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

        function test_a_pick_replaces_the_other_and_the_button_follows_the_quote() {
            scripted.replyTo(fn.comboQuote, scripted.comboQuote({ totalMinor: 9000, valid: false,
                code: "COMBO_PICK_CHOICE_REQUIRED", needs: [{ slot: "drink", item: "cola", message: "Cola: pick a size" }] }))
            const order = createTemporaryObject(orderC, root)
            order.shared = scripted.newSharedState()
            const opener = createTemporaryObject(openerC, root, { order: order })
            let sheet = null
            opener.sheetReady.connect(s => { sheet = s })
            opener.open("meal", null)
            verify(sheet !== null)
            const view = createTemporaryObject(sheetC, root, { order: order, sheet: sheet })
            tryVerify(() => find(view, "choice-drink-cola") !== null)
            mouseClick(find(view, "choice-drink-cola"))
            mouseClick(find(view, "choice-drink-water"))
            tryVerify(() => find(view, "choice-drink-water").selected)
            verify(!find(view, "choice-drink-cola").selected)
            const save = find(view, "combo-save")
            tryCompare(save, "label", "Cola: pick a size")
            verify(!save.enabled)
            scripted.replyTo(fn.comboQuote, scripted.comboQuote({ totalMinor: 9500, valid: true }))
            mouseClick(find(view, "choice-drink-cola"))
            tryCompare(save, "label", "combo.add")
            verify(save.enabled)
            compare(find(view, "combo-total").minor, 9500)
            tryVerify(() => find(view, "choice-drink-cola").height >= 56)
            compare(find(view, "combo-close").width, 32)
        }

        // On a phone a pick's need is too long for the button's one line: it wraps, never cut,
        // and the short label keeps the one line and the usual height.
        function test_a_long_need_wraps_on_the_save_button() {
            scripted.replyTo(fn.comboQuote, scripted.comboQuote({ totalMinor: 9000, valid: false,
                code: "COMBO_PICK_CHOICE_REQUIRED", needs: [{ slot: "drink", item: "cola", message: "Caffè Latte: choose a milk" }] }))
            const order = createTemporaryObject(orderC, root)
            order.shared = scripted.newSharedState()
            const opener = createTemporaryObject(openerC, root, { order: order })
            let sheet = null
            opener.sheetReady.connect(s => { sheet = s })
            opener.open("meal", null)
            const view = createTemporaryObject(sheetC, root, { order: order, sheet: sheet })
            tryVerify(() => find(view, "choice-drink-cola") !== null)
            mouseClick(find(view, "choice-drink-cola"))
            const save = find(view, "combo-save")
            tryCompare(save, "label", "Caffè Latte: choose a milk")
            const label = find(save, "button-label")
            tryCompare(label, "lineCount", 2)
            verify(!label.truncated, "the need is whole")
            tryVerify(() => save.height >= label.height + 16, 5000, "the button holds both lines")
            tryVerify(() => save.y + save.height <= view.height, 5000, "the button stays inside the sheet")
            scripted.replyTo(fn.comboQuote, scripted.comboQuote({ totalMinor: 9500, valid: true }))
            mouseClick(find(view, "choice-drink-water"))
            tryCompare(save, "label", "combo.add")
            tryCompare(label, "lineCount", 1)
            tryCompare(save, "height", 56)
        }

        function test_a_pick_shows_its_sizes_its_need_and_a_way_to_customise() {
            scripted.replyTo(fn.comboDetail, scripted.comboDetail({ id: "meal", name: "Meal", priceMinor: 9000,
                slots: [{ id: "drink", min: 1, max: 1, rule: "Pick 1",
                          choices: [{ id: "latte", hasOptions: true, defaultSize: "R",
                                      sizes: [{ label: "R", isDefault: true }, { label: "L", surcharge: 500 }] },
                                    { id: "water" }, { id: "juice", available: false, reason: "Sold out" }] },
                        { id: "side", min: 0, max: 1, choices: [] }] }))
            scripted.replyTo(fn.comboQuote, scripted.comboQuote({ totalMinor: 9000, valid: false,
                code: "COMBO_PICK_CHOICE_REQUIRED", needs: [{ slot: "drink", item: "latte", message: "Latte: choose a milk" }] }))
            const order = createTemporaryObject(orderC, root)
            order.shared = scripted.newSharedState()
            const opener = createTemporaryObject(openerC, root, { order: order })
            let sheet = null
            opener.sheetReady.connect(s => { sheet = s })
            opener.open("meal", null)
            const view = createTemporaryObject(sheetC, root, { order: order, sheet: sheet })
            tryVerify(() => find(view, "choice-drink-latte") !== null)
            compare(find(view, "group-subtitle-drink").text, "Pick 1")
            verify(!find(view, "choice-drink-juice").enabled)
            compare(find(view, "choice-drink-juice").Accessible.name, "juice, Sold out")
            // A choice without sizes or options shows no details.
            mouseClick(find(view, "choice-drink-water"))
            wait(0)
            verify(find(view, "pick-drink-water") === null)
            mouseClick(find(view, "choice-drink-latte"))
            tryVerify(() => find(view, "pick-drink-latte") !== null)
            const regular = find(view, "size-latte-R")
            verify(regular.selected, "the default size while the pick names none")
            compare(regular.label, "\u2068R\u2069  combo.included")
            verify(find(view, "size-latte-L").label.startsWith("\u2068L\u2069  +"))
            tryVerify(() => find(view, "need-drink-latte") !== null && find(view, "need-drink-latte").visible)
            compare(find(view, "need-drink-latte").label, "Latte: choose a milk")
            compare(find(view, "customise-latte").variant, "primary")
            mouseClick(find(view, "size-latte-L"))
            tryVerify(() => find(view, "size-latte-L").selected)
            tryVerify(() => find(view, "size-latte-L").height >= 56)
            // The slots are the item sheet's group cards: a required slot opens with its chip turned
            // to done by the pick; an optional one stays shut with its summary, and one without
            // choices says so even shut.
            verify(find(view, "required-drink-ok").visible)
            verify(find(view, "slot-side").expanded === false)
            compare(find(view, "group-summary-side").text, "order.none_chosen")
            verify(find(view, "nothing-side").visible)
            compare(find(view, "combo-close").height, 32)
        }

        // A combo longer than the sheet: what lies below the fold comes after the first frame,
        // each part laid out under the one before (none over a card, taking its taps), the note
        // last; the body scrolls to the end of all of them.
        function test_a_long_combo_lays_its_parts_out_in_order() {
            const slots = []
            for (let i = 0; i < 5; ++i)
                slots.push({ id: "s" + i, min: 1, max: 1, choices: ["a" + i, "b" + i, "c" + i, "d" + i] })
            scripted.replyTo(fn.comboDetail, scripted.comboDetail({ id: "meal", name: "Meal", priceMinor: 9000, slots: slots }))
            scripted.replyTo(fn.comboQuote, scripted.comboQuote({ totalMinor: 9000, valid: true }))
            const order = createTemporaryObject(orderC, root)
            order.shared = scripted.newSharedState()
            const opener = createTemporaryObject(openerC, root, { order: order })
            let sheet = null
            opener.sheetReady.connect(s => { sheet = s })
            opener.open("meal", null)
            const view = createTemporaryObject(sheetC, root, { order: order, sheet: sheet })
            tryVerify(() => find(view, "combo-note") !== null)
            const body = find(view, "combo-body")
            body.contentY = body.contentHeight - body.height
            wait(0)
            let below = 0
            for (let i = 0; i < 5; ++i) {
                const card = find(view, "slot-s" + i)
                const top = card.mapToItem(body.contentItem, 0, 0).y
                verify(top >= below, "slot " + i + " lies under the part before it")
                below = top + card.height
            }
            const note = find(view, "combo-note")
            verify(note.mapToItem(body.contentItem, 0, 0).y >= below, "the note comes last")
            verify(body.contentHeight >= note.mapToItem(body.contentItem, 0, 0).y + note.height)
            body.contentY = 0
            wait(0)
            mouseClick(find(view, "choice-s0-b0"))
            tryVerify(() => find(view, "choice-s0-b0").selected)
        }
    }
}
