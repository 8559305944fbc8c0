import QtQuick
import Velto.DesignSystem

// A pressable surface that shrinks under the finger and springs back (the press spring). With `tappable` or
// `longPressable` the whole box takes the tap and the long press itself.
Item {
    id: root
    objectName: "tactile"
    default property alias content: holder.data
    property real pressedScale: 0.97
    property bool haptic: true
    property bool tappable: false
    property bool longPressable: false
    readonly property bool pressed: observer.pressed
    readonly property real currentScale: spring.value
    // Hold hints inside a surface whose long press acts are switched off.
    readonly property bool veltoHoldHintsScope: longPressable
    signal tapped()
    signal longPressed()

    implicitWidth: holder.implicitWidth
    implicitHeight: holder.implicitHeight

    SpringValue { id: spring; spec: "press"; value: 1 }

    Item {
        id: holder
        anchors.fill: parent
        implicitWidth: childrenRect.width
        implicitHeight: childrenRect.height
        scale: spring.value
    }

    // One handler both observes the press and, when the surface acts itself, takes the tap. Without
    // actions it grabs passively, so the taps still reach whoever handles them around it.
    TapHandler {
        id: observer
        enabled: root.enabled
        gesturePolicy: root.tappable || root.longPressable ? TapHandler.ReleaseWithinBounds : TapHandler.DragThreshold
        longPressThreshold: root.longPressable ? 0.5 : 3600
        // A press held into a long press is that long press alone: its release is no tap.
        property bool heldLong: false
        onPressedChanged: {
            if (pressed) {
                heldLong = false
                if (root.haptic)
                    Haptics.selection()
                if (!Motion.reduced)
                    spring.target = root.pressedScale
            } else {
                spring.target = 1
            }
        }
        onTapped: if (root.tappable && !heldLong) root.tapped()
        onLongPressed: {
            if (!root.longPressable)
                return
            heldLong = true
            root.longPressed()
        }
    }
}
