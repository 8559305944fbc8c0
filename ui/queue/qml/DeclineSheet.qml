import QtQuick
import Velto.DesignSystem
import Velto.Queue

// Turns down an order that has just arrived: a reason is needed (blank is refused), its stock
// always goes back. The sheet closes once the order is turned down, or once a 409 showed as the
// order's notice; a failure stays in the danger banner with the reason kept.
Item {
    id: sheet
    objectName: "queue-decline-sheet"
    required property IncomingNotifier incoming
    property var order: ({})
    implicitWidth: 540
    implicitHeight: column.implicitHeight + 40
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    readonly property string reason: field.text.trim()
    function confirm() {
        if (reason === "" || incoming.isBusy)
            return
        incoming.declineDelivery(order.id, reason)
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
            text: sheet.tr("queue.decline")
            font: VeltoType.h3
            color: Theme.text
            horizontalAlignment: Text.AlignLeft
        }
        Row {
            width: parent.width
            spacing: 8
            Text {
                width: parent.width - (ref.visible ? ref.width + 8 : 0)
                text: sheet.order.customerName ?? ""
                textFormat: Text.PlainText
                font: VeltoType.body
                color: Theme.textSecondary
                elide: Text.ElideRight
                horizontalAlignment: Text.AlignLeft
            }
            Text {
                id: ref
                objectName: "queue-decline-ref"
                visible: sheet.order.deliveryRef !== undefined && sheet.order.deliveryRef !== null && sheet.order.deliveryRef !== ""
                text: visible ? VeltoFormat.ltr(sheet.order.deliveryRef) : ""
                font: VeltoType.numMd
                color: Theme.textSecondary
            }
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
            objectName: "queue-decline-reason"
            width: parent.width
            kind: "note"
            glyph: "note"
            hint: sheet.tr("queue.decline_reason")
            submits: true
            onSubmitted: sheet.confirm()
            Component.onCompleted: Qt.callLater(() => field.input.forceActiveFocus())
        }
        VeltoButton {
            objectName: "queue-decline-confirm"
            width: parent.width
            variant: "danger"
            glyph: "close"
            label: sheet.tr("queue.decline")
            busy: sheet.incoming.isBusy
            enabled: sheet.reason !== ""
            onClicked: sheet.confirm()
        }
    }
}
