import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.History

// The void and refund sheets and the manager's PIN sheet over the scripted core, opened from the
// sale panel: the checks before any decision, a refusal kept in the sheet, a wrong PIN keeping the
// prompt, a dismissal sending nothing, a Cancel closing a sheet with nothing sent (and doing
// nothing while the act is under way), and a void that went through reading the history again.
Item {
    id: root
    width: 1280
    height: 800

    readonly property int fnApproveOrderAct: scripted.fn.approveOrderAct
    readonly property int fnDecideOrderAct: scripted.fn.decideOrderAct
    readonly property int fnTillOrders: scripted.fn.listTillOrderRows
    readonly property int fnRefundOrderLinesApproved: scripted.fn.refundOrderLinesApproved
    readonly property int fnVoidOrderApproved: scripted.fn.voidOrderApproved

    Component { id: shellC; VeltoShell { width: 1280; height: 800 } }
    Component { id: screenC; OrderHistoryScreen { shared: null; width: 1280; height: 800; ownTillId: "till-1" } }

    TestCase {
        name: "ActSheets"
        when: windowShown
        property var shell: null
        property var screen: null

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
            scripted.replyTo(fnTillOrders, scripted.tillOrderRows([
                { id: "s1", orderNumber: 12, totalMinor: 3000, status: "paid", paymentMethod: "cash",
                  createdAt: "2026-03-01T10:00:00Z" }]))
        }
        function init() {
            VeltoLocale.set("en")
            scripted.mark()
            scripted.replyTo(fnDecideOrderAct, scripted.actDecision("allow", ""))
            scripted.replyTo(fnVoidOrderApproved, scripted.okUnit())
            shell = createTemporaryObject(shellC, root)
            screen = createTemporaryObject(screenC, shell, { shared: scripted.newSharedState() })
            tryCompare(findChild(screen, "orders-list"), "rowCount", 1)
            let row = null
            tryVerify(() => (row = findChild(screen, "orders-row-s1")) !== null, 5000, "the row of s1")
            mouseClick(row, 40, 32)
            compare(screen.history.selectedId, "s1")
        }
        function cleanup() {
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
        // A chip answers a tap, a button a click.
        function press(item) {
            verify(item, "the control is there")
            if (item.tapped !== undefined)
                item.tapped()
            else
                item.clicked()
        }
        function openSheet(button) {
            findChild(findChild(screen, "orders-sale"), button).clicked()
            testClock.advance(1000)
            const sheet = find(shell, button === "sale-void" ? "void-sheet" : "refund-sheet")
            verify(sheet, "the sheet opened")
            return sheet
        }

        function test_a_void_checks_the_reason_before_asking_the_core_data() {
            return [{ tag: "no reason", reason: "", note: "", key: "history.reason_required" },
                    { tag: "other, blank note", reason: "other", note: "   ", key: "history.reason_note_required" }]
        }
        function test_a_void_checks_the_reason_before_asking_the_core(data) {
            const sheet = openSheet("sale-void")
            const decisions = scripted.calls(fnDecideOrderAct)
            if (data.reason !== "")
                press(find(sheet, "void-reason-" + data.reason))
            find(sheet, "void-note").edited(data.note)
            press(find(sheet, "void-confirm"))
            const banner = find(sheet, "void-error")
            verify(banner.visible)
            compare(banner.text, Texts.tr(data.key))
            compare(scripted.calls(fnDecideOrderAct), decisions)
            compare(scripted.calls(fnVoidOrderApproved), 0)
        }

        // The stock going back is said, not offered: a line in the sheet's words that says what
        // happens, and no control.
        function test_the_void_sheet_says_the_stock_goes_back_data() {
            return [{ tag: "en", language: "en" }, { tag: "ar", language: "ar" }]
        }
        function test_the_void_sheet_says_the_stock_goes_back(data) {
            VeltoLocale.set(data.language)
            const sheet = openSheet("sale-void")
            const stock = find(sheet, "void-stock")
            verify(stock, "the stock line is there")
            verify(stock.visible)
            compare(stock.text, Texts.tr("history.void_stock"))
            verify(stock.contentWidth > 0 && stock.contentWidth <= stock.width, "the line shows whole")
            compare(stock.tapped, undefined, "nothing to tap")
            VeltoLocale.set("en")
        }

        function test_a_void_that_went_through_reads_the_history_again() {
            const sheet = openSheet("sale-void")
            const reads = scripted.calls(fnTillOrders)
            press(find(sheet, "void-reason-mistake"))
            press(find(sheet, "void-confirm"))
            tryVerify(() => scripted.calls(fnVoidOrderApproved) === 1, 1000, "the void sent")
            compare(scripted.calls(fnVoidOrderApproved), 1)
            testClock.advance(1000)
            tryVerify(() => find(shell, "void-sheet") === null, 1000, "the sheet closed")
            tryVerify(() => scripted.calls(fnTillOrders) > reads, 1000, "the list read again")
        }

        // Each sheet's Cancel closes it with nothing sent; while the act is under way it does nothing.
        function test_cancel_closes_a_sheet_with_nothing_sent_data() {
            return [{ tag: "void", button: "sale-void", sheet: "void-sheet", prefix: "void" },
                    { tag: "refund", button: "sale-refund", sheet: "refund-sheet", prefix: "refund" }]
        }
        function test_cancel_closes_a_sheet_with_nothing_sent(data) {
            const sheet = openSheet(data.button)
            const decisions = scripted.calls(fnDecideOrderAct)
            const cancel = find(sheet, data.prefix + "-cancel")
            verify(cancel && cancel.visible, "the sheet has its Cancel")
            compare(cancel.label, Texts.tr("void.cancel"))
            press(cancel)
            testClock.advance(1000)
            tryVerify(() => find(shell, data.sheet) === null, 1000, "the sheet closed")
            verify(findChild(screen, "orders-sale").visible, "the sale's panel stays")
            compare(scripted.calls(fnDecideOrderAct), decisions)
            compare(scripted.calls(fnVoidOrderApproved), 0)
            compare(scripted.calls(fnRefundOrderLinesApproved), 0)
        }
        function test_cancel_does_nothing_while_the_void_is_under_way() {
            const sheet = openSheet("sale-void")
            press(find(sheet, "void-reason-mistake"))
            scripted.hold(true)
            press(find(sheet, "void-confirm"))
            tryVerify(() => sheet.form.busy, 1000, "the void under way")
            verify(!find(sheet, "void-cancel").enabled, "Cancel takes no tap while the void is sent")
            compare(find(shell, "void-sheet"), sheet)
            scripted.hold(false)
            tryVerify(() => scripted.calls(fnVoidOrderApproved) === 1, 1000, "the void sent")
            testClock.advance(1000)
            tryVerify(() => find(shell, "void-sheet") === null, 1000, "the sheet closed once it went through")
        }

        function test_a_wrong_pin_keeps_the_prompt_and_a_dismissal_sends_nothing() {
            scripted.replyTo(fnDecideOrderAct, scripted.actDecision("needs_approval", "A manager must approve this."))
            scripted.replyTo(fnApproveOrderAct, scripted.failed(CoreErrors.Forbidden, "PIN not recognized."))
            const sheet = openSheet("sale-void")
            press(find(sheet, "void-reason-mistake"))
            press(find(sheet, "void-confirm"))
            testClock.advance(1000)
            const pin = find(shell, "manager-pin-sheet")
            verify(pin, "the PIN sheet opened over the void sheet")
            find(pin, "manager-pin").text = "9999"
            // Where the field and the buttons stand: the refusal moves none of them.
            const tops = () => ["manager-pin", "manager-pin-approve", "manager-pin-cancel"]
                .map(name => Math.round(find(pin, name).mapToItem(null, 0, 0).y))
            const before = tops()
            press(find(pin, "manager-pin-approve"))
            tryVerify(() => find(pin, "manager-pin-error").visible, 1000, "the refusal shows")
            testClock.advance(1000)
            compare(tops(), before)
            compare(find(shell, "manager-pin-sheet"), pin)
            compare(scripted.calls(fnApproveOrderAct), 1)
            press(find(pin, "manager-pin-cancel"))
            testClock.advance(1000)
            tryVerify(() => find(shell, "manager-pin-sheet") === null, 1000, "the PIN sheet closed")
            verify(find(shell, "void-sheet"), "back on the void sheet")
            compare(scripted.calls(fnVoidOrderApproved), 0)
        }
    }
}
