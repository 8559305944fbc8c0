import QtQuick
import Velto.DesignSystem
import Velto.Order

// The phone's stand-in for the cart panel: how many items and what they come to (a tap opens the
// cart), and the same main action as the panel. Nothing shows while the cart is empty. Above the
// bar, why the action cannot run: the open-till notice when a till is missing, else the reason.
// Firing a round shows the round's subtotal; a charge its amount.
Column {
    id: bar
    required property CartNotifier cart
    required property var cta
    property string currency
    signal open()
    signal act()
    signal openTill()
    // The sell screen's cart anchors: the bar's cart icon is where added items fly on a phone.
    property CartAnchors cartAnchors: null
    objectName: "sell-bar"
    readonly property int count: cart ? cart.totals.itemCount : 0
    readonly property bool shows: count >= 1
    readonly property bool needsTill: cta.needsTill === true
    readonly property bool hasReason: cta.enabled !== true && cta.reason !== undefined && cta.reason !== null
    visible: shows
    height: shows ? implicitHeight : 0
    spacing: 0

    Item {
        objectName: "sell-bar-why"
        visible: bar.needsTill || bar.hasReason
        width: bar.width
        height: visible ? (bar.needsTill ? notice.height : reason.implicitHeight) + 16 : 0
        SellNoTillNotice {
            id: notice
            visible: bar.needsTill
            x: 16
            y: 8
            width: parent.width - 32
            height: visible ? implicitHeight : 0
            reason: bar.needsTill && bar.cta.reason ? bar.cta.reason : ""
            onTapped: bar.openTill()
        }
        Text {
            id: reason
            objectName: "sell-bar-reason"
            visible: !bar.needsTill && bar.hasReason
            x: 16
            y: 8
            width: parent.width - 32
            text: Texts.revision >= 0 && visible ? Texts.tr(bar.cta.reason) : ""
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font: VeltoType.bodySm
            color: Theme.warning
        }
    }
    Rectangle {
        width: bar.width
        height: 56
        color: Theme.chrome

        TapHandler { onTapped: bar.open() }
        CartAnchorPad {
            id: pad
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 16
            isBar: true
            color: Theme.onChromeMuted
            anchorsOf: bar.cartAnchors
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: pad.right
            anchors.leftMargin: 12
            width: bar.width - 32 - pad.width - 12 - button.width - 12
            Text {
                objectName: "sell-bar-count"
                width: parent.width
                text: Texts.revision >= 0 ? Texts.tr("order.items") + " · " + bar.count : ""
                textFormat: Text.PlainText
                font: VeltoType.labelSm
                color: Theme.onChromeMuted
            }
            MoneyText {
                objectName: "sell-bar-total"
                x: VeltoLocale.rtl ? parent.width - width : 0
                minor: !bar.cart ? 0 : bar.cta.isFire === true ? bar.cart.totals.subtotalMinor
                                                               : (bar.cta.amountMinor ?? bar.cart.totals.totalMinor)
                currency: bar.currency
                font: VeltoType.moneyMd
                color: Theme.onChrome
            }
        }
        VeltoButton {
            id: button
            objectName: "sell-bar-cta"
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: 8
            size: "compact"
            label: Texts.revision >= 0 && bar.cta.labelKey ? Texts.tr(bar.cta.labelKey) : ""
            hint: Texts.revision >= 0 && bar.hasReason && !bar.needsTill ? Texts.tr(bar.cta.reason) : ""
            enabled: bar.cta.enabled === true
            onClicked: bar.act()
        }
    }
}
