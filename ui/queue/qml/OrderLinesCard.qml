import QtQuick
import Velto.DesignSystem

// The lines of a bill or an online order: the quantity, the name with its size and add-ons under
// it, the line's amount; a voided line struck through and faint. No lines: "order.cart_empty".
VeltoCard {
    id: card
    objectName: "order-lines"
    property var lines: []
    property string currency: ""
    spacing: 10
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }

    Text {
        width: parent.width
        text: card.tr("order.items")
        font.family: VeltoType.labelSm.family
        font.pixelSize: VeltoType.labelSm.pixelSize
        font.weight: VeltoType.labelSm.weight
        font.capitalization: Font.AllUppercase
        color: Theme.textSecondary
        horizontalAlignment: Text.AlignLeft
    }
    Text {
        objectName: "order-lines-empty"
        visible: card.lines.length === 0
        width: parent.width
        text: card.tr("order.cart_empty")
        font: VeltoType.bodySm
        color: Theme.textMuted
        horizontalAlignment: Text.AlignLeft
    }
    Repeater {
        model: card.lines
        Item {
            id: line
            required property var modelData
            required property int index
            readonly property var parts: {
                const out = []
                if (modelData.sizeLabel !== undefined && modelData.sizeLabel !== null && modelData.sizeLabel !== "")
                    out.push(modelData.sizeLabel)
                for (const m of modelData.modifiers)
                    out.push(m)
                return out
            }
            objectName: "order-line-" + index
            width: parent ? parent.width : 0
            height: Math.max(28, texts.implicitHeight)
            Rectangle {
                id: badge
                anchors.left: parent.left
                width: 36
                height: 28
                radius: 8
                color: Theme.surfaceMuted
                Text {
                    anchors.centerIn: parent
                    text: VeltoFormat.quantity(line.modelData.qty)
                    font: VeltoType.with(VeltoType.bodySm, VeltoType.bodySm.pixelSize, Font.Bold)
                    color: Theme.text
                }
            }
            Column {
                id: texts
                anchors.left: badge.right
                anchors.leftMargin: 10
                width: line.width - badge.width - amount.width - 20
                spacing: 2
                Text {
                    width: parent.width
                    text: line.modelData.name
                    textFormat: Text.PlainText
                    font.family: VeltoType.body.family
                    font.pixelSize: VeltoType.body.pixelSize
                    font.weight: Font.DemiBold
                    font.strikeout: line.modelData.voided
                    color: line.modelData.voided ? Theme.textMuted : Theme.text
                    wrapMode: Text.Wrap
                    horizontalAlignment: Text.AlignLeft
                }
                Text {
                    objectName: "order-line-parts"
                    visible: line.parts.length > 0
                    width: parent.width
                    text: line.parts.join(" \u00B7 ")
                    textFormat: Text.PlainText
                    font.family: VeltoType.label.family
                    font.pixelSize: VeltoType.label.pixelSize
                    font.strikeout: line.modelData.voided
                    color: Theme.textSecondary
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
            }
            MoneyText {
                id: amount
                anchors.right: parent.right
                minor: line.modelData.lineTotalMinor
                currency: card.currency
                font: VeltoType.numMd
                color: line.modelData.voided ? Theme.textMuted : Theme.text
                struck: line.modelData.voided
            }
        }
    }
}
