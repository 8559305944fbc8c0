import QtQuick
import Velto.DesignSystem

// A tinted chip: a glyph by name, or a 6 by 6 dot of the tone's colour.
Rectangle {
    id: root
    property string label
    property string tone: "neutral"   // info, accent, success, warning, danger, neutral
    property string glyph             // an icon name
    implicitHeight: Math.max(14, labelText.implicitHeight) + 10
    implicitWidth: (glyph !== "" ? 14 : 6) + 5 + labelText.implicitWidth + 20
    radius: height / 2
    color: Theme.toneFills[tone] ?? Theme.toneFills.neutral
    border.width: 1
    readonly property color toneColor: Theme.tones[tone] ?? Theme.tones.neutral
    border.color: Theme.alpha(toneColor, 0.25)
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 5
        // Made the first time the chip has a glyph: most chips show the dot.
        VeltoKeptPart {
            wanted: root.glyph !== ""
            anchors.verticalCenter: parent.verticalCenter
            sourceComponent: VeltoIcon { name: root.glyph; size: 14; color: root.toneColor }
        }
        Rectangle {
            objectName: "chip-dot"
            visible: root.glyph === ""
            anchors.verticalCenter: parent.verticalCenter
            width: 6; height: 6; radius: 3
            color: root.toneColor
        }
        VeltoClippedText {
            id: labelText
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, root.width - 20 - 5 - (root.glyph !== "" ? 14 : 6)))
            text: root.label
            font: VeltoType.labelSm
            color: root.toneColor
        }
    }
}
