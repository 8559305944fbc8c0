import QtQuick
import Velto.DesignSystem
import Velto.Order

// One line of the cart: its name, what was chosen for it (size, add-ons, optional fields; a
// combo's picks with theirs), its note, the deal that cut it, its kitchen note, its quantity, its
// total with the deal's cut under it, and its tools (fewer, more, remove). On a
// narrow panel the tools go under the name, two rows in all.
Item {
    id: row
    required property string lineKey
    required property string name
    required property var qty
    required property var lineTotalMinor
    required property var line
    property string currency
    property string density: "full"
    signal less()
    signal more()
    signal remove()
    // A tap on the line's words: edit it in its sheet; a long press: its kitchen sheet. With
    // `editOnTap` the tap selects the line (or lets it go) instead, and the cart opens the editor of
    // the line it selected.
    signal edit()
    signal kitchen()
    property bool editOnTap: false
    property bool selected: false
    signal toggle()
    // The staff drink: `staffShows` offers it on this line (a charged walk-in cart's line the pool
    // takes); a marked line shows its badge and what is still charged. Both open the line's sheet.
    property bool staffShows: false
    signal staffDrink()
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
    // What was chosen for the line: its size (a plain item's), each add-on and each optional field.
    readonly property string detail: {
        if (!line)
            return ""
        const parts = []
        const size = isCombo ? "" : shownSize(line.sizeLabel)
        if (size !== "")
            parts.push(size)
        for (let i = 0; i < line.addons.length; ++i)
            parts.push(addonText(line.addons[i]))
        for (let i = 0; i < line.optionals.length; ++i)
            parts.push(line.optionals[i].name)
        return parts.join(" · ")
    }

    function trimmed(v) { return v === undefined || v === null ? "" : String(v).trim() }
    readonly property string note: line ? trimmed(line.notes) : ""
    readonly property real dealCut: line ? Number(line.dealCutMinor) : 0
    readonly property string dealName: line && dealCut > 0 ? trimmed(line.dealName) : ""

    readonly property bool oneRow: density === "full"
    // The x of a part `w` wide that sits at `ltrX` in a left-to-right layout, mirrored for Arabic.
    function at(ltrX, w) { return VeltoLocale.rtl ? row.width - ltrX - w : ltrX }
    objectName: "line-" + lineKey
    // Beyond the name and one line of detail: the detail's further lines, a combo's tag and picks,
    // the kitchen note and the staff badge.
    readonly property real extraHeight: (kitchenNote.visible ? kitchenNote.implicitHeight + words.spacing : 0)
        + (noteText.visible ? noteText.implicitHeight + words.spacing : 0)
        + (dealText.visible ? dealText.implicitHeight + words.spacing : 0)
        + (badge.visible ? badge.height + 4 : 0)
        + (detailText.visible && detailText.lineCount > 1 ? detailText.implicitHeight * (detailText.lineCount - 1) / detailText.lineCount : 0)
        + (combo.visible ? combo.implicitHeight + words.spacing : 0)
    implicitHeight: Math.max((oneRow ? 64 : 104) + extraHeight, staffPrice.visible ? staffPrice.y + staffPrice.height + 8 : 0,
                             cutText.visible ? cutText.y + cutText.height + 8 : 0)
    // The price column: the total, and the deal's cut under it.
    readonly property real priceWidth: Math.max(total.width, cutText.visible ? cutText.width : 0)

    Column {
        id: words
        x: row.at(16, width)
        y: 12
        width: row.width - 32 - (row.oneRow ? tools.width + 12 : 0) - row.priceWidth - 12
        spacing: 2
        // Found by the line's item (a drive knows the menu's ids, not the lines' keys).
        objectName: "line-edit-" + (row.line ? row.line.itemId : "")
        TapHandler {
            // A long press is not also a tap.
            property bool held: false
            onPressedChanged: if (pressed) held = false
            onLongPressed: { held = true; row.kitchen() }
            onTapped: {
                if (held)
                    return
                if (row.editOnTap)
                    row.toggle()
                else
                    row.edit()
            }
        }
        Text {
            objectName: "line-name-" + row.lineKey
            width: parent.width
            text: row.name
            textFormat: Text.PlainText
            font: VeltoType.title
            color: Theme.text
            elide: Text.ElideRight
        }
        // A combo: its tag, then one row per pick.
        Column {
            id: combo
            objectName: "line-combo-" + row.lineKey
            visible: row.isCombo
            width: parent.width
            spacing: 2
            VeltoTag {
                label: Texts.revision >= 0 ? Texts.tr("combo.badge") : ""
                tone: "accent"
            }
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
                        text: (Number(modelData.qty) >= 2 ? Number(modelData.qty) + "× " + modelData.name : modelData.name)
                              + (parent.size !== "" ? " · " + parent.size : "")
                              + (Number(modelData.surchargeMinor) > 0
                                 ? "  +" + VeltoFormat.money(Number(modelData.surchargeMinor), row.currency, VeltoLocale.code, false)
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
    // Beside the words, not in them: its tap is not also the words' tap (edit).
    StaffDrinkBadge {
        id: badge
        visible: row.staffMark !== null
        x: row.at(16, width)
        y: words.y + words.height + 4
        lineKey: row.lineKey
        onOpened: row.staffDrink()
    }
    MoneyText {
        id: total
        objectName: "line-total-" + row.lineKey
        x: row.at(row.width - 16 - width, width)
        y: 14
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
        x: row.at(row.width - 16 - width, width)
        y: total.y + total.height + 2
        minor: -row.dealCut
        currency: row.currency
        font: VeltoType.money
        color: Theme.success
    }
    // A staff drink's price: the normal total struck above, then free or the extras still charged.
    Column {
        id: staffPrice
        visible: row.staffMark !== null
        x: row.at(row.width - 16 - width, width)
        y: (cutText.visible ? cutText.y + cutText.height : total.y + total.height) + 2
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
    Row {
        id: tools
        objectName: "line-tools-" + row.lineKey
        spacing: 8
        x: row.at(row.oneRow ? row.width - 16 - row.priceWidth - 12 - width : 16, width)
        y: row.oneRow ? 12 : 56 + row.extraHeight
        VeltoGlyphTile {
            objectName: "line-less-" + row.lineKey
            width: 40; height: 40
            glyph: "minus"
            semanticLabel: Texts.revision >= 0 ? Texts.tr("order.remove_line") : ""
            onTapped: row.less()
        }
        Text {
            objectName: "line-qty-" + row.lineKey
            width: 28
            height: 40
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
            text: String(row.qty)
            textFormat: Text.PlainText
            font: VeltoType.numMd
            color: Theme.text
        }
        VeltoGlyphTile {
            objectName: "line-more-" + row.lineKey
            width: 40; height: 40
            glyph: "plus"
            onTapped: row.more()
        }
        VeltoGlyphTile {
            objectName: visible ? "staff-drink-" + row.lineKey : ""
            visible: row.staffShows && row.oneRow
            width: 40; height: 40
            glyph: "users"
            hint: Texts.revision >= 0 ? Texts.tr("staff_pool.action") : ""
            onTapped: row.staffDrink()
        }
        VeltoButton {
            objectName: visible ? "staff-drink-" + row.lineKey : ""
            visible: row.staffShows && !row.oneRow
            height: 40
            variant: "secondary"
            size: "dense"
            glyph: "users"
            label: Texts.revision >= 0 ? Texts.tr("sell.tool_staff") : ""
            onClicked: row.staffDrink()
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
    // The selected line is outlined in the highlight colour.
    Rectangle {
        objectName: "line-selected-" + row.lineKey
        visible: row.selected
        anchors.fill: parent
        anchors.margins: 4
        radius: 10
        color: "transparent"
        border.width: 2
        border.color: Theme.primary
    }
    VeltoHairline { anchors.bottom: parent.bottom; width: parent.width }
}
