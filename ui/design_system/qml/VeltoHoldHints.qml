import QtQuick

// Switches hold hints off for everything inside it (controls whose long press already acts).
Item {
    readonly property bool veltoHoldHintsScope: true
    default property alias content: box.data
    implicitWidth: box.childrenRect.width
    implicitHeight: box.childrenRect.height
    Item { id: box; anchors.fill: parent }
}
