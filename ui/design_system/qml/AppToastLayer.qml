import QtQuick
import Velto.DesignSystem

// The app's content with the toast host over all of it: toasts lie above every page, sheet and
// dialog. The host shows `AppToastNotifier.current`, runs its action and asks it to dismiss.
//
// A press on the pill never reaches the content beneath it: the pill is a cover while it shows,
// entering or leaving, and the content a cover layer. Beside the pill the content is whole.
Item {
    id: root
    default property alias content: holder.data
    VeltoCoverLayer {
        id: holder
        anchors.fill: parent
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
