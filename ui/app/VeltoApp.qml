import QtQuick
import Velto.DesignSystem

// The app's root, hosted by `velto`: the brand on the ground until the app frame fills it.
Rectangle {
    id: root
    // The command-line arguments after the program name, in order (texts; one the host could not
    // convert arrives as an empty text in its place).
    property var arguments: []

    color: Theme.ground

    VeltoLockup {
        anchors.centerIn: parent
        width: 320
    }
}
