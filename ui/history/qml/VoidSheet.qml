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
    // The sale's title and its total (the panel words it).
    property string subtitle
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }

    padding: 20
    spacing: 16
    width: parent ? parent.width : 480

    Connections {
        target: sheet.form
        function onDone() { Overlays.close(sheet, true) }
    }

    VeltoHeader {
        objectName: "void-header"
        width: sheet.width - 2 * sheet.padding
        title: sheet.tr("void.title")
        subtitle: sheet.subtitle
        actions: [
            VeltoHeaderAction {
                objectName: "void-close"
                glyph: "close"
                label: sheet.tr("common.close")
                onTapped: Overlays.close(sheet, false)
            }
        ]
    }
    Text {
        width: sheet.width - 2 * sheet.padding
        wrapMode: Text.Wrap
        text: sheet.tr("history.void_teach")
        font: VeltoType.bodySm
        color: Theme.textSecondary
    }
    VeltoSectionHeader {
        objectName: "void-why-header"
        width: sheet.width - 2 * sheet.padding
        title: sheet.tr("void.reason")
    }
    ReasonPicker {
        width: sheet.width - 2 * sheet.padding
        form: sheet.form
        reasons: sheet.reasons
        prefix: "void"
    }
    // A statement, not a choice: a void always puts the sale's stock back. Worded as what happens,
    // so that it never reads as a switch's label with the switch missing.
    Text {
        objectName: "void-stock"
        width: sheet.width - 2 * sheet.padding
        wrapMode: Text.Wrap
        text: sheet.tr("history.void_stock")
        textFormat: Text.PlainText
        font: VeltoType.bodySm
        color: Theme.textSecondary
    }
    NoticeBanner {
        objectName: "void-error"
        width: sheet.width - 2 * sheet.padding
        visible: sheet.form.error !== undefined
        tone: "danger"
        text: sheet.form.error !== undefined ? Texts.of(sheet.form.error) : ""
    }
    ActButtons {
        width: sheet.width - 2 * sheet.padding
        owner: sheet
        prefix: "void"
        confirmLabel: sheet.tr("void.confirm")
        confirmVariant: "danger"
        confirmGlyph: "trash"
        busy: sheet.form.busy
        onConfirmed: sheet.form.confirm()
    }
}
