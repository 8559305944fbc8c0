import QtQuick
import Velto.DesignSystem
import Velto.Order

// The cart beside the menu (or in the phone's cart sheet): its title and count, its lines, the
// empty state, and its foot. Its density comes from its own width.
Rectangle {
    id: panel
    required property CartNotifier cart
    required property var cta
    property string currency
    property bool locked: false
    signal act()
    // A line tapped to be edited (`kind` "combo" for a combo line).
    signal editLine(string lineKey, string kind)
    readonly property string density: SellRules.density(width)
    readonly property int lineCount: cart ? cart.lines.count : 0
    objectName: "cart-panel"
    color: Theme.surface

    Rectangle {
        objectName: "cart-locked"
        visible: panel.locked
        z: 2
        width: parent.width
        height: visible ? 44 : 0
        color: Theme.warningSoft
        Text {
            anchors.verticalCenter: parent.verticalCenter
            x: 16
            width: parent.width - 32
            text: Texts.revision >= 0 ? Texts.tr("sell.cart_locked") : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: VeltoType.bodySm
            color: Theme.text
        }
    }
    Item {
        id: body
        anchors.fill: parent
        anchors.topMargin: panel.locked ? 44 : 0
        opacity: panel.locked ? 0.5 : 1
        enabled: !panel.locked

        Item {
            id: header
            width: parent.width
            height: 56
            Text {
                objectName: "cart-title"
                anchors.verticalCenter: parent.verticalCenter
                x: 16
                width: parent.width - 32 - count.width
                text: Texts.revision >= 0 ? Texts.tr("sell.order_title") : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: VeltoType.h3
                color: Theme.text
            }
            Text {
                id: count
                objectName: "cart-count"
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 16
                text: panel.cart ? String(panel.cart.totals.itemCount) : "0"
                textFormat: Text.PlainText
                font: VeltoType.numMd
                color: Theme.textSecondary
            }
            VeltoHairline { anchors.bottom: parent.bottom; width: parent.width }
        }
        Text {
            objectName: "cart-empty"
            visible: panel.lineCount === 0
            anchors.centerIn: parent
            text: Texts.revision >= 0 ? Texts.tr("order.cart_empty") : ""
            textFormat: Text.PlainText
            font: VeltoType.body
            color: Theme.textSecondary
        }
        ListView {
            id: lines
            objectName: "cart-lines"
            anchors.top: header.bottom
            anchors.bottom: footer.top
            width: parent.width
            clip: true
            model: panel.cart ? panel.cart.lines : null
            header: DealRows {
                width: lines.width
                cart: panel.cart
                currency: panel.currency
            }
            delegate: CartLineRow {
                width: lines.width
                currency: panel.currency
                density: panel.density
                onLess: panel.cart.setQtyOf(lineKey, Number(qty) - 1)
                onMore: panel.cart.setQtyOf(lineKey, Number(qty) + 1)
                onRemove: panel.cart.removeLine(lineKey)
                onEdit: panel.editLine(lineKey, line ? line.kind : "")
            }
        }
        CartFooter {
            id: footer
            visible: panel.lineCount > 0
            anchors.bottom: parent.bottom
            width: parent.width
            height: visible ? implicitHeight : 0
            cart: panel.cart
            cta: panel.cta
            currency: panel.currency
            onAct: panel.act()
            onPark: panel.cart.park()
        }
    }
}
