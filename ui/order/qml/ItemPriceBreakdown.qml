import QtQuick
import Velto.DesignSystem

// The price breakdown card: the base price, the size's change and each priced row (signed), a
// hairline, then the price of one and of the quantity.
Rectangle {
    id: root
    property var rows: []
    property string currency
    height: column.height + 24
    radius: 12
    color: Theme.surface
    border.width: 1
    border.color: Theme.hairline

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24
        spacing: 6
        Text {
            text: Texts.revision >= 0 ? Texts.tr("order.price_breakdown") : ""
            textFormat: Text.PlainText
            font: VeltoType.label
            color: Theme.text
        }
        Repeater {
            model: root.rows
            delegate: Column {
                required property var modelData
                width: column.width
                spacing: 6
                Rectangle { visible: modelData.ruleBefore; width: parent.width; height: 1; color: Theme.hairline }
                Item {
                    width: parent.width
                    height: Math.max(label.height, money.height)
                    Text {
                        id: label
                        anchors.left: parent.left
                        width: parent.width - money.width - 8
                        text: modelData.label
                        textFormat: Text.PlainText
                        font: modelData.strong ? VeltoType.label : VeltoType.bodySm
                        color: Theme.text
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    MoneyText {
                        id: money
                        anchors.right: parent.right
                        minor: modelData.amount
                        currency: root.currency
                        signed_: modelData.signed
                        color: Theme.text
                    }
                }
            }
        }
    }
}
