import QtQuick
import Velto.DesignSystem

// A full-width notice in a tone. With `tappable` it presses like a button (medium impact, then
// `tapped`); otherwise it is not interactive.
Item {
    id: root
    property string text
    property string tone: "info"
    property string glyph
    property bool tappable: false
    property Component trailing
    signal tapped()
    implicitWidth: 360
    implicitHeight: body.implicitHeight + 24
    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: text

    TactileScale {
        anchors.fill: parent
        pressedScale: 0.97
        haptic: true
        tappable: root.tappable
        enabled: root.tappable
        onTapped: { Haptics.impact(); root.tapped() }
        Rectangle {
            width: root.width
            height: root.height
            radius: 10
            color: Theme.toneFills[root.tone] ?? Theme.toneFills.neutral
            border.width: 1
            border.color: Theme.alpha(Theme.tones[root.tone] ?? Theme.tones.neutral, 0.25)
            Row {
                anchors.fill: parent
                anchors.leftMargin: 14
                anchors.rightMargin: 14
                spacing: 10
                VeltoIcon {
                    visible: root.glyph !== ""
                    anchors.verticalCenter: parent.verticalCenter
                    name: root.glyph; size: 18; color: Theme.tones[root.tone] ?? Theme.tones.neutral
                }
                Text {
                    id: body
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - (root.glyph !== "" ? 28 : 0) - (trailingLoader.item ? trailingLoader.width + 10 : 0)
                    text: root.text
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                    font: VeltoType.with(VeltoType.bodySm, 0, 600)
                    color: Theme.tones[root.tone] ?? Theme.tones.neutral
                }
                Loader { id: trailingLoader; anchors.verticalCenter: parent.verticalCenter; sourceComponent: root.trailing }
            }
        }
    }
}
