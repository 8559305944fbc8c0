import QtQuick
import Velto.DesignSystem

// The two buttons at the foot of a refund or void sheet, side by side: "void.cancel" closes the
// sheet with false (it does nothing while the act is under way), and the act's confirm, busy while
// the act runs, with its glyph while its words fit beside it (else the words alone, on two lines
// if need be). The names are `prefix` + "-cancel" and "-confirm".
Row {
    id: acts
    required property Item owner  // the sheet they close
    required property string prefix
    property string confirmLabel
    property string confirmVariant: "primary"
    property string confirmGlyph
    property bool busy: false
    signal confirmed()
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    spacing: 12
    readonly property real each: (width - spacing) / 2
    readonly property var spec: ButtonSizes.spec("regular")
    readonly property bool glyphFits: confirmWords.advanceWidth + spec.glyph + spec.gap + 2 * spec.pad <= each
    TextMetrics { id: confirmWords; font: acts.spec.font; text: acts.confirmLabel }

    VeltoButton {
        objectName: acts.prefix + "-cancel"
        width: acts.each
        variant: "secondary"
        label: acts.tr("void.cancel")
        enabled: !acts.busy
        onClicked: Overlays.close(acts.owner, false)
    }
    VeltoButton {
        objectName: acts.prefix + "-confirm"
        width: acts.each
        variant: acts.confirmVariant
        glyph: acts.glyphFits ? acts.confirmGlyph : ""
        label: acts.confirmLabel
        lines: 2
        busy: acts.busy
        onClicked: acts.confirmed()
    }
}
