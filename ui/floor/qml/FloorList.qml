import QtQuick
import Velto.DesignSystem
import Velto.Floor
import "FloorActions.js" as Acts
import "FloorTone.js" as Tone

// The shown section's tables as a list by urgency: one group per urgency under its word, glyph and
// count, the longest seated first, then by label; each row its time seated, guests or seats,
// waiter and guest names, its bill (from 1) and at most one quick act (none on a free table: its
// guests are asked in its sheet).
VeltoKeyedListView {
    id: list
    objectName: "floor-list"
    required property FloorController floor
    property string currency
    signal tableTapped(string tableId)
    signal act(string action, string tableId)

    model: floor ? floor.list : null
    clip: true
    spacing: 0
    bottomMargin: 24
    readonly property var groupGlyphs: ({ needsClearing: "sparkle", foodReady: "checkCircle", seated: "users",
                                          reserved: "calendar", free: "hollow" })
    readonly property var groupWords: ({ needsClearing: "tables.needs_clearing", foodReady: "ticket.status.ready",
                                         seated: "tables.seated", reserved: "tables.reserved", free: "tables.free" })
    // A row: above the first of its group the group's head (24 above it but the first group, its
    // word, glyph and count, 12 below), then the table; a group's rows make one card. The head is
    // the row's own, read from its row, so it names the group the row stands in now.
    delegate: VeltoListSlot {
        id: row
        objectName: "floor-row-" + tableId
        required property string tableId
        required property string label
        required property string urgency
        required property string tone
        required property string seatedText
        required property string waitTone
        required property string server
        required property bool hasTicket
        required property var amountMinor
        required property bool selected
        required property bool moving
        required property bool accepts
        required property string quickAction
        required property string listDetail
        // Where the row stands in its group's card: the card's rounded top on the first, its
        // rounded bottom on the last, a hairline between rows.
        required property bool groupFirst
        required property bool groupLast
        required property int groupCount
        // The bill's amount, from 1 (a bill of nothing shows none).
        readonly property bool showsAmount: hasTicket && amountMinor >= 1
        readonly property real headHeight: groupFirst ? (index > 0 ? 24 : 0) + 20 + 12 : 0
        width: list.width
        height: headHeight + 64
        Item {
            id: group
            objectName: "floor-group-" + section
            readonly property string section: row.urgency
            visible: row.groupFirst
            width: parent.width
            height: row.headHeight
            TextMetrics {
                id: caption
                font: VeltoType.with(VeltoType.label, 0, 0, 0.8)
                text: Texts.revision >= 0 ? Texts.tr(list.groupWords[group.section] || "tables.free").toUpperCase() : ""
            }
            Row {
                y: row.index > 0 ? 24 : 0
                height: 20
                width: parent.width
                spacing: 8
                LayoutMirroring.enabled: VeltoLocale.rtl
                LayoutMirroring.childrenInherit: true
                VeltoSectionHeader {
                    objectName: "floor-group-word-" + group.section
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(24 + Math.ceil(caption.advanceWidth) + 2, parent.width - countText.width - 8)
                    title: Texts.revision >= 0 ? Texts.tr(list.groupWords[group.section] || "tables.free") : ""
                    glyph: list.groupGlyphs[group.section] || ""
                }
                Text {
                    id: countText
                    objectName: "floor-group-count-" + group.section
                    anchors.verticalCenter: parent.verticalCenter
                    text: VeltoFormat.ltr(String(row.groupCount))
                    font: VeltoType.num
                    color: Theme.textMuted
                }
            }
        }
        Item {
            objectName: "floor-row-line-" + row.tableId
            y: row.headHeight
            width: parent.width
            height: 64
            Item {
                anchors.fill: parent
                clip: true
                Rectangle {
                    y: row.groupFirst ? 0 : -16
                    width: parent.width
                    height: parent.height + (row.groupFirst ? 0 : 16) + (row.groupLast ? 0 : 16)
                    radius: 12
                    color: Theme.surface
                    border.color: Theme.border
                    border.width: 1
                }
            }
            VeltoHairline {
                subtle: true
                visible: !row.groupLast
                anchors.bottom: parent.bottom
                x: 16
                width: parent.width - 32
            }
            Rectangle {
                objectName: "floor-row-selected-" + row.tableId
                visible: row.selected || row.moving
                anchors.fill: parent
                anchors.margins: 2
                radius: 10
                color: "transparent"
                border.color: Theme.text
                border.width: 2
            }
            Accessible.role: Accessible.Button
            // Its label and its group's word.
            Accessible.name: row.label + " · " + (Texts.revision >= 0 ? Texts.tr(list.groupWords[row.urgency] || "tables.free") : "")
            opacity: row.accepts ? 1 : 0.5
            Rectangle {
                width: 6; radius: 3
                anchors { top: parent.top; bottom: parent.bottom; margins: 10 }
                x: VeltoLocale.rtl ? parent.width - 16 : 10
                color: Tone.color(Theme, row.tone, false)
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                x: VeltoLocale.rtl ? parent.width - width - 28 : 28
                width: parent.width - 28 - (actButton.visible ? actButton.width + 12 : 0) - (amountText.visible ? amountText.width + 12 : 0) - 12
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
                    objectName: "floor-row-detail-" + row.tableId
                    width: parent.width
                    text: row.listDetail
                    font: VeltoType.bodySm
                    color: row.waitTone === "neutral" ? Theme.textSecondary : Tone.color(Theme, row.waitTone, false)
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
            }
            TapHandler { onTapped: list.tableTapped(row.tableId) }
            Text {
                id: amountText
                objectName: "floor-row-amount-" + row.tableId
                visible: row.showsAmount
                anchors.verticalCenter: parent.verticalCenter
                x: VeltoLocale.rtl ? (actButton.visible ? actButton.width + 24 : 12) : parent.width - width - (actButton.visible ? actButton.width + 24 : 12)
                text: row.showsAmount ? VeltoFormat.money(row.amountMinor, list.currency, VeltoLocale.code) : ""
                font: VeltoType.money
                color: Theme.text
            }
            VeltoButton {
                id: actButton
                objectName: "floor-row-act-" + row.tableId
                visible: row.quickAction !== ""
                anchors.verticalCenter: parent.verticalCenter
                x: VeltoLocale.rtl ? 12 : parent.width - width - 12
                variant: "secondary"
                size: "compact"
                label: Texts.revision >= 0 && row.quickAction !== "" ? Texts.tr(Acts.key(row.quickAction)) : ""
                onClicked: list.act(row.quickAction, row.tableId)
            }
        }
    }
}
