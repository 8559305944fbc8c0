import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Auth

// The sign-in screens on the fake core: the PIN pad's order in Arabic, the keyboard rules of the
// teller form, the split at 760, and the set-up form's modes.
Item {
    id: root
    width: 1280
    height: 800

    readonly property int fnActivateDevice: scripted.fn.activateDevice
    readonly property int fnDeviceConfig: scripted.fn.deviceConfig
    readonly property int fnPinWait: scripted.fn.pinWaitSeconds
    readonly property int fnSignIn: scripted.fn.signIn

    // The sign-in state outlives the screen, as the ready scope's does.
    Component {
        id: loginC
        Item {
            property alias screen: screen
            property AuthNotifier auth: AuthNotifier { shared: scripted.newSharedState() }
            width: screen.width
            height: 800
            LoginScreen { id: screen; auth: parent.auth; shared: null; width: 1280; height: 800 }
        }
    }
    Component {
        id: kitchenC
        Item {
            property alias screen: screen
            property AuthNotifier auth: AuthNotifier { shared: scripted.newSharedState() }
            KitchenAccountScreen { id: screen; auth: parent.auth; width: 1280; height: 800 }
        }
    }
    Component { id: fieldC; VeltoField { width: 200; height: 52 } }
    Component {
        id: mirroredPadC
        Item {
            width: 400; height: 500
            LayoutMirroring.enabled: true
            LayoutMirroring.childrenInherit: true
            property alias pad: pad
            property alias mirroredRow: mirroredRow
            PinPad { id: pad }
            Row { id: mirroredRow; y: 450; Item { objectName: "first"; width: 10; height: 10 } Item { objectName: "second"; width: 10; height: 10 } }
        }
    }

    TestCase {
        name: "AuthSignIn"
        when: windowShown

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        function init() {
            VeltoLocale.set("en")
            scripted.mark()
            scripted.replyTo(fnPinWait, scripted.okU32(0))
            scripted.replyTo(fnDeviceConfig, scripted.deviceConfig({ branchId: "b1", branchName: "Zamalek" }))
            scripted.replyTo(fnSignIn, scripted.failed(CoreErrors.Unauthenticated, "PIN not recognized."))
        }
        function cleanup() { scripted.hold(false) }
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
        function xOf(item) { return item.mapToItem(root, 0, 0).x }
        function login(width) {
            const host = createTemporaryObject(loginC, root)
            host.screen.width = width || 1280
            return { auth: host.auth, screen: host.screen }
        }

        function test_pin_pad_keeps_its_order_in_arabic() {
            VeltoLocale.set("ar")
            const host = createTemporaryObject(mirroredPadC, root)
            // The control: a plain row under the same mirroring runs right to left.
            verify(xOf(find(host.mirroredRow, "first")) > xOf(find(host.mirroredRow, "second")))
            const keys = ["1", "2", "3"].map(k => xOf(find(host.pad, "pin-key-" + k)))
            verify(keys[0] < keys[1] && keys[1] < keys[2], "1 2 3 from the left: " + keys)
            verify(xOf(find(host.pad, "pin-key-blank")) < xOf(find(host.pad, "pin-key-0")))
            verify(xOf(find(host.pad, "pin-key-0")) < xOf(find(host.pad, "pin-key-delete")))
            verify(xOf(find(host.pad, "pin-dot-0")) < xOf(find(host.pad, "pin-dot-5")))

            host.pad.pinLength = 2
            compare([0, 1, 2].map(i => find(host.pad, "pin-dot-" + i).filled), [true, true, false])
            host.pad.enabled = false
            compare(find(host.pad, "pin-row-0").opacity, 0.4)
            let typed = 0
            host.pad.digit.connect(() => ++typed)
            mouseClick(find(host.pad, "pin-key-1"))
            compare(typed, 0)
        }

        function test_six_digits_submit_once_and_enter_after_them_does_not() {
            const s = login()
            const form = find(s.screen, "teller-form")
            verify(form)
            tryVerify(() => form.activeFocus)
            scripted.feedback.clear()
            scripted.hold(true)
            for (const k of [Qt.Key_1, Qt.Key_2, Qt.Key_3, Qt.Key_4, Qt.Key_5, Qt.Key_6])
                keyClick(k)
            compare(scripted.calls(fnSignIn), 1)
            verify(s.auth.busy)
            keyClick(Qt.Key_Return)
            mouseClick(find(s.screen, "teller-sign-in"))
            scripted.hold(false)
            tryCompare(s.auth, "busy", false)
            compare(scripted.calls(fnSignIn), 1)
            compare(s.auth.failCount, 1)
            compare(s.auth.pinLength, 0)
            verify(find(s.screen, "teller-error").visible)
            // The one failure: one warning, one shake of 0, -8, 8, -6, 6, 0 over 300 ms.
            compare(scripted.feedback.haptics.filter(c => c === "warning").length, 1)
            const offsets = []
            for (let i = 0; i < 5; ++i) {
                testClock.advance(60)
                offsets.push(Math.round(form.shakeOffset))
            }
            compare(offsets, [-8, 8, -6, 6, 0])
        }

        function test_enter_held_submits_once_and_backspace_repeats() {
            const s = login()
            const form = find(s.screen, "teller-form")
            tryVerify(() => form.activeFocus)
            for (const d of "1234")
                verify(form.handleKey({ key: Qt.Key_0 + Number(d), text: d, isAutoRepeat: false }))
            verify(form.handleKey({ key: Qt.Key_Backspace, text: "", isAutoRepeat: true }))
            compare(s.auth.pinLength, 3)
            form.handleKey({ key: Qt.Key_4, text: "4", isAutoRepeat: true })
            compare(s.auth.pinLength, 4)
            scripted.hold(true)
            verify(form.handleKey({ key: Qt.Key_Return, text: "\r", isAutoRepeat: false }))
            for (let i = 0; i < 5; ++i)
                verify(form.handleKey({ key: Qt.Key_Return, text: "\r", isAutoRepeat: true }))
            scripted.hold(false)
            tryCompare(s.auth, "busy", false)
            // The repeats of a later hold, after the answer, still submit nothing.
            form.handleKey({ key: Qt.Key_Enter, text: "\r", isAutoRepeat: true })
            compare(scripted.calls(fnSignIn), 1)
            verify(!form.handleKey({ key: Qt.Key_A, text: "a", isAutoRepeat: false }))
            verify(!form.handleKey({ key: 0, text: "\u0663", isAutoRepeat: false }))
        }

        function test_keys_into_a_text_field_never_reach_the_pin() {
            const s = login()
            const form = find(s.screen, "teller-form")
            const field = createTemporaryObject(fieldC, root, { y: 700 })
            field.input.forceActiveFocus()
            for (const k of [Qt.Key_1, Qt.Key_2, Qt.Key_3, Qt.Key_4])
                keyClick(k)
            compare(field.text, "1234")
            compare(s.auth.pinLength, 0)
            // Even handed to the form, a key is left alone while a text input holds the focus.
            verify(!form.handleKey({ key: Qt.Key_5, text: "5", isAutoRepeat: false }))
            compare(s.auth.pinLength, 0)
        }

        function test_the_brand_panel_stands_beside_the_form_from_760() {
            for (const [width, split] of [[760, true], [759, false], [1280, true], [390, false]]) {
                const s = login(width)
                const form = find(s.screen, "teller-form")
                compare(find(s.screen, "brand-panel").visible, split, "width " + width)
                compare(form.showLogo, !split, "width " + width)
                if (split)
                    fuzzyCompare(find(s.screen, "brand-panel").width, width * 0.55, 0.5)
            }
        }

        function test_a_blank_branch_name_shows_the_branch_text_and_a_wait_dims_the_pad() {
            scripted.replyTo(fnDeviceConfig, scripted.deviceConfig({ branchId: "b1", branchName: "   " }))
            scripted.replyTo(fnPinWait, scripted.okU32(42))
            const s = login()
            compare(find(s.screen, "teller-branch").label, "login.branch")
            tryCompare(s.auth, "pinWaitSeconds", 42)
            verify(find(s.screen, "teller-wait").visible)
            const error = find(s.screen, "teller-error")
            verify(error === null || !error.visible)
            verify(!find(s.screen, "teller-sign-in").enabled)
            verify(!find(s.screen, "pin-pad").enabled)
        }

        function typeText(text) {
            for (const c of text)
                keyClick(c)
        }

        // Keys go to the shown mode's field (never into the hidden one), switching keeps what was
        // typed, and the last mode's error goes with the switch.
        function test_set_up_modes_keep_what_was_typed_and_keys_reach_the_shown_field() {
            scripted.replyTo(fnDeviceConfig, scripted.deviceConfig({}))
            scripted.replyTo(fnActivateDevice, scripted.failed(CoreErrors.Validation, "bad code"))
            const s = login()
            verify(!find(s.screen, "teller-form"))
            const form = find(s.screen, "setup-form")
            verify(form)
            compare(find(form, "setup-title").text, "setup.activate_title")
            verify(!find(form, "setup-cancel").visible)
            typeText("AB12")
            compare(find(form, "setup-code").text, "AB12")
            mouseClick(find(form, "setup-activate"))
            tryCompare(find(form, "setup-error"), "visible", true)

            mouseClick(find(form, "setup-switch-mode"))
            tryVerify(() => find(form, "setup-email").visible && !find(form, "setup-code").visible)
            verify(!find(form, "setup-error").visible)
            compare(find(form, "setup-title").text, "setup.title")
            typeText("boss@x.eg")
            compare(find(form, "setup-email").text, "boss@x.eg")
            compare(find(form, "setup-code").text, "AB12")

            mouseClick(find(form, "setup-switch-mode"))
            typeText("3")
            compare(find(form, "setup-code").text, "AB123")
            compare(find(form, "setup-email").text, "boss@x.eg")
            mouseClick(find(form, "setup-switch-mode"))
            tryCompare(find(form, "setup-email"), "text", "boss@x.eg")
        }

        function test_a_manager_picks_the_one_branch_with_a_tap() {
            scripted.replyTo(fnDeviceConfig, scripted.deviceConfig({}))
            scripted.replyTo(scripted.fn.login, scripted.signedIn("Boss"))
            scripted.replyTo(scripted.fn.listBranches, scripted.branches(["Zamalek"]))
            scripted.replyTo(scripted.fn.setDeviceBranch, scripted.okUnit())
            scripted.replyTo(scripted.fn.logout, scripted.okUnit())
            const s = login()
            const form = find(s.screen, "setup-form")
            mouseClick(find(form, "setup-switch-mode"))
            find(form, "setup-email").text = " boss@x.eg "
            find(form, "setup-password").text = "secret"
            mouseClick(find(form, "setup-continue"))
            tryCompare(s.auth, "phase", AuthEnums.PickBranch)
            compare(find(form, "setup-title").text, "setup.choose_branch")
            verify(find(form, "setup-cancel").visible)
            verify(!find(form, "setup-switch-mode").visible)
            const row = find(form, "setup-branch-0")
            compare(row.title, "Zamalek")
            verify(!find(form, "setup-branch-1"))
            compare(scripted.calls(scripted.fn.setDeviceBranch), 0)
            mouseClick(row)
            tryCompare(s.auth, "configVersion", 1)
            compare(scripted.calls(scripted.fn.setDeviceBranch), 1)
            compare(scripted.calls(scripted.fn.logout), 1)
        }

        function test_the_kitchen_account_screen_only_signs_out() {
            scripted.replyTo(fnDeviceConfig, scripted.deviceConfig({ branchId: "b1" }))
            let host = createTemporaryObject(kitchenC, root)
            verify(!find(host.screen, "kitchen-branch").visible)
            scripted.replyTo(fnDeviceConfig, scripted.deviceConfig({ branchId: "b1", branchName: "Zamalek" }))
            host = createTemporaryObject(kitchenC, root)
            compare(find(host.screen, "kitchen-branch").label, "Zamalek")
            scripted.replyTo(scripted.fn.logout, scripted.okUnit())
            mouseClick(find(host.screen, "kitchen-sign-out"))
            tryVerify(() => scripted.calls(scripted.fn.logout) === 1)
            compare(scripted.calls(scripted.fn.unsubscribeRealtime), 1)
        }

        function test_a_terminal_being_reconfigured_shows_set_up_with_cancel() {
            scripted.replyTo(fnDeviceConfig, scripted.deviceConfig({ branchId: "b1", branchName: "Zamalek", reconfiguring: true }))
            const s = login()
            const form = find(s.screen, "setup-form")
            verify(form)
            verify(find(form, "setup-cancel").visible)
        }
    }
}
