import QtQuick
import Velto.Checkout
import Velto.DesignSystem
import Velto.Frame
import Velto.History
import Velto.Till

// Recording waste, pushed from the till tab: what was lost (a menu item and its size, or an
// ingredient and its unit), how much, why, and what it takes out of stock as the core previews it.
VeltoPageScaffold {
    id: page
    objectName: "screen-waste"
    required property SharedState shared
    property string currency: ""
    // A page of the till: it goes (the till tab says why) when the own till closes under it, as
    // when a manager force-closes it from another device.
    readonly property bool ownTillPage: true
    // The questions and sheets standing over this page for the own till: the till tab puts them
    // away with the page when the till closes under it.
    property var tillOverlays: []
    function forTill(answer) {
        if (answer)
            tillOverlays = tillOverlays.filter(a => !a.done).concat([answer])
        return answer
    }
    holdBody: true
    contentWidth: "form"
    canPop: true
    title: Texts.revision >= 0 ? Texts.tr("waste.title") : ""
    subtitle: Texts.revision >= 0 ? Texts.tr("waste.subtitle") : ""

    WasteNotifier { id: waste; shared: page.shared }
    readonly property alias model: waste

    NoticeBanner {
        objectName: "waste-load-error"
        visible: waste.loadError !== undefined
        width: parent.width
        tone: "danger"
        glyph: "alertCircle"
        text: Texts.revision >= 0 && visible ? Texts.of(waste.loadError) : ""
    }
    Flickable {
        id: scroller
        anchors.fill: parent
        visible: waste.loadError === undefined
        contentHeight: body.implicitHeight + 24
        boundsBehavior: Flickable.DragOverBounds
        Column {
            id: body
            width: parent.width
            spacing: 24
            NoticeBanner {
                objectName: "waste-done"
                width: parent.width
                visible: waste.doneText !== ""
                tone: "success"
                glyph: "checkCircle"
                text: waste.doneText
            }
            VeltoCard {
                width: parent.width
                spacing: 12
                VeltoSegmented {
                    objectName: "waste-kind"
                    width: parent.width
                    items: Texts.revision >= 0 ? [
                        { value: "menu_item", label: Texts.tr("waste.kind_item"), glyph: "receipt" },
                        { value: "ingredient", label: Texts.tr("waste.kind_ingredient"), glyph: "bag" }] : []
                    value: waste.kind
                    onPicked: (v) => { waste.kind = v; search.text = "" }
                }
                VeltoField {
                    id: search
                    objectName: "waste-search"
                    width: parent.width
                    kind: "search"
                    glyph: "search"
                    hint: Texts.revision >= 0 ? Texts.tr("waste.search") : ""
                    onEdited: (t) => waste.search = t
                }
                Column {
                    id: matchRows
                    width: parent.width
                    // The matches read once for all the rows.
                    readonly property var matches: waste.matches
                    // By count, each row bound to its match: a keystroke that keeps the number of
                    // matches changes the rows' texts instead of making the rows again.
                    Repeater {
                        model: matchRows.matches.length
                        delegate: Column {
                            required property int index
                            readonly property var modelData: matchRows.matches[index] || ({})
                            width: parent ? parent.width : 0
                            VeltoHairline { width: parent.width; visible: index > 0 }
                            VeltoListRow {
                                objectName: "waste-match-" + index
                                width: parent.width
                                variant: "pick"
                                title: modelData.name
                                selected: modelData.id === waste.pickedId
                                tappable: true
                                onTapped: waste.pick(index)
                            }
                        }
                    }
                }
                Text {
                    objectName: "waste-empty"
                    // Not while the list is being made: it is not empty, only not there yet.
                    visible: matchRows.matches.length === 0 && !waste.matchesComing
                    text: Texts.revision >= 0 ? Texts.tr("waste.empty") : ""
                    font: VeltoType.bodySm
                    color: Theme.textMuted
                }
                VeltoSectionHeader { width: parent.width; visible: waste.sizes.length > 0; title: Texts.revision >= 0 ? Texts.tr("waste.size") : "" }
                Flow {
                    width: parent.width
                    spacing: 8
                    visible: waste.sizes.length > 0
                    Repeater {
                        model: waste.sizes
                        delegate: VeltoChip {
                            required property string modelData
                            label: modelData
                            selected: modelData === waste.size
                            onTapped: waste.size = modelData
                        }
                    }
                }
            }
            VeltoCard {
                width: parent.width
                spacing: 12
                VeltoField {
                    id: quantity
                    objectName: "waste-quantity"
                    width: parent.width
                    kind: "decimal"
                    glyph: "plus"
                    hint: Texts.revision >= 0 ? Texts.tr("waste.quantity") : ""
                    onEdited: (t) => waste.quantity = t
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    visible: waste.units.length > 1
                    Repeater {
                        model: waste.units
                        delegate: VeltoChip {
                            required property string modelData
                            objectName: "waste-unit-" + modelData
                            label: Texts.revision >= 0 ? waste.unitWord(modelData) : modelData
                            selected: modelData === waste.unit
                            onTapped: waste.unit = modelData
                        }
                    }
                }
                VeltoSectionHeader { width: parent.width; title: Texts.revision >= 0 ? Texts.tr("waste.reason") : "" }
                Flow {
                    width: parent.width
                    spacing: 8
                    Repeater {
                        model: waste.reasons
                        delegate: VeltoChip {
                            required property var modelData
                            objectName: "waste-reason-" + modelData.code
                            label: modelData.label
                            selected: modelData.code === waste.reason
                            onTapped: waste.reason = modelData.code
                        }
                    }
                }
                VeltoField {
                    id: note
                    objectName: "waste-note"
                    width: parent.width
                    kind: "note"
                    glyph: "note"
                    hint: Texts.revision >= 0 ? Texts.tr("waste.note") : ""
                    onEdited: (t) => waste.note = t
                }
            }
            VeltoCard {
                objectName: "waste-preview"
                width: parent.width
                spacing: 8
                visible: waste.hasPreview
                VeltoSectionHeader {
                    width: parent.width
                    title: Texts.revision >= 0 ? Texts.tr("waste.takes") : ""
                    action: Component {
                        Text {
                            objectName: "waste-cost"
                            visible: text !== ""
                            text: Texts.revision >= 0 ? waste.previewCost : ""
                            textFormat: Text.PlainText
                            font: VeltoType.with(VeltoType.bodySm, 0, 600)
                            color: Theme.text
                        }
                    }
                }
                Repeater {
                    model: waste.previewLines
                    delegate: VeltoSummaryLine {
                        required property var modelData
                        width: parent ? parent.width : 0
                        label: modelData.name
                        value: modelData.quantity
                    }
                }
                Text {
                    objectName: "waste-value-partial"
                    width: parent.width
                    visible: waste.previewPartial
                    wrapMode: Text.Wrap
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    font: VeltoType.bodySm
                    color: Theme.textMuted
                    text: Texts.revision >= 0 ? Texts.tr("waste.value_partial") : ""
                }
            }
            NoticeBanner {
                objectName: "waste-error"
                width: parent.width
                visible: waste.error !== undefined
                tone: "danger"
                glyph: "alertCircle"
                text: Texts.revision >= 0 && visible ? Texts.of(waste.error) : ""
            }
            VeltoButton {
                objectName: "waste-record"
                width: parent.width
                variant: "danger"
                glyph: "trash"
                busy: waste.busy
                enabled: waste.canRecord
                label: Texts.revision >= 0 ? Texts.tr("waste.record") : ""
                onClicked: waste.record()
            }
        }
    }
    // A waste that needs a manager: their PIN on the approval sheet, then the record.
    property ApprovalPrompt wastePrompt: null
    Component { id: wastePin; ApprovalSheet { prompt: page.wastePrompt } }
    Connections {
        target: waste
        // The form starts over, and the page with it: "Waste recorded" stands at its top, in sight
        // of the person who recorded from its end.
        function onRecorded() {
            quantity.text = ""
            note.text = ""
            search.text = ""
            scroller.contentY = scroller.originY
        }
        function onApprovalNeeded(reason) {
            const prompt = waste.askManager(reason)
            if (!prompt)
                return
            page.wastePrompt = prompt
            if (!page.forTill(Overlays.showVeltoSheet(page, wastePin, { size: "hug", maxWidth: 420 })))
                prompt.dismiss()
        }
    }
}
