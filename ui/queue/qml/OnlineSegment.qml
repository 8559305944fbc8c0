import QtQuick
import Velto.DesignSystem
import Velto.Queue

// The online orders: "received" ones first, each with its primary act (accept, the next status,
// or charge), the stale and error banners above the table, an order's notice beside its row.
// Charging is a signal the shell routes; one charge at a time until `chargeEnded`.
Item {
    id: segment
    objectName: "queue-online"
    required property IncomingNotifier incoming
    property bool tablet: true
    property string currency: ""
    // {kind: "online", order}
    signal charge(var target)
    property bool charging: false
    readonly property bool hasError: incoming.error !== undefined
    readonly property int orderCount: incoming.orders.count
    readonly property real side: tablet ? 24 : 16
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    function primary(row) {
        if (row.status === "received")
            incoming.acceptDelivery(row.orderId)
        else if (row.stepTarget === "")
            startCharge(row)
        else
            incoming.stepDelivery(row.orderId, row.stepTarget)
    }
    function startCharge(row) {
        if (charging)
            return
        charging = true
        incoming.clearError()
        charge({ kind: "online", order: row.order })
    }
    function chargeEnded(outcome) {
        charging = false
        if (outcome !== undefined && outcome !== null && outcome !== false)
            incoming.loadDeliveryOrders()
    }

    function firstRead() { incoming.loadDeliveryOrders() }
    Component.onCompleted: Qt.callLater(firstRead)

    Column {
        id: banners
        anchors.left: parent.left
        anchors.leftMargin: segment.side
        y: 8
        width: segment.width - 2 * segment.side
        spacing: 8
        NoticeBanner {
            objectName: "queue-online-stale"
            visible: segment.incoming.onlineStale
            width: parent.width
            tone: "warning"
            glyph: "wifi.slash"
            text: segment.tr("queue.offline_notice")
        }
        NoticeBanner {
            objectName: "queue-online-error"
            visible: segment.hasError && (segment.orderCount > 0 || segment.incoming.onlineStale)
            width: parent.width
            tone: "danger"
            glyph: "exclamationmark.circle"
            text: segment.hasError && Texts.revision >= 0 ? segment.incoming.errorText() : ""
        }
        Repeater {
            // The orders' notices (a conflict), each dismissed by a tap.
            model: Object.keys(segment.incoming.notices)
            NoticeBanner {
                required property string modelData
                objectName: "queue-notice-" + modelData
                width: banners.width
                tone: "warning"
                glyph: "exclamationmark.triangle"
                tappable: true
                text: Texts.revision >= 0 && segment.incoming.notices[modelData] !== undefined ? segment.incoming.noticeText(modelData) : ""
                onTapped: segment.incoming.clearNotice(modelData)
            }
        }
    }

    VeltoDataTable {
        objectName: "queue-online-table"
        anchors.left: parent.left
        anchors.leftMargin: segment.side
        y: banners.visibleChildren.length > 0 ? banners.y + banners.height + 12 : 8
        width: banners.width
        height: segment.height - y - 16
        fillHeight: true
        model: segment.incoming.orders
        keyRole: "orderId"
        toneRole: "tone"
        phoneRows: segment.tablet ? undefined : true
        loadingRows: 4
        tableState: segment.incoming.loadingDelivery && segment.orderCount === 0 && !segment.incoming.onlineStale ? "loading"
            : segment.hasError && segment.orderCount === 0 && !segment.incoming.onlineStale ? "error" : "data"
        errorMessage: segment.hasError && Texts.revision >= 0 ? segment.incoming.errorText() : ""
        retryLabel: segment.tr("history.retry")
        empty: ({ title: segment.tr("queue.empty"), message: segment.tr("queue.empty_online_hint"), glyph: "tray", actionLabel: "" })
        onRetry: segment.incoming.loadDeliveryOrders()
        trailing: segment.tablet ? null : primaryCell
        VeltoColumn { label: segment.tr("order.customer"); textRole: "customerName"; emphasis: true; flex: 2; phoneRole: "title" }
        VeltoColumn { label: segment.tr("queue.col_channel"); textRole: "channelLine"; flex: 3; dropOrder: 0 }
        VeltoColumn { label: segment.tr("queue.col_status"); statusRole: "statusPill"; width: 150; dropOrder: 0 }
        VeltoColumn { label: segment.tr("order.total"); amountRole: "total"; currency: segment.currency; width: 132; align: "end" }
        VeltoColumn { label: ""; cell: primaryCell; width: 136; align: "end"; phoneRole: "hidden" }
    }

    Component {
        id: primaryCell
        VeltoButton {
            property var row: ({})
            property int index: -1
            objectName: "queue-primary-" + (row.orderId ?? "")
            size: "compact"
            variant: row.status === "received" ? "primary" : "secondary"
            label: row.primaryLabel ?? ""
            busy: segment.incoming.busyOrderIds.indexOf(row.orderId) >= 0
            onClicked: segment.primary(row)
        }
    }
}
