import QtQuick
import Velto.DesignSystem
import Velto.Floor
import "FloorTone.js" as Tone

// One table of the plan: its shadow, chairs, shape tinted in its state's colour, outline (hatched
// when it needs clearing), the state's icon row, label and as many chips as its box holds (seats;
// the time seated in its wait's tone; the bill's amount from 1; the status word of a table to clear;
// a booking's name and time; a held order's name), corner badges (guests, food ready, not yet sent)
// and the halo (a ring for the selected table and the party being moved, a glow for the tables that
// party can go to, a breathing glow for food ready). Sizes follow the plan's scale (FloorRules). A
// table the moved party cannot go to stands at 32 % and is announced as not enabled; what a screen
// reader says is the table's label, state and facts.
Item {
    id: tg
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
    required property var glyphChips
    required property string spokenLabel
    required property real planWidth
    required property real planHeight
    property real scale_: 1
    property bool drawn: true
    property string seatsWord
    signal tapped()

    readonly property bool round: shape === "circle"
    readonly property bool refused: !accepts
    // The state's colour, and its fill over the surface.
    readonly property color stateColor: ({ free: Theme.textMuted, seated: Theme.info, bill: Theme.info, ready: Theme.success,
                                           needsClearing: Theme.danger, reserved: Theme.warning, held: Theme.warning })[glyphState]
                                        || Theme.textMuted
    readonly property real fillShare: ({ seated: 0.10, bill: 0.22, ready: 0.16, needsClearing: 0.08, reserved: 0.10,
                                         held: 0.10 })[glyphState] || 0
    // What fits inside the table at this size: the sizes, the chips kept, whether the icon row shows.
    readonly property var content: FloorRules.glyphContent(glyphState, glyphChips || [], width, height, round, scale_, covers > 0)
    readonly property real corner: round ? Math.min(width, height) / 2 : content.corner
    readonly property string stateIcon: ({ needsClearing: "sparkle", reserved: "calendar", held: "lock",
                                           seated: "users", bill: "users" })[glyphState] || ""
    // What surrounds the table: a table the moved party can go to glows with a thin ring (over
    // anything else), food ready breathes, the selected table and the party's own have a ring.
    readonly property string haloMode: moveTarget ? "target" : (glyphState === "ready" ? "ready" : (selected || moving ? "ring" : ""))
    // The party's own table in the info colour, a selected one in ink, else success.
    readonly property color haloColor: moving ? Theme.info : (selected ? Theme.text : Theme.success)
    readonly property real badge: content.badge
    // Where Qt's anchors centre a side of `size` (on whole pixels): what a Row centred in a chip,
    // and a glyph centred in a badge, stood at when they were items of their own.
    function centre(size) { return Math.trunc(size) % 2 ? (size + 1) / 2 : size / 2 }

    opacity: accepts ? 1 : 0.32
    Behavior on opacity { enabled: !Motion.reduced; NumberAnimation { duration: 220 } }

    // What is drawn: left out of the scene while the table stands far from the view (the plan
    // says so through `drawn`), so a frame walks and lays out only the tables near what is seen.
    Item {
        anchors.fill: parent
        visible: tg.drawn
        FloorHalo {
            id: halo
            objectName: "halo-" + tg.tableId
            x: -extent
            y: -extent
            width: tg.width + 2 * extent
            height: tg.height + 2 * extent
            visible: mode !== ""
            mode: tg.haloMode
            color: tg.haloColor
            spread: 5 * Math.min(1.4, Math.max(0.8, tg.scale_))
            radius: tg.corner
            circle: tg.round
            strokeWidth: 3 * Math.min(1.3, Math.max(0.8, tg.scale_))
            // Food ready: one glow within a second, then the halo stands still.
            SequentialAnimation on opacity {
                running: tg.ready && !Motion.reduced
                NumberAnimation { from: 1; to: 0.35; duration: 450 }
                NumberAnimation { from: 0.35; to: 1; duration: 450 }
            }
        }
        // The table itself in one painted item: its chairs, shadow, box tinted in its state's
        // colour and outline (thicker for food ready, thinnest in the line colour for a free table).
        FloorTable {
            objectName: "table-box-" + tg.tableId
            x: -extent
            y: -extent
            width: tg.width + 2 * extent
            height: tg.height + 2 * extent
            shape: tg.shape
            seats: tg.seats
            tableWidth: tg.planWidth
            tableHeight: tg.planHeight
            planScale: tg.scale_
            chairColor: Theme.alpha(tg.stateColor, 0.55)
            shadowColor: Theme.text
            occupied: tg.glyphState !== "free"
            fill: Qt.tint(Theme.surface, Theme.alpha(tg.stateColor, tg.fillShare))
            Behavior on fill { enabled: !Motion.reduced; ColorAnimation { duration: 220; easing.type: Easing.OutCubic } }
            radius: tg.corner
            circle: tg.round
            ringColor: tg.glyphState === "free" ? Theme.border : tg.stateColor
            strokeWidth: (tg.glyphState === "ready" ? 3 : (tg.glyphState === "free" ? 1.5 : 2)) * Math.min(1.4, Math.max(1, tg.scale_))
            dashed: tg.urgency === "reserved"
            hatched: tg.urgency === "needsClearing"
        }
        Column {
            anchors.centerIn: parent
            width: tg.content.boxWidth
            spacing: tg.content.gap
            VeltoGlyphIcon {
                objectName: "table-icon-" + tg.tableId
                visible: tg.content.icon && tg.stateIcon !== ""
                anchors.horizontalCenter: parent.horizontalCenter
                glyph: tg.stateIcon
                size: tg.content.iconSize; width: size; height: size
                glyphColor: tg.stateColor
            }
            // Cut, never ellipsed: a label is short and its end matters as much as its start.
            Text {
                objectName: "table-label-" + tg.tableId
                anchors.horizontalCenter: parent.horizontalCenter
                width: Math.min(implicitWidth, tg.content.labelWidth)
                horizontalAlignment: Text.AlignHCenter
                text: tg.label
                clip: true
                color: Theme.text
                font.family: VeltoType.title.family
                font.pixelSize: tg.content.labelSize
                font.weight: Font.ExtraBold
                lineHeight: 1.1
            }
            // Made by count: at a new zoom the chips made stay and take the new sizes; only a change
            // of what the box holds makes them anew.
            Repeater {
                model: tg.content.chips.length
                // The pill and its glyph one painted item, its text over it. The glyph and the
                // text stand where a Row of the two centred in the chip puts them: the glyph first
                // in the reading direction, 3 apart, the pair and each of them centred on whole
                // pixels. The box's width is judged from an estimate of the text: where the text
                // drawn is wider, the glyph gives its room to the text, then the pill's sides
                // narrow to half; a text that still has no room gives way whole, never cut to
                // "1…" for "15m".
                delegate: FloorPill {
                    id: chip
                    required property int index
                    readonly property var entry: tg.content.chips[index] || ({ text: "", tone: "neutral", glyph: "" })
                    readonly property bool neutral: entry.tone === "neutral"
                    readonly property real sides: tg.content.chipFont
                    readonly property bool withGlyph: entry.glyph !== ""
                                                      && chipText.implicitWidth + glyphSize + 3 + sides <= tg.content.boxWidth
                    readonly property bool whole: chipText.implicitWidth + (withGlyph ? glyphSize + 3 : 0) + sides / 2
                                                  <= tg.content.boxWidth
                    visible: whole
                    readonly property color ink: neutral ? (entry.strong ? Theme.text : Theme.textMuted)
                                                         : Tone.color(Theme, entry.tone, false)
                    readonly property real glyphSize: tg.content.chipFont
                    // The pair's size and place.
                    readonly property real rowWidth: (withGlyph ? glyphSize + 3 : 0) + chipText.width
                    readonly property real rowHeight: Math.max(withGlyph ? glyphSize : 0, chipText.height)
                    readonly property real rowX: tg.centre(width) - tg.centre(rowWidth)
                    readonly property real rowY: tg.centre(height) - tg.centre(rowHeight)
                    objectName: index === 0 ? "table-chip-" + tg.tableId : "table-chip-" + tg.tableId + "-" + index
                    anchors.horizontalCenter: parent.horizontalCenter
                    height: tg.content.chipHeight
                    width: Math.min(tg.content.boxWidth, rowWidth + sides)
                    color: neutral ? Theme.alpha(Theme.surface, entry.strong ? 1 : 0.85) : Tone.color(Theme, entry.tone, true)
                    glyph: withGlyph ? entry.glyph : ""
                    glyphColor: ink
                    // On whole pixels of the pill's picture, as the glyph's own picture stood.
                    glyphRect: withGlyph ? Qt.rect(Math.round(rowX + (VeltoLocale.rtl ? chipText.width + 3 : 0)),
                                                   Math.round(rowY + tg.centre(rowHeight) - tg.centre(glyphSize)), glyphSize,
                                                   glyphSize)
                                         : Qt.rect(0, 0, 0, 0)
                    readonly property string text: entry.text
                    readonly property string tone: entry.tone
                    Text {
                        id: chipText
                        x: chip.rowX + (VeltoLocale.rtl || !chip.withGlyph ? 0 : chip.glyphSize + 3)
                        y: chip.rowY + tg.centre(chip.rowHeight) - tg.centre(height)
                        width: Math.min(implicitWidth, tg.content.boxWidth - chip.sides / 2
                                        - (chip.withGlyph ? chip.glyphSize + 3 : 0))
                        text: chip.entry.text
                        elide: Text.ElideRight
                        color: chip.ink
                        font.family: chip.entry.mono ? VeltoType.numMd.family : VeltoType.labelSm.family
                        font.pixelSize: tg.content.chipFont
                        font.weight: chip.entry.strong || !chip.neutral ? Font.Bold : Font.DemiBold
                        lineHeight: 1
                    }
                }
            }
        }
        // The badges stand over the corners (pulled in to a round table's outline) and keep their
        // sides in either reading direction: guests top right, food ready top left, not yet sent
        // bottom left.
        FloorPill {
            objectName: "table-covers-" + tg.tableId
            visible: tg.covers > 0 && tg.width >= 56
                     && (tg.glyphState === "seated" || tg.glyphState === "bill" || tg.glyphState === "ready")
            width: tg.badge; height: width
            x: tg.width - tg.content.insetX - 0.45 * tg.badge
            y: tg.content.insetY - 0.55 * tg.badge
            color: Theme.surface
            borderColor: tg.stateColor
            borderWidth: 1.5
            Text {
                anchors.centerIn: parent
                text: VeltoFormat.ltr(String(tg.covers))
                font.family: VeltoType.numMd.family
                font.pixelSize: 0.52 * tg.badge
                font.weight: Font.Bold
                lineHeight: 1
                color: Theme.text
            }
        }
        // The ready and offline badges each one painted item: the circle, its border and its
        // glyph centred on whole pixels, where an icon centred in the badge stood.
        FloorPill {
            objectName: "table-ready-" + tg.tableId
            visible: tg.glyphState === "ready"
            width: tg.badge; height: width
            x: tg.content.insetX - 0.55 * tg.badge
            y: tg.content.insetY - 0.55 * tg.badge
            color: Theme.success
            borderColor: Theme.surface
            borderWidth: 1.5
            readonly property real glyphSize: 0.6 * tg.badge
            glyph: "check"
            glyphColor: Theme.surface
            glyphRect: Qt.rect(Math.round(tg.centre(width) - tg.centre(glyphSize)), Math.round(tg.centre(height) - tg.centre(glyphSize)), glyphSize, glyphSize)
        }
        FloorPill {
            objectName: "table-offline-" + tg.tableId
            visible: tg.offline
            width: tg.badge; height: width
            x: tg.content.insetX - 0.55 * tg.badge
            y: tg.height - tg.content.insetY - 0.45 * tg.badge
            color: Theme.warningSoft
            borderColor: Theme.warning
            borderWidth: 1.5
            readonly property real glyphSize: 0.58 * tg.badge
            glyph: "wifiOff"
            glyphColor: Theme.warning
            glyphRect: Qt.rect(Math.round(tg.centre(width) - tg.centre(glyphSize)), Math.round(tg.centre(height) - tg.centre(glyphSize)), glyphSize, glyphSize)
        }
    }
    TapHandler {
        onTapped: {
            Haptics.selection()
            tg.tapped()
        }
    }
    // What a screen reader says: a button, selected when selected, not enabled for a table the
    // moved party cannot go to (the glyph itself still takes the tap, which says why).
    Item {
        objectName: "table-spoken-" + tg.tableId
        anchors.fill: parent
        enabled: !tg.refused
        Accessible.role: Accessible.Button
        Accessible.name: tg.spokenLabel
        Accessible.selected: tg.selected
    }
}
