import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Queue

// The read-only details of a bill and of an online order: which rows and chips show for which
// record.
Item {
    id: root
    width: 600
    height: 1200

    readonly property int fnCustomerById: scripted.fn.customerById

    Component { id: ticketC; TicketDetails { shared: null; width: 440 } }
    Component { id: deliveryC; DeliveryDetails { shared: null; width: 440 } }

    TestCase {
        name: "QueueDetails"
        when: windowShown

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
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
        function totalsOf(item) {
            const out = []
            for (let i = 0; find(item, "order-totals-row-" + i) !== null; ++i)
                out.push(find(item, "order-totals-row-" + i).modelData.label)
            return out
        }

        function test_bill_rows_and_chips_data() {
            return [
                { tag: "no priced bill: the subtotal alone", ticket: { status: "open", subtotal: 1200 },
                  rows: [], totalLabel: "order.subtotal", context: 0, queued: false },
                { tag: "tax inclusive", ticket: { status: "open", unsynced: true, openedByName: "Ali", guestCount: 2,
                  bill: { subtotal: 1000, discount: 100, serviceCharge: 0, tax: 120, total: 900, taxInclusive: true } },
                  table: "T4", rows: ["order.subtotal", "order.discount", "charge.vat_included"],
                  totalLabel: "order.total", context: 3, queued: true },
                { tag: "tax on top, none of it zero", ticket: { status: "open", customerName: "Mona",
                  bill: { subtotal: 1000, discount: 0, serviceCharge: 100, tax: 0, total: 1100, taxInclusive: false } },
                  rows: ["order.subtotal", "order.service_charge"], totalLabel: "order.total", context: 1, queued: false },
            ]
        }
        function test_bill_rows_and_chips(data) {
            const d = createTemporaryObject(ticketC, root, { ticket: data.ticket, tableLabel: data.table ?? "" })
            compare(totalsOf(d), data.rows)
            compare(find(d, "order-totals").totalLabel, data.totalLabel)
            compare(find(d, "ticket-details-context").visible, data.context > 0)
            compare(d.context.length, data.context)
            compare(find(d, "ticket-details-queued").visible, data.queued)
            compare(find(d, "ticket-details-title").text, "waiter.ticket")
        }

        // The customer linked to a bill or an online order: a row of its own (the bill's guest chip
        // then stays out; an order placed by someone else names them too), none when the core knows
        // no such customer or none is linked.
        function test_linked_customer_data() {
            return [
                { tag: "bill, linked", bill: true, record: { status: "open", customerName: "Mona", customerId: "c1" },
                  found: { id: "c1", name: "Mona Adel", isMember: true }, shown: true, line: "Mona Adel", context: 0 },
                { tag: "bill, the customer gone", bill: true, record: { status: "open", customerName: "Mona", customerId: "c1" },
                  found: {}, shown: false, context: 1 },
                { tag: "bill, none linked", bill: true, record: { status: "open", customerName: "Mona" },
                  found: { id: "c1", name: "Mona Adel" }, shown: false, context: 1 },
                { tag: "order by the customer", bill: false, record: { status: "received", customerName: "Mona Adel", customerId: "c1" },
                  found: { id: "c1", name: "Mona Adel" }, shown: true, line: "Mona Adel" },
                { tag: "order by someone else", bill: false, record: { status: "received", customerName: "Omar", customerId: "c1" },
                  found: { id: "c1", name: "Mona Adel" }, shown: true, line: "customers.ordered_by_for" },
                { tag: "order, none linked", bill: false, record: { status: "received", customerName: "Omar" },
                  found: { id: "c1", name: "Mona Adel" }, shown: false },
            ]
        }
        function test_linked_customer(data) {
            scripted.replyTo(fnCustomerById, scripted.customerFound(data.found))
            const shared = scripted.newSharedState()
            const d = data.bill ? createTemporaryObject(ticketC, root, { ticket: data.record, shared: shared })
                                : createTemporaryObject(deliveryC, root, { order: data.record, shared: shared })
            const row = find(d, data.bill ? "ticket-details-customer" : "delivery-details-linked")
            verify(row)
            compare(row.visible, data.shown)
            if (data.shown) {
                verify(row.height >= 32)
                compare(find(row, "linked-customer-line").text, data.line)
            }
            if (data.context !== undefined)
                compare(d.context.length, data.context)
        }

        function test_order_rows_and_cards_data() {
            return [
                { tag: "a discount, no fee", order: { status: "confirmed", subtotalMinor: 3000, discountMinor: 500, totalMinor: 2500 },
                  rows: ["order.subtotal", "order.discount"], where: false, note: false },
                { tag: "a fee and a payment label only", order: { status: "ready", subtotalMinor: 3000, deliveryFeeMinor: 300,
                  paymentLabel: "Cash", deliveryNotes: "Ring twice" },
                  rows: ["order.subtotal", "receipt.delivery_fee"], where: true, note: true },
            ]
        }
        function test_order_rows_and_cards(data) {
            const d = createTemporaryObject(deliveryC, root, { order: data.order })
            compare(totalsOf(d), data.rows)
            compare(find(d, "delivery-details-where").visible, data.where)
            compare(find(d, "delivery-details-note").visible, data.note)
            compare(find(d, "delivery-details-title").text, "delivery.title")
            // The details show "confirmed" in the accent tone (the list shows it neutral).
            compare(find(d, "delivery-details-status").tone, data.order.status === "ready" ? "success" : "accent")
            if (data.order.discountMinor)
                compare(find(d, "order-totals-row-1").modelData.amount, VeltoFormat.money(-500, "", VeltoLocale.code))
        }
    }
}
