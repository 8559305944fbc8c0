import QtQuick
import Velto.DesignSystem
import Velto.Order

// The held orders folded into one button where the cart is narrow: the pause glyph, "Parked (n)"
// (the cart's own order not counted) and the chevron. A tap lists every tab, the cart's own too,
// in a sheet; what is chosen there runs once the sheet has closed.
Item {
    id: fold
    objectName: "cart-parked-fold"
    property HeldTabsModel tabs: null
    // The most it takes across.
    property real maxWidth: 200
    // The count alone beside the glyph (its words in the hold hint and to assistive technology),
    // where the whole label would leave the cart's title no room.
    property bool compact: false
    // Across with its whole label, whether compact or not.
    readonly property real fullWidth: Math.min(maxWidth, Math.ceil(labelMetrics.advanceWidth) + 14 + 6 + 6 + 14 + 24)
    TextMetrics { id: labelMetrics; font: VeltoType.labelSm; text: fold.label }
    // What a row of the list asked for: open the tab, rename it (the live cart's own editor, or a
    // held order's sheet) or discard it.
    signal opened(string tabId)
    signal renameAsked(string tabId, bool live)
    signal discardAsked(string tabId)
    readonly property string label: Texts.revision >= 0
        ? Texts.tr("sell.parked_count").replace("{count}", String(tabs ? tabs.heldCount : 0)) : ""
    implicitWidth: chip.width
    implicitHeight: 44
    Accessible.role: Accessible.Button
    Accessible.name: label

    function openList() {
        Haptics.selection()
        const answer = Overlays.showVeltoSheet(fold, listC, { size: "hug", maxWidth: 540 })
        answer.answered.connect(result => {
            if (!result || !result.tabId)
                return
            if (result.act === "open")
                fold.opened(result.tabId)
            else if (result.act === "rename")
                fold.renameAsked(result.tabId, result.live === true)
            else if (result.act === "discard")
                fold.discardAsked(result.tabId)
        })
    }
    Component { id: listC; HeldListSheet { tabs: fold.tabs } }

    VeltoHoldHint {
        anchors.fill: parent
        message: fold.label
        Rectangle {
            id: chip
            y: 4
            height: 36
            width: Math.min(fold.maxWidth, row.implicitWidth + 24)
            radius: 18
            color: Theme.surfaceMuted
            border.width: 1
            border.color: Theme.hairline
            scale: tap.pressed ? 0.97 : 1
            Row {
                id: row
                x: 12
                height: parent.height
                spacing: 6
                VeltoGlyphIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "pause"; size: 14; width: 14; height: 14; glyphColor: Theme.textSecondary
                }
                Text {
                    objectName: "cart-parked-fold-label"
                    anchors.verticalCenter: parent.verticalCenter
                    // Bounded by the most the button takes, not by the chip (whose width follows this).
                    width: Math.min(implicitWidth, Math.max(0, fold.maxWidth - 24 - 40))
                    text: fold.compact ? String(fold.tabs ? fold.tabs.heldCount : 0) : fold.label
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: VeltoType.labelSm
                    color: Theme.text
                }
                VeltoGlyphIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "chevronDown"; size: 14; width: 14; height: 14; glyphColor: Theme.textSecondary
                }
            }
        }
    }
    TapHandler { id: tap; onTapped: fold.openList() }
}
