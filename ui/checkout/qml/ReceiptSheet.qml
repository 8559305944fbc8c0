import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout

// A sale's receipt on screen with its print button, over a receipt preview's printing (the ready
// scope's `receiptPreview()`): one print at a time, the result a toast.
PrintPreviewFrame {
    id: sheet
    objectName: "receipt-sheet"
    required property var receipt
    required property ReceiptPreview preview
    required property SharedState shared
    title: rev >= 0 ? Texts.tr("receipt.title") : ""
    printLabel: rev >= 0 ? Texts.tr("receipt.print") : ""
    busy: preview.printing
    onPrint: preview.print(receipt)

    Item {
        width: parent.width
        height: paperView.implicitHeight
        ReceiptPaperView {
            id: paperView
            anchors.horizontalCenter: parent.horizontalCenter
            receipt: sheet.receipt
            shared: sheet.shared
            branchName: sheet.preview.branchName
            currency: sheet.preview.currency
            logoPath: sheet.preview.logoPath
        }
    }
}
