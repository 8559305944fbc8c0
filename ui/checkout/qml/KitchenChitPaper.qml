import QtQuick
import Velto.DesignSystem

// A kitchen chit's lines on paper, as the core made them: each on one line, cut at the edge;
// large lines in the heading style, bold ones at weight 800, centred ones centred.
Rectangle {
    id: paper
    objectName: "chit-paper"
    property var lines: []
    width: Math.min(360, parent ? parent.width : 360)
    implicitHeight: column.implicitHeight + 36
    color: "#FFFFFF"
    border.color: "#CCCCCC"
    radius: 10
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    Column {
        id: column
        x: 18
        y: 18
        width: parent.width - 36
        spacing: 4
        Repeater {
            model: paper.lines
            delegate: Text {
                required property var modelData
                required property int index
                objectName: "chit-line-" + index
                width: column.width
                text: modelData.text
                textFormat: Text.PlainText
                elide: Text.ElideNone
                clip: true
                maximumLineCount: 1
                wrapMode: Text.NoWrap
                font.family: modelData.large ? VeltoType.h3.family : VeltoType.bodySm.family
                font.pixelSize: modelData.large ? VeltoType.h3.pixelSize : VeltoType.bodySm.pixelSize
                font.weight: modelData.bold ? 800 : 400
                color: "#1A1A1A"
                horizontalAlignment: modelData.center ? Text.AlignHCenter : Text.AlignLeft
            }
        }
    }
}
