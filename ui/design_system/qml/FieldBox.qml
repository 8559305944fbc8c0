import QtQuick
import Velto.DesignSystem

// The frame shared by the text and amount fields: surface fill, a 1.5 border that turns primary
// with a 3-wide soft ring while focused.
Item {
    id: root
    property bool focused: false
    property real radius: 12
    default property alias content: inner.data
    Rectangle {
        anchors.fill: parent
        anchors.margins: -3
        radius: root.radius + 3
        color: "transparent"
        border.width: 3
        border.color: Theme.primarySoft
        opacity: root.focused ? 1 : 0
        Behavior on opacity { NumberAnimation { duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
    }
    Rectangle {
        anchors.fill: parent
        radius: root.radius
        color: Theme.surface
        border.width: 1.5
        border.color: root.focused ? Theme.primary : Theme.border
        Behavior on border.color { ColorAnimation { duration: 220 } }
    }
    Item { id: inner; anchors.fill: parent }
}
