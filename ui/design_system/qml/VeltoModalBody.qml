import QtQuick
import Velto.DesignSystem

// The body of a short decision: the title, an optional message and one or two buttons of equal
// width, the secondary one at the start side. An action is {label, action, destructive}; a
// destructive one is drawn as `danger`.
Column {
    id: root
    property string title
    property string message
    property var primary: ({ label: "", action: null, destructive: false })
    property var secondary: null
    spacing: 16

    Text {
        width: parent.width
        text: root.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft   // the start edge: mirrored in right-to-left layouts
        font: VeltoType.h2
        color: Theme.text
    }
    Text {
        visible: root.message !== ""
        width: parent.width
        text: root.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        font: VeltoType.body
        color: Theme.textSecondary
    }
    Row {
        width: parent.width
        spacing: 12
        readonly property real share: root.secondary ? (width - 12) / 2 : width
        VeltoButton {
            objectName: "modal-secondary"
            visible: root.secondary !== null
            width: parent.share
            label: root.secondary ? root.secondary.label : ""
            variant: root.secondary && root.secondary.destructive ? "danger" : "secondary"
            onClicked: if (root.secondary && root.secondary.action) root.secondary.action()
        }
        VeltoButton {
            objectName: "modal-primary"
            width: parent.share
            label: root.primary.label
            variant: root.primary.destructive ? "danger" : "primary"
            onClicked: if (root.primary.action) root.primary.action()
        }
    }
}
