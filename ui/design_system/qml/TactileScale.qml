import QtQuick
import Velto.DesignSystem

// A pressable surface that shrinks under the finger and springs back (the press spring). The press
// is observed without being taken, so children keep their own taps. With `tappable` or
// `longPressable` the whole box takes the tap and the long press itself.
Item {
    id: root
    default property alias content: holder.data
    property real pressedScale: 0.97
    property bool haptic: true
    property bool tappable: false
    property bool longPressable: false
    readonly property bool pressed: observer.active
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

    PointHandler {
        id: observer
        enabled: root.enabled
        onActiveChanged: {
            if (active) {
                if (root.haptic)
                    Haptics.selection()
                if (!Motion.reduced)
                    spring.target = root.pressedScale
            } else {
                spring.target = 1
            }
        }
    }

    TapHandler {
        enabled: root.enabled && (root.tappable || root.longPressable)
        gesturePolicy: TapHandler.ReleaseWithinBounds
        longPressThreshold: root.longPressable ? 0.5 : 3600
        onTapped: root.tapped()
        onLongPressed: root.longPressed()
    }
}
