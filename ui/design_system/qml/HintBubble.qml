import QtQuick
import QtQuick.Templates as T
import Velto.DesignSystem

// The dark bubble of hold hints: shown above its parent when there is room, stays 2.5 s after the
// hold ends (on the animation clock).
T.Popup {
    id: bubble
    property string message
    readonly property real maxWidth: 440
    objectName: "hint-bubble"
    padding: 0
    closePolicy: T.Popup.CloseOnPressOutside | T.Popup.CloseOnEscape
    width: Math.min(maxWidth, label.implicitWidth + 24)
    height: Math.max(26, label.implicitHeight + 16)
    x: (parent ? (parent.width - width) / 2 : 0)
    y: (parent && parent.mapToItem(null, 0, 0).y >= height + 8) ? -height - 8 : (parent ? parent.height + 8 : 0)

    function showFor(text) {
        message = text
        stay.stop()
        open()
        Haptics.selection()
    }
    function release() { stay.restart() }

    SequentialAnimation {
        id: stay
        PauseAnimation { duration: 2500 }
        ScriptAction { script: bubble.close() }
    }

    background: Rectangle { color: Theme.text; radius: 10 }
    contentItem: Text {
        id: label
        leftPadding: 12; rightPadding: 12; topPadding: 8; bottomPadding: 8
        width: bubble.width
        text: bubble.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: VeltoType.body
        color: Theme.surface
        horizontalAlignment: Text.AlignLeft
    }
}
