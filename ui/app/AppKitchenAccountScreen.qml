import QtQuick
import Velto.Auth

// The kitchen account's screen in the app's route host, over the app's scope: a file of its own,
// loaded by its address when the route host first shows it (a kitchen-only account's terminal), so
// it is not compiled before the first frame.
KitchenAccountScreen {
    id: screen
    required property VeltoApp app

    auth: AuthNotifier {
        shared: screen.app.appScope.scope.container ? screen.app.appScope.scope.container.state : null
        onShellRefreshRequested: screen.app.refreshShell()
    }
}
