import QtQuick
import Velto.DesignSystem
import Velto.Shell

// The home of the ready scope: one screen family for the core's route, cross-faded over 300 ms.
// | Route                          | Screen                                                    |
// |--------------------------------|-----------------------------------------------------------|
// | device set-up                  | the kitchen account's screen for a kitchen-only account,  |
// |                                | else the sign-in screen                                   |
// | login                          | the sign-in screen                                        |
// | open till, order, waiter tickets | the role shell (kept across these three: no cross-fade) |
Item {
    id: host
    objectName: "route-host"
    required property ScopeContainer container
    // The sign-in screens (the sign-in module fills these; none shows an empty page).
    property Component loginScreen: null
    property Component kitchenAccountScreen: null
    // The re-authentication sheet the role shell opens.
    property Component reauthSheet: null
    // The sheet's answers by the outcome names the role shell takes (see RoleShell).
    property var reauthOutcomes: ({})
    property var reconfigureAct: null

    readonly property string screen: container.shell.signedIn ? "role"
        : container.shell.route === "device_setup" && container.shell.kitchenOnly ? "kitchen" : "login"

    Repeater {
        model: ["login", "kitchen", "role"]
        Loader {
            id: slot
            required property string modelData
            objectName: "route-" + modelData
            anchors.fill: parent
            readonly property bool shown: host.screen === modelData
            // Loaded while shown and while it fades out.
            active: shown || opacity > 0
            opacity: shown ? 1 : 0
            Behavior on opacity {
                enabled: !Motion.reduced
                NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
            }
            sourceComponent: modelData === "role" ? roleShell
                : modelData === "kitchen" ? host.kitchenAccountScreen : host.loginScreen
        }
    }

    // The role shell, from its own file: compiled when first asked for, not with the route host.
    readonly property url roleShellUrl: Qt.resolvedUrl("HostedRoleShell.qml")
    // Compiled ahead on the type loader's thread once a frame with the route host was drawn (the
    // sign-in screen is up), so the first sign-in finds it made; kept so it stays cached.
    property Component roleShellAhead: null
    Connections {
        target: host.Window.window
        enabled: host.roleShellAhead === null
        function onFrameSwapped() {
            host.roleShellAhead = Qt.createComponent(host.roleShellUrl, Component.Asynchronous)
        }
    }

    Component {
        id: roleShell
        Loader {
            Component.onCompleted: setSource(host.roleShellUrl, { host: host })
        }
    }
}
