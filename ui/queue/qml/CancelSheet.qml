import QtQuick
import Velto.DesignSystem
import Velto.Queue

// Cancels an order already accepted: an optional reason (blank sends none) and whether its stock
// goes back (on to begin with). Closes once cancelled, or once a 409 showed as the order's notice;
// a failure stays in the danger banner with the reason and the choice kept.
Item {
    id: sheet
    objectName: "queue-cancel-sheet"
    required property IncomingNotifier incoming
    property var order: ({})
    property bool restock: true
    implicitWidth: 540
    implicitHeight: column.implicitHeight + 40
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    function confirm() {
        if (incoming.isBusy)
            return
        incoming.cancelDelivery(order.id, field.text, restock)
    }
    Connections {
        target: sheet.incoming
        function onCancelEnded(orderId, closed) {
            if (closed && orderId === sheet.order.id)
                Overlays.close(sheet, true)
        }
    }

    Column {
        id: column
        x: 20
        y: 20
        width: parent.width - 40
        spacing: 14
        Text {
            width: parent.width
            text: sheet.tr("delivery.cancel")
            font: VeltoType.h3
            color: Theme.text
            horizontalAlignment: Text.AlignLeft
        }
        Text {
            width: parent.width
            text: sheet.order.customerName ?? ""
            textFormat: Text.PlainText
            font: VeltoType.body
            color: Theme.textSecondary
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        NoticeBanner {
            objectName: "queue-sheet-error"
            visible: sheet.incoming.error !== undefined
            width: parent.width
            tone: "danger"
            glyph: "exclamationmark.circle"
            text: visible && Texts.revision >= 0 ? sheet.incoming.errorText() : ""
        }
        VeltoField {
            id: field
            objectName: "queue-cancel-reason"
            width: parent.width
            kind: "note"
            glyph: "note"
            hint: sheet.tr("delivery.cancel_reason")
        }
        Row {
            width: parent.width
            spacing: 12
            Text {
                width: (parent.width - 12) / 2
                anchors.verticalCenter: parent.verticalCenter
                text: sheet.tr("delivery.restore_inventory")
                font: VeltoType.body
                color: Theme.text
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
            }
            VeltoSegmented {
                objectName: "queue-cancel-restock"
                width: (parent.width - 12) / 2
                style: "buttons"
                value: sheet.restock
                items: [{ value: false, label: sheet.tr("toggle.off") }, { value: true, label: sheet.tr("toggle.on") }]
                onPicked: (value) => sheet.restock = value
            }
        }
        VeltoButton {
            objectName: "queue-cancel-confirm"
            width: parent.width
            variant: "danger"
            glyph: "close"
            label: sheet.tr("delivery.cancel")
            busy: sheet.incoming.isBusy
            onClicked: sheet.confirm()
        }
    }
}
