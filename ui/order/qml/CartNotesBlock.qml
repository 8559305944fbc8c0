import QtQuick
import Velto.DesignSystem
import Velto.Order

// Under the cart's lines: the order note and the cart's kitchen note, each a row that opens its
// editor; nothing when neither is set.
Column {
    id: block
    property CartNotesNotifier notes: null
    signal edit(string kind)
    readonly property string orderNote: notes && notes.orderNote !== undefined && notes.orderNote !== null ? String(notes.orderNote) : ""
    readonly property string kitchenNote: notes && notes.kitchenNote !== undefined && notes.kitchenNote !== null ? String(notes.kitchenNote) : ""
    visible: orderNote !== "" || kitchenNote !== ""

    Repeater {
        model: [
            { kind: "order", word: "sell.note", glyph: "note", note: block.orderNote },
            { kind: "kitchen", word: "sell.kitchen_note", glyph: "chef", note: block.kitchenNote }
        ]
        delegate: Item {
            required property var modelData
            objectName: "cart-note-" + modelData.kind
            visible: modelData.note !== ""
            width: block.width
            height: visible ? 44 : 0
            enabled: block.notes !== null && !block.notes.printing
            readonly property color tone: modelData.kind === "kitchen" ? Theme.warning : Theme.text
            Accessible.role: Accessible.Button
            Accessible.name: (Texts.revision >= 0 ? Texts.tr(modelData.word) : "") + " · " + modelData.note
            TapHandler { onTapped: block.edit(parent.modelData.kind) }
            VeltoGlyphIcon {
                id: icon
                x: VeltoLocale.rtl ? parent.width - 16 - width : 16
                anchors.verticalCenter: parent.verticalCenter
                glyph: parent.modelData.glyph
                size: 16; width: size; height: size
                glyphColor: parent.tone
            }
            Row {
                x: VeltoLocale.rtl ? 16 : 44
                width: parent.width - 60
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    id: word
                    text: Texts.revision >= 0 ? Texts.tr(parent.parent.modelData.word) + " · " : ""
                    textFormat: Text.PlainText
                    font.family: VeltoType.bodySm.family
                    font.pixelSize: VeltoType.bodySm.pixelSize
                    font.weight: Font.DemiBold
                    color: parent.parent.tone
                }
                Text {
                    id: label
                    width: parent.width - word.width
                    text: parent.parent.modelData.note
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: VeltoType.bodySm
                    color: parent.parent.tone
                }
            }
        }
    }
}
