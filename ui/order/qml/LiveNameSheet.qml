import QtQuick
import Velto.DesignSystem
import Velto.Checkout
import Velto.Order

// The sheet that names the cart being edited: "Name this order", the name (as the cart has it, not
// focused on opening), the order's customer (a customer picked names the order after them), where
// the cart would be parked when the branch has a floor plan, and Done. It closes with { name } (the
// field as typed; the cart trims it), or, once another table (or none) was picked, with { name,
// tableId, tableLabel }: the name is stored, then the cart is parked there.
Column {
    id: sheet
    objectName: "live-rename"
    property CartNotifier cart: null
    property OrderNotifier order: null
    // The floor's tables as the picker offers them.
    property HeldTabsModel tabs: null
    // Opens the floor's own table picker (as HeldRenameSheet's); none: the floor's tables as chips.
    property var pickTable: null
    readonly property var tableId: cart ? cart.tableId : undefined
    readonly property var tableLabel: cart && cart.meta !== undefined && (order === null || order.hasFloor) ? cart.tableLabel() : undefined
    width: Math.min(540, parent ? parent.width : 540)
    padding: 20
    spacing: 12
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    function known(v) { return v !== undefined && v !== null && v !== "" }

    Text {
        objectName: "live-rename-title"
        width: sheet.width - 40
        text: sheet.tr("order.rename_title")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: VeltoType.h3
        color: Theme.text
    }
    VeltoField {
        id: field
        objectName: "live-rename-field"
        width: sheet.width - 40
        kind: "text"
        glyph: "pencil"
        hint: sheet.tr("order.rename_hint")
        Component.onCompleted: text = sheet.cart && sheet.known(sheet.cart.name) ? String(sheet.cart.name) : ""
    }
    OrderCustomerRow {
        objectName: "live-rename-customer"
        width: sheet.width - 40
        shared: sheet.order ? sheet.order.shared : null
        customerId: sheet.cart ? sheet.cart.customerId : undefined
        onChanged: (customer) => {
            if (!sheet.cart)
                return
            if (customer !== undefined && customer !== null)
                field.text = customer.name
            sheet.cart.setCustomer(customer)
        }
    }
    VeltoButton {
        objectName: "live-rename-table"
        visible: sheet.order !== null && sheet.order.hasFloor
        width: sheet.width - 40
        variant: "outline"
        glyph: "square.grid.2x2"
        label: sheet.known(sheet.tableLabel) ? sheet.tr("order.table") + " · " + sheet.tableLabel : sheet.tr("tables.assign")
        onClicked: {
            const answer = sheet.pickTable ? sheet.pickTable(sheet, sheet.known(sheet.tableId) ? String(sheet.tableId) : null)
                                           : Overlays.showVeltoSheet(sheet, pickC, { size: "hug", maxWidth: 540 })
            if (!answer)
                return
            answer.answered.connect(pick => {
                if (!pick)
                    return
                const was = sheet.known(sheet.tableId) ? String(sheet.tableId) : null
                if (pick.tableId === was)
                    return
                Overlays.close(sheet, { name: field.text, tableId: pick.tableId, tableLabel: pick.tableLabel })
            })
        }
    }
    Component {
        id: pickC
        TableChoiceSheet { choices: sheet.tabs ? sheet.tabs.tableChoices(sheet.tableId) : [] }
    }
    VeltoButton {
        objectName: "live-rename-done"
        width: sheet.width - 40
        label: sheet.tr("common.done")
        onClicked: Overlays.close(sheet, { name: field.text })
    }
}
