import QtQuick
import Velto.DesignSystem
import Velto.Order

// The combo sheet's layout over its `ComboSheet` state: header, the unavailable tag, one card per
// slot (its choices as chips, a quantity stepper on a slot of several), the note, then the total,
// the saving, the stepper and the save button.
FocusScope {
    id: root
    objectName: "combo-sheet"
    property ComboSheet sheet: null
    // Opens the item sheet for a pick (the screen's item sheet opener).
    signal customise(int index)
    implicitWidth: 600
    implicitHeight: Math.min(header.height + body.contentHeight + footer.height + 24, 800)
    focus: true

    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : key }
    property bool begun: false
    function begin() {
        if (!sheet || begun)
            return
        begun = true
        Qt.callLater(() => { if (root.sheet) root.sheet.start() })
    }
    onSheetChanged: begin()
    Component.onCompleted: begin()
    Component.onDestruction: if (sheet) sheet.closed()
    Connections {
        target: root.sheet
        function onCloseRequested() { Overlays.close(root) }
    }
    Keys.onEscapePressed: (event) => { if (!event.isAutoRepeat) Overlays.close(root); event.accepted = true }

    Rectangle { anchors.fill: parent; color: Theme.surface }
    Row {
        id: header
        x: 20
        width: parent.width - 40
        height: 64
        spacing: 12
        Text {
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - badge.width - price.width - closeButton.width - 36
            text: root.sheet ? root.sheet.title : ""
            textFormat: Text.PlainText
            font: VeltoType.with(VeltoType.title, { pixelSize: 18, weight: Font.Black })
            color: Theme.text
            elide: Text.ElideRight
        }
        StatusChip { id: badge; anchors.verticalCenter: parent.verticalCenter; label: root.t("combo.badge"); tone: "accent" }
        MoneyText {
            id: price
            anchors.verticalCenter: parent.verticalCenter
            minor: root.sheet ? root.sheet.unitPrice : 0
            currency: order.currency
        }
        VeltoGlyphTile {
            id: closeButton
            objectName: "combo-close"
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            glyph: "xmark"
            onTapped: Overlays.close(root)
        }
    }
    property OrderNotifier order: null
    Flickable {
        id: body
        y: header.height + 1
        width: parent.width
        height: parent.height - y - footer.height
        contentHeight: content.height + 24
        clip: true
        Rectangle { width: body.width; height: Math.max(body.height, body.contentHeight); color: Theme.surfaceMuted }
        Column {
            id: content
            x: 24
            y: 16
            width: body.width - 48
            spacing: 12
            StatusChip {
                objectName: "combo-unavailable"
                visible: root.sheet !== null && root.sheet.unavailable !== ""
                label: root.sheet ? root.sheet.unavailable : ""
                tone: "warning"
            }
            Repeater {
                model: root.sheet ? root.sheet.slots : []
                delegate: Rectangle {
                    id: card
                    required property var modelData
                    objectName: "slot-" + modelData.id
                    width: content.width
                    height: cardColumn.height + 24
                    radius: 12
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.hairline
                    Column {
                        id: cardColumn
                        x: 12
                        y: 12
                        width: parent.width - 24
                        spacing: 8
                        Text {
                            text: card.modelData.name
                            textFormat: Text.PlainText
                            font: VeltoType.label
                            color: Theme.text
                        }
                        Text {
                            visible: card.modelData.choices.length === 0
                            text: root.t("combo.nothing_to_choose")
                            textFormat: Text.PlainText
                            font: VeltoType.bodySm
                            color: Theme.textSecondary
                        }
                        Flow {
                            width: parent.width
                            spacing: 8
                            Repeater {
                                model: card.modelData.choices
                                delegate: Column {
                                    id: choice
                                    required property var modelData
                                    spacing: 4
                                    Row {
                                        spacing: 4
                                        VeltoChip {
                                            objectName: "choice-" + card.modelData.id + "-" + choice.modelData.id
                                            height: Math.max(56, implicitHeight)
                                            enabled: choice.modelData.available
                                            label: choice.modelData.name + (choice.modelData.surcharge > 0
                                                ? "  +" + VeltoFormat.money(choice.modelData.surcharge, order.currency, VeltoLocale.code, false)
                                                : choice.modelData.available ? "" : "  " + choice.modelData.reason)
                                            selected: choice.modelData.picked
                                            onTapped: root.sheet.tapChoice(card.modelData.id, choice.modelData.id)
                                        }
                                        VeltoStepper {
                                            visible: card.modelData.multi && choice.modelData.picked
                                            anchors.verticalCenter: parent.verticalCenter
                                            value: choice.modelData.qty
                                            min: 0
                                            onRequested: (v) => v > choice.modelData.qty ? root.sheet.more(choice.modelData.pick)
                                                                                          : root.sheet.less(choice.modelData.pick)
                                        }
                                    }
                                    VeltoButton {
                                        objectName: "customise-" + choice.modelData.id
                                        visible: choice.modelData.picked && choice.modelData.customisable
                                        size: "compact"
                                        glyph: "plus"
                                        variant: choice.modelData.need !== "" ? "primary" : "outline"
                                        label: root.t("combo.customise")
                                        onClicked: root.customise(choice.modelData.pick)
                                    }
                                    StatusChip {
                                        objectName: "need-" + card.modelData.id + "-" + choice.modelData.id
                                        visible: choice.modelData.need !== ""
                                        label: choice.modelData.need
                                        tone: "danger"
                                    }
                                }
                            }
                        }
                    }
                }
            }
            VeltoSectionHeader { width: parent.width; title: root.t("order.notes") }
            VeltoField {
                id: note
                objectName: "combo-note"
                width: parent.width
                kind: "note"
                glyph: "text.bubble"
                hint: root.t("sell.item_note_hint")
            }
        }
    }
    Column {
        id: footer
        anchors.bottom: parent.bottom
        x: 20
        width: parent.width - 40
        bottomPadding: 12
        spacing: 8
        Rectangle { width: parent.width; height: 1; color: Theme.hairline }
        Row {
            spacing: 8
            Text {
                anchors.verticalCenter: parent.verticalCenter
                text: root.t("combo.total")
                textFormat: Text.PlainText
                font: VeltoType.label
                color: Theme.textSecondary
            }
            MoneyText {
                objectName: "combo-total"
                minor: root.sheet ? root.sheet.total : 0
                currency: order.currency
                font: VeltoType.with(VeltoType.money, { pixelSize: 22 })
            }
        }
        Text {
            objectName: "combo-saving"
            visible: root.sheet !== null && root.sheet.saving >= 1
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.t("combo.you_save").replace("{amount}", VeltoFormat.money(root.sheet ? root.sheet.saving : 0, order.currency, VeltoLocale.code, false))
            textFormat: Text.PlainText
            font: VeltoType.with(VeltoType.bodySm, { weight: Font.DemiBold })
            color: Theme.success
        }
        Row {
            width: parent.width
            spacing: 12
            VeltoStepper {
                anchors.verticalCenter: parent.verticalCenter
                value: root.sheet ? root.sheet.qty : 1
                min: 1
                max: 99
                onRequested: (v) => root.sheet.setQty(v)
            }
            VeltoButton {
                objectName: "combo-save"
                width: parent.width - 160
                label: root.sheet ? root.sheet.primaryLabel : ""
                enabled: root.sheet !== null && root.sheet.ready
                busy: root.sheet !== null && root.sheet.busy
                onClicked: root.sheet.save(note.text)
            }
        }
    }
}
