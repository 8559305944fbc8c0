import QtQuick
import Velto.DesignSystem

// The bordered container: surface fill, hairline border, radius 16, no shadow. Children stack in a
// column `spacing` apart (none when flush) inside `padding` (20 unless flush).
Rectangle {
    id: root
    property real spacing: 0
    property var padding: undefined
    property bool flush: false
    property bool clip_: false
    default property alias content: column.data
    readonly property real pad: padding !== undefined ? padding : (flush ? 0 : 20)

    implicitWidth: column.implicitWidth + 2 * pad
    implicitHeight: column.implicitHeight + 2 * pad
    color: Theme.surface
    border.width: 1
    border.color: Theme.hairline
    radius: 16
    clip: flush || clip_

    Column {
        id: column
        x: root.pad
        y: root.pad
        width: root.width - 2 * root.pad
        spacing: root.flush ? 0 : root.spacing
        onChildrenChanged: {
            for (let i = 0; i < children.length; ++i)
                children[i].width = Qt.binding(() => column.width)
        }
    }
}
