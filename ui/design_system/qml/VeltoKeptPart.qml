import QtQuick

// A part of a control made the first time it is wanted, then kept and hidden while it is not: a
// glyph, an icon or a count that most of the control's users never show. Hidden, a Row skips it
// as it skips any hidden item. A part never wanted costs its loader alone: no handler runs for it.
Loader {
    property bool wanted: false
    // Once made, the part stays.
    property bool kept: false
    active: wanted || kept
    visible: wanted
    onLoaded: kept = true
}
