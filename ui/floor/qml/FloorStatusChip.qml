import QtQuick
import Velto.DesignSystem
import "FloorTone.js" as Tone

// An urgency of the shown section: its glyph and word in its tone, and how many tables have it;
// selected, it takes the tone's tint and border. 44 high.
Rectangle {
    id: chip
    property string label
    property string glyph
    property string tone: "neutral"
    property int count: 0
    property bool selected: false
    signal tapped()
    height: 44
    width: row.implicitWidth + 28
    radius: 22
    color: selected ? Tone.color(Theme, tone, true) : Theme.surface
    border.color: selected ? Tone.color(Theme, tone, false) : Theme.border
    border.width: selected ? 1.5 : 1
    Behavior on color { enabled: !Motion.reduced; ColorAnimation { duration: 220 } }
    scale: tap.pressed ? 0.97 : 1
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        VeltoIcon { anchors.verticalCenter: parent.verticalCenter; name: chip.glyph; size: 14; color: Tone.color(Theme, chip.tone, false) }
        Text { anchors.verticalCenter: parent.verticalCenter; text: chip.label; font: VeltoType.label; color: Theme.text }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: VeltoFormat.ltr(String(chip.count))
            font: VeltoType.num
            color: Tone.color(Theme, chip.tone, false)
        }
    }
    TapHandler { id: tap; onTapped: chip.tapped() }
    Accessible.role: Accessible.Button
    Accessible.name: label + ", " + count
    Accessible.checked: selected
}
