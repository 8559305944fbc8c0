import QtQuick
import Velto.DesignSystem

// Swings its content like a bell (two and a half dying swings) with a fading halo behind it; rings
// when mounted with a trigger above 0 and whenever `trigger` rises; 800 ms, whatever the motion choice.
Item {
    id: root
    property int trigger: 0
    property int lastTrigger: 0
    property real v: 0
    readonly property bool ringing: ring.running
    default property alias content: holder.data
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Component.onCompleted: {
        lastTrigger = trigger
        if (trigger > 0) ring.start()
    }
    onTriggerChanged: {
        const rose = trigger > lastTrigger
        lastTrigger = trigger
        if (rose) { ring.stop(); ring.start() }
    }
    function easeOut(t) {
        // cubic-bezier(0, 0, 0.58, 1): solve x(u) = t by bisection, then y(u)
        let lo = 0, hi = 1
        for (let i = 0; i < 30; ++i) {
            const m = (lo + hi) / 2
            if (3 * (1 - m) * m * m * 0.58 + m * m * m < t) lo = m; else hi = m
        }
        const u = (lo + hi) / 2
        return 3 * (1 - u) * u * u + u * u * u
    }
    readonly property real h: ring.running ? easeOut(Math.min(1, v / 0.85)) : 1
    Rectangle {
        visible: ring.running && root.h < 1
        anchors.centerIn: parent
        width: 44; height: 44; radius: 22
        color: Theme.primary
        opacity: 0.3 * (1 - root.h)
        scale: 0.5 + root.h
    }
    Item {
        id: holder
        anchors.fill: parent
        transformOrigin: Item.Top
        rotation: ring.running ? 0.3 * Math.pow(1 - root.v, 1.6) * Math.sin(5 * Math.PI * root.v) * 180 / Math.PI : 0
    }
    NumberAnimation { id: ring; target: root; property: "v"; from: 0; to: 1; duration: 800 }
}
