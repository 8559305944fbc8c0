import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Order

// The cart's foot: pickup or dine in (a charged cart), the notes' tiles and the whole cart's kitchen chit, subtotal and total as the
// core sums them, why a charge cannot run, and the one main action (fire or charge), with the park
// button beside a charge.
Column {
    id: foot
    required property CartNotifier cart
    required property var cta
    property string currency
    signal act()
    signal park()
    signal openTill()
    // The cart's notes and chits (none: no tools row).
    property CartNotesNotifier notes: null
    signal editNote(string kind)
    readonly property bool canPark: cta.isFire === false
    // The cart's dine-in flag: its toggle shows above the tools while the cart is charged.
    property DineInNotifier dineIn: null
    property bool glyphsOnly: false
    // How many lines the cart holds: the whole cart's kitchen button says it.
    property int lineCount: 0
    readonly property bool busy: cart !== null && cart.isBusy
    spacing: 8
    padding: 16

    CartModeToggle {
        visible: foot.cta.isFire === false && foot.dineIn !== null
        width: foot.width - 32
        height: visible ? implicitHeight : 0
        flag: foot.dineIn
        glyphsOnly: foot.glyphsOnly
    }

    Row {
        objectName: "cart-tools"
        visible: foot.notes !== null
        width: foot.width - 32
        spacing: 8
        Repeater {
            model: [
                { kind: "order", title: "sell.note_title", glyph: "note" },
                { kind: "kitchen", title: "sell.kitchen_cart_note_field", glyph: "chef" }
            ]
            delegate: VeltoGlyphTile {
                required property var modelData
                readonly property var note: foot.notes ? (modelData.kind === "order" ? foot.notes.orderNote : foot.notes.kitchenNote) : null
                readonly property bool set: note !== undefined && note !== null && String(note) !== ""
                objectName: "cart-tool-" + modelData.kind + "-note"
                width: 40; height: 40
                glyph: modelData.glyph
                enabled: foot.notes !== null && !foot.notes.printing
                fill: set ? Theme.primarySoft : Theme.surfaceMuted
                glyphColor: set ? Theme.primary : Theme.textSecondary
                hint: Texts.revision >= 0 ? Texts.tr(modelData.title) : ""
                semanticLabel: hint + (set ? ": " + String(note) : "")
                onTapped: foot.editNote(modelData.kind)
            }
        }
        VeltoButton {
            id: kitchenButton
            objectName: "cart-kitchen-chit"
            width: parent.width - 96
            variant: "secondary"
            glyph: "printer"
            readonly property string word: Texts.revision >= 0 ? Texts.tr("sell.kitchen_cart_button") : ""
            // The line count trails the label; with glyphs only the label goes into the hold hint.
            label: foot.glyphsOnly ? "" : word
            hint: foot.glyphsOnly ? word + " (" + VeltoFormat.ltr(String(foot.lineCount)) + ")" : ""
            trailing: Component {
                Text {
                    objectName: "cart-kitchen-chit-count"
                    text: VeltoFormat.ltr(String(foot.lineCount))
                    textFormat: Text.PlainText
                    font: VeltoType.num
                    opacity: foot.glyphsOnly ? 1 : 0.7
                }
            }
            enabled: foot.notes !== null && !foot.notes.printing
            // A tap prints the whole cart's chit; a long press shows it first.
            hasLongPress: true
            onClicked: foot.notes.printWhole()
            onLongPressed: foot.notes.previewWhole()
        }
    }
    // Firing a round: the round's own total and, on a bill, the bill so far with it.
    property var bill: ({})
    readonly property bool billShown: cta.isFire === true && bill.present === true
    BillSoFarNotifier {
        id: soFar
        order: foot.billShown ? foot.order : null
        tableId: foot.cart ? foot.cart.tableId : null
        ticketSubtotal: foot.bill.subtotalMinor ?? 0
        roundSubtotal: foot.cart ? foot.cart.totals.subtotalMinor : 0
    }
    property OrderNotifier order: null
    Row {
        objectName: "cart-round-total-row"
        visible: foot.cta.isFire === true
        width: foot.width - 32
        Text {
            width: parent.width - roundTotal.width
            text: Texts.revision >= 0 ? Texts.tr("sell.round_total") : ""
            textFormat: Text.PlainText
            font: VeltoType.title
            color: Theme.text
        }
        MoneyText {
            id: roundTotal
            objectName: "cart-round-total"
            minor: foot.cart ? foot.cart.totals.subtotalMinor : 0
            currency: foot.currency
            font: VeltoType.moneyMd
        }
    }
    Row {
        objectName: "cart-bill-so-far-row"
        visible: foot.billShown
        width: foot.width - 32
        Text {
            width: parent.width - billSoFar.width
            text: Texts.revision >= 0 ? Texts.tr("sell.bill_so_far") : ""
            textFormat: Text.PlainText
            font: VeltoType.bodySm
            color: Theme.textSecondary
        }
        MoneyText {
            id: billSoFar
            objectName: "cart-bill-so-far"
            minor: soFar.value
            currency: foot.currency
            font: VeltoType.money
            color: Theme.textSecondary
        }
    }
    Row {
        visible: foot.cta.isFire !== true
        width: foot.width - 32
        Text {
            width: parent.width - subtotal.width
            text: Texts.revision >= 0 ? Texts.tr("order.subtotal") : ""
            textFormat: Text.PlainText
            font: VeltoType.body
            color: Theme.textSecondary
        }
        MoneyText {
            id: subtotal
            objectName: "cart-subtotal"
            minor: foot.cart ? foot.cart.totals.subtotalMinor : 0
            currency: foot.currency
            font: VeltoType.moneyMd
            color: Theme.textSecondary
        }
    }
    // A discount on the cart: its short word (a rate, a preset's name) and what it takes off.
    CartDiscountShortNotifier {
        id: discountShort
        order: foot.cta.isFire !== true ? foot.order : null
        tableId: foot.cart ? foot.cart.tableId : null
        discountMinor: foot.cart ? foot.cart.totals.discountMinor : 0
    }
    Row {
        objectName: "cart-discount-row"
        visible: foot.cta.isFire !== true && foot.cart !== null && foot.cart.totals.discountMinor > 0
        width: foot.width - 32
        Text {
            objectName: "cart-discount-label"
            width: parent.width - discount.width
            text: Texts.revision >= 0
                  ? Texts.tr("sell.discount") + (discountShort.label !== "" ? " · " + discountShort.label : "") : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: VeltoType.body
            color: Theme.textSecondary
        }
        MoneyText {
            id: discount
            objectName: "cart-discount"
            minor: foot.cart ? -foot.cart.totals.discountMinor : 0
            currency: foot.currency
            font: VeltoType.moneyMd
            color: Theme.success
        }
    }
    Row {
        visible: foot.cta.isFire !== true
        width: foot.width - 32
        Text {
            width: parent.width - total.width
            text: Texts.revision >= 0 ? Texts.tr("order.total") : ""
            textFormat: Text.PlainText
            font: VeltoType.title
            color: Theme.text
        }
        MoneyText {
            id: total
            objectName: "cart-total"
            minor: foot.cart ? foot.cart.totals.totalMinor : 0
            currency: foot.currency
            font: VeltoType.moneyLg
        }
    }
    // No till of the user's own: the notice opens the open-till page.
    SellNoTillNotice {
        visible: foot.cta.needsTill === true
        width: foot.width - 32
        height: visible ? implicitHeight : 0
        reason: visible && foot.cta.reason ? foot.cta.reason : ""
        onTapped: foot.openTill()
    }
    Text {
        objectName: "cart-reason"
        visible: foot.cta.needsTill !== true && foot.cta.reason !== undefined && foot.cta.reason !== null
        width: foot.width - 32
        text: Texts.revision >= 0 && visible ? Texts.tr(foot.cta.reason) : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: VeltoType.bodySm
        color: Theme.warning
    }
    Row {
        width: foot.width - 32
        spacing: 8
        VeltoButton {
            id: parkButton
            objectName: "cart-park"
            visible: foot.canPark
            size: "bar"
            variant: "secondary"
            glyph: "pause"
            hint: Texts.revision >= 0 ? Texts.tr("drafts.hold") : ""
            // With glyphs only the tile leaves the charge bar its room for the amount.
            label: Texts.revision >= 0 && !foot.glyphsOnly ? Texts.tr("sell.park") : ""
            onClicked: foot.park()
        }
        // A fire says how many items go ("Fire · 3 items"); a charge is the money bar with the
        // amount it takes.
        Loader {
            id: ctaLoader
            width: parent.width - (parkButton.visible ? parkButton.width + parent.spacing : 0)
            height: item ? item.implicitHeight : 0
            sourceComponent: foot.cta.isFire === true ? fireButton : chargeBar
        }
    }
    Component {
        id: fireButton
        VeltoButton {
            objectName: "cart-cta"
            width: ctaLoader.width
            size: "bar"
            glyph: "flame"
            label: Texts.revision >= 0 && foot.cta.labelKey
                   ? Texts.tr(foot.cta.labelKey) + " · " + Texts.counted("order.item_count", foot.cta.count ?? 0) : ""
            enabled: foot.cta.enabled === true
            busy: foot.busy
            onClicked: foot.act()
        }
    }
    Component {
        id: chargeBar
        VeltoMoneyBar {
            objectName: "cart-cta"
            width: ctaLoader.width
            size: "bar"
            label: Texts.revision >= 0 && foot.cta.labelKey ? Texts.tr(foot.cta.labelKey) : ""
            minor: foot.cta.amountMinor ?? (foot.cart ? foot.cart.totals.totalMinor : 0)
            currency: foot.currency
            enabled: foot.cta.enabled === true
            busy: foot.busy
            onTapped: foot.act()
        }
    }
    // When the cart was started, in the core's time of day.
    Text {
        objectName: "cart-started-at"
        readonly property var stamp: foot.cart ? foot.cart.meta.startedAt : undefined
        readonly property string time: foot.order !== null && stamp !== undefined && stamp !== null && String(stamp) !== ""
                                       ? foot.order.timeOf(String(stamp)) : ""
        visible: time !== ""
        width: foot.width - 32
        horizontalAlignment: Text.AlignHCenter
        text: Texts.revision >= 0 && visible ? Texts.tr("sell.cart_started_at") + " " + time : ""
        textFormat: Text.PlainText
        font: VeltoType.labelSm
        color: Theme.textMuted
    }
}
