import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout
import Velto.History

// One past sale: its header (or the meta line alone), its state, lines, totals and refunds in one
// scroll, and below it, always visible, the reprint (a long press previews the receipt), the refund
// and void buttons with what blocks them. Every figure comes from the panel's SalePanel over the
// page's HistoryNotifier; the reprint goes through the checkout's receipt printing (one print at a
// time, its result a toast).
Item {
    id: root
    property HistoryNotifier history: null
    // true: a header with the title, the meta line and a close action (the pane beside the list).
    property bool showHeader: true
    // The receipt printing of the ready scope and the shared state the preview's paper reads; no
    // reprint without them.
    property ReceiptPreview preview: null
    required property SharedState shared
    // The receipt the preview sheet shows: the held one, else the core's (the panel finds it).
    property var previewReceipt: undefined
    readonly property alias panel: sp
    signal closeRequested()
    // The form of the sheet last opened (the sheets read it when made).
    property QtObject openForm: null

    // Opens the refund or void sheet for the shown sale. Once the act went through the history is
    // read again at once (while this panel still shows a history), so the sale's new state is in
    // place as the sheet leaves; a sheet closed after an act that was sent but not answered well
    // reads it again as it closes.
    function openSheet(refund) {
        const form = refund ? sp.newRefundForm(ManagerPrompts, root) : sp.newVoidForm(ManagerPrompts, root)
        if (!form)
            return null
        root.openForm = form
        let reread = false
        const reload = () => {
            if (reread || !root.history)
                return
            reread = true
            root.history.reloadAfterVoid()
        }
        form.done.connect(reload)
        const answer = Overlays.showVeltoSheet(root, refund ? refundC : voidC, { size: "hug", maxWidth: refund ? 540 : 520 })
        answer.answered.connect(() => { if (form.close()) reload() })
        return answer
    }
    // The customer's card, or the sheet that picks one to attach.
    function openCustomer() {
        if (sp.customer !== undefined)
            return Overlays.showVeltoSheet(root, cardC, { size: "hug", maxWidth: 540 })
        if (!sp.canAttach || root.shared === null)
            return null
        return Overlays.showVeltoSheet(root, customerC, { size: "hug", maxWidth: 540 })
    }
    Component {
        id: cardC
        CustomerCardView { customer: sp.customer; shared: root.shared }
    }
    Component {
        id: customerC
        CustomerSheetView {
            shared: root.shared
            title: root.tr("customers.history_title")
            pickHandler: (customer) => sp.setCustomer(customer)
        }
    }
    // The receipt as it would print, with its own print button, once the panel has found it.
    function openPreview() {
        if (root.preview === null || root.shared === null)
            return
        sp.preview()
    }
    Connections {
        target: sp
        function onPreviewReady(receipt) {
            if (root.preview === null || root.shared === null)
                return
            root.previewReceipt = receipt
            Overlays.showVeltoSheet(root, receiptC, { size: "large" })
        }
    }
    Component {
        id: receiptC
        ReceiptSheet { receipt: root.previewReceipt; preview: root.preview; shared: root.shared }
    }
    // Points for the shown sale afterwards.
    function openLoyalty() {
        return Overlays.showVeltoSheet(root, loyaltyC, {})
    }
    Component {
        id: loyaltyC
        LoyaltyAwardSheetView { id: awardView; award: sp.newLoyaltyAward(awardView) }
    }
    Component {
        id: refundC
        RefundSheet {
            form: root.openForm
            reasons: sp.reasons(true)
            currency: sp.currency
            subtitle: Texts.revision >= 0 && root.openForm ? sp.actSubtitle(root.openForm.remaining) : ""
        }
    }
    Component {
        id: voidC
        VoidSheet { form: root.openForm; reasons: sp.reasons(false); subtitle: Texts.revision >= 0 ? sp.actSubtitle() : "" }
    }

    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }

    SalePanel {
        id: sp
        history: root.history
    }
    Connections {
        target: Texts
        function onRevisionChanged() { sp.rebuild() }
    }

    Flickable {
        id: scroll
        objectName: "sale-scroll"
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: actions.top
        contentHeight: body.implicitHeight + 32
        clip: true

        Column {
            id: body
            x: 16
            y: 16
            width: scroll.width - 32
            spacing: 12

            VeltoHeader {
                objectName: "sale-header"
                visible: root.showHeader
                width: parent.width
                title: sp.title
                subtitle: sp.meta
                actions: [
                    VeltoHeaderAction {
                        objectName: "sale-close"
                        glyph: "close"
                        label: root.tr("common.close")
                        onTapped: root.closeRequested()
                    }
                ]
            }
            Text {
                objectName: "sale-meta"
                visible: !root.showHeader
                width: parent.width
                wrapMode: Text.Wrap
                text: sp.meta
                font: VeltoType.bodySm
                color: Theme.textMuted
            }
            // The state, the flag, the placeholders and the refunds are made once they show, then kept.
            VeltoKeptPart {
                objectName: "sale-state"
                wanted: sp.state !== ""
                width: parent.width
                sourceComponent: Row {
                    spacing: 8
                    VeltoStatusPill {
                        id: statePill
                        anchors.verticalCenter: parent.verticalCenter
                        status: ({ label: sp.statusLabel, tone: sp.statusTone, glyph: sp.statusGlyph })
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - statePill.width - 8
                        wrapMode: Text.Wrap
                        text: sp.stateHint
                        font: VeltoType.bodySm
                        color: Theme.textSecondary
                    }
                }
            }
            VeltoKeptPart {
                objectName: "sale-price-flagged"
                wanted: sp.priceFlagged
                width: parent.width
                sourceComponent: Row {
                    spacing: 8
                    VeltoStatusPill {
                        id: flagPill
                        anchors.verticalCenter: parent.verticalCenter
                        status: ({ label: root.tr("history.price_flagged"), tone: "warning", glyph: "percent" })
                    }
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - flagPill.width - 8
                        wrapMode: Text.Wrap
                        text: root.tr("history.price_flagged_hint")
                        font: VeltoType.bodySm
                        color: Theme.textSecondary
                    }
                }
            }
            VeltoKeptPart {
                objectName: "sale-loading"
                wanted: sp.loading
                width: parent.width
                sourceComponent: SkeletonList {
                    count: 3
                }
            }
            Column {
                objectName: "sale-lines"
                visible: !sp.loading && sp.lines.count > 0
                width: parent.width
                VeltoHairline { width: parent.width }
                Repeater {
                    model: sp.lines
                    Column {
                        id: lineRow
                        required property var model
                        width: body.width
                        VeltoListRow {
                            objectName: lineRow.model.key
                            x: LayoutMirroring.enabled || !lineRow.model.indented ? 0 : 24
                            width: parent.width - (lineRow.model.indented ? 24 : 0)
                            variant: "bill"
                            title: lineRow.model.title
                            subtitle: lineRow.model.subtitle
                            amount: lineRow.model.amount
                            currency: sp.currency
                        }
                        VeltoHairline { width: parent.width }
                    }
                }
            }
            Column {
                objectName: "sale-totals"
                width: parent.width
                Repeater {
                    model: sp.totals
                    VeltoSummaryLine {
                        id: totalLine
                        required property var model
                        objectName: totalLine.model.key
                        width: body.width
                        label: totalLine.model.title
                        amount: totalLine.model.amount
                        currency: sp.currency
                        tone: totalLine.model.tone
                        total: totalLine.model.emphasised
                        muted: totalLine.model.muted
                        struck: totalLine.model.struck
                    }
                }
            }
            // The sale's customer: with one, a tap opens the card (and, may the user attach, a
            // tile removes it); without one, a user who may attach one picks one in the sheet.
            VeltoListRow {
                objectName: "sale-customer"
                visible: sp.customerShown
                width: body.width
                variant: "nav"
                tappable: true
                title: root.tr("customers.attach")
                subtitle: sp.customerSubtitle === "" ? "" : VeltoFormat.ltr(sp.customerSubtitle)
                value: sp.customerValue
                hasAction: sp.customer !== undefined && sp.canAttach
                // The remove tile only where it can remove: none without a customer or the right.
                actionLabel: hasAction ? root.tr("customers.remove") : ""
                onTapped: root.openCustomer()
                onAction: sp.setCustomer(undefined)
            }
            VeltoKeptPart {
                objectName: "sale-refunds"
                wanted: sp.refunds.count > 0
                width: parent.width
                sourceComponent: Column {
                    VeltoSectionHeader { width: parent.width; title: root.tr("history.refunded") }
                    VeltoHairline { width: parent.width }
                    Repeater {
                        model: sp.refunds
                        Column {
                            id: refundRow
                            required property var model
                            width: body.width
                            VeltoListRow {
                                objectName: refundRow.model.key
                                width: parent.width
                                variant: "ledger"
                                title: refundRow.model.title
                                subtitle: refundRow.model.subtitle
                                amount: refundRow.model.amount
                                currency: sp.currency
                            }
                            VeltoHairline { width: parent.width }
                        }
                    }
                    VeltoSummaryLine {
                        objectName: "sale-refunds-summary"
                        width: parent.width
                        label: sp.refundsSummary
                        amount: sp.refundsSummaryAmount
                        currency: sp.currency
                        muted: true
                    }
                }
            }
        }
    }

    Column {
        id: actions
        objectName: "sale-actions"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        spacing: 8
        bottomPadding: 16
        VeltoHairline { width: parent.width }
        // Reprint (a synced or voided sale), the preview (any but a failed one) and the points
        // (while the award window is open): side by side where each label fits its button whole,
        // else two to a line or one, a button alone on its line as wide as the line.
        Flow {
            id: firstRow
            objectName: "sale-receipt-row"
            x: 16
            width: parent.width - 32
            spacing: 12
            readonly property bool reprintShown: root.preview !== null && (sp.state === "" || sp.state === "voided")
            readonly property bool previewShown: root.preview !== null && sp.state !== "failed"
            readonly property bool loyaltyShown: (sp.shown, sp.state, root.history !== null && root.history.loyaltyOffered, sp.loyaltyOpen())
            readonly property int count: (reprintShown ? 1 : 0) + (previewShown ? 1 : 0) + (loyaltyShown ? 1 : 0)
            // The widest shown label on one line with its button's padding (a ghost's 12 a side,
            // else 22), and the width of each of n buttons on a line.
            readonly property real need: Math.ceil(Math.max(reprintShown ? reprintWords.advanceWidth + 44 : 0,
                                                            previewShown ? previewWords.advanceWidth + 24 : 0,
                                                            loyaltyShown ? pointsWords.advanceWidth + 24 : 0))
            function eachOf(n) { return Math.floor((width - (n - 1) * spacing) / n) }
            readonly property int perLine: count <= 1 || need <= eachOf(count) ? Math.max(1, count)
                                         : need <= eachOf(2) ? 2 : 1
            readonly property real each: eachOf(perLine)
            // The last shown button, alone on its line when the buttons do not share lines evenly.
            readonly property string last: loyaltyShown ? "points" : previewShown ? "preview" : "reprint"
            readonly property bool lastAlone: perLine > 1 && count % perLine === 1
            function widthOf(name) { return lastAlone && last === name ? width : each }
            // The glyphs only while all three share the line and every label fits beside its glyph
            // (glyph, gap and the widest padding of a regular button): narrower, the words alone, whole.
            readonly property bool glyphs: root.width >= 480 && perLine === count
                && each >= Math.max(reprintWords.advanceWidth, previewWords.advanceWidth, pointsWords.advanceWidth) + 30 + 44
            TextMetrics { id: reprintWords; font: VeltoType.button; text: root.tr("history.reprint") }
            TextMetrics { id: previewWords; font: VeltoType.button; text: root.tr("history.preview_receipt") }
            TextMetrics { id: pointsWords; font: VeltoType.button; text: root.tr("loyalty.add_points") }
            visible: previewShown || loyaltyShown
            VeltoButton {
                objectName: "sale-reprint"
                width: firstRow.widthOf("reprint")
                visible: firstRow.reprintShown
                variant: "secondary"
                glyph: firstRow.glyphs ? "printer" : ""
                label: root.tr("history.reprint")
                hasLongPress: true
                busy: sp.reprinting || (root.preview !== null && root.preview.printing)
                onClicked: sp.reprint(root.preview)
                onLongPressed: if (!busy) root.openPreview()
            }
            VeltoButton {
                objectName: "sale-preview"
                width: firstRow.widthOf("preview")
                visible: firstRow.previewShown
                variant: "ghost"
                glyph: firstRow.glyphs ? "receipt" : ""
                label: root.tr("history.preview_receipt")
                onClicked: root.openPreview()
            }
            VeltoButton {
                objectName: "sale-add-points"
                width: firstRow.widthOf("points")
                visible: firstRow.loyaltyShown
                variant: "ghost"
                glyph: firstRow.glyphs ? "star" : ""
                label: root.tr("loyalty.add_points")
                onClicked: root.openLoyalty()
            }
        }
        Row {
            x: 16
            width: parent.width - 32
            spacing: 12
            VeltoButton {
                objectName: "sale-refund"
                width: (parent.width - 12) / 2
                variant: "secondary"
                // Narrow: the words alone, so that they fit.
                glyph: root.width < 480 ? "" : "receipt"
                label: root.tr("history.refund_sale")
                enabled: sp.refundEnabled
                onClicked: root.openSheet(true)
            }
            VeltoButton {
                objectName: "sale-void"
                width: (parent.width - 12) / 2
                variant: "danger"
                glyph: root.width < 480 ? "" : "trash"
                label: root.tr("history.void_sale")
                enabled: sp.voidEnabled
                onClicked: root.openSheet(false)
            }
        }
        Text {
            objectName: "sale-block"
            x: 16
            width: parent.width - 32
            visible: text !== ""
            wrapMode: Text.Wrap
            text: sp.blockText
            font: VeltoType.bodySm
            color: Theme.textMuted
        }
    }
}
