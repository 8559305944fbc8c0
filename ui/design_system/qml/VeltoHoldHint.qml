import QtQuick
import Velto.DesignSystem

// Shows `message` in the hint bubble on a long press of its content (when `holdTrigger` is on and no
// `VeltoHoldHints` scope stands above). An empty message shows nothing.
Item {
    id: root
    property string message
    property bool holdTrigger: true
    property bool announce: false
    readonly property bool active: message.trim() !== "" && holdTrigger && Hints.enabledAt(root)
    implicitWidth: childrenRect.width
    implicitHeight: childrenRect.height
    Accessible.ignored: !announce
    Accessible.description: announce ? message : ""

    // Made on the first long press: most controls are never held.
    property QtObject bubble: null
    TapHandler {
        enabled: root.active
        longPressThreshold: 0.5
        gesturePolicy: TapHandler.DragThreshold
        onLongPressed: {
            if (!root.bubble)
                root.bubble = Qt.createComponent("HintBubble.qml").createObject(root, { parent: root })
            root.bubble.showFor(root.message)
        }
        onPressedChanged: if (!pressed && root.bubble && root.bubble.opened) root.bubble.release()
    }
}
