import QtQuick
import Velto.DesignSystem

// The body of a short decision: the title, an optional message and one or two buttons of equal
// width, the secondary one at the start side (or under the primary when a label would be cut). An action is {label, action, destructive}; a
// destructive one is drawn as `danger`.
//
// Laid out with anchors, not positioners: a Row or Column places its children only at the next
// polish, so a dialog that has just opened would hold both buttons at the start edge, the primary
// on top, and a tap aimed at Cancel would confirm.
Item {
    id: root
    property string title
    property string message
    property var primary: ({ label: "", action: null, destructive: false })
    property var secondary: null
    readonly property real spacing: 16
    implicitHeight: titleText.implicitHeight + (message !== "" ? spacing + messageText.implicitHeight : 0)
                    + spacing + buttons.height
    implicitWidth: 320

    Text {
        id: titleText
        anchors.left: parent.left
        anchors.right: parent.right
        text: root.title
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft   // the start edge: mirrored in right-to-left layouts
        font: VeltoType.h2
        color: Theme.text
    }
    Text {
        id: messageText
        visible: root.message !== ""
        anchors.top: titleText.bottom
        anchors.topMargin: root.spacing
        anchors.left: parent.left
        anchors.right: parent.right
        text: root.message
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignLeft
        font: VeltoType.body
        color: Theme.textSecondary
    }
    Item {
        id: buttons
        anchors.top: root.message !== "" ? messageText.bottom : titleText.bottom
        anchors.topMargin: root.spacing
        anchors.left: parent.left
        anchors.right: parent.right
        // Two labels that do not both fit side by side stand one over the other, each whole, the
        // primary on top.
        readonly property bool stacked: root.secondary !== null
            && Math.max(primaryButton.implicitWidth, secondaryButton.implicitWidth) > (width - 12) / 2
        height: stacked ? primaryButton.implicitHeight + 12 + secondaryButton.implicitHeight : primaryButton.implicitHeight
        readonly property real share: root.secondary && !stacked ? (width - 12) / 2 : width
        VeltoButton {
            id: secondaryButton
            objectName: "modal-secondary"
            visible: root.secondary !== null
            anchors.left: parent.left
            anchors.top: parent.stacked ? primaryButton.bottom : parent.top
            anchors.topMargin: parent.stacked ? 12 : 0
            width: parent.share
            label: root.secondary ? root.secondary.label : ""
            variant: root.secondary && root.secondary.destructive ? "danger" : "secondary"
            onClicked: if (root.secondary && root.secondary.action) root.secondary.action()
        }
        VeltoButton {
            id: primaryButton
            objectName: "modal-primary"
            anchors.right: parent.right
            anchors.top: parent.top
            width: parent.share
            label: root.primary.label
            variant: root.primary.destructive ? "danger" : "primary"
            onClicked: if (root.primary.action) root.primary.action()
        }
    }
}
