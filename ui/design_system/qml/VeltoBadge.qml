import QtQuick
import Velto.DesignSystem

// A count on a `warning` pill (no cap: 1234 reads "1234") that pops each time the count rises; with
// `pulse` a faint halo breathes behind it once as it shows and on each new count, then stays at
// 0.25 (still at 0.25 under reduced motion).
Nudge {
    id: root
    property int count: 0
    property bool pulse: false
    kind: "pop"
    trigger: count
    implicitWidth: pill.width
    implicitHeight: pill.height

    Rectangle {
        id: halo
        objectName: "badge-halo"
        visible: root.pulse
        anchors.centerIn: pill
        width: 30; height: 30; radius: 15
        color: Theme.alpha(Theme.warning, 0.35)
        property real level: 0.25
        opacity: level
        // The halo calls for attention when it is shown and each time the count changes: one pulse
        // of 0.6 s, so that the screen stands still within a second of what brought the count,
        // then it stays faint and still (a terminal at rest draws no frame for it).
        SequentialAnimation {
            id: haloPulse
            NumberAnimation { target: halo; property: "level"; from: 0.25; to: 1; duration: 300 }
            NumberAnimation { target: halo; property: "level"; from: 1; to: 0.25; duration: 300 }
        }
        function sync() {
            if (root.pulse && !Motion.reduced && halo.visible) {
                if (!haloPulse.running)
                    haloPulse.start()
            } else {
                haloPulse.stop()
                halo.level = 0.25
            }
        }
        onVisibleChanged: sync()
        Component.onCompleted: sync()
        Connections { target: Motion; function onReducedChanged() { halo.sync() } }
    }
    onPulseChanged: halo.sync()
    onCountChanged: {
        haloPulse.stop()
        halo.sync()
    }
    Rectangle {
        id: pill
        width: Math.max(20, countText.implicitWidth + 12)
        height: 20
        radius: 10
        color: Theme.warning
        Text {
            id: countText
            objectName: "badge-count"
            anchors.centerIn: parent
            text: String(root.count)
            textFormat: Text.PlainText
            font: VeltoType.with(VeltoType.num, 12, 700)
            color: "#ffffff"
            LayoutMirroring.enabled: false
        }
    }
}
