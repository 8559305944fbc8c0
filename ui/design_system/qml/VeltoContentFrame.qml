import QtQuick
import Velto.DesignSystem

// Holds its content to a readable width on tablets, at the start edge (not centred); on phones, or
// with `contentWidth` "full", the content takes the whole width. With `gutter` the page's gutters
// (24 tablet, 16 phone) pad both sides, outside the width limit.
Item {
    id: root
    default property alias content: holder.data
    property string contentWidth: "full"   // full, reading (880), form (560)
    property bool gutter: false
    readonly property bool phone: VeltoLayout.isPhone(Window.width, Window.height)
    readonly property real pad: gutter ? (phone ? 16 : 24) : 0
    readonly property real maxWidth: contentWidth === "reading" ? 880 : contentWidth === "form" ? 560 : Infinity
    readonly property real heldWidth: phone ? width - 2 * pad : Math.min(width - 2 * pad, maxWidth)
    implicitHeight: holder.childrenRect.height
    Item {
        id: holder
        objectName: "content-frame-holder"
        x: VeltoLocale.rtl ? root.width - root.pad - width : root.pad
        width: Math.max(0, root.heldWidth)
        height: root.height
    }
}
