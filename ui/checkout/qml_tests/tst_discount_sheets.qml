import QtQuick
import QtTest
import Velto.Checkout
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame

// The cart discount sheet and the manager's approval sheet over the scripted core, by object name:
// the kinds offered, a percent shown and read back, empty or zero values calling nothing, and a
// manager's PIN (4 to 6 digits, one call, a refusal's own text) whose approval goes with the discount.
Item {
    id: root
    width: 1280
    height: 800

    readonly property int fnApplyDiscount: scripted.fn.applyDiscount
    readonly property int fnApproveDiscount: scripted.fn.approveDiscount
    readonly property int fnCan: scripted.fn.can
    readonly property int fnCanAskManager: scripted.fn.canAskManager
    readonly property int fnCartDiscount: scripted.fn.cartDiscount
    readonly property int fnDecideDiscount: scripted.fn.decideDiscount
    readonly property int fnListDiscounts: scripted.fn.listDiscounts

    property CartDiscountSheet current: null
    property var answer: null

    Component { id: shellC; VeltoShell { width: 1280; height: 800 } }
    Component { id: sheetC; CartDiscountSheet { shared: scripted.newSharedState() } }
    Component { id: viewC; CartDiscountSheetView { sheet: root.current } }

    TestCase {
        name: "DiscountSheets"
        when: windowShown
        property var shell: null
        property int base: 0

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        function init() {
            VeltoLocale.set("en")
            scripted.mark()
            base = scripted.callLog().length
            scripted.lateFor(fnApproveDiscount, false)
            scripted.replyTo(fnCan, scripted.okBool(true))
            scripted.replyTo(fnCanAskManager, scripted.okBool(false))
            scripted.replyTo(fnCartDiscount, scripted.cartDiscount({ kind: "" }))
            scripted.replyTo(fnListDiscounts, scripted.discounts([
                { id: "p10", name: "Happy hour", dtype: "percentage", value: 0.1, isActive: true },
                { id: "old", name: "Old", dtype: "fixed", value: 100, isActive: false }]))
            scripted.replyTo(fnDecideDiscount, scripted.actDecision("allow", ""))
            scripted.replyTo(fnApplyDiscount, scripted.okUnit())
            scripted.replyTo(fnApproveDiscount, scripted.approval("ap-9"))
            shell = createTemporaryObject(shellC, root)
        }
        function cleanup() {
            for (const call of scripted.pendingCalls())
                scripted.releaseCall(call)
            while (shell.overlays.topEntry)
                shell.overlays.topEntry.remove(undefined)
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
            return null
        }
        function callsOf(name) { return scripted.callLog().slice(base).filter(c => c.name === name) }
        function openSheet() {
            const d = createTemporaryObject(sheetC, root)
            d.opened.connect(() => {
                root.current = d
                root.answer = Overlays.showVeltoSheet(shell, viewC, { size: "hug", maxWidth: 540 })
            })
            d.open()
            tryVerify(() => find(shell, "discount-sheet") !== null, 1000, "the sheet opened")
            testClock.advance(1000)
            return find(shell, "discount-sheet")
        }
        function typeInto(field, text) {
            field.input.forceActiveFocus()
            for (const ch of text)
                keyClick(ch)
        }

        function test_offered_kinds_data() {
            return [{ tag: "all allowed", can: true, ask: false,
                      chips: ["preset", "manual_amount", "manual_percent"], apply: false },
                    { tag: "a manager for each", can: false, ask: true,
                      chips: ["preset", "manual_amount", "manual_percent"], apply: false },
                    { tag: "none", can: false, ask: false, chips: [], apply: false }]
        }
        function test_offered_kinds(data) {
            scripted.replyTo(fnCan, scripted.okBool(data.can))
            scripted.replyTo(fnCanAskManager, scripted.okBool(data.ask))
            const sheet = openSheet()
            for (const k of ["preset", "manual_amount", "manual_percent"])
                compare(find(sheet, "discount-kind-" + k) !== null && find(sheet, "discount-kinds").visible,
                        data.chips.indexOf(k) >= 0, k)
            compare(root.current.kinds, data.chips)
            compare(find(sheet, "discount-none-allowed").visible, data.chips.length === 0)
            compare(find(sheet, "discount-apply").visible, data.apply)
            // The inactive preset is not offered.
            compare(find(sheet, "discount-preset-old"), null)
            compare(find(sheet, "discount-presets").visible, data.chips.length > 0)
        }

        function test_a_cart_percent_opens_on_its_text() {
            scripted.replyTo(fnCartDiscount, scripted.cartDiscount({ kind: "manual_percent", percentBps: 1205,
                                                                     approvalText: "Mona" }))
            const sheet = openSheet()
            compare(root.current.kind, "manual_percent")
            compare(find(sheet, "discount-percent").text, "12.05")
            verify(find(sheet, "discount-approved-by").visible)
            verify(find(sheet, "discount-clear").visible)
        }

        function test_typed_percent_data() {
            return [{ tag: "12.5", text: "12.5", bps: 1250 }, { tag: "7.25", text: "7.25", bps: 725 },
                    { tag: "0.004", text: "0.004", bps: 0 }, { tag: "0", text: "0", bps: 0 },
                    { tag: "empty", text: "", bps: 0 }]
        }
        function test_typed_percent(data) {
            const sheet = openSheet()
            find(sheet, "discount-kind-manual_percent").tapped()
            find(sheet, "discount-percent").text = data.text
            find(sheet, "discount-apply").clicked()
            testClock.advance(100)
            if (data.bps === 0) {
                compare(callsOf("decide_discount").length, 0)
                compare(callsOf("apply_discount").length, 0)
                return
            }
            tryVerify(() => callsOf("apply_discount").length === 1, 1000, "applied")
            compare(callsOf("decide_discount")[0].args[4], data.bps)
            compare(callsOf("apply_discount")[0].args[4], data.bps)
            testClock.advance(1000)
            tryVerify(() => find(shell, "discount-sheet") === null, 1000, "the sheet closed")
        }

        function test_a_managers_pin_goes_with_the_discount() {
            scripted.replyTo(fnDecideDiscount, scripted.actDecision("needs_approval", "Over your limit"))
            const sheet = openSheet()
            find(sheet, "discount-kind-manual_percent").tapped()
            find(sheet, "discount-percent").text = "15"
            find(sheet, "discount-apply").clicked()
            testClock.advance(1000)
            const pinSheet = find(shell, "manager-pin-sheet")
            verify(pinSheet, "the PIN sheet opened")
            compare(find(pinSheet, "manager-pin-reason").text, "Over your limit")
            verify(pinSheet.width <= 420)
            const pin = find(pinSheet, "manager-pin")
            const approve = find(pinSheet, "manager-pin-approve")

            // Three digits call nothing.
            typeInto(pin, "123")
            approve.clicked()
            compare(callsOf("approve_discount").length, 0)
            // A seventh digit is not taken.
            typeInto(pin, "4567")
            compare(pin.text, "123456")

            // A refusal: the core's own text, the field emptied and free again.
            scripted.replyTo(fnApproveDiscount, scripted.forbidden("approval", "You can't approve your own request."))
            approve.clicked()
            tryVerify(() => find(pinSheet, "manager-pin-error").visible, 1000, "the refusal shows")
            compare(find(pinSheet, "manager-pin-error").text, "You can't approve your own request.")
            compare(pin.text, "")
            verify(pin.enabled)
            compare(callsOf("approve_discount")[0].args[0], "123456")
            compare(callsOf("apply_discount").length, 0)

            // Two quick taps: one call, and the approval goes with the discount.
            scripted.replyTo(fnApproveDiscount, scripted.approval("ap-9"))
            scripted.lateFor(fnApproveDiscount, true)
            typeInto(pin, "4321")
            approve.clicked()
            approve.clicked()
            compare(callsOf("approve_discount").length, 2)
            compare(callsOf("approve_discount")[1].args[0], "4321")
            scripted.lateFor(fnApproveDiscount, false)
            for (const call of scripted.pendingCalls())
                scripted.releaseCall(call)
            tryVerify(() => callsOf("apply_discount").length === 1, 1000, "applied")
            compare(callsOf("apply_discount")[0].args[5].id, "ap-9")
            testClock.advance(1000)
            tryVerify(() => find(shell, "manager-pin-sheet") === null, 1000, "the PIN sheet closed")
            tryVerify(() => find(shell, "discount-sheet") === null, 1000, "the discount sheet closed")
        }

        function test_pin_lengths_data() {
            return [{ tag: "4", pin: "1234" }, { tag: "5", pin: "12345" }, { tag: "6", pin: "123456" }]
        }
        function test_pin_lengths(data) {
            scripted.replyTo(fnDecideDiscount, scripted.actDecision("needs_approval", "Over"))
            const sheet = openSheet()
            find(sheet, "discount-preset-p10").tapped()
            testClock.advance(1000)
            const pinSheet = find(shell, "manager-pin-sheet")
            typeInto(find(pinSheet, "manager-pin"), data.pin)
            keyClick(Qt.Key_Return)
            tryVerify(() => callsOf("approve_discount").length === 1, 1000, "sent")
            compare(callsOf("approve_discount")[0].args[0], data.pin)
            compare(callsOf("approve_discount")[0].args[3], "p10")
        }
    }
}
