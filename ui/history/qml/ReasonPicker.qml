import QtQuick
import Velto.DesignSystem
import Velto.History

// The reason chips of a refund or a void and the note under them.
Column {
    id: picker
    required property var form
    required property var reasons
    // The object names' start: "<prefix>-reason-<word>", "<prefix>-note".
    property string prefix
    spacing: 8

    Flow {
        width: picker.width
        spacing: 8
        Repeater {
            model: picker.reasons
            VeltoChip {
                required property var modelData
                objectName: picker.prefix + "-reason-" + modelData.word
                label: Texts.revision >= 0 ? Texts.tr(modelData.key) : ""
                selected: picker.form.reason === modelData.word
                enabled: !picker.form.busy
                onTapped: picker.form.reason = modelData.word
            }
        }
    }
    VeltoField {
        objectName: picker.prefix + "-note"
        width: picker.width
        enabled: !picker.form.busy
        hint: Texts.revision >= 0 ? Texts.tr("void.note") : ""
        onEdited: (text) => picker.form.note = text
    }
}
