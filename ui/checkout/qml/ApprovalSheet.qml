import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// A manager's PIN for one approval prompt: the caller's reason, the PIN (4 to 6 digits, always left
// to right), the refusal of the last PIN. The prompt ends the sheet: approved, or dismissed by the
// cancel button, a tap outside or Back. Opened as a hugging sheet at most 420 wide.
Column {
    id: sheet
    objectName: "manager-pin-sheet"
    required property ApprovalPrompt prompt
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    readonly property real inner: width - 2 * padding
    function approve() {
        if (sheet.prompt && !sheet.prompt.busy)
            sheet.prompt.submit(pin.text)
    }

    padding: 20
    spacing: 14
    width: parent ? parent.width : 420

    Connections {
        target: sheet.prompt
        function onFinished() { Overlays.close(sheet, true) }
        function onRefused() { pin.text = "" }
    }
    // A refused PIN is typed again at once: the field takes the keys back (the press on Approve, or
    // the field's wait, took them).
    readonly property bool refused: prompt !== null && !prompt.busy && prompt.error !== undefined
    onRefusedChanged: if (refused) Qt.callLater(() => { if (pin && pin.input) pin.input.forceActiveFocus() })
    Component.onDestruction: if (sheet.prompt && sheet.prompt.open) sheet.prompt.dismiss()

    Text {
        objectName: "manager-pin-title"
        width: sheet.inner; wrapMode: Text.Wrap
        text: sheet.tr("approval.title"); font: VeltoType.h3; color: Theme.text
    }
    Text {
        objectName: "manager-pin-reason"
        width: sheet.inner
        visible: text !== ""
        wrapMode: Text.Wrap
        text: sheet.prompt ? sheet.prompt.text : ""
        font: VeltoType.body
        color: Theme.text
    }
    Text {
        width: sheet.inner
        wrapMode: Text.Wrap
        text: sheet.tr("approval.desc")
        font: VeltoType.bodySm
        color: Theme.textMuted
    }
    VeltoField {
        id: pin
        objectName: "manager-pin"
        width: sheet.inner
        kind: "pin"
        icon: "lock"
        maxLength: 6
        hint: sheet.tr("approval.pin")
        submits: true
        enabled: !(sheet.prompt && sheet.prompt.busy)
        onSubmitted: sheet.approve()
        // Once the sheet has come in, the PIN field takes the keys.
        Component.onCompleted: Qt.callLater(() => pin.input.forceActiveFocus())
    }
    // The refusal in a place kept for it, so that neither the field nor the buttons move when it
    // comes or goes (a message longer than two lines grows the place).
    Item {
        objectName: "manager-pin-error-slot"
        width: sheet.inner
        height: Math.max(64, error.visible ? error.implicitHeight : 0)
        NoticeBanner {
            id: error
            objectName: "manager-pin-error"
            width: parent.width
            visible: sheet.prompt !== null && sheet.prompt.error !== undefined
            tone: "danger"
            glyph: "exclamationmark.circle"
            text: sheet.prompt && sheet.prompt.error !== undefined && Texts.revision >= 0 ? Texts.of(sheet.prompt.error) : ""
        }
    }
    Row {
        width: sheet.inner
        spacing: 12
        VeltoButton {
            objectName: "manager-pin-cancel"
            width: (parent.width - 12) / 2
            variant: "secondary"
            label: sheet.tr("common.cancel")
            onClicked: if (sheet.prompt) sheet.prompt.dismiss()
        }
        VeltoButton {
            objectName: "manager-pin-approve"
            width: (parent.width - 12) / 2
            label: sheet.tr("approval.approve")
            icon: "checkmark.circle"
            busy: sheet.prompt !== null && sheet.prompt.busy
            onClicked: sheet.approve()
        }
    }
}
