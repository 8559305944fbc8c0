import QtQuick
import Velto.DesignSystem

// The round badge of the empty and error states: an icon of 44 with 16 around it.
Rectangle {
    property string glyph
    property color foreground: Theme.textMuted
    property color background: Theme.surfaceMuted
    width: 76; height: 76; radius: 38
    color: background
    VeltoIcon { anchors.centerIn: parent; name: parent.glyph; size: 44; color: parent.foreground }
}
