import QtQuick
import Velto.DesignSystem
import Velto.Till

// Clock in or out at the till with a PIN; closes with the core's message.
Column {
    id: sheet
    objectName: "till-punch-sheet"
    property var shared: null
    width: Math.min(420, parent ? parent.width : 420)
    spacing: 12
    padding: 20

    PunchNotifier {
        id: punch
        shared: sheet.shared
        onPunched: (message) => Overlays.close(sheet, message)
    }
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
    NoticeBanner {
        objectName: "till-punch-error"
        width: sheet.width - 40
        visible: punch.error !== undefined
        tone: "danger"
        glyph: "alertCircle"
        text: Texts.revision >= 0 && visible ? Texts.of(punch.error) : ""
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
