import QtQuick
import Velto.App

// The test-only root: reports what it received and closes its window after the first frame.
Item {
    id: root
    property var arguments: []
    Component.onCompleted: Probe.start(root, root.arguments)
}
