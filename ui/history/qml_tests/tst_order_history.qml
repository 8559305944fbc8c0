import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.History

// The orders tab on the scripted core: this till's rows, a tap selects, and the sale stands beside
// the list from a body 1016 wide, never at 1015; a pull asks the server, then reads the list again.
Item {
    id: root
    width: 1280
    height: 800

    readonly property int fnTillOrders: scripted.fn.listTillOrderRows

    Component {
        id: screenC
        OrderHistoryScreen { shared: null; height: 800; ownTillId: "till-1" }
    }

    Component {
        id: shellC
        VeltoShell {
            width: 1280
            height: 800
            readonly property alias screen: inShell
            OrderHistoryScreen { id: inShell; shared: null; anchors.fill: parent; ownTillId: "till-1" }
        }
    }

    Component {
        id: tableC
        OrdersTable { phoneRows: false; rowsTappable: true }
    }

    TestCase {
        name: "OrderHistoryScreen"
        when: windowShown

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
            replyTwoSales()
        }
        function replyTwoSales() {
            scripted.replyTo(fnTillOrders, scripted.tillOrderRows([
                { id: "s1", orderNumber: 12, totalMinor: 1250, status: "paid", createdAt: "2026-03-01T10:00:00Z" },
                { id: "s2", orderNumber: 13, totalMinor: 900, status: "voided", createdAt: "2026-03-01T11:00:00Z" }]))
        }

        function test_split_data() {
            return [{ tag: "1016 splits", width: 1016, split: true },
                    { tag: "1015 does not", width: 1015, split: false }]
        }
        function test_split(data) {
            // The body is the page less its gutters of 24.
            const screen = createTemporaryObject(screenC, root, { width: data.width + 48, shared: scripted.newSharedState() })
            const list = findChild(screen, "orders-list")
            tryCompare(list, "rowCount", 2)
            let row = null
            tryVerify(() => (row = findChild(screen, "orders-row-s1")) !== null, 5000, "the row of s1")
            mouseClick(row, 40, 32)
            compare(screen.history.selectedId, "s1")
            const pane = findChild(screen, "orders-pane")
            compare(pane.visible, data.split)
            const master = findChild(screen, "orders-master")
            compare(master.width, data.split ? data.width - 560 - 16 : data.width)
        }

        // The list and the sale's pane keep the page's gutters of 24 from both window edges, the
        // pane at the end side: the right in English, the left in Arabic.
        function test_the_gutters_are_mirrored_data() {
            return [{ tag: "en", code: "en" }, { tag: "ar", code: "ar" }]
        }
        function test_the_gutters_are_mirrored(data) {
            VeltoLocale.set(data.code)
            const shell = createTemporaryObject(shellC, root)
            const screen = shell.screen
            screen.shared = scripted.newSharedState()
            tryCompare(findChild(screen, "orders-list"), "rowCount", 2)
            screen.history.select("s1")
            const pane = findChild(screen, "orders-pane")
            const master = findChild(screen, "orders-master")
            tryVerify(() => pane.visible)
            const paneX = pane.mapToItem(shell, 0, 0).x
            const masterX = master.mapToItem(shell, 0, 0).x
            const rtl = data.code === "ar"
            compare(rtl ? paneX : masterX, 24)
            compare(rtl ? masterX + master.width : paneX + pane.width, 1280 - 24)
            compare(Math.abs(paneX - masterX) - (rtl ? pane.width : master.width), 16)
            VeltoLocale.set("en")
        }

        // As the table narrows the type column goes first, then payment, time and status; the
        // number and the total always stay, and rows never stack while the table is told so.
        function test_narrowing_drops_columns_in_turn_data() {
            return [{ tag: "all six", width: 820, kept: ["number", "stamp", "typeLabel", "paymentLabel", "totalText", "status"] },
                    { tag: "type goes", width: 819, kept: ["number", "stamp", "paymentLabel", "totalText", "status"] },
                    { tag: "payment goes", width: 715, kept: ["number", "stamp", "totalText", "status"] },
                    { tag: "time goes", width: 611, kept: ["number", "totalText", "status"] },
                    { tag: "status goes", width: 507, kept: ["number", "totalText"] },
                    { tag: "never less", width: 200, kept: ["number", "totalText"] }]
        }
        function test_narrowing_drops_columns_in_turn(data) {
            const table = createTemporaryObject(tableC, root, { width: data.width + 2 })
            const kept = table.layout.fitted.map(f => f.column.textRole !== "" ? f.column.textRole : f.column.statusRole)
            compare(kept, data.kept)
            verify(!table.phone)
        }

        // A till without sales says so in the table, under its header.
        function test_an_empty_till_says_so() {
            scripted.replyTo(fnTillOrders, scripted.tillOrderRows([]))
            const screen = createTemporaryObject(screenC, root, { width: 1280, shared: scripted.newSharedState() })
            const table = findChild(screen, "orders-list")
            tryVerify(() => !screen.history.loading)
            let empty = null
            tryVerify(() => (empty = findChild(table, "table-empty")) !== null && empty.visible, 5000, "the empty state")
            compare(empty.title, Texts.tr("history.empty"))
            // Right under the header: the loading rows before it leave no gap.
            tryVerify(() => empty.mapToItem(table, 0, 0).y === 1 + 45, 5000, "at " + empty.mapToItem(table, 0, 0).y)
            replyTwoSales()
        }

        function test_a_pull_reads_the_list_after_the_shells_pull() {
            const screen = createTemporaryObject(screenC, root, { width: 1280, shared: scripted.newSharedState() })
            tryCompare(findChild(screen, "orders-list"), "rowCount", 2)
            const refresh = findChild(screen, "orders-refresh")
            tryVerify(() => refresh.flickable !== null && refresh.flickable.visible)
            let handBack = null
            screen.pull = (done) => { handBack = done }
            const reads = scripted.calls(fnTillOrders)
            const list = refresh.flickable
            mousePress(list, list.width / 2, 80)
            for (let y = 100; y <= 300; y += 20)
                mouseMove(list, list.width / 2, y, -1, Qt.LeftButton)
            tryVerify(() => refresh.pull >= refresh.threshold)
            mouseRelease(list, list.width / 2, 300)
            tryVerify(() => refresh.refreshing)
            compare(scripted.calls(fnTillOrders), reads)   // nothing read before the server answers
            verify(handBack !== null)
            handBack()
            tryVerify(() => !refresh.refreshing)
            tryVerify(() => scripted.calls(fnTillOrders) === reads + 1)
        }
    }
}
