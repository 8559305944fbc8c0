import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// The bill's discount: "No discount", then the active presets; a tap closes with the pick (a
// preset's id, or "" for none). Dismissing changes nothing.
Column {
    id: view
    objectName: "bill-discount-sheet"
    required property ChargeSheet sheet
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    readonly property real inner: width - 2 * padding

    padding: 20
    spacing: 14
    width: parent ? parent.width : 540

    Text {
        width: view.inner; wrapMode: Text.Wrap
        text: view.tr("order.discount"); font: VeltoType.h3; color: Theme.text
    }
    Flow {
        width: view.inner
        spacing: 8
        VeltoChip {
            objectName: "bill-discount-none"
            label: view.tr("order.no_discount")
            selected: view.sheet.noBillDiscount
            onTapped: Overlays.close(view, "")
        }
        Repeater {
            model: view.sheet.billDiscounts
            VeltoChip {
                objectName: "bill-discount-" + modelData.id
                label: modelData.label
                selected: modelData.selected
                onTapped: Overlays.close(view, modelData.id)
            }
        }
    }
}
