import QtQuick
import Velto.DesignSystem

// A failed load: the warning badge, the message and a retry button.
Flickable {
    id: root
    property string message
    property string retryLabel
    signal retry()
    contentHeight: Math.max(height, column.implicitHeight + 48)
    contentWidth: width
    boundsBehavior: Flickable.StopAtBounds
    clip: true
    Column {
        id: column
        width: Math.min(520, root.width) - 48
        x: (root.width - width) / 2
        y: Math.max(24, (root.height - implicitHeight) / 2)
        StateBadge {
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: "exclamationmark.triangle"
            foreground: Theme.danger
            background: Theme.dangerSoft
        }
        Item { width: 1; height: 12 }
        Text {
            width: parent.width
            text: root.message
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignHCenter
            font: VeltoType.body
            color: Theme.text
        }
        Item { width: 1; height: 24 }
        Item {
            width: parent.width
            height: 56
            StateAction {
                objectName: "error-retry"
                x: 32
                width: parent.width - 64
                label: root.retryLabel
                glyph: "arrow.clockwise"
                onTapped: root.retry()
            }
        }
    }
}
