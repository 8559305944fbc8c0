import QtQuick
import Velto.DesignSystem
import Velto.Queue

// Whether each delivery channel takes orders: a chip per enabled channel showing its mode (a dot:
// closed danger, open success, else accent); a tap moves it auto -> open -> closed -> auto. Taps
// while a change is under way do nothing. Empty without settings.
Flow {
    id: row
    objectName: "queue-accepting"
    property IncomingNotifier incoming: null
    property bool compact: true
    spacing: 8
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    readonly property var settings: incoming ? incoming.deliverySettings : undefined
    // The width the parts take on one line.
    readonly property real naturalWidth: {
        let w = 0
        for (let i = 0; i < children.length; ++i) {
            const c = children[i]
            if (c.visible && c.width > 0)
                w += c.width + spacing
        }
        return Math.max(0, w - spacing)
    }
    readonly property var channels: {
        const s = settings
        if (s === undefined || s === null)
            return []
        const out = []
        if (s.inMallEnabled)
            out.push({ channel: "in_mall", label: tr("delivery.in_mall"), mode: s.inMallOverride })
        if (s.outsideEnabled)
            out.push({ channel: "outside", label: tr("delivery.outside"), mode: s.outsideOverride })
        return out
    }
    function tap(entry) {
        if (incoming.isBusy)
            return
        Haptics.selection()
        incoming.cycleAccepting(entry.channel, entry.mode)
    }

    Text {
        visible: !row.compact && row.channels.length > 0
        height: 44
        verticalAlignment: Text.AlignVCenter
        text: row.tr("delivery.accepting")
        font: VeltoType.label
        color: Theme.textMuted
    }
    Repeater {
        model: row.channels
        Rectangle {
            id: chip
            required property var modelData
            objectName: "queue-accepting-" + modelData.channel
            readonly property string tone: modelData.mode === "closed" ? "danger" : modelData.mode === "open" ? "success" : "accent"
            width: chipRow.implicitWidth + 28
            height: 44
            radius: 22
            color: Theme.surface
            border.color: Theme.border
            scale: tapArea.pressed ? 0.97 : 1
            Row {
                id: chipRow
                anchors.centerIn: parent
                spacing: 8
                Rectangle {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 8; height: 8; radius: 4
                    color: Theme.tones[chip.tone] ?? Theme.primary
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: chip.modelData.label + " \u00B7 " + row.tr("delivery.mode_" + chip.modelData.mode)
                    font: VeltoType.label
                    color: Theme.text
                }
            }
            MouseArea {
                id: tapArea
                anchors.fill: parent
                onClicked: row.tap(chip.modelData)
            }
        }
    }
}
