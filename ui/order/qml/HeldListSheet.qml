import QtQuick
import Velto.DesignSystem
import Velto.Order

// The folded strip's list: "Parked", then every tab lowest number first (the teller's chip order
// does not apply here), the cart's own highlighted. A row closes the sheet and opens its tab; its
// pencil and cross close it and rename or discard. The sheet closes with { act, tabId, live }.
Column {
    id: sheet
    objectName: "parked-list"
    property HeldTabsModel tabs: null
    readonly property var rows: tabs ? tabs.listed() : []
    width: Math.min(540, parent ? parent.width : 540)
    padding: 20
    spacing: 8

    VeltoSectionHeader {
        width: sheet.width - 40
        title: Texts.revision >= 0 ? Texts.tr("sell.parked") : ""
    }
    Repeater {
        model: sheet.rows
        delegate: Rectangle {
            id: row
            required property var modelData
            objectName: "parked-row-" + modelData.tabId
            width: sheet.width - 40
            height: Math.max(44, line.implicitHeight + 16)
            radius: 12
            color: modelData.isLive ? Theme.primarySoft : Theme.surface
            border.width: 1
            border.color: modelData.isLive ? Theme.primary : Theme.hairline
            scale: tap.pressed ? 0.97 : 1
            TapHandler {
                id: tap
                onTapped: Overlays.close(sheet, { act: "open", tabId: row.modelData.tabId, live: row.modelData.isLive })
            }
            Row {
                x: 12
                width: parent.width - 24
                height: parent.height
                spacing: 8
                StatusChip {
                    id: count
                    anchors.verticalCenter: parent.verticalCenter
                    label: String(row.modelData.itemCount)
                    tone: "accent"
                }
                VeltoClippedText {
                    id: line
                    objectName: "parked-line-" + row.modelData.tabId
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - count.width - 8 - actions.width - (actions.width > 0 ? 8 : 0)
                    text: row.modelData.line
                    font: VeltoType.body
                    color: Theme.text
                }
                Row {
                    id: actions
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    VeltoButton {
                        objectName: "parked-rename-" + row.modelData.tabId
                        visible: row.modelData.canRename
                        variant: "ghost"
                        size: "compact"
                        glyph: "edit"
                        hint: Texts.revision >= 0 ? Texts.tr("drafts.rename") : ""
                        Accessible.name: hint
                        onClicked: Overlays.close(sheet, { act: "rename", tabId: row.modelData.tabId, live: row.modelData.isLive })
                    }
                    VeltoButton {
                        objectName: "parked-discard-" + row.modelData.tabId
                        visible: row.modelData.canDiscard
                        variant: "ghost"
                        size: "compact"
                        glyph: "close"
                        hint: Texts.revision >= 0 ? Texts.tr("drafts.discard") : ""
                        Accessible.name: hint
                        onClicked: Overlays.close(sheet, { act: "discard", tabId: row.modelData.tabId, live: row.modelData.isLive })
                    }
                }
            }
        }
    }
}
