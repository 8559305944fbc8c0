import QtQuick
import Velto.DesignSystem

// A count on a `warning` pill (no cap: 1234 reads "1234") that pops each time the count rises; with
// `pulse` a faint halo breathes behind it (still at 0.25 under reduced motion).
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
        SequentialAnimation on level {
            running: root.pulse && !Motion.reduced
            loops: Animation.Infinite
            NumberAnimation { from: 0.25; to: 1; duration: 750 }
            NumberAnimation { from: 1; to: 0.25; duration: 750 }
            onRunningChanged: if (!running) halo.level = 0.25
        }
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
