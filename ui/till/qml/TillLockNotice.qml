import QtQuick
import Velto.DesignSystem

// Why the till is locked for this person on this device, in the core's own words: a lock in the
// neutral tone while they may still open a till here, a warning triangle when they may not.
VeltoCard {
    id: notice
    property var lock: undefined
    readonly property bool canOpen: lock !== undefined && lock !== null && lock.canOpen === true
    readonly property alias glyph: icon.name
    Row {
        spacing: 12
        VeltoIcon {
            id: icon
            objectName: "till-lock-glyph"
            size: 22
            name: notice.canOpen ? "lock" : "exclamationmark.triangle"
            color: notice.canOpen ? Theme.tones.neutral : Theme.tones.warning
        }
        Column {
            width: parent.width - icon.width - parent.spacing
            spacing: 4
            Text {
                objectName: "till-lock-title"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font: VeltoType.title
                color: Theme.text
                text: notice.lock ? notice.lock.title : ""
            }
            Text {
                objectName: "till-lock-message"
                width: parent.width
                visible: text !== ""
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font: VeltoType.body
                color: Theme.textMuted
                text: notice.lock ? notice.lock.body : ""
            }
        }
    }
}
