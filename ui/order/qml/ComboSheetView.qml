import QtQuick
import Velto.DesignSystem
import Velto.Order

// The combo sheet's layout over its `ComboSheet` state: header, the unavailable tag, one card per
// slot (its rule, its choices as chips, a quantity stepper on a slot of several, and under them each
// pick's details: its name and need, its size chips, its extras and the customise button), the
// note, then the total, the saving, the stepper and the save button.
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
        // A pick that must be customised at once opens its item sheet.
        function onCustomiseRequested(index) { root.customise(index) }
    }
    Keys.onEscapePressed: (event) => { if (!event.isAutoRepeat) Overlays.close(root); event.accepted = true }

    Rectangle { anchors.fill: parent; color: Theme.surface }
    Row {
        id: header
        x: 20
        width: parent.width - 40
        // A name too long for its place beside the badge and the price takes a second line.
        height: Math.max(64, comboTitle.implicitHeight + 24)
        spacing: 12
        Text {
            id: comboTitle
            objectName: "combo-title"
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - badge.width - price.width - closeButton.width - 36
            text: root.sheet ? root.sheet.title : ""
            textFormat: Text.PlainText
            font: VeltoType.with(VeltoType.title, 18, 900)
            color: Theme.text
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        StatusChip { id: badge; anchors.verticalCenter: parent.verticalCenter; label: root.t("combo.badge"); tone: "accent" }
        MoneyText {
            id: price
            anchors.verticalCenter: parent.verticalCenter
            minor: root.sheet ? root.sheet.unitPrice : 0
            currency: root.currency
        }
        VeltoGlyphTile {
            id: closeButton
            objectName: "combo-close"
            anchors.verticalCenter: parent.verticalCenter
            width: 32
            height: 32
            glyph: "close"
            onTapped: Overlays.close(root)
        }
    }
    property OrderNotifier order: null
    // A number per slot, new when its card changed: each card reads its own row only then.
    readonly property var slotRevisions: sheet ? sheet.slotRevisions : []
    readonly property string currency: order ? order.currency : ""
    // The body's parts (one per slot card, then the note) are made in order while the made ones
    // end inside the body's view: what lies below the fold at the first frame is made once that
    // frame is drawn (the sheet still below the window's edge, sliding up), or at once when the body
    // moves. A slot card comes in two steps, its header and then its chips and pick details: a card
    // whose header ends past the fold makes the rest with the parts below it. A sheet whose parts
    // all fit shows them all in its first frame.
    property int partsMade: 1
    // The slot cards, from the first, whose chips and pick details are made (the first card's at once).
    property int bodiesMade: 1
    readonly property int parts: slotRevisions.length + 1
    readonly property bool allMade: partsMade >= parts && bodiesMade >= parts - 1
    // The content's height when the last part was made: the next is weighed once that part is laid
    // out (a column's height is its parts' as last laid out, 0 before its first layout).
    property real heightAtLastPart: 0
    function makeVisibleParts() {
        if (allMade || content.height === heightAtLastPart
                || content.y + content.height > body.contentY + body.height)
            return
        heightAtLastPart = content.height
        if (bodiesMade < partsMade && bodiesMade < parts - 1)
            bodiesMade += 1
        else
            partsMade += 1
        content.forceLayout()
    }
    function makeAllParts() {
        partsMade = Math.max(partsMade, parts)
        bodiesMade = Math.max(bodiesMade, parts - 1)
    }
    Connections {
        target: root.Window.window
        enabled: !root.allMade
        function onAfterAnimating() { Qt.callLater(root.makeAllParts) }
    }
    Flickable {
        id: body
        objectName: "combo-body"
        y: header.height + 1
        width: parent.width
        height: parent.height - y - footer.height
        contentHeight: content.height + 24
        clip: true
        onHeightChanged: root.makeVisibleParts()
        onContentYChanged: root.makeVisibleParts()
        onMovementStarted: root.makeAllParts()
        Rectangle { width: body.width; height: Math.max(body.height, body.contentHeight); color: Theme.surfaceMuted }
        Column {
            id: content
            x: 24
            y: 16
            width: body.width - 48
            spacing: 12
            onHeightChanged: root.makeVisibleParts()
            // Made the first time the combo is unavailable.
            VeltoKeptPart {
                wanted: root.sheet !== null && root.sheet.unavailable !== ""
                sourceComponent: StatusChip {
                    objectName: "combo-unavailable"
                    label: root.sheet ? root.sheet.unavailable : ""
                    tone: "warning"
                }
            }
            Repeater {
                // One card per slot, kept while the picks and the quote change.
                model: root.slotRevisions.length
                // Made in its turn among the body's parts; once made, kept.
                delegate: Loader {
                    id: slotPart
                    required property int index
                    active: index < root.partsMade
                    visible: active
                    sourceComponent: ItemSheetGroupCard {
                        id: card
                        readonly property int index: slotPart.index
                        readonly property int revision: root.slotRevisions[index] ?? -1
                        readonly property var modelData: revision >= 0 && root.sheet ? root.sheet.slotAt(index) : ({ id: "", rule: "", choices: [], details: [], group: { options: [] } })
                        // The pick of a choice of this slot (-1 when it has none).
                        function pickOf(id) {
                            const c = modelData.choices.find(c => c.id === id)
                            return c ? c.pick : -1
                        }
                        objectName: "slot-" + modelData.id
                        width: content.width
                        bodyMade: index < root.bodiesMade
                        group: modelData.group
                        currency: root.currency
                        subtitle: modelData.rule
                        unavailableReason: (id) => {
                            const c = modelData.choices.find(c => c.id === id)
                            return c && !c.available ? c.reason : ""
                        }
                        optionKey: (id) => "choice-" + modelData.id + "-" + id
                        onPick: (id) => root.sheet.tapChoice(modelData.id, id)
                        onToggle: (id) => root.sheet.tapChoice(modelData.id, id)
                        onMore: (id) => root.sheet.more(pickOf(id))
                        onLess: (id) => root.sheet.less(pickOf(id))
                        trailing: Column {
                            id: cardColumn
                            width: card.width - 24
                            topPadding: card.modelData.details.length > 0 || card.modelData.choices.length === 0 ? 8 : 0
                            spacing: 8
                            VeltoKeptPart {
                                width: parent.width
                                wanted: card.modelData.choices.length === 0
                                sourceComponent: Text {
                                    objectName: "nothing-" + card.modelData.id
                                    text: root.t("combo.nothing_to_choose")
                                    textFormat: Text.PlainText
                                    font: VeltoType.bodySm
                                    color: Theme.textSecondary
                                }
                            }
                            // One block per pick that has sizes, extras or a need.
                            Repeater {
                                model: card.modelData.details
                                delegate: Column {
                                    id: pick
                                    required property var modelData
                                    objectName: modelData.key
                                    width: cardColumn.width
                                    spacing: 8
                                    Rectangle { width: parent.width; height: 1; color: Theme.hairline }
                                    Row {
                                        width: parent.width
                                        spacing: 8
                                        Text {
                                            anchors.verticalCenter: parent.verticalCenter
                                            width: Math.min(implicitWidth, parent.width - (needChip.visible ? needChip.width + 8 : 0))
                                            text: pick.modelData.name
                                            textFormat: Text.PlainText
                                            font: VeltoType.with(VeltoType.body, 0, 700)
                                            color: Theme.text
                                            elide: Text.ElideRight
                                            maximumLineCount: 1
                                        }
                                        // The need, made the first time the pick has one.
                                        VeltoKeptPart {
                                            id: needChip
                                            wanted: pick.modelData.need !== ""
                                            anchors.verticalCenter: parent.verticalCenter
                                            sourceComponent: StatusChip {
                                                objectName: "need-" + card.modelData.id + "-" + pick.modelData.item
                                                label: pick.modelData.need
                                                tone: "danger"
                                            }
                                        }
                                    }
                                    // The size chips, made the first time the pick has sizes.
                                    VeltoKeptPart {
                                        wanted: pick.modelData.sizes.length > 0
                                        width: parent.width
                                        sourceComponent: VeltoChipRow {
                                            spacing: 8
                                            boundsBehavior: Flickable.StopAtBounds
                                            Repeater {
                                                model: pick.modelData.sizes
                                                delegate: VeltoChip {
                                                    required property var modelData
                                                    objectName: "size-" + pick.modelData.item + "-" + modelData.label
                                                    height: Math.max(56, implicitHeight)
                                                    label: VeltoFormat.isolate(modelData.label) + "  " + (modelData.surcharge < 1 ? root.t("combo.included")
                                                        : VeltoFormat.money(modelData.surcharge, root.currency, VeltoLocale.code, true))
                                                    selected: modelData.selected
                                                    onTapped: { Haptics.selection(); root.sheet.chooseSize(pick.modelData.pick, modelData.label) }
                                                }
                                            }
                                        }
                                    }
                                    Text {
                                        objectName: "extras-" + card.modelData.id + "-" + pick.modelData.item
                                        visible: text !== ""
                                        width: parent.width
                                        text: pick.modelData.extras
                                        textFormat: Text.PlainText
                                        font: VeltoType.bodySm
                                        color: Theme.textSecondary
                                        wrapMode: Text.WordWrap
                                        maximumLineCount: 2
                                        elide: Text.ElideRight
                                    }
                                    // Made for a pick that can be customised.
                                    VeltoKeptPart {
                                        wanted: pick.modelData.customisable === true
                                        sourceComponent: VeltoButton {
                                            objectName: "customise-" + pick.modelData.item
                                            size: "compact"
                                            glyph: "plus"
                                            variant: pick.modelData.need !== "" ? "primary" : "outline"
                                            label: root.t("combo.customise")
                                            onClicked: root.customise(pick.modelData.pick)
                                        }
                                    }
                                }
                            }
                        }
                    }
                }
            }
            // The note, the body's last part.
            Loader {
                id: notePart
                width: parent.width
                active: root.sheet !== null && root.partsMade >= root.parts
                visible: active
                sourceComponent: Column {
                    property alias text: noteField.text
                    width: notePart.width
                    spacing: 12
                    VeltoSectionHeader { width: parent.width; title: root.t("order.notes") }
                    VeltoField {
                        id: noteField
                        objectName: "combo-note"
                        width: parent.width
                        kind: "note"
                        icon: "text.bubble"
                        hint: root.t("sell.item_note_hint")
                    }
                }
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
            width: parent.width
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
                currency: root.currency
                font: VeltoType.with(VeltoType.money, 22)
            }
        }
        Text {
            objectName: "combo-saving"
            visible: root.sheet !== null && root.sheet.saving >= 1
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: root.t("combo.you_save").replace("{amount}", VeltoFormat.money(root.sheet ? root.sheet.saving : 0, root.currency, VeltoLocale.code, false))
            textFormat: Text.PlainText
            font: VeltoType.with(VeltoType.bodySm, 0, 600)
            color: Theme.success
        }
        Row {
            width: parent.width
            spacing: 12
            VeltoStepper {
                id: qtyStepper
                anchors.verticalCenter: parent.verticalCenter
                value: root.sheet ? root.sheet.qty : 1
                min: 1
                max: 99
                onRequested: (v) => root.sheet.setQty(v)
            }
            VeltoButton {
                objectName: "combo-save"
                width: parent.width - qtyStepper.width - 12
                height: implicitHeight
                // A pick's need ("Caffè Latte: choose a milk") takes a second line on a phone.
                lines: 2
                label: root.sheet ? root.sheet.primaryLabel : ""
                enabled: root.sheet !== null && root.sheet.ready
                busy: root.sheet !== null && root.sheet.busy
                onClicked: root.sheet.save(notePart.item ? notePart.item.text : "")
            }
        }
    }
}
