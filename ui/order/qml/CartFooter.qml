import QtQuick
import Velto.DesignSystem
import Velto.Order

// The cart's foot: subtotal and total as the core sums them, why a charge cannot run, and the one
// main action (fire or charge), with the park button beside a charge.
Column {
    id: foot
    required property CartNotifier cart
    required property var cta
    property string currency
    signal act()
    signal park()
    readonly property bool canPark: cta.isFire === false
    spacing: 8
    padding: 16

    Row {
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
    Row {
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
    Text {
        objectName: "cart-reason"
        visible: foot.cta.reason !== undefined && foot.cta.reason !== null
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
            glyph: "bag"
            hint: Texts.revision >= 0 ? Texts.tr("sell.park") : ""
            label: ""
            onClicked: foot.park()
        }
        VeltoButton {
            objectName: "cart-cta"
            width: parent.width - (parkButton.visible ? parkButton.width + parent.spacing : 0)
            size: "bar"
            label: Texts.revision >= 0 && foot.cta.labelKey ? Texts.tr(foot.cta.labelKey) : ""
            enabled: foot.cta.enabled === true
            onClicked: foot.act()
        }
    }
}
