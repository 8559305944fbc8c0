import QtQuick
import Velto.Shell

// The role shell over a route host's container. A file of its own, which the route host loads by its
// address once a teller signs in (and compiles ahead in the background once the start is done), so
// the shell and every screen family it hosts are not compiled before the first screen shows.
RoleShell {
    id: hosted
    required property RouteHost host

    model: RoleShellNotifier {
        shell: hosted.host.container.shell
        shared: hosted.host.container.state
        outbox: hosted.host.container.outbox
        chrome: hosted.host.container.chrome
        settings: hosted.host.container.settings
        order: hosted.host.container.order
    }
    outbox: host.container.outbox
    container: host.container
    reauthSheet: host.reauthSheet
    reauthOutcomes: host.reauthOutcomes
    reconfigureAct: host.reconfigureAct
    // The person sheet's language: the core's and the kit's follow it (the display choices).
    onLanguageChosen: (code) => host.container.choices.locale.set(code)
    // The alerts' desktop notifications, made for this shell and gone with it.
    Component.onCompleted: host.container.attachAlerts(model)
}
