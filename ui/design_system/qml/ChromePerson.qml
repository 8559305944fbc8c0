import QtQuick
import Velto.DesignSystem

// The signed-in person in the chrome: on the rail the avatar (40) above the name, 72 wide; in the
// phone's top bar the avatar (28) beside the name, which shrinks first. Pressable when it acts.
Item {
    id: root
    property var person: ({ name: "", initial: "", online: false })
    property bool vertical: false
    property bool tappable: false
    property real maxWidth: 140
    signal tapped()
    implicitWidth: vertical ? 72 : Math.min(maxWidth, 28 + 10 + nameH.implicitWidth)
    implicitHeight: vertical ? 40 + 6 + nameV.implicitHeight : 28
    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: person ? person.name : ""
    Accessible.onPressAction: if (tappable) root.tapped()

    TactileScale {
        anchors.fill: parent
        pressedScale: 0.97
        haptic: true
        tappable: root.tappable
        enabled: root.tappable
        onTapped: root.tapped()
        Item {
            width: root.width
            height: root.height
            Column {
                visible: root.vertical
                width: parent.width
                spacing: 6
                VeltoAvatar { anchors.horizontalCenter: parent.horizontalCenter; person: root.person; size: 40 }
                VeltoClippedText {
                    id: nameV
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.person ? root.person.name : ""
                    font: VeltoType.with(VeltoType.labelSm, 0, 600)
                    color: Theme.onChromeMuted
                }
            }
            Row {
                visible: !root.vertical
                anchors.verticalCenter: parent.verticalCenter
                spacing: 10
                VeltoAvatar { anchors.verticalCenter: parent.verticalCenter; person: root.person; size: 28 }
                VeltoClippedText {
                    id: nameH
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, root.width - 38)
                    text: root.person ? root.person.name : ""
                    font: VeltoType.with(VeltoType.body, 0, 600)
                    color: Theme.onChrome
                }
            }
        }
    }
}
