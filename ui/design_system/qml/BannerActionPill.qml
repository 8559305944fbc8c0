import QtQuick
import Velto.DesignSystem

// The trailing pill of a tappable banner: the label and a forward chevron on primary.
Rectangle {
    id: root
    property string label
    implicitHeight: row.implicitHeight + 10
    implicitWidth: row.implicitWidth + 20
    radius: height / 2
    color: Theme.primary
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 4
        Text { anchors.verticalCenter: parent.verticalCenter; text: root.label; textFormat: Text.PlainText; font: VeltoType.label; color: Theme.onPrimary }
        VeltoGlyphIcon { anchors.verticalCenter: parent.verticalCenter; glyph: "chevronForward"; size: 14; width: 14; height: 14; glyphColor: Theme.onPrimary }
    }
}
