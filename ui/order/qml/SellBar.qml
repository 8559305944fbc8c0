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
    property CartFlightTargets cartAnchors: null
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

        // The bar opens the cart wherever its main action is not.
        TapHandler {
            onTapped: {
                Haptics.selection()
                bar.open()
            }
        }
        CartAnchorPad {
            id: pad
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 16
            isBar: true
            color: Theme.onChromeMuted
            anchorsOf: bar.cartAnchors
        }
        // Between the icon and the button: the chevron, how many items (popping as the count
        // rises) and what they come to.
        Item {
            id: opener
            objectName: "sell-bar-open"
            anchors.left: pad.right
            anchors.leftMargin: 12
            anchors.right: button.left
            anchors.rightMargin: 12
            height: parent.height
            Row {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width
                spacing: 8
                VeltoIcon {
                    id: chevron
                    objectName: "sell-bar-chevron"
                    anchors.verticalCenter: parent.verticalCenter
                    name: "chevron.up"
                    size: 18
                    color: Theme.onChromeMuted
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - chevron.width - parent.spacing
                    Nudge {
                        id: pop
                        objectName: "sell-bar-count-pop"
                        kind: "pop"
                        trigger: bar.count
                        width: Math.min(countText.implicitWidth, parent.width)
                        height: countText.implicitHeight
                        x: VeltoLocale.rtl ? parent.width - width : 0
                        Text {
                            id: countText
                            objectName: "sell-bar-count"
                            width: pop.width
                            text: Texts.revision >= 0 ? Texts.counted("order.item_count", bar.count) : ""
                            textFormat: Text.PlainText
                            elide: Text.ElideRight
                            maximumLineCount: 1
                            font: VeltoType.title
                            color: Theme.onChrome
                        }
                    }
                    AnimatedMoneyText {
                        id: total
                        objectName: "sell-bar-total"
                        x: VeltoLocale.rtl ? parent.width - width : 0
                        minor: !bar.cart ? 0 : bar.cta.isFire === true ? bar.cart.totals.subtotalMinor
                                                                       : (bar.cta.amountMinor ?? bar.cart.totals.totalMinor)
                        currency: bar.currency
                        font: VeltoType.moneyMd
                        color: Theme.onChrome
                    }
                }
            }
        }
        VeltoButton {
            id: button
            objectName: "sell-bar-cta"
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: 8
            // What the cart comes to stays whole: a long label gives way.
            width: Math.min(implicitWidth, parent.width - 8 - pad.anchors.leftMargin - pad.width - opener.anchors.leftMargin
                            - chevron.width - 8 - total.implicitWidth - opener.anchors.rightMargin)
            size: "compact"
            glyph: bar.cta.isFire === true ? "flame" : "wallet"
            label: Texts.revision >= 0 && bar.cta.labelKey ? Texts.tr(bar.cta.labelKey) : ""
            hint: Texts.revision >= 0 && bar.hasReason && !bar.needsTill ? Texts.tr(bar.cta.reason) : ""
            enabled: bar.cta.enabled === true
            busy: bar.cart !== null && bar.cart.isBusy
            onClicked: bar.act()
        }
    }
}
