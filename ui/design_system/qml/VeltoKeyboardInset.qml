import QtQuick
import Velto.DesignSystem

// Keeps its content clear of the on-screen keyboard: a bottom padding equal to the keyboard's
// height, animated over 220 ms with an ease-out curve.
Item {
    id: root
    default property alias content: holder.data
    property real inset: KeyboardDone.keyboardInset
    Behavior on inset { NumberAnimation { duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
    Item {
        id: holder
        width: root.width
        height: Math.max(0, root.height - root.inset)
    }
}
