import QtQuick
import Velto.DesignSystem

// One quiet row of the charge sheet's options, 52 high: the title at the start, the value (muted)
// after it, then the trailing control, or a forward chevron when the row is tappable. Where the
// title and the value do not both fit on one line, the value stands under the title, each whole
// (on two lines if it must), and the row is as tall as they are.
// A hairline above it unless it is the first entry of its column.
Item {
    id: row
    property string title
    property string value
    property bool tappable: false
    property Component trailing: null
    property bool divided: true
    signal tapped()

    // What the texts have beside the trailing control: on one line, with a gap after each.
    readonly property real room: width - end.width - 24
    readonly property bool stacked: value !== "" && titleText.implicitWidth + valueText.implicitWidth > room
    // The texts' width stacked: all but the trailing control and its gap.
    readonly property real column: width - end.width - 12
    width: parent ? parent.width : 0
    height: stacked ? Math.max(52, titleText.height + 2 + valueText.height + 16) : 52
    Accessible.role: tappable ? Accessible.Button : Accessible.StaticText
    Accessible.name: title + " " + value

    VeltoHairline { visible: row.divided && row.y > 0; width: parent.width; subtle: true }
    TactileScale {
        anchors.fill: parent
        tappable: row.tappable
        // A row that takes no tap keeps its trailing control working, and does not shrink.
        enabled: row.tappable || row.trailing !== null
        pressedScale: row.tappable ? 0.97 : 1
        haptic: row.tappable
        onTapped: row.tapped()
        Item {
            width: row.width
            height: row.height
            Text {
                id: titleText
                anchors.left: parent.left
                y: row.stacked ? (row.height - height - 2 - valueText.height) / 2 : (row.height - height) / 2
                // On one line at most 60 % of the room, or more while the value leaves it free.
                width: row.stacked ? row.column : Math.min(implicitWidth, Math.max(row.room * 0.6, row.room - valueText.implicitWidth))
                wrapMode: row.stacked ? Text.Wrap : Text.NoWrap
                maximumLineCount: 2
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
                text: row.title
                font: VeltoType.title
                color: Theme.text
                textFormat: Text.PlainText
            }
            Text {
                id: valueText
                objectName: row.objectName !== "" ? row.objectName + "-value" : ""
                anchors.left: row.stacked ? parent.left : titleText.right
                anchors.leftMargin: row.stacked ? 0 : 12
                y: row.stacked ? titleText.y + titleText.height + 2 : (row.height - height) / 2
                width: row.stacked ? row.column : row.room - titleText.width
                wrapMode: row.stacked ? Text.Wrap : Text.NoWrap
                maximumLineCount: 2
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                text: row.value
                font: VeltoType.body
                color: Theme.textMuted
                textFormat: Text.PlainText
            }
            Item {
                id: end
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                width: trailingLoader.item ? trailingLoader.item.width : row.tappable ? 22 : 0
                height: trailingLoader.item ? trailingLoader.item.height : 22
                Loader { id: trailingLoader; sourceComponent: row.trailing }
                VeltoIcon {
                    visible: !trailingLoader.item && row.tappable
                    name: "chevron.forward"
                    size: 22
                    color: Theme.textMuted
                }
            }
        }
    }
}
