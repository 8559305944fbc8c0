import QtQuick
import Velto.Auth

// The sign-in screen in the app's route host, over the app's scope: a file of its own, which the app
// loads by its address when the route host first shows it (and compiles ahead on the type loader's
// thread as the app is made), so the sign-in screens and the kit parts only they use are not
// compiled before the first frame, and a start whose teller is still signed in compiles them in the
// background only.
LoginScreen {
    id: screen
    required property VeltoApp app

    auth: AuthNotifier {
        shared: screen.app.appScope.scope.container ? screen.app.appScope.scope.container.state : null
        // A sign-in or a device set-up changed the core's session or device: the shell re-reads
        // the core, and its route takes the teller on.
        onShellRefreshRequested: screen.app.refreshShell()
    }
    shared: screen.app.appScope.scope.container ? screen.app.appScope.scope.container.state : null
    // The core's route as its number (a change re-reads the device configuration).
    route: screen.app.appScope.scope.container
        ? screen.app.routes.indexOf(screen.app.appScope.scope.container.shell.route) : 0
}
