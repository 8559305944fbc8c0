import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout
import Velto.History
import Velto.Till

// One till report in a large sheet: the live till, a Z report after a close, a past till or a cash
// spot. The header with the title and who ran the till since when; the report's badges and notes,
// figure cards, payment methods, tax, payment check, cash in and out, the drawer and the orders
// (shown on demand, each with its reprint); the print feedback, print and done at the foot.
Item {
    id: sheet
    objectName: "till-report-sheet"
    required property SharedState shared
    property TillPrinter printing: null
    // The title key; none: the Z report's title when closed, else the report's.
    property string titleKey: ""
    property bool closed: false
    property var initial: undefined
    property string tillId: ""
    // The pull from the server the host hands down: a function given a `done` function, called
    // once the pull has ended; none: a pull only reads the report again.
    property var pull: null
    // A report print ended printed while the sheet showed.
    signal printed()

    function refresh() {
        return new Promise(resolve => {
            const reread = () => {
                report.reload()
                resolve()
            }
            if (typeof sheet.pull === "function")
                sheet.pull(reread)
            else
                reread()
        })
    }

    readonly property alias model: report
    readonly property var r: report.report
    readonly property bool phone: VeltoLayout.isPhone(Window.width, Window.height)
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    function money(minor, plus) { return report.money(minor, plus === true) }
    function ltr(text) { return VeltoFormat.ltr(String(text)) }
    // A count the report may not carry yet (an older service) reads as none.
    function counted(key, count) { return Texts.revision >= 0 ? Texts.counted(key, Number(count) || 0) : "" }
    readonly property real diff: r !== undefined && r.closingCashDeclaredMinor !== undefined
                                 ? r.closingCashDeclaredMinor - r.expectedCashMinor : 0
    readonly property string diffTone: diff === 0 ? "success" : diff < 0 ? "danger" : "warning"

    width: parent ? parent.width : 720
    height: parent ? parent.height : 800

    TillReportNotifier {
        id: report
        shared: sheet.shared
        printing: sheet.printing
        initial: sheet.initial
        tillId: sheet.tillId
        onPrinted: sheet.printed()
        onReceiptReady: (receipt) => {
            sheet.previewReceipt = receipt
            Overlays.showVeltoSheet(sheet, receiptSheet, { size: "large" })
        }
    }
    Component.onCompleted: report.start()
    Connections {
        target: Texts
        function onRevisionChanged() {
            report.refreshTexts()
            report.orderRows.relabel()
        }
    }

    // A sale's receipt as it would print, opened from its row.
    property var previewReceipt: undefined
    Component {
        id: receiptSheet
        ReceiptSheet {
            receipt: sheet.previewReceipt
            preview: sheet.printing ? sheet.printing.receiptPreview(sheet.shared) : null
            shared: sheet.shared
        }
    }

    VeltoHeader {
        id: header
        objectName: "till-report-header"
        // Inset as the cards below it, on both sides (mirrored in Arabic).
        x: 20
        y: 12
        width: parent.width - 40
        // A report's title takes a second line where a phone's width cuts it (the Z report's in Arabic).
        titleLines: 2
        title: sheet.tr(sheet.titleKey !== "" ? sheet.titleKey : sheet.closed ? "till.closed_report_title" : "till.report_title")
        subtitle: sheet.r !== undefined
                  ? VeltoFormat.line([VeltoFormat.isolate(sheet.r.tellerName), sheet.tr("till.open_since") + " "
                                      + VeltoFormat.isolate(report.stamp(sheet.r.openedAt))], VeltoLocale.code)
                  : ""
        actions: [
            VeltoStatusPill {
                objectName: "till-report-offline"
                visible: sheet.r !== undefined && report.offline
                status: ({ label: sheet.tr("chrome.offline"), tone: "warning" })
            },
            // Online, but what is queued here is in the figures and the service has not taken it yet.
            VeltoStatusPill {
                objectName: "till-report-unconfirmed"
                visible: sheet.r !== undefined && !report.offline && report.unconfirmed
                status: ({ label: sheet.tr("till.figures_unconfirmed"), tone: "neutral" })
            },
            VeltoHeaderAction {
                objectName: "till-report-close"
                glyph: "close"
                label: sheet.tr("common.close")
                onTapped: Overlays.close(sheet, null)
            }
        ]
    }

    Item {
        id: bodyArea
        anchors.top: header.bottom
        anchors.bottom: foot.top
        width: parent.width

        NoticeBanner {
            objectName: "till-report-hidden"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 480)
            visible: sheet.r === undefined && report.figuresHidden
            tone: "info"
            glyph: "lock"
            text: sheet.tr("spot.blind")
        }
        ErrorState {
            objectName: "till-report-error"
            anchors.fill: parent
            visible: sheet.r === undefined && !report.figuresHidden && report.loadError !== undefined
            message: Texts.revision >= 0 && visible ? Texts.of(report.loadError) : ""
            retryLabel: sheet.tr("history.retry")
            onRetry: report.retry()
        }
        Column {
            objectName: "till-report-loading"
            visible: sheet.r === undefined && !report.figuresHidden && report.loadError === undefined
            x: 20
            y: 20
            width: parent.width - 40
            spacing: 16
            SkeletonBlock { width: parent.width; height: 120 }
            SkeletonList { width: parent.width; count: 4 }
        }

        // Pulled past its top: the server first (through the host's pull), then the report again.
        VeltoRefresh {
            id: refreshArea
            objectName: "till-report-refresh"
            anchors.fill: parent
            visible: sheet.r !== undefined
            scrollable: flick
            action: () => sheet.refresh()
            Flickable {
                id: flick
                objectName: "till-report-body"
                anchors.fill: parent
                contentHeight: bodyColumn.implicitHeight + 40
                clip: true
                // Always scrollable, also when the report fits, so a pull reaches the refresh.
                boundsBehavior: Flickable.DragOverBounds
                Column {
                    id: bodyColumn
                    x: 20
                    y: 20
                    width: flick.width - 40
                    spacing: 24
                    visible: sheet.r !== undefined

                    // Badges and notes.
                    Flow {
                        id: badges
                        objectName: "till-report-badges"
                        width: parent.width
                        spacing: 8
                        readonly property bool isFlagged: sheet.r !== undefined && sheet.r.openedWhileAnotherOpen === true
                        readonly property bool isUnverified: sheet.r !== undefined && sheet.r.verification === "unverified"
                        readonly property bool hasDevice: sheet.r !== undefined && sheet.r.deviceCode !== undefined && sheet.r.deviceCode !== null
                        readonly property bool hasOldBills: sheet.r !== undefined && sheet.r.oldBillsAtClose !== undefined
                                                            && sheet.r.oldBillsAtClose !== null && sheet.r.oldBillsAtClose > 0
                        visible: isFlagged || isUnverified || hasDevice || hasOldBills
                        VeltoStatusPill {
                            visible: badges.isFlagged
                            status: ({ label: sheet.tr("till.flagged_badge"), tone: "warning" })
                        }
                        VeltoStatusPill {
                            visible: badges.isUnverified
                            status: ({ label: sheet.tr("till.unverified_badge"), tone: "warning" })
                        }
                        Text {
                            objectName: "till-report-device"
                            visible: badges.hasDevice
                            readonly property string code: badges.hasDevice ? sheet.r.deviceCode : ""
                            readonly property bool range: badges.hasDevice && sheet.r.orderNumberFirst !== undefined && sheet.r.orderNumberFirst !== null
                                                          && sheet.r.orderNumberLast !== undefined && sheet.r.orderNumberLast !== null
                            text: !badges.hasDevice ? "" : sheet.tr("till.z_device") + " " + sheet.ltr(code)
                                  + (range ? " \u00B7 " + sheet.ltr(code + "-" + sheet.r.orderNumberFirst + "\u2026" + code + "-" + sheet.r.orderNumberLast) : "")
                            font: VeltoType.bodySm
                            color: Theme.textMuted
                        }
                        Text {
                            visible: badges.hasOldBills
                            text: badges.hasOldBills ? sheet.tr("till.z_old_bills") + " " + sheet.ltr(sheet.r.oldBillsAtClose) : ""
                            font: VeltoType.bodySm
                            color: Theme.textMuted
                        }
                    }

                    // Figure cards.
                    Grid {
                        objectName: "till-report-cards"
                        width: parent.width
                        readonly property bool counted: sheet.r !== undefined && sheet.r.closingCashDeclaredMinor !== undefined
                                                        && sheet.r.closingCashDeclaredMinor !== null
                        columns: sheet.phone ? 1 : (counted ? 3 : 2)
                        columnSpacing: 16
                        rowSpacing: 12
                        readonly property real cell: columns === 1 ? width : (width - (columns - 1) * columnSpacing) / columns
                        VeltoStatCard {
                            width: parent.cell
                            compact: sheet.phone
                            label: sheet.tr("till.payments")
                            minor: sheet.r !== undefined ? sheet.r.totalPaymentsMinor : undefined
                            currency: report.currency
                        }
                        VeltoStatCard {
                            width: parent.cell
                            compact: sheet.phone
                            label: sheet.tr("till.expected_cash")
                            minor: sheet.r !== undefined ? sheet.r.expectedCashMinor : undefined
                            currency: report.currency
                        }
                        VeltoStatCard {
                            objectName: "till-report-counted"
                            width: parent.cell
                            visible: parent.counted
                            compact: sheet.phone
                            label: sheet.tr("till.counted_cash")
                            minor: parent.counted ? sheet.r.closingCashDeclaredMinor : undefined
                            currency: report.currency
                            status: parent.counted ? { label: sheet.tr(sheet.diff === 0 ? "tills.balanced" : sheet.diff < 0 ? "tills.short" : "tills.over"),
                                                       tone: sheet.diffTone } : undefined
                        }
                    }

                    // Payment methods.
                    Column {
                        objectName: "till-report-methods"
                        width: parent.width
                        spacing: 8
                        VeltoSectionHeader { width: parent.width; title: sheet.tr("till.payment_methods") }
                        VeltoDataTable {
                            objectName: "till-report-methods-table"
                            width: parent.width
                            model: report.paymentRows
                            keyRole: "key"
                            empty: ({ title: sheet.tr("till.report_no_sales"), message: "", glyph: "tray", actionLabel: "" })
                            VeltoColumn { label: sheet.tr("history.col_payment"); textRole: "name"; flex: 3; emphasis: true; phoneRole: "title" }
                            VeltoColumn { label: sheet.tr("till.orders_col"); textRole: "orders"; phoneTextRole: "ordersText"; width: 96; align: "end"; numeric: true; muted: true; phoneRole: "meta" }
                            VeltoColumn { label: sheet.tr("order.total"); textRole: "total"; width: 160; align: "end"; numeric: true }
                        }
                        // What went back, by every method, and what was voided: no part of the drawer.
                        VeltoCard {
                            id: givenBack
                            objectName: "till-report-given-back"
                            width: parent.width
                            spacing: 8
                            readonly property var r: sheet.r !== undefined ? sheet.r : ({})
                            visible: r.refundsIssuedAmountMinor > 0 || r.voidedAmountMinor > 0
                            VeltoSummaryLine {
                                width: parent.width
                                visible: givenBack.r.refundsIssuedAmountMinor > 0
                                label: sheet.counted("till.refunds_count", givenBack.r.refundsIssuedCount)
                                amount: -(givenBack.r.refundsIssuedAmountMinor || 0); currency: report.currency
                            }
                            VeltoSummaryLine {
                                width: parent.width
                                visible: givenBack.r.voidedAmountMinor > 0
                                label: sheet.tr("history.voided"); amount: -(givenBack.r.voidedAmountMinor || 0); currency: report.currency; muted: true
                            }
                        }
                    }

                    // Tax.
                    Column {
                        objectName: "till-report-tax"
                        width: parent.width
                        spacing: 8
                        visible: sheet.r !== undefined && (sheet.r.totalTaxMinor !== 0 || sheet.r.totalServiceChargeMinor !== 0
                                                           || sheet.r.serviceChargeWaivedCount > 0)
                        VeltoSectionHeader { width: parent.width; title: sheet.tr("order.tax") }
                        VeltoCard {
                            width: parent.width
                            spacing: 8
                            VeltoSummaryLine {
                                width: parent.width
                                label: sheet.tr("till.total_tax")
                                amount: sheet.r !== undefined ? sheet.r.totalTaxMinor : 0
                                currency: report.currency
                            }
                            VeltoSummaryLine {
                                width: parent.width
                                visible: sheet.r !== undefined && sheet.r.totalServiceChargeMinor !== 0
                                label: sheet.tr("till.total_service")
                                amount: sheet.r !== undefined ? sheet.r.totalServiceChargeMinor : 0
                                currency: report.currency
                            }
                            VeltoSummaryLine {
                                width: parent.width
                                visible: sheet.r !== undefined && sheet.r.serviceChargeWaivedCount > 0
                                label: visible ? sheet.tr("till.service_waived") + " (" + sheet.ltr(sheet.r.serviceChargeWaivedCount) + ")" : ""
                                amount: sheet.r !== undefined ? sheet.r.serviceChargeWaivedAmountMinor : 0
                                currency: report.currency
                                muted: true
                            }
                        }
                    }

                    // Payment check.
                    Column {
                        objectName: "till-report-check"
                        width: parent.width
                        spacing: 8
                        visible: sheet.r !== undefined && sheet.r.reconciliationLines.length > 0
                        VeltoSectionHeader { width: parent.width; title: sheet.tr("till.z_reconciliation") }
                        VeltoDataTable {
                            objectName: "till-report-check-table"
                            width: parent.width
                            model: report.checkRows
                            keyRole: "key"
                            empty: ({ title: sheet.tr("till.report_no_sales"), message: "", glyph: "tray", actionLabel: "" })
                            VeltoColumn { label: sheet.tr("history.col_payment"); textRole: "method"; flex: 3; emphasis: true; phoneRole: "title" }
                            VeltoColumn { label: sheet.tr("till.reconcile_system"); textRole: "system"; width: 150; align: "end"; numeric: true }
                            VeltoColumn { label: sheet.tr("till.reconcile_amount"); textRole: "declared"; width: 150; align: "end"; numeric: true; dropOrder: 2; phoneRole: "meta" }
                            VeltoColumn { label: sheet.tr("till.difference"); textRole: "difference"; width: 130; align: "end"; numeric: true; dropOrder: 1; phoneRole: "meta" }
                            VeltoColumn { label: sheet.tr("history.col_status"); statusRole: "status"; width: 170 }
                        }
                    }

                    // Cash in and out.
                    Column {
                        objectName: "till-report-cash"
                        width: parent.width
                        spacing: 8
                        visible: sheet.r !== undefined && sheet.r.cashLines.length > 0
                        VeltoSectionHeader { width: parent.width; title: sheet.tr("cash.title") }
                        VeltoDataTable {
                            objectName: "till-report-cash-table"
                            width: parent.width
                            model: report.cashRows
                            keyRole: "key"
                            empty: ({ title: sheet.tr("cash.empty"), message: "", glyph: "tray", actionLabel: "" })
                            VeltoColumn { label: sheet.tr("cash.note_col"); textRole: "what"; flex: 3; phoneRole: "title" }
                            VeltoColumn { label: sheet.tr("till.teller"); textRole: "teller"; flex: 2; muted: true; dropOrder: 2; phoneRole: "meta" }
                            VeltoColumn { label: sheet.tr("history.col_time"); textRole: "time"; width: 120; numeric: true; muted: true; dropOrder: 1; phoneRole: "meta" }
                            VeltoColumn { label: sheet.tr("cash.amount_col"); textRole: "amount"; width: 160; align: "end"; numeric: true }
                        }
                    }

                    // The drawer.
                    Column {
                        objectName: "till-report-drawer"
                        width: parent.width
                        spacing: 8
                        VeltoSectionHeader { width: parent.width; title: sheet.tr("till.drawer") }
                        VeltoCard {
                            id: drawer
                            width: parent.width
                            spacing: 8
                            readonly property var r: sheet.r !== undefined ? sheet.r : ({})
                            readonly property bool counted: sheet.r !== undefined && drawer.r.closingCashDeclaredMinor !== undefined && drawer.r.closingCashDeclaredMinor !== null
                            VeltoSummaryLine { width: parent.width; label: sheet.tr("till.opening_cash"); amount: drawer.r.openingCashMinor || 0; currency: report.currency }
                            VeltoSummaryLine {
                                objectName: "till-report-mismatch"
                                width: parent.width
                                visible: drawer.r.openingCashWasEdited === true && drawer.r.openingCashOriginalMinor !== undefined && drawer.r.openingCashOriginalMinor !== null
                                readonly property string why: visible && drawer.r.openingCashEditReason ? drawer.r.openingCashEditReason.trim() : ""
                                label: sheet.tr("till.opening_mismatch") + (why !== "" ? " \u00B7 " + why : "")
                                amount: visible ? drawer.r.openingCashMinor - drawer.r.openingCashOriginalMinor : 0
                                currency: report.currency
                                signed_: true
                                tone: "warning"
                            }
                            // Each line from its own figure, so that they add up to the expected cash
                            // below only when the figures do: the sales' cash legs and cash tips, the
                            // movements, the cash refunds.
                            VeltoSummaryLine {
                                objectName: "till-report-cash-sales"
                                width: parent.width; label: sheet.tr("till.cash_sales"); amount: report.cashSalesMinor !== undefined ? report.cashSalesMinor : 0
                                currency: report.currency; signed_: true
                            }
                            VeltoSummaryLine {
                                width: parent.width
                                visible: drawer.r.cashMovementsInMinor > 0
                                label: sheet.tr("till.cash_in"); amount: drawer.r.cashMovementsInMinor || 0; currency: report.currency; signed_: true
                            }
                            VeltoSummaryLine {
                                width: parent.width
                                visible: drawer.r.cashMovementsOutMinor > 0
                                label: sheet.tr("till.cash_out"); amount: -(drawer.r.cashMovementsOutMinor || 0); currency: report.currency; signed_: true
                            }
                            VeltoSummaryLine {
                                objectName: "till-report-other-moves"
                                readonly property real other: (drawer.r.cashMovementsNetMinor || 0) - (drawer.r.cashMovementsInMinor || 0)
                                                              + (drawer.r.cashMovementsOutMinor || 0)
                                width: parent.width
                                visible: other !== 0
                                label: sheet.tr("till.cash_moves"); amount: other; currency: report.currency; signed_: true
                            }
                            VeltoSummaryLine {
                                objectName: "till-report-cash-refunds"
                                width: parent.width
                                visible: drawer.r.refundsIssuedCashMinor > 0
                                label: sheet.tr("till.refunds_cash"); amount: -(drawer.r.refundsIssuedCashMinor || 0); currency: report.currency; signed_: true
                            }
                            VeltoSummaryLine {
                                width: parent.width; label: sheet.tr("till.expected_cash"); amount: drawer.r.expectedCashMinor || 0
                                currency: report.currency; total: true
                            }
                            VeltoSummaryLine {
                                width: parent.width; visible: drawer.counted
                                label: sheet.tr("till.counted_cash"); amount: drawer.counted ? drawer.r.closingCashDeclaredMinor : 0; currency: report.currency
                            }
                            VeltoSummaryLine {
                                objectName: "till-report-difference"
                                width: parent.width; visible: drawer.counted
                                label: sheet.tr("till.difference"); amount: sheet.diff; currency: report.currency; signed_: true; tone: sheet.diffTone
                            }
                        }
                    }

                    // The orders, on demand.
                    Column {
                        id: ordersSection
                        objectName: "till-report-orders"
                        width: parent.width
                        spacing: 8
                        VeltoSectionHeader {
                            width: parent.width
                            title: sheet.tr("tills.orders")
                            action: Component {
                                VeltoButton {
                                    objectName: "till-report-toggle-orders"
                                    variant: "ghost"
                                    size: "compact"
                                    glyph: report.expanded ? "chevronUp" : "chevronDown"
                                    label: sheet.tr(report.expanded ? "till.hide_orders" : "till.show_orders")
                                    onClicked: report.toggleExpanded()
                                }
                            }
                        }
                        ErrorState {
                            objectName: "till-report-orders-error"
                            width: parent.width
                            height: 300
                            visible: report.expanded && !report.ordersLoaded && report.ordersError !== undefined
                            message: Texts.revision >= 0 && visible ? Texts.of(report.ordersError) : ""
                            retryLabel: sheet.tr("history.retry")
                            onRetry: report.retry()
                        }
                        SkeletonList {
                            width: parent.width
                            count: 3
                            visible: report.expanded && !report.ordersLoaded && report.ordersError === undefined
                        }
                        OrdersTable {
                            objectName: "till-report-orders-table"
                            width: parent.width
                            // Only the rows in the body's view are drawn.
                            viewTop: flick.contentY - bodyColumn.y - ordersSection.y - y
                            viewHeight: flick.height
                            visible: report.expanded && report.ordersLoaded
                            model: report.orderRows
                            rowNamePrefix: "till-report-order-"
                            rowsTappable: true
                            showChevron: false
                            empty: ({ title: sheet.tr("tills.no_orders"), glyph: "tray" })
                            onRowTapped: (index, id) => report.previewOrder(id)
                            trailing: Component {
                                VeltoGlyphTile {
                                    property var row
                                    objectName: "till-report-reprint"
                                    // Wide enough for its whole label.
                                    width: Math.max(implicitWidth, Math.ceil(reprintLabel.advanceWidth) + 16)
                                    TextMetrics { id: reprintLabel; font: VeltoType.labelSm; text: sheet.tr("history.reprint") }
                                    glyph: "printer"
                                    label: sheet.tr("history.reprint")
                                    dense: true
                                    onTapped: report.printOrder(row.saleId)
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    // The foot: the print outcome, print and done.
    Column {
        id: foot
        anchors.bottom: parent.bottom
        width: parent.width
        VeltoHairline { width: parent.width }
        Row {
            x: 20
            width: parent.width - 40
            height: 72
            spacing: 12
            Item {
                width: parent.width - printButton.width - doneButton.width - 24
                height: parent.height
                VeltoStatusPill {
                    objectName: "till-report-print-feedback"
                    anchors.verticalCenter: parent.verticalCenter
                    visible: report.print === "printed" || report.print === "noPrinter" || report.print === "failed"
                    status: report.print === "printed" ? { label: sheet.tr("receipt.printed"), tone: "success" }
                            : report.print === "noPrinter" ? { label: sheet.tr("receipt.no_printer"), tone: "warning" }
                            : { label: sheet.tr("receipt.print_failed"), tone: "danger" }
                }
            }
            VeltoButton {
                id: printButton
                objectName: "till-report-print"
                anchors.verticalCenter: parent.verticalCenter
                size: "compact"
                glyph: "printer"
                busy: report.print === "printing"
                enabled: sheet.r !== undefined
                label: sheet.tr(report.print === "printing" ? "receipt.printing" : "till.print_report")
                onClicked: report.printReport()
            }
            VeltoButton {
                id: doneButton
                objectName: "till-report-done"
                anchors.verticalCenter: parent.verticalCenter
                size: "compact"
                variant: "secondary"
                label: sheet.tr("common.done")
                onClicked: Overlays.close(sheet, null)
            }
        }
    }
}
