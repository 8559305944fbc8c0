import QtQuick
import Velto.DesignSystem

// The wide primary action of the empty and error states.
TactileScale {
    id: root
    property string label
    property string glyph
    pressedScale: 0.97
    haptic: true
    tappable: true
    implicitHeight: 56
    Accessible.role: Accessible.Button
    Accessible.name: label
    Rectangle {
        width: root.width
        height: 56
        radius: 12
        color: Theme.primary
        Row {
            anchors.centerIn: parent
            spacing: 8
            VeltoIcon { visible: root.glyph !== ""; anchors.verticalCenter: parent.verticalCenter; name: root.glyph; size: 20; color: Theme.onPrimary }
            Text { anchors.verticalCenter: parent.verticalCenter; text: root.label; textFormat: Text.PlainText; font: VeltoType.title; color: Theme.onPrimary }
        }
    }
}
