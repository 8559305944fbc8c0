import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// The kitchen chit of one cart line (`lineKey` set) or of the whole cart, on paper, with its send
// button over a chit preview's sends (the ready scope's `chitPreview()`).
PrintPreviewFrame {
    id: sheet
    objectName: "chit-sheet"
    required property var chit
    required property ChitPreview preview
    property string lineKey
    property var tableId
    readonly property bool wholeCart: lineKey === ""
    title: rev >= 0 ? Texts.tr(wholeCart ? "printing.cart_chit_preview" : "printing.chit_preview") : ""
    printLabel: rev >= 0 ? Texts.tr(wholeCart ? "printing.cart_chit" : "printing.chit") : ""
    busy: preview.printing
    onPrint: wholeCart ? preview.printCart(chit, tableId) : preview.printLine(chit, lineKey, tableId)

    Item {
        width: parent.width
        height: chitPaper.implicitHeight
        KitchenChitPaper {
            id: chitPaper
            anchors.horizontalCenter: parent.horizontalCenter
            lines: sheet.chit.lines
        }
    }
}
