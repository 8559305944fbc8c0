import QtQuick
import Velto.DesignSystem

// `count` placeholder rows under one pulse, at most 560 wide, inset 16.
SkeletonScope {
    id: root
    property int count: 3
    implicitWidth: 560
    implicitHeight: column.implicitHeight + 32
    Column {
        id: column
        x: 16
        y: 16
        width: Math.min(560, root.width) - 32
        spacing: 8
        Repeater {
            model: root.count
            SkeletonRow { width: column.width }
        }
    }
}
