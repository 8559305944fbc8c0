import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Queue

// The online segment on the scripted core, inside the kit's shell (its sheets go to the shell's
// overlays): the pane by width, the ready-in chips and the accept they send, the decline and
// cancel sheets, the accepting chips, and the details sheet of one pane.
Item {
    id: root
    width: 1280
    height: 800

    readonly property int fnCancel: scripted.fn.deliveryCancel
    readonly property int fnDetail: scripted.fn.deliveryOrderDetail
    readonly property int fnAccepting: scripted.fn.deliverySetAccepting
    readonly property int fnPrep: scripted.fn.deliverySetPrepTime
    readonly property int fnSetStatus: scripted.fn.deliverySetStatus
    readonly property int fnSettings: scripted.fn.deliverySettings
    readonly property int fnDelivery: scripted.fn.listDeliveryOrders

    Component { id: shellC; VeltoShell { width: 1280; height: 800 } }
    Component { id: onlineC; OnlineSegment { shared: null; width: 1280; height: 700 } }

    TestCase {
        name: "QueueOnline"
        when: windowShown
        property var shell: null
        property int logStart: 0

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        function init() {
            Motion.setChoice("reduced")
            shell = createTemporaryObject(shellC, root)
            scripted.mark()
            logStart = scripted.callLog().length
            scripted.feedback.clear()
            scripted.replyTo(fnSettings, scripted.deliverySettings({ prepTimeMinutes: 15, inMallEnabled: true,
                inMallOverride: "auto", outsideEnabled: true, outsideOverride: "closed" }))
            scripted.replyTo(fnDelivery, scripted.deliveryOrders([
                { id: "o1", status: "received", customerName: "Mona", deliveryRef: "D-1", totalMinor: 4500,
                  createdAt: "2026-03-01T10:05:00Z" },
                { id: "o2", status: "confirmed", customerName: "Omar", totalMinor: 2000, lineCount: 1,
                  createdAt: "2026-03-01T09:00:00Z" }]))
            scripted.replyTo(fnSetStatus, scripted.deliveryOrder({ id: "o1", status: "confirmed", deliveryRef: "D-1" }))
            scripted.replyTo(fnPrep, scripted.deliveryOrder({ id: "o1", status: "confirmed", deliveryRef: "D-1" }))
        }
        function cleanup() {
            while (shell.overlays.topEntry)
                shell.overlays.topEntry.remove(undefined)
            // A toast left standing would lie over the next test's taps, which it keeps from what
            // is beneath.
            while (AppToastNotifier.current)
                AppToastNotifier.dismiss(AppToastNotifier.current.id)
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
        function segment(extra) {
            const shared = scripted.newSharedState()
            const s = createTemporaryObject(onlineC, shell.page, Object.assign({ incoming: QueueScope.incoming(shared), screenWidth: 1280 }, extra))
            tryCompare(s.incoming.orders, "count", 2)
            tryVerify(() => s.incoming.prepChoices.length === 4)
            return s
        }
        function calls(name) { return scripted.callLog().slice(logStart).filter(c => c.name === name) }
        function sheet() { return shell.overlays.topEntry }
        // The sheet named `name` on top, slid fully in.
        function openedSheet(name) {
            tryVerify(() => find(sheet(), name) !== null)
            testClock.advance(1000)
            compare(sheet().cardOffset, 0)
            return sheet()
        }

        function test_panes_by_width_data() {
            return [
                { tag: "1280 wide: two panes, pane 440", screen: 1280, tablet: true, two: true, pane: 440 },
                { tag: "1024 wide: one pane", screen: 1024, tablet: true, two: false },
                { tag: "exactly 900 available: pane 360", screen: 900 + 48 + 88, tablet: true, two: true, pane: 360 },
                { tag: "a phone: one pane", screen: 1280, tablet: false, two: false },
            ]
        }
        function test_panes_by_width(data) {
            const s = segment({ screenWidth: data.screen, tablet: data.tablet })
            compare(s.twoPanes, data.two)
            compare(find(s, "queue-online-pane").visible, data.two)
            if (data.two) {
                compare(s.paneWidth, data.pane)
                tryVerify(() => find(s, "pane-o1") !== null)
                verify(find(s, "foot-o1") !== null)
            }
        }

        // The queue tab opened after the orders were read: the segment made over a list that is
        // already full shows its first order in the pane, with nothing printed.
        function test_the_pane_shows_an_order_read_before_the_segment_was_made() {
            const first = segment({})
            const again = createTemporaryObject(onlineC, shell.page, { incoming: first.incoming, screenWidth: 1280 })
            tryVerify(() => find(again, "pane-o1") !== null)
            verify(find(again, "foot-o1") !== null)
        }

        // The shown order gone from the list (charged, cancelled): the pane shows the next one whole,
        // not an empty card of the row that went.
        function test_the_pane_moves_to_the_next_order_when_the_shown_one_goes() {
            const s = segment({})
            tryVerify(() => find(s, "pane-o1") !== null)
            scripted.replyTo(fnDelivery, scripted.deliveryOrders([
                { id: "o2", status: "confirmed", customerName: "Omar", totalMinor: 2000, lineCount: 1,
                  createdAt: "2026-03-01T09:00:00Z" }]))
            s.incoming.loadDeliveryOrders()
            tryCompare(s.incoming.orders, "count", 1)
            tryVerify(() => find(s, "pane-o2") !== null)
            verify(find(s, "pane-o1") === null)
            verify(find(s, "foot-o2") !== null)
        }

        function test_ready_in_chips_then_accept_sends_the_minutes_beyond_the_default() {
            const s = segment({})
            tryVerify(() => find(s, "queue-ready-55") !== null)
            for (const m of [15, 25, 40, 55])
                verify(find(s, "queue-ready-" + m) !== null, "chip " + m)
            verify(find(s, "queue-ready-15").selected)
            mouseClick(find(s, "queue-ready-40"))
            tryVerify(() => find(s, "queue-ready-40").selected)
            verify(!find(s, "queue-ready-15").selected)
            mouseClick(find(s, "queue-pane-primary"))
            tryVerify(() => calls("delivery_set_prep_time").length === 1)
            const wire = scripted.callLog().slice(logStart).map(c => c.name).filter(n => n.startsWith("delivery_set_"))
            compare(wire, ["delivery_set_status", "delivery_set_prep_time"])
            compare(calls("delivery_set_status")[0].args[1], "confirmed")
            compare(calls("delivery_set_prep_time")[0].args[1], 25)
            tryCompare(scripted.feedback.toasts, "length", 1)
        }

        function test_the_rows_accept_takes_the_default_and_asks_no_extra_time() {
            const s = segment({ screenWidth: 1024 })
            tryVerify(() => find(s, "queue-primary-o1") !== null)
            mouseClick(find(s, "queue-primary-o1"))
            tryVerify(() => calls("delivery_set_status").length === 1)
            wait(0)
            compare(calls("delivery_set_prep_time").length, 0)
        }

        function test_decline_needs_a_reason_and_always_restocks() {
            const s = segment({})
            tryVerify(() => find(s, "queue-pane-decline") !== null)
            mouseClick(find(s, "queue-pane-decline"))
            openedSheet("queue-decline-sheet")
            const field = find(sheet(), "queue-decline-reason")
            const confirm = find(sheet(), "queue-decline-confirm")
            compare(find(sheet(), "queue-decline-ref").visible, true)
            field.text = "   "
            verify(!confirm.enabled)
            field.submitted(field.text)
            compare(calls("delivery_cancel").length, 0)
            scripted.replyTo(fnCancel, scripted.deliveryOrder({ id: "o1", status: "rejected", isClosed: true, deliveryRef: "D-1" }))
            field.text = "  Closed early "
            verify(confirm.enabled)
            mouseClick(confirm)
            tryVerify(() => calls("delivery_cancel").length === 1)
            compare(calls("delivery_cancel")[0].args[1], "Closed early")
            compare(calls("delivery_cancel")[0].args[2], true)
            tryVerify(() => sheet() === null || sheet().closing || sheet().popped)
            tryCompare(s.incoming.orders, "count", 1)
            compare(scripted.feedback.toasts[0].message, "queue.declined \u00B7 D-1")
        }

        function test_cancel_with_restock_off_and_a_blank_reason_sends_false_and_none() {
            const s = segment({})
            s.incoming.orders.select("o2")
            tryVerify(() => find(s, "queue-pane-cancel") !== null)
            mouseClick(find(s, "queue-pane-cancel"))
            openedSheet("queue-cancel-sheet")
            const body = find(sheet(), "queue-cancel-sheet")
            compare(body.restock, true)
            find(sheet(), "queue-cancel-restock").picked(false)
            find(sheet(), "queue-cancel-reason").text = "  "
            scripted.replyTo(fnCancel, scripted.deliveryOrder({ id: "o2", status: "cancelled", isClosed: true }))
            mouseClick(find(sheet(), "queue-cancel-confirm"))
            tryVerify(() => calls("delivery_cancel").length === 1)
            const args = calls("delivery_cancel")[0].args
            compare(args[1], null)
            compare(args[2], false)
            compare(scripted.feedback.toasts.length, 0)
        }

        function test_a_failed_cancel_keeps_the_sheet_and_a_conflict_closes_it_with_the_notice() {
            const s = segment({})
            s.incoming.orders.select("o2")
            tryVerify(() => find(s, "queue-pane-cancel") !== null)
            mouseClick(find(s, "queue-pane-cancel"))
            openedSheet("queue-cancel-sheet")
            const entry = sheet()
            find(entry, "queue-cancel-restock").picked(false)
            find(entry, "queue-cancel-reason").text = "Rider missing"
            scripted.replyTo(fnCancel, scripted.failed(0, "no route"))
            mouseClick(find(entry, "queue-cancel-confirm"))
            tryVerify(() => calls("delivery_cancel").length === 1)
            tryVerify(() => find(entry, "queue-sheet-error").visible)
            compare(sheet(), entry)
            verify(!entry.closing)
            compare(find(entry, "queue-cancel-reason").text, "Rider missing")
            compare(find(entry, "queue-cancel-sheet").restock, false)
            // A 409: the order is read again; the sheet closes and the notice waits in the pane.
            scripted.replyTo(fnCancel, scripted.refused(409, "Order already out"))
            scripted.replyTo(fnDetail, scripted.deliveryOrder({ id: "o2", status: "preparing" }))
            mouseClick(find(entry, "queue-cancel-confirm"))
            tryVerify(() => calls("delivery_cancel").length === 2)
            tryVerify(() => entry.closing || entry.popped)
            tryVerify(() => find(s, "queue-pane-notice") !== null && find(s, "queue-pane-notice").visible)
            compare(find(s, "queue-pane-notice").text, "queue.order_changed")
        }

        function test_accepting_chips_are_44_high_and_cycle_the_mode() {
            const s = segment({ tablet: false })
            const chip = find(s, "queue-accepting-in_mall")
            tryVerify(() => find(s, "queue-accepting-outside") !== null)
            tryCompare(find(s, "queue-accepting-in_mall"), "height", 44)
            tryCompare(find(s, "queue-accepting-outside"), "height", 44)
            scripted.replyTo(fnAccepting, scripted.deliverySettings({ prepTimeMinutes: 15, inMallEnabled: true,
                inMallOverride: "open", outsideEnabled: true, outsideOverride: "closed" }))
            mouseClick(find(s, "queue-accepting-in_mall"))
            tryVerify(() => calls("delivery_set_accepting").length === 1)
            compare(calls("delivery_set_accepting")[0].args, ["in_mall", "open"])
            tryCompare(s.incoming.deliverySettings, "inMallOverride", "open")
            mouseClick(find(s, "queue-accepting-outside"))
            tryVerify(() => calls("delivery_set_accepting").length === 2)
            compare(calls("delivery_set_accepting")[1].args, ["outside", "auto"])
        }

        function test_one_pane_row_tap_shows_the_details_and_the_charge_bar_charges_once() {
            const s = segment({ screenWidth: 1024 })
            const charges = []
            s.charge.connect(t => charges.push(t))
            tryVerify(() => find(s, "queue-online-table") !== null)
            const table = find(s, "queue-online-table")
            // A confirmed delivery order steps on: no charge bar. Listed without its lines, it is
            // read alone for them.
            scripted.replyTo(fnDetail, scripted.deliveryOrder({ id: "o2", status: "confirmed", lineCount: 1,
                lines: [{ id: "l1", name: "Falafel wrap", qty: 2, lineTotalMinor: 2000, modifiers: ["No onion"] }] }))
            table.rowTapped(1, "o2")
            openedSheet("queue-order-sheet")
            verify(!find(sheet(), "queue-sheet-charge").visible)
            tryVerify(() => find(sheet(), "order-line-0") !== null)
            compare(calls("delivery_order_detail").length, 1)
            compare(find(find(sheet(), "order-line-0"), "order-line-parts").text, "No onion")
            compare(find(sheet(), "delivery-details-status").tone, "accent")
            sheet().remove(undefined)
            testClock.advance(600)
            scripted.replyTo(fnDelivery, scripted.deliveryOrders([
                { id: "o3", status: "out_for_delivery", customerName: "Sara", totalMinor: 900,
                  createdAt: "2026-03-01T10:05:00Z" }]))
            s.incoming.loadDeliveryOrders()
            tryCompare(s.incoming.orders, "count", 1)
            table.rowTapped(0, "o3")
            openedSheet("queue-order-sheet")
            verify(find(sheet(), "queue-sheet-charge").visible)
            // The order leaves the list while its sheet is open: the charge still carries it.
            scripted.replyTo(fnDelivery, scripted.deliveryOrders([]))
            s.incoming.loadDeliveryOrders()
            tryCompare(s.incoming.orders, "count", 0)
            mouseClick(find(sheet(), "queue-sheet-charge"))
            testClock.advance(600)
            tryCompare(charges, "length", 1)
            compare(charges[0].kind, "online")
            compare(charges[0].order.id, "o3")
        }
    }
}
