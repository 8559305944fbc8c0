import QtQuick
import Velto.Shell

// What the ready scope shows: the route host over its container, made anew for every generation
// (a device reset rebuilds every screen and notifier).
Item {
    id: view
    objectName: "ready-scope-view"
    required property ReadyScope scope
    property Component loginScreen: null
    property Component kitchenAccountScreen: null
    property Component reauthSheet: null
    // The sheet's answers by the outcome names the role shell takes (see RoleShell).
    property var reauthOutcomes: ({})
    // Opens the device's reconfiguration over an item (the sign-in area's panel).
    property var reconfigureAct: null

    Repeater {
        model: view.scope.container ? [view.scope.container] : []
        RouteHost {
            required property ScopeContainer modelData
            objectName: "route-host-" + modelData.generation
            anchors.fill: parent
            container: modelData
            loginScreen: view.loginScreen
            kitchenAccountScreen: view.kitchenAccountScreen
            reauthSheet: view.reauthSheet
            reauthOutcomes: view.reauthOutcomes
            reconfigureAct: view.reconfigureAct
        }
    }
}
