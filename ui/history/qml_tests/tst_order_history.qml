import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.History

// The orders tab on the scripted core: this till's rows, a tap selects, and the sale stands beside
// the list from 1016 wide, never at 1015.
Item {
    id: root
    width: 1280
    height: 800

    readonly property int fnTillOrders: 178

    Component {
        id: screenC
        OrderHistoryScreen { height: 800; ownTillId: "till-1" }
    }

    TestCase {
        name: "OrderHistoryScreen"
        when: windowShown

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
            scripted.replyTo(fnTillOrders, scripted.tillOrders([
                { id: "s1", orderNumber: 12, totalMinor: 1250, status: "paid", createdAt: "2026-03-01T10:00:00Z" },
                { id: "s2", orderNumber: 13, totalMinor: 900, status: "voided", createdAt: "2026-03-01T11:00:00Z" }]))
        }

        function test_split_data() {
            return [{ tag: "1016 splits", width: 1016, split: true },
                    { tag: "1015 does not", width: 1015, split: false }]
        }
        function test_split(data) {
            const screen = createTemporaryObject(screenC, root, { width: data.width, shared: scripted.newSharedState() })
            const list = findChild(screen, "orders-list")
            tryCompare(list, "count", 2)
            const row = findChild(screen, "orders-row-s1")
            verify(row, "the row of s1")
            mouseClick(row)
            compare(screen.history.selectedId, "s1")
            const pane = findChild(screen, "orders-pane")
            compare(pane.visible, data.split)
            const master = findChild(screen, "orders-master")
            compare(master.width, data.split ? data.width - 560 - 16 : data.width)
        }
    }
}
