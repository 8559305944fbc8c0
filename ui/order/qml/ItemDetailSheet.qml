import QtQuick
import Velto.DesignSystem
import Velto.Order

// The item sheet's layout over its `ItemSheet` state: header (name, price, the recipe button,
// close), the last configuration chip and the meal banner, then the recipe while it is shown, the
// size row, the group cards (an extras row on a side-panel page), the show-all toggle, the optional
// fields, the steps and the note, then the footer (summary chips, the total with its breakdown, the
// stepper and the main button).
// A bottom sheet hugs its content; a side-panel page fills the panel. Keys go to the state.
// The body's parts are made in order while the made ones end inside the body's view, an open
// card's chips two at a time while their row would start inside it: the first frame makes what it
// shows, and what lies below the fold then is made once that frame is drawn (the sheet still below
// the window's edge, sliding up), or at once when the body moves. A sheet whose parts all fit
// shows them all in its first frame.
FocusScope {
    id: root
    objectName: "item-sheet"
    property ItemSheet sheet: null
    // Where the cart flight starts (global): the footer's centre.
    signal flight(point from)
    readonly property bool panel: sheet !== null && sheet.panel
    implicitWidth: 600
    implicitHeight: Math.min(header.height + body.contentHeight + 24 + footer.height, 800)
    focus: true

    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : key }
    // The extras page of a quantity group, as a page stacked on the side panel.
    function openExtras(key) {
        Haptics.selection()
        extrasKey = key
        Overlays.showVeltoSheet(root, extrasC, { size: "large", tone: "ground" })
    }
    property string extrasKey
    // A number per group, new when the group changed: each card reads its own row only then.
    readonly property var groupRevisions: sheet ? sheet.groupRevisions : []
    // Each group card's open state and search text by group key, across rebuilds of the groups.
    readonly property var cardMemory: ({})
    // The note as typed, and whether it is being typed (the sheet's own note until its field is made).
    readonly property string noteText: restPart.item ? restPart.item.noteText : (sheet ? sheet.notes : "")
    readonly property bool noteActive: restPart.item !== null && restPart.item.noteActive

    // The body's parts made so far: the group cards, from the first, then the rest as one part
    // (the size row and the recipe always stand).
    property int partsMade: 1
    // The chips made of the last card made, from its first (the cards before it have them all).
    property int chipsMade: 4
    // Every part and chip is made: from then on every part is made as it comes.
    property bool allMade: false
    // Makes the next parts, chips first, while the content ends inside the body's view (an open
    // card's next chips while the row they would start is inside it), each laid out before the
    // next is weighed (as are the header, the size row and the footer, whose heights the view
    // rests on). Run as the header, the content or the footer are laid out, and as the body
    // moves: a part made grows a hugging sheet, and so the view, on the way.
    property bool making: false
    function makeVisibleParts() {
        if (making)
            return
        making = true
        while (!allMade) {
            titleColumn.forceLayout()
            headerRow.forceLayout()
            header.forceLayout()
            footer.layOut()
            const slot = partsMade - 1 < groupRows.count ? groupRows.itemAt(partsMade - 1) : null
            const card = slot && slot.item && slot.item.optionsLeft !== undefined ? slot.item : null
            if (card)
                card.layOut()
            sizeFlow.forceLayout()
            content.forceLayout()
            const chipsLeft = card !== null && card.optionsLeft
            const end = chipsLeft ? content.y + card.nextOptionTop(content) : content.y + content.height
            if (end > body.contentY + body.height)
                break
            if (chipsLeft) {
                chipsMade += 2
            } else if (partsMade > groupRevisions.length) {
                allMade = true
            } else {
                partsMade += 1
                chipsMade = 4
            }
        }
        making = false
    }
    function makeAllParts() { allMade = true }
    // Once the first frame is drawn, the parts it did not show.
    Connections {
        target: root.Window.window
        enabled: !root.allMade
        function onAfterAnimating() { Qt.callLater(root.makeAllParts) }
    }
    Component {
        id: extrasC
        ExtrasPageView {
            config: root.sheet ? root.sheet.config : null
            groupKey: root.extrasKey
            itemName: root.sheet ? root.sheet.title : ""
            currency: root.sheet ? root.sheet.currency : ""
        }
    }

    property bool begun: false
    function begin() {
        if (!sheet || begun)
            return
        begun = true
        sheet.panel = Overlays.isPanelPage(root)
        Qt.callLater(() => { if (root.sheet) root.sheet.start() })
        root.forceActiveFocus()
    }
    onSheetChanged: begin()
    Component.onCompleted: begin()
    Component.onDestruction: if (sheet) sheet.closed()
    Connections {
        target: root.sheet
        function onCloseRequested(result) { Overlays.close(root, result) }
        function onFlightRequested() {
            root.flight(footer.mapToGlobal(footer.width / 2, footer.height / 2))
        }
    }
    Keys.onPressed: (event) => {
        if (!root.sheet)
            return
        event.accepted = root.sheet.key(event.key, event.text, event.isAutoRepeat, root.noteActive, root.noteText)
    }

    Rectangle { anchors.fill: parent; color: Theme.surface }

    Column {
        id: header
        width: parent.width
        padding: 20
        spacing: 8
        onPositioningComplete: root.makeVisibleParts()
        Row {
            id: headerRow
            width: parent.width - 40
            spacing: 12
            Column {
                id: titleColumn
                width: parent.width - (price.visible ? price.width + 12 : 0) - closeButton.width - (recipeButton.visible ? recipeButton.width + 12 : 0) - 12
                Text {
                    objectName: "item-title"
                    width: parent.width
                    text: root.sheet ? root.sheet.title : ""
                    textFormat: Text.PlainText
                    font: VeltoType.with(VeltoType.title, 18, 900)
                    color: Theme.text
                    elide: Text.ElideRight
                }
                Text {
                    width: parent.width
                    visible: text !== ""
                    text: root.sheet ? root.sheet.description : ""
                    textFormat: Text.PlainText
                    font: VeltoType.bodySm
                    color: Theme.textSecondary
                    wrapMode: Text.WordWrap
                    maximumLineCount: 2
                    elide: Text.ElideRight
                }
            }
            MoneyText {
                id: price
                objectName: "item-unit-price"
                visible: root.sheet !== null && !root.sheet.pick
                minor: root.sheet ? root.sheet.unitPrice : 0
                currency: root.sheet ? root.sheet.currency : ""
            }
            VeltoGlyphTile {
                id: recipeButton
                objectName: "item-recipe"
                visible: root.sheet !== null && root.sheet.hasRecipe
                width: 32
                height: 32
                glyph: "list"
                semanticLabel: root.t("order.recipe")
                glyphColor: root.sheet && root.sheet.showRecipe ? Theme.onPrimary : Theme.text
                fill: root.sheet && root.sheet.showRecipe ? Theme.primary : Theme.surfaceMuted
                onTapped: { Haptics.selection(); root.sheet.toggleRecipe() }
            }
            VeltoGlyphTile {
                id: closeButton
                objectName: "item-close"
                width: 32
                height: 32
                glyph: "close"
                onTapped: root.sheet.key(Qt.Key_Escape, "", false, false, "")
            }
        }
        // Made the first time there is a last configuration to apply.
        VeltoKeptPart {
            wanted: root.sheet !== null && root.sheet.lastLabel !== ""
            sourceComponent: VeltoChip {
                objectName: "item-last-config"
                label: root.sheet ? root.sheet.lastLabel : ""
                glyph: "refresh"
                onTapped: root.sheet.applyLast()
            }
        }
        // Makes the item a meal: the offer's name, its extra charge and what it saves. Made the
        // first time there is an offer.
        VeltoKeptPart {
            width: parent.width - 40
            wanted: root.sheet !== null && root.sheet.meal.combo !== undefined
            sourceComponent: Rectangle {
                id: mealBanner
                objectName: "make-it-a-meal"
                readonly property var offer: root.sheet ? root.sheet.meal : ({})
                readonly property bool shown: offer.combo !== undefined
                readonly property string lead: root.t("meal.make_it") + (shown && offer.withSlots !== "" ? " " + offer.withSlots : "")
                readonly property string extra: shown ? VeltoFormat.money(offer.extra, root.sheet.currency, VeltoLocale.code, true) : ""
                readonly property string save: shown && offer.save >= 1
                    ? "· " + root.t("meal.save").replace("{amount}", VeltoFormat.money(offer.save, root.sheet.currency, VeltoLocale.code, false)) : ""
                height: mealFlow.height + 20
                radius: 12
                color: Theme.primarySoft
                border.width: 1
                border.color: Theme.primary
                Accessible.role: Accessible.Button
                Accessible.name: [lead, extra, save].filter(t => t !== "").join(" ")
                Flow {
                    id: mealFlow
                    x: 12
                    y: 10
                    width: parent.width - 24
                    spacing: 6
                    VeltoIcon { name: "fork.knife"; size: 18; color: Theme.primary }
                    Text {
                        text: mealBanner.lead
                        textFormat: Text.PlainText
                        font: VeltoType.with(VeltoType.bodySm, 0, 600)
                        color: Theme.text
                        wrapMode: Text.WordWrap
                        width: Math.min(implicitWidth, mealFlow.width)
                    }
                    Text {
                        objectName: "meal-extra"
                        text: mealBanner.extra
                        textFormat: Text.PlainText
                        font: VeltoType.with(VeltoType.bodySm, 0, 700)
                        color: Theme.primary
                    }
                    Text {
                        objectName: "meal-save"
                        visible: text !== ""
                        text: mealBanner.save
                        textFormat: Text.PlainText
                        font: VeltoType.bodySm
                        color: Theme.success
                    }
                }
                TapHandler {
                    onTapped: { Haptics.impact(); root.sheet.makeItAMeal(root.noteText) }
                }
            }
        }
    }
    Rectangle { id: rule; y: header.height; width: parent.width; height: 1; color: Theme.hairline }

    Flickable {
        id: body
        objectName: "item-body"
        y: header.height + 1
        width: parent.width
        height: parent.height - header.height - 1 - footer.height
        contentHeight: content.height + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        onContentYChanged: root.makeVisibleParts()
        onMovementStarted: root.makeAllParts()
        Rectangle { width: body.width; height: Math.max(body.height, body.contentHeight); color: Theme.surfaceMuted }
        Column {
            id: content
            x: 24
            y: 16
            width: body.width - 48
            spacing: 12
            onPositioningComplete: root.makeVisibleParts()

            // The recipe as the current choices make it, while the header's button shows it (made
            // the first time it is shown).
            VeltoKeptPart {
                width: parent.width
                wanted: root.sheet !== null && root.sheet.recipe.length > 0
                sourceComponent: Column {
                    id: recipeBlock
                    objectName: "item-recipe-lines"
                    width: parent.width
                    spacing: 8
                    visible: recipeRows.count > 0
                    VeltoSectionHeader { width: parent.width; title: root.t("order.recipe") }
                    Repeater {
                        id: recipeRows
                        model: root.sheet ? root.sheet.recipe : []
                        delegate: Row {
                            id: line
                            required property var modelData
                            required property int index
                            objectName: "recipe-row-" + index
                            width: recipeBlock.width
                            spacing: 12
                            Rectangle {
                                width: 54
                                height: 44
                                radius: 8
                                color: line.modelData.base ? Theme.primarySoft : Theme.surface
                                border.width: 1
                                border.color: line.modelData.base ? Theme.primary : Theme.hairline
                                Column {
                                    anchors.centerIn: parent
                                    Text {
                                        objectName: "recipe-qty-" + line.index
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: line.modelData.qty
                                        textFormat: Text.PlainText
                                        font: VeltoType.label
                                        color: Theme.text
                                    }
                                    Text {
                                        anchors.horizontalCenter: parent.horizontalCenter
                                        text: line.modelData.unit
                                        textFormat: Text.PlainText
                                        font: VeltoType.labelSm
                                        color: Theme.textSecondary
                                    }
                                }
                            }
                            Text {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - 54 - sourceChip.width - 24
                                text: line.modelData.name
                                textFormat: Text.PlainText
                                font: VeltoType.with(VeltoType.body, 0, line.modelData.base ? 700 : 400)
                                color: Theme.text
                                elide: Text.ElideRight
                            }
                            StatusChip {
                                id: sourceChip
                                anchors.verticalCenter: parent.verticalCenter
                                label: line.modelData.source
                                tone: line.modelData.base ? "accent" : "neutral"
                            }
                        }
                    }
                }
            }
            VeltoSectionHeader { visible: sizeRow.count > 0; width: parent.width; title: root.t("order.size") }
            Flow {
                id: sizeFlow
                width: parent.width
                spacing: 8
                Repeater {
                    id: sizeRow
                    // By place: the chips are kept while the choice and the prices change.
                    readonly property var rows: root.sheet ? root.sheet.sizes : []
                    model: rows.length
                    delegate: VeltoChip {
                        required property int index
                        readonly property var modelData: sizeRow.rows[index] ?? ({ label: "", price: 0, selected: false })
                        objectName: "size-" + modelData.label
                        height: Math.max(56, implicitHeight)
                        label: VeltoFormat.isolate(modelData.label) + "  " + VeltoFormat.money(modelData.price, root.sheet ? root.sheet.currency : "", VeltoLocale.code, false)
                        selected: modelData.selected
                        onTapped: root.sheet.chooseSize(modelData.label)
                    }
                }
            }
            Repeater {
                id: groupRows
                // One row per group, kept while the choices change: each reads its group by place.
                model: root.groupRevisions.length
                delegate: Loader {
                    id: slot
                    required property int index
                    // Made in its turn among the body's parts; once made, kept.
                    readonly property bool wanted: root.allMade || index < root.partsMade
                    readonly property int revision: root.groupRevisions[index] ?? -1
                    // The group's row, read once the part is wanted (null until then): a row
                    // read is a copy of all its options. The part is made from the row it read.
                    readonly property var modelData: wanted && slot.revision >= 0 && root.sheet
                                                     ? root.sheet.groupAt(index) || ({ options: [] }) : null
                    visible: modelData !== null
                    width: content.width
                    sourceComponent: modelData === null ? null : modelData.extrasRow ? extrasRowC : cardC
                    onLoaded: item.modelData = Qt.binding(() => slot.modelData)
                }
            }
            Component {
                id: extrasRowC
                Rectangle {
                    id: row
                    property var modelData: ({})
                    objectName: "extras-step-" + modelData.key
                    width: content.width
                    height: Math.max(56, rowColumn.height + 24)
                    radius: 12
                    color: Theme.surface
                    border.width: modelData.highlighted ? 2 : 1
                    border.color: modelData.highlighted ? Theme.primary : Theme.hairline
                    Accessible.role: Accessible.Button
                    Accessible.name: modelData.label || ""
                    Column {
                        id: rowColumn
                        anchors.left: parent.left
                        anchors.leftMargin: 12
                        y: 12
                        width: parent.width - 24 - seeAll.width
                        spacing: 4
                        Row {
                            width: parent.width
                            spacing: 8
                            Text {
                                text: (row.modelData.label || "").toUpperCase()
                                textFormat: Text.PlainText
                                font: VeltoType.labelSm
                                color: Theme.textSecondary
                            }
                            StatusChip { visible: row.modelData.chosen > 0; label: "" + row.modelData.chosen; tone: "accent" }
                        }
                        Text {
                            width: parent.width
                            text: row.modelData.summary || ""
                            textFormat: Text.PlainText
                            font: VeltoType.bodySm
                            color: row.modelData.chosen > 0 ? Theme.text : Theme.textSecondary
                            wrapMode: Text.WordWrap
                            maximumLineCount: 2
                            elide: Text.ElideRight
                        }
                    }
                    Text {
                        id: seeAll
                        anchors.right: parent.right
                        anchors.rightMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.t("order.extras_see_all").replace("{count}", row.modelData.options ? row.modelData.options.length : 0) + " ›"
                        textFormat: Text.PlainText
                        font: VeltoType.label
                        color: Theme.primary
                    }
                    TapHandler { onTapped: root.openExtras(row.modelData.key) }
                }
            }
            Component {
                id: cardC
                ItemSheetGroupCard {
                    // Its row from the loader at once: the card finds what it kept by its key.
                    property var modelData: parent && parent.modelData ? parent.modelData : ({ options: [] })
                    group: modelData
                    // The last card made before the first frame makes its chips a few at a time.
                    optionsMade: !root.allMade && parent && parent.index === root.partsMade - 1 ? root.chipsMade : -1
                    memory: root.cardMemory
                    width: content.width
                    currency: root.sheet ? root.sheet.currency : ""
                    shows: (search, name, chosen) => root.sheet.optionShown(search, name, chosen)
                    onPick: (id) => root.sheet.tapOption(key, id)
                    onToggle: (id) => root.sheet.tapOption(key, id)
                    onMore: (id) => root.sheet.more(key, id)
                    onLess: (id) => root.sheet.less(key, id)
                }
            }
            // The rest (the show-all toggle, the optional fields, the steps and the note): the
            // body's last part.
            Loader {
                id: restPart
                width: parent.width
                active: root.allMade || root.partsMade > root.groupRevisions.length
                visible: active
                sourceComponent: Column {
                    id: rest
                    readonly property string noteText: note.text
                    readonly property bool noteActive: note.inputActive
                    spacing: 12
                    // Every add-on type of the menu, or only the item's own.
                    Item {
                        objectName: "item-show-all"
                        visible: root.sheet !== null && root.sheet.showAllOffered
                        width: parent.width
                        height: 44
                        Accessible.role: Accessible.Button
                        Accessible.name: showAllLabel.text
                        Row {
                            anchors.centerIn: parent
                            spacing: 6
                            VeltoIcon {
                                anchors.verticalCenter: parent.verticalCenter
                                name: root.sheet && root.sheet.showAll ? "chevron.up" : "plus"
                                size: 16
                                color: Theme.primary
                            }
                            Text {
                                id: showAllLabel
                                anchors.verticalCenter: parent.verticalCenter
                                text: root.t(root.sheet && root.sheet.showAll ? "order.show_assigned_addons" : "order.show_all_addons")
                                textFormat: Text.PlainText
                                font: VeltoType.label
                                color: Theme.primary
                            }
                        }
                        TapHandler { onTapped: { Haptics.selection(); root.sheet.toggleShowAll() } }
                    }
                    VeltoSectionHeader { objectName: "optionals-header"; visible: rest.optionalFields.length > 0; width: parent.width; title: root.t("order.optionals") }
                    readonly property var optionalFields: root.sheet ? root.sheet.optionals : []
                    // More than four fields search by name; the chosen ones always stay. Made the first
                    // time there are that many.
                    VeltoKeptPart {
                        id: optionalSearch
                        readonly property string text: item ? item.text : ""
                        wanted: rest.optionalFields.length > 4
                        width: parent.width
                        height: 44
                        sourceComponent: VeltoField {
                            objectName: "optionals-search"
                            kind: "search"
                            glyph: "magnifyingglass"
                            hint: root.t("order.search_addons")
                        }
                    }
                    Flow {
                        objectName: "optionals"
                        width: parent.width
                        spacing: 8
                        Repeater {
                            id: optionalRow
                            model: rest.optionalFields.filter(o => root.sheet.optionShown(optionalSearch.text, o.name, o.selected))
                            delegate: VeltoChip {
                                required property var modelData
                                objectName: "optional-" + modelData.id
                                height: Math.max(56, implicitHeight)
                                glyph: modelData.selected ? "checkCircle" : "ring"
                                label: modelData.name
                                selected: modelData.selected
                                onTapped: root.sheet.toggleOptional(modelData.id)
                            }
                        }
                    }
                    VeltoSectionHeader { visible: stepRows.count > 0; width: parent.width; title: root.t("order.steps") }
                    Column {
                        id: steps
                        width: parent.width
                        spacing: 8
                        property int selected: -1
                        Repeater {
                            id: stepRows
                            model: root.sheet ? root.sheet.steps : []
                            delegate: ItemStepRow {
                                required property var modelData
                                required property int index
                                width: steps.width
                                step: modelData
                                selected: steps.selected === index || (steps.selected < 0 && modelData.firstSelected)
                                onChosen: steps.selected = index
                            }
                        }
                    }
                    VeltoSectionHeader { width: parent.width; title: root.t("order.notes") }
                    VeltoField {
                        id: note
                        objectName: "item-note"
                        readonly property bool inputActive: activeFocus
                        width: parent.width
                        kind: "note"
                        icon: "text.bubble"
                        hint: root.t("sell.item_note_hint")
                        text: root.sheet ? root.sheet.notes : ""
                        Keys.onEscapePressed: (event) => { root.sheet.key(Qt.Key_Escape, "", event.isAutoRepeat, true, ""); event.accepted = true }
                    }
                }
            }
        }
    }

    // Scrolls the body to the control a summary chip names.
    function reveal(target) {
        const names = [target, "group-" + target, "extras-step-" + target]
        const found = (item) => {
            if (!item)
                return null
            if (names.indexOf(item.objectName) >= 0)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const hit = found(item.children[i])
                if (hit)
                    return hit
            }
            return null
        }
        const item = target !== "" ? found(content) : null
        if (!item)
            return
        const y = item.mapToItem(content, 0, 0).y + content.y - 8
        body.contentY = Math.max(0, Math.min(y, body.contentHeight - body.height))
    }
    ItemSheetFooter {
        id: footer
        objectName: "item-footer"
        onReveal: (target) => root.reveal(target)
        onLaidOut: root.makeVisibleParts()
        anchors.bottom: parent.bottom
        width: parent.width
        sheet: root.sheet
        notes: root.noteText
    }
}
