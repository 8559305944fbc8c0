import QtQuick
import Velto.DesignSystem
import Velto.Frame

// What staff see while the terminal starts: the splash while the boot runs (and while it retries by
// itself), else the error page with the failure's text and a retry button. Says `ready` once, with
// the boot's data, for the ready scope to take over. The splash and the error page cross-fade over
// 300 ms; a retry from the error page keeps the error page up until its outcome is known.
Item {
    id: root
    // The settings over the host's (BootSettings keys), for a test host; before the start.
    property alias settings: notifier.settings
    property alias autoStart: notifier.autoStart
    readonly property alias boot: notifier
    signal ready(var data)

    BootNotifier {
        id: notifier
        onReady: data => root.ready(data)
    }

    readonly property bool failed: notifier.status === BootNotifier.Failed

    Rectangle {
        id: splash
        objectName: "boot-splash"
        anchors.fill: parent
        color: Theme.ground
        opacity: root.failed ? 0 : 1
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }

        Column {
            anchors.centerIn: parent
            spacing: 0
            Item { width: 1; height: 19 }
            SplashOrbit {
                objectName: "boot-splash-mark"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 120
                height: 120
                dark: Theme.dark
                Accessible.role: Accessible.Graphic
                Accessible.name: "Velto"
            }
            Item { width: 1; height: 16 }
            // An indeterminate bar: a segment sweeping across a rounded track.
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 120
                height: 3
                radius: 1.5
                color: Theme.hairline
                clip: true
                Rectangle {
                    id: sweep
                    width: 48
                    height: parent.height
                    radius: 1.5
                    color: Theme.primary
                    NumberAnimation on x {
                        from: -48
                        to: 120
                        duration: 1200
                        loops: Animation.Infinite
                        running: splash.visible
                    }
                }
            }
        }
    }

    Rectangle {
        objectName: "boot-error"
        anchors.fill: parent
        color: Theme.ground
        opacity: root.failed ? 1 : 0
        visible: opacity > 0
        Behavior on opacity { NumberAnimation { duration: 300; easing.type: Easing.InOutQuad } }

        // Made once the boot failed, and kept while the page shows: a start that boots makes none
        // of it.
        Loader {
            anchors.fill: parent
            active: root.failed || parent.visible
            sourceComponent: ErrorState {
                message: notifier.message
                retryLabel: notifier.retryLabel
                enabled: !notifier.busy
                onRetry: notifier.retry()
            }
        }
    }
}
