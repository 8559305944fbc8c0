import QtQuick
import Velto.DesignSystem

// Wraps the app; while a numeric field holds the done strip and the on-screen keyboard is up, a
// 44-high strip sits on the keyboard with the "done" label; a tap takes the focus away.
Item {
    id: root
    default property alias content: holder.data
    readonly property bool showing: KeyboardDone.node !== null && KeyboardDone.keyboardInset > 0

    Item { id: holder; anchors.fill: parent }

    Rectangle {
        objectName: "keyboard-done-strip"
        visible: root.showing
        x: 0
        width: root.width
        height: 44
        y: root.height - KeyboardDone.keyboardInset - height
        color: "#ffd1d4da"
        Accessible.role: Accessible.ToolBar
        // A press on the strip is the strip's alone, never the page's beneath it.
        VeltoCover { anchors.fill: parent }
        Item {
            objectName: "keyboard-done"
            anchors.right: parent.right
            anchors.rightMargin: 12
            width: Math.max(64, doneLabel.implicitWidth)
            height: 44
            Text {
                id: doneLabel
                anchors.centerIn: parent
                text: KeyboardDone.label
                textFormat: Text.PlainText
                font: VeltoType.with(VeltoType.body, 17, 600)
                color: "#ff0b63ce"
            }
            TapHandler {
                onTapped: if (KeyboardDone.node) KeyboardDone.node.focus = false
            }
        }
    }
}
