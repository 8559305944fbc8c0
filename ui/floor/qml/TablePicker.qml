import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Floor

// Choosing a table on the plan: the title, the section pills (two sections or more, chosen apart
// from the Floor tab's), the plan of the shown section and, when `allowClear`, the no-table button.
// A plain picker takes a tap on a free table or the current one; a move picker (`forMove`) on the
// current table's move targets, the current table drawn selected but dimmed. `picked` gives the
// table's id and label, both null for no table. `startSection` (when set) is the section it opens on.
Item {
    id: picker
    objectName: "table-picker"
    required property SharedState shared
    property string currentTableId: ""
    property bool forMove: false
    property bool allowClear: false
    property string startSection: ""
    readonly property FloorController floor: pickerFloor
    signal picked(var tableId, var tableLabel)
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    width: parent ? parent.width : 0
    implicitHeight: column.implicitHeight + 48
    Component.onCompleted: if (startSection !== "") pickerFloor.selectSection(startSection)

    FloorController {
        id: pickerFloor
        picker: true
        pickCurrentTableId: picker.currentTableId
        pickForMove: picker.forMove
        shared: picker.shared
    }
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
            visible: pickerFloor.sectionChips.length >= 2
            width: parent.width
            spacing: 8
            Repeater {
                model: pickerFloor.sectionChips
                delegate: VeltoChip {
                    required property var modelData
                    objectName: "table-picker-section-" + modelData.id
                    label: modelData.name
                    selected: modelData.selected
                    onTapped: {
                        Haptics.selection()
                        pickerFloor.selectSection(modelData.id)
                    }
                }
            }
        }
        FloorCanvas {
            objectName: "table-picker-canvas"
            width: parent.width
            height: 360
            floor: pickerFloor
            picking: true
            seatsWord: picker.tr("tables.seats")
            onTablePicked: (tableId, tableLabel) => {
                Haptics.selection()
                picker.picked(tableId, tableLabel)
            }
        }
        VeltoButton {
            objectName: "table-picker-no-table"
            visible: picker.allowClear
            width: parent.width
            variant: "outline"
            label: picker.tr("tables.no_table")
            onClicked: picker.picked(null, null)
        }
    }
}
