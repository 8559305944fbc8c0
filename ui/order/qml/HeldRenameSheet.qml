import QtQuick
import Velto.DesignSystem
import Velto.Order

// A held order's sheet: "Rename", its name (its own name, not a time label; focused once open),
// where it sits when the branch has a floor plan, and Save. It closes with { name } (trimmed; an
// empty name clears it), or with { tableId, tableLabel } once another table (or none) was picked,
// without a name: a name typed before is not kept.
Column {
    id: sheet
    objectName: "held-rename"
    property HeldTabsModel tabs: null
    property bool hasFloor: false
    property string tabId
    // Opens the floor's own table picker from `from` with the table the order sits on (none: the
    // floor's tables as chips here), answering { tableId, tableLabel } (both null: no table).
    property var pickTable: null
    readonly property var tableLabel: tabs ? tabs.tableLabelOf(tabId) : undefined
    width: Math.min(540, parent ? parent.width : 540)
    padding: 20
    spacing: 12
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }

    VeltoSectionHeader {
        width: sheet.width - 40
        title: sheet.tr("drafts.rename")
    }
    VeltoField {
        id: field
        objectName: "held-rename-field"
        width: sheet.width - 40
        kind: "name"
        hint: sheet.tr("waiter.customer_optional")
        submits: true
        Component.onCompleted: {
            text = sheet.tabs ? sheet.tabs.customNameOf(sheet.tabId) : ""
            Qt.callLater(() => field.input.forceActiveFocus())
        }
        onSubmitted: (typed) => Overlays.close(sheet, { name: typed.trim() })
    }
    VeltoButton {
        objectName: "held-rename-table"
        visible: sheet.hasFloor
        width: sheet.width - 40
        variant: "outline"
        glyph: "square.grid.2x2"
        label: sheet.tableLabel === undefined || sheet.tableLabel === null ? sheet.tr("tables.assign")
               : sheet.tr("order.table") + " · " + sheet.tableLabel
        onClicked: {
            const current = sheet.tabs ? sheet.tabs.tableIdOf(sheet.tabId) : undefined
            const was = current === undefined || current === null ? null : String(current)
            const answer = sheet.pickTable ? sheet.pickTable(sheet, was)
                                           : Overlays.showVeltoSheet(sheet, pickC, { size: "hug", maxWidth: 540 })
            if (!answer)
                return
            answer.answered.connect(pick => {
                if (!pick)
                    return
                if (pick.tableId === was)
                    return
                Overlays.close(sheet, { tableId: pick.tableId, tableLabel: pick.tableLabel })
            })
        }
    }
    Component {
        id: pickC
        TableChoiceSheet { choices: sheet.tabs ? sheet.tabs.tableChoices(sheet.tabs.tableIdOf(sheet.tabId)) : [] }
    }
    VeltoButton {
        objectName: "held-rename-save"
        width: sheet.width - 40
        label: sheet.tr("common.save")
        onClicked: Overlays.close(sheet, { name: field.text.trim() })
    }
}
