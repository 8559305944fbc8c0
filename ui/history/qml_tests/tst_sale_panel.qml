import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.History

// The sale panel in the orders tab on the scripted core: the states of a sale (queued, voided,
// failed, refunded in full with its void kept) with what they block, the tax row before or after
// the total, two deals of one name, the pushed page on a phone, and buttons at least 44 high.
Item {
    id: root
    width: 1280
    height: 800

    readonly property int fnCan: scripted.fn.can
    readonly property int fnOrderCustomer: scripted.fn.orderCustomer
    readonly property int fnListOrderRefunds: scripted.fn.listOrderRefunds
    readonly property int fnTillOrders: scripted.fn.listTillOrderRows
    readonly property int fnOrderDetail: scripted.fn.orderDetail
    readonly property int fnSaleTaxInclusive: scripted.fn.saleTaxInclusive

    Component {
        id: screenC
        OrderHistoryScreen { shared: null; height: 800; ownTillId: "till-1" }
    }

    TestCase {
        name: "SalePanel"
        when: windowShown

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
            scripted.replyTo(fnTillOrders, scripted.tillOrderRows([
                { id: "paid", orderNumber: 1, subtotalMinor: 10000, taxMinor: 1227, totalMinor: 9000, status: "paid",
                  createdAt: "2026-03-01T10:00:00Z" },
                { id: "queued", orderNumber: 2, totalMinor: 900, status: "paid", unsynced: true,
                  createdAt: "2026-03-01T11:00:00Z" },
                { id: "voided", orderNumber: 3, totalMinor: 900, status: "voided", createdAt: "2026-03-01T12:00:00Z" },
                { id: "failed", orderNumber: 4, totalMinor: 900, status: "failed", createdAt: "2026-03-01T13:00:00Z" },
                { id: "refunded", orderNumber: 5, totalMinor: 900, status: "refunded", createdAt: "2026-03-01T14:00:00Z" }]))
        }
        function cleanup() {
            scripted.replyTo(fnOrderDetail, scripted.okUnit())
            scripted.replyTo(fnListOrderRefunds, scripted.okUnit())
            scripted.replyTo(fnSaleTaxInclusive, scripted.okBool(false))
            scripted.replyTo(fnCan, scripted.okBool(false))
            scripted.replyTo(fnOrderCustomer, scripted.customerFound({}))
        }

        function open(id, width) {
            const screen = createTemporaryObject(screenC, root, { width: width || 1280, shared: scripted.newSharedState() })
            tryCompare(findChild(screen, "orders-list"), "rowCount", 5)
            let row = null
            tryVerify(() => (row = findChild(screen, "orders-row-" + id)) !== null, 5000, "the row of " + id)
            mouseClick(row, 40, 32)
            compare(screen.history.selectedId, id)
            return screen
        }

        function test_states_data() {
            return [
                { tag: "paid", id: "paid", state: false, refund: true, void_: true, block: "" },
                { tag: "queued", id: "queued", state: true, refund: false, void_: false,
                  block: "history.void_cannot_queued" },
                { tag: "voided", id: "voided", state: true, refund: false, void_: false,
                  block: "history.void_cannot_voided", struck: true },
                { tag: "failed", id: "failed", state: true, refund: false, void_: false,
                  block: "history.void_cannot_failed" },
                { tag: "refunded in full", id: "refunded", state: false, refund: false, void_: true,
                  block: "history.refund_all", refunds: true },
            ]
        }
        function test_states(data) {
            if (data.refunds)
                scripted.replyTo(fnListOrderRefunds, scripted.orderRefunds({
                    orderId: data.id, refundedMinor: 900, refundableRemainingMinor: 0,
                    refunds: [{ amountMinor: 900, method: "cash", issuedByName: "Mona" }] }))
            const screen = open(data.id)
            const pane = findChild(screen, "orders-sale")
            verify(pane.visible)
            tryCompare(findChild(pane, "sale-refund"), "enabled", data.refund)
            compare(findChild(pane, "sale-void").enabled, data.void_)
            compare(findChild(pane, "sale-state").visible, data.state)
            const block = findChild(pane, "sale-block")
            // One text blocking both is written once.
            compare(block.text, data.block === "" ? "" : Texts.tr(data.block))
            compare(findChild(pane, "sale-total").struck, data.struck === true)
            compare(findChild(pane, "sale-refunds").visible, data.refunds === true)
            for (const name of ["sale-refund", "sale-void"])
                verify(findChild(pane, name).height >= 44, name + " at least 44 high")
        }

        function test_tax_row_data() {
            return [{ tag: "inclusive: after the total", inclusive: true },
                    { tag: "on top: before the total", inclusive: false }]
        }
        function test_tax_row(data) {
            scripted.replyTo(fnSaleTaxInclusive, scripted.okBool(data.inclusive))
            const pane = findChild(open("paid"), "orders-sale")
            const tax = findChild(pane, "sale-tax")
            const total = findChild(pane, "sale-total")
            verify(tax && total)
            tryVerify(() => (tax.y > total.y) === data.inclusive, 5000, "the tax row after the total when inclusive")
            compare(tax.label, Texts.tr(data.inclusive ? "history.vat_included" : "order.tax"))
        }

        function test_deals_of_one_name() {
            scripted.replyTo(fnOrderDetail, scripted.orderDetail({
                orderId: "paid", grossSubtotalMinor: 10000, subtotalMinor: 9650, taxMinor: 1227,
                lines: [{ name: "Tea", qty: 2, lineTotalMinor: 600 }],
                deals: [{ name: "Lunch", discountMinor: 100 }, { name: "Lunch", discountMinor: 250 }] }))
            const pane = findChild(open("paid"), "orders-sale")
            tryVerify(() => findChild(pane, "sale-deal-1-Lunch") !== null)
            compare(findChild(pane, "sale-deal-0-Lunch").amount, -100)
            compare(findChild(pane, "sale-deal-1-Lunch").amount, -250)
            verify(findChild(pane, "sale-line-0"), "the line shows")
        }

        function test_phone_pushes_the_sale() {
            const screen = open("paid", 390)
            compare(findChild(screen, "orders-sale").visible, false)
            const page = findChild(screen, "orders-sale-page")
            verify(page.visible)
            // The page takes the body's whole width, within the page's gutters.
            compare(findChild(screen, "orders-sale-pushed").width, findChild(screen, "orders-master").width)
            compare(findChild(screen, "orders-sale-pushed").width, 390 - 2 * 24)
            compare(findChild(findChild(screen, "orders-sale-pushed"), "sale-meta").visible, true)
            findChild(screen, "orders-sale-page-header").back()
            compare(screen.history.selectedId, "")
            verify(!page.visible)
        }

        // The customer row by the attach right: without a customer it shows only to a user who may
        // attach one, and a linked customer's remove tile only to that user.
        function test_customer_row_data() {
            return [
                { tag: "none, may attach", can: true, found: {}, shown: true, remove: false },
                { tag: "none, may not attach", can: false, found: {}, shown: false },
                { tag: "linked, may attach", can: true, found: { id: "c1", name: "Mona Adel" }, shown: true, remove: true },
                { tag: "linked, may not attach", can: false, found: { id: "c1", name: "Mona Adel" }, shown: true, remove: false },
            ]
        }
        function test_customer_row(data) {
            scripted.replyTo(fnCan, scripted.okBool(data.can))
            scripted.replyTo(fnOrderCustomer, scripted.customerFound(data.found))
            const pane = findChild(open("paid"), "orders-sale")
            const row = findChild(pane, "sale-customer")
            verify(row)
            tryCompare(row, "visible", data.shown)
            if (data.shown) {
                compare(row.hasAction, data.remove)
                // No remove tile at all where nothing can be removed, not even a disabled one.
                compare(row.actionLabel !== "", data.remove)
                compare(row.value, data.found.name ?? Texts.tr("customers.search_hint"))
                verify(row.height >= 44)
            }
        }
    }
}
