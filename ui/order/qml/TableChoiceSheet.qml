import QtQuick
import Velto.DesignSystem

// Choosing where a held order sits: "Pick a table", the floor's tables (only the free ones and the
// one it sits on take a tap) and "No table". It closes with { tableId, tableLabel } (both null for
// no table).
Column {
    id: sheet
    objectName: "table-choice"
    property var choices: []
    width: Math.min(540, parent ? parent.width : 540)
    padding: 20
    spacing: 12
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }

    Text {
        width: sheet.width - 40
        text: sheet.tr("tables.pick")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: VeltoType.h3
        color: Theme.text
        horizontalAlignment: Text.AlignLeft
    }
    Flow {
        width: sheet.width - 40
        spacing: 8
        Repeater {
            model: sheet.choices
            delegate: VeltoChip {
                required property var modelData
                objectName: "table-choice-" + modelData.id
                label: modelData.label
                enabled: modelData.free
                opacity: enabled ? 1 : 0.5
                onTapped: {
                    Haptics.selection()
                    Overlays.close(sheet, { tableId: modelData.id, tableLabel: modelData.label })
                }
            }
        }
    }
    VeltoButton {
        objectName: "table-choice-none"
        width: sheet.width - 40
        variant: "outline"
        label: sheet.tr("tables.no_table")
        onClicked: Overlays.close(sheet, { tableId: null, tableLabel: null })
    }
}
