import QtQuick
import QtTest
import Velto.DesignSystem

Item {
    id: root
    width: 800
    height: 600

    Component { id: shellC; VeltoShell { width: 800; height: 600 } }
    Component {
        id: scaffoldC
        VeltoShellScaffold {
            anchors.fill: parent
            tabs: [{ label: "Sell", glyph: "bag", badge: 0, ringCount: 0 }, { label: "Till", glyph: "wallet", badge: 0, ringCount: 0 }]
        }
    }

    TestCase {
        name: "Toasts"
        when: windowShown

        property var shell: null
        property var host: null

        function init() {
            Motion.setChoice("full")
            shell = createTemporaryObject(shellC, root)
            host = find(shell, "app-toast-host")
        }
        function cleanup() {
            if (AppToastNotifier.current)
                AppToastNotifier.dismiss(AppToastNotifier.current.id)
            testClock.advance(500)
        }
        function find(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        // Qt starts an animation or a timer on the frame after it is asked for, or on the same frame when
        // it is asked for during one: times hold to the frame (16 ms).
        readonly property int frame: 16

        function test_a_toast_leaves_after_its_seconds_with_a_220_ms_exit() {
            const id = AppToastNotifier.show("Saved", "checkmark.circle", "success")
            verify(host.pill.visible)
            testClock.advance(220 - frame)
            verify(host.curved < 1)
            testClock.advance(2 * frame)
            compare(host.curved, 1)
            // The pill sits 40 above the bottom edge.
            compare(host.pill.y + host.pill.height, 600 - 40)
            testClock.advance(2600 - 220 - 2 * frame)
            compare(AppToastNotifier.current.id, id)
            testClock.advance(2 * frame)
            compare(AppToastNotifier.current, undefined)
            testClock.advance(220 - 2 * frame)
            verify(host.pill.visible)       // still leaving
            testClock.advance(2 * frame)
            verify(!host.pill.visible)
        }

        // A toast says its text in the language of its moment: a switch takes a passing one away,
        // and an alert waiting for its "View" stays.
        function test_a_switch_of_language_takes_a_passing_toast_away_and_keeps_an_alert() {
            AppToastNotifier.show("Sent to the kitchen", "checkmark.circle", "success")
            testClock.advance(500)
            VeltoLocale.set("ar")
            compare(AppToastNotifier.current, undefined)
            testClock.advance(220 + frame)
            verify(!host.pill.visible)
            VeltoLocale.set("en")
            const alert = AppToastNotifier.show("New ticket fired", "bell", "accent",
                                                { actionLabel: "View", action: () => {}, sticky: true })
            testClock.advance(500)
            VeltoLocale.set("ar")
            compare(AppToastNotifier.current.id, alert)
            verify(host.pill.visible)
            compare(host.shown.message, "New ticket fired")
            VeltoLocale.set("en")
        }

        function test_a_second_toast_swaps_at_once_and_restarts_the_time() {
            AppToastNotifier.show("First", "", "neutral")
            testClock.advance(1000)
            const second = AppToastNotifier.show("Second", "", "neutral")
            compare(host.curved, 1)          // the pill stays up
            compare(host.shown.message, "Second")
            testClock.advance(2600 - frame)
            compare(AppToastNotifier.current.id, second)
            testClock.advance(2 * frame)
            compare(AppToastNotifier.current, undefined)
        }

        function test_the_same_id_swaps_without_animation_and_keeps_the_timer() {
            host.toast = undefined   // drive the host directly
            host.toast = { id: 900, message: "Printing", tone: "info", seconds: 2.6, durationMs: 2600, sticky: false }
            testClock.advance(1000)
            host.toast = { id: 900, message: "Printing 2 of 3", tone: "info", seconds: 2.6, durationMs: 2600, sticky: false }
            compare(host.curved, 1)
            compare(host.shown.message, "Printing 2 of 3")
            let asked = -1
            host.dismissRequested.connect(id => asked = id)
            testClock.advance(1600 - frame)
            compare(asked, -1)
            testClock.advance(2 * frame)
            compare(asked, 900)              // 2600 after the first, not after the swap
        }

        function test_a_sticky_toast_stays_and_its_action_runs_once() {
            let runs = 0
            AppToastNotifier.show("New order", "bell", "accent", { sticky: true, actionLabel: "Open", action: () => runs++ })
            testClock.advance(10000)
            verify(AppToastNotifier.current !== undefined)
            const action = find(host, "toast-action")
            mouseClick(action)
            compare(runs, 1)
            compare(AppToastNotifier.current, undefined)
            mouseClick(action)               // during the exit: no presses
            testClock.advance(100)
            mouseClick(action)
            compare(runs, 1)
        }

        function test_the_exit_plays_under_reduced_motion_and_the_keyboard_lifts_the_pill() {
            Motion.setChoice("reduced")
            KeyboardDone.keyboardInset = 300
            AppToastNotifier.show("Saved", "", "success")
            testClock.advance(100)
            verify(host.curved > 0 && host.curved < 1)
            testClock.advance(200)
            compare(host.pill.y + host.pill.height, 600 - 300 - 40)
            KeyboardDone.keyboardInset = 0
        }

        function test_a_phone_s_tab_bar_lifts_the_pill_while_it_shows() {
            shell.width = 390
            shell.height = 844
            const scaffold = createTemporaryObject(scaffoldC, shell)
            const bar = find(scaffold, "shell-tab-bar")
            verify(bar.visible)
            AppToastNotifier.show("Saved", "", "success")
            testClock.advance(300)
            compare(host.pill.y + host.pill.height, 844 - bar.height - 40)
            // A tablet's rail: the bar is gone, the pill back at 40 above the edge.
            shell.width = 1280
            shell.height = 800
            testClock.advance(16)
            verify(!bar.visible)
            compare(host.pill.y + host.pill.height, 800 - 40)
            shell.width = 390
            shell.height = 844
            testClock.advance(16)
            verify(AppToastNotifier.bottomInset > 0)
            scaffold.destroy()
            wait(0)  // the deferred deletion
            compare(AppToastNotifier.bottomInset, 0)
        }

        function test_a_long_message_wraps_within_460() {
            AppToastNotifier.show("The kitchen printer did not answer; the chit was kept and will print when it is back", "printer", "danger", { actionLabel: "Retry", action: () => {} })
            testClock.advance(300)
            compare(host.pill.width, 460)
            verify(host.pill.height > 50)
            compare(host.pill.Accessible.role, Accessible.AlertMessage)
        }
    }
}
