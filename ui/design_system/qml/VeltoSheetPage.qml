import QtQuick
import Velto.DesignSystem

// The bottom sheet: a card that springs up from the bottom edge over the shared scrim, follows the
// on-screen keyboard, drags down by its grabber and answers when it has slid away (280 ms after a
// close). Its scrim fades with its claim (220 ms in) and with the route (220 ms after the pop).
VeltoOverlayEntry {
    id: page
    objectName: "velto-sheet"
    property string size: "auto"      // auto, large, hug
    property real maxWidth: 600
    property string tone: "surface"   // surface, ground
    readonly property bool veltoDismissible: true
    property bool closing: false
    // The keyboard inset last taken while this sheet was the top entry.
    property real keyboardInset: 0
    readonly property var metrics: Overlays.sheetMetrics(size, height, keyboardInset)
    readonly property real budget: metrics.budget
    readonly property real slideDistance: metrics.slideDistance
    readonly property ScrimClaim claim: Overlays.claimScrim(page)
    // _scrim (linear, from the claim's start level) and the route's own animation (1 while it stands).
    property real scrimT: claim.startLevel
    property real routeT: 1
    readonly property real scrimVisible: Math.min(Motion.curve("easeOut", scrimT), Motion.curve("easeOut", routeT))
    readonly property real slideValue: slide.value
    readonly property real dragOffset: drag.value
    readonly property real cardOffset: Math.max(0, slide.value * slideDistance + drag.value)
    readonly property Item card: cardBox
    property var pendingResult
    exitDuration: 220
    // From the close on, the sheet slides away taking no input: a tap beside it is the page's.
    leavingSoon: closing
    shielded: cardBox

    Binding { target: page.claim; property: "level"; value: page.scrimVisible }
    Binding {
        target: page; property: "keyboardInset"; value: KeyboardDone.keyboardInset
        when: page.isTop; restoreMode: Binding.RestoreNone
    }
    SpringValue { id: slide; spec: "sheet"; value: 1 }
    SpringValue { id: drag; spec: "sheet"; value: 0 }
    NumberAnimation { id: scrimIn; target: page; property: "scrimT"; to: 1; duration: 220 * (1 - page.claim.startLevel) }
    NumberAnimation { id: routeOut; target: page; property: "routeT"; to: 0; duration: 220 }
    VeltoTimer { id: popTimer; duration: 280; onFired: page.popTimerFired() }

    Component.onCompleted: {
        slide.springTo(0, 0)
        scrimIn.start()
    }
    onFinished: claim.dispose()
    onLeaving: {
        page.claim.release()
        if (!closing) {
            // Popped directly: slide away while the route takes the scrim down.
            closing = true
            slide.springTo(1, 0)
        }
        routeOut.start()
    }

    function dismiss(result, velocity) {
        if (closing)
            return
        closing = true
        claim.release()
        slide.springTo(1, velocity || 0)
        pendingResult = result
        popTimer.start()
    }
    function popTimerFired() {
        if (popped)
            return
        if (isTop)
            pop(pendingResult)
        else
            remove(pendingResult)
    }
    function dismissWith(result) { dismiss(result, 0) }
    function requestPop(result) { dismiss(result, 0) }
    function handleScrimTap() {
        if (!popHeld)
            dismiss(undefined, 0)
    }
    function handleDragUpdate(dy) {
        if (!closing && !popHeld)
            drag.value = Math.max(0, drag.value + dy)
    }
    function handleDragEnd(velocity) {
        if (closing)
            return
        if (popHeld) {
            drag.springTo(0, velocity)
            return
        }
        const r = Overlays.sheetDragRelease(drag.value, budget, velocity, slideDistance)
        if (r.dismiss)
            dismiss(undefined, r.velocity)
        else
            drag.springTo(0, velocity)
    }
    function handleDragCancel() {
        if (!closing)
            drag.springTo(0, 0)
    }

    MouseArea {
        objectName: "sheet-scrim"
        anchors.fill: parent
        enabled: !page.leaves
        onClicked: page.handleScrimTap()
        onWheel: (wheel) => wheel.accepted = true
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Dismiss")
        StackScrim { anchors.fill: parent; claim: page.claim; level: page.scrimVisible }
    }

    Item {
        id: cardBox
        objectName: "sheet-card"
        enabled: !page.leaves
        anchors.bottom: parent.bottom
        anchors.bottomMargin: page.keyboardInset
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(page.width, page.maxWidth)
        height: page.size === "hug" ? Math.min(page.budget, grabber.height + (loader.item ? loader.item.implicitHeight : 0))
                                    : page.budget
        transform: Translate { y: page.cardOffset }

        VeltoShadow {
            x: -extent; y: -extent
            width: cardBox.width + 2 * extent
            height: cardBox.height + 2 * extent
            radius: 20
            topOnly: true
        }
        // Keeps presses on the card from reaching the scrim.
        MouseArea { anchors.fill: parent }
        Item {
            anchors.fill: parent
            clip: true
            Rectangle {
                width: parent.width
                height: parent.height + 20
                radius: 20
                color: page.tone === "ground" ? Theme.ground : Theme.surface
                border.width: 1
                border.color: Theme.hairline
            }
            Rectangle { anchors.bottom: parent.bottom; width: parent.width; height: 1; color: Theme.hairline }
            Item {
                id: grabber
                objectName: "sheet-grabber"
                width: parent.width
                height: 25
                Rectangle {
                    x: (parent.width - width) / 2
                    y: 12
                    width: 40; height: 5; radius: 2.5
                    color: Theme.border
                }
                DragHandler {
                    id: grab
                    target: null
                    xAxis.enabled: false
                    property real lastY: 0
                    property real lastVelocity: 0
                    property bool cancelled: false
                    onActiveChanged: {
                        if (active) {
                            lastY = 0
                            cancelled = false
                        } else if (cancelled) {
                            page.handleDragCancel()
                        } else {
                            page.handleDragEnd(lastVelocity)
                        }
                    }
                    onTranslationChanged: {
                        if (!active)
                            return
                        page.handleDragUpdate(translation.y - lastY)
                        lastY = translation.y
                        lastVelocity = centroid.velocity.y
                    }
                    onCanceled: cancelled = true
                }
            }
            Loader {
                id: loader
                objectName: "sheet-content"
                anchors.top: grabber.bottom
                width: parent.width
                height: page.size === "hug" ? Math.min(implicitHeight, parent.height - grabber.height)
                                            : parent.height - grabber.height
                sourceComponent: page.content
            }
        }
    }
}
