import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout

// One open bill, read only: its title with the status (and "queued" while this terminal has not
// had it confirmed), who and where (waiter, guest, table, covers), the customer linked to it (a
// card that opens the customer's card; the guest chip then stays out), its lines and its figures.
Column {
    id: details
    objectName: "ticket-details"
    property var ticket: ({})
    property string tableLabel: ""
    property string currency: ""
    // The scope's shared state: the linked customer is read through it; none: no customer row.
    required property SharedState shared
    spacing: 12
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    function text(v) { return v === undefined || v === null ? "" : String(v) }
    function money(minor) { return VeltoFormat.money(minor, currency, VeltoLocale.code) }
    readonly property string status: ticket.ready && ticket.status === "open" ? "ready" : text(ticket.status)
    readonly property var bill: ticket.bill === undefined || ticket.bill === null ? null : ticket.bill
    readonly property var context: {
        const out = []
        const waiter = text(ticket.openedByName)
        if (waiter !== "")
            out.push({ glyph: "fork.knife", label: tr("order.waiter") + ": " + waiter })
        const guest = text(ticket.customerName)
        if (guest !== "" && !linkedRow.visible)
            out.push({ glyph: "person.fill", label: guest })
        if (tableLabel !== "")
            out.push({ glyph: "square.grid.2x2", label: tr("order.table") + " " + tableLabel })
        const covers = ticket.guestCount === undefined || ticket.guestCount === null ? 0 : ticket.guestCount
        if (covers > 0)
            out.push({ glyph: "person.2", label: Texts.revision >= 0 ? Texts.counted("waiter.cover_count", covers) : "" })
        return out
    }

    Row {
        objectName: "ticket-details-header"
        width: parent.width
        spacing: 12
        Rectangle {
            id: tile
            width: 44; height: 44; radius: 12
            color: Theme.surfaceMuted
            VeltoIcon { anchors.centerIn: parent; name: "doc.text"; size: 22; color: Theme.text }
        }
        Column {
            width: parent.width - tile.width - 12
            spacing: 8
            Text {
                objectName: "ticket-details-title"
                width: parent.width
                text: details.text(details.ticket.ticketRef) !== "" ? details.ticket.ticketRef : details.tr("waiter.ticket")
                textFormat: Text.PlainText
                font: VeltoType.h3
                color: Theme.text
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Flow {
                width: parent.width
                spacing: 8
                VeltoStatusPill {
                    objectName: "ticket-details-status"
                    status: ({ label: details.tr("ticket.status." + details.status),
                               tone: details.status === "ready" ? "success" : details.status === "queued" ? "warning" : "accent" })
                }
                StatusChip {
                    objectName: "ticket-details-queued"
                    visible: details.ticket.unsynced === true
                    label: details.tr("waiter.queued")
                    tone: "warning"
                    glyph: "tray.full"
                }
            }
        }
    }

    LinkedCustomerRow {
        id: linkedRow
        objectName: "ticket-details-customer"
        width: parent.width
        shared: details.shared
        customerId: details.text(details.ticket.customerId)
    }

    Flow {
        objectName: "ticket-details-context"
        visible: details.context.length > 0
        width: parent.width
        spacing: 8
        Repeater {
            model: details.context
            Rectangle {
                required property var modelData
                required property int index
                objectName: "ticket-context-" + index
                width: contextRow.implicitWidth + 20
                height: 32
                radius: 16
                color: Theme.surfaceMuted
                Row {
                    id: contextRow
                    anchors.centerIn: parent
                    spacing: 6
                    VeltoIcon { name: parent.parent.modelData.glyph; size: 14; color: Theme.textSecondary; anchors.verticalCenter: parent.verticalCenter }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: parent.parent.modelData.label
                        textFormat: Text.PlainText
                        font: VeltoType.label
                        color: Theme.text
                    }
                }
            }
        }
    }

    OrderLinesCard {
        width: parent.width
        lines: details.ticket.items ?? []
        currency: details.currency
    }

    TotalsBlock {
        width: parent.width
        currency: details.currency
        total: details.bill ? details.bill.total : (details.ticket.subtotal ?? 0)
        totalLabel: details.tr(details.bill ? "order.total" : "order.subtotal")
        rows: {
            const b = details.bill
            if (!b)
                return []
            const out = [{ label: details.tr("order.subtotal"), amount: details.money(b.subtotal) }]
            if (b.discount > 0)
                out.push({ label: details.tr("order.discount"), amount: details.money(-b.discount) })
            if (b.serviceCharge > 0)
                out.push({ label: details.tr("order.service_charge"), amount: details.money(b.serviceCharge) })
            if (b.tax > 0)
                out.push({ label: details.tr(b.taxInclusive ? "charge.vat_included" : "order.tax"), amount: details.money(b.tax) })
            return out
        }
    }
}
