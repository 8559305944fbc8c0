import QtQuick
import QtTest
import Velto.CoreBridge

// The online-order queue's list through the real core on its seeded store: the orders still being
// worked on, newest first, with the note of how fresh they are and how many commands wait.
TestCase {
    name: "DeliveryQueue"

    function finished(reply) {
        tryCompare(reply, "done", true, 10000)
        verify(reply.ok, reply.veltoError ? reply.veltoError.kindName + ": " + reply.veltoError.detail : reply.fault)
        return reply.value
    }

    function test_theQueueListsTheOrdersStillBeingWorkedOn() {
        verify(coreStarted, "the core started on its seeded store")
        verify(Core.restoreSessionCached().value !== undefined, "the seeded teller is signed in")
        const filter = "received,confirmed,preparing,ready,out_for_delivery"
        const synced = finished(Core.listDeliveryOrdersSynced(filter))
        compare(synced.orders.map(o => o.status), ["ready", "received"])
        compare(synced.orders[0].id, "d1d1d1d1-0000-4000-8000-000000000002")
        compare(synced.queued, 0)
        compare(synced.dead, 0)
        compare(synced.freshness.state, "bootstrapping")
        const plain = finished(Core.listDeliveryOrders(filter))
        compare(plain.map(o => o.id), synced.orders.map(o => o.id))
        compare(finished(Core.listDeliveryOrdersSynced(undefined)).orders.length, 3)
    }
}
