import QtQuick
import Velto.DesignSystem
import Velto.Order

// Above the cart's lines: a row for each deal applied (its discount, and a tile that takes it off),
// then a banner for each deal the cart qualifies for, best first, with the button that applies it.
// The lists are the core's, as the cart last read them.
Column {
    id: rows
    required property CartNotifier cart
    property string currency
    spacing: 8
    topPadding: visible ? 8 : 0
    bottomPadding: visible ? 8 : 0
    visible: cart !== null && (cart.appliedDeals.length > 0 || cart.dealSuggestions.length > 0)

    Repeater {
        model: rows.cart ? rows.cart.appliedDeals : []
        delegate: Item {
            required property var modelData
            objectName: "deal-applied-" + modelData.id
            x: 16
            width: rows.width - 32
            height: 40
            VeltoTag {
                id: badge
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                label: Texts.revision >= 0 ? Texts.tr("deal.badge") : ""
                tone: "success"
            }
            Text {
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: badge.right
                anchors.leftMargin: 8
                anchors.right: cut.left
                anchors.rightMargin: 8
                text: Texts.revision >= 0 ? Texts.tr("deal.applied").replace("{deal}", modelData.name) : ""
                textFormat: Text.PlainText
                elide: Text.ElideRight
                font: VeltoType.bodySm
                color: Theme.text
            }
            MoneyText {
                id: cut
                objectName: "deal-cut-" + modelData.id
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: off.left
                anchors.rightMargin: 8
                minor: -modelData.discountMinor
                currency: rows.currency
                font: VeltoType.money
                color: Theme.success
            }
            VeltoGlyphTile {
                id: off
                objectName: "deal-remove-" + modelData.id
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                size: "tool"
                glyph: "close"
                hint: Texts.revision >= 0 ? Texts.tr("deal.remove") : ""
                semanticLabel: hint
                onTapped: rows.cart.removeDeal(modelData.id)
            }
        }
    }
    Repeater {
        model: rows.cart ? rows.cart.dealSuggestions : []
        delegate: Rectangle {
            required property var modelData
            objectName: "deal-" + modelData.dealId
            x: 16
            width: rows.width - 32
            height: Math.max(56, texts.implicitHeight + 16)
            radius: 12
            color: Theme.successSoft
            VeltoGlyphIcon {
                id: check
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 12
                glyph: "checkCircle"; size: 20; width: 20; height: 20
                glyphColor: Theme.success
            }
            Column {
                id: texts
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: check.right
                anchors.leftMargin: 8
                anchors.right: apply.left
                anchors.rightMargin: 8
                Text {
                    width: parent.width
                    text: Texts.revision >= 0 ? Texts.tr("deal.qualifies").replace("{deal}", modelData.name) : ""
                    textFormat: Text.PlainText
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                    font: VeltoType.title
                    color: Theme.text
                }
                Text {
                    width: parent.width
                    text: Texts.revision >= 0
                          ? Texts.tr("deal.save").replace("{amount}", VeltoFormat.money(modelData.savingMinor, rows.currency, VeltoLocale.code, false))
                            + (modelData.times > 1 ? " · " + modelData.timesLabel : "")
                          : ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    font: VeltoType.bodySm
                    color: Theme.textSecondary
                }
            }
            VeltoButton {
                id: apply
                objectName: "deal-apply-" + modelData.dealId
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 8
                size: "compact"
                label: Texts.revision >= 0 ? Texts.tr("deal.apply") : ""
                onClicked: rows.cart.applyDeal(modelData.dealId)
            }
        }
    }
}
