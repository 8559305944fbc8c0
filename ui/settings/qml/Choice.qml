import QtQuick
import Velto.DesignSystem
import Velto.Settings

// A labelled choice of the settings sheets: a section header over segmented buttons.
Column {
    id: root
    property string label
    property var items: []
    property var value
    signal picked(var value)
    spacing: 8
    VeltoSectionHeader { width: parent.width; title: root.label }
    VeltoSegmented {
        objectName: root.objectName + "-choice"
        width: parent.width
        style: "buttons"
        items: root.items
        value: root.value
        onPicked: (v) => root.picked(v)
    }
}
