import QtQuick
import Velto.DesignSystem

// The phone's bottom tab bar: every tab an equal share of the width.
Rectangle {
    id: root
    property var tabs: []
    property int selectedIndex: 0
    signal select(int index)
    implicitHeight: 48 + 16
    color: Theme.chrome
    Row {
        x: 8; y: 8
        width: root.width - 16
        Repeater {
            model: root.tabs
            VeltoBarTab {
                required property var modelData
                required property int index
                objectName: "bar-tab-" + index
                width: (root.width - 16) / Math.max(1, root.tabs.length)
                tab: modelData
                selected: index === root.selectedIndex
                onTapped: root.select(index)
            }
        }
    }
}
