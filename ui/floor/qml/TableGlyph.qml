import QtQuick
import Velto.DesignSystem
import Velto.Floor
import "FloorTone.js" as Tone

// One table of the plan: its chairs, shape tinted in its state's colour, outline (hatched when it
// needs clearing), label, one chip with the most useful fact, corner badges (guests, not yet sent)
// and the halo of selection, moves and ready food. A table's short side is never under 44.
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
    required property real planWidth
    required property real planHeight
    property real scale_: 1
    property string seatsWord
    signal tapped()

    readonly property bool round: shape === "circle"
    readonly property color stateColor: Tone.color(Theme, tone, false)
    readonly property real corner: round ? Math.min(width, height) / 2 : Math.min(12, Math.min(width, height) / 4)
    readonly property string chipText: urgency === "seated" || urgency === "foodReady"
        ? (seatedText !== "" ? seatedText : heldName)
        : urgency === "reserved" ? guestName
        : (Texts.revision >= 0 ? VeltoFormat.ltr(String(seats)) + " " + seatsWord : "")
    readonly property string haloMode: selected || moving ? "ring" : (ready ? "ready" : "")

    opacity: accepts ? 1 : 0.4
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
        color: glyph.selected || glyph.moving ? Theme.text : Theme.success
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
        color: Tone.color(Theme, glyph.tone, true)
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
        Text {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: glyph.label
            elide: Text.ElideRight
            color: Theme.text
            font: VeltoType.title
        }
        Text {
            objectName: "table-chip-" + glyph.tableId
            width: parent.width
            visible: text !== "" && glyph.height >= 56
            horizontalAlignment: Text.AlignHCenter
            text: glyph.chipText
            elide: Text.ElideRight
            color: glyph.waitTone === "neutral" ? Theme.textSecondary : Tone.color(Theme, glyph.waitTone, false)
            font: VeltoType.labelSm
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
    Accessible.name: glyph.label
}
