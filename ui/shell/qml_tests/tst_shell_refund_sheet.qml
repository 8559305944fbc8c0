import QtQuick
import QtTest
import Velto.DesignSystem
import Velto.Shell

// The refund sheet as a teller reaches it: the shell's orders tab, the sale's row, its refund
// button. The header names the sale and its total and, once part of it was given back, what is
// left; the amount starts at nothing, and an item picked sets it to what the guest paid for it.
Item {
    id: root
    width: 1280
    height: 800

    readonly property int fnFormatMoney: 132
    readonly property int fnListOrderRefunds: 174
    readonly property int fnTillOrders: 178
    readonly property int fnRefundableLines: 238

    Component {
        id: frameC
        VeltoShell {
            anchors.fill: parent
            property alias model: shellModel
            OutboxNotifier { id: outboxNotifier }
            RoleShell {
                anchors.fill: parent
                model: RoleShellNotifier { id: shellModel }
                outbox: outboxNotifier
            }
        }
    }

    TestCase {
        name: "ShellRefundSheet"
        when: windowShown
        property var frame: null

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
            scripted.replyTo(fnTillOrders, scripted.tillOrders([
                { id: "s1", orderNumber: 12, totalMinor: 9000, status: "completed", paymentMethod: "cash",
                  createdAt: "2026-03-01T10:00:00Z" }]))
            scripted.replyTo(fnFormatMoney, scripted.okText("EGP 90.00"))
            // Two espressos of a sale 10 % off: each paid 40.50.
            scripted.replyTo(fnRefundableLines, scripted.refundableLines([
                { orderItemId: "l1", name: "Espresso", quantity: 2, refundableQuantity: 2, unitAmountMinor: 4050 }]))
        }
        function init() {
            Motion.setChoice("reduced")
            VeltoLocale.set("en")
        }
        function cleanup() {
            if (frame) {
                while (frame.overlays.topEntry)
                    frame.overlays.topEntry.remove(undefined)
            }
            scripted.lateFor(fnListOrderRefunds, false)
            testClock.advance(600)
            frame = null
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
        function shown(name, within) {
            const item = find(within || frame, name)
            return item !== null && item.visible ? item : null
        }

        function test_the_header_names_the_sale_and_the_amount_starts_at_nothing_data() {
            return [{ tag: "nothing given back yet", remaining: 9000, left: false, late: false },
                    { tag: "part given back", remaining: 4950, left: true, late: false },
                    // The sheet opened before the sale's refunds were read: what is left comes with them.
                    { tag: "part given back, read after the sheet opened", remaining: 4950, left: true, late: true }]
        }
        function test_the_header_names_the_sale_and_the_amount_starts_at_nothing(data) {
            const given = data.left ? [{ id: "r1", amountMinor: 9000 - data.remaining, method: "cash", issuedByName: "Mona" }] : []
            scripted.replyTo(fnListOrderRefunds, scripted.orderRefunds({
                orderId: "s1", orderStatus: "completed", orderTotalMinor: 9000,
                refundedMinor: 9000 - data.remaining, refundableRemainingMinor: data.remaining, refunds: given }))
            scripted.lateFor(fnListOrderRefunds, data.late)
            frame = createTemporaryObject(frameC, root)
            frame.model.shared = scripted.newSharedState()
            frame.model.teller = true
            frame.model.hasOwnOpenTill = true
            wait(0)
            const tab = frame.model.barTabs.indexOf("orders")
            verify(tab >= 0, "the teller's rail has the orders tab")
            mouseClick(find(frame, "rail-tab-" + tab))
            compare(frame.model.activeTab, "orders")
            let row = null
            tryVerify(() => (row = shown("orders-row-s1")) !== null, 5000, "the sale is listed")
            mouseClick(row, 40, 32)
            if (data.left && !data.late)
                tryVerify(() => shown("sale-refunds") !== null, 5000, "the sale lists what was given back")
            let refund = null
            tryVerify(() => (refund = shown("sale-refund")) !== null && refund.enabled, 5000, "the sale offers a refund")
            mouseClick(refund)
            testClock.advance(1000)
            let sheet = null
            tryVerify(() => (sheet = shown("refund-sheet")) !== null, 5000, "the refund sheet opened")

            const header = find(sheet, "refund-header")
            compare(header.title, Texts.tr("history.refund_sale"))
            const parts = [find(frame, "sale-header").title, "EGP 90.00"]
            if (data.late) {
                compare(header.subtitle, parts.join(" \u00B7 "), "nothing is said of what is left before it is known")
                for (const call of scripted.pendingCalls())
                    verify(scripted.releaseCall(call))
            }
            if (data.left)
                parts.push(Texts.tr("history.refund_left").replace("{amount}", "EGP 90.00"))
            tryCompare(header, "subtitle", parts.join(" \u00B7 "))
            verify(find(sheet, "refund-why-header").visible, "the reason has its header")

            const amount = find(sheet, "refund-amount")
            compare(amount.value, 0, "nothing is filled in before an item or an amount is chosen")
            let step = null
            tryVerify(() => (step = shown("refund-step-l1", sheet)) !== null, 5000, "the sale's line is offered")
            verify(shown("refund-items-hint", sheet), "the items come with their hint")
            mouseClick(find(step, "stepper-plus"))
            tryCompare(amount, "value", 4050)
        }
    }
}
