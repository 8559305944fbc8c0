import QtQuick
import Velto.DesignSystem

// Non-scrolling content made pullable: one scrollable that fills the viewport with the content and
// can always be dragged, so a pull works even when the content fits.
Flickable {
    id: root
    default property alias content: holder.data
    contentWidth: width
    contentHeight: Math.max(height, holder.childrenRect.height)
    boundsBehavior: Flickable.DragOverBounds
    flickableDirection: Flickable.VerticalFlick
    Item { id: holder; width: root.width; height: root.contentHeight }
}
