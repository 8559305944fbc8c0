import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Auth

// The sign-in area's sheets on the fake core: the re-authentication sheet's outcomes and the
// reconfiguration panel's blockers, buttons and start.
Item {
    id: root
    width: 1000
    height: 800

    readonly property int fnCurrentSession: scripted.fn.currentSession
    readonly property int fnDeviceConfig: scripted.fn.deviceConfig
    readonly property int fnLogin: scripted.fn.login
    readonly property int fnPushNow: scripted.fn.reconfigurePushNow
    readonly property int fnReadiness: scripted.fn.reconfigureReadiness
    readonly property int fnStartReconfigure: scripted.fn.startReconfigure

    Component { id: shellC; VeltoShell { width: 1000; height: 800 } }
    Component { id: authC; AuthNotifier { shared: scripted.newSharedState() } }

    TestCase {
        name: "AuthSheets"
        when: windowShown

        property var shell: null

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        function init() {
            VeltoLocale.set("en")
            scripted.mark()
            scripted.replyTo(fnCurrentSession, scripted.session("Mona"))
            scripted.replyTo(fnDeviceConfig, scripted.deviceConfig({ branchId: "b1" }))
            scripted.replyTo(fnLogin, scripted.failed(CoreErrors.Unauthenticated, "PIN not recognized."))
            scripted.replyTo(fnReadiness, scripted.readiness({ ready: true, blockers: [] }))
            shell = createTemporaryObject(shellC, root)
        }
        function cleanup() {
            scripted.hold(false)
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
        function topSheet() { return shell.overlays.topEntry }
        function typeOnPad(digits) {
            for (const d of digits)
                mouseClick(find(topSheet(), "pin-key-" + d))
        }
        function openReauth(auth) {
            const answer = AuthSheets.showReauthSheet(shell, auth)
            testClock.advance(1000)
            return answer
        }

        function test_opening_the_sheet_clears_a_pin_left_over() {
            const auth = createTemporaryObject(authC, root)
            auth.pushDigit("1")
            auth.pushDigit("2")
            openReauth(auth)
            compare(auth.pinLength, 0)
            compare(find(topSheet(), "reauth-as").label, "chrome.reauth_as Mona")
        }

        function test_the_sixth_digit_submits_and_an_accepted_pin_resumes() {
            const auth = createTemporaryObject(authC, root)
            const answer = openReauth(auth)
            // Where the pad and "Sign in" stand: the refusal moves neither.
            const tops = () => ["pin-key-5", "reauth-sign-in", "reauth-switch"]
                .map(name => Math.round(find(topSheet(), name).mapToItem(null, 0, 0).y))
            const before = tops()
            typeOnPad("12345")
            compare(scripted.calls(fnLogin), 0)
            typeOnPad("6")
            tryCompare(auth, "busy", false)
            compare(scripted.calls(fnLogin), 1)
            verify(!answer.done)
            verify(find(topSheet(), "reauth-error").visible)
            compare(auth.pinLength, 0)
            testClock.advance(1000)
            compare(tops(), before)

            scripted.replyTo(fnLogin, scripted.signedIn("Mona"))
            typeOnPad("123456")
            tryCompare(auth, "busy", false)
            testClock.advance(600)
            tryCompare(answer, "done", true)
            compare(answer.result, AuthEnums.Resumed)
        }

        function test_the_switch_link_closes_even_while_a_sign_in_runs_and_close_answers_none() {
            const auth = createTemporaryObject(authC, root)
            const answer = openReauth(auth)
            scripted.hold(true)
            typeOnPad("1234")
            mouseClick(find(topSheet(), "reauth-sign-in"))
            verify(auth.busy)
            mouseClick(find(topSheet(), "reauth-switch"))
            testClock.advance(600)
            tryCompare(answer, "done", true)
            compare(answer.result, AuthEnums.SwitchTeller)
            scripted.hold(false)
            tryCompare(auth, "busy", false)

            const closed = openReauth(auth)
            mouseClick(find(topSheet(), "reauth-close"))
            testClock.advance(600)
            tryCompare(closed, "done", true)
            compare(closed.result, undefined)
        }

        function test_no_session_leaves_the_name_empty() {
            scripted.replyTo(fnCurrentSession, scripted.session(undefined))
            openReauth(createTemporaryObject(authC, root))
            compare(find(topSheet(), "reauth-as").label, "chrome.reauth_as ")
        }

        function test_blockers_show_by_kind_and_keep_the_confirm_off() {
            scripted.replyTo(fnReadiness, scripted.readiness({ ready: false, blockers: [
                { kind: "dead", text: "2 sales failed" },
                { kind: "till_open", text: "Mona's till is open", tillId: "t1" },
                { kind: "pending", text: "3 changes wait" } ] }))
            AuthSheets.showReconfigureSheet(shell, scripted.newSharedState())
            testClock.advance(1000)
            const panel = find(topSheet(), "reconfigure-panel")
            verify(!find(panel, "reconfigure-ready").visible)
            const cases = [["blocker-dead-", "danger", "exclamationmark.circle", "2 sales failed"],
                           ["blocker-till_open-t1", "warning", "lock", "Mona's till is open"],
                           ["blocker-pending-", "warning", "exclamationmark.circle", "3 changes wait"]]
            for (const [id, tone, glyph, text] of cases) {
                const notice = find(panel, id)
                verify(notice, id)
                compare(notice.tone, tone, id)
                compare(notice.glyph, glyph, id)
                compare(notice.text, text, id)
            }
            verify(!find(panel, "reconfigure-confirm").enabled)
            verify(find(panel, "reconfigure-push").enabled)
        }

        function test_a_push_answers_the_readiness_and_a_closed_panel_drops_it() {
            scripted.replyTo(fnReadiness, scripted.readiness({ ready: false, blockers: [{ kind: "pending", text: "wait" }] }))
            scripted.replyTo(fnPushNow, scripted.readiness({ ready: true, blockers: [] }))
            AuthSheets.showReconfigureSheet(shell, scripted.newSharedState())
            testClock.advance(1000)
            let panel = find(topSheet(), "reconfigure-panel")
            scripted.hold(true)
            mouseClick(find(panel, "reconfigure-push"))
            verify(panel.model.pushing)
            verify(!find(panel, "reconfigure-push").enabled)
            compare(find(panel, "reconfigure-push").label, "reconfigure.pushing")
            scripted.hold(false)
            tryCompare(panel.model, "pushing", false)
            verify(find(panel, "reconfigure-ready").visible)
            verify(find(panel, "reconfigure-confirm").enabled)

            // Closed while a push runs: the answer arrives to nobody.
            topSheet().remove(undefined)
            testClock.advance(600)
            AuthSheets.showReconfigureSheet(shell, scripted.newSharedState())
            testClock.advance(1000)
            panel = find(topSheet(), "reconfigure-panel")
            scripted.hold(true)
            mouseClick(find(panel, "reconfigure-push"))
            topSheet().remove(undefined)
            testClock.advance(600)
            scripted.hold(false)
            wait(50)
            compare(shell.overlays.topEntry, null)
        }

        function test_a_declined_confirmation_changes_nothing_and_a_start_resets_the_device() {
            const shared = scripted.newSharedState()
            AuthSheets.showReconfigureSheet(shell, shared)
            testClock.advance(1000)
            const panel = find(topSheet(), "reconfigure-panel")
            mouseClick(find(panel, "reconfigure-confirm"))
            testClock.advance(1000)
            mouseClick(find(topSheet(), "modal-secondary"))
            testClock.advance(600)
            compare(scripted.calls(fnStartReconfigure), 0)

            // Refused: the error shows, busy clears, the readiness is read again.
            scripted.replyTo(fnStartReconfigure, scripted.failed(CoreErrors.Validation, "an outbox item is pending"))
            scripted.replyTo(fnReadiness, scripted.readiness({ ready: false, blockers: [{ kind: "pending", text: "wait" }] }))
            mouseClick(find(panel, "reconfigure-confirm"))
            testClock.advance(1000)
            mouseClick(find(topSheet(), "modal-primary"))
            testClock.advance(600)
            tryCompare(panel.model, "busy", false)
            verify(find(panel, "reconfigure-error").visible)
            verify(find(panel, "blocker-pending-"))
            compare(scripted.calls(fnStartReconfigure), 1)
            compare(scripted.deviceResets(), 0)

            // Started: the sheet closes and the device resets once.
            scripted.replyTo(fnReadiness, scripted.readiness({ ready: true, blockers: [] }))
            scripted.replyTo(fnStartReconfigure, scripted.okUnit())
            tryVerify(() => find(panel, "reconfigure-confirm").enabled, 5000)
            mouseClick(find(panel, "reconfigure-confirm"))
            testClock.advance(1000)
            mouseClick(find(topSheet(), "modal-primary"))
            testClock.advance(600)
            tryVerify(() => scripted.deviceResets() === 1)
            compare(shell.overlays.topEntry, null)
        }
    }
}
