import QtQuick
import Velto.Checkout
import Velto.DesignSystem
import Velto.History
import Velto.Order

// A cart line's staff drink sheet: the pool's state for the line, the note (asked again of the core
// at each keystroke), and record, or for a marked line save note and remove.
Column {
    id: view
    objectName: "staff-drink-sheet"
    property StaffDrinkSheet sheet
    property string itemName
    width: Math.min(540, parent ? parent.width : 540)
    spacing: 12
    padding: 20

    readonly property bool ready: Texts.revision >= 0 && sheet !== null
    Connections {
        target: view.sheet
        function onLanded() { Overlays.close(view, true) }
    }
    // The manager's PIN this sheet asks for opens over it (only the prompt its own record asked).
    property bool asking: false
    property ApprovalPrompt pinPrompt: null
    Connections {
        target: ManagerPrompts
        enabled: view.asking
        function onOpened(prompt) {
            view.asking = false
            view.pinPrompt = prompt
            Overlays.showVeltoSheet(view, pinC, { size: "hug", maxWidth: 420 })
        }
    }
    Component {
        id: pinC
        ApprovalSheet { prompt: view.pinPrompt }
    }

    Text {
        objectName: "staff-drink-title"
        width: view.width - 40
        text: view.ready ? Texts.tr(view.sheet.marked ? "staff_pool.edit_title" : "staff_pool.title") : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: VeltoType.h3
        color: Theme.text
    }
    Text {
        width: view.width - 40
        text: view.ready ? Texts.tr("staff_pool.subtitle") : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: VeltoType.bodySm
        color: Theme.textMuted
    }
    Row {
        width: view.width - 40
        spacing: 8
        Text {
            width: parent.width - (pool.visible ? pool.width + 8 : 0)
            anchors.verticalCenter: parent.verticalCenter
            text: view.itemName
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: VeltoType.body
            color: Theme.text
        }
        StatusChip {
            id: pool
            objectName: "staff-drink-pool"
            visible: view.ready && view.sheet.hasPreview
            label: view.ready ? view.sheet.poolLine : ""
            tone: view.ready && view.sheet.overAllowance ? "warning" : "neutral"
        }
    }
    Text {
        objectName: "staff-drink-over"
        visible: view.ready && view.sheet.overWarning !== ""
        width: view.width - 40
        text: view.ready ? view.sheet.overWarning : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: VeltoType.body
        color: Theme.warning
    }
    Text {
        width: view.width - 40
        text: view.ready ? Texts.tr("staff_pool.note") : ""
        textFormat: Text.PlainText
        font: VeltoType.label
        color: Theme.text
    }
    VeltoField {
        objectName: "staff-drink-note"
        width: view.width - 40
        glyph: "note"
        hint: view.ready ? Texts.tr("staff_pool.note_placeholder") : ""
        Component.onCompleted: if (view.sheet) text = view.sheet.note
        onTextChanged: if (view.sheet) view.sheet.note = text
    }
    Text {
        width: view.width - 40
        text: view.ready ? Texts.tr("staff_pool.note_help") : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: VeltoType.bodySm
        color: Theme.textMuted
    }
    Text {
        objectName: "staff-drink-error"
        readonly property bool isError: view.ready && view.sheet.error !== ""
        visible: text !== ""
        width: view.width - 40
        text: !view.ready ? "" : isError ? view.sheet.error : view.sheet.refusal
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: VeltoType.bodySm
        color: isError ? Theme.danger : Theme.textMuted
    }
    Text {
        width: view.width - 40
        horizontalAlignment: Text.AlignHCenter
        text: view.ready ? Texts.tr("staff_pool.in_cart_note") : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: VeltoType.bodySm
        color: Theme.textMuted
    }
    Text {
        visible: view.ready && view.sheet.hasPreview
        width: view.width - 40
        horizontalAlignment: Text.AlignHCenter
        text: view.ready ? Texts.tr("staff_pool.resets") : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: VeltoType.bodySm
        color: Theme.textMuted
    }
    VeltoButton {
        objectName: "staff-drink-save"
        visible: view.ready && !view.sheet.marked
        width: view.width - 40
        label: view.ready ? Texts.tr("staff_pool.record") : ""
        enabled: view.ready && view.sheet.canRecord
        busy: view.ready && view.sheet.busy
        onClicked: {
            view.asking = true
            view.sheet.record(ManagerPrompts)
            view.asking = false
        }
    }
    VeltoButton {
        objectName: "staff-drink-save-note"
        visible: view.ready && view.sheet.marked
        width: view.width - 40
        label: view.ready ? Texts.tr("staff_pool.save_note") : ""
        enabled: view.ready && view.sheet.canSaveNote
        busy: view.ready && view.sheet.busy
        onClicked: view.sheet.saveNote()
    }
    VeltoButton {
        objectName: "staff-drink-remove"
        visible: view.ready && view.sheet.marked
        width: view.width - 40
        variant: "danger"
        label: view.ready ? Texts.tr("staff_pool.remove") : ""
        enabled: view.ready && !view.sheet.busy
        onClicked: view.sheet.remove()
    }
}
