import QtQuick
import Velto.DesignSystem

// One add-on group as a collapsible card: the header (dot, title in capitals, the required chip,
// the "≤ max" chip of a limited quantity group, the count of chosen options and the turning
// arrow) flips it open and shut; shut, it shows its summary line. Open, a group of more than 5
// options shows a search field; the chips follow it but a chosen option always stays. Required
// groups start open, the others shut; the guide opening a shut card expands it, the guide leaving
// never shuts it. The combo sheet's slot cards give it more inputs: a line under the title,
// the text that makes an option unavailable, each chip's key, a part under the options, and
// whether those options and that part are made yet. It only shows its group and reports taps.
Rectangle {
    id: card
    // key, label, multi, required, max, options (id, name, price, selected, qty), chosen,
    // highlighted, summary: a row of the sheet's groups.
    property var group: ({ options: [] })
    property string currency
    // Whether an option stays under a search text (the sheet's rule).
    property var shows: (search, name, chosen) => true
    // A line under the title (a combo slot's rule).
    property string subtitle
    // The text that makes an option unavailable, or "" (the option can be chosen).
    property var unavailableReason: (id) => ""
    // The key of an option's chip.
    property var optionKey: (id) => "option-" + key + "-" + id
    // Shown under the options, open or shut (a combo slot's pick details).
    property Component trailing: null
    // Whether the options and the part under them are made: a card whose header ends the view
    // (the combo sheet's fold) makes them once they come into view. Once made, they stay.
    property bool bodyMade: true
    // How many of the options' chips are made, from the first (-1: all of them): a sheet makes
    // those its first frame shows, the rest once it is drawn. A search lists all it keeps.
    property int optionsMade: -1
    readonly property int optionCount: (group.options || []).length
    // Options of the open card are still to be made.
    readonly property bool optionsLeft: expanded && bodyMade && search.trim() === "" && optionsMade >= 0
                                        && optionsMade < optionCount
    // The chips' rows without a search, one per option made, from the first: grown and shrunk in
    // place, so the chips made stay while more are made.
    readonly property int rowsWanted: !expanded || !bodyMade ? 0 : optionsMade >= 0 ? Math.min(optionsMade, optionCount) : optionCount
    onRowsWantedChanged: fitRows()
    ListModel { id: optionRows }
    function fitRows() {
        while (optionRows.count > rowsWanted)
            optionRows.remove(optionRows.count - 1)
        while (optionRows.count < rowsWanted)
            optionRows.append({ place: optionRows.count })
    }
    // Lays the card out now, its chips included (the sheet weighs what its view shows by it).
    function layOut() {
        headRow.forceLayout()
        headColumn.forceLayout()
        optionFlow.forceLayout()
        bodyColumn.forceLayout()
        column.forceLayout()
    }
    // Where the next option's chip would start, in `item`'s coordinates: a row below the chips
    // made (laid out by `layOut`).
    function nextOptionTop(item) {
        return optionFlow.mapToItem(item, 0, optionFlow.height + optionFlow.spacing).y
    }
    signal pick(string id)
    signal toggle(string id)
    signal more(string id)
    signal less(string id)

    readonly property string key: group.key || ""
    readonly property bool highlighted: group.highlighted === true
    property bool expanded: group.required === true
    // The search text of the options (the field is made the first time it shows).
    property string search
    onSearchChanged: if (restored) remember()
    // The sheet's record per group key (open or shut, the search text, the last highlight): a
    // card made again when the groups change carries on where its group's card was.
    property var memory: null
    function remember() {
        if (memory && key !== "")
            memory[key] = { expanded: expanded, search: search, highlighted: highlighted }
    }
    property bool restored: false
    function restore() {
        if (restored || key === "")
            return
        restored = true
        const kept = memory ? memory[key] : undefined
        expanded = kept !== undefined ? kept.expanded : group.required === true
        search = kept !== undefined ? kept.search : ""
        if (highlighted && !(kept !== undefined && kept.highlighted) && !expanded)
            expanded = true
        remember()
    }
    Component.onCompleted: { restore(); fitRows() }
    // A row given another group carries on where that group's card was.
    onKeyChanged: { restored = false; restore() }
    onHighlightedChanged: {
        if (!restored)
            return
        if (highlighted && !expanded)
            expanded = true
        remember()
    }
    onExpandedChanged: if (restored) remember()

    objectName: "group-" + key
    height: column.height + 12 + (expanded || trailing ? 12 : 0)
    radius: 12
    clip: true
    color: highlighted ? Qt.tint(Theme.surface, Qt.alpha(Theme.primary, 0.08)) : Theme.surface
    border.width: highlighted ? 2 : 1
    border.color: highlighted ? Theme.primary : Theme.border
    Behavior on color { ColorAnimation { duration: Motion.reduced ? 0 : 300; easing.type: Easing.InOutQuad } }

    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : key }

    // An option's chip (`modelData` its place in the group's options, or the option a search
    // kept): its name and price, chosen or not, or why it cannot be chosen.
    component OptionChip: VeltoChip {
        id: chip
        required property var host
        required property var modelData
        readonly property var opt: typeof modelData === "number" ? ((host.group.options || [])[modelData] || ({})) : modelData
        readonly property string unavailable: host.unavailableReason(opt.id) || ""
        objectName: host.optionKey(opt.id)
        height: Math.max(56, implicitHeight)
        enabled: unavailable === ""
        opacity: enabled ? 1 : 0.55
        glyph: host.group.multi && !opt.selected && enabled ? "plus" : ""
        label: VeltoFormat.isolate(opt.name) + (opt.price > 0
            ? "  " + VeltoFormat.money(opt.price * Math.max(1, opt.qty || 0), host.currency, VeltoLocale.code, true) : "")
               + (enabled ? "" : "  " + unavailable)
        Accessible.name: enabled ? opt.name : opt.name + ", " + unavailable
        selected: opt.selected === true
        count: host.group.multi && opt.qty > 1 ? opt.qty : undefined
        onTapped: host.group.multi ? host.toggle(opt.id) : host.pick(opt.id)
    }

    Column {
        id: column
        x: 12
        y: 12
        width: parent.width - 24

        // The header: one tap target.
        Item {
            id: head
            objectName: "group-head-" + card.key
            width: parent.width
            height: headColumn.height + (card.expanded ? 8 : 0)
            Accessible.role: Accessible.Button
            Accessible.name: card.group.label || ""
            Accessible.checkable: true
            Accessible.checked: card.expanded
            Column {
                id: headColumn
                width: parent.width
                Item {
                    width: parent.width
                    height: Math.max(24, headRow.height)
                    Row {
                        id: headRow
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        spacing: 8
                        Rectangle {
                            anchors.verticalCenter: parent.verticalCenter
                            width: 8
                            height: 8
                            radius: 4
                            color: Theme.primary
                        }
                        Text {
                            anchors.verticalCenter: parent.verticalCenter
                            width: Math.min(implicitWidth, headRow.width - 16 - 18 - chips.width - 24)
                            text: (card.group.label || "").toUpperCase()
                            textFormat: Text.PlainText
                            font: VeltoType.with(VeltoType.labelSm, 0, 700, 0.8)
                            color: Theme.textSecondary
                            elide: Text.ElideRight
                            maximumLineCount: 1
                        }
                        Row {
                            id: chips
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 8
                            StatusChip {
                                visible: card.group.required === true
                                objectName: "required-" + card.key + "-" + (card.group.chosen > 0 ? "ok" : "open")
                                label: card.t("order.required")
                                tone: card.group.chosen > 0 ? "success" : "warning"
                                glyph: card.group.chosen > 0 ? "checkmark" : ""
                            }
                            // A several-choice group's limit and count, made when first shown.
                            VeltoKeptPart {
                                wanted: card.group.multi === true && card.group.max !== undefined && card.group.max !== null
                                anchors.verticalCenter: parent.verticalCenter
                                sourceComponent: StatusChip {
                                    objectName: "group-max-" + card.key
                                    label: "≤" + (card.group.max ?? "")
                                }
                            }
                            VeltoKeptPart {
                                wanted: card.group.multi === true && card.group.chosen > 0
                                anchors.verticalCenter: parent.verticalCenter
                                sourceComponent: StatusChip {
                                    objectName: "group-count-" + card.key
                                    label: "" + card.group.chosen
                                    tone: "accent"
                                }
                            }
                        }
                    }
                    VeltoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.right: parent.right
                        name: "chevron.down"
                        size: 18
                        color: Theme.textSecondary
                        rotation: card.expanded ? 180 : 0
                        Behavior on rotation { NumberAnimation { duration: Motion.reduced ? 0 : 300; easing.type: Easing.InOutQuad } }
                    }
                }
                Text {
                    objectName: "group-subtitle-" + card.key
                    visible: card.subtitle !== ""
                    topPadding: 4
                    width: parent.width
                    text: card.subtitle
                    textFormat: Text.PlainText
                    font: VeltoType.bodySm
                    color: Theme.textMuted
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
                Item { width: 1; height: 8; visible: !card.expanded }
                // The summary of a shut card, made the first time the card is shut (required
                // groups start open).
                VeltoKeptPart {
                    id: summaryPart
                    wanted: !card.expanded
                    width: parent.width
                    sourceComponent: Text {
                        objectName: "group-summary-" + card.key
                        width: summaryPart.width
                        text: card.group.summary || ""
                        textFormat: Text.PlainText
                        font: VeltoType.bodySm
                        color: Theme.textSecondary
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                }
            }
            TapHandler {
                onTapped: { Haptics.selection(); card.expanded = !card.expanded }
            }
        }

        // The body, while open.
        Column {
            id: bodyColumn
            width: parent.width
            visible: card.expanded
            topPadding: 4
            spacing: 12
            // Made the first time an open card of more than 5 options shows it, in the same update.
            VeltoKeptPart {
                wanted: card.expanded && card.bodyMade && (card.group.options || []).length > 5
                width: parent.width
                height: 44
                sourceComponent: VeltoField {
                    objectName: "group-search-" + card.key
                    kind: "search"
                    glyph: "magnifyingglass"
                    hint: card.t("order.search_addons")
                    text: card.search
                    onTextChanged: card.search = text
                }
            }
            Flow {
                id: optionFlow
                width: parent.width
                spacing: 8
                Repeater {
                    // Without a search the chips are the options by place, kept while the choices
                    // change; a search lists the options it keeps.
                    model: !card.expanded || !card.bodyMade ? 0 : card.search.trim() === "" ? optionRows
                        : (card.group.options || []).filter(o => card.shows(card.search, o.name, o.selected))
                    // A one-choice group's option is its chip; a several-choice group's has its
                    // stepper beside it once chosen.
                    delegate: card.group.multi === true ? multiOption : singleOption
                }
            }
        }
        Component {
            id: singleOption
            OptionChip { host: card }
        }
        Component {
            id: multiOption
            Row {
                id: option
                required property var modelData
                spacing: 4
                OptionChip { id: chip; host: card; modelData: option.modelData }
                // The quantity of a chosen option, made the first time it is chosen.
                VeltoKeptPart {
                    wanted: chip.opt.selected === true
                    anchors.verticalCenter: parent.verticalCenter
                    sourceComponent: VeltoStepper {
                        objectName: "stepper-" + card.key + "-" + chip.opt.id
                        value: chip.opt.qty
                        min: 0
                        onRequested: (v) => v > chip.opt.qty ? card.more(chip.opt.id) : card.less(chip.opt.id)
                    }
                }
            }
        }
        Loader {
            width: parent.width
            active: card.trailing !== null && card.bodyMade
            visible: active
            sourceComponent: card.trailing
        }
    }
}
