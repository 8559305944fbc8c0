import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// A tablet's cash readout beside the sections: the cash received, a hairline, then the change (or
// what is still short) in the display size; "—" while nothing is tendered. It shows the change
// whether or not the figure is final.
Rectangle {
    id: root
    objectName: "charge-readout"
    required property ChargeSheet sheet
    required property var tr
    readonly property bool tendered: sheet.tenderedMinor > 0
    readonly property bool isShort: tendered && sheet.shortMinor > 0
    function caption(key) { return tr(key).toUpperCase() }
    implicitHeight: lines.implicitHeight + 32
    radius: 14
    color: Theme.surface
    border.width: 1
    border.color: Theme.hairline

    component Caption: Text {
        font.family: VeltoType.label.family
        font.pixelSize: VeltoType.label.pixelSize
        font.weight: VeltoType.label.weight
        font.letterSpacing: 0.8
        color: Theme.textMuted
        textFormat: Text.PlainText
    }

    Column {
        id: lines
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12
        Item {
            width: parent.width
            height: Math.max(receivedCaption.height, receivedAmount.height)
            Caption {
                id: receivedCaption
                x: VeltoLocale.rtl ? parent.width - width : 0
                anchors.verticalCenter: parent.verticalCenter
                text: root.caption("order.cash_received")
            }
            // The amounts are made once cash is tendered.
            Item {
                id: receivedAmount
                objectName: "charge-readout-received"
                anchors.verticalCenter: parent.verticalCenter
                x: VeltoLocale.rtl ? 0 : parent.width - width
                width: root.tendered ? receivedMoney.implicitWidth : receivedDash.implicitWidth
                height: root.tendered ? receivedMoney.implicitHeight : receivedDash.implicitHeight
                VeltoKeptPart {
                    id: receivedMoney
                    wanted: root.tendered
                    sourceComponent: AnimatedMoneyText {
                        minor: root.sheet.tenderedMinor
                        currency: root.sheet.currency
                        font: VeltoType.moneyMd
                        color: Theme.text
                    }
                }
                Text { id: receivedDash; visible: !root.tendered; text: "\u2014"; font: VeltoType.moneyMd; color: Theme.textMuted }
            }
        }
        VeltoHairline { width: parent.width; subtle: true }
        Item {
            width: parent.width
            height: Math.max(changeCaption.height, changeAmount.height)
            Caption {
                id: changeCaption
                objectName: "charge-readout-caption"
                x: VeltoLocale.rtl ? parent.width - width : 0
                anchors.verticalCenter: parent.verticalCenter
                text: root.caption(root.isShort ? "order.short_by" : "order.change")
            }
            Item {
                id: changeAmount
                objectName: "charge-readout-change"
                readonly property real shownMinor: root.isShort ? root.sheet.shortMinor : root.sheet.changeMinor
                anchors.verticalCenter: parent.verticalCenter
                x: VeltoLocale.rtl ? 0 : parent.width - width
                width: root.tendered ? changeMoney.implicitWidth : changeDash.implicitWidth
                height: root.tendered ? changeMoney.implicitHeight : changeDash.implicitHeight
                VeltoKeptPart {
                    id: changeMoney
                    wanted: root.tendered
                    sourceComponent: AnimatedMoneyText {
                        minor: changeAmount.shownMinor
                        currency: root.sheet.currency
                        font: VeltoType.moneyDisplay
                        color: root.isShort ? Theme.danger : Theme.success
                    }
                }
                Text { id: changeDash; visible: !root.tendered; text: "\u2014"; font: VeltoType.moneyDisplay; color: Theme.textMuted }
            }
        }
    }
}
