import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// The charge runner's views: the charge sheet (a sheet, or the centred dialog on a tablet) and the
// done card and page. A file of its own that the runner makes at its first charge, so the screens
// of a charge are not loaded with every shell that holds a runner.
QtObject {
    id: views
    required property Item runner

    readonly property Component sheetContent: Component {
        id: sheetContentC
        ChargeSheetView {
            id: chargePage
            objectName: "charge-sheet-page"
            sheet: views.runner.sheet
            // While a charge runs Back, Escape and a drag of the sheet do not put it away.
            readonly property bool holdsPop: views.runner.sheet !== null && views.runner.sheet.placing
            onHoldsPopChanged: Overlays.holdPop(chargePage, holdsPop)
            Component.onCompleted: views.runner.sheetView = chargePage
        }
    }
    readonly property Component dialogContent: Component {
        id: dialogContentC
        Item {
            id: dialogArea
            // While a charge runs Back and Escape do not put the dialog away.
            readonly property bool holdsPop: views.runner.sheet !== null && views.runner.sheet.placing
            onHoldsPopChanged: Overlays.holdPop(dialogArea, holdsPop)
            readonly property size box: views.runner.desk ? views.runner.desk.dialogSize(Qt.size(width, height), KeyboardDone.keyboardInset)
                                                    : Qt.size(0, 0)
            // While a charge runs a tap beside the dialog does not put it away.
            MouseArea {
                anchors.fill: parent
                enabled: views.runner.sheet !== null && views.runner.sheet.placing
            }
            Rectangle {
                id: dialogCard
                objectName: "charge-dialog"
                Component.onCompleted: views.runner.sheetView = dialogCard
                anchors.horizontalCenter: parent.horizontalCenter
                // Centred in what the keyboard leaves.
                y: Math.max(0, (parent.height - KeyboardDone.keyboardInset - height) / 2)
                width: parent.box.width
                height: parent.box.height
                radius: 20
                color: Theme.surface
                clip: true
                MouseArea { anchors.fill: parent }
                ChargeSheetView {
                    anchors.fill: parent
                    sheet: views.runner.sheet
                }
            }
        }
    }
    readonly property Component doneCardContent: Component {
        id: doneCardContentC
        DoneCardView {
            done: views.runner.done
            phone: views.runner.phone
            printerSettings: views.runner.printerSettings
            Component.onCompleted: views.runner.doneView = this
        }
    }
    readonly property Component donePageContent: Component {
        id: donePageContentC
        DonePageView {
            done: views.runner.done
            printerSettings: views.runner.printerSettings
            Component.onCompleted: views.runner.doneView = this
        }
    }
}
