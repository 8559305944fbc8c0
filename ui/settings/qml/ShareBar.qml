import QtQuick
import Velto.DesignSystem

// One figure's part of a whole: a row (label, detail, value) over a rounded bar filled from the
// start edge to `share` (0..1, outside values held to the ends). Runs with the layout direction.
Column {
    id: bar
    property string label
    property string value
    property string detail
    property real share: 0
    readonly property real fill: Math.max(0, Math.min(1, share))
    spacing: 6
    Accessible.role: Accessible.StaticText
    Accessible.name: [label, value, detail].filter(s => s !== "").join(" ")

    Item {
        width: parent.width
        height: Math.max(labelText.implicitHeight, valueText.implicitHeight)
        Text {
            id: labelText
            anchors.left: parent.left
            anchors.right: detailText.left
            anchors.rightMargin: 8
            text: bar.label
            elide: Text.ElideRight
            font: VeltoType.body
            color: Theme.text
        }
        Text {
            id: detailText
            objectName: "share-detail"
            anchors.right: valueText.left
            anchors.rightMargin: 12
            anchors.baseline: labelText.baseline
            text: bar.detail
            font: VeltoType.num
            color: Theme.textMuted
        }
        Text {
            id: valueText
            objectName: "share-value"
            anchors.right: parent.right
            anchors.baseline: labelText.baseline
            text: bar.value
            font: VeltoType.money
            color: Theme.text
        }
    }
    Rectangle {
        objectName: "share-track"
        width: parent.width
        height: 8
        radius: 4
        color: Theme.surfaceMuted
        Rectangle {
            objectName: "share-fill"
            anchors.left: parent.left
            height: parent.height
            width: parent.width * bar.fill
            visible: width > 0
            radius: 4
            color: Theme.primary
        }
    }
}
