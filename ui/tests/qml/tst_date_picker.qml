import QtQuick
import QtTest
import Velto.DesignSystem

Item {
    id: root
    width: 1000
    height: 900

    readonly property var chrome: ({
        today: "2025-03-10",
        firstWeekday: 6,
        weekdayNames: ["Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri"],
        monthNames: ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"],
        shortMonthNames: ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
    })
    readonly property var labels: ({
        title: "Period", fromCaption: "FROM", toCaption: "TO", apply: "Apply", custom: "Custom range",
        pickStart: "Pick the first day", pickEnd: "Pick the last day", rangePicked: "Range picked",
        previousMonth: "Previous month", nextMonth: "Next month"
    })
    Component { id: shellC; VeltoShell { width: 1000; height: 900 } }
    Component {
        id: pickerC
        VeltoDateRangePicker {
            chrome: root.chrome
            labels: root.labels
            presets: [{ id: "today", label: "Today" }, { id: "week", label: "This week" }, { id: "custom", label: "Custom" }]
            window: ({ preset: "today" })
            property var last: null
            onChanged: (w) => last = w
        }
    }

    TestCase {
        name: "DatePicker"
        when: windowShown

        property var shell: null
        function init() {
            Motion.setChoice("reduced")
            shell = createTemporaryObject(shellC, root)
        }
        function cleanup() {
            while (shell.overlays.topEntry)
                shell.overlays.topEntry.remove(undefined)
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
        function sheet() { return shell.overlays.topEntry }

        function test_the_button_names_the_window() {
            const p = createTemporaryObject(pickerC, shell.page)
            compare(p.triggerLabel, "Today")
            p.window = { preset: "month" }                                  // not offered
            compare(p.triggerLabel, "Custom range")
            p.window = { preset: "custom", from: "2025-02-30", to: "2025-03-01" }
            compare(p.triggerLabel, "Custom range")
            p.window = { preset: "custom", from: "2025-02-01", to: "2025-02-09" }
            compare(p.triggerLabel, "Feb 1 \u2013 Feb 9")
        }

        function test_a_chip_closes_with_its_preset_and_custom_has_none() {
            const p = createTemporaryObject(pickerC, shell.page)
            const answer = p.open()
            testClock.advance(600)
            verify(find(sheet(), "preset-today").selected)
            compare(find(sheet(), "preset-custom"), null)
            mouseClick(find(sheet(), "preset-week"))
            testClock.advance(600)
            verify(answer.done)
            compare(p.last.preset, "week")
        }

        function test_picking_days_then_apply() {
            const p = createTemporaryObject(pickerC, shell.page, { window: { preset: "custom", from: "bad", to: "" } })
            p.open()
            testClock.advance(600)
            const s = sheet()
            compare(find(s, "month-title").text, "March 2025")      // today's month, nothing chosen
            verify(!find(s, "range-apply").enabled)
            compare(find(s, "range-hint").text, "Pick the first day")
            verify(!find(s, "month-next").enabled)
            verify(!find(s, "day-2025-03-11").enabled)              // after today
            mouseClick(find(s, "day-2025-03-08"))
            compare(find(s, "range-hint").text, "Pick the last day")
            mouseClick(find(s, "day-2025-03-03"))                  // before the start: swapped
            compare(find(s, "summary-from").text, "Mar 3")
            compare(find(s, "summary-to").text, "Mar 8")
            mouseClick(find(s, "month-previous"))
            compare(find(s, "month-title").text, "February 2025")
            verify(find(s, "month-next").enabled)
            mouseClick(find(s, "range-apply"))
            testClock.advance(600)
            compare(p.last.preset, "custom")
            compare(p.last.from, "2025-03-03")
            compare(p.last.to, "2025-03-08")
        }

        function test_the_month_arrows_mirror_in_arabic() {
            const arrowsAt = () => {
                const p = createTemporaryObject(pickerC, shell.page)
                p.open()
                testClock.advance(600)
                const s = sheet()
                const at = { previous: find(s, "month-previous").mapToItem(s, 0, 0).x,
                             next: find(s, "month-next").mapToItem(s, 0, 0).x }
                s.remove(undefined)
                testClock.advance(600)
                return at
            }
            const ltr = arrowsAt()
            verify(ltr.previous < ltr.next)
            VeltoLocale.set("ar")
            const rtl = arrowsAt()
            VeltoLocale.set("en")
            verify(rtl.previous > rtl.next)
            compare(rtl.previous, ltr.next)
        }

        function test_dismissing_changes_nothing() {
            const p = createTemporaryObject(pickerC, shell.page)
            const answer = p.open()
            testClock.advance(600)
            keyClick(Qt.Key_Escape)
            testClock.advance(600)
            verify(answer.done)
            compare(p.last, null)
        }
    }
}
