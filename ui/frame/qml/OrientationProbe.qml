import QtQuick
import Velto.Frame

// The wrapper every application frame puts around its pages: it tells the orientation controller
// the screen's logical size whenever it changes, and a tap anywhere outside a text field takes the
// keyboard focus away, so the on-screen keyboard closes. Taps still reach the page.
Item {
    id: root
    default property alias page: holder.data

    function tell() {
        OrientationController.setDeviceClass(Qt.size(Window.width, Window.height))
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

    TapHandler {
        // Passive: the page's own handlers get the tap too.
        grabPermissions: PointerHandler.ApprovesTakeOverByAnything
        gesturePolicy: TapHandler.DragThreshold
        onTapped: {
            const focused = root.Window.activeFocusItem
            if (!focused || !(focused instanceof TextInput || focused instanceof TextEdit))
                return
            const inField = focused.mapFromItem(root, point.position.x, point.position.y)
            if (!focused.contains(inField))
                focused.focus = false
        }
    }
}
