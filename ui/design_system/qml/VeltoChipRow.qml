import QtQuick
import Velto.DesignSystem

// One horizontally scrolling row of chips from the start edge (the right in Arabic): while they fit
// the chips stand against it, and when they do not the row shows its start first (again when the
// width, the chips or the language change). Its children are the row's, in their order; it is as
// high as its highest chip unless given a height.
//
//   VeltoChipRow { height: 44; spacing: 8; Repeater { model: 3; VeltoChip { label: "S" } } }
Flickable {
    id: strip
    default property alias chips: row.data
    property alias spacing: row.spacing

    implicitHeight: row.implicitHeight
    contentWidth: Math.max(width, row.width)
    contentHeight: height
    flickableDirection: Flickable.HorizontalFlick
    clip: true

    function toStart() { contentX = VeltoLocale.rtl ? Math.max(0, contentWidth - width) : 0 }
    onContentWidthChanged: toStart()
    onWidthChanged: toStart()
    readonly property bool rtl: VeltoLocale.rtl
    onRtlChanged: toStart()

    Row {
        id: row
        x: VeltoLocale.rtl ? strip.contentWidth - width : 0
        // As high as the row is made, or as its chips when it is not.
        height: Math.max(implicitHeight, strip.height)
    }
}
