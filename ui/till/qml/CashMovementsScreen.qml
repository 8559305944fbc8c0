import QtQuick
import Velto.DesignSystem
import Velto.Till

// Cash in and out, pushed from the till tab: the entry (direction, amount, note, the advance to a
// person for a pay-out) above the whole ledger. The model is the tab's, so an unfinished entry
// survives leaving the page. The ledger's rows are those of one list that makes only the rows in
// view, each drawn as its slice of the ledger's card.
VeltoPageScaffold {
    id: page
    objectName: "screen-cash"
    property CashMovementsNotifier cash: null
    property string currency: ""
    property bool figuresVisible: true
    property bool advances: false
    // A page of the own till: it goes (the till tab says why) when the till closes under it, as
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
    property var people: []
    holdBody: true
    contentWidth: "form"
    canPop: true
    title: Texts.revision >= 0 ? Texts.tr("cash.title") : ""

    function recordNow() {
        if (!cash.canRecord)
            return
        if (cash.isIn) {
            cash.record()
            return
        }
        const answer = page.forTill(Overlays.showVeltoConfirm(page, Texts.tr("common.cancel"), Texts.tr("cash.record_pay_out"),
                                                              cash.confirmTitle, cash.note.trim()))
        if (answer)
            answer.answered.connect(ok => { if (ok === true && page.cash) page.cash.record() })
    }
    Connections {
        target: page.cash
        function onPeopleRead(people) {
            page.people = people
            const answer = page.forTill(Overlays.showVeltoSheet(page, peopleSheet, { size: "hug", maxWidth: 420 }))
            if (answer)
                answer.answered.connect(person => {
                    if (!page.cash) return
                    if (person && person.id) page.cash.setAdvanceTo(person.id, person.name)
                    else page.cash.setAdvanceTo("", "")
                })
        }
    }
    Component {
        id: peopleSheet
        Column {
            id: sheet
            readonly property var people: page.people
            width: 420
            VeltoListRow {
                width: parent.width
                title: Texts.tr("cash.expense_advance_none")
                tappable: true
                onTapped: Overlays.close(sheet, null)
            }
            Repeater {
                model: sheet.people
                delegate: VeltoListRow {
                    required property var modelData
                    width: sheet.width
                    glyph: "user"
                    title: modelData.name
                    tappable: true
                    onTapped: Overlays.close(sheet, modelData)
                }
            }
        }
    }

    readonly property int rows: cash !== null ? cash.movements.count : 0
    VeltoKeyedListView {
        id: list
        objectName: "cash-list"
        anchors.fill: parent
        boundsBehavior: Flickable.DragOverBounds
        flickableDirection: Flickable.VerticalFlick
        // The rows once the list has its size and its header its height: a page pushed is made
        // before it is laid out, a list of no size would make every row, and rows laid out under a
        // header that grows after them would open the page scrolled past its entry.
        model: page.cash !== null && width > 0 && height > 0 && headerItem !== null && headerItem.laid ? page.cash.movements : null
        // The first frame makes only the rows it shows; the rows just past the view are made right
        // after it is drawn, ahead of a scroll.
        property bool drawn: false
        cacheBuffer: drawn ? 320 : 0
        function fillAhead() { drawn = true }
        function toTop() { contentY = originY }
        Connections {
            target: list.drawn ? null : list.Window.window
            function onFrameSwapped() { Qt.callLater(list.fillAhead) }
        }
        header: Item {
            width: list.width
            // The ledger's rows follow its header, 8 below it.
            height: top.implicitHeight + (page.rows > 0 ? 8 : 0)
            readonly property bool laid: height > 8
            // A list keeps its rows where they stand when its header grows, so on a page that
            // stood at its top the entry would grow upwards, under the page's title (the expense
            // advance's row shown for a pay-out). A page at its top stays at its top instead.
            property real lastHeight: 0
            onHeightChanged: {
                const grown = height - lastHeight
                // The list's origin has already moved with the header; its position may not have.
                const atTop = list.contentY <= list.originY + grown + 0.5
                lastHeight = height
                if (grown !== 0 && atTop && list.model !== null)
                    Qt.callLater(list.toTop)
            }
            Column {
                id: top
                width: parent.width
                spacing: 24
                VeltoCard {
                    objectName: "cash-entry"
                    width: parent.width
                    spacing: 12
                    visible: page.cash !== null
                    VeltoSegmented {
                        objectName: "cash-direction"
                        width: parent.width
                        items: Texts.revision >= 0 ? [
                            { key: "cash-pay-out", value: false, label: Texts.tr("cash.pay_out"), glyph: "arrowUpEnd" },
                            { key: "cash-pay-in", value: true, label: Texts.tr("cash.pay_in"), glyph: "arrowDownStart" }] : []
                        value: page.cash ? page.cash.isIn : false
                        onPicked: (v) => page.cash.set_direction(v)
                    }
                    VeltoAmountField {
                        objectName: "cash-amount"
                        width: parent.width
                        value: page.cash ? page.cash.amountMinor : 0
                        currency: page.currency
                        onAmountValue: (minor) => page.cash.set_amount(minor === undefined || minor === null ? 0 : minor)
                    }
                    VeltoField {
                        id: note
                        objectName: "cash-note"
                        width: parent.width
                        kind: "note"
                        glyph: "note"
                        hint: Texts.revision >= 0 ? Texts.tr("cash.note_hint") : ""
                        // Every movement says what it was for.
                        trailing: Component {
                            Text {
                                objectName: "cash-note-required"
                                text: Texts.revision >= 0 ? Texts.tr("cash.note_required") : ""
                                textFormat: Text.PlainText
                                font: VeltoType.labelSm
                                color: Theme.textMuted
                            }
                        }
                        text: page.cash ? page.cash.note : ""
                        submits: true
                        onEdited: (t) => page.cash.set_note(t)
                        onSubmitted: page.recordNow()
                        Connections {
                            target: page.cash
                            function onRecorded(ok) { if (ok) note.text = "" }
                        }
                    }
                    // The advance and the failure are made once they show.
                    VeltoKeptPart {
                        width: parent.width
                        wanted: page.advances && page.cash !== null && !page.cash.isIn
                        sourceComponent: VeltoListRow {
                            objectName: "cash-advance"
                            glyph: "user"
                            title: Texts.revision >= 0 ? Texts.tr("cash.expense_advance") : ""
                            subtitle: Texts.revision >= 0 ? Texts.tr("cash.expense_advance_hint") : ""
                            // The hint is a sentence: it takes the lines it needs beside the name.
                            subtitleLines: 3
                            // The person (or "Not an advance") at the row's end, on a line of its
                            // own below where it would leave the title and the hint too narrow (a
                            // phone).
                            trailing: Text {
                                objectName: "cash-advance-to"
                                text: page.cash && page.cash.advanceToName !== "" ? page.cash.advanceToName
                                                                                 : Texts.tr("cash.expense_advance_none")
                                textFormat: Text.PlainText
                                font: VeltoType.body
                                color: Theme.textSecondary
                            }
                            tappable: true
                            onTapped: page.cash.readPeople()
                        }
                    }
                    VeltoButton {
                        objectName: "cash-record"
                        width: parent.width
                        busy: page.cash !== null && page.cash.busy
                        enabled: page.cash !== null && page.cash.canRecord
                        hint: Texts.revision >= 0 ? Texts.tr("cash.note_hint") : ""
                        label: Texts.revision >= 0 && page.cash ? Texts.tr(page.cash.isIn ? "cash.record_pay_in" : "cash.record_pay_out") : ""
                        onClicked: page.recordNow()
                    }
                    // Below the button: a refusal does not move it from under the finger.
                    VeltoKeptPart {
                        width: parent.width
                        wanted: page.cash !== null && page.cash.error !== undefined
                        sourceComponent: NoticeBanner {
                            objectName: "cash-error"
                            tone: "danger"
                            glyph: "alertCircle"
                            text: Texts.revision >= 0 && page.cash !== null && page.cash.error !== undefined ? Texts.of(page.cash.error) : ""
                        }
                    }
                }
                CashLedger {
                    width: parent.width
                    cash: page.cash
                    currency: page.currency
                    figuresVisible: page.figuresVisible
                    rowsOutside: true
                }
            }
        }
        // Each row draws its slice of the ledger's card: rounded above the first row and below the
        // last, a hairline between two rows.
        delegate: VeltoListSlot {
            id: slot
            required property string title
            required property string detail
            required property var amountMinor
            width: list.width
            height: row.height
            clip: true
            Rectangle {
                y: slot.index === 0 ? 0 : -20
                width: parent.width
                height: parent.height - y + (slot.index === page.rows - 1 ? 0 : 20)
                radius: 16
                color: Theme.surface
                border.width: 1
                border.color: Theme.hairline
            }
            CashLedgerRow {
                id: row
                width: parent.width
                index: slot.index
                title: slot.title
                detail: slot.detail
                amountMinor: slot.amountMinor
                currency: page.currency
            }
        }
        footer: Item { width: list.width; height: 24 }
    }
}
