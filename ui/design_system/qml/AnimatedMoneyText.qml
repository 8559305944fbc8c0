import QtQuick
import Velto.DesignSystem

// An amount that slides up and fades into place when it (or its currency) changes; instant while
// motion is reduced. Never signed.
Item {
    id: root
    property real minor: 0
    property string currency
    property font font: VeltoType.money
    property color color: Theme.primary
    property bool quietCurrency: false
    readonly property string key: currency + "|" + minor
    property bool aFront: true
    property string shownKey: ""

    implicitWidth: Math.max(a.implicitWidth, b.implicitWidth)
    implicitHeight: Math.max(a.implicitHeight, b.implicitHeight)

    MoneyText { id: a; font: root.font; color: root.color; quietCurrency: root.quietCurrency; anchors.horizontalCenter: parent.horizontalCenter }
    MoneyText { id: b; font: root.font; color: root.color; quietCurrency: root.quietCurrency; opacity: 0; anchors.horizontalCenter: parent.horizontalCenter }

    Component.onCompleted: { a.minor = minor; a.currency = currency; shownKey = key }
    onKeyChanged: {
        if (key === shownKey)
            return
        shownKey = key
        const incoming = aFront ? b : a
        const outgoing = aFront ? a : b
        incoming.minor = minor
        incoming.currency = currency
        aFront = !aFront
        swap.stop()
        swap.incoming = incoming
        swap.outgoing = outgoing
        if (Motion.reduced) {
            incoming.opacity = 1; incoming.y = 0
            outgoing.opacity = 0; outgoing.y = 0
            return
        }
        swap.start()
    }

    ParallelAnimation {
        id: swap
        property Item incoming
        property Item outgoing
        NumberAnimation { target: swap.incoming; property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
        NumberAnimation { target: swap.incoming; property: "y"; from: root.height / 4; to: 0; duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
        NumberAnimation { target: swap.outgoing; property: "opacity"; to: 0; duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
        NumberAnimation { target: swap.outgoing; property: "y"; to: -root.height / 4; duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
    }
}
