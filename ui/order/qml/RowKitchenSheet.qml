import QtQuick
import Velto.DesignSystem
import Velto.Order

// One line's kitchen sheet: the item's name, its kitchen note (a chip that opens the note's
// editor), its recipe chit where the item has a recipe, and Print chit, which closes the sheet and
// prints the line's chit. It follows the line while the cart has it and keeps the line it was
// opened with once the line is gone.
Column {
    id: sheet
    objectName: "row-kitchen-sheet"
    property CartNotesNotifier notes: null
    property CartNotifier cart: null
    property var line: null
    signal editNote(string kind)
    function lineNow() {
        const now = cart !== null && line !== null ? cart.lineOf(line.key) : undefined
        return now !== undefined && now !== null ? now : line
    }
    readonly property var shown: cart && cart.totals.itemCount >= 0 ? lineNow() : line
    readonly property string note: shown && shown.kitchenNote !== undefined && shown.kitchenNote !== null ? String(shown.kitchenNote).trim() : ""
    width: Math.min(540, parent ? parent.width : 540)
    spacing: 12
    padding: 20

    Text {
        width: sheet.width - 40
        text: sheet.shown ? sheet.shown.name : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: VeltoType.h3
        color: Theme.text
    }
    VeltoChip {
        objectName: "row-kitchen-note"
        label: Texts.revision >= 0 ? (sheet.note !== "" ? sheet.note : Texts.tr("sell.kitchen_row_sheet_note")) : ""
        glyph: "note"
        selected: sheet.note !== ""
        enabled: sheet.notes !== null && !sheet.notes.printing
        onTapped: sheet.editNote("line:" + sheet.line.key)
    }
    // The line's recipe chit, where its item has a recipe: the sheet closes and it prints.
    VeltoButton {
        objectName: "row-kitchen-recipe"
        visible: sheet.notes !== null && sheet.line !== null && sheet.notes.hasRecipe(sheet.line.key)
        width: sheet.width - 40
        variant: "secondary"
        glyph: "list"
        label: Texts.revision >= 0 ? Texts.tr("sell.send_recipe") : ""
        onClicked: {
            const key = sheet.line.key
            const notes = sheet.notes
            Overlays.close(sheet, null)
            if (notes)
                notes.printRecipe(key)
        }
    }
    // The line's chit on paper before it goes (the preview has its own send).
    VeltoButton {
        objectName: "row-kitchen-preview"
        width: sheet.width - 40
        variant: "secondary"
        glyph: "receipt"
        label: Texts.revision >= 0 ? Texts.tr("sell.kitchen_row_sheet_preview") : ""
        onClicked: {
            const key = sheet.line.key
            const notes = sheet.notes
            Overlays.close(sheet, null)
            if (notes)
                notes.previewLine(key)
        }
    }
    VeltoButton {
        objectName: "row-kitchen-print"
        width: sheet.width - 40
        glyph: "printer"
        label: Texts.revision >= 0 ? Texts.tr("sell.kitchen_row_sheet_print") : ""
        onClicked: {
            const key = sheet.line.key
            const notes = sheet.notes
            Overlays.close(sheet, null)
            if (notes)
                notes.printLine(key)
        }
    }
}
