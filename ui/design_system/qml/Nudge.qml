import QtQuick
import Velto.DesignSystem

// Pops (grows and shrinks back) or dips (moves down and back) its content once each time `trigger`
// rises; 400 ms, or a smaller 160 ms play while motion is reduced.
Item {
    id: root
    property int trigger: 0
    property string kind: "pop"   // pop, dip
    property real progress: 0
    property bool reducedPlay: false
    property int lastTrigger: 0
    default property alias content: holder.data
    readonly property real s: Math.sin(Math.PI * progress)
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height

    Component.onCompleted: lastTrigger = trigger
    onTriggerChanged: {
        const rose = trigger > lastTrigger
        lastTrigger = trigger
        if (!rose)
            return
        reducedPlay = Motion.reduced
        play.stop()
        play.start()
    }
    Item {
        id: holder
        anchors.fill: parent
        scale: root.kind === "pop" ? 1 + (root.reducedPlay ? 0.08 : 0.22) * root.s : 1
        transform: Translate { y: root.kind === "dip" ? (root.reducedPlay ? 1.5 : 3) * root.s : 0 }
    }
    NumberAnimation {
        id: play
        target: root; property: "progress"; from: 0; to: 1
        duration: root.reducedPlay ? 160 : 400
        easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1]
        onStopped: root.progress = 0
    }
}
