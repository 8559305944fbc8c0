import QtQuick
import Velto.DesignSystem

// One toast at a time: a pill at the bottom centre, 40 above the bottom edge (or the keyboard, or
// the bottom bar of `AppToastNotifier.bottomInset`),
// sliding up half its height and fading in over 220 ms, whatever the motion choice. It asks for its
// own dismissal after the toast's time (round(seconds x 1000) ms on the animation clock) unless the
// toast is sticky. A new toast with the same id swaps the content at once; a new id presents again.
// While it leaves it takes no presses, so the action cannot be tapped during the exit.
//
// A sticky toast (an alert waiting for its "View") never covers a control a person needs: while a
// sheet or a dialog of `overlayHost` holds the screen it steps aside (kept, not drawn, and back when
// they close); over the screen's `content` it stands at its place at the bottom, at the top of the
// window when a control lies under that place, and steps aside while one lies under both.
Item {
    id: host
    property var toast   // {id, message, tone, actionLabel, seconds, durationMs, glyph, sticky} or undefined
    // What the toast stands over (its controls count for a sticky one), and the overlay host whose
    // sheets and dialogs a sticky toast steps aside for; either may be null.
    property Item content: null
    property Item overlayHost: null
    signal actionTapped()
    signal dismissRequested(int id)
    property var shown
    property var previous
    // _controller (0 hidden, 1 shown) and its direction.
    property real t: 0
    property bool forward: true
    readonly property real curved: forward ? Motion.curve("easeOut", t) : 1 - Motion.curve("easeOut", 1 - t)
    readonly property bool leaving: !toast
    readonly property Item pill: pillBox
    readonly property bool stickyShown: shown !== undefined && !!shown.sticky
    // A sheet or a dialog stands (not on its way out).
    readonly property bool screenHeld: overlayHost !== null && overlayHost.stack.some(e => e.holdsScreen && !e.leaves)
    // Where the sticky toast stands: 0 its place at the bottom, 1 the top; aside, not drawn.
    readonly property bool aside: stickyShown && (screenHeld || place.clear < 0)
    readonly property real bottomY: host.height - 40 - Math.max(KeyboardDone.keyboardInset, AppToastNotifier.bottomInset) - pillBox.height
    readonly property real topY: 8

    VeltoClearPlace {
        id: place
        content: host.content
        active: host.stickyShown && !host.screenHeld
        boxes: {
            const at = host.mapToItem(null, pillBox.x, 0)
            return [Qt.rect(at.x, at.y + host.bottomY, pillBox.width, pillBox.height),
                    Qt.rect(at.x, at.y + host.topY, pillBox.width, pillBox.height)]
        }
    }

    Component.onCompleted: {
        previous = toast
        if (toast)
            present(toast)
    }
    onToastChanged: {
        const before = previous
        previous = toast
        if (toast) {
            if (before && before.id === toast.id)
                shown = toast
            else
                present(toast)
        } else if (before) {
            timer.stop()
            run.stop()
            forward = false
            run.to = 0
            run.duration = 220 * t
            run.start()
        }
    }
    function present(data) {
        shown = data
        run.stop()
        forward = true
        run.to = 1
        run.duration = 220 * (1 - t)
        run.start()
        timer.stop()
        if (!data.sticky) {
            timer.toastId = data.id
            timer.duration = data.durationMs
            timer.start()
        }
    }

    NumberAnimation {
        id: run
        target: host; property: "t"
        onFinished: if (host.t === 0 && !host.toast) host.shown = undefined
    }
    VeltoTimer {
        id: timer
        property int toastId: 0
        onFired: host.dismissRequested(timer.toastId)
    }

    Item {
        id: pillBox
        objectName: "toast-pill"
        visible: host.shown !== undefined && !host.aside
        enabled: !host.leaving
        readonly property color toneColor: host.shown ? Theme.tones[host.shown.tone] ?? Theme.tones.neutral : Theme.textSecondary
        width: Math.min(460, host.width - 32, row.implicitWidth + 32)
        height: row.height + 24
        x: (host.width - width) / 2
        y: host.stickyShown && place.clear === 1 ? host.topY : host.bottomY
        opacity: host.curved
        transform: Translate { y: pillBox.height / 2 * (1 - host.curved) }
        Accessible.role: Accessible.AlertMessage
        Accessible.name: host.shown ? host.shown.message : ""

        // Every press on the pill is the toast's, entering, standing or leaving.
        VeltoCover { anchors.fill: parent }
        VeltoShadow {
            x: -extent; y: -extent
            width: pillBox.width + 2 * extent
            height: pillBox.height + 2 * extent
            radius: pillBox.height / 2
            dark: Platform.dark
        }
        Rectangle {
            anchors.fill: parent
            radius: height / 2
            color: Theme.surfaceRaised
            border.width: 1
            border.color: Theme.border
        }
        Row {
            id: row
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            readonly property string glyphName: host.shown && host.shown.glyph ? host.shown.glyph : ""
            readonly property bool hasAction: !!(host.shown && host.shown.actionLabel)
            readonly property real room: Math.min(460, host.width - 32) - 32
            BellShake {
                visible: row.glyphName !== ""
                anchors.verticalCenter: parent.verticalCenter
                trigger: row.glyphName === "bell" && host.shown ? host.shown.id : 0
                VeltoIcon { name: row.glyphName; size: 18; color: pillBox.toneColor }
            }
            Text {
                id: message
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, row.room - (row.glyphName !== "" ? 26 : 0)
                                - (row.hasAction ? 8 + action.implicitWidth : 0))
                text: host.shown ? host.shown.message : ""
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                font: VeltoType.with(VeltoType.bodySm, 0, 600)
                color: Theme.text
            }
            Item {
                id: action
                objectName: "toast-action"
                visible: row.hasAction
                anchors.verticalCenter: parent.verticalCenter
                implicitWidth: actionText.implicitWidth + 4
                width: implicitWidth
                height: Math.max(actionText.implicitHeight, 24)
                Accessible.role: Accessible.Button
                Accessible.name: actionText.text
                Accessible.onPressAction: host.actionTapped()
                Text {
                    id: actionText
                    x: VeltoLocale.rtl ? 0 : 4
                    anchors.verticalCenter: parent.verticalCenter
                    text: row.hasAction ? host.shown.actionLabel : ""
                    textFormat: Text.PlainText
                    font: VeltoType.with(VeltoType.bodySm, 0, 900)
                    color: pillBox.toneColor
                }
            }
        }
        // The action's tap target: its column of the pill, the pill's whole height from 4 before
        // the label to the pill's end edge, so that a finger a little above or below the word still
        // lands on it (the word alone is 24 high in a pill twice that).
        Item {
            objectName: "toast-action-area"
            visible: row.hasAction
            readonly property real start: row.x + action.x - 4
            x: VeltoLocale.rtl ? 0 : start
            width: VeltoLocale.rtl ? row.x + action.x + action.width + 4 : pillBox.width - start
            height: pillBox.height
            TapHandler { onTapped: host.actionTapped() }
        }
    }
}
