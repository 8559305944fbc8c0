import QtQuick
import Velto.DesignSystem

// A grey placeholder block that pulses with its scope, or with its own clock when it has none.
Rectangle {
    id: root
    property real blockHeight: 14
    property Item scope: null
    readonly property Item foundScope: {
        for (let p = parent; p; p = p.parent)
            if (p.veltoSkeletonScope === true) return p
        return null
    }
    property real ownPulse: 1.0
    implicitHeight: blockHeight
    implicitWidth: parent ? parent.width : 0
    radius: 6
    color: Theme.surfaceMuted
    opacity: foundScope ? foundScope.pulse : ownPulse
    layer.enabled: false

    SequentialAnimation on ownPulse {
        // Only while shown (`visible` is false under a hidden parent too): a hidden block that
        // pulsed kept the window drawing a frame after frame.
        running: root.foundScope === null && root.visible
        loops: Animation.Infinite
        NumberAnimation { from: 1.0; to: 0.5; duration: 900; easing.type: Easing.Bezier; easing.bezierCurve: [0.4, 0, 0.2, 1, 1, 1] }
        NumberAnimation { from: 0.5; to: 1.0; duration: 900; easing.type: Easing.Bezier; easing.bezierCurve: [0.4, 0, 0.2, 1, 1, 1] }
    }
}
