import QtQuick
import Qt.labs.lottieqt
import Velto.DesignSystem

// One preparation step: a 54 by 54 box (its animation, played only while the row is selected and
// not looping under reduced motion; else the step's number), the title and the note. Only a step
// with a playable animation can be selected.
Rectangle {
    id: root
    property var step: ({})
    property bool selected: false
    readonly property bool animated: step.animation !== undefined && step.animation !== ""
    signal chosen()
    objectName: "step-" + step.number
    height: Math.max(54, texts.height) + 16
    radius: 12
    color: Theme.surface
    border.width: selected ? 2 : 1
    border.color: selected ? Theme.primary : Theme.hairline
    Accessible.role: animated ? Accessible.Button : Accessible.StaticText
    Accessible.name: step.number + ". " + step.name

    Rectangle {
        id: box
        anchors.left: parent.left
        anchors.leftMargin: 8
        y: 8
        width: 54
        height: 54
        radius: 8
        color: Theme.surfaceMuted
        Text {
            objectName: "step-number-" + root.step.number
            anchors.centerIn: parent
            visible: !root.animated || player.status !== LottieAnimation.Ready
            text: root.step.number
            textFormat: Text.PlainText
            font: VeltoType.title
            color: Theme.text
        }
        LottieAnimation {
            id: player
            objectName: "step-animation-" + root.step.number
            anchors.fill: parent
            visible: root.animated && status === LottieAnimation.Ready
            source: root.animated ? root.step.animation : ""
            autoPlay: false
            loops: Motion.reduced ? 1 : LottieAnimation.Infinite
            property bool playing: root.selected && root.animated
            onPlayingChanged: playing ? start() : stop()
            onStatusChanged: if (status === LottieAnimation.Ready && playing) start()
        }
    }
    Column {
        id: texts
        anchors.left: box.right
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width - box.width - 8 - 24
        Text {
            width: parent.width
            text: root.step.title
            textFormat: Text.PlainText
            font: VeltoType.label
            color: Theme.text
            elide: Text.ElideRight
        }
        Text {
            width: parent.width
            visible: text !== ""
            text: root.step.note
            textFormat: Text.PlainText
            font: VeltoType.bodySm
            color: Theme.textSecondary
            wrapMode: Text.WordWrap
        }
    }
    TapHandler {
        enabled: root.animated
        onTapped: root.chosen()
    }
}
