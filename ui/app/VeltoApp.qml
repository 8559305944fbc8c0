import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Auth
import Velto.Shell
import Velto.AppScope

// The app's root, hosted by `velto`: the kit's frame (theme ground, mirroring, overlays, keyboard
// strip, toasts) and the orientation probe around the boot's page, then the ready scope over the
// boot's core and vault with the sign-in screens in the route host's slots.
VeltoShell {
    id: root
    // The command-line arguments after the program name, in order (texts; one the host could not
    // convert arrives as an empty text in its place).
    property var arguments: []
    // The boot's settings over the host's (BootSettings keys), for a test host; before the start.
    property alias bootSettings: boot.settings
    readonly property alias appScope: appScope
    // True once the boot is done and the ready scope runs on its core.
    readonly property bool booted: appScope.started
    // The shell's route names in the order of the core's route numbers.
    readonly property var routes: ["device_setup", "login", "open_till", "order", "waiter_tickets"]

    // The sign-in screen, from its own file: the program compiles it ahead on the type loader's
    // thread as the root is made (app_entry.cpp), so the route host finds it made.
    readonly property url loginScreenUrl: Qt.resolvedUrl("AppLoginScreen.qml")

    function refreshShell() {
        if (appScope.scope.container)
            appScope.scope.container.shell.refresh()
    }

    // Every page in the orientation probe: the window's size tells the orientation controller
    // whether this is a tablet, and a press outside the field being typed in closes the keyboard.
    OrientationProbe {
        anchors.fill: parent
        BootView {
            id: boot
            objectName: "boot-view"
            anchors.fill: parent
            visible: !root.booted
            onReady: data => appScope.start(data)
        }
        ReadyScopeView {
            anchors.fill: parent
            visible: root.booted
            scope: appScope.scope
            // Each screen keeps its sign-in state for as long as it is shown, over the shared state of
            // the scope's current generation. Both are files of their own, loaded by their address
            // when first shown (see AppLoginScreen.qml).
            loginScreen: Component {
                Loader {
                    Component.onCompleted: setSource(root.loginScreenUrl, { app: root })
                }
            }
            kitchenAccountScreen: Component {
                Loader {
                    Component.onCompleted: setSource(Qt.resolvedUrl("AppKitchenAccountScreen.qml"), { app: root })
                }
            }
            // The re-authentication sheet answers the sign-in area's outcomes; the role shell takes names.
            reconfigureAct: (from) => AuthSheets.showReconfigureSheet(from, appScope.scope.container ? appScope.scope.container.state : null)
            reauthOutcomes: ({ [AuthEnums.Resumed]: "resumed", [AuthEnums.SwitchTeller]: "switchTeller" })
            reauthSheet: Component {
                ReauthSheet {
                    auth: AuthNotifier {
                        shared: appScope.scope.container ? appScope.scope.container.state : null
                        onShellRefreshRequested: root.refreshShell()
                    }
                }
            }
        }
    }
    // Last, so it goes after the screens bound to its containers.
    AppScope { id: appScope }
}
