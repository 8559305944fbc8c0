import QtQuick
import Velto.DesignSystem

// The activity indicator: an arc turning in a square of `size`; stroke 2.5 from 20 up, else 2.
// It turns only while it is shown: hidden, or under a hidden parent, it costs no frames. Its arc
// is made the first time it is shown (a busy mark that never shows costs nothing to make).
Item {
    id: root
    property real size: 20
    readonly property bool turning: arc.item !== null && arc.item.turning
    property color color: Theme.textSecondary
    readonly property real stroke: size >= 20 ? 2.5 : 2
    implicitWidth: size
    implicitHeight: size
    Accessible.role: Accessible.Indicator

    onVisibleChanged: if (visible) arc.active = true
    Component.onCompleted: if (visible) arc.active = true
    Loader {
        id: arc
        anchors.fill: parent
        active: false
        sourceComponent: Canvas {
            id: canvas
            readonly property alias turning: spin.running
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
            Connections { target: root; function onColorChanged() { canvas.requestPaint() } }
            RotationAnimation on rotation {
                id: spin
                from: 0; to: 360; duration: 900; loops: Animation.Infinite
                // `visible` is false under a hidden parent too.
                running: root.visible
            }
        }
    }
}
