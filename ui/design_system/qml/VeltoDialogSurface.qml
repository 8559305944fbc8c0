import QtQuick
import Velto.DesignSystem

// A dialog over the shared scrim: fades in and scales from 0.96 with a slight overshoot (220 ms each
// way). A tap outside closes it with none when it is dismissible. With `card` the content stands on
// the standard dialog card; with `confirm` ({title, message, confirmLabel, cancelLabel}) the card
// holds the confirm body and the answer is true or false only.
VeltoOverlayEntry {
    id: dialog
    objectName: "velto-dialog"
    property bool dismissible: true
    property bool card: false
    property var confirm: null
    readonly property ScrimClaim claim: Overlays.claimScrim(dialog)
    // The route's animation: 0 -> 1 on entry, back to 0 on exit, linear.
    property real t: 0
    readonly property bool phone: VeltoLayout.isPhone(width, height)
    exitDuration: 220
    shielded: card ? cardBox : null
    // Content that lays its own box: what it shows under the point stays inert while the dialog
    // leaves; its parts the size of the whole dialog (a catcher of taps beside the box) do not.
    shieldTest: card ? null : (x, y) => surfaceHit(surface.item, x, y)
    function surfaceHit(item, x, y) {
        if (!item)
            return false
        for (let i = item.children.length - 1; i >= 0; --i) {
            const c = item.children[i]
            if (!c.visible || c.opacity === 0)
                continue
            const at = c.mapFromItem(dialog, x, y)
            if (at.x < 0 || at.y < 0 || at.x >= c.width || at.y >= c.height)
                continue
            if (c.width < dialog.width || c.height < dialog.height || surfaceHit(c, x, y))
                return true
        }
        return false
    }
    mapResult: confirm !== null ? (r => r === true) : null

    Binding { target: dialog.claim; property: "level"; value: dialog.t }
    NumberAnimation { id: enter; target: dialog; property: "t"; to: 1; duration: 220 }
    NumberAnimation { id: leave; target: dialog; property: "t"; to: 0; duration: 220 }
    Component.onCompleted: enter.start()
    onFinished: claim.dispose()
    onLeaving: {
        dialog.claim.release()
        enter.stop()
        leave.start()
    }

    MouseArea {
        objectName: "dialog-barrier"
        anchors.fill: parent
        // Leaving, it takes no press: one beside the card is the page's.
        enabled: !dialog.leaves
        onClicked: if (dialog.dismissible && dialog.isTop && !dialog.popHeld) dialog.pop(undefined)
        onWheel: (wheel) => wheel.accepted = true
        Accessible.role: Accessible.Button
        Accessible.name: qsTr("Dismiss")
        StackScrim {
            anchors.fill: parent
            claim: dialog.claim
            level: dialog.claim.startLevel + (1 - dialog.claim.startLevel) * dialog.t
        }
    }

    Item {
        anchors.fill: parent
        // Leaving, nothing on it acts.
        enabled: !dialog.leaves
        opacity: dialog.t
        scale: 0.96 + 0.04 * Motion.curve("overshoot", dialog.t)
        Loader {
            id: surface
            anchors.fill: parent
            active: !dialog.card
            sourceComponent: dialog.content
        }
        Item {
            id: cardBox
            objectName: "dialog-card"
            visible: dialog.card
            readonly property real margin: dialog.phone ? 16 : 24
            width: Math.min(440, dialog.width - 2 * margin)
            height: body.implicitHeight + 48
            anchors.centerIn: parent
            VeltoShadow {
                x: -extent; y: -extent
                width: cardBox.width + 2 * extent
                height: cardBox.height + 2 * extent
                radius: 20
            }
            Rectangle {
                anchors.fill: parent
                radius: 20
                color: Theme.surface
                MouseArea { anchors.fill: parent }
            }
            Loader {
                id: body
                x: 24; y: 24
                width: parent.width - 48
                height: implicitHeight
                active: dialog.card
                sourceComponent: dialog.confirm !== null ? confirmBody : dialog.content
            }
        }
    }

    Component {
        id: confirmBody
        VeltoModalBody {
            title: dialog.confirm.title
            message: dialog.confirm.message || ""
            primary: ({ label: dialog.confirm.confirmLabel, destructive: true, action: () => { if (dialog.isTop) dialog.pop(true) } })
            secondary: ({ label: dialog.confirm.cancelLabel, destructive: false, action: () => { if (dialog.isTop) dialog.pop(false) } })
        }
    }
}
