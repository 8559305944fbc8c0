import QtQuick
import Velto.DesignSystem
import Velto.Floor
import "FloorTone.js" as Tone

// One table of the plan: its chairs, shape tinted in its state's colour, outline (hatched when it
// needs clearing), the state's icon, label, chips with the most useful facts (seats; the time
// seated; the bill's amount from 1; the status word of a table to clear; a booking's name and time;
// a held order's name), corner badges (guests, food ready, not yet sent) and the halo of selection,
// moves, the tables a moved party can go to and ready food. A held table has the warning's look; a
// table a moved party cannot go to stands at 32 %. Its spoken label is its label and state.
Item {
    id: glyph
    objectName: "table-" + tableId
    required property string tableId
    required property string label
    required property string shape
    required property string urgency
    required property string tone
    required property int seats
    required property int covers
    required property string seatedText
    required property string waitTone
    required property string guestName
    required property string heldName
    required property bool offline
    required property bool accepts
    required property bool selected
    required property bool moving
    required property bool ready
    required property string glyphState
    required property string statusKey
    required property string bookingText
    required property bool moveTarget
    required property bool hasTicket
    required property var amountMinor
    required property real planWidth
    required property real planHeight
    property real scale_: 1
    property string seatsWord
    signal tapped()

    readonly property bool round: shape === "circle"
    // A held table looks as a booking does; the rest by their urgency.
    readonly property string shownTone: glyphState === "held" ? "warning" : tone
    readonly property color stateColor: Tone.color(Theme, shownTone, false)
    readonly property real corner: round ? Math.min(width, height) / 2 : Math.min(12, Math.min(width, height) / 4)
    readonly property string amountText: hasTicket && amountMinor >= 1 ? VeltoFormat.ltr(VeltoFormat.groupAmount(amountMinor)) : ""
    // The chips by state, the most useful first: [{text, tone, strong}].
    readonly property var chips: {
        const out = []
        const wait = { text: seatedText, tone: waitTone, strong: false }
        switch (glyphState) {
        case "seated":
            if (seatedText !== "") out.push(wait)
            if (heldName.trim() !== "") out.push({ text: heldName.trim(), tone: "neutral", strong: false })
            break
        case "bill":
        case "ready":
            if (amountText !== "") out.push({ text: amountText, tone: "neutral", strong: true })
            if (seatedText !== "") out.push(wait)
            break
        case "needsClearing":
            out.push({ text: Texts.revision >= 0 ? Texts.tr(statusKey) : "", tone: "danger", strong: false })
            break
        case "reserved":
            if (bookingText !== "") out.push({ text: bookingText, tone: "warning", strong: false })
            break
        case "held":
            if (heldName.trim() !== "") out.push({ text: heldName.trim(), tone: "neutral", strong: false })
            break
        default:
            out.push({ text: Texts.revision >= 0 ? VeltoFormat.ltr(String(seats)) + " " + seatsWord : "", tone: "neutral", strong: false })
        }
        return out
    }
    // As many chips as the table's height takes below its label.
    readonly property int chipRoom: Math.max(0, Math.floor((height - 40) / 18))
    readonly property string stateIcon: ({ needsClearing: "sparkle", reserved: "calendar", held: "lock" })[glyphState] || ""
    readonly property string haloMode: selected || moving ? "ring" : (ready ? "ready" : (moveTarget ? "ring" : ""))

    opacity: accepts ? 1 : 0.32
    Behavior on opacity { enabled: !Motion.reduced; NumberAnimation { duration: 220 } }

    FloorHalo {
        id: halo
        objectName: "halo-" + glyph.tableId
        x: -extent
        y: -extent
        width: glyph.width + 2 * extent
        height: glyph.height + 2 * extent
        visible: mode !== ""
        mode: glyph.haloMode
        color: glyph.selected || glyph.moving ? Theme.text : (glyph.haloMode === "ready" ? Theme.success : Theme.primary)
        spread: Math.max(4, 6 * glyph.scale_)
        radius: glyph.corner
        circle: glyph.round
        strokeWidth: 2
        SequentialAnimation on opacity {
            running: glyph.ready && !Motion.reduced
            loops: 4
            NumberAnimation { from: 1; to: 0.35; duration: 700 }
            NumberAnimation { from: 0.35; to: 1; duration: 700 }
        }
    }
    FloorChairs {
        objectName: "chairs-" + glyph.tableId
        x: -extent
        y: -extent
        width: glyph.width + 2 * extent
        height: glyph.height + 2 * extent
        shape: glyph.shape
        seats: glyph.seats
        tableWidth: glyph.planWidth
        tableHeight: glyph.planHeight
        scale: glyph.scale_
        color: Theme.alpha(glyph.stateColor, 0.55)
    }
    Rectangle {
        anchors.fill: parent
        radius: glyph.corner
        color: Tone.color(Theme, glyph.shownTone, true)
    }
    FloorRing {
        anchors.fill: parent
        color: glyph.stateColor
        strokeWidth: Math.min(4, Math.max(2, 2 * glyph.scale_))
        circle: glyph.round
        radius: glyph.corner
        dashed: glyph.urgency === "reserved"
        hatched: glyph.urgency === "needsClearing"
    }
    Column {
        anchors.centerIn: parent
        width: parent.width - 12
        spacing: 2
        VeltoGlyphIcon {
            objectName: "table-icon-" + glyph.tableId
            visible: glyph.stateIcon !== "" && glyph.height >= 72
            anchors.horizontalCenter: parent.horizontalCenter
            glyph: glyph.stateIcon; size: 14; width: 14; height: 14
            glyphColor: glyph.stateColor
        }
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: glyph.label
            elide: Text.ElideRight
            color: Theme.text
            font: VeltoType.title
        }
        Repeater {
            model: glyph.height >= 56 ? Math.min(glyph.chips.length, Math.max(1, glyph.chipRoom)) : 0
            delegate: Text {
                required property int index
                readonly property var chip: glyph.chips[index] || ({ text: "", tone: "neutral", strong: false })
                objectName: index === 0 ? "table-chip-" + glyph.tableId : "table-chip-" + glyph.tableId + "-" + index
                width: parent.width
                visible: text !== ""
                horizontalAlignment: Text.AlignHCenter
                text: chip.text
                elide: Text.ElideRight
                color: chip.tone === "neutral" ? (chip.strong ? Theme.text : Theme.textSecondary) : Tone.color(Theme, chip.tone, false)
                font: chip.strong ? VeltoType.numMd : VeltoType.labelSm
            }
        }
    }
    // Guests, top right; not yet sent, bottom left.
    Rectangle {
        visible: glyph.covers > 0 && glyph.width >= 56
        width: 22; height: 22; radius: 11
        x: glyph.width - (glyph.round ? glyph.width * 0.1464 : 0) - 10
        y: (glyph.round ? glyph.height * 0.1464 : 0) - 12
        color: Theme.surface
        border.color: glyph.stateColor
        border.width: 1.5
        Text {
            anchors.centerIn: parent
            text: VeltoFormat.ltr(String(glyph.covers))
            font: VeltoType.labelSm
            color: Theme.text
        }
    }
    // Food ready, top left.
    Rectangle {
        objectName: "table-ready-" + glyph.tableId
        visible: glyph.glyphState === "ready"
        width: 22; height: 22; radius: 11
        x: (glyph.round ? glyph.width * 0.1464 : 0) - 12
        y: (glyph.round ? glyph.height * 0.1464 : 0) - 12
        color: Theme.success
        border.color: Theme.surface
        border.width: 1.5
        VeltoGlyphIcon {
            anchors.centerIn: parent
            glyph: "check"; size: 13; width: 13; height: 13
            glyphColor: Theme.surface
        }
    }
    Rectangle {
        objectName: "table-offline-" + glyph.tableId
        visible: glyph.offline
        width: 22; height: 22; radius: 11
        x: (glyph.round ? glyph.width * 0.1464 : 0) - 12
        y: glyph.height - (glyph.round ? glyph.height * 0.1464 : 0) - 10
        color: Theme.warningSoft
        border.color: Theme.warning
        border.width: 1.5
        VeltoIcon { anchors.centerIn: parent; name: "wifi.slash"; size: 13; color: Theme.warning }
    }
    TapHandler { onTapped: glyph.tapped() }
    Accessible.role: Accessible.Button
    Accessible.name: Texts.revision >= 0 ? glyph.label + " · " + Texts.tr(glyph.statusKey) : glyph.label
}
