import QtQuick
import Velto.Frame

// Order history, scoped to this till from the shell. Least version: no list, no reprint, void,
// refund or loyalty actions.
LeastScreen {
    objectName: "screen-orders"
    property bool thisTill: true
    titleKey: "history.title"
    glyph: "receipt"
}
