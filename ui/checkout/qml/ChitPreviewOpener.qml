import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// Opens a kitchen chit's preview from a screen: the chit of one cart line (`openLine`) or of the
// whole cart (`openCart`) is built first; once it is there its preview stands as a large sheet over
// `from`, with its send; a chit that cannot be made shows the failed print's toast and opens
// nothing.
//
//   ChitPreviewOpener { id: chits; preview: desk.chitPreview(); from: screen }
//   chits.openLine({ tableId: "t4", tableLabel: "T4", ticketRef: undefined, dineIn: true }, line.key, ticketId)
Item {
    id: opener
    objectName: "chit-preview-opener"
    property ChitPreview preview: null
    // The item the sheet opens over (the opener itself when none).
    property Item from: null
    // The chit shown: {chit, lineKey, ticketId}.
    property var shown: null
    function openLine(context, lineKey, ticketId) {
        if (opener.preview)
            opener.preview.openLine(context || {}, lineKey, ticketId)
    }
    function openCart(context, ticketId) {
        if (opener.preview)
            opener.preview.openCart(context || {}, ticketId)
    }
    Connections {
        target: opener.preview
        function onChitReady(chit, lineKey, ticketId) {
            opener.shown = { chit: chit, lineKey: lineKey, ticketId: ticketId }
            Overlays.showVeltoSheet(opener.from ? opener.from : opener, sheetC, { size: "large" })
        }
    }
    Component {
        id: sheetC
        KitchenChitSheet {
            chit: opener.shown.chit
            preview: opener.preview
            lineKey: opener.shown.lineKey
            ticketId: opener.shown.ticketId
        }
    }
}
