import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// The payment methods of the charge sheet: one tile per method (not in split mode), then, where a
// split is possible, "One method" and "Split". A tile is 56 high and 132 to 208 wide, in the
// method's colour when selected; a name that is not its kind's word has the kind word under it.
Column {
    id: root
    required property ChargeSheet sheet
    required property var tr
    spacing: 10

    Flow {
        objectName: "charge-methods"
        visible: !root.sheet.splitMode
        width: parent.width
        spacing: 10
        Repeater {
            model: root.sheet.methods.length
            delegate: Item {
                id: tile
                required property int index
                readonly property var method: root.sheet.methods[index] ?? ({})
                readonly property color tint: Theme.hexColor(method.color ?? "")
                readonly property bool selected: method.selected === true
                objectName: "charge-method-" + method.id
                width: Math.max(132, Math.min(208, 12 + 28 + 8 + Math.max(nameText.implicitWidth, kindText.implicitWidth)
                                                  + (selected ? 24 : 0) + 12))
                height: 56
                Accessible.role: Accessible.Button
                Accessible.name: method.label
                Accessible.checkable: true
                Accessible.checked: selected
                TactileScale {
                    anchors.fill: parent
                    tappable: true
                    onTapped: root.sheet.selectMethod(tile.method.id)
                    Rectangle {
                        width: tile.width
                        height: tile.height
                        radius: 12
                        color: tile.selected ? tile.tint : Theme.surface
                        border.width: tile.selected ? 0 : 1
                        border.color: Theme.hairline
                        Row {
                            x: 12
                            width: parent.width - 24
                            height: parent.height
                            spacing: 8
                            Rectangle {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 28
                                height: 28
                                radius: 14
                                color: Theme.alpha(tile.selected ? Theme.onPrimary : tile.tint, 0.28)
                                VeltoGlyphIcon {
                                    anchors.centerIn: parent
                                    glyph: tile.method.glyph ?? "tag"; size: 18; width: 18; height: 18
                                    glyphColor: tile.selected ? Theme.onPrimary : tile.tint
                                }
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 36 - (tile.selected ? 24 : 0)
                                Text {
                                    id: nameText
                                    width: parent.width
                                    elide: Text.ElideRight
                                    text: tile.method.label ?? ""
                                    font: VeltoType.buttonSm
                                    color: tile.selected ? Theme.onPrimary : Theme.text
                                    textFormat: Text.PlainText
                                }
                                Text {
                                    id: kindText
                                    objectName: "charge-method-kind-" + tile.method.id
                                    visible: text !== ""
                                    width: parent.width
                                    elide: Text.ElideRight
                                    text: tile.method.kindWord ?? ""
                                    font: VeltoType.labelSm
                                    color: tile.selected ? Theme.alpha(Theme.onPrimary, 0.8) : Theme.textMuted
                                    textFormat: Text.PlainText
                                }
                            }
                            VeltoGlyphIcon {
                                visible: tile.selected
                                anchors.verticalCenter: parent.verticalCenter
                                glyph: "check"; size: 16; width: 16; height: 16
                                glyphColor: Theme.onPrimary
                            }
                        }
                    }
                }
            }
        }
    }
    VeltoSegmented {
        objectName: "charge-split-choice"
        visible: root.sheet.canSplit
        width: parent.width
        value: root.sheet.splitMode
        items: [{ value: false, label: root.tr("toggle.single_payment"), key: "charge-single" },
                { value: true, label: root.tr("order.split_payment"), glyph: "split", key: "charge-split" }]
        onPicked: root.sheet.toggleSplit()
    }
}
