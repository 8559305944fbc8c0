import QtQuick
import Velto.DesignSystem
import Velto.Order

// The phone's stand-in for the cart panel: how many items and what they come to (a tap opens the
// cart), and the same main action as the panel.
Rectangle {
    id: bar
    required property CartNotifier cart
    required property var cta
    property string currency
    signal open()
    signal act()
    objectName: "sell-bar"
    height: 56
    color: Theme.chrome

    TapHandler { onTapped: bar.open() }
    Column {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.leftMargin: 16
        width: bar.width - 32 - button.width - 12
        Text {
            objectName: "sell-bar-count"
            width: parent.width
            text: Texts.revision >= 0 ? Texts.tr("order.items") + " · " + (bar.cart ? bar.cart.totals.itemCount : 0) : ""
            textFormat: Text.PlainText
            font: VeltoType.labelSm
            color: Theme.onChromeMuted
        }
        MoneyText {
            objectName: "sell-bar-total"
            x: VeltoLocale.rtl ? parent.width - width : 0
            minor: bar.cart ? bar.cart.totals.totalMinor : 0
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
        enabled: bar.cta.enabled === true
        onClicked: bar.act()
    }
}
