import QtQuick
import Velto.DesignSystem

// A status value ({label, tone, glyph}) as a pill; without a glyph the tone's default glyph.
Rectangle {
    id: root
    property var status: ({ label: "", tone: "neutral" })
    readonly property string tone: status && status.tone ? status.tone : "neutral"
    readonly property string resolvedGlyph: status && status.glyph ? status.glyph
        : ({ neutral: "hollow", accent: "half", success: "checkCircle", warning: "alertTriangle", danger: "xCircle" })[tone] || "hollow"
    implicitHeight: 26
    implicitWidth: 14 + 6 + labelText.implicitWidth + 18
    radius: height / 2
    color: Theme.toneFills[tone] ?? Theme.toneFills.neutral
    Accessible.role: Accessible.StaticText
    Accessible.name: status ? status.label : ""
    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        x: VeltoLocale.rtl ? 10 : 8
        spacing: 6
        LayoutMirroring.enabled: VeltoLocale.rtl
        VeltoGlyphIcon {
            objectName: "status-glyph"
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.resolvedGlyph; size: 14; width: 14; height: 14
            glyphColor: Theme.tones[root.tone] ?? Theme.tones.neutral
        }
        VeltoClippedText {
            id: labelText
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, Math.max(0, root.width - 18 - 20))
            text: root.status ? root.status.label : ""
            font: VeltoType.with(VeltoType.bodySm, 0, 600)
            lineHeight: 1.0
            color: Theme.tones[root.tone] ?? Theme.tones.neutral
        }
    }
}
