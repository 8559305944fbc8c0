import QtQuick
import Velto.DesignSystem

// A link of the charge sheet's options, 40 high: bold text in the accent colour and a forward
// chevron. A hairline above it unless it is the first entry of its column.
Item {
    id: row
    property string text
    property bool divided: true
    signal tapped()

    width: parent ? parent.width : 0
    height: 40
    Accessible.role: Accessible.Button
    Accessible.name: text

    VeltoHairline { visible: row.divided && row.y > 0; width: parent.width; subtle: true }
    TactileScale {
        anchors.fill: parent
        tappable: true
        onTapped: row.tapped()
        Row {
            width: row.width
            height: row.height
            spacing: 4
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: row.text
                font.family: VeltoType.body.family
                font.pixelSize: VeltoType.body.pixelSize
                font.weight: Font.Bold
                color: Theme.primary
                textFormat: Text.PlainText
            }
            VeltoIcon {
                anchors.verticalCenter: parent.verticalCenter
                name: "chevron.forward"
                size: 18
                color: Theme.primary
            }
        }
    }
}
