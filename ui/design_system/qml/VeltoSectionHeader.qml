import QtQuick
import Velto.DesignSystem

// The small upper-case caption above a group, with an optional glyph and action.
Item {
    id: root
    property string title
    property string glyph
    property string icon
    property Component action
    implicitHeight: Math.max(20, row.implicitHeight)
    implicitWidth: 320
    Row {
        id: row
        anchors.fill: parent
        spacing: 10
        VeltoGlyphIcon {
            visible: root.glyph !== ""
            anchors.verticalCenter: parent.verticalCenter
            glyph: root.glyph; size: 14; width: 14; height: 14
            glyphColor: Theme.textSecondary
        }
        VeltoIcon {
            visible: root.glyph === "" && root.icon !== ""
            anchors.verticalCenter: parent.verticalCenter
            name: root.glyph === "" ? root.icon : ""; size: 14; color: Theme.textSecondary
        }
        VeltoClippedText {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - (root.glyph !== "" || root.icon !== "" ? 24 : 0) - (actionLoader.item ? actionLoader.width + 10 : 0)
            text: root.title.toUpperCase()
            font: VeltoType.with(VeltoType.label, 0, 0, 0.8)
            color: Theme.textSecondary
        }
        Loader { id: actionLoader; anchors.verticalCenter: parent.verticalCenter; sourceComponent: root.action }
    }
}
