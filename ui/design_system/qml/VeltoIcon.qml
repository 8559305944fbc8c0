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
    Text {
        anchors.centerIn: parent
        visible: root.fontChar !== ""
        text: root.fontChar
        textFormat: Text.PlainText
        font.family: VeltoType.iconFamily
        font.pixelSize: root.size
        color: root.color
    }
}
