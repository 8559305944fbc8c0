import QtQuick
import Velto.DesignSystem

// Covers a screen with an overlay in which cart flights are drawn; the overlay takes no presses.
// `play(from, to, landing)` (global points) flies a dot along its arc and runs `landing` when it
// lands; several may fly at once. Leaving the screen drops the dots in flight without landing.
Item {
    id: layer
    default property alias content: holder.data
    readonly property Item overlay: overlayItem
    readonly property int flying: overlayItem.children.length

    Item { id: holder; anchors.fill: parent }
    Item { id: overlayItem; objectName: "cartFlightOverlay"; anchors.fill: parent; enabled: false }

    function play(from, to, landing) {
        if (!layer.visible || layer.Window.window === null) {
            if (landing)
                landing()
            return
        }
        const a = overlayItem.mapFromGlobal(from.x, from.y)
        const b = overlayItem.mapFromGlobal(to.x, to.y)
        dotC.createObject(overlayItem, { from: a, to: b, landing: landing || null, pulse: Motion.reduced })
    }

    Component {
        id: dotC
        Rectangle {
            id: dot
            objectName: "cartFlightDot"
            property point from
            property point to
            property var landing
            property bool pulse: false
            property real v: 0
            readonly property real h: CartFlight.arcHeight(from, to)
            readonly property point centre: pulse ? to : CartFlight.dotCentre(from, to, h, v)
            readonly property real e: Motion.curve("easeOut", v)
            width: pulse ? 22 : 9
            height: width
            radius: width / 2
            x: centre.x - width / 2
            y: centre.y - height / 2
            color: Theme.primary
            opacity: pulse ? 0.45 * (1 - e) : CartFlight.dotOpacity(v)
            scale: pulse ? 0.5 + 0.7 * e : 1
            NumberAnimation on v {
                from: 0; to: 1
                duration: dot.pulse ? 150 : 450
                onFinished: {
                    const land = dot.landing
                    dot.destroy()
                    if (land)
                        land()
                }
            }
        }
    }
}
