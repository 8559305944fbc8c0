import QtQuick
import Qt.labs.lottieqt
import Velto.DesignSystem

// What a screen shows when it has nothing: a badge (or an animation), a title, a message and one
// action (busy while what it started runs), centred, at most 520 wide; a short area scrolls instead
// of overflowing.
Flickable {
    id: root
    property string glyph: "tray"
    property string title
    property string message
    property string animation
    property real animationSize: 140
    property string actionLabel
    property bool actionBusy: false
    signal action()
    // Unless it is given a height (or fills an area), it is as tall as what it shows: a state only
    // centred or given a width is drawn whole, never clipped to nothing.
    implicitHeight: column.implicitHeight + 48
    contentHeight: Math.max(height, column.implicitHeight + 48)
    contentWidth: width
    boundsBehavior: Flickable.StopAtBounds
    clip: true

    Column {
        id: column
        width: Math.min(520, root.width) - 48
        x: (root.width - width) / 2
        y: Math.max(24, (root.height - implicitHeight) / 2)
        spacing: 0
        Item {
            width: parent.width
            height: root.animation !== "" ? root.animationSize : 76
            LottieAnimation {
                objectName: "empty-animation"
                visible: root.animation !== ""
                anchors.centerIn: parent
                width: root.animationSize
                height: root.animationSize
                source: root.animation !== "" ? "qrc:/velto/animations/" + root.animation + ".json" : ""
                loops: Motion.reduced ? 1 : LottieAnimation.Infinite
                autoPlay: true
                quality: LottieAnimation.MediumQuality
            }
            StateBadge {
                objectName: "empty-badge"
                visible: root.animation === ""
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: root.glyph
            }
        }
        Item { width: 1; height: 12 }
        Text {
            width: parent.width
            text: root.title
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: VeltoType.title
            color: Theme.textSecondary
        }
        Item { visible: root.message !== ""; width: 1; height: 4 }
        Text {
            visible: root.message !== ""
            width: parent.width
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: VeltoType.bodySm
            color: Theme.textMuted
        }
        Item { visible: root.actionLabel !== ""; width: 1; height: 24 }
        Item {
            visible: root.actionLabel !== ""
            width: parent.width
            height: 56
            StateAction {
                objectName: "empty-action"
                x: 32
                width: parent.width - 64
                label: root.actionLabel
                busy: root.actionBusy
                onTapped: root.action()
            }
        }
    }
}
