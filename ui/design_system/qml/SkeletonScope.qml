import QtQuick

// One pulse (opacity 1.0 -> 0.5 -> 1.0, 900 ms each way, standard ease) shared by every skeleton
// block inside, so they dim and brighten together. Plays whatever the motion choice, while shown.
Item {
    id: root
    default property alias content: box.data
    property real pulse: 1.0
    readonly property bool veltoSkeletonScope: true
    implicitWidth: box.childrenRect.width
    implicitHeight: box.childrenRect.height
    Item { id: box; anchors.fill: parent }
    // Only while shown, as a block's own pulse.
    SequentialAnimation on pulse {
        running: root.visible
        loops: Animation.Infinite
        NumberAnimation { from: 1.0; to: 0.5; duration: 900; easing.type: Easing.Bezier; easing.bezierCurve: [0.4, 0, 0.2, 1, 1, 1] }
        NumberAnimation { from: 0.5; to: 1.0; duration: 900; easing.type: Easing.Bezier; easing.bezierCurve: [0.4, 0, 0.2, 1, 1, 1] }
    }
}
