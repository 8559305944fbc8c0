import QtQuick
import Velto.DesignSystem

// A text cut with an ellipsis that offers its whole text on a long press, only when it was cut
// (more than half a pixel too wide or too tall, or past its line limit), or always with
// `alwaysHint` and a `hint`. Plain text always: names come from outside.
Text {
    id: root
    property string hint
    property bool alwaysHint: false
    readonly property string fullText: hint !== "" ? hint : text
    // The unrounded advance of the whole text: implicitWidth is rounded up to whole pixels.
    readonly property real fullWidth: metrics.advanceWidth
    readonly property bool cut: maximumLineCount > 1 ? truncated
        : (elide !== Text.ElideNone && (fullWidth > width + 0.5 || implicitHeight > height + 0.5))
    readonly property bool hintOffered: cut || (alwaysHint && hint !== "")

    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignLeft   // the start edge: mirrored in right-to-left layouts
    elide: Text.ElideRight
    maximumLineCount: 1
    wrapMode: maximumLineCount > 1 ? Text.Wrap : Text.NoWrap

    TextMetrics { id: metrics; font: root.font; text: root.text }
    TapHandler {
        enabled: root.hintOffered && Hints.enabledAt(root)
        longPressThreshold: 0.5
        onLongPressed: bubble.showFor(root.fullText)
        onPressedChanged: if (!pressed && bubble.opened) bubble.release()
    }
    HintBubble { id: bubble }
}
