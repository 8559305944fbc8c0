import QtQuick
import Velto.DesignSystem

// The app's content with the toast host over all of it: toasts lie above every page, sheet and
// dialog. The host shows `AppToastNotifier.current`, runs its action and asks it to dismiss.
//
// A press on the pill never reaches the content beneath it. Qt offers a press to the pointer
// handlers of every item under it, even once an item above has accepted it or a handler above
// holds it exclusively (a tile's TapHandler that saw an earlier touch with the same id takes the
// next one whoever holds it), so no grab on the pill can keep the press from a tile. Instead the
// content's shape leaves out the pill while it shows, entering or leaving: the window then never
// looks among the content's items for a point on it. Beside the pill the content is whole.
Item {
    id: root
    default property alias content: holder.data
    Item {
        id: holder
        anchors.fill: parent
        // Only a clipping item's shape keeps the window from looking at its children; the content
        // fills the window, so the clip cuts nothing that shows.
        clip: true
        containmentMask: QtObject {
            function contains(point: point): bool {
                if (point.x < 0 || point.y < 0 || point.x >= holder.width || point.y >= holder.height)
                    return false
                const pill = host.pill
                return !pill.visible || !pill.contains(pill.mapFromItem(holder, point.x, point.y))
            }
        }
    }
    ToastHost {
        id: host
        objectName: "app-toast-host"
        anchors.fill: parent
        toast: AppToastNotifier.current
        onActionTapped: AppToastNotifier.runAction()
        onDismissRequested: (id) => AppToastNotifier.dismiss(id)
    }
}
