import QtQuick
import Velto.DesignSystem

// A placeholder row: two text lines and a figure.
Rectangle {
    implicitHeight: 64
    implicitWidth: 360
    radius: 10
    color: Theme.surface
    border.width: 1
    border.color: Theme.border
    Row {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        Column {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 56 - 12
            spacing: 8
            // Anchored: a Column leaves its children at its left in a mirrored layout too.
            SkeletonBlock { objectName: "skeleton-title-block"; anchors.left: parent.left; width: 130; blockHeight: 14 }
            SkeletonBlock { anchors.left: parent.left; width: 80; blockHeight: 11 }
        }
        SkeletonBlock { anchors.verticalCenter: parent.verticalCenter; width: 56; blockHeight: 14 }
    }
}
