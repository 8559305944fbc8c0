import QtQuick
import Velto.DesignSystem

// One quiet row of the charge sheet's options, 52 high: the title at the start (cut only where it
// and the value do not both fit), the value (muted, one line) after it, then the trailing control, or a forward chevron when the row is tappable.
// A hairline above it unless it is the first entry of its column.
Item {
    id: row
    property string title
    property string value
    property bool tappable: false
    property Component trailing: null
    property bool divided: true
    signal tapped()

    width: parent ? parent.width : 0
    height: 52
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
        Row {
            width: row.width
            height: row.height
            spacing: 12
            Text {
                id: titleText
                anchors.verticalCenter: parent.verticalCenter
                // At most 60 % of the room, or more while the value leaves it free.
                readonly property real room: parent.width - end.width - 24
                width: Math.min(implicitWidth, Math.max(room * 0.6, room - valueText.implicitWidth))
                elide: Text.ElideRight
                text: row.title
                font: VeltoType.title
                color: Theme.text
                textFormat: Text.PlainText
            }
            Text {
                id: valueText
                objectName: row.objectName !== "" ? row.objectName + "-value" : ""
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - titleText.width - end.width - 24
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                text: row.value
                font: VeltoType.body
                color: Theme.textMuted
                textFormat: Text.PlainText
            }
            Item {
                id: end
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
