import QtQuick
import Velto.DesignSystem
import Velto.History

// A manager's PIN for one prompt: what it is for, the PIN, the refusal of the last one. The prompt
// ends it: approved, or dismissed by the cancel button or by closing the sheet.
Column {
    id: sheet
    objectName: "manager-pin-sheet"
    required property ManagerPrompt prompt
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    readonly property real inner: width - 2 * padding

    padding: 20
    spacing: 14
    width: parent ? parent.width : 440

    Connections {
        target: sheet.prompt
        function onFinished() { Overlays.close(sheet, true) }
    }
    Component.onDestruction: if (sheet.prompt && sheet.prompt.open) sheet.prompt.dismiss()

    Text { width: sheet.inner; text: sheet.tr("approval.title"); font: VeltoType.h3; color: Theme.text }
    Text {
        width: sheet.inner
        wrapMode: Text.Wrap
        text: sheet.prompt && sheet.prompt.text !== "" ? sheet.prompt.text : sheet.tr("approval.desc")
        font: VeltoType.bodySm
        color: Theme.textSecondary
    }
    VeltoField {
        id: pin
        objectName: "manager-pin"
        width: sheet.inner
        kind: "pin"
        hint: sheet.tr("approval.pin")
        submits: true
        onSubmitted: if (sheet.prompt) sheet.prompt.submit(pin.text)
    }
    NoticeBanner {
        objectName: "manager-pin-error"
        width: sheet.inner
        visible: sheet.prompt !== null && sheet.prompt.error !== undefined
        tone: "danger"
        text: sheet.prompt && sheet.prompt.error !== undefined && Texts.revision >= 0 ? Texts.of(sheet.prompt.error) : ""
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
            busy: sheet.prompt !== null && sheet.prompt.busy
            onClicked: if (sheet.prompt) sheet.prompt.submit(pin.text)
        }
    }
}
