import QtQuick
import Velto.DesignSystem
import Velto.Order

// One line of the cart, in a frame: its quantity at the start; its name, its badges (a staff
// drink's, a combo's tag), a combo's picks, what was chosen for it (size, add-ons, optional
// fields), its note, the deal that cut it and its kitchen note in the middle; its total (or a
// staff drink's price) with the deal's cut under it at the end. A tap selects the line (the cart
// holds one selected line; a tap on the selected one lets it go); while selected its frame is
// drawn in the highlight colour and its tools show under it: the quantity stepper, the staff
// drink, the kitchen chit, the recipe chit, edit and remove, in one row where they fit and in two
// rows otherwise. Swiped from its end towards its start, the line asks before it is removed.
Item {
    id: row
    required property string lineKey
    required property string name
    required property var qty
    required property var lineTotalMinor
    required property var line
    property string currency
    // A tap that selects the line also asks for its editor (`edit`); the cart does that itself.
    property bool editOnTap: false
    property bool selected: false
    // The row's tap: the cart selects the line or lets it go.
    signal toggle()
    signal setQty(int qty)
    signal remove()
    signal edit()
    // A long press on the line or on its kitchen tool: the line's kitchen sheet.
    signal kitchen()
    signal printChit()
    signal printRecipe()
    // The staff drink: `staffShows` offers it on this line (a charged walk-in cart's line the pool
    // takes); a marked line shows its badge and what is still charged. Both open the line's sheet.
    property bool staffShows: false
    signal staffDrink()
    // The line's item (a combo's picks) has a recipe to print.
    property bool recipeShows: false
    readonly property var staffMark: line && line.staffDrink !== undefined && line.staffDrink !== null ? line.staffDrink : null

    readonly property bool isCombo: line !== null && line !== undefined && line.kind === "combo"
    // A size as lines show it: none for an empty label or the one-size label.
    function shownSize(label) {
        if (label === undefined || label === null)
            return ""
        const text = String(label)
        return text.trim() === "" || text.trim().toLowerCase() === "one_size" ? "" : text
    }
    function addonText(addon) { return Number(addon.qty) >= 2 ? addon.name + " ×" + Number(addon.qty) : addon.name }
    // What was chosen for the line: its size (a plain item's), each add-on and each optional field,
    // each piece isolated so that a Latin one keeps its place in an Arabic line.
    readonly property string detail: {
        if (!line)
            return ""
        const parts = [VeltoFormat.isolate(isCombo ? "" : shownSize(line.sizeLabel))]
        for (let i = 0; i < line.addons.length; ++i)
            parts.push(VeltoFormat.isolate(addonText(line.addons[i])))
        for (let i = 0; i < line.optionals.length; ++i)
            parts.push(VeltoFormat.isolate(line.optionals[i].name))
        return VeltoFormat.line(parts, VeltoLocale.code)
    }

    function trimmed(v) { return v === undefined || v === null ? "" : String(v).trim() }
    readonly property string note: line ? trimmed(line.notes) : ""
    readonly property real dealCut: line ? Number(line.dealCutMinor) : 0
    readonly property string dealName: line && dealCut > 0 ? trimmed(line.dealName) : ""

    objectName: "line-" + lineKey
    // The frame stands `inset` in from the row's sides, its content `pad` in from the frame.
    readonly property real inset: 8
    readonly property real pad: 12
    readonly property real innerWidth: Math.max(0, width - 2 * (inset + pad))
    readonly property real contentHeight: Math.max(qtyText.y + qtyText.height, words.implicitHeight, priceColumn.height)
    readonly property real restHeight: 4 + pad + contentHeight + pad + 4
    implicitHeight: restHeight + (selected ? tools.height + 10 : 0)
    // The tools open and close over 300 ms (none with reduced motion); the row's height is what
    // the list lays out, so the lines below follow it.
    height: implicitHeight
    Behavior on height {
        enabled: !Motion.reduced
        NumberAnimation { duration: 300; easing.type: Easing.InOutQuad }
    }
    clip: true

    // Behind the line while it is swiped: the removal colour, the trash glyph at the end.
    Rectangle {
        objectName: "line-swipe-" + row.lineKey
        visible: slide.x !== 0
        x: row.inset
        y: 4
        width: row.width - 2 * row.inset
        height: row.height - 8
        radius: 10
        color: Theme.danger
        VeltoGlyphIcon {
            x: VeltoLocale.rtl ? 16 : parent.width - 16 - width
            anchors.verticalCenter: parent.verticalCenter
            glyph: "trash"
            size: 20; width: 20; height: 20
            glyphColor: "#ffffff"  // as on the kit's danger buttons
        }
    }
    // Puts a swiped line back.
    function restore() { row.parkedX = 0 }
    // A swipe that went far enough asks first; cancelled, the line goes back.
    function askRemove() {
        const answer = Overlays.showVeltoConfirm(row, Texts.tr("common.cancel"), Texts.tr("order.remove_line"),
                                                 Texts.tr("order.remove_line") + " · " + row.name, "")
        if (!answer) {
            row.restore()
            return
        }
        answer.answered.connect(ok => {
            if (ok === true)
                row.remove()
            else
                row.restore()
        })
    }
    // The line is swiped from its end towards its start only: it follows the finger while held;
    // let go far enough, it stays where it was let go while the removal is asked about.
    property real parkedX: 0
    function swipeX(dx) { return VeltoLocale.rtl ? Math.min(row.width, Math.max(0, dx)) : Math.max(-row.width, Math.min(0, dx)) }
    DragHandler {
        id: swipe
        target: null
        yAxis.enabled: false
        onActiveChanged: {
            if (active)
                return
            const at = row.swipeX(translation.x)
            if (Math.abs(at) >= row.width * 0.35) {
                row.parkedX = at
                row.askRemove()
            }
        }
    }
    // The line itself.
    Item {
        id: slide
        objectName: "line-slide-" + row.lineKey
        width: row.width
        height: row.height
        x: swipe.active ? row.swipeX(swipe.translation.x) : row.parkedX
        Behavior on x {
            enabled: !swipe.active && !Motion.reduced
            NumberAnimation { duration: 220; easing.type: Easing.OutQuad }
        }
        // The frame: a hairline outline, the highlight colour and twice as wide while selected.
        Rectangle {
            objectName: "line-frame-" + row.lineKey
            x: row.inset
            y: 4
            width: row.width - 2 * row.inset
            height: row.height - 8
            radius: 10
            color: "transparent"
            border.width: row.selected ? 2 : 1
            border.color: row.selected ? Theme.primary : Theme.border
        }

        // The line's words, its quantity and its price: a tap selects (or lets go), a long press
        // opens the line's kitchen sheet. Found by the line's item (a drive knows the menu's ids, not
        // the lines' keys).
        Item {
            id: content
            objectName: "line-edit-" + (row.line ? row.line.itemId : "")
            x: row.inset + row.pad
            y: 4 + row.pad
            width: row.innerWidth
            height: row.contentHeight
            // A tap on the staff badge is the badge's own (it opens the staff sheet).
            function onBadge(position) {
                if (!badge.visible)
                    return false
                const p = badge.mapFromItem(content, position.x, position.y)
                return badge.contains(p)
            }
            TapHandler {
                // A long press is not also a tap.
                property bool held: false
                onPressedChanged: if (pressed) held = false
                onLongPressed: {
                    if (content.onBadge(point.position))
                        return
                    held = true
                    row.kitchen()
                }
                onTapped: (eventPoint) => {
                    if (held || content.onBadge(eventPoint.position))
                        return
                    row.toggle()
                }
            }
            // The quantity, left to right in either language: "2×".
            Text {
                id: qtyText
                objectName: "line-qty-" + row.lineKey
                x: VeltoLocale.rtl ? content.width - width : 0
                // On the name's first line.
                y: Math.max(0, nameText.baselineOffset - baselineOffset)
                width: Math.max(26, implicitWidth)
                text: VeltoFormat.quantity(row.qty)
                textFormat: Text.PlainText
                horizontalAlignment: VeltoLocale.rtl ? Text.AlignRight : Text.AlignLeft
                font: VeltoType.numLg
                color: Theme.text
            }
            Column {
                id: words
                readonly property real startX: qtyText.width + 10
                width: Math.max(0, content.width - startX - priceColumn.width - 10)
                x: VeltoLocale.rtl ? content.width - startX - width : startX
                spacing: 2
                Text {
                    id: nameText
                    objectName: "line-name-" + row.lineKey
                    width: parent.width
                    text: row.name
                    textFormat: Text.PlainText
                    font: VeltoType.title
                    color: Theme.text
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
                // A staff drink's badge and a combo's tag.
                Item {
                    id: badges
                    objectName: "line-badges-" + row.lineKey
                    visible: row.staffMark !== null || row.isCombo
                    width: parent.width
                    height: visible ? Math.max(row.staffMark !== null ? badge.height : 0, row.isCombo ? comboTag.height : 0) + 2 : 0
                    Row {
                        y: 2
                        x: VeltoLocale.rtl ? badges.width - width : 0
                        spacing: 6
                        layoutDirection: VeltoLocale.layoutDirection
                        StaffDrinkBadge {
                            id: badge
                            visible: row.staffMark !== null
                            lineKey: row.lineKey
                            onOpened: row.staffDrink()
                        }
                        VeltoTag {
                            id: comboTag
                            objectName: "line-combo-tag-" + row.lineKey
                            visible: row.isCombo
                            label: Texts.revision >= 0 ? Texts.tr("combo.badge") : ""
                            tone: "accent"
                        }
                    }
                }
                // A combo: one row per pick.
                Column {
                    id: combo
                    objectName: "line-combo-" + row.lineKey
                    visible: row.isCombo
                    width: parent.width
                    spacing: 2
                    Repeater {
                        model: row.isCombo ? row.line.parts : []
                        delegate: Column {
                            required property var modelData
                            required property int index
                            width: combo.width
                            readonly property string size: row.shownSize(modelData.sizeLabel)
                            Text {
                                objectName: "line-pick-" + row.lineKey + "-" + index
                                width: parent.width
                                text: VeltoFormat.line([(Number(modelData.qty) >= 2 ? VeltoFormat.quantity(Number(modelData.qty)) + " " : "")
                                                        + VeltoFormat.isolate(modelData.name), VeltoFormat.isolate(parent.size)], VeltoLocale.code)
                                      + (Number(modelData.surchargeMinor) > 0
                                         ? "  " + VeltoFormat.money(Number(modelData.surchargeMinor), row.currency, VeltoLocale.code, true)
                                                   .replace(/ /g, "\u00a0") : "")  // an amount never breaks
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font: VeltoType.bodySm
                                color: Theme.textSecondary
                            }
                            Text {
                                objectName: "line-pick-extras-" + row.lineKey + "-" + index
                                readonly property var extras: {
                                    const out = []
                                    for (let i = 0; i < modelData.addons.length; ++i)
                                        out.push("+ " + row.addonText(modelData.addons[i]))
                                    for (let i = 0; i < modelData.optionals.length; ++i)
                                        out.push("+ " + modelData.optionals[i].name)
                                    return out
                                }
                                visible: extras.length > 0
                                x: VeltoLocale.rtl ? 0 : 12
                                width: parent.width - 12
                                text: extras.join("  ")
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                maximumLineCount: 2
                                elide: Text.ElideRight
                                font: VeltoType.bodySm
                                color: Theme.textSecondary
                            }
                        }
                    }
                }
                Text {
                    id: detailText
                    objectName: "line-detail-" + row.lineKey
                    width: parent.width
                    visible: text !== ""
                    text: row.detail
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 3
                    font: VeltoType.bodySm
                    color: Theme.textSecondary
                    elide: Text.ElideRight
                }
                Text {
                    id: noteText
                    objectName: "line-note-" + row.lineKey
                    width: parent.width
                    visible: row.note !== ""
                    text: visible && Texts.revision >= 0 ? Texts.tr("common.quoted").replace("{text}", row.note) : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.family: VeltoType.bodySm.family; font.pixelSize: VeltoType.bodySm.pixelSize
                    font.weight: VeltoType.bodySm.weight; font.italic: true
                    color: Theme.textSecondary
                }
                Text {
                    id: dealText
                    objectName: "line-deal-" + row.lineKey
                    width: parent.width
                    visible: row.dealName !== ""
                    text: row.dealName
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font: VeltoType.bodySm
                    color: Theme.success
                }
                Text {
                    id: kitchenNote
                    readonly property string note: row.line ? row.trimmed(row.line.kitchenNote) : ""
                    objectName: "line-kitchen-note-" + row.lineKey
                    width: parent.width
                    visible: note !== ""
                    text: visible && Texts.revision >= 0 ? Texts.tr("sell.kitchen_note") + ": " + note : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font.family: VeltoType.bodySm.family; font.pixelSize: VeltoType.bodySm.pixelSize
                    font.weight: VeltoType.bodySm.weight; font.italic: true
                    color: Theme.warning
                }
            }
            // The price column, at most 112 wide: the total (shrunk to fit), or a staff drink's price
            // (the normal total struck, then free or what is still charged); the deal's cut under it.
            Item {
                id: priceColumn
                readonly property bool hasCut: row.dealCut > 0
                readonly property bool staff: row.staffMark !== null
                readonly property real widest: Math.max(total.implicitWidth, hasCut ? cutText.implicitWidth : 0,
                                                        staff ? staffPrice.implicitWidth : 0)
                width: Math.min(112, widest)
                height: (staff ? staffPrice.y + staffPrice.height
                         : hasCut ? cutText.y + cutText.height : total.y + total.height * total.scale)
                x: VeltoLocale.rtl ? 0 : content.width - width
                function endX(w) { return VeltoLocale.rtl ? 0 : width - w }
                MoneyText {
                    id: total
                    objectName: "line-total-" + row.lineKey
                    x: priceColumn.endX(width)
                    y: 2
                    scale: Math.min(1, 112 / Math.max(1, implicitWidth))
                    transformOrigin: VeltoLocale.rtl ? Item.TopLeft : Item.TopRight
                    minor: Number(row.lineTotalMinor)
                    currency: row.currency
                    font: VeltoType.moneyMd
                    struck: row.staffMark !== null
                    color: row.staffMark !== null ? Theme.textMuted : Theme.primary
                }
                // What the line's deal takes off its total, under the total.
                MoneyText {
                    id: cutText
                    objectName: "line-deal-cut-" + row.lineKey
                    visible: row.dealCut > 0
                    x: priceColumn.endX(width)
                    y: total.y + total.height * total.scale + 2
                    scale: Math.min(1, 112 / Math.max(1, implicitWidth))
                    transformOrigin: VeltoLocale.rtl ? Item.TopLeft : Item.TopRight
                    minor: -row.dealCut
                    currency: row.currency
                    font: VeltoType.money
                    color: Theme.success
                }
                Column {
                    id: staffPrice
                    visible: row.staffMark !== null
                    x: priceColumn.endX(width)
                    y: (priceColumn.hasCut ? cutText.y + cutText.height : total.y + total.height * total.scale) + 2
                    spacing: 2
                    Text {
                        objectName: "staff-charged-label-" + row.lineKey
                        anchors.right: VeltoLocale.rtl ? undefined : parent.right
                        text: Texts.revision >= 0 && row.staffMark !== null
                              ? Texts.tr(Number(row.staffMark.chargedMinor) < 1 ? "staff_pool.line_free" : "staff_pool.line_extras") : ""
                        textFormat: Text.PlainText
                        font: VeltoType.labelSm
                        color: Theme.textSecondary
                    }
                    MoneyText {
                        objectName: "staff-charged-" + row.lineKey
                        anchors.right: VeltoLocale.rtl ? undefined : parent.right
                        visible: row.staffMark !== null && Number(row.staffMark.chargedMinor) >= 1
                        minor: row.staffMark !== null ? Number(row.staffMark.chargedMinor) : 0
                        currency: row.currency
                        font: VeltoType.moneyMd
                    }
                }
            }
        }

        // The tools, only while the line is selected. One row needs 40 for each glyph tile (edit,
        // remove, kitchen, and the staff drink and recipe where offered) and 86 for the stepper;
        // narrower, the stepper, edit and remove stand in the first row and the labelled staff,
        // kitchen and recipe buttons share the second.
        Item {
            id: tools
            objectName: "line-tools-" + row.lineKey
            visible: row.selected
            x: row.inset + row.pad
            y: 4 + row.pad + row.contentHeight + 10
            width: row.innerWidth
            height: oneRow ? 40 : 88
            readonly property int glyphTiles: 3 + (row.staffShows ? 1 : 0) + (row.recipeShows ? 1 : 0)
            readonly property bool oneRow: width >= glyphTiles * 40 + 86
            // Between tiles: 8 where there is room, less down to none at the narrowest single row.
            readonly property real gap: oneRow ? Math.min(8, (width - glyphTiles * 40 - 86) / glyphTiles) : 8
            LayoutMirroring.enabled: VeltoLocale.rtl
            LayoutMirroring.childrenInherit: true

            Row {
                id: startTools
                spacing: tools.gap
                anchors.left: parent.left
                height: 40
                VeltoStepper {
                    id: stepper
                    objectName: "line-stepper-" + row.lineKey
                    anchors.verticalCenter: parent.verticalCenter
                    dense: true
                    min: 0
                    value: Number(row.qty)
                    onRequested: (value) => row.setQty(value)
                }
                VeltoGlyphTile {
                    objectName: visible ? "staff-drink-" + row.lineKey : ""
                    visible: row.staffShows && tools.oneRow
                    width: 40; height: 40
                    glyph: "users"
                    hint: Texts.revision >= 0 ? Texts.tr("staff_pool.action") : ""
                    onTapped: row.staffDrink()
                }
                VeltoGlyphTile {
                    objectName: visible ? "line-kitchen-" + row.lineKey : ""
                    visible: tools.oneRow
                    width: 40; height: 40
                    glyph: "printer"
                    hint: Texts.revision >= 0 ? Texts.tr("sell.kitchen_row_hint") : ""
                    hasLongPress: true
                    onTapped: row.printChit()
                    onLongPressed: row.kitchen()
                }
                VeltoGlyphTile {
                    objectName: visible ? "line-recipe-" + row.lineKey : ""
                    visible: row.recipeShows && tools.oneRow
                    width: 40; height: 40
                    glyph: "list"
                    hint: Texts.revision >= 0 ? Texts.tr("sell.send_recipe") : ""
                    onTapped: row.printRecipe()
                }
            }
            Row {
                spacing: tools.gap
                anchors.right: parent.right
                height: 40
                VeltoGlyphTile {
                    objectName: "line-edit-tool-" + row.lineKey
                    width: 40; height: 40
                    glyph: "edit"
                    hint: Texts.revision >= 0 ? Texts.tr("sell.edit_line") : ""
                    onTapped: row.edit()
                }
                VeltoGlyphTile {
                    objectName: "line-remove-" + row.lineKey
                    width: 40; height: 40
                    glyph: "trash"
                    glyphColor: Theme.danger
                    hint: Texts.revision >= 0 ? Texts.tr("order.remove_line") : ""
                    onTapped: row.remove()
                }
            }
            // The second row: each labelled tool an equal share.
            Row {
                id: secondRow
                visible: !tools.oneRow
                y: 48
                anchors.left: parent.left
                spacing: 8
                readonly property int count: 1 + (row.staffShows ? 1 : 0) + (row.recipeShows ? 1 : 0)
                readonly property real share: (tools.width - spacing * (count - 1)) / count
                VeltoButton {
                    objectName: visible ? "staff-drink-" + row.lineKey : ""
                    visible: row.staffShows && !tools.oneRow
                    width: secondRow.share
                    height: 40
                    variant: "secondary"
                    size: "dense"
                    glyph: "users"
                    label: Texts.revision >= 0 ? Texts.tr("sell.tool_staff") : ""
                    onClicked: row.staffDrink()
                }
                VeltoButton {
                    objectName: visible ? "line-kitchen-" + row.lineKey : ""
                    visible: !tools.oneRow
                    width: secondRow.share
                    height: 40
                    variant: "secondary"
                    size: "dense"
                    glyph: "printer"
                    label: Texts.revision >= 0 ? Texts.tr("sell.tool_kitchen") : ""
                    hasLongPress: true
                    onClicked: row.printChit()
                    onLongPressed: row.kitchen()
                }
                VeltoButton {
                    objectName: visible ? "line-recipe-" + row.lineKey : ""
                    visible: row.recipeShows && !tools.oneRow
                    width: secondRow.share
                    height: 40
                    variant: "secondary"
                    size: "dense"
                    glyph: "list"
                    label: Texts.revision >= 0 ? Texts.tr("sell.tool_recipe") : ""
                    onClicked: row.printRecipe()
                }
            }
        }
    }
}
