import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Floor

// The Floor tab on the scripted core, by object name: seating two and ordering, a swap with its
// question and Undo, a held order in use elsewhere, the arrivals with a no-show, the waitlist, the
// list view by urgency, and a refused move in Arabic.
Item {
    id: root
    width: 1280
    height: 800

    readonly property int fnFloorLayout: scripted.fn.floorLayout
    readonly property int fnOpenTickets: scripted.fn.listOpenTickets
    readonly property int fnSeatTable: scripted.fn.seatTable
    readonly property int fnSwap: scripted.fn.swapFloorTables
    readonly property int fnArrivals: scripted.fn.listArrivals
    readonly property int fnNoShow: scripted.fn.noShowBooking
    readonly property int fnSeatBooking: scripted.fn.seatBooking
    readonly property int fnDecide: scripted.fn.decideDraftAct
    readonly property int fnSwitchDraft: scripted.fn.switchToDraft
    readonly property int fnTransfers: scripted.fn.listTransferQueue
    readonly property int fnFulfill: scripted.fn.fulfillTransfer
    readonly property int fnCategories: scripted.fn.listCategories
    readonly property int fnMenuItems: scripted.fn.listMenuItems

    Component {
        id: shellC
        VeltoShell {
            id: shellRoot
            width: root.width
            height: root.height
            property alias floor: floorScreen
            property var opened: []
            FloorScreen {
                id: floorScreen
                shared: null
                anchors.fill: parent
                onOpenTable: (tableId) => shellRoot.opened = shellRoot.opened.concat([tableId])
            }
        }
    }

    Component { id: pickerC; TablePicker {} }
    SignalSpy { id: pickSpy; signalName: "picked" }

    TestCase {
        name: "FloorScreen"
        when: windowShown

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        // A toast a test leaves standing would lie over the next test's taps, which it keeps from
        // what is beneath.
        function cleanup() {
            while (AppToastNotifier.current)
                AppToastNotifier.dismiss(AppToastNotifier.current.id)
            testClock.advance(300)
        }
        function init() {
            VeltoLocale.set("en")
            scripted.mark()
            scripted.feedback.clear()
            scripted.replyTo(fnOpenTickets, scripted.openTickets([]))
            // An empty menu (an empty list reads the same whatever it holds): unanswered, the
            // catalog's error toast would stand over the sheets' rows.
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
        // The item of that name under `item` once it is there and visible: what a tap brings up
        // may be made or shown after the tap returns, later still on a loaded machine.
        function shown(item, name) {
            let found = null
            tryVerify(() => (found = find(item, name)) !== null && found.visible, 5000, name)
            return found
        }
        function layout(tables) {
            scripted.replyTo(fnFloorLayout, scripted.floorLayout([{ id: "main", name: "Main" }],
                tables.map(t => Object.assign({ sectionId: "main", posX: 40 + 120 * tables.indexOf(t), posY: 40 }, t))))
        }
        function open(tables) {
            layout(tables)
            const shell = createTemporaryObject(shellC, root)
            shell.floor.shared = scripted.newSharedState()
            tryVerify(() => shell.floor.controller.hasTables)
            testClock.advance(400)
            return shell
        }
        function lastCall(name) {
            const log = scripted.callLog().filter(c => c.name === name)
            return log.length ? log[log.length - 1] : null
        }
        // A tap, then the animations it started run out (the test's animation clock is manual).
        // A tap, once the item has come to rest: a pane just shown lays its rows out again when its
        // table's facts arrive, and a press made before that lands where a row used to be.
        function tap(item, x, y) {
            verify(item, "an item to tap")
            let last = null
            let still = 0
            tryVerify(() => {
                const at = item.mapToItem(null, 0, 0)
                still = last !== null && at.x === last.x && at.y === last.y ? still + 1 : 0
                last = at
                return still >= 3
            }, 5000, "at rest: " + item.objectName)
            if (x === undefined)
                mouseClick(item)
            else
                mouseClick(item, x, y)
            testClock.advance(400)
        }
        function toasts() { return scripted.feedback.toasts.map(t => t.message) }

        function test_seat_two_and_order() {
            const shell = open([{ id: "T2" }])
            tap(shown(shell, "table-T2"))
            const detail = shown(shell, "floor-detail")
            tryCompare(shown(detail, "floor-detail-label"), "text", "T2")
            for (let i = 0; i < 2; ++i)
                tap(shown(shown(detail, "floor-detail-covers"), "stepper-minus"))
            tap(shown(detail, "floor-detail-seatAndOrder"))
            // The table opens once the core's seat answer is in and the detail's exit has run: the
            // answer may come after the tap's own clock advance on a loaded machine, so the clock
            // goes on while the test waits.
            tryVerify(() => { testClock.advance(50); return shell.opened.length === 1 })
            compare(lastCall("seat_table").args[1], 2)
            compare(shell.opened[0], "T2")
        }

        function test_swap_asks_and_undo_swaps_back() {
            const shell = open([{ id: "A", status: "seated" }, { id: "B", status: "seated" }])
            tap(shown(shell, "table-A"))
            tap(shown(shown(shell, "floor-detail"), "floor-detail-move"))
            shown(shell, "floor-move-banner")
            tap(shown(shell, "table-B"))
            testClock.advance(300)
            tryVerify(() => shell.overlays.topEntry)
            const dialog = shell.overlays.topEntry
            const yes = shown(dialog, "modal-primary")
            compare(scripted.calls(fnSwap), 0)
            tap(yes)
            tryVerify(() => scripted.calls(fnSwap) === 1)
            compare(lastCall("swap_floor_tables").args, ["A", "B"])
            tryVerify(() => toasts().indexOf("tables.moved") >= 0)
            AppToastNotifier.runAction()
            tryVerify(() => scripted.calls(fnSwap) === 2)
            compare(lastCall("swap_floor_tables").args, ["B", "A"])
        }

        function test_undo_refused_once_another_terminal_seated_the_source() {
            const shell = open([{ id: "A", status: "seated" }, { id: "B" }])
            tap(shown(shell, "table-A"))
            tap(shown(shown(shell, "floor-detail"), "floor-detail-move"))
            shown(shell, "floor-move-banner")
            tap(shown(shell, "table-B"))
            tryVerify(() => scripted.calls(fnSwap) === 1)
            layout([{ id: "A", status: "seated" }, { id: "B", status: "seated" }])
            tryVerify(() => toasts().indexOf("tables.moved") >= 0)
            AppToastNotifier.runAction()
            tryVerify(() => toasts().indexOf("err.move_undo_stale") >= 0)
            compare(scripted.calls(fnSwap), 1)
        }

        // A waiting party with no wished table goes through the picker: only a free table takes the
        // tap, and the pick fulfils that party at that table.
        function test_the_waitlist_picks_a_free_table() {
            scripted.replyTo(fnTransfers, scripted.transferQueue([{ id: "w1", occupantLabel: "Party of 3" }]))
            const shell = open([{ id: "D", status: "dirty" }, { id: "S", status: "seated" }, { id: "F" }])
            tryVerify(() => find(shell, "floor-waitlist").visible)
            tap(find(shell, "floor-waitlist"))
            tap(find(shell.overlays.topEntry, "floor-sheet-row-w1"))
            tryVerify(() => find(shell.overlays.topEntry, "table-picker") !== null)
            const picker = find(shell.overlays.topEntry, "table-picker")
            compare(find(picker, "table-picker-title").text, "tables.pick")
            for (const taken of ["D", "S"]) {
                verify(find(picker, "table-" + taken).opacity < 1, taken)
                tap(find(picker, "table-" + taken))
            }
            compare(scripted.calls(fnFulfill), 0)
            verify(find(shell.overlays.topEntry, "table-picker"))
            tap(find(picker, "table-F"))
            tryVerify(() => scripted.calls(fnFulfill) === 1)
            compare(lastCall("fulfill_transfer").args, ["w1", "F"])
            scripted.replyTo(fnTransfers, scripted.transferQueue([]))
        }

        // The picker's section pills choose the picker's own section: the Floor tab behind it stays
        // on its own.
        function test_the_pickers_sections_leave_the_floors_alone() {
            scripted.replyTo(fnTransfers, scripted.transferQueue([{ id: "w1", occupantLabel: "Party of 3" }]))
            scripted.replyTo(fnFloorLayout, scripted.floorLayout([{ id: "in", name: "Indoor" }, { id: "out", name: "Terrace" }], [
                { id: "I1", sectionId: "in", posX: 40, posY: 40 }, { id: "O1", sectionId: "out", posX: 40, posY: 40 }]))
            const shell = createTemporaryObject(shellC, root)
            shell.floor.shared = scripted.newSharedState()
            tryVerify(() => shell.floor.controller.hasTables)
            testClock.advance(400)
            compare(shell.floor.controller.shownSection, "in")
            tryVerify(() => find(shell, "floor-waitlist").visible)
            tap(find(shell, "floor-waitlist"))
            tap(find(shell.overlays.topEntry, "floor-sheet-row-w1"))
            tryVerify(() => find(shell.overlays.topEntry, "table-picker") !== null)
            const picker = find(shell.overlays.topEntry, "table-picker")
            compare(picker.floor.shownSection, "in")
            tap(find(picker, "table-picker-section-out"))
            tryCompare(picker.floor, "shownSection", "out")
            tryVerify(() => find(picker, "table-O1") !== null)
            compare(shell.floor.controller.shownSection, "in")
            verify(find(find(shell, "floor-canvas"), "table-I1") !== null)
            tap(find(picker, "table-O1"))
            tryVerify(() => scripted.calls(fnFulfill) === 1)
            compare(lastCall("fulfill_transfer").args, ["w1", "O1"])
            compare(shell.floor.controller.shownSection, "in")
            scripted.replyTo(fnTransfers, scripted.transferQueue([]))
        }

        // A party waiting for a section with no table yet: its picker opens on that section and
        // shows its tables; with no wish it opens on the first section.
        function test_the_waitlist_picker_opens_on_the_wished_section_data() {
            return [
                { tag: "terrace wished", section: "out", table: "O1",
                  transfer: { id: "w1", occupantLabel: "Party of 3", sectionId: "out" } },
                { tag: "no wish", section: "in", table: "I1", transfer: { id: "w1", occupantLabel: "Party of 3" } }
            ]
        }
        function test_the_waitlist_picker_opens_on_the_wished_section(row) {
            scripted.replyTo(fnTransfers, scripted.transferQueue([row.transfer]))
            scripted.replyTo(fnFloorLayout, scripted.floorLayout([{ id: "in", name: "Indoor" }, { id: "out", name: "Terrace" }], [
                { id: "I1", sectionId: "in", posX: 40, posY: 40 }, { id: "O1", sectionId: "out", posX: 40, posY: 40 }]))
            const shell = createTemporaryObject(shellC, root)
            shell.floor.shared = scripted.newSharedState()
            tryVerify(() => shell.floor.controller.hasTables)
            testClock.advance(400)
            tryVerify(() => find(shell, "floor-waitlist").visible)
            tap(find(shell, "floor-waitlist"))
            tap(find(shell.overlays.topEntry, "floor-sheet-row-w1"))
            tryVerify(() => find(shell.overlays.topEntry, "table-picker") !== null)
            const picker = find(shell.overlays.topEntry, "table-picker")
            tryCompare(picker.floor, "shownSection", row.section)
            verify(find(picker, "table-picker-section-" + row.section).selected)
            tryVerify(() => find(picker, "table-" + row.table) !== null)
            compare(shell.floor.controller.shownSection, "in")
            scripted.replyTo(fnTransfers, scripted.transferQueue([]))
        }

        // Which tables take a tap: a plain picker its current table and the free ones; a move picker
        // the current table's move targets, the current table drawn selected but dimmed. The no-table
        // button answers a pick of no table.
        function test_the_pickers_modes_data() {
            return [
                { tag: "plain", forMove: false, taps: { C: true, F: true, S: false, D: false } },
                { tag: "move", forMove: true, taps: { C: false, F: true, S: true, D: false } }
            ]
        }
        function test_the_pickers_modes(data) {
            layout([{ id: "C", status: "seated" }, { id: "F" }, { id: "S", status: "seated" }, { id: "D", status: "dirty" }])
            const picker = createTemporaryObject(pickerC, root, { shared: scripted.newSharedState(), currentTableId: "C", forMove: data.forMove,
                                                                 allowClear: true, width: 700 })
            tryVerify(() => find(picker, "table-D") !== null)
            testClock.advance(400)
            pickSpy.target = picker
            pickSpy.clear()
            verify(find(picker, "table-C").selected)
            for (const id of ["C", "F", "S", "D"]) {
                compare(find(picker, "table-" + id).opacity === 1, data.taps[id], id)
                tap(find(picker, "table-" + id))
                compare(pickSpy.count, data.taps[id] ? 1 : 0, id)
                if (pickSpy.count > 0)
                    compare(pickSpy.signalArguments[0][0], id)
                pickSpy.clear()
            }
            tap(find(picker, "table-picker-no-table"))
            compare(pickSpy.count, 1)
            compare(pickSpy.signalArguments[0][0], null)
            compare(pickSpy.signalArguments[0][1], null)
        }

        function test_a_locked_held_order_only_warns() {
            const shell = open([{ id: "H", heldOrderId: "d1", claimedElsewhere: true }])
            tap(find(shell, "table-H"))
            tryVerify(() => toasts().indexOf("tables.locked") >= 0)
            compare(scripted.calls(fnDecide), 0)
            compare(scripted.calls(fnSwitchDraft), 0)
            verify(!find(shell, "floor-detail").visible)
        }

        function test_the_list_goes_by_urgency() {
            const shell = open([{ id: "T10", status: "seated" }, { id: "F" }, { id: "D", status: "dirty" }, { id: "T2", status: "seated" }])
            shell.floor.controller.view = "list"
            const list = find(shell, "floor-list")
            verify(list.visible)
            const order = []
            for (let i = 0; i < list.count; ++i) {
                list.currentIndex = i
                order.push(list.currentItem.label)
            }
            compare(order, ["D", "T2", "T10", "F"])
            // The dirty table's first act is "Cleared".
            tap(find(shell, "floor-status-needsClearing"))
            compare(list.count, 1)
            verify(find(shell, "floor-status-needsClearing").selected)
            tap(find(shell, "floor-status-needsClearing"))
            compare(list.count, 4)
        }

        // A table's short side is never under 44 on screen, however small the plan draws it; the
        // status chips are 44 high.
        function test_touch_targets() {
            const shell = open([{ id: "S", width: 20, height: 30 }, { id: "W", posX: 2000, width: 400, height: 300 },
                                { id: "D", status: "dirty" }])
            const small = find(shell, "table-S")
            verify(Math.min(small.width, small.height) >= 44 - 1e-9, small.width + "x" + small.height)
            for (const urgency of ["free", "needsClearing"])
                compare(find(shell, "floor-status-" + urgency).height, 44)
        }

        function test_a_refused_move_in_arabic() {
            VeltoLocale.set("ar")
            const shell = open([{ id: "A", status: "seated" }, { id: "D", status: "dirty" }])
            tap(shown(shell, "table-A"))
            tap(shown(shown(shell, "floor-detail"), "floor-detail-move"))
            shown(shell, "floor-move-banner")
            tap(shown(shell, "table-D"))
            // The refusal is the catalog's (this fake core shows keys), never the core's English.
            tryVerify(() => toasts().indexOf("err.move_dirty") >= 0)
            compare(scripted.calls(fnSwap), 0)
            // Mirrored: the detail pane's close button stands at the start (left) side.
            tap(shown(shell, "floor-move-banner"))
            tryVerify(() => !find(shell, "floor-move-banner").visible)
            tap(shown(shell, "table-A"))
            const detail = shown(shell, "floor-detail")
            tryVerify(() => find(detail, "floor-detail-close").mapToItem(detail, 0, 0).x < find(detail, "floor-detail-label").mapToItem(detail, 0, 0).x,
                      5000, "the close button at the start")
        }

        // At a zoom's end every table stands at its new place at once, but only a batch is laid out
        // again in that frame, those in view first; the rest follow frame by frame, and a tap on a
        // table then opens that table.
        function test_a_settled_zoom_lays_the_tables_out_a_batch_a_frame() {
            const tables = []
            for (let i = 0; i < 10; ++i)
                tables.push({ id: "T" + i })
            const shell = open(tables)
            const canvas = find(shell, "floor-canvas")
            canvas.relayoutBatch = 2
            const near = find(shell, "table-T1"), far = find(shell, "table-T9")
            const laidOut = near.width
            const shownWidth = (glyph) => glyph.mapToItem(canvas, glyph.width, 0).x - glyph.mapToItem(canvas, 0, 0).x
            canvas.zoom = 2.5
            testClock.advance(canvas.settleDelay + 32)
            tryVerify(() => !canvas.zooming)
            verify(canvas.relayoutPending > 0, "not every table laid out in one frame")
            fuzzyCompare(near.width, laidOut * 2.5, 0.01, "a table in view laid out in the first batch")
            fuzzyCompare(far.width, laidOut, 0.01, "one out of view still as it was")
            fuzzyCompare(shownWidth(far), laidOut * 2.5, 0.01, "but drawn at the new size")
            tryVerify(() => { testClock.advance(16); return canvas.relayoutPending === 0 }, 5000)
            fuzzyCompare(far.width, laidOut * 2.5, 0.01)
            fuzzyCompare(shownWidth(far), laidOut * 2.5, 0.01)
            // A table far from the view is left out of the scene until a pan brings it near.
            verify(near.drawn && !far.drawn)
            canvas.contentX = canvas.contentWidth - canvas.width
            verify(far.drawn && !near.drawn, "panned to the plan's end")
            canvas.contentX = 0
            verify(near.drawn && !far.drawn)
            tap(near)
            compare(shown(shell, "floor-detail-label").text, "T1")
            // The fit button stands in the view's corner (the plan panned to its start, its end
            // far out of view), and fits the plan.
            verify(canvas.contentWidth > canvas.width + 100 && canvas.contentX === 0)
            const fit = shown(shell, "floor-fit")
            const corner = fit.mapToItem(canvas, fit.width, fit.height)
            verify(corner.x <= canvas.width && corner.y <= canvas.height && corner.x > canvas.width - 80,
                   "in the view's corner: " + corner.x + "," + corner.y)
            tap(fit)
            compare(canvas.zoom, 1)
        }

        // While the zoom moves, the plan is scaled as it was laid out (no table lays itself out
        // again); once the zoom rests the tables are laid out at it, each where it was shown. Both
        // ways: in, then out again. The grid's dots stand under the same points of the plan as the
        // tables throughout.
        function test_a_zoom_scales_the_plan_and_lays_it_out_once_it_rests() {
            const shell = open([{ id: "A" }, { id: "B", width: 120, height: 80 }])
            const canvas = find(shell, "floor-canvas")
            const glyph = find(shell, "table-B")
            const grid = find(shell, "floor-grid")
            const laidOut = glyph.width
            const shownRect = () => {
                const a = glyph.mapToItem(canvas, 0, 0)
                const b = glyph.mapToItem(canvas, glyph.width, glyph.height)
                const r = { x: a.x, y: a.y, w: b.x - a.x, h: b.y - a.y }
                // The grid's dot nearest the table's corner, where the plan puts that point.
                const u = Math.round(glyph.planX / 50), v = Math.round(glyph.planY / 50)
                const dot = grid.mapToItem(canvas, grid.originX + u * grid.step, grid.originY + v * grid.step)
                const scale = r.w / glyph.planWidth
                fuzzyCompare(dot.x, r.x + (50 * u - glyph.planX) * scale, 0.01, "the grid's dot across")
                fuzzyCompare(dot.y, r.y + (50 * v - glyph.planY) * scale, 0.01, "the grid's dot down")
                return r
            }
            for (const [from, to] of [[1, 2.5], [2.5, 1.5]]) {
                const start = glyph.width
                canvas.zoom = to
                verify(canvas.zooming)
                compare(glyph.width, start, "laid out as before while the zoom moves")
                const moving = shownRect()
                fuzzyCompare(moving.w, laidOut * to, 0.01)
                testClock.advance(canvas.settleDelay + 32)
                tryVerify(() => !canvas.zooming)
                tryVerify(() => Math.abs(glyph.width - laidOut * to) <= 0.01, 5000, "laid out at " + to + ": " + glyph.width)
                const rested = shownRect()
                for (const k of ["x", "y", "w", "h"])
                    fuzzyCompare(rested[k], moving[k], 0.01, k + " from " + from + " to " + to)
            }
        }
    }
}
