import QtQuick
import Velto.DesignSystem
import Velto.Shell

// The app's root, hosted by `velto`: the kit's frame (theme ground, mirroring, overlays, keyboard
// strip, toasts) around the ready scope, and the brand on the ground until the boot is done.
VeltoShell {
    id: root
    // The command-line arguments after the program name, in order (texts; one the host could not
    // convert arrives as an empty text in its place).
    property var arguments: []
    // Set by the boot once the core has started and the session was restored; the ready scope
    // runs from then on the boot's core.
    property bool booted: false
    onBootedChanged: if (booted) readyScope.start()

    ReadyScope { id: readyScope }

    VeltoLockup {
        visible: !root.booted
        anchors.centerIn: parent
        width: 320
    }
    ReadyScopeView {
        anchors.fill: parent
        visible: root.booted
        scope: readyScope
    }
}
