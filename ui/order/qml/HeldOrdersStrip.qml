import QtQuick
import Velto.DesignSystem
import Velto.History
import Velto.Order

// The held orders as a row of chips at the head of the cart, beside the chip of the order being
// edited: numbered by start, in the order the teller dragged them into (a long press starts the
// drag). A chip opens its order; the live chip's pencil names it, a held chip's cross discards it
// (after a confirm, with a manager's PIN when the core asks for one).
VeltoKeyedListView {
    id: strip
    objectName: "held-strip"
    property HeldTabsModel tabs: null
    // Held chips show their names (else their numbers only; the live chip always shows its name).
    property bool full: true
    signal renameLive()
    // Arabic mirrors the row through the window's layout mirroring: the first chip at the right.
    orientation: ListView.Horizontal
    // Each chip is made for its tab (a chip holds its drag while it is moved), never reused for another.
    reuseItems: false
    height: 44
    spacing: 6
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    model: tabs

    function discard(tabId, title, itemCount) {
        const name = title !== undefined && title !== null && String(title) !== "" ? String(title) : Texts.tr("drafts.this_order")
        const answer = Overlays.showVeltoConfirm(strip, Texts.tr("common.cancel"), Texts.tr("drafts.discard"),
                                                 Texts.tr("drafts.discard_title").replace("{name}", name),
                                                 Texts.counted("drafts.discard_body", itemCount))
        const tabs = strip.tabs
        answer.answered.connect(result => { if (result === true && tabs) tabs.discard(tabId, ManagerPrompts) })
    }

    delegate: VeltoListSlot {
        id: cell
        required property string tabId
        required property var title
        required property int number
        required property var itemCount
        required property bool isLive
        required property bool canRename
        required property bool canDiscard
        readonly property bool named: (isLive || strip.full) && title !== undefined && title !== null && String(title).trim() !== ""
        objectName: "held-chip-" + tabId
        z: drag.active ? 10 : 0
        width: chip.width
        height: 44
        Accessible.role: Accessible.Button
        Accessible.name: named ? String(title).trim() : "#" + number + (title ? " " + String(title) : "")
        Accessible.selected: isLive

        // A long press on a chip starts its drag, so its own hold hint is off; the name it cuts or
        // hides shows in the reveal bubble while it is dragged.
        VeltoHoldHints {
            width: chip.width
            height: 44
        VeltoRevealHints {
            objectName: "held-reveal-" + cell.tabId
            active: drag.active
            width: chip.width
            height: 44
        Rectangle {
            id: chip
            y: 4
            z: drag.active ? 2 : 0
            height: 36
            width: content.implicitWidth + 24
            radius: drag.active ? 12 : 18
            color: cell.isLive ? Theme.primarySoft : Theme.surfaceMuted
            border.width: 1
            border.color: cell.isLive ? Theme.primary : Theme.hairline
            scale: drag.active ? 1.05 : tap.pressed ? 0.97 : 1
            Behavior on scale { enabled: !Motion.reduced; NumberAnimation { duration: 120; easing.type: Easing.OutCubic } }
            Drag.active: drag.active
            Row {
                id: content
                x: 12
                height: parent.height
                VeltoClippedText {
                    objectName: "held-label-" + cell.tabId
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, 112)
                    text: cell.named ? String(cell.title).trim() : "#" + cell.number
                    // A chip showing its number carries its name as its full text.
                    hint: !cell.named && cell.title !== undefined && cell.title !== null ? String(cell.title).trim() : ""
                    alwaysHint: !cell.named
                    font: cell.named ? VeltoType.labelSm : VeltoType.numMd
                    color: cell.isLive ? Theme.primary : Theme.text
                    LayoutMirroring.enabled: false
                }
                Item {
                    objectName: "held-rename-" + cell.tabId
                    visible: cell.isLive && cell.canRename
                    width: visible ? 24 : 0
                    height: 36
                    VeltoGlyphIcon { anchors.centerIn: parent; glyph: "edit"; size: 14; width: 14; height: 14; glyphColor: Theme.primary }
                    // Its own tap only: the chip's open does not run too.
                    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: strip.renameLive() }
                }
                Item {
                    objectName: "held-close-" + cell.tabId
                    visible: cell.canDiscard
                    width: visible ? 24 : 0
                    height: 36
                    VeltoGlyphIcon { anchors.centerIn: parent; glyph: "close"; size: 14; width: 14; height: 14; glyphColor: Theme.textSecondary }
                    TapHandler { gesturePolicy: TapHandler.ReleaseWithinBounds; onTapped: strip.discard(cell.tabId, cell.title, cell.itemCount) }
                }
            }
        }
        }
        }
        TapHandler {
            id: tap
            onTapped: { Haptics.selection(); if (!cell.isLive && strip.tabs) strip.tabs.open(cell.tabId) }
        }
        // A long press lifts the chip; where it is let go is its new place.
        DragHandler {
            id: drag
            target: chip
            yAxis.enabled: false
            onActiveChanged: {
                if (active)
                    return
                const centre = chip.mapToItem(strip.contentItem, chip.width / 2, chip.height / 2)
                let to = strip.indexAt(centre.x, centre.y)
                chip.x = 0
                if (to < 0)
                    to = centre.x < 0 ? 0 : strip.count - 1
                if (to !== cell.index && strip.tabs)
                    strip.tabs.move(cell.index, to)
            }
        }
    }
}
