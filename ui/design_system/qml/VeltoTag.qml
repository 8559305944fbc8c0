import QtQuick
import Velto.DesignSystem

// A read-only tag: the label upper-cased in the tone's colour on its soft fill.
Rectangle {
    id: root
    property string label
    property string tone: "neutral"
    property string glyph
    implicitHeight: 26
    implicitWidth: (glyph !== "" ? 20 : 0) + labelText.implicitWidth + 20
    radius: 8
    color: Theme.toneFills[tone] ?? Theme.toneFills.neutral
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        VeltoGlyphIcon {
            visible: root.glyph !== ""
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.glyph; size: 14; width: 14; height: 14
            glyphColor: Theme.tones[root.tone] ?? Theme.tones.neutral
        }
        VeltoClippedText {
            id: labelText
            objectName: "tag-label"
            anchors.verticalCenter: parent.verticalCenter
            text: root.label.toUpperCase()
            font: VeltoType.with(VeltoType.label, 0, 0, 0.3)
            color: Theme.tones[root.tone] ?? Theme.tones.neutral
            width: Math.min(implicitWidth, Math.max(0, root.width - 20 - (root.glyph !== "" ? 20 : 0)))
        }
    }
}
