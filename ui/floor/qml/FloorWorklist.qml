import QtQuick
import Velto.DesignSystem
import Velto.Floor
import "FloorActions.js" as Acts
import "FloorTone.js" as Tone

// The tables that need staff now (to clear, food ready, a booking due, seated 45 minutes or more),
// in the floor's order, under their count; "all calm" when none does. Each row its status and time
// seated, its bill (from 1), its tone and one quick act: Cleared, Charge (food ready, a teller) or
// Seat (a booking due).
Item {
    id: work
    objectName: "floor-worklist"
    required property FloorController floor
    property string currency
    signal open(string tableId)
    signal act(string action, string tableId)

    // The header stands over a list only: with none to list the calm state says so alone.
    Row {
        id: title
        objectName: "floor-worklist-header"
        visible: work.floor && work.floor.worklist.count > 0
        width: parent.width
        spacing: 8
        LayoutMirroring.enabled: VeltoLocale.rtl
        LayoutMirroring.childrenInherit: true
        Text {
            text: Texts.revision >= 0 ? Texts.tr("floor.needs_attention") : ""
            font: VeltoType.h3
            color: Theme.text
            width: Math.min(implicitWidth, parent.width - countText.width - 8)
            elide: Text.ElideRight
        }
        Text {
            id: countText
            objectName: "floor-worklist-count"
            visible: work.floor && work.floor.worklist.count > 0
            anchors.baseline: parent.children[0].baseline
            text: VeltoFormat.ltr(String(work.floor ? work.floor.worklist.count : 0))
            font: VeltoType.numMd
            color: Theme.textMuted
        }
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
    VeltoKeyedListView {
        id: workList
        anchors { top: title.bottom; topMargin: 12; left: parent.left; right: parent.right; bottom: parent.bottom }
        clip: true
        spacing: 8
        model: work.floor ? work.floor.worklist : null
        delegate: VeltoListSlot {
            id: slot
            objectName: "work-" + tableId
            required property string tableId
            required property string label
            required property string urgency
            required property string tone
            required property string workDetail
            required property string quickAction
            required property bool hasTicket
            required property var amountMinor
            width: workList.width
            height: row.height
            VeltoListRow {
                id: row
                width: parent.width
                variant: "bill"
                title: slot.label
                subtitle: slot.workDetail
                tone: slot.tone
                currency: work.currency
                amount: slot.hasTicket && slot.amountMinor >= 1 ? slot.amountMinor : undefined
                // A booking due is seated with "Seat" here.
                actionLabel: Texts.revision >= 0 && slot.quickAction !== ""
                    ? Texts.tr(slot.quickAction === "seatBooking" ? "floor.seat" : Acts.key(slot.quickAction)) : ""
                hasAction: slot.quickAction !== ""
                showChevron: false
                tappable: true
                onTapped: work.open(slot.tableId)
                onAction: work.act(slot.quickAction, slot.tableId)
            }
        }
    }
}
