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
        // A tab keeps its delegate while the tabs change (a badge, a tab more, by name): a press held
        // on it stays, and its tap selects it where it stands then.
        Repeater {
            model: VeltoKeyedList { items: root.tabs }
            VeltoBarTab {
                required property var entry
                required property int index
                objectName: "bar-tab-" + index
                width: (root.width - 16) / Math.max(1, root.tabs.length)
                tab: entry
                selected: index === root.selectedIndex
                onTapped: root.select(index)
            }
        }
    }
}
