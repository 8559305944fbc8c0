import QtQuick
import Velto.DesignSystem

Column {
    id: root
    spacing: 20
    readonly property var glyphs: ["chevronBack", "chevronForward", "arrowUpEnd", "arrowDownStart", "undo", "signOut",
        "backspace", "chevronUp", "chevronDown", "arrowUp", "arrowDown", "move", "close", "check", "plus", "minus",
        "search", "more", "refresh", "edit", "trash", "printer", "camera", "scan", "split", "percent", "bag", "grid",
        "inbox", "wallet", "receipt", "user", "users", "table", "flame", "bike", "bookmark", "settings", "globe", "bell",
        "tag", "star", "sparkle", "clock", "calendar", "list", "menu", "note", "phone", "lock", "banknote", "card", "wifi",
        "wifiOff", "pause", "chef", "half", "quarter", "hollow", "full", "ring", "checkCircle", "xCircle", "alertCircle",
        "alertTriangle", "squareCheck", "square", "radio", "mark"]
    readonly property var fontIcons: ["cat.coffee", "cat.tea", "cat.bakery", "cat.lunch", "cat.icecream", "cat.drink",
        "cat.water", "fork.knife", "gift", "hand.raised", "chevron.right", "envelope", "house", "timer", "storefront",
        "coins", "truck", "moon", "sun.max", "languages"]

    VeltoSectionHeader { width: parent.width; title: "Glyphs (duotone on the right)"; glyph: "sparkle" }
    Flow {
        width: parent.width
        spacing: 6
        Repeater {
            model: root.glyphs
            Rectangle {
                required property string modelData
                width: 84; height: 64; radius: 10
                color: Theme.surface
                border.color: Theme.hairline
                Row {
                    anchors.horizontalCenter: parent.horizontalCenter
                    y: 8
                    spacing: 10
                    VeltoGlyphIcon { glyph: modelData; size: 24; width: 24; height: 24; glyphColor: Theme.text }
                    VeltoGlyphIcon { glyph: modelData; size: 24; width: 24; height: 24; glyphColor: Theme.primary; duotone: true }
                }
                Text {
                    anchors.horizontalCenter: parent.horizontalCenter
                    anchors.bottom: parent.bottom
                    anchors.bottomMargin: 6
                    width: parent.width - 6
                    horizontalAlignment: Text.AlignHCenter
                    elide: Text.ElideRight
                    text: modelData
                    textFormat: Text.PlainText
                    font: VeltoType.labelSm
                    color: Theme.textSecondary
                }
            }
        }
    }
    VeltoSectionHeader { width: parent.width; title: "Icon font"; icon: "layers" }
    Flow {
        width: parent.width
        spacing: 14
        Repeater {
            model: root.fontIcons
            VeltoIcon { required property string modelData; name: modelData; size: 26; color: Theme.textSecondary }
        }
    }
}
