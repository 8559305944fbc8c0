import QtQuick
import Velto.DesignSystem

// The held orders a close would leave open: the core's heading and body, one row per order (its
// name, who started it, its total), their total, and the two ways on. The list scrolls inside the
// sheet while the total and both buttons stay in view. Closes the sheet with false (go back) or
// true (close anyway).
Column {
    id: sheet
    objectName: "held-close-sheet"
    // The close preflight (closePreflightView).
    property var preflight
    property var money: (minor) => "" + minor
    // An order's name as the held orders' strip shows it ("#2"), else the core's label.
    property var labelOf: (id, label) => label
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    readonly property real inner: width - 2 * padding
    readonly property real maxHeight: Window.height > 0 ? Window.height * 0.8 : 640

    width: Math.min(540, parent ? parent.width : 540)
    padding: 20
    spacing: 12

    Text {
        width: sheet.inner
        wrapMode: Text.Wrap
        text: sheet.preflight ? sheet.preflight.title : ""
        font: VeltoType.h3
        color: Theme.text
    }
    Text {
        width: sheet.inner
        wrapMode: Text.Wrap
        text: sheet.preflight ? sheet.preflight.body : ""
        font: VeltoType.body
        color: Theme.textSecondary
    }
    ListView {
        id: list
        objectName: "held-close-list"
        width: sheet.inner
        clip: true
        interactive: contentHeight > height
        model: sheet.preflight ? sheet.preflight.held : []
        height: Math.min(contentHeight, Math.max(96, sheet.maxHeight - 280))
        delegate: Item {
            id: row
            required property var modelData
            required property int index
            width: list.width
            height: Math.max(48, texts.implicitHeight + 16)
            Column {
                id: texts
                anchors.left: parent.left
                anchors.right: total.left
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                // At the start of the row in either language: a name without letters ("#2") has no
                // direction of its own and would stand at the left of an Arabic row.
                Text {
                    objectName: "held-close-label-" + row.index
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    text: sheet.labelOf(row.modelData.id || "", row.modelData.label)
                    font: VeltoType.body
                    color: Theme.text
                }
                Text {
                    objectName: "held-close-started-by-" + row.index
                    width: parent.width
                    horizontalAlignment: Text.AlignLeft
                    visible: row.modelData.startedBy !== undefined && row.modelData.startedBy !== null
                    elide: Text.ElideRight
                    text: visible && Texts.revision >= 0 ? Texts.tr("drafts.started_by").replace("{name}", VeltoFormat.isolate(row.modelData.startedBy)) : ""
                    font: VeltoType.bodySm
                    color: Theme.textMuted
                }
            }
            Text {
                id: total
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                text: sheet.money(row.modelData.totalMinor)
                font: VeltoType.money
                color: Theme.text
            }
        }
    }
    VeltoHairline { width: sheet.inner }
    Row {
        width: sheet.inner
        Text {
            width: parent.width - heldTotal.width
            text: sheet.tr("till.z_held_left_open")
            font: VeltoType.bodySm
            color: Theme.textMuted
            anchors.verticalCenter: parent.verticalCenter
        }
        Text {
            id: heldTotal
            objectName: "held-close-total"
            text: sheet.preflight ? sheet.money(sheet.preflight.totalMinor) : ""
            font: VeltoType.moneyMd
            color: Theme.text
        }
    }
    VeltoButton {
        objectName: "held-close-back"
        width: sheet.inner
        label: sheet.tr("till.held_open_back")
        onClicked: Overlays.close(sheet, false)
    }
    VeltoButton {
        objectName: "held-close-continue"
        width: sheet.inner
        variant: "secondary"
        label: sheet.tr("till.held_open_continue")
        onClicked: Overlays.close(sheet, true)
    }
}
