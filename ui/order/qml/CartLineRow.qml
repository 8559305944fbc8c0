import QtQuick
import Velto.DesignSystem
import Velto.Order

// One line of the cart: its name, size and quantity, its total, and its tools (fewer, more,
// remove). On a narrow panel the tools go under the name, two rows in all.
Item {
    id: row
    required property string lineKey
    required property string name
    required property var qty
    required property var lineTotalMinor
    required property var line
    property string currency
    property string density: "full"
    signal less()
    signal more()
    signal remove()
    // A tap on the line's words: edit it in its sheet; a long press: its kitchen sheet.
    signal edit()
    signal kitchen()

    readonly property bool oneRow: density === "full"
    // The x of a part `w` wide that sits at `ltrX` in a left-to-right layout, mirrored for Arabic.
    function at(ltrX, w) { return VeltoLocale.rtl ? row.width - ltrX - w : ltrX }
    objectName: "line-" + lineKey
    implicitHeight: (oneRow ? 64 : 104) + (kitchenNote.visible ? kitchenNote.implicitHeight : 0)

    Column {
        id: words
        x: row.at(16, width)
        y: 12
        width: row.width - 32 - (row.oneRow ? tools.width + 12 : 0) - total.width - 12
        spacing: 2
        TapHandler {
            // A long press is not also a tap.
            property bool held: false
            onPressedChanged: if (pressed) held = false
            onLongPressed: { held = true; row.kitchen() }
            onTapped: if (!held) row.edit()
        }
        Text {
            objectName: "line-name-" + row.lineKey
            width: parent.width
            text: row.name
            textFormat: Text.PlainText
            font: VeltoType.title
            color: Theme.text
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            visible: text !== ""
            text: row.line && row.line.sizeLabel !== undefined && row.line.sizeLabel !== null ? String(row.line.sizeLabel) : ""
            textFormat: Text.PlainText
            font: VeltoType.bodySm
            color: Theme.textSecondary
            elide: Text.ElideRight
        }
        Text {
            id: kitchenNote
            objectName: "line-kitchen-note-" + row.lineKey
            width: parent.width
            visible: text !== ""
            text: row.line && row.line.kitchenNote !== undefined && row.line.kitchenNote !== null ? String(row.line.kitchenNote).trim() : ""
            textFormat: Text.PlainText
            font: VeltoType.bodySm
            color: Theme.warning
            elide: Text.ElideRight
        }
    }
    MoneyText {
        id: total
        objectName: "line-total-" + row.lineKey
        x: row.at(row.width - 16 - width, width)
        y: 14
        minor: Number(row.lineTotalMinor)
        currency: row.currency
        font: VeltoType.moneyMd
    }
    Row {
        id: tools
        objectName: "line-tools-" + row.lineKey
        spacing: 8
        x: row.at(row.oneRow ? row.width - 16 - total.width - 12 - width : 16, width)
        y: row.oneRow ? 12 : 56 + (kitchenNote.visible ? kitchenNote.implicitHeight : 0)
        VeltoGlyphTile {
            objectName: "line-less-" + row.lineKey
            width: 40; height: 40
            glyph: "minus"
            semanticLabel: Texts.revision >= 0 ? Texts.tr("order.remove_line") : ""
            onTapped: row.less()
        }
        Text {
            objectName: "line-qty-" + row.lineKey
            width: 28
            height: 40
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: String(row.qty)
            textFormat: Text.PlainText
            font: VeltoType.numMd
            color: Theme.text
        }
        VeltoGlyphTile {
            objectName: "line-more-" + row.lineKey
            width: 40; height: 40
            glyph: "plus"
            onTapped: row.more()
        }
        VeltoGlyphTile {
            objectName: "line-remove-" + row.lineKey
            width: 40; height: 40
            glyph: "trash"
            glyphColor: Theme.danger
            hint: Texts.revision >= 0 ? Texts.tr("order.remove_line") : ""
            onTapped: row.remove()
        }
    }
    VeltoHairline { anchors.bottom: parent.bottom; width: parent.width }
}
