import QtQuick
import Velto.DesignSystem

// A label with an amount (or a value, always isolated left to right) on one line of a breakdown.
Item {
    id: root
    property string label
    property var amount: undefined
    property string currency
    property string value
    property bool signed_: false
    property string tone
    property bool total: false
    property bool muted: false
    property bool struck: false
    // The width the figure takes at least. Lines of one breakdown that give the same width line their
    // figures up on the decimal point in both languages: in Arabic the figure stands at the line's
    // left, where only a common width keeps the right ends of the digits in one place.
    property real figureWidth: 0
    readonly property color figureColor: struck || muted ? Theme.textMuted : tone !== "" ? Theme.tones[tone] ?? Theme.tones.neutral : Theme.text
    readonly property font figureFont: total ? VeltoType.moneyMd : VeltoType.money

    implicitHeight: Math.max(total ? 48 : 36, labelText.implicitHeight)
    implicitWidth: 360

    Row {
        anchors.fill: parent
        spacing: 16
        VeltoClippedText {
            id: labelText
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - figure.width - 16
            maximumLineCount: 2
            text: root.label
            font: root.total ? VeltoType.title : VeltoType.body
            color: root.total ? Theme.text : root.muted ? Theme.textMuted : Theme.textSecondary
        }
        Item {
            id: figure
            objectName: "summary-figure"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.max(root.amount !== undefined ? money.implicitWidth : valueText.implicitWidth, root.figureWidth)
            height: root.amount !== undefined ? money.implicitHeight : valueText.implicitHeight
            // Figures end at the slot's right in both languages: digits run left to right.
            MoneyText {
                id: money
                x: parent.width - width
                visible: root.amount !== undefined
                minor: root.amount !== undefined ? root.amount : 0
                currency: root.currency
                signed_: root.signed_
                font: root.figureFont
                color: root.figureColor
                struck: root.struck
            }
            Text {
                id: valueText
                x: parent.width - width
                visible: root.amount === undefined
                text: VeltoFormat.ltr(root.value)
                textFormat: Text.PlainText
                font.family: root.figureFont.family; font.pixelSize: root.figureFont.pixelSize; font.weight: root.figureFont.weight
                font.strikeout: root.struck
                color: root.figureColor
            }
        }
    }
}
