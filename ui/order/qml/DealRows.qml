import QtQuick
import Velto.DesignSystem
import Velto.Order

// Above the cart's lines: a row for each deal applied (its discount, and a tile that takes it off),
// then a banner for each deal the cart qualifies for, best first, with the button that applies it.
// The lists are the core's, as the cart last read them.
//
// In a narrow cart column a row wraps before it cuts: the applied discount goes under the deal's
// name, and the apply button under the banner's texts, whenever the texts would not fit beside
// them whole. A text that still does not fit ends with an ellipsis and offers itself on a hold.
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
            id: applied
            required property var modelData
            objectName: "deal-applied-" + modelData.id
            // The discount shares the name's line while both fit there.
            readonly property bool stacked: name.implicitWidth + 8 + cut.implicitWidth > middle.width + 0.5
            x: 16
            width: rows.width - 32
            height: Math.max(40, off.height, middle.height + 8)
            VeltoTag {
                id: badge
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                label: Texts.revision >= 0 ? Texts.tr("deal.badge") : ""
                tone: "success"
            }
            Item {
                id: middle
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: badge.right
                anchors.leftMargin: 8
                anchors.right: off.left
                anchors.rightMargin: 8
                height: applied.stacked ? name.height + 2 + cut.implicitHeight : Math.max(name.height, cut.implicitHeight)
                VeltoClippedText {
                    id: name
                    objectName: "deal-applied-name-" + applied.modelData.id
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    width: applied.stacked ? parent.width : Math.max(0, parent.width - cut.implicitWidth - 8)
                    text: Texts.revision >= 0 ? Texts.tr("deal.applied").replace("{deal}", applied.modelData.name) : ""
                    // A deal's long name takes a second line before it is cut.
                    maximumLineCount: 2
                    font: VeltoType.bodySm
                    color: Theme.text
                }
                MoneyText {
                    id: cut
                    objectName: "deal-cut-" + applied.modelData.id
                    anchors.right: parent.right
                    anchors.verticalCenter: parent.verticalCenter
                    width: implicitWidth
                    height: implicitHeight
                    minor: -applied.modelData.discountMinor
                    currency: rows.currency
                    font: VeltoType.money
                    color: Theme.success
                }
                states: State {
                    when: applied.stacked
                    AnchorChanges {
                        target: name
                        anchors.verticalCenter: undefined
                        anchors.top: middle.top
                    }
                    AnchorChanges {
                        target: cut
                        anchors.verticalCenter: undefined
                        anchors.right: undefined
                        anchors.top: name.bottom
                        anchors.left: middle.left
                    }
                    PropertyChanges { target: cut; anchors.topMargin: 2 }
                }
            }
            VeltoGlyphTile {
                id: off
                objectName: "deal-remove-" + applied.modelData.id
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                size: "compact"
                glyph: "close"
                hint: Texts.revision >= 0 ? Texts.tr("deal.remove") : ""
                semanticLabel: hint
                onTapped: rows.cart.removeDeal(applied.modelData.id)
            }
        }
    }
    Repeater {
        model: rows.cart ? rows.cart.dealSuggestions : []
        delegate: Rectangle {
            id: banner
            required property var modelData
            objectName: "deal-" + modelData.dealId
            // The apply button stays beside the texts while the title fits there in its two lines
            // and the saving in its one; otherwise it goes under them.
            readonly property real besideWidth: width - 12 - check.width - 8 - 8 - apply.width - 8
            readonly property bool stacked: titleBeside.truncated || saving.implicitWidth > besideWidth + 0.5
            x: 16
            width: rows.width - 32
            height: stacked ? 10 + texts.implicitHeight + 8 + apply.height + 8
                            : Math.max(56, texts.implicitHeight + 16)
            radius: 12
            color: Theme.successSoft
            // The title as it would lay out beside the button, to tell whether it fits there.
            Text {
                id: titleBeside
                visible: false
                width: Math.max(0, banner.besideWidth)
                text: title.text
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                maximumLineCount: 2
                elide: Text.ElideRight
                font: title.font
            }
            VeltoGlyphIcon {
                id: check
                anchors.verticalCenter: texts.verticalCenter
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
                VeltoClippedText {
                    id: title
                    objectName: "deal-title-" + banner.modelData.dealId
                    width: parent.width
                    text: Texts.revision >= 0 ? Texts.tr("deal.qualifies").replace("{deal}", banner.modelData.name) : ""
                    maximumLineCount: 2
                    font: VeltoType.title
                    color: Theme.text
                }
                VeltoClippedText {
                    id: saving
                    objectName: "deal-saving-" + banner.modelData.dealId
                    width: parent.width
                    text: Texts.revision >= 0
                          ? Texts.tr("deal.save").replace("{amount}", VeltoFormat.money(banner.modelData.savingMinor, rows.currency, VeltoLocale.code, false))
                            + (banner.modelData.times > 1 ? " · " + banner.modelData.timesLabel : "")
                          : ""
                    font: VeltoType.bodySm
                    color: Theme.textSecondary
                }
            }
            VeltoButton {
                id: apply
                objectName: "deal-apply-" + banner.modelData.dealId
                anchors.verticalCenter: parent.verticalCenter
                anchors.right: parent.right
                anchors.rightMargin: 8
                size: "compact"
                label: Texts.revision >= 0 ? Texts.tr("deal.apply") : ""
                onClicked: rows.cart.applyDeal(banner.modelData.dealId)
            }
            states: State {
                when: banner.stacked
                AnchorChanges {
                    target: texts
                    anchors.verticalCenter: undefined
                    anchors.top: banner.top
                    anchors.right: banner.right
                }
                PropertyChanges { target: texts; anchors.topMargin: 10; anchors.rightMargin: 12 }
                AnchorChanges {
                    target: apply
                    anchors.verticalCenter: undefined
                    anchors.top: texts.bottom
                }
                PropertyChanges { target: apply; anchors.topMargin: 8 }
            }
        }
    }
}
