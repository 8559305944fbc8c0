import QtQuick
import Velto.DesignSystem
import Velto.Floor

// Whether a table whose bill was paid is cleared now: closes with true ("tables.clear_now") or
// false ("tables.clear_later"); a dismissal answers nothing, which counts as later.
Column {
    id: sheet
    objectName: "table-clear-sheet"
    required property TableClearPrompt prompt
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }

    padding: 20
    spacing: 14
    width: parent ? parent.width : 480
    readonly property real inner: width - 2 * padding

    Item {
        width: sheet.inner
        height: Math.max(40, title.implicitHeight)
        Rectangle {
            id: tile
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 12
            color: Theme.primarySoft
            VeltoIcon {
                anchors.centerIn: parent
                name: "sparkles"
                size: 20
                color: Theme.primary
            }
        }
        Text {
            id: title
            objectName: "table-clear-title"
            anchors.left: tile.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: Texts.revision >= 0 ? sheet.prompt.title : ""
            font: VeltoType.h3
            color: Theme.text
            wrapMode: Text.Wrap
        }
    }
    Text {
        width: sheet.inner
        wrapMode: Text.Wrap
        text: sheet.tr("tables.clear_ask_hint")
        font: VeltoType.body
        color: Theme.textMuted
    }
    VeltoButton {
        objectName: "table-clear-now"
        width: sheet.inner
        glyph: "checkCircle"
        label: sheet.tr("tables.clear_now")
        onClicked: {
            Haptics.selection()
            Overlays.close(sheet, true)
        }
    }
    VeltoButton {
        objectName: "table-clear-later"
        width: sheet.inner
        variant: "outline"
        glyph: "clock"
        label: sheet.tr("tables.clear_later")
        onClicked: {
            Haptics.selection()
            Overlays.close(sheet, false)
        }
    }
}
