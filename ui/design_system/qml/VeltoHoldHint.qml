import QtQuick
import Velto.DesignSystem

// Shows `message` in the hint bubble on a long press of its content (when `holdTrigger` is on and no
// `VeltoHoldHints` scope stands above). An empty message shows nothing.
Item {
    id: root
    property string message
    property bool holdTrigger: true
    property bool announce: false
    default property alias content: box.data
    readonly property bool active: message.trim() !== "" && holdTrigger && Hints.enabledAt(root)
    implicitWidth: box.childrenRect.width
    implicitHeight: box.childrenRect.height
    Accessible.ignored: !announce
    Accessible.description: announce ? message : ""

    Item { id: box; anchors.fill: parent }
    TapHandler {
        enabled: root.active
        longPressThreshold: 0.5
        gesturePolicy: TapHandler.DragThreshold
        onLongPressed: {
            bubble.active = true
            bubble.item.showFor(root.message)
        }
        onPressedChanged: if (!pressed && bubble.item && bubble.item.opened) bubble.item.release()
    }
    // Made on the first long press: most controls are never held.
    Loader { id: bubble; active: false; sourceComponent: HintBubble { parent: root } }
}
