import QtQuick
import Velto.Frame

// The floor plan. Least version: no plan, list or worklist, no table inspector or its actions.
LeastScreen {
    objectName: "screen-floor"
    property bool teller: false
    titleKey: "floor.title"
    glyph: "table"
}
