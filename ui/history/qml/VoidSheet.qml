import QtQuick
import Velto.DesignSystem
import Velto.History

// Voiding a sale: why (a reason chip, a note for "other"), the stock going back, and the void.
// Closes with true once the void went through.
Column {
    id: sheet
    objectName: "void-sheet"
    required property VoidForm form
    required property var reasons
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }

    padding: 20
    spacing: 16
    width: parent ? parent.width : 480

    Connections {
        target: sheet.form
        function onDone() { Overlays.close(sheet, true) }
    }

    Text {
        width: sheet.width - 2 * sheet.padding
        text: sheet.tr("history.void_sale")
        font: VeltoType.h3
        color: Theme.text
    }
    Text {
        width: sheet.width - 2 * sheet.padding
        wrapMode: Text.Wrap
        text: sheet.tr("history.void_teach")
        font: VeltoType.bodySm
        color: Theme.textSecondary
    }
    ReasonPicker {
        width: sheet.width - 2 * sheet.padding
        form: sheet.form
        reasons: sheet.reasons
        prefix: "void"
    }
    VeltoRow {
        width: sheet.width - 2 * sheet.padding
        glyph: "checkmark.circle"
        title: sheet.tr("history.void_stock")
    }
    NoticeBanner {
        objectName: "void-error"
        width: sheet.width - 2 * sheet.padding
        visible: sheet.form.error !== undefined
        tone: "danger"
        text: sheet.form.error !== undefined ? Texts.of(sheet.form.error) : ""
    }
    VeltoButton {
        objectName: "void-confirm"
        width: sheet.width - 2 * sheet.padding
        variant: "danger"
        glyph: "trash"
        label: sheet.tr("history.void_sale")
        busy: sheet.form.busy
        onClicked: sheet.form.confirm()
    }
}
