import QtQuick
import Velto.DesignSystem

// The wide primary action of the empty and error states; busy, a spinner stands for its label
// at 40 % and it takes no taps.
TactileScale {
    id: root
    property string label
    property string glyph
    property bool busy: false
    pressedScale: 0.97
    haptic: true
    tappable: true
    enabled: !busy
    implicitHeight: 56
    Accessible.role: Accessible.Button
    Accessible.name: label
    Rectangle {
        width: root.width
        height: 56
        radius: 12
        color: Theme.primary
        opacity: root.busy ? 0.4 : 1
        VeltoSpinner {
            objectName: "state-action-spinner"
            anchors.centerIn: parent
            visible: root.busy
            size: 20
            color: Theme.onPrimary
        }
        Row {
            visible: !root.busy
            anchors.centerIn: parent
            spacing: 8
            VeltoIcon { visible: root.glyph !== ""; anchors.verticalCenter: parent.verticalCenter; name: root.glyph; size: 20; color: Theme.onPrimary }
            Text { anchors.verticalCenter: parent.verticalCenter; text: root.label; textFormat: Text.PlainText; font: VeltoType.title; color: Theme.onPrimary }
        }
    }
}
