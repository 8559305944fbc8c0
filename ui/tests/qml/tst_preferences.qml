import QtQuick
import QtTest
import Velto.DesignSystem

Item {
    id: root
    width: 800
    height: 900

    Component { id: shellC; VeltoShell { width: 800; height: 900 } }
    Component { id: languageC; VeltoLanguagePicker { width: 300; property string asked: ""; onChosen: (c) => asked = c } }
    Component {
        id: columnC
        VeltoPreferenceColumn {
            width: 500
            property int signOuts: 0
            onSignOutChosen: signOuts++
            appearance: Component { Column { ThemeSegment { width: 400 } MotionSegment { width: 400 } } }
        }
    }

    TestCase {
        name: "Preferences"
        when: windowShown

        property var shell: null
        function init() {
            Motion.setChoice("reduced")
            VeltoLocale.set("en")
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

        function test_language_picker_selects_by_the_code() {
            const cases = [["ar_EG", "ar"], ["ar", "ar"], ["ar-SA", "ar"], ["fr", "en"], ["en", "en"], ["", "en"]]
            for (const [code, selected] of cases) {
                const p = createTemporaryObject(languageC, shell.page, { code: code })
                compare(p.value, selected, code)
            }
            const p = createTemporaryObject(languageC, shell.page, { code: "en" })
            mouseClick(find(p, "language-ar"))
            compare(p.asked, "ar")
            compare(find(p, "language-ar").label, "\u0627\u0644\u0639\u0631\u0628\u064A\u0629")
        }

        function test_sign_out_is_disabled_exactly_while_the_own_till_is_open() {
            for (const kind of ["settings", "me"]) {
                const c = createTemporaryObject(columnC, shell.page, { kind: kind, ownTillOpen: true })
                const button = find(c, "sign-out")
                verify(!button.enabled)
                verify(find(c, "sign-out-reason").visible)
                compare(find(c, "sign-out-reason").text, "settings.sign_out_shift_open")
                compare(find(c, "sign-out-reason").horizontalAlignment, kind === "settings" ? Text.AlignHCenter : Text.AlignLeft)
                compare(button.variant, kind === "settings" ? "danger" : "secondary")
                mouseClick(button)
                compare(c.signOuts, 0)
                c.ownTillOpen = false
                verify(button.enabled)
                verify(!find(c, "sign-out-reason").visible)
            }
        }

        function test_sign_out_is_handed_to_the_screen_without_a_confirm_of_its_own() {
            const c = createTemporaryObject(columnC, shell.page, { kind: "me" })
            mouseClick(find(c, "sign-out"))
            compare(c.signOuts, 1)
            compare(shell.overlays.depth, 0)
        }

        function test_settings_column_shows_its_notices_and_blocks() {
            const c = createTemporaryObject(columnC, shell.page, { kind: "settings", error: "Sync paused", writeError: "Could not save" })
            verify(find(c, "preferences-error").visible)
            verify(find(c, "preferences-write-error").visible)
            let cleared = 0
            c.clearWriteError.connect(() => cleared++)
            mouseClick(find(c, "preferences-write-error"))
            compare(cleared, 1)
            const me = createTemporaryObject(columnC, shell.page, { kind: "me", writeError: "Could not save" })
            verify(!find(me, "preferences-write-error").visible)
            me.visible = false
            mouseClick(find(c, "theme-dark"))
            compare(Theme.choice, "dark")
            mouseClick(find(c, "theme-light"))
            mouseClick(find(c, "motion-full"))
            compare(Motion.choice, "full")
        }
    }
}
