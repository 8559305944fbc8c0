import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout
import Velto.Queue

// One online order, read only: its reference with the status and channel chips, the customer with
// the total, the customer it is linked to, when it was placed and is ready (or due), the address and
// payment, the customer's note, the lines
// and the figures. Whoever shows it gives the footer (the pane's actions, a charge bar, or none). A
// listed order may come without its lines: given the notifier, the order is read once alone for them.
Column {
    id: details
    objectName: "delivery-details"
    property var order: ({})
    property string currency: ""
    // The core's clock of when the order was placed, and its ready label ("Ready by 11:45 AM"); ""
    // when not known.
    property string placedAt: ""
    property string readyLabel: ""
    property IncomingNotifier incoming: null
    // The scope's shared state: the linked customer is read through it; none: no customer row.
    required property SharedState shared
    // The order as read alone (undefined until it answers).
    property var fetched: undefined
    readonly property var lines: {
        const listed = order.lines ?? []
        if (listed.length > 0 || fetched === undefined || fetched.id !== order.id)
            return listed
        return fetched.lines
    }
    Component.onCompleted: {
        if (incoming && order.id !== undefined && (order.lines ?? []).length < (order.lineCount ?? 0))
            incoming.readOrder(order.id)
    }
    Connections {
        target: details.incoming
        function onOrderRead(orderId, read, failure) {
            if (orderId === details.order.id && read !== undefined)
                details.fetched = read
        }
    }
    spacing: 12
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    function text(v) { return v === undefined || v === null ? "" : String(v) }
    function money(minor) { return VeltoFormat.money(minor, currency, VeltoLocale.code) }
    // The status chip's tone here: accent for the words the list shows neutral.
    function statusTone(status) {
        if (status === "ready" || status === "delivered")
            return "success"
        if (status === "preparing")
            return "warning"
        if (status === "cancelled" || status === "rejected")
            return "danger"
        return "accent"
    }
    function stripColon(t) { return t.endsWith(":") ? t.slice(0, -1) : t }
    readonly property string address: text(order.addressText)
    readonly property string payment: text(order.paymentLabel)
    readonly property string note: text(order.deliveryNotes)

    Row {
        objectName: "delivery-details-header"
        width: parent.width
        spacing: 12
        Rectangle {
            id: tile
            width: 44; height: 44; radius: 12
            color: Theme.surfaceMuted
            VeltoIcon { anchors.centerIn: parent; name: "bicycle"; size: 22; color: Theme.text }
        }
        Column {
            width: parent.width - tile.width - 12
            spacing: 8
            Text {
                objectName: "delivery-details-title"
                width: parent.width
                text: details.text(details.order.deliveryRef) !== "" ? VeltoFormat.ltr(details.order.deliveryRef) : details.tr("delivery.title")
                textFormat: Text.PlainText
                font: VeltoType.h3
                color: Theme.text
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Flow {
                width: parent.width
                spacing: 8
                StatusChip {
                    objectName: "delivery-details-status"
                    label: details.tr("delivery.status." + details.text(details.order.status))
                    tone: details.statusTone(details.order.status)
                }
                StatusChip {
                    label: details.tr("delivery." + details.text(details.order.channel))
                    tone: "neutral"
                    glyph: "bag.fill"
                }
            }
        }
    }

    VeltoCard {
        objectName: "delivery-details-customer"
        width: parent.width
        Row {
            width: parent.width
            spacing: 12
            Rectangle {
                id: person
                width: 40; height: 40; radius: 10
                anchors.verticalCenter: parent.verticalCenter
                color: Theme.surfaceMuted
                VeltoIcon { anchors.centerIn: parent; name: "person.fill"; size: 20; color: Theme.text }
            }
            Column {
                width: parent.width - person.width - totalBox.width - 24
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Text {
                    width: parent.width
                    text: details.text(details.order.customerName)
                    textFormat: Text.PlainText
                    font: VeltoType.title
                    color: Theme.text
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                Text {
                    visible: text !== ""
                    width: parent.width
                    text: details.text(details.order.customerPhone) === "" ? "" : VeltoFormat.ltr(details.order.customerPhone)
                    textFormat: Text.PlainText
                    font: VeltoType.label
                    color: Theme.textSecondary
                    horizontalAlignment: Text.AlignLeft
                }
            }
            Rectangle {
                id: totalBox
                anchors.verticalCenter: parent.verticalCenter
                width: heroTotal.implicitWidth + 20
                height: heroTotal.implicitHeight + 12
                radius: 10
                color: Theme.primarySoft
                MoneyText {
                    id: heroTotal
                    anchors.centerIn: parent
                    minor: details.order.totalMinor ?? 0
                    currency: details.currency
                    font: VeltoType.with(VeltoType.moneyMd, VeltoType.moneyMd.pixelSize, Font.Black)
                }
            }
        }
    }

    // The customer the order is linked to; who ordered is named beside when it is someone else.
    LinkedCustomerRow {
        id: linkedRow
        objectName: "delivery-details-linked"
        width: parent.width
        shared: details.shared
        customerId: details.text(details.order.customerId)
        contact: customer !== undefined && details.text(details.order.customerName) !== customer.name
            ? details.text(details.order.customerName) : ""
    }

    VeltoCard {
        objectName: "delivery-details-where"
        visible: details.placedAt !== "" || details.readyLabel !== "" || details.address !== "" || details.payment !== ""
        width: parent.width
        spacing: 8
        Repeater {
            model: [
                { glyph: "clock", label: details.tr("delivery.placed_at"), value: details.placedAt === "" ? "" : VeltoFormat.isolate(details.placedAt) },
                { glyph: "clock.badge.checkmark", label: "", value: details.readyLabel },
                { glyph: "mappin.and.ellipse", label: details.stripColon(details.tr("receipt.address")), value: details.address },
                { glyph: "creditcard", label: details.tr("order.payment_method"), value: details.payment }
            ].filter(r => r.value !== "")
            Row {
                required property var modelData
                objectName: "delivery-detail-" + modelData.glyph
                width: parent.width
                spacing: 6
                VeltoIcon { id: rowIcon; name: parent.modelData.glyph; size: 16; color: Theme.textMuted; anchors.verticalCenter: parent.verticalCenter }
                Text {
                    id: rowLabel
                    text: parent.modelData.label
                    textFormat: Text.PlainText
                    font: VeltoType.label
                    color: Theme.textMuted
                    anchors.verticalCenter: parent.verticalCenter
                }
                Text {
                    width: parent.width - rowIcon.width - rowLabel.width - 12
                    text: parent.modelData.value
                    textFormat: Text.PlainText
                    font: VeltoType.with(VeltoType.bodySm, VeltoType.bodySm.pixelSize, Font.DemiBold)
                    color: Theme.text
                    wrapMode: Text.Wrap
                    // A value of its own (the ready time) starts beside its glyph.
                    horizontalAlignment: parent.modelData.label === "" ? Text.AlignLeft : Text.AlignRight
                }
            }
        }
    }

    Rectangle {
        objectName: "delivery-details-note"
        visible: details.note !== ""
        width: parent.width
        height: noteRow.implicitHeight + 20
        radius: 10
        color: Theme.toneFills.warning
        Row {
            id: noteRow
            x: 12
            y: 10
            width: parent.width - 24
            spacing: 4
            VeltoIcon { id: noteIcon; name: "text.bubble"; size: 16; color: Theme.warning }
            Text {
                width: parent.width - noteIcon.width - 4
                text: details.note
                textFormat: Text.PlainText
                font: VeltoType.label
                color: Theme.warning
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
        }
    }

    OrderLinesCard {
        width: parent.width
        lines: details.lines
        currency: details.currency
    }

    TotalsBlock {
        width: parent.width
        currency: details.currency
        total: details.order.totalMinor ?? 0
        totalLabel: details.tr("order.total")
        rows: {
            const o = details.order
            const out = [{ label: details.tr("order.subtotal"), amount: details.money(o.subtotalMinor ?? 0) }]
            if ((o.discountMinor ?? 0) > 0)
                out.push({ label: details.tr("order.discount"), amount: details.money(-o.discountMinor) })
            if ((o.deliveryFeeMinor ?? 0) > 0)
                out.push({ label: details.tr("receipt.delivery_fee"), amount: details.money(o.deliveryFeeMinor) })
            return out
        }
    }
}
