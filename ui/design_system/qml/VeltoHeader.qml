import QtQuick
import Velto.DesignSystem

// A page header: an optional back tile, the title (one line, `h1`, or up to `titleLines` where a
// long title may wrap), the actions, then an optional subtitle lined up with the title and an
// optional extra block.
Column {
    id: root
    property string title
    property string subtitle
    property bool hasBack: false
    property list<Item> actions
    property Component extra
    property bool safeTop: false
    property int titleLines: 1
    signal back()
    spacing: 0

    Item { width: 1; height: root.safeTop ? 0 : 0 }   // terminals draw no system bar over the app
    Item {
        width: parent.width
        height: Math.max(48, titleText.implicitHeight)
        Row {
            anchors.fill: parent
            spacing: 0
            // Made on a page that can go back only.
            Loader { active: root.hasBack; visible: active; anchors.verticalCenter: parent.verticalCenter; sourceComponent: VeltoGlyphTile {
                objectName: "header-back"
                size: "compact"
                glyph: "chevronBack"
                semanticLabel: qsTr("Back")
                onTapped: root.back()
            } }
            Item { visible: root.hasBack; width: 12; height: 1 }
            VeltoClippedText {
                id: titleText
                objectName: "velto.header.title"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (root.hasBack ? 56 : 0) - actionRow.width
                maximumLineCount: root.titleLines
                text: root.title
                font: VeltoType.h1
                color: Theme.text
                Accessible.role: Accessible.Heading
            }
            Row {
                id: actionRow
                anchors.verticalCenter: parent.verticalCenter
                spacing: 8
                leftPadding: root.actions.length > 0 ? 8 : 0
                data: root.actions
            }
        }
    }
    Item { visible: root.subtitle !== ""; width: 1; height: 2 }
    VeltoClippedText {
        objectName: "header-subtitle"
        visible: root.subtitle !== ""
        x: VeltoLocale.rtl ? 0 : (root.hasBack ? 56 : 0)
        width: parent.width - (root.hasBack ? 56 : 0)
        text: root.subtitle
        font: VeltoType.bodySm
        color: Theme.textSecondary
    }
    Item { visible: !!root.extra; width: 1; height: 12 }
    Loader { width: parent.width; sourceComponent: root.extra }
}
