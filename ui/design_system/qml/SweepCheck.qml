import QtQuick
import Velto.DesignSystem

// A tinted band sweeps across the content toward the end edge while a check pops in at the end;
// 700 ms each time `trigger` rises, whatever the motion choice. Taps pass through.
Item {
    id: root
    property int trigger: 0
    property int lastTrigger: 0
    property real radius: 0
    property real v: 0
    default property alias content: holder.data
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    function bezier(x1, y1, x2, y2, t) {
        let lo = 0, hi = 1
        for (let i = 0; i < 30; ++i) {
            const m = (lo + hi) / 2
            const x = 3 * (1 - m) * (1 - m) * m * x1 + 3 * (1 - m) * m * m * x2 + m * m * m
            if (x < t) lo = m; else hi = m
        }
        const u = (lo + hi) / 2
        return 3 * (1 - u) * (1 - u) * u * y1 + 3 * (1 - u) * u * u * y2 + u * u * u
    }
    function interval(a, b, t) { return t <= a ? 0 : t >= b ? 1 : (t - a) / (b - a) }
    readonly property real a: bezier(0.4, 0, 0.2, 1, interval(0, 0.64, v))
    readonly property real b: interval(0.36, 0.79, v)
    readonly property real k: bezier(0.34, 1.56, 0.64, 1, interval(0.4, 0.9, v))

    Component.onCompleted: lastTrigger = trigger
    onTriggerChanged: {
        const rose = trigger > lastTrigger
        lastTrigger = trigger
        if (rose) { run.stop(); run.start() }
    }
    Item {
        anchors.fill: parent
        transform: Translate { y: run.running ? 3 * Math.sin(Math.PI * root.b) : 0 }
        Item { id: holder; anchors.fill: parent }
        Rectangle {
            visible: run.running
            anchors.fill: parent
            radius: root.radius
            color: "transparent"
            clip: true
            Rectangle {
                width: parent.width
                height: parent.height
                color: Theme.alpha(Theme.primary, 0.14)
                x: (VeltoLocale.rtl ? -1 : 1) * (2.2 * root.a - 1.1) * parent.width
            }
            VeltoIcon {
                visible: root.k > 0
                name: "checkmark.circle.fill"
                size: 18
                color: Theme.success
                anchors.verticalCenter: parent.verticalCenter
                x: VeltoLocale.rtl ? 14 : parent.width - 14 - width
                scale: root.k
            }
        }
    }
    NumberAnimation { id: run; target: root; property: "v"; from: 0; to: 1; duration: 700 }
}
