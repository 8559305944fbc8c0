import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// The tip: "Add tip" while closed; open, the tip's amount (taking the focus once shown) with a way
// to remove it and, with two methods or more, the method the tip is paid by. A hairline above it
// unless it is the first entry of its column.
Item {
    id: root
    required property ChargeSheet sheet
    required property var tr
    property bool divided: true
    width: parent ? parent.width : 0
    height: root.sheet.tipOpen ? open.implicitHeight + 16 : link.height

    VeltoHairline { visible: root.divided && root.y > 0 && root.sheet.tipOpen; width: parent.width; subtle: true }
    LinkRow {
        id: link
        objectName: "charge-tip"
        visible: !root.sheet.tipOpen
        divided: root.divided && root.y > 0
        text: root.tr("charge.add_tip")
        onTapped: root.sheet.openTip()
    }
    Column {
        id: open
        visible: root.sheet.tipOpen
        y: 8
        width: parent.width
        spacing: 8
        Row {
            width: parent.width
            height: 64
            spacing: 12
            Text {
                id: tipTitle
                anchors.verticalCenter: parent.verticalCenter
                text: root.tr("order.tip")
                font: VeltoType.title
                color: Theme.text
                textFormat: Text.PlainText
            }
            VeltoAmountField {
                id: tipField
                objectName: "charge-tip-amount"
                width: parent.width - tipTitle.width - removeTip.width - 24
                height: 64
                currency: root.sheet.currency
                value: root.sheet.tipMinor > 0 ? root.sheet.tipMinor : undefined
                onAmountChanged: root.sheet.typeTip(tipField.input.text)
                // Focused once it is on screen.
                onVisibleChanged: if (visible) Qt.callLater(() => tipField.input.forceActiveFocus())
            }
            VeltoGlyphTile {
                id: removeTip
                objectName: "charge-tip-remove"
                anchors.verticalCenter: parent.verticalCenter
                glyph: "close"
                semanticLabel: root.tr("charge.remove_tip")
                onTapped: root.sheet.closeTip()
            }
        }
        Flow {
            objectName: "charge-tip-methods"
            visible: root.sheet.tipMethods.length >= 2
            width: parent.width
            spacing: 8
            Repeater {
                // The chips are made when the tip opens.
                model: root.sheet.tipOpen ? root.sheet.tipMethods.length : 0
                delegate: VeltoChip {
                    required property int index
                    readonly property var method: root.sheet.tipMethods[index] ?? ({})
                    objectName: "charge-tip-method-" + method.id
                    label: method.label ?? ""
                    glyph: method.glyph ?? ""
                    selected: method.selected === true
                    onTapped: root.sheet.setTipMethod(method.id)
                }
            }
        }
    }
}
