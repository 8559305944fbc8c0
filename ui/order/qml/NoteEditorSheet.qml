import QtQuick
import Velto.DesignSystem
import Velto.Order

// One note's editor: its title, the note field (starting with the note as stored, or the text the
// core did not store) with the keyboard from the sheet's opening, and Save, which closes the sheet
// with the field's text.
Column {
    id: sheet
    objectName: "note-editor"
    property string kind
    property string titleKey
    property string hintKey
    property string startText
    width: Math.min(540, parent ? parent.width : 540)
    spacing: 12
    padding: 20

    Text {
        objectName: "note-editor-title"
        width: sheet.width - 40
        text: Texts.revision >= 0 ? Texts.tr(sheet.titleKey) : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: VeltoType.h3
        color: Theme.text
    }
    VeltoField {
        id: field
        objectName: "note-field"
        width: sheet.width - 40
        glyph: "text.bubble"
        hint: Texts.revision >= 0 ? Texts.tr(sheet.hintKey) : ""
        Component.onCompleted: {
            text = sheet.startText
            Qt.callLater(() => field.input.forceActiveFocus())
        }
    }
    VeltoButton {
        objectName: "note-save"
        width: sheet.width - 40
        label: Texts.revision >= 0 ? Texts.tr("common.save") : ""
        onClicked: Overlays.close(sheet, field.text)
    }
}
