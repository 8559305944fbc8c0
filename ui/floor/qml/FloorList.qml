import QtQuick
import Velto.DesignSystem
import Velto.Floor
import "FloorActions.js" as Acts
import "FloorTone.js" as Tone

// The shown section's tables as a list by urgency: one group per urgency, the longest seated
// first, then by label; each row its status, time seated, waiter and bill, and its first act.
ListView {
    id: list
    objectName: "floor-list"
    required property FloorController floor
    property string currency
    signal tableTapped(string tableId)
    signal act(string action, string tableId)

    model: floor ? floor.list : null
    clip: true
    spacing: 8
    section.property: "urgency"
    section.delegate: Text {
        required property string section
        width: list.width
        height: 36
        verticalAlignment: Text.AlignBottom
        text: Texts.revision >= 0 ? Texts.tr({ needsClearing: "tables.needs_clearing", foodReady: "ticket.status.ready",
                                              seated: "tables.seated", reserved: "tables.reserved" }[section] || "tables.free") : ""
        font: VeltoType.label
        color: Theme.textSecondary
    }
    delegate: Rectangle {
        id: row
        objectName: "floor-row-" + tableId
        required property string tableId
        required property string label
        required property string statusKey
        required property string tone
        required property string seatedText
        required property string waitTone
        required property string server
        required property bool hasTicket
        required property var amountMinor
        required property bool selected
        required property bool accepts
        required property var actions
        readonly property string firstAct: actions.length > 0 && actions[0] !== "history" ? actions[0] : ""
        width: list.width
        height: 64
        radius: 12
        color: Theme.surface
        border.color: selected ? Theme.text : Theme.border
        border.width: selected ? 2 : 1
        opacity: accepts ? 1 : 0.5
        Rectangle {
            width: 6; radius: 3
            anchors { top: parent.top; bottom: parent.bottom; margins: 10 }
            x: VeltoLocale.rtl ? parent.width - 16 : 10
            color: Tone.color(Theme, row.tone, false)
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            x: VeltoLocale.rtl ? parent.width - width - 28 : 28
            width: parent.width - 28 - actButton.width - 24
            spacing: 2
            Text {
                width: parent.width
                text: row.label
                font: VeltoType.title
                color: Theme.text
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                width: parent.width
                text: Texts.revision >= 0 ? [Texts.tr(row.statusKey), row.seatedText, row.server,
                    row.hasTicket ? VeltoFormat.ltr(VeltoFormat.money(row.amountMinor, list.currency, VeltoLocale.code)) : ""]
                    .filter(t => t !== "").join(" · ") : ""
                font: VeltoType.bodySm
                color: row.waitTone === "neutral" ? Theme.textSecondary : Tone.color(Theme, row.waitTone, false)
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
        }
        TapHandler { onTapped: list.tableTapped(row.tableId) }
        VeltoButton {
            id: actButton
            objectName: "floor-row-act-" + row.tableId
            visible: row.firstAct !== ""
            anchors.verticalCenter: parent.verticalCenter
            x: VeltoLocale.rtl ? 12 : parent.width - width - 12
            variant: "secondary"
            size: "compact"
            label: Texts.revision >= 0 ? Texts.tr(Acts.key(row.firstAct)) : ""
            onClicked: list.act(row.firstAct, row.tableId)
        }
    }
}
