import QtQuick
import Velto.DesignSystem
import Velto.Floor

// Choosing a table on the plan: the title, the section pills (two sections or more), the plan of the
// shown section with only the free tables taking a tap.
Item {
    id: picker
    objectName: "table-picker"
    required property FloorController floor
    signal picked(string tableId, string tableLabel)
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    width: parent ? parent.width : 0
    implicitHeight: column.implicitHeight + 48
    Column {
        id: column
        x: 24; y: 24
        width: parent.width - 48
        spacing: 12
        Text {
            objectName: "table-picker-title"
            width: parent.width
            text: picker.tr("tables.pick")
            font: VeltoType.h2
            color: Theme.text
            horizontalAlignment: Text.AlignLeft
        }
        Flow {
            visible: picker.floor.sectionChips.length >= 2
            width: parent.width
            spacing: 8
            Repeater {
                model: picker.floor.sectionChips
                delegate: VeltoChip {
                    required property var modelData
                    objectName: "table-picker-section-" + modelData.id
                    label: modelData.name
                    selected: modelData.selected
                    onTapped: picker.floor.selectSection(modelData.id)
                }
            }
        }
        FloorCanvas {
            objectName: "table-picker-canvas"
            width: parent.width
            height: 360
            floor: picker.floor
            picking: true
            seatsWord: picker.tr("tables.seats")
            onTablePicked: (tableId, tableLabel) => picker.picked(tableId, tableLabel)
        }
    }
}
