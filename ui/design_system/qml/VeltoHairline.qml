import QtQuick
import Velto.DesignSystem

// A full-width line 1 high: `hairline` between rows (subtle), `border` elsewhere.
Rectangle {
    property bool subtle: false
    implicitWidth: parent ? parent.width : 0
    implicitHeight: 1
    height: 1
    color: subtle ? Theme.hairline : Theme.border
}
