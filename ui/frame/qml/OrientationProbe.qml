import QtQuick
import Velto.DesignSystem
import Velto.Frame

// The wrapper every application frame puts around its pages: it tells the orientation controller
// the screen's logical size whenever it changes, and a press anywhere outside the text field being
// typed in takes the keyboard focus away, so the on-screen keyboard closes. The press still
// reaches what lies under it (the kit's window filter never takes it).
Item {
    id: root
    default property alias page: holder.data

    function tell() {
        OrientationController.setDeviceClass(Qt.size(root.Window.width, root.Window.height))
    }
    Component.onCompleted: tell()
    Connections {
        target: root.Window.window
        function onWidthChanged() { root.tell() }
        function onHeightChanged() { root.tell() }
    }

    Item {
        id: holder
        anchors.fill: parent
    }

    readonly property Item typing: {
        const focused = root.Window.activeFocusItem
        return focused && (focused instanceof TextInput || focused instanceof TextEdit) ? focused : null
    }
    VeltoOutsidePress {
        enabled: root.typing !== null
        target: root.typing
        onPressedOutside: if (root.typing) root.typing.focus = false
    }
}
