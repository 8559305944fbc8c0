import QtQuick
import Velto.DesignSystem

// A text cut with an ellipsis that offers its whole text on a long press, only when it was cut
// (more than half a pixel too wide or too tall, or past its line limit), or always with
// `alwaysHint` and a `hint`. Inside a `VeltoRevealHints` area it offers it to that area instead
// (no hold needed). Plain text always: names come from outside.
Text {
    id: root
    property string hint
    property bool alwaysHint: false
    readonly property string fullText: hint !== "" ? hint : text
    // The unrounded advance of the whole text, exact whenever the text might be cut (its rounded
    // natural width otherwise). implicitWidth is the advance rounded up to whole pixels: a text
    // within half a pixel of its rounded width is never cut, and only a text that might be is
    // measured again exactly (lists hold many texts, nearly all of which fit). A text not given
    // its width yet (a control being made lays its texts out before its own width is known) is cut
    // whichever way it is measured, and is measured once it has one.
    readonly property real fullWidth: implicitWidth > width + 0.5 && width > 0 ? Hints.advance(font, text) : implicitWidth
    // (A wrapped text also reads its line count: Qt does not always say `truncated` changed when the
    // text wraps onto a line it was short of.)
    readonly property bool cut: maximumLineCount > 1 ? lineCount >= 0 && truncated
        : (elide !== Text.ElideNone && (fullWidth > width + 0.5 || implicitHeight > height + 0.5))
    readonly property bool hintOffered: cut || (alwaysHint && hint !== "")

    textFormat: Text.PlainText
    horizontalAlignment: Text.AlignLeft   // the start edge: mirrored in right-to-left layouts
    elide: Text.ElideRight
    maximumLineCount: 1
    wrapMode: maximumLineCount > 1 ? Text.Wrap : Text.NoWrap

    // The reveal area above, found once the text is placed (and again when it moves).
    property Item revealScope: null
    readonly property string offeredText: hintOffered ? fullText : ""
    function findRevealScope() {
        const scope = Hints.revealScopeAt(root)
        if (scope === revealScope)
            return
        if (revealScope)
            revealScope.gone(root)
        revealScope = scope
        if (scope)
            scope.report(root, offeredText)
    }
    // The long press that shows the hint, made the first time the text offers one to no reveal
    // area (most texts are never cut, and lists hold many texts). Made once the change that cut it
    // has settled: while a page is being made its texts are often cut for a moment, before their
    // widths are known.
    // A text taken off the screen meanwhile (a list's row let go: no parent, its context about to
    // be destroyed; a layout dropped as the window narrows: its context already gone) makes none.
    property Item holdPart: null
    // Read inline in both functions: a function of this text cannot be called once its context is
    // gone, its properties still can.
    property bool dropped: false
    function offerHold() {
        if (holdPart === null && hintOffered && revealScope === null && parent !== null && !dropped)
            Qt.callLater(makeHold)
    }
    function makeHold() {
        if (holdPart === null && hintOffered && revealScope === null && parent !== null && !dropped)
            holdPart = Qt.createComponent("ClippedTextHold.qml").createObject(root, { target: root })
    }
    Component.onCompleted: { findRevealScope(); offerHold() }
    onParentChanged: { findRevealScope(); offerHold() }
    onOfferedTextChanged: { if (revealScope) revealScope.report(root, offeredText); offerHold() }
    onRevealScopeChanged: offerHold()
    Component.onDestruction: {
        dropped = true
        if (revealScope)
            revealScope.gone(root)
    }
}
