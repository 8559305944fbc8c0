import QtQuick
import Velto.DesignSystem

// The app's content with the toast host over all of it: toasts lie above every page, sheet and
// dialog. The host shows `AppToastNotifier.current`, runs its action and asks it to dismiss.
//
// A press on the pill never reaches the content beneath it: the pill is a cover while it shows,
// entering or leaving, and the content a cover layer. Beside the pill the content is whole. A
// sticky toast stands clear of the content's controls and steps aside for a sheet or a dialog.
Item {
    id: root
    default property alias content: holder.data
    // The overlay host within the content, whose sheets and dialogs a sticky toast steps aside for.
    property Item overlayHost: null
    VeltoCoverLayer {
        id: holder
        anchors.fill: parent
    }
    ToastHost {
        id: host
        objectName: "app-toast-host"
        anchors.fill: parent
        toast: AppToastNotifier.current
        content: holder
        overlayHost: root.overlayHost
        onActionTapped: AppToastNotifier.runAction()
        onDismissRequested: (id) => AppToastNotifier.dismiss(id)
    }
}
