import QtQuick
import Velto.DesignSystem

// The signed-in person's disc: the initial on `chromeFill`, ringed in `success` (solid) while the
// terminal is online, else in `textMuted` (dashed).
Rectangle {
    id: root
    property var person: ({ name: "", initial: "", online: false })
    property real size: 40
    width: size
    height: size
    radius: size / 2
    color: Theme.chromeFill
    Accessible.ignored: true
    Text {
        anchors.centerIn: parent
        text: root.person ? root.person.initial : ""
        textFormat: Text.PlainText
        font: VeltoType.with(VeltoType.title, 0, 700)
        color: "#ffffff"
    }
    VeltoAvatarRing {
        objectName: "avatar-ring"
        anchors.fill: parent
        color: root.person && root.person.online ? Theme.success : Theme.textMuted
        dashed: !(root.person && root.person.online)
    }
}
