import QtQuick
import Velto.DesignSystem

// An icon by name: a built-in glyph through the alias table, else the icon font (after the
// right-to-left swap), else a built-in glyph by its own name, else nothing at all (0 by 0).
Item {
    id: root
    property string name
    property color color: Theme.text
    property real size: 20
    readonly property string glyphName: Icons.glyphFor(name)
    readonly property string fontChar: glyphName === "" ? Icons.fontCharFor(name, VeltoLocale.rtl) : ""
    readonly property bool drawn: glyphName !== "" || fontChar !== ""
    implicitWidth: drawn ? size : 0
    implicitHeight: drawn ? size : 0
    Accessible.ignored: true

    VeltoGlyphIcon {
        anchors.fill: parent
        visible: root.glyphName !== ""
        glyph: root.glyphName
        size: root.size
        glyphColor: root.color
    }
    // Made only for a name the icon font draws: a Text made with nothing to say is watched by Qt
    // Quick for the viewport for as long as it lives, and has every list or board it stands in walk
    // its whole content on each frame of a scroll (most icons here are built-in glyphs).
    VeltoKeptPart {
        anchors.centerIn: parent
        wanted: root.fontChar !== ""
        sourceComponent: Text {
            text: root.fontChar
            textFormat: Text.PlainText
            font.family: VeltoType.iconFamily
            font.pixelSize: root.size
            color: root.color
        }
    }
}
