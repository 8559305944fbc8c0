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
        // Each child is bound to the column's width once, as it comes (a repeater adds its rows
        // one by one: binding them all again at each would bind a card of n rows n times over).
        property var bound: []
        onChildrenChanged: {
            bound = bound.filter(c => c !== null && c.parent === column)
            for (let i = 0; i < children.length; ++i) {
                const child = children[i]
                if (bound.indexOf(child) >= 0)
                    continue
                child.width = Qt.binding(() => column.width)
                bound.push(child)
            }
        }
    }
}
