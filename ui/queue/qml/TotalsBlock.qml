import QtQuick
import Velto.DesignSystem

// The figures under an order's lines: one row per [label, amount text] pair, then the total in a
// tinted box.
VeltoCard {
    id: block
    objectName: "order-totals"
    // [{label, amount}] with the amount already formatted.
    property var rows: []
    property real total: 0
    property string totalLabel: ""
    property string currency: ""
    spacing: 6

    Repeater {
        model: block.rows
        Item {
            required property var modelData
            required property int index
            objectName: "order-totals-row-" + index
            width: parent ? parent.width : 0
            height: Math.max(label.implicitHeight, value.implicitHeight)
            Text {
                id: label
                anchors.left: parent.left
                width: parent.width - value.width - 12
                text: parent.modelData.label
                textFormat: Text.PlainText
                font: VeltoType.bodySm
                color: Theme.textSecondary
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                id: value
                anchors.right: parent.right
                text: parent.modelData.amount
                font: VeltoType.with(VeltoType.bodySm, VeltoType.bodySm.pixelSize, Font.DemiBold)
                color: Theme.text
            }
        }
    }
    Rectangle {
        objectName: "order-totals-total"
        width: parent ? parent.width : 0
        height: Math.max(totalLabelText.implicitHeight, totalMoney.implicitHeight) + 24
        radius: 10
        color: Theme.surfaceMuted
        Text {
            id: totalLabelText
            anchors.left: parent.left
            anchors.leftMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - totalMoney.width - 36
            text: block.totalLabel
            textFormat: Text.PlainText
            font: VeltoType.with(VeltoType.body, VeltoType.body.pixelSize, Font.Bold)
            color: Theme.text
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        MoneyText {
            id: totalMoney
            anchors.right: parent.right
            anchors.rightMargin: 12
            anchors.verticalCenter: parent.verticalCenter
            minor: block.total
            currency: block.currency
            font: VeltoType.with(VeltoType.moneyMd, VeltoType.moneyMd.pixelSize, Font.Black)
            color: Theme.text
        }
    }
}
