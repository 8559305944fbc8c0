import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// The amount at the head of the charge: the caption ("TOTAL", or "SUBTOTAL" when the server adds
// the rest), the sale's total without the tip (34 on a phone, 44 on a tablet), and the detail line
// (staff drinks, the breakdown or the server's hint). Tinted with a border on a tablet.
Rectangle {
    id: root
    required property ChargeSheet sheet
    required property var tr
    property bool tinted: true
    readonly property int rev: Texts.revision
    implicitHeight: hero.implicitHeight + 32
    radius: 14
    color: tinted ? Theme.surfaceMuted : "transparent"
    border.width: tinted ? 1 : 0
    border.color: Theme.hairline
    Column {
        id: hero
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 4
        Text {
            objectName: "charge-caption"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: root.tr(root.sheet.dueLabelKey).toUpperCase()
            font.family: VeltoType.label.family
            font.pixelSize: VeltoType.label.pixelSize
            font.weight: VeltoType.label.weight
            font.letterSpacing: 0.8
            color: Theme.textMuted
            textFormat: Text.PlainText
        }
        Item {
            width: parent.width
            height: total.implicitHeight
            AnimatedMoneyText {
                id: total
                objectName: "charge-total"
                anchors.horizontalCenter: parent.horizontalCenter
                minor: root.sheet.totalMinor
                currency: root.sheet.currency
                font.family: VeltoType.moneyDisplay.family
                font.weight: VeltoType.moneyDisplay.weight
                font.pixelSize: root.tinted ? 44 : 34
                font.letterSpacing: -1
                color: Theme.text
            }
        }
        Text {
            objectName: "charge-hero-detail"
            visible: text !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            text: root.rev >= 0 ? root.sheet.heroDetail : ""
            font: VeltoType.bodySm
            color: Theme.textMuted
            textFormat: Text.PlainText
        }
    }
}
