import QtQuick
import QtTest
import Velto.CoreBridge

// The change stream through the real core: the walk-in cart, changed by worker calls, reaches QML
// as one change list once it is held on a table.
TestCase {
    name: "ChangeStream"

    SignalSpy { id: changed; signalName: "changed" }
    SignalSpy { id: ended; signalName: "ended" }

    function finished(reply) {
        tryCompare(reply, "done", true, 10000)
        verify(reply.ok, reply.veltoError ? reply.veltoError.kindName + ": " + reply.veltoError.detail : reply.fault)
    }

    function test_aChangedCartReachesTheStream() {
        verify(coreStarted, "the core started on its seeded store")
        verify(Core.restoreSessionCached().value !== undefined, "the seeded teller is signed in")
        const stream = Core.watchTables()
        changed.target = stream
        ended.target = stream
        verify(stream.listen())

        // The cart's own changes are answered by their calls and told to no other screen.
        finished(Core.cartSetNote(undefined, "window seat"))
        finished(Core.cartAdd(undefined, "item-1", "Latte", 1500))
        // Held on table T4, the walk-in cart becomes the table's order: the floor and the outbox changed.
        finished(Core.holdCartOnTable(undefined, "Ana", undefined, undefined, "T4"))
        tryCompare(changed, "count", 1, 10000)
        compare(changed.signalArguments[0][0], ["floor", "outbox"])
        compare(ended.count, 0)
        compare(stream.done, false)
    }
}
