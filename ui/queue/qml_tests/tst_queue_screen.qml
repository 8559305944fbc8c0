import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Queue

// The queue screen on the scripted core: the bills segment's panes and charge guard, the kitchen
// segment hidden by the routing mode, and the kitchen board: its columns, sizes, banners, the 20 s
// clock that moves ages without reading and stops with the board.
Item {
    id: root
    width: 1280
    height: 800

    readonly property int fnClockSkew: scripted.fn.clockSkewMinutes
    readonly property int fnKdsList: scripted.fn.kdsBoard
    readonly property int fnDelivery: scripted.fn.listDeliveryOrders
    readonly property int fnTickets: scripted.fn.listOpenTickets
    readonly property int fnOutbox: scripted.fn.listOutbox
    readonly property int fnSyncStatus: scripted.fn.syncStatus

    Component {
        id: billsC
        BillsSegment { shared: null; width: 1000; height: 600 }
    }
    Component {
        id: onlineC
        OnlineSegment { shared: null; width: 1000; height: 600 }
    }
    Component {
        id: screenC
        QueueScreen { shared: null; width: 1280; height: 800 }
    }
    Component {
        id: boardC
        KdsBoard { shared: null; width: 900; height: 700 }
    }

    TestCase {
        name: "QueueScreen"
        when: windowShown

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        function init() {
            scripted.mark()
            scripted.feedback.clear()
            scripted.replyTo(fnTickets, scripted.openTickets([]))
            scripted.replyTo(fnDelivery, scripted.deliveryOrders([]))
            scripted.replyTo(fnKdsList, scripted.kdsTickets([]))
            scripted.replyTo(fnOutbox, scripted.outbox([]))
            scripted.replyTo(fnSyncStatus, scripted.syncStatus({ online: true }))
            scripted.replyTo(fnClockSkew, scripted.okU32(0))
        }
        function cleanup() {
            for (const f of [fnTickets, fnDelivery, fnKdsList])
                scripted.lateFor(f, false)
            for (const call of scripted.pendingCalls())
                scripted.releaseCall(call)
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
        function bills(extra) {
            const shared = scripted.newSharedState()
            return createTemporaryObject(billsC, root, Object.assign({ incoming: QueueScope.incoming(shared) }, extra))
        }

        function test_panes_by_width_data() {
            return [
                { tag: "1280 wide: two panes, pane 440", screen: 1280, tablet: true, two: true, pane: 440 },
                { tag: "1024 wide: one pane", screen: 1024, tablet: true, two: false, pane: 360 },
                { tag: "exactly 900 available: two panes, pane 360", screen: 900 + 48 + 88, tablet: true, two: true, pane: 360 },
                { tag: "a phone: one pane", screen: 1280, tablet: false, two: false, pane: 440 },
            ]
        }
        function test_panes_by_width(data) {
            scripted.replyTo(fnTickets, scripted.openTickets([{ id: "b1" }]))
            const segment = bills({ screenWidth: data.screen, tablet: data.tablet, ownTill: true })
            tryCompare(segment.incoming.bills, "count", 1)
            compare(segment.twoPanes, data.two)
            compare(segment.paneWidth, data.pane)
            compare(find(segment, "queue-bill-pane").visible, data.two)
            if (data.two)
                tryVerify(() => find(segment, "pane-b1") !== null)
        }

        // A bill fired here comes back from the service under its own id: the pane shows the bill
        // as read now, not the row it was built for (a raw text key or an empty bill).
        function test_the_pane_follows_a_bill_read_again_under_a_new_id() {
            scripted.replyTo(fnTickets, scripted.openTickets([{ id: "local1", status: "open", unsynced: true, subtotal: 1000 }]))
            const segment = bills({ screenWidth: 1280, tablet: true, ownTill: true })
            tryVerify(() => find(segment, "pane-local1") !== null)
            scripted.replyTo(fnTickets, scripted.openTickets([{ id: "b1", status: "open", subtotal: 15120 }]))
            segment.incoming.loadOpenTickets()
            tryVerify(() => find(segment, "pane-b1") !== null)
            const pane = find(segment, "pane-b1")
            tryCompare(find(pane, "ticket-details-queued"), "visible", false)
            const status = find(pane, "ticket-details-status")
            compare(status.status.label, Texts.tr("ticket.status.open"))
            compare(find(pane, "ticket-details").ticket.subtotal, 15120)
        }

        function test_a_second_charge_tap_is_ignored_and_no_outcome_reads_nothing() {
            scripted.replyTo(fnTickets, scripted.openTickets([{ id: "b1", tableId: "t1" }, { id: "b2", unsynced: true }]))
            const segment = bills({ screenWidth: 1280, tablet: true, ownTill: true })
            tryCompare(segment.incoming.bills, "count", 2)
            const charges = []
            segment.charge.connect(target => charges.push(target))
            const bar = find(segment, "queue-pane-charge")
            verify(bar.enabled)
            mouseClick(bar)
            mouseClick(bar)
            compare(charges.length, 1)
            compare(charges[0].kind, "bill")
            compare(charges[0].ticket.id, "b1")
            const reads = scripted.calls(fnTickets)
            segment.chargeEnded(undefined)
            wait(0)
            compare(scripted.calls(fnTickets), reads)
            // With an outcome the bills are read again.
            segment.chargeEnded({ orderId: "o1" })
            compare(scripted.calls(fnTickets), reads + 1)
            // An unsynced bill is never charged.
            segment.startCharge({ unsynced: true, ticket: {} })
            compare(charges.length, 1)
        }

        function test_without_a_till_every_charge_is_off_with_its_reason() {
            scripted.replyTo(fnTickets, scripted.openTickets([{ id: "b1" }]))
            const segment = bills({ screenWidth: 1280, tablet: true, ownTill: false })
            tryCompare(segment.incoming.bills, "count", 1)
            verify(find(segment, "queue-need-shift").visible)
            const bar = find(segment, "queue-pane-charge")
            verify(!bar.enabled)
            compare(bar.notice, "queue.need_shift")
        }

        function test_routing_off_shows_bills_for_a_stored_kitchen() {
            const shared = scripted.newSharedState()
            QueueScope.incoming(shared).setSegment("kitchen")
            const screen = createTemporaryObject(screenC, root, { shared: shared, showsKitchen: false })
            compare(screen.shown, "bills")
            tryVerify(() => find(screen, "queue-bills") !== null)
            compare(find(screen, "kds-board"), null)
            screen.showsKitchen = true
            compare(screen.shown, "kitchen")
            tryVerify(() => find(screen, "kds-board") !== null)
        }

        function test_a_pull_asks_the_shells_pull_first_then_reads_again() {
            const shared = scripted.newSharedState()
            const screen = createTemporaryObject(screenC, root, { shared: shared })
            tryVerify(() => find(screen, "queue-bills") !== null)
            tryVerify(() => scripted.calls(fnTickets) > 0)
            // The pull reaches the segment's own list.
            tryVerify(() => find(screen, "queue-refresh").flickable !== null)
            let handBack = null
            screen.pull = (done) => { handBack = done }
            const tickets = scripted.calls(fnTickets)
            const deliveries = scripted.calls(fnDelivery)
            find(screen, "queue-refresh").run()
            verify(find(screen, "queue-refresh").refreshing)
            compare(scripted.calls(fnTickets), tickets)   // nothing read before the server answers
            verify(handBack !== null)
            handBack()
            tryVerify(() => !find(screen, "queue-refresh").refreshing)
            compare(scripted.calls(fnTickets), tickets + 1)
            compare(scripted.calls(fnDelivery), deliveries + 1)
        }

        function test_leaving_the_kitchen_segment_leaves_no_timer_pending() {
            const shared = scripted.newSharedState()
            const timers = scripted.manualTimers()
            QueueScope.incoming(shared).setSegment("kitchen")
            const screen = createTemporaryObject(screenC, root, { shared: shared, showsKitchen: true, timers: timers })
            tryVerify(() => find(screen, "kds-board") !== null)
            compare(scripted.pendingTimers(timers), 1)
            screen.incoming.setSegment("online")
            tryVerify(() => find(screen, "kds-board") === null)
            wait(0)
            compare(scripted.pendingTimers(timers), 0)
            screen.incoming.setSegment("kitchen")
            tryVerify(() => find(screen, "kds-board") !== null)
            compare(scripted.pendingTimers(timers), 1)
        }

        function test_online_primary_acts_by_status_and_kind() {
            scripted.replyTo(fnDelivery, scripted.deliveryOrders([
                { id: "o1", status: "received", createdAt: "2026-03-01T10:05:00Z" },
                { id: "o2", status: "preparing", createdAt: "2026-03-01T09:00:00Z" },
                { id: "o3", status: "confirmed", channel: "pickup", createdAt: "2026-03-01T09:30:00Z" },
                { id: "o4", status: "out_for_delivery", createdAt: "2026-03-01T08:00:00Z" }]))
            const shared = scripted.newSharedState()
            const segment = createTemporaryObject(onlineC, root, { incoming: QueueScope.incoming(shared) })
            tryCompare(segment.incoming.orders, "count", 4)
            const labels = {}
            for (const id of ["o1", "o2", "o3", "o4"]) {
                tryVerify(() => find(segment, "queue-primary-" + id) !== null)
                labels[id] = find(segment, "queue-primary-" + id).label
            }
            compare(labels.o1, "queue.accept")
            compare(labels.o2, "delivery.action.ready")
            compare(labels.o3, "queue.charge")   // a pickup steps only from received
            compare(labels.o4, "queue.charge")
            compare(find(segment, "queue-primary-o1").variant, "primary")
            compare(find(segment, "queue-primary-o2").variant, "secondary")

            // Accept sends "confirmed"; a charge opens once however often it is tapped.
            scripted.replyTo(scripted.fn.deliverySetStatus, scripted.deliveryOrder({ id: "o1", status: "confirmed" }))
            mouseClick(find(segment, "queue-primary-o1"))
            const log = scripted.callLog().filter(c => c.name === "delivery_set_status")
            compare(log.length, 1)
            compare(log[0].args[1], "confirmed")
            const charges = []
            segment.charge.connect(t => charges.push(t))
            mouseClick(find(segment, "queue-primary-o4"))
            mouseClick(find(segment, "queue-primary-o4"))
            compare(charges.length, 1)
            compare(charges[0].kind, "online")
            const reads = scripted.calls(fnDelivery)
            segment.chargeEnded(null)
            compare(scripted.calls(fnDelivery), reads)
        }

        function board(extra, tickets) {
            scripted.replyTo(fnKdsList, scripted.kdsTickets(tickets || []))
            const shared = scripted.newSharedState()
            const timers = scripted.manualTimers()
            const b = createTemporaryObject(boardC, root, Object.assign(
                { notifier: QueueScope.kitchen(shared), shared: shared, timers: timers,
                  startUtcMs: Date.parse("2026-03-01T12:00:00Z") }, extra))
            tryVerify(() => b.notifier.loaded)
            return { board: b, timers: timers }
        }

        function test_board_columns_data() {
            return [
                { tag: "900: 3 columns", width: 900, phone: false, columns: 3 },
                { tag: "820: 2 columns", width: 820, phone: false, columns: 2 },
                { tag: "a phone: 1 column", width: 390, phone: true, columns: 1 },
            ]
        }
        function test_board_columns(data) {
            const b = board({ width: data.width, phone: data.phone }).board
            compare(b.columns, data.columns)
        }

        function test_the_clock_moves_ages_with_no_read_and_stops_with_the_board() {
            const made = board({}, [{ id: "t1", createdAt: "2026-03-01T11:56:00Z", items: [{ id: "l1", name: "Soup" }] }])
            const age = find(made.board, "kds-card-age")
            tryVerify(() => age !== null)
            compare(made.board.notifier.ageMinutes("2026-03-01T11:56:00Z", made.board.now), 4)
            compare(find(made.board, "kds-card-t1").tone, "accent")
            const reads = scripted.calls(fnKdsList)
            compare(scripted.pendingTimers(made.timers), 1)
            scripted.advanceTimers(made.timers, 20000)
            scripted.advanceTimers(made.timers, 20000)
            scripted.advanceTimers(made.timers, 20000)
            // 12:01 now: 5 minutes, the warning tone; nothing was read.
            compare(find(made.board, "kds-card-t1").ageMinutes, 5)
            compare(find(made.board, "kds-card-t1").tone, "warning")
            compare(scripted.calls(fnKdsList), reads)
            made.board.destroy()
            wait(0)
            compare(scripted.pendingTimers(made.timers), 0)
        }

        function test_sizes_of_lines_and_headers() {
            const made = board({}, [{ id: "t1", createdAt: "2026-03-01T11:59:00Z",
                                      items: [{ id: "l1", name: "Soup" }, { id: "l2", name: "Tea", bumped: true }] }])
            tryVerify(() => find(made.board, "kds-line-l1") !== null && find(made.board, "kds-line-l2") !== null)
            tryVerify(() => find(made.board, "kds-line-l1").height >= 48)
            tryVerify(() => find(made.board, "kds-line-l2").height >= 48)
            tryCompare(find(made.board, "kds-card-header"), "height", 64)
        }

        function test_banners_offline_wins_and_the_refused_count() {
            scripted.replyTo(fnSyncStatus, scripted.syncStatus({ online: false }))
            scripted.replyTo(fnOutbox, scripted.outbox([
                { id: "o1", opType: "bump_kitchen", status: "pending" },
                { id: "o2", opType: "unbump_kitchen", status: "dead" },
                { id: "o3", opType: "create_order", status: "dead" }]))
            const made = board({})
            tryCompare(made.board.notifier, "refusedCount", 1)
            const connection = find(made.board, "kds-banner-connection")
            verify(connection.visible)
            compare(connection.children[0].text, "kds.offline_banner")
            const refused = find(made.board, "kds-banner-refused")
            verify(refused.visible)
            compare(refused.children[0].text, "\u20661\u2069 \u00B7 kds.refused")
        }

        function test_a_tapped_line_bumps_once_and_a_bumped_one_unbumps_without_a_sweep() {
            const made = board({}, [{ id: "t1", createdAt: "2026-03-01T11:59:00Z",
                                      items: [{ id: "l1", name: "Soup" }, { id: "l2", name: "Tea", bumped: true }] }])
            tryVerify(() => find(made.board, "kds-line-l1") !== null)
            scripted.lateFor(scripted.fn.kdsBump)
            const open = find(made.board, "kds-line-l1")
            mouseClick(open)
            mouseClick(open)
            compare(scripted.calls(scripted.fn.kdsBump), 1)
            compare(open.sweeps, 1)
            verify(open.busy)
            const done = find(made.board, "kds-line-l2")
            mouseClick(done)
            compare(scripted.calls(scripted.fn.kdsUnbump), 1)
            compare(done.sweeps, 0)
            // The bump answers and the board reads again with the line bumped: the same row (its
            // sweep counter kept), now done.
            scripted.replyTo(fnKdsList, scripted.kdsTickets([{ id: "t1", createdAt: "2026-03-01T11:59:00Z",
                items: [{ id: "l1", name: "Soup", bumped: true }, { id: "l2", name: "Tea" }] }]))
            const reads = scripted.calls(fnKdsList)
            for (const call of scripted.pendingCalls())
                scripted.releaseCallWith(call, scripted.okUnit())
            tryVerify(() => scripted.calls(fnKdsList) > reads)
            tryVerify(() => open.bumped)
            compare(find(made.board, "kds-line-l1"), open)
            compare(open.sweeps, 1)
            verify(!open.busy)
            scripted.lateFor(scripted.fn.kdsBump, false)
        }
    }
}
