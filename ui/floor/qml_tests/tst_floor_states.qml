import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Floor

// Each state of a table as the plan draws it and the inspector shows it, by object name, on the
// scripted core (its texts are their keys): the glyph's state, first chip, icon row, badges and
// spoken label; the inspector's pill and buttons; then a party's move: the tables it can go to
// glow, the ones it cannot stand at 32 % and are announced as not enabled.
Item {
    id: root
    width: 1280
    height: 800

    readonly property int fnFloorLayout: scripted.fn.floorLayout
    readonly property int fnOpenTickets: scripted.fn.listOpenTickets
    readonly property int fnCategories: scripted.fn.listCategories
    readonly property int fnMenuItems: scripted.fn.listMenuItems

    Component {
        id: shellC
        VeltoShell {
            width: root.width
            height: root.height
            property alias floor: floorScreen
            FloorScreen { id: floorScreen; shared: null; anchors.fill: parent }
        }
    }

    TestCase {
        name: "FloorStates"
        when: windowShown

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        function cleanup() {
            while (AppToastNotifier.current)
                AppToastNotifier.dismiss(AppToastNotifier.current.id)
            testClock.advance(300)
        }
        function init() {
            VeltoLocale.set("en")
            scripted.mark()
            scripted.feedback.clear()
            scripted.replyTo(fnCategories, scripted.menuItems([]))
            scripted.replyTo(fnMenuItems, scripted.menuItems([]))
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
        function shown(item, name) {
            let found = null
            tryVerify(() => (found = find(item, name)) !== null && found.visible, 5000, name)
            return found
        }
        function minutesAgo(m) { return new Date(Date.now() - m * 60000).toISOString() }
        function open(tables, bills) {
            scripted.replyTo(fnFloorLayout, scripted.floorLayout([{ id: "main", name: "Main" }],
                tables.map((t, i) => Object.assign({ sectionId: "main", posX: 40 + 170 * i, posY: 40, width: 120, height: 120 }, t))))
            scripted.replyTo(fnOpenTickets, scripted.openTickets(bills))
            const shell = createTemporaryObject(shellC, root)
            shell.floor.shared = scripted.newSharedState()
            tryVerify(() => shell.floor.controller.hasTables)
            tryVerify(() => shell.floor.controller.plan.count === tables.length)
            testClock.advance(400)
            return shell
        }
        // A tap once the item has come to rest (a plan or pane just shown may lay itself out again).
        function tap(item) {
            verify(item, "an item to tap")
            let last = null
            let still = 0
            tryVerify(() => {
                const at = item.mapToItem(null, 0, 0)
                still = last !== null && at.x === last.x && at.y === last.y ? still + 1 : 0
                last = at
                return still >= 3
            }, 5000, "at rest: " + item.objectName)
            mouseClick(item)
            testClock.advance(400)
        }
        function controlsOf(detail) {
            const names = []
            for (const n of ["seatAndOrder", "seat", "seatBooking", "takeOrder", "move", "openBill", "unseat", "charge",
                             "addRound", "voidBill", "cleared", "noShow", "walkIn"]) {
                const b = find(detail, "floor-detail-" + n)
                if (b && b.visible)
                    names.push(n)
            }
            return names
        }

        function test_each_state_data() {
            return [
                { tag: "free", table: { id: "F", seats: 6 }, bill: null, state: "free", chip: "6", icon: false,
                  ready: false, covers: false, pill: "tables.free", tone: "neutral",
                  controls: ["seatAndOrder", "seat"], spoken: "F, tables.free, 6 tables.seat_count" },
                { tag: "seated", table: { id: "S", status: "seated", seatedAt: minutesAgo(50) }, bill: null,
                  state: "seated", chip: "50m", chipTone: "warning", icon: true, ready: false, covers: false,
                  pill: "tables.seated", tone: "accent", controls: ["takeOrder", "move", "openBill", "unseat"],
                  spoken: "S, tables.seated, 50m" },
                { tag: "bill", table: { id: "B", status: "seated" }, bill: { id: "k-b", tableId: "B", subtotal: 4000, guestCount: 3 },
                  state: "bill", chip: "40.00", icon: false, ready: false, covers: true, pill: "tables.seated",
                  tone: "accent", controls: ["move", "openBill", "addRound", "voidBill"], spoken: "B, tables.seated, 40.00" },
                { tag: "food ready", table: { id: "R", status: "seated" },
                  bill: { id: "k-r", tableId: "R", subtotal: 2500, ready: true, status: "ready" },
                  state: "ready", chip: "25.00", icon: false, ready: true, covers: false, pill: "bill.ready",
                  tone: "success", controls: ["move", "openBill", "addRound", "voidBill"], spoken: "R, tables.seated, 25.00" },
                { tag: "dirty", table: { id: "D", status: "dirty" }, bill: null, state: "needsClearing",
                  chip: "tables.needs_clearing", chipTone: "danger", icon: true, ready: false, covers: false,
                  pill: "tables.needs_clearing", tone: "danger", controls: ["cleared"], spoken: "D, tables.needs_clearing" },
                { tag: "reserved", table: { id: "V", bookingId: "bk", bookingStatus: "confirmed", heldFrom: minutesAgo(5),
                                            guestName: "Nour" }, bill: null,
                  state: "reserved", chip: "Nour", chipTone: "warning", icon: true, ready: false, covers: false,
                  pill: "tables.reserved", tone: "warning", controls: ["seatBooking", "noShow", "walkIn"],
                  spoken: "V, tables.reserved, Nour" },
                { tag: "held", table: { id: "H", status: "held" }, bill: null, state: "held", chip: "", icon: true,
                  ready: false, covers: false, pill: "tables.held_res", tone: "warning", controls: ["seatAndOrder", "seat"],
                  spoken: "H, tables.held_res" },
            ]
        }
        function test_each_state(data) {
            const shell = open([data.table], data.bill ? [data.bill] : [])
            const id = data.table.id
            const glyph = shown(shell, "table-" + id)
            compare(glyph.glyphState, data.state)
            const chip = find(glyph, "table-chip-" + id)
            if (data.chip === "") {
                verify(!chip, "no chip")
            } else {
                verify(chip && chip.visible, "a chip")
                compare(chip.text.replace(/[\u2066-\u2069]/g, ""), data.chip)
                if (data.chipTone)
                    compare(chip.tone, data.chipTone)
            }
            compare(find(glyph, "table-icon-" + id).visible, data.icon, "icon row")
            compare(find(glyph, "table-ready-" + id).visible, data.ready, "ready badge")
            compare(find(glyph, "table-covers-" + id).visible, data.covers, "guests badge")
            compare(find(glyph, "table-spoken-" + id).Accessible.name.replace(/[\u2066-\u2069]/g, ""), data.spoken)
            compare(glyph.opacity, 1)

            tap(glyph)
            const detail = shown(shell, "floor-detail")
            tryCompare(find(detail, "floor-detail-label"), "text", id)
            const pill = find(detail, "floor-detail-status")
            compare(pill.status.label, data.pill)
            compare(pill.status.tone, data.tone)
            compare(controlsOf(detail).sort(), data.controls.slice().sort())
            verify(shown(detail, "floor-detail-history"), "history is the last row")
            compare(find(detail, "floor-detail-bill").visible, data.bill !== null)
        }

        // The guest stepper starts at the table's seats within 1..20 and stays within 1..99; another
        // table starts from its own seats again.
        function test_the_guest_stepper_data() {
            return [{ tag: "no seats", seats: 0, start: 1 }, { tag: "four", seats: 4, start: 4 },
                    { tag: "thirty", seats: 30, start: 20 }]
        }
        function test_the_guest_stepper(data) {
            const shell = open([{ id: "A", seats: data.seats }, { id: "B", seats: 2 }], [])
            tap(shown(shell, "table-A"))
            const detail = shown(shell, "floor-detail")
            tryCompare(find(detail, "floor-detail-label"), "text", "A")
            const stepper = shown(detail, "floor-detail-covers")
            compare(stepper.value, data.start)
            compare(stepper.min, 1)
            compare(stepper.max, 99)
            stepper.requested(data.start + 1)
            compare(stepper.value, data.start + 1)
            tap(shown(shell, "table-B"))
            tryCompare(find(detail, "floor-detail-label"), "text", "B")
            compare(stepper.value, 2)
        }

        // A table whose food is ready glows once, within a second of being shown, then its halo
        // stands still (a floor at rest draws no frame for it).
        function test_a_ready_tables_glow_ends_within_a_second() {
            const shell = open([{ id: "R", status: "seated" }],
                               [{ id: "k-r", tableId: "R", subtotal: 2500, ready: true, status: "ready" }])
            const halo = find(shown(shell, "table-R"), "halo-R")
            verify(halo.visible, "the ready table glows")
            testClock.advance(600)   // with the 400 ms `open` let pass: a second since it was shown
            compare(halo.opacity, 1)
            let moved = 0
            halo.opacityChanged.connect(() => moved++)
            testClock.advance(3000)
            compare(moved, 0)
        }

        // Moving S's party: a free table and an occupied one (a swap) can take it and glow; a table
        // to clear or a booking due cannot, stands at 32 % and is announced as not enabled.
        function test_a_moves_targets_and_refusals() {
            const shell = open([{ id: "S", status: "seated" }, { id: "F" }, { id: "O", status: "seated" },
                                { id: "D", status: "dirty" },
                                { id: "V", bookingId: "bk", bookingStatus: "confirmed", heldFrom: minutesAgo(5) }], [])
            shell.floor.controller.perform("move", "S")
            shown(shell, "floor-move-banner")
            const cases = [["S", false, false, 1], ["F", true, false, 1], ["O", true, false, 1],
                           ["D", false, true, 0.32], ["V", false, true, 0.32]]
            for (const [id, target, refused, opacity] of cases) {
                const glyph = find(shell, "table-" + id)
                tryCompare(glyph, "moveTarget", target, 5000, id)
                compare(find(glyph, "halo-" + id).visible, target || id === "S", id + " glows")
                testClock.advance(300)
                fuzzyCompare(glyph.opacity, opacity, 0.001, id)
                compare(find(glyph, "table-spoken-" + id).enabled, !refused, id + " enabled")
            }
        }
    }
}
