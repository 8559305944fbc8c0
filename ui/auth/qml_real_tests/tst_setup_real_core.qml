import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Auth

// The device set-up form through the real core on a FakeCloud: a fresh terminal enrols by its
// activation code, and a manager signs in by e-mail, lists the organisation's branches and binds one.
Item {
    id: root
    width: 1280
    height: 800

    readonly property string zamalek: "1c5a7e3f-2d4b-4f60-9bac-1d2e3f4a5b6c"
    readonly property string maadi: "3e7c9051-4f6d-4182-9dce-3f4a5b6c7d8e"

    Component {
        id: loginC
        Item {
            property alias screen: screen
            property AuthNotifier auth: AuthNotifier { shared: real.newSharedState() }
            width: 1280
            height: 800
            LoginScreen { id: screen; auth: parent.auth; shared: null; width: 1280; height: 800 }
        }
    }

    Component {
        id: formC
        Item {
            property alias form: form
            property AuthNotifier auth: AuthNotifier { shared: real.newSharedState() }
            width: 600
            height: 800
            DeviceSetupForm { id: form; auth: parent.auth; width: 600 }
        }
    }

    function branch(id, name, active) {
        return '{"created_at":"2025-01-01T00:00:00Z","id":"' + id + '","is_active":' + active +
            ',"kind":"branch","name":"' + name + '","old_bill_hours":3,"org_id":"' + real.org +
            '","timezone":"Africa/Cairo","updated_at":"2025-01-02T00:00:00Z"}'
    }

    TestCase {
        name: "SetupRealCore"
        when: windowShown

        function initTestCase() {
            verify(real.start(), "the real core started")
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
        function setupForm() {
            const host = createTemporaryObject(loginC, root)
            const form = find(host.screen, "setup-form")
            verify(form, "a terminal with no branch shows the set-up form")
            return { auth: host.auth, form: form }
        }
        function bareForm() {
            const host = createTemporaryObject(formC, root)
            return { auth: host.auth, form: host.form }
        }

        // Run first (tests run in name order): the fresh store has no branch yet.
        function test_1_the_form_enrols_the_terminal_by_its_code() {
            real.serve("POST", "/auth/activate-device", 200,
                       '{"branch_id":"' + root.zamalek + '","branch_name":"Zamalek","device_token":"tok-1"}')
            const s = setupForm()
            find(s.form, "setup-code").text = "1234-5678"
            mouseClick(find(s.form, "setup-activate"))
            tryVerify(() => !s.auth.busy, 10000)
            compare(s.auth.error, undefined)
            const sent = real.bodiesOf("POST", "/auth/activate-device")
            compare(sent.length, 1)
            compare(JSON.parse(sent[0]).code, "12345678")
            compare(real.boundBranch(), root.zamalek)
        }

        function test_2_a_manager_lists_the_branches_and_binds_one() {
            real.serveSignIn("branch_manager")
            real.serve("GET", "/branches", 200, "[" + root.branch(root.zamalek, "Zamalek", true) + "," +
                       root.branch("4f8d0162-5a7e-4293-8edf-4a5b6c7d8e9f", "Closed", false) + "," +
                       root.branch(root.maadi, "Maadi", true) + "]")
            // The terminal is bound by now, so the sign-in screen would show the teller form: the
            // set-up form on its own, as a reconfiguration shows it.
            const s = bareForm()
            mouseClick(find(s.form, "setup-switch-mode"))
            find(s.form, "setup-email").text = "boss@example.test"
            find(s.form, "setup-password").text = "secret"
            mouseClick(find(s.form, "setup-continue"))
            tryCompare(s.auth, "phase", AuthEnums.PickBranch, 10000)
            compare(real.queriesOf("GET", "/branches"), ["org_id=" + real.org])
            compare(find(s.form, "setup-branch-0").title, "Zamalek")
            compare(find(s.form, "setup-branch-1").title, "Maadi")
            verify(!find(s.form, "setup-branch-2"), "the inactive branch is left out")
            const maadiRow = find(s.form, "setup-branch-1")
            tryVerify(() => maadiRow.visible && maadiRow.height > 0)
            waitForRendering(s.form)  // the list's rows laid out where they show
            mouseClick(maadiRow)
            tryVerify(() => real.boundBranch() === root.maadi, 10000)
            tryVerify(() => !s.auth.busy, 10000)
            compare(s.auth.error, undefined)
            verify(!real.signedIn(), "the manager is signed out once the branch is bound")
        }
    }
}
