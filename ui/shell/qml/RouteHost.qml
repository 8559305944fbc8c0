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
    signal languageChosen(string code)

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

    Component {
        id: roleShell
        RoleShell {
            model: RoleShellNotifier {
                shell: host.container.shell
                shared: host.container.state
                outbox: host.container.outbox
                chrome: host.container.chrome
                settings: host.container.settings
                order: host.container.order
            }
            outbox: host.container.outbox
            container: host.container
            reauthSheet: host.reauthSheet
            reauthOutcomes: host.reauthOutcomes
            reconfigureAct: host.reconfigureAct
            // The person sheet's language: the core's and the kit's follow it (the display choices).
            onLanguageChosen: (code) => {
                host.container.choices.locale.set(code)
                host.languageChosen(code)
            }
            // The alerts' desktop notifications, made for this shell and gone with it.
            Component.onCompleted: host.container.attachAlerts(model)
        }
    }
}
