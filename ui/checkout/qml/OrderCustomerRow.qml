import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout

// The customer of an order, as a row: with one, its name (and "Member"), its phone or other
// contact under the title, a tap opening its card and, for a user who may attach customers, a tile
// that takes it off; without one, the search hint and a tap opening the customer search. A user who
// may not attach customers sees no row without a customer. The customer is read again whenever the
// id changes; an id the core cannot find reads as no customer.
Item {
    id: row
    objectName: "order-customer"
    // The scope's shared state: who may attach customers, and the customer's look-up.
    required property SharedState shared
    property var customerId: undefined
    // A customer picked (a customerView), or undefined once it was taken off.
    signal changed(var customer)
    readonly property int rev: Texts.revision
    function tr(key) { return rev >= 0 ? Texts.tr(key) : key }
    readonly property bool mayAttach: shared !== null && rev >= 0 && shared.facts.may("customers.attach")
    readonly property var customer: shared !== null && rev >= 0 && customerId !== undefined && customerId !== null
                                    && customerId !== "" ? linked.lookup(String(customerId)) : undefined
    readonly property string contact: customer === undefined ? ""
        : customer.phone !== undefined && customer.phone !== null && customer.phone !== "" ? customer.phone
        : customer.phoneHint !== undefined && customer.phoneHint !== null ? customer.phoneHint : ""

    LinkedCustomerNotifier { id: linked; shared: row.shared }

    visible: customer !== undefined || mayAttach
    width: parent ? parent.width : 0
    implicitHeight: visible ? line.implicitHeight : 0
    height: implicitHeight

    function open() {
        if (row.customer !== undefined)
            return Overlays.showVeltoSheet(row, cardC, { size: "hug", maxWidth: 540 })
        return Overlays.showVeltoSheet(row, searchC, { size: "hug", maxWidth: 540 })
    }
    Component {
        id: cardC
        CustomerCardView { customer: row.customer; shared: row.shared }
    }
    Component {
        id: searchC
        CustomerSheetView {
            shared: row.shared
            title: row.tr("customers.history_title")
            pickHandler: (picked) => row.changed(picked)
        }
    }

    VeltoListRow {
        id: line
        width: row.width
        visible: row.visible
        variant: "nav"
        tappable: true
        title: row.tr("customers.attach")
        subtitle: row.contact === "" ? "" : VeltoFormat.ltr(row.contact)
        value: row.customer === undefined ? row.tr("customers.search_hint")
             : row.customer.isMember ? row.customer.name + " · " + row.tr("customers.member")
             : row.customer.name
        trailing: row.customer !== undefined && row.mayAttach ? removeC : null
        onTapped: row.open()
        Component {
            id: removeC
            VeltoGlyphTile {
                objectName: "order-customer-remove"
                size: "compact"
                glyph: "close"
                semanticLabel: row.tr("customers.remove")
                onTapped: row.changed(undefined)
            }
        }
    }
}
