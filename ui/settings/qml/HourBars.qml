import QtQuick
import Velto.DesignSystem

// The sales by hour: one column per hour in the core's order, left to right in every language,
// each bar `share` of the height left above its label; every third hour is named.
Item {
    id: chart
    property var hours: []
    property var money: (minor) => String(minor)
    implicitHeight: 128
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    readonly property real column: hours.length > 0 ? width / hours.length : 0

    Repeater {
        objectName: "hour-columns"
        model: chart.hours
        delegate: Item {
            id: column
            required property var modelData
            required property int index
            objectName: "hour-" + index
            x: index * chart.column + 1
            width: Math.max(0, chart.column - 2)
            height: chart.height
            readonly property real share: Math.max(0, Math.min(1, modelData.share))
            Accessible.role: Accessible.StaticText
            Accessible.name: modelData.label + " " + chart.money(modelData.netSalesMinor) + " \u00B7 " + modelData.orderCount
            Text {
                id: axis
                objectName: "hour-label"
                anchors.bottom: parent.bottom
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: column.modelData.hour % 3 === 0 ? column.modelData.label : ""
                font: VeltoType.labelSm
                color: Theme.textMuted
                maximumLineCount: 1
                clip: true
            }
            Rectangle {
                objectName: "hour-bar"
                anchors.bottom: parent.bottom
                anchors.bottomMargin: axisHeight.height + 4
                width: parent.width
                height: (column.height - axisHeight.height - 4) * column.share
                radius: 2
                color: column.share > 0 ? Theme.primary : "transparent"
            }
            // The label's height even for a column that leaves it empty.
            Text { id: axisHeight; visible: false; text: "0"; font: VeltoType.labelSm }
        }
    }
}
