import QtQuick
import Velto.DesignSystem
import Velto.Till
import Velto.Frame

// Clock in or out at the till with a PIN; closes with the core's message.
Column {
    id: sheet
    objectName: "till-punch-sheet"
    required property SharedState shared
    width: Math.min(420, parent ? parent.width : 420)
    spacing: 12
    padding: 20

    PunchNotifier {
        id: punch
        shared: sheet.shared
        onPunched: (message) => Overlays.close(sheet, message)
    }
    // A refused PIN is typed again at once: the field takes the keys back (the press on the button,
    // or the field's wait, took them).
    readonly property bool refused: !punch.busy && punch.error !== undefined
    onRefusedChanged: if (refused) Qt.callLater(() => { if (pin && pin.input) pin.input.forceActiveFocus() })
    Text {
        width: sheet.width - 40
        text: Texts.revision >= 0 ? Texts.tr("staff.till_punch") : ""
        font: VeltoType.h3
        color: Theme.text
    }
    Text {
        width: sheet.width - 40
        wrapMode: Text.Wrap
        text: Texts.revision >= 0 ? Texts.tr("staff.till_punch_hint") : ""
        font: VeltoType.body
        color: Theme.textSecondary
    }
    VeltoField {
        id: pin
        objectName: "till-punch-pin"
        width: sheet.width - 40
        kind: "pin"
        glyph: "lock"
        maxLength: 6
        enabled: !punch.busy
        hint: Texts.revision >= 0 ? Texts.tr("staff.till_punch_pin") : ""
        text: punch.pin
        submits: true
        onEdited: (t) => { punch.pin = t; if (pin.text !== punch.pin) pin.text = punch.pin }
        onSubmitted: punch.go()
    }
    // The refusal in a place kept for it: neither the field nor the button moves when it comes or
    // goes (a message longer than two lines grows the place).
    Item {
        objectName: "till-punch-error-slot"
        width: sheet.width - 40
        height: Math.max(64, punchError.visible ? punchError.implicitHeight : 0)
        NoticeBanner {
            id: punchError
            objectName: "till-punch-error"
            width: parent.width
            visible: punch.error !== undefined
            tone: "danger"
            glyph: "alertCircle"
            text: Texts.revision >= 0 && visible ? Texts.of(punch.error) : ""
        }
    }
    VeltoButton {
        objectName: "till-punch-go"
        width: sheet.width - 40
        glyph: "clock"
        busy: punch.busy
        label: Texts.revision >= 0 ? Texts.tr("staff.till_punch") : ""
        onClicked: punch.go()
    }
}
