import QtQuick
import Velto.DesignSystem

// The app's content with the toast host over all of it: toasts lie above every page, sheet and
// dialog. The host shows `AppToastNotifier.current`, runs its action and asks it to dismiss.
Item {
    id: root
    default property alias content: holder.data
    Item { id: holder; anchors.fill: parent }
    ToastHost {
        objectName: "app-toast-host"
        anchors.fill: parent
        toast: AppToastNotifier.current
        onActionTapped: AppToastNotifier.runAction()
        onDismissRequested: (id) => AppToastNotifier.dismiss(id)
    }
}
