import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// The cash received: "Exact" (the cash due, charged at once) and the core's quick amounts as
// tiles 64 high, in one line on a tablet (Exact 16 shares to each quick tile's 10), Exact across
// the width above them on a phone; then the tendered field and, on a phone when the change is
// final, the change (or the shortfall) beside it.
Column {
    id: root
    required property ChargeSheet sheet
    required property var tr
    property bool phone: false
    function money(minor) { return VeltoFormat.money(minor, sheet.currency, VeltoLocale.code, false) }
    spacing: 10

    component PresetTile: Item {
        id: tile
        property string value
        property string caption
        property bool selected: false
        property bool busy: false
        signal tapped()
        height: 64
        opacity: enabled ? 1 : 0.45
        Accessible.role: Accessible.Button
        Accessible.name: caption !== "" ? caption + " " + value : value
        Accessible.checkable: true
        Accessible.checked: selected
        TactileScale {
            anchors.fill: parent
            tappable: true
            enabled: tile.enabled && !tile.busy
            onTapped: tile.tapped()
            Rectangle {
                width: tile.width
                height: tile.height
                radius: 12
                color: tile.selected ? Theme.primary : Theme.surface
                border.width: tile.selected ? 0 : 1
                border.color: Theme.hairline
                VeltoSpinner { visible: tile.busy; anchors.centerIn: parent; size: 20 }
                // The caption and the amount side by side where both fit whole, else the amount
                // under the caption, both at the start side (a tablet's Exact in Arabic).
                readonly property bool stacked: tile.caption !== ""
                                                && captionText.implicitWidth + 8 + valueText.implicitWidth > tile.width - 32
                Text {
                    id: captionText
                    visible: !tile.busy && tile.caption !== ""
                    x: VeltoLocale.rtl ? parent.width - width - 16 : 16
                    y: parent.stacked ? 8 : (parent.height - height) / 2
                    text: tile.caption
                    font: VeltoType.title
                    color: tile.selected ? Theme.onPrimary : Theme.text
                    textFormat: Text.PlainText
                }
                Text {
                    id: valueText
                    objectName: "preset-value"
                    visible: !tile.busy
                    readonly property real room: tile.width - 32 - (tile.caption !== "" && !parent.stacked ? captionText.implicitWidth + 8 : 0)
                    x: tile.caption === "" ? (parent.width - width) / 2
                       : VeltoLocale.rtl === parent.stacked ? parent.width - width - 16 : 16
                    y: parent.stacked ? parent.height - height - 8 : (parent.height - height) / 2
                    width: Math.min(implicitWidth, room)
                    fontSizeMode: tile.caption !== "" ? Text.HorizontalFit : Text.FixedSize
                    minimumPixelSize: 10
                    elide: tile.caption !== "" ? Text.ElideNone : Text.ElideRight
                    text: tile.value
                    font: VeltoType.with(VeltoType.numLg, 18)
                    color: tile.selected ? Theme.onPrimary : Theme.text
                    textFormat: Text.PlainText
                }
            }
        }
    }

    VeltoSectionHeader { width: parent.width; title: root.tr("order.cash_received") }

    Item {
        id: tiles
        readonly property int quickCount: root.sheet.quickTenders.length
        readonly property real share: root.phone ? (width - 10 * Math.max(0, quickCount - 1)) / Math.max(1, quickCount) / 10
                                                 : (width - 10 * quickCount) / (16 + 10 * quickCount)
        width: parent.width
        height: root.phone && quickCount > 0 ? 64 + 10 + 64 : 64
        PresetTile {
            objectName: "charge-exact"
            x: VeltoLocale.rtl ? parent.width - width : 0
            width: root.phone ? parent.width : 16 * tiles.share
            caption: root.tr("order.exact")
            value: root.money(root.sheet.cashDueMinor)
            selected: root.sheet.exactSelected
            enabled: root.sheet.canChargeExact
            busy: root.sheet.placing
            onTapped: root.sheet.exact()
        }
        Repeater {
            model: tiles.quickCount
            delegate: PresetTile {
                required property int index
                readonly property var quick: root.sheet.quickTenders[index] ?? ({})
                readonly property real start: root.phone ? index * (10 * tiles.share + 10) : 16 * tiles.share + 10 + index * (10 * tiles.share + 10)
                objectName: "charge-quick-" + quick.label
                x: VeltoLocale.rtl ? tiles.width - start - width : start
                y: root.phone ? 74 : 0
                width: 10 * tiles.share
                value: VeltoFormat.ltr(quick.label ?? "")
                selected: root.sheet.tenderedMinor > 0 && root.sheet.tenderedMinor === quick.amount
                onTapped: root.sheet.quickTender(quick.amount)
            }
        }
    }

    Item {
        width: parent.width
        height: 64
        readonly property bool inline: root.phone && root.sheet.changeExact
        VeltoAmountField {
            id: tendered
            objectName: "charge-tendered"
            x: VeltoLocale.rtl ? parent.width - width : 0
            width: parent.inline ? parent.width - 16 - inlineReadout.width : parent.width
            height: 64
            focus: false
            currency: root.sheet.currency
            value: root.sheet.tenderedMinor > 0 ? root.sheet.tenderedMinor : undefined
            onAmountChanged: root.sheet.typeTendered(tendered.input.text)
            onSubmitted: root.sheet.charge()
        }
        Column {
            id: inlineReadout
            objectName: "charge-change"
            readonly property bool isShort: root.sheet.tenderedMinor > 0 && root.sheet.shortMinor > 0
            visible: parent.inline
            x: VeltoLocale.rtl ? 0 : parent.width - width
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(110, amountText.implicitWidth)
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignRight
                text: root.tr(inlineReadout.isShort ? "order.short_by" : "order.change").toUpperCase()
                font.family: VeltoType.label.family
                font.pixelSize: VeltoType.label.pixelSize
                font.weight: VeltoType.label.weight
                font.letterSpacing: 0.8
                color: Theme.textMuted
                textFormat: Text.PlainText
            }
            Text {
                id: amountText
                objectName: "charge-change-amount"
                width: parent.width
                horizontalAlignment: Text.AlignRight
                text: root.sheet.tenderedMinor > 0
                      ? VeltoFormat.groupAmount(inlineReadout.isShort ? root.sheet.shortMinor : root.sheet.changeMinor)
                      : "\u2014"
                font: VeltoType.moneyLg
                color: root.sheet.tenderedMinor <= 0 ? Theme.textMuted : inlineReadout.isShort ? Theme.danger : Theme.text
                textFormat: Text.PlainText
            }
        }
    }
}
