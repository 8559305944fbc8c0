import QtQuick
import QtTest
import Velto.DesignSystem
import ".."

// The joined app on the fake core: the boot's page, then the ready scope over the boot's core
// with the sign-in screens in the route host and the watchers armed after the first frame.
Item {
    id: root
    width: 1280
    height: 800

    readonly property int fnAppRoute: scripted.fn.appRoute
    readonly property int fnCan: scripted.fn.can
    readonly property int fnCategories: scripted.fn.listCategories
    readonly property int fnCurrentSession: scripted.fn.currentSession
    readonly property int fnDeviceConfig: scripted.fn.deviceConfig
    readonly property int fnLanStop: scripted.fn.lanStop
    readonly property int fnLogout: scripted.fn.logout
    readonly property int fnMenuItems: scripted.fn.listMenuItems
    readonly property int fnPinWait: scripted.fn.pinWaitSeconds
    readonly property int fnRestoreSessionCached: scripted.fn.restoreSessionCached

    Component {
        id: appC
        VeltoApp { anchors.fill: parent }
    }

    TestCase {
        name: "AppBoot"
        when: windowShown

        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        function init() {
            Motion.setChoice("reduced")
            VeltoLocale.set("en")
            scripted.replyTo(fnRestoreSessionCached, scripted.session(undefined))
            scripted.replyTo(fnDeviceConfig, scripted.deviceConfig({ branchId: "b1", branchName: "Zamalek" }))
            scripted.replyTo(fnPinWait, scripted.okU32(0))
            // An empty menu for the sell screen: unanswered, the catalog's error toast would stand
            // over the sheets' bottom links and take their taps.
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
        function shown(item) {
            for (let i = item; i; i = i.parent) {
                if (!i.visible || i.opacity === 0)
                    return false
            }
            return true
        }

        function bootApp(tag, route, session, held) {
            scripted.replyTo(fnAppRoute, scripted.okU32(route))
            scripted.replyTo(fnCurrentSession, scripted.session(session))
            // One answer for every capability: everything held, or nothing.
            scripted.replyTo(fnCan, scripted.okBool(held))
            const app = createTemporaryObject(appC, root, {
                bootSettings: {
                    settingsFile: scripted.scratchPath(tag + ".ini"),
                    appSupportDir: scripted.scratchPath(tag)
                }
            })
            verify(app)
            tryVerify(() => app.booted, 5000, "the boot reached its ready")
            return app
        }

        function test_boots_into_the_screen_of_the_route_data() {
            return [
                { tag: "login route", route: 1, session: undefined, teller: true, screen: "login-screen", absent: "role-shell" },
                { tag: "signed-in teller", route: 3, session: "Sara Adel", teller: true, screen: "screen-sell", absent: "login-screen" },
                { tag: "signed-in waiter", route: 3, session: "Omar Nabil", teller: false, screen: "screen-bills", absent: "login-screen" }
            ]
        }
        function test_boots_into_the_screen_of_the_route(data) {
            const app = bootApp(data.tag, data.route, data.session, data.teller)
            const screen = find(app, data.screen)
            verify(screen, data.screen)
            tryVerify(() => shown(screen), 5000, data.screen + " shown")
            compare(find(app, data.absent), null)
            verify(!find(app, "boot-view").visible, "the boot's page gives way")
            // After the first frame the scope arms its container and starts the connectivity service.
            const scope = app.appScope.scope
            tryVerify(() => scope.container.armed && scope.connectivityRunning, 5000, "armed")
        }

        // The sign-in area's sheet answers with its own outcomes; the role shell acts on them: switching
        // the teller signs out, closing the sheet does not.
        function test_the_reauthentication_sheets_answer_reaches_the_role_shell_data() {
            return [
                { tag: "switch teller", button: "reauth-switch", logouts: 1 },
                { tag: "closed", button: "reauth-close", logouts: 0 }
            ]
        }
        function test_the_reauthentication_sheets_answer_reaches_the_role_shell(data) {
            const app = bootApp("reauth " + data.tag, 3, "Sara Adel", true)
            const shell = find(app, "role-shell")
            verify(shell)
            tryVerify(() => app.appScope.scope.container.armed, 5000)
            app.appScope.scope.container.state.reauthRequest.bump()
            tryVerify(() => shell.model.reauthRunning, 5000, "the sheet was asked for")
            // The sheet comes in on the test's animation clock.
            testClock.advance(600)
            let button = null
            tryVerify(() => (button = find(app, data.button)) !== null && shown(button), 5000, data.button)
            scripted.mark()
            mouseClick(button)
            // The sheet answers once its exit has run on the test's animation clock.
            testClock.advance(600)
            tryVerify(() => !shell.model.reauthRunning, 5000, "the sheet answered")
            // The sign-out's first step is called as the answer is taken, the logout on its reply.
            compare(scripted.calls(fnLanStop), data.logouts)
            if (data.logouts > 0)
                tryVerify(() => scripted.calls(fnLogout) === 1, 5000, "signed out")
        }
    }
}
