import QtQuick
import Velto.DesignSystem

// Above the round being taken on a bill: what the bill already holds, round by round (each line
// tagged with its round and fire time, a voided one struck through), then the header of this round.
Column {
    id: section
    // The order notifier's `billOf` of the cart: {present, roundsText, rounds}.
    property var bill: ({})
    property string currency
    // The round being taken has no lines yet.
    property bool emptyRound: false
    objectName: "cart-on-the-bill"
    visible: bill.present === true
    height: visible ? implicitHeight : 0
    spacing: 4
    topPadding: 8
    bottomPadding: 8

    Item {
        width: section.width
        height: 32
        Text {
            anchors.left: parent.left
            anchors.leftMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 32 - rounds.width
            text: Texts.revision >= 0 ? Texts.tr("sell.on_the_bill") : ""
            textFormat: Text.PlainText
            elide: Text.ElideRight
            font: VeltoType.label
            color: Theme.textSecondary
        }
        Text {
            id: rounds
            objectName: "cart-on-the-bill-rounds"
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            text: section.bill.roundsText ?? ""
            textFormat: Text.PlainText
            font: VeltoType.labelSm
            color: Theme.textMuted
        }
    }
    Text {
        objectName: "cart-bill-pending"
        visible: (section.bill.rounds ?? []).length === 0
        x: 16
        width: section.width - 32
        text: Texts.revision >= 0 ? Texts.tr("tables.bill_pending") : ""
        textFormat: Text.PlainText
        font: VeltoType.bodySm
        color: Theme.textMuted
    }
    Repeater {
        model: section.bill.rounds ?? []
        delegate: Column {
            id: round
            required property var modelData
            width: section.width
            Repeater {
                model: round.modelData.lines
                delegate: Item {
                    id: row
                    required property var modelData
                    objectName: "cart-bill-line-" + modelData.id
                    width: section.width
                    height: 28
                    Text {
                        id: tag
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        width: Math.max(56, implicitWidth)
                        text: round.modelData.tag + (round.modelData.time !== "" ? " " + round.modelData.time : "")
                        textFormat: Text.PlainText
                        font: VeltoType.labelSm
                        color: Theme.textMuted
                    }
                    Text {
                        anchors.left: tag.right
                        anchors.leftMargin: 8
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - 16 - tag.width - 8 - 8 - amount.width - 16
                        text: row.modelData.title
                        textFormat: Text.PlainText
                        elide: Text.ElideRight
                        font.family: VeltoType.bodySm.family
                        font.pixelSize: VeltoType.bodySm.pixelSize
                        font.strikeout: row.modelData.voided
                        color: row.modelData.voided ? Theme.textMuted : Theme.text
                    }
                    MoneyText {
                        id: amount
                        anchors.right: parent.right
                        anchors.rightMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        minor: row.modelData.minor
                        currency: section.currency
                        font: VeltoType.money
                        color: row.modelData.voided ? Theme.textMuted : Theme.textSecondary
                    }
                }
            }
        }
    }
    VeltoHairline { width: section.width }
    Text {
        objectName: "cart-this-round"
        x: 16
        width: section.width - 32
        topPadding: 8
        text: Texts.revision >= 0 ? Texts.tr("sell.this_round") : ""
        textFormat: Text.PlainText
        font: VeltoType.label
        color: Theme.textSecondary
    }
    Text {
        visible: section.emptyRound
        x: 16
        width: section.width - 32
        text: Texts.revision >= 0 ? Texts.tr("order.cart_empty") : ""
        textFormat: Text.PlainText
        font: VeltoType.bodySm
        color: Theme.textMuted
    }
}
