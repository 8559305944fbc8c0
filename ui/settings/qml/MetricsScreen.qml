import QtQuick
import Velto.DesignSystem
import Velto.Settings
import Velto.Frame

// The sales figures of a period: the period picker, the three statistic cards, payment methods
// and best sellers as share bars, refunds and voids, and the hour chart. Its notifier is made with the page, so every
// visit starts at "today".
VeltoPageScaffold {
    id: root
    objectName: "screen-metrics"
    required property SharedState shared
    contentWidth: "reading"
    holdBody: true
    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    readonly property var data: metrics.data
    readonly property string currency: data !== undefined ? data.currencyCode : ""
    function money(minor) { return VeltoFormat.money(minor, root.currency, VeltoLocale.code) }
    title: t("metrics.title")
    subtitle: data !== undefined ? data.windowLabel : ""
    actions: [
        VeltoHeaderAction { objectName: "metrics-refresh"; glyph: "refresh"; label: root.t("metrics.retry"); onTapped: metrics.load() }
    ]

    MetricsNotifier { id: metrics; shared: root.shared }

    Flickable {
        anchors.fill: parent
        contentHeight: body.implicitHeight + 24
        clip: true
        Column {
            id: body
            // The page's frame gives the body its gutter, as it gives the header's.
            width: parent.width
            spacing: 16
            VeltoDateRangePicker {
                objectName: "metrics-period"
                width: parent.width
                chrome: (Texts.revision, metrics.shared, metrics.pickerChrome())
                presets: (Texts.revision, metrics.shared, metrics.pickerPresets())
                window: metrics.window
                labels: ({
                    title: root.t("period.title"), fromCaption: root.t("metrics.custom_from"), toCaption: root.t("metrics.custom_to"),
                    apply: root.t("period.apply"), custom: root.t("metrics.preset.custom"), pickStart: root.t("period.pick_start"),
                    pickEnd: root.t("period.pick_end"), rangePicked: root.t("period.range_picked"),
                    previousMonth: root.t("period.previous_month"), nextMonth: root.t("period.next_month")
                })
                onChanged: (w) => metrics.apply(w.preset, w.from || "", w.to || "")
            }
            NoticeBanner {
                objectName: "metrics-error"
                visible: metrics.error !== undefined
                width: parent.width
                tone: "danger"
                text: metrics.error !== undefined && Texts.revision >= 0 ? Texts.of(metrics.error) : ""
            }
            VeltoSpinner { visible: root.data === undefined && metrics.loading; anchors.horizontalCenter: parent.horizontalCenter }
            ErrorState {
                objectName: "metrics-failed"
                visible: root.data === undefined && !metrics.loading
                width: parent.width
                message: root.t("metrics.error")
                retryLabel: root.t("metrics.retry")
                onRetry: metrics.load()
            }
            Column {
                visible: root.data !== undefined
                width: parent.width
                spacing: 16
                NoticeBanner {
                    objectName: "metrics-offline"
                    visible: root.data !== undefined && root.data.offlineNote !== undefined
                    width: parent.width
                    tone: "warning"
                    glyph: "wifi.slash"
                    text: root.data !== undefined && root.data.offlineNote !== undefined ? root.data.offlineNote : ""
                }
                // Three across where each card holds its whole label; else one above the other
                // (a phone's width).
                Grid {
                    id: figures
                    width: parent.width
                    spacing: 12
                    readonly property real across: (width - 24) / 3
                    readonly property real widestLabel: Math.max(netLabel.advanceWidth, ordersLabel.advanceWidth, averageLabel.advanceWidth)
                    // A card's sides take 20 each (the kit's figure card).
                    columns: across - 40 >= Math.ceil(widestLabel) + 1 ? 3 : 1
                    readonly property real card: columns === 3 ? across : width
                    readonly property font labelFont: VeltoType.with(VeltoType.label, 0, 0, 0.8)
                    TextMetrics { id: netLabel; font: figures.labelFont; text: root.t("metrics.net_sales").toUpperCase() }
                    TextMetrics { id: ordersLabel; font: figures.labelFont; text: root.t("metrics.orders").toUpperCase() }
                    TextMetrics { id: averageLabel; font: figures.labelFont; text: root.t("metrics.average_ticket").toUpperCase() }
                    VeltoStatCard { width: parent.card; label: root.t("metrics.net_sales"); value: root.data !== undefined ? root.money(root.data.netSalesMinor) : "" }
                    VeltoStatCard { width: parent.card; label: root.t("metrics.orders"); value: root.data !== undefined ? VeltoFormat.ltr(String(root.data.orderCount)) : "" }
                    VeltoStatCard { width: parent.card; label: root.t("metrics.average_ticket"); value: root.data !== undefined ? root.money(root.data.averageTicketMinor) : "" }
                }
                VeltoSpinner { objectName: "metrics-refreshing"; visible: metrics.loading; anchors.horizontalCenter: parent.horizontalCenter }
                readonly property bool activity: root.data !== undefined
                    && (root.data.orderCount > 0 || root.data.voidedCount > 0 || root.data.refundsIssuedCount > 0)
                EmptyState { objectName: "metrics-empty"; visible: !parent.activity; width: parent.width; glyph: "tray"; title: root.t("metrics.empty") }
                Column {
                    visible: parent.activity
                    width: parent.width
                    spacing: 8
                    VeltoSectionHeader { width: parent.width; title: root.t("metrics.tenders") }
                    VeltoCard {
                        width: parent.width
                        spacing: 14
                        Repeater {
                            objectName: "metrics-tender-bars"
                            model: root.data !== undefined ? root.data.tenders : []
                            delegate: ShareBar {
                                required property var modelData
                                width: parent ? parent.width : 0
                                label: modelData.label
                                value: root.money(modelData.amountMinor)
                                detail: VeltoFormat.ltr(String(modelData.orderCount))
                                share: modelData.share
                            }
                        }
                    }
                    VeltoSectionHeader { width: parent.width; title: root.t("metrics.refunds_voids") }
                    VeltoCard {
                        id: refundsCard
                        objectName: "metrics-refunds"
                        width: parent.width
                        spacing: 8
                        // The block's amounts as money, each in a slot as wide as the widest, so their
                        // decimal points stand in one column in either language.
                        readonly property var amounts: root.data !== undefined
                            ? [root.data.grossSalesMinor, root.data.refundedMinor, root.data.refundsIssuedMinor, root.data.voidedMinor] : []
                        TextMetrics {
                            id: widestAmount
                            font: VeltoType.money
                            text: refundsCard.amounts.map(a => root.money(a)).reduce((w, t) => t.length > w.length ? t : w, "")
                        }
                        readonly property real figureWidth: Math.ceil(widestAmount.advanceWidth)
                        VeltoSummaryLine { width: parent.width; label: root.t("metrics.gross_sales"); amount: root.data !== undefined ? root.data.grossSalesMinor : undefined; currency: root.currency; figureWidth: refundsCard.figureWidth }
                        VeltoSummaryLine { width: parent.width; label: root.t("metrics.refunded"); amount: root.data !== undefined ? root.data.refundedMinor : undefined; currency: root.currency; figureWidth: refundsCard.figureWidth }
                        VeltoSummaryLine { width: parent.width; label: root.t("metrics.refunds_issued") + " \u00B7 " + VeltoFormat.ltr(String(root.data !== undefined ? root.data.refundsIssuedCount : 0)); amount: root.data !== undefined ? root.data.refundsIssuedMinor : undefined; currency: root.currency; figureWidth: refundsCard.figureWidth }
                        VeltoSummaryLine { width: parent.width; label: root.t("metrics.voided") + " \u00B7 " + VeltoFormat.ltr(String(root.data !== undefined ? root.data.voidedCount : 0)); amount: root.data !== undefined ? root.data.voidedMinor : undefined; currency: root.currency; figureWidth: refundsCard.figureWidth }
                        VeltoSummaryLine { width: parent.width; label: root.t("metrics.refunded_in_full"); value: String(root.data !== undefined ? root.data.refundedOrdersCount : 0); figureWidth: refundsCard.figureWidth }
                    }
                    VeltoSectionHeader { width: parent.width; title: root.t("metrics.top_items") }
                    NoticeBanner {
                        objectName: "metrics-items-note"
                        visible: root.data !== undefined && root.data.itemsNote !== undefined
                        width: parent.width
                        tone: "info"
                        text: visible ? root.data.itemsNote : ""
                    }
                    VeltoCard {
                        width: parent.width
                        spacing: 14
                        Repeater {
                            objectName: "metrics-item-bars"
                            model: root.data !== undefined ? root.data.topItems : []
                            delegate: ShareBar {
                                required property var modelData
                                width: parent ? parent.width : 0
                                label: modelData.name
                                value: VeltoFormat.ltr(String(modelData.quantity))
                                detail: root.money(modelData.revenueMinor)
                                share: modelData.share
                            }
                        }
                    }
                    VeltoSectionHeader { width: parent.width; title: root.t("metrics.hourly") }
                    VeltoCard {
                        width: parent.width
                        HourBars {
                            objectName: "metrics-hours"
                            width: parent.width
                            height: 128
                            hours: root.data !== undefined ? root.data.hours : []
                            money: root.money
                        }
                    }
                }
            }
        }
    }
}
