import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// The charge sheet's loyalty row opens this: a card or a phone attaches a member to the sale; the
// sheet closes once one is attached, else it shows the look-up's failure and stays.
Column {
    id: view
    objectName: "loyalty-scan-sheet"
    required property ChargeSheet sheet
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }

    padding: 20
    spacing: 14
    width: parent ? parent.width : 540

    LoyaltyCaptureController { id: capture }
    Component.onCompleted: view.sheet.bindCapture(capture)
    Connections {
        target: view.sheet
        function onMemberAttached() { Overlays.close(view, true) }
    }

    Text {
        width: view.width - 2 * view.padding; wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        text: view.tr("loyalty.scan_title"); font: VeltoType.h3; color: Theme.text
    }
    LoyaltyScanCapture {
        width: view.width - 2 * view.padding
        capture: capture
        error: view.sheet.loyaltyError
    }
}
