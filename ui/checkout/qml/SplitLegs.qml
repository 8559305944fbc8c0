import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// The split: one leg per payment method in list order (its name, its amount, "Rest here" while
// something is left to place), on one line from 460 wide, the name above the field when narrower;
// then the remaining bar, in the success tone only when the legs add up to the total.
Column {
    id: root
    objectName: "charge-split-legs"
    required property ChargeSheet sheet
    required property var tr
    spacing: 8

    // The legs are made when the split is on (the sheet opens on one method).
    Repeater {
        model: root.sheet.splitMode ? root.sheet.splitLegs.length : 0
        delegate: Item {
            id: leg
            required property int index
            readonly property var modelData: root.sheet.splitLegs[index] ?? ({})
            readonly property bool wide: root.width >= 460
            width: root.width
            height: wide ? 56 : nameText.height + 4 + 56
            Text {
                id: nameText
                x: VeltoLocale.rtl ? parent.width - width : 0
                width: leg.wide ? 96 : parent.width
                horizontalAlignment: Text.AlignLeft   // the start side, mirrored in Arabic
                // Narrow: its own height (a binding to implicitHeight loops while the width moves).
                height: leg.wide ? 56 : undefined
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                text: leg.modelData.label ?? ""
                font: VeltoType.title
                color: Theme.text
                textFormat: Text.PlainText
            }
            Row {
                x: leg.wide && !VeltoLocale.rtl ? 96 + 12 : 0
                y: leg.wide ? 0 : nameText.height + 4
                width: parent.width - (leg.wide ? 96 + 12 : 0)
                height: 56
                spacing: 8
                VeltoAmountField {
                    id: legField
                    objectName: "charge-split-" + leg.modelData.id
                    width: parent.width - restButton.width - 8
                    height: 56
                    focus: false
                    currency: root.sheet.currency
                    value: leg.modelData.amount > 0 ? leg.modelData.amount : undefined
                    onAmountChanged: root.sheet.typeSplit(leg.modelData.id, legField.input.text)
                }
                VeltoButton {
                    id: restButton
                    objectName: "charge-rest-" + leg.modelData.id
                    anchors.verticalCenter: parent.verticalCenter
                    variant: "secondary"
                    size: "compact"
                    enabled: root.sheet.splitRemainingMinor > 0
                    label: root.tr("charge.rest_here")
                    onClicked: root.sheet.fillRest(leg.modelData.id)
                }
            }
        }
    }
    Rectangle {
        objectName: "charge-split-remaining"
        readonly property bool even: root.sheet.splitRemainingMinor === 0
        readonly property string tone: even ? "success" : "warning"
        width: parent.width
        height: 44
        radius: 12
        color: even ? Theme.successSoft : Theme.warningSoft
        Text {
            x: VeltoLocale.rtl ? parent.width - width - 16 : 16
            anchors.verticalCenter: parent.verticalCenter
            text: root.tr("order.split_remaining")
            font: VeltoType.title
            color: parent.even ? Theme.success : Theme.warning
            textFormat: Text.PlainText
        }
        // The amount as every amount reads (below zero when the legs pass the total).
        AnimatedMoneyText {
            objectName: "charge-split-remaining-amount"
            x: VeltoLocale.rtl ? 16 : parent.width - width - 16
            anchors.verticalCenter: parent.verticalCenter
            minor: root.sheet.splitRemainingMinor
            currency: root.sheet.currency
            font: VeltoType.moneyMd
            color: parent.even ? Theme.success : Theme.warning
        }
    }
}
