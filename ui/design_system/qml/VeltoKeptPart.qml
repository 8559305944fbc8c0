import QtQuick

// A part of a control made the first time it is wanted, then kept and hidden while it is not: a
// glyph, an icon or a count that most of the control's users never show. Hidden, a Row skips it
// as it skips any hidden item.
Loader {
    property bool wanted: false
    active: false
    visible: wanted
    onWantedChanged: if (wanted) active = true
    Component.onCompleted: if (wanted) active = true
}
