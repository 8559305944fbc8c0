import QtQuick
import Velto.DesignSystem

// A card that drops in from the top edge over a screen that stays usable: no scrim, no barrier.
// A press anywhere outside the card puts it away with the dismissal result, and the same press
// still reaches what lies below. Enters and leaves in 220 ms, at once under reduced motion.
VeltoOverlayEntry {
    id: topCard
    objectName: "velto-top-card"
    property var insets: ({})
    property var dismissalResult
    readonly property bool veltoDismissible: true
    property bool dismissing: false
    property real anim: 0
    property var pendingResult
    readonly property Item card: cardBox
    // Rising away it takes no input: a press on the card does nothing, one beside it is the page's.
    leavingSoon: dismissing
    shielded: cardBox
    holdsScreen: false
    // Where the sheet the card follows stood, in the window's coordinates (none: an empty rect):
    // for a moment after the card comes (`guardMs`), drawn or leaving, it keeps a press there from
    // the page beneath; the press still puts the card away (it lands outside the card), so a second
    // tap meant for the sheet acts on nothing. After that moment a press there is the page's again.
    property rect guard: Qt.rect(0, 0, 0, 0)
    readonly property int guardMs: 1000
    property bool guardSpent: false
    readonly property real startInset: insets.start || 0
    readonly property real endInset: insets.end || 0

    NumberAnimation { id: enter; target: topCard; property: "anim"; to: 1; duration: 220 * (1 - topCard.anim) }
    SequentialAnimation {
        id: exitAnim
        NumberAnimation { target: topCard; property: "anim"; to: 0; duration: 220 * topCard.anim }
        ScriptAction { script: topCard.finishLeave() }
    }
    // The guard's moment, on the animation clock (a motion of no drawing: it runs under reduced motion too).
    SequentialAnimation {
        id: guardMoment
        PauseAnimation { duration: topCard.guardMs }
        ScriptAction { script: topCard.guardSpent = true }
    }
    Component.onCompleted: {
        if (guard.width > 0 && guard.height > 0)
            guardMoment.start()
        if (Motion.reduced)
            anim = 1
        else
            enter.start()
    }
    Connections {
        target: Motion
        function onReducedChanged() {
            if (Motion.reduced && !topCard.dismissing) {
                enter.stop()
                topCard.anim = 1
            }
        }
    }

    function requestPop(result) { dismiss(result === undefined ? dismissalResult : result) }
    function dismissWith(result) { dismiss(result) }
    function dismiss(result) {
        if (dismissing)
            return
        dismissing = true
        pendingResult = result
        enter.stop()
        if (Motion.reduced) {
            anim = 0
            finishLeave()
        } else {
            exitAnim.start()
        }
    }
    function finishLeave() {
        if (popped)
            return
        if (isTop)
            pop(pendingResult)
        else
            remove(pendingResult)
    }

    VeltoOutsidePress {
        target: cardBox
        enabled: !topCard.dismissing && topCard.isTop
        onPressedOutside: topCard.dismiss(topCard.dismissalResult)
    }

    VeltoCover {
        objectName: "top-card-guard"
        readonly property point at: topCard.mapFromItem(null, topCard.guard.x, topCard.guard.y)
        x: at.x
        y: at.y
        width: topCard.guard.width
        height: topCard.guard.height
        visible: width > 0 && height > 0 && !topCard.guardSpent
    }

    Item {
        id: cardBox
        objectName: "top-card"
        enabled: !topCard.leaves
        readonly property real room: topCard.width - topCard.startInset - topCard.endInset
        width: Math.min(600, Math.max(0, room))
        height: loader.implicitHeight
        x: (VeltoLocale.rtl ? topCard.endInset : topCard.startInset) + (room - width) / 2
        y: topCard.insets.top || 0
        opacity: topCard.anim
        transform: Translate { y: -(1 - Motion.curve("overshoot", topCard.anim)) * 1.2 * cardBox.height }
        Loader {
            id: loader
            width: parent.width
            sourceComponent: topCard.content
        }
    }
}
