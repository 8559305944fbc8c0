import QtQuick
import Velto.DesignSystem
import Velto.Floor
import "FloorActions.js" as Acts
import "FloorTone.js" as Tone

// The tables that need staff now (to clear, food ready, a booking due, seated 45 minutes or more),
// in the floor's order; "all calm" when none does.
Item {
    id: work
    objectName: "floor-worklist"
    required property FloorController floor
    signal open(string tableId)
    signal act(string action, string tableId)

    Text {
        id: title
        text: Texts.revision >= 0 ? Texts.tr("floor.needs_attention") : ""
        font: VeltoType.h3
        color: Theme.text
        width: parent.width
        horizontalAlignment: Text.AlignLeft
    }
    EmptyState {
        objectName: "floor-all-calm"
        visible: work.floor && work.floor.worklist.count === 0
        anchors.centerIn: parent
        width: Math.min(parent.width - 32, 320)
        glyph: "checkCircle"
        title: Texts.revision >= 0 ? Texts.tr("floor.all_calm_title") : ""
        message: Texts.revision >= 0 ? Texts.tr("floor.all_calm_desc") : ""
    }
    ListView {
        anchors { top: title.bottom; topMargin: 12; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        spacing: 8
        model: work.floor ? work.floor.worklist : null
        delegate: VeltoRow {
            id: row
            objectName: "work-" + tableId
            required property string tableId
            required property string label
            required property string statusKey
            required property string seatedText
            required property var actions
            width: ListView.view.width
            title: label
            detail: Texts.revision >= 0 ? [Texts.tr(statusKey), seatedText].filter(t => t !== "").join(" · ") : ""
            tappable: true
            onTapped: work.open(tableId)
        }
    }
}
