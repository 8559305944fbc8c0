import QtQuick
import Velto.DesignSystem

// The activity indicator: an arc turning in a square of `size`; stroke 2.5 from 20 up, else 2.
// It turns only while it is shown: hidden, or under a hidden parent, it costs no frames.
Item {
    id: root
    property real size: 20
    readonly property alias turning: spin.running
    property color color: Theme.textSecondary
    readonly property real stroke: size >= 20 ? 2.5 : 2
    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Indicator

    Canvas {
        id: arc
        anchors.fill: parent
        renderStrategy: Canvas.Immediate
        onPaint: {
            const ctx = getContext("2d")
            ctx.reset()
            ctx.strokeStyle = root.color
            ctx.lineWidth = root.stroke
            ctx.lineCap = "round"
            ctx.beginPath()
            ctx.arc(width / 2, height / 2, (Math.min(width, height) - root.stroke) / 2, 0, Math.PI * 1.5)
            ctx.stroke()
        }
        Connections { target: root; function onColorChanged() { arc.requestPaint() } }
        RotationAnimation on rotation {
            id: spin
            from: 0; to: 360; duration: 900; loops: Animation.Infinite
            // `visible` is false under a hidden parent too.
            running: root.visible
        }
    }
}
