import QtQuick
import QtTest
import Velto.DesignSystem
import Velto.Shell

// The refund sheet as a teller reaches it: the shell's orders tab, the sale's row, its refund
// button. The header names the sale and its total and, once part of it was given back, what is
// left; the amount starts at what is left to refund, an item picked sets it to what the guest paid
// for it, and taking the item off again sets it back. The core words each amount as its own.
Item {
    id: root
    width: 1280
    height: 800

    readonly property int fnCurrentSession: scripted.fn.currentSession
    readonly property int fnFormatMoney: scripted.fn.formatMoney
    readonly property int fnListOrderRefunds: scripted.fn.listOrderRefunds
    readonly property int fnTillOrders: scripted.fn.listTillOrderRows
    readonly property int fnRefundableLines: scripted.fn.refundableLineShares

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
            scripted.replyTo(fnTillOrders, scripted.tillOrderRows([
                { id: "s1", orderNumber: 12, totalMinor: 9000, status: "completed", paymentMethod: "cash",
                  createdAt: "2026-03-01T10:00:00Z" }]))
            // Mona signed in, in pounds: each amount worded as the core words it.
            scripted.replyTo(fnCurrentSession, scripted.session("Mona"))
            for (const [minor, text] of [[9000, "EGP 90.00"], [4950, "EGP 49.50"], [4050, "EGP 40.50"]])
                scripted.moneyText(minor, "EGP", text)
            // Two large espressos of a sale 10 % off: each paid 40.50; a water given back before.
            scripted.replyTo(fnRefundableLines, scripted.refundableLineShares([
                { orderItemId: "l1", name: "Espresso", sizeLabel: "Large", quantity: 2, refundableQuantity: 2,
                  unitAmountMinor: 4050, leftAmountMinor: 8100 },
                { orderItemId: "l2", name: "Water", quantity: 1, refundableQuantity: 0, unitAmountMinor: 900,
                  leftAmountMinor: 0 }]))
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

        function test_the_header_names_the_sale_and_the_amount_starts_at_what_is_left_data() {
            return [{ tag: "nothing given back yet", remaining: 9000, left: false, late: false },
                    { tag: "part given back", remaining: 4950, left: true, late: false },
                    // The sheet opened before the sale's refunds were read: what is left comes with them.
                    { tag: "part given back, read after the sheet opened", remaining: 4950, left: true, late: true }]
        }
        function test_the_header_names_the_sale_and_the_amount_starts_at_what_is_left(data) {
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
                parts.push(Texts.tr("history.refund_left").replace("{amount}", "EGP 49.50"))
            tryCompare(header, "subtitle", parts.join(" \u00B7 "))
            verify(find(sheet, "refund-why-header").visible, "the reason has its header")

            const amount = find(sheet, "refund-amount")
            const basis = find(sheet, "refund-amount-basis")
            const start = data.left ? "history.refund_amount_left" : "history.refund_amount_whole"
            tryCompare(amount, "value", data.remaining, 5000, "the amount starts at what is left to refund")
            compare(basis.text, Texts.tr(start))
            let step = null
            tryVerify(() => (step = shown("refund-step-l1", sheet)) !== null, 5000, "the sale's line is offered")
            verify(shown("refund-items-hint", sheet), "the items come with their hint")
            const line = find(sheet, "refund-line-l1")
            compare(find(line, "row-title").text, "Espresso \u00B7 Large \u00B7 \u20662\u00D7\u2069")
            compare(line.muted, false)
            compare(line.selected, false)
            compare(find(sheet, "refund-line-l2").muted, true, "the water given back is muted")
            mouseClick(find(step, "stepper-plus"))
            tryCompare(amount, "value", 4050)
            compare(basis.text, Texts.tr("history.refund_amount_items"))
            compare(line.selected, true, "the picked line's radio is on")
            mouseClick(find(step, "stepper-minus"))
            tryCompare(amount, "value", data.remaining, 5000, "no item chosen: back to what is left")
            compare(basis.text, Texts.tr(start))
            compare(line.selected, false)
            compare(find(sheet, "refund-note").hint, Texts.tr("void.note"))
        }
    }
}
