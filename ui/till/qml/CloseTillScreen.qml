import QtQuick
import Velto.Checkout
import Velto.DesignSystem
import Velto.Frame
import Velto.History
import Velto.Till

// Closing the till, pushed on the till tab: the expected figures (or, on a blind count, a hint and
// the manager's unlock), the count with its verdict and note, a check per non-cash method, and the
// close. Closing runs the held-orders step, the last-till confirmation, the close, then the Z report;
// once that is put away the page pops and the shell re-reads. Two columns on a tablet when the
// width beside the 560-wide count column (16 apart) is at least 360.
VeltoPageScaffold {
    id: page
    objectName: "screen-close-till"
    required property SharedState shared
    property var shellState: null
    property TillPrinter printing: null
    // The host's pull from the server, for the report sheets opened here (none: they only re-read).
    property var pull: null
    readonly property alias model: close
    readonly property alias spot: spotFlow
    readonly property real availableWidth: frame.width
    readonly property bool twoColumns: !page.phone && availableWidth - 560 - 16 >= 360
    readonly property var verdict: close.verdict
    readonly property real difference: verdict !== undefined ? verdict.difference : 0
    readonly property bool needsReason: verdict !== undefined && verdict.needsReason === true
    // The last-till body in the form of its two counts with every placeholder replaced, its amount
    // formatted by the core when the confirm opens; a blind close keeps the bills' amount hidden and
    // says nothing of it. One seated table has a family of its own ("…_one_table"), whose forms
    // count the bills as the general one does.
    function lastTillBody() {
        const w = close.lastTill
        if (w === undefined)
            return ""
        return Texts.plural((close.blind ? "till.last_till_body_blind" : "till.last_till_body") + (Math.abs(w.tables) === 1 ? "_one_table" : ""), w.bills)
            .split("{bills}").join(VeltoFormat.ltr(String(w.bills)))
            .split("{amount}").join(close.money(w.amount))
            .split("{tables}").join(VeltoFormat.ltr(String(w.tables)))
    }
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    function counted(key, count) { return Texts.revision >= 0 ? Texts.counted(key, count) : "" }

    title: tr("till.close_title")
    subtitle: {
        const own = close.ownTill
        const parts = []
        if (own.device) parts.push(VeltoFormat.ltr(own.device))
        if (own.teller) parts.push(VeltoFormat.isolate(own.teller))
        if (own.since) parts.push(tr("till.open_since") + " " + VeltoFormat.isolate(own.since))
        if (close.orderCount !== undefined) parts.push(counted("till.order_count", close.orderCount))
        return VeltoFormat.line(parts, VeltoLocale.code)
    }
    holdBody: true
    contentWidth: "full"
    canPop: true
    // A page of the own till: it goes (the till tab says why) when the till closes under it, as
    // when a manager force-closes it from another device; a close made here is its own going.
    readonly property bool ownTillPage: !close.busy && close.closedTillId === ""
    // The questions and sheets standing over this page for the open till (its Z report is the
    // closed till's): the till tab puts them away with the page when the till closes under it.
    property var tillOverlays: []
    function forTill(answer) {
        if (answer)
            tillOverlays = tillOverlays.filter(a => !a.done).concat([answer])
        return answer
    }

    CloseTillNotifier { id: close; shared: page.shared; shell: page.shellState }
    CashSpotFlow { id: spotFlow; shared: page.shared }

    // The PIN sheet for the manager's unlock.
    property ApprovalPrompt pinPrompt: null
    Component { id: pinSheet; ApprovalSheet { prompt: page.pinPrompt } }
    property var spotReport: undefined
    property string spotId: ""
    Component {
        id: spotSheet
        TillReportSheet {
            shared: page.shared
            titleKey: "spot.title"
            printing: page.printing
            pull: page.pull
            initial: page.spotReport
            onPrinted: spotFlow.recordPrint(page.spotId)
        }
    }
    Component {
        id: zSheet
        TillReportSheet { shared: page.shared; printing: page.printing; pull: page.pull; closed: true; tillId: close.closedTillId }
    }
    Component {
        id: heldSheet
        HeldOrdersCloseWarning {
            preflight: page.heldPreflight
            money: (minor) => close.money(minor)
            labelOf: (id, label) => close.heldLabel(id, label)
        }
    }
    property var heldPreflight: undefined

    Connections {
        target: spotFlow
        function onPinNeeded(prompt) {
            page.pinPrompt = prompt
            const answer = page.forTill(Overlays.showVeltoSheet(page, pinSheet, { size: "hug", maxWidth: 420 }))
            if (!answer)
                prompt.dismiss()
        }
        function onFiguresUnlocked(figures) { close.showFigures(figures) }
        function onSpotOpened(report, viewId) {
            page.spotReport = report
            page.spotId = viewId
            const answer = page.forTill(Overlays.showVeltoSheet(page, spotSheet, { size: "large" }))
            if (answer)
                answer.answered.connect(() => spotFlow.looked())
            else
                spotFlow.looked()
        }
    }
    Connections {
        target: close
        function onCloseFinished(closed) {
            if (!closed)
                return
            if (close.closedTillId === "") {
                page.finish()
                return
            }
            const answer = Overlays.showVeltoSheet(page, zSheet, { size: "large" })
            if (answer)
                answer.answered.connect(() => page.finish())
            else
                page.finish()
        }
    }

    function finish() {
        VeltoPages.pop(page)
        close.refreshShell()
    }

    // The closing sequence: held orders, the last-till confirmation, then the close.
    function closeNow() {
        if (!close.canClose) {
            close.closeTill(note.text)  // says what is missing
            return
        }
        const held = close.heldOrders()
        if (held === undefined)
            return confirmLastTill()
        page.heldPreflight = held
        const answer = page.forTill(Overlays.showVeltoSheet(page, heldSheet, { size: "hug", maxWidth: 540 }))
        if (answer)
            answer.answered.connect(goOn => { if (goOn === true) page.confirmLastTill() })
    }
    function confirmLastTill() {
        if (close.lastTill === undefined || !close.canClose)
            return close.closeTill(note.text)
        const answer = page.forTill(Overlays.showVeltoConfirm(page, tr("common.cancel"), tr("till.close_anyway"),
                                                              tr("till.last_till_title"), page.lastTillBody()))
        if (answer)
            answer.answered.connect(ok => { if (ok === true) close.closeTill(note.text) })
    }

    Item {
        id: frame
        anchors.fill: parent

        Flickable {
            id: expectedFlick
            visible: page.twoColumns
            width: page.twoColumns ? frame.width - 560 - 16 : 0
            height: frame.height
            contentHeight: expectedHolder.height + 24
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Item { id: expectedHolder; width: parent.width; height: childrenRect.height }
        }
        Flickable {
            id: countFlick
            x: page.twoColumns ? frame.width - 560 : 0
            width: page.twoColumns ? 560 : frame.width
            height: frame.height
            contentHeight: countColumn.implicitHeight + 24
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            Column {
                id: countColumn
                width: countFlick.width
                spacing: 24
                Item { id: stackedHolder; width: parent.width; height: childrenRect.height; visible: !page.twoColumns }

                // The count.
                Column {
                    objectName: "close-count-column"
                    width: parent.width
                    spacing: 8
                    VeltoSectionHeader { width: parent.width; title: page.tr("till.counted_cash") }
                    VeltoCard {
                        width: parent.width
                        spacing: 12
                        VeltoAmountField {
                            objectName: "close-count"
                            width: parent.width
                            currency: close.currency
                            value: close.counted
                            focus: true
                            onAmountValue: (minor) => close.setCounted(minor)
                        }
                        // Its place is kept before anything is counted, wherever a verdict can come
                        // (the expected figures are read): the verdict (and "reason required")
                        // coming as the cash is typed moves nothing below it.
                        Item {
                            objectName: "close-verdict-place"
                            visible: close.hasReport
                            width: parent.width
                            height: verdictBox.height
                            Item {
                                id: verdictBox
                                objectName: "close-verdict"
                                width: parent.width
                                height: Math.max(verdictPill.height, verdictAmount.implicitHeight)
                                visible: page.verdict !== undefined
                                readonly property string tone: page.difference === 0 ? "success" : page.difference < 0 ? "danger" : "warning"
                                Row {
                                    id: verdictRow
                                    anchors.left: parent.left
                                    anchors.verticalCenter: parent.verticalCenter
                                    spacing: 12
                                    VeltoStatusPill {
                                        id: verdictPill
                                        objectName: "close-verdict-pill"
                                        anchors.verticalCenter: parent.verticalCenter
                                        status: ({ label: page.tr(page.difference === 0 ? "till.drawer_matches"
                                                                  : page.difference < 0 ? "till.drawer_short" : "till.drawer_over"),
                                                   tone: verdictRow.parent.tone })
                                    }
                                    Text {
                                        id: verdictAmount
                                        objectName: "close-verdict-amount"
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: page.verdict !== undefined ? VeltoFormat.money(Math.abs(page.difference), close.currency, VeltoLocale.code, false) : ""
                                        font: VeltoType.money
                                        color: Theme.tones[verdictRow.parent.tone] ?? Theme.text
                                    }
                                }
                                Text {
                                    objectName: "close-reason-required"
                                    anchors.right: parent.right
                                    anchors.verticalCenter: parent.verticalCenter
                                    visible: page.needsReason
                                    width: Math.max(0, parent.width - verdictRow.width - 12)
                                    horizontalAlignment: Text.AlignRight
                                    elide: Text.ElideRight
                                    text: page.tr("till.reason_required")
                                    font: VeltoType.bodySm
                                    color: Theme.tones[parent.tone] ?? Theme.text
                                }
                            }
                        }
                        VeltoField {
                            id: note
                            objectName: "close-note"
                            width: parent.width
                            kind: "note"
                            glyph: page.needsReason ? "alertTriangle" : "note"
                            hint: page.tr(page.verdict !== undefined && page.difference < 0 ? "till.why_short"
                                          : page.verdict !== undefined && page.difference > 0 ? "till.why_over" : "till.cash_note")
                        }
                    }
                }

                // A check per non-cash method.
                Column {
                    objectName: "close-methods"
                    width: parent.width
                    spacing: 8
                    visible: close.methods.length > 0
                    VeltoSectionHeader { width: parent.width; title: page.tr("till.reconcile_title") }
                    VeltoCard {
                        width: parent.width
                        flush: true
                        Repeater {
                            model: close.methods
                            delegate: Column {
                                id: form
                                required property var modelData
                                required property int index
                                readonly property var check: close.checks[modelData.id] ?? ({ status: "", amount: undefined, note: "", marked: false })
                                readonly property bool disagreed: check.status === "disagreed"
                                objectName: "method-" + modelData.id
                                width: parent.width
                                padding: 16
                                spacing: 10
                                Accessible.role: Accessible.Grouping
                                Accessible.name: modelData.label
                                VeltoHairline { width: form.width - 32; visible: form.index > 0 }
                                Row {
                                    width: form.width - 32
                                    Column {
                                        width: parent.width - (systemTotal.visible ? systemTotal.width : 0)
                                        Text {
                                            width: parent.width
                                            horizontalAlignment: Text.AlignLeft
                                            elide: Text.ElideRight
                                            text: form.modelData.label
                                            font: VeltoType.title
                                            color: Theme.text
                                        }
                                        Text {
                                            objectName: "method-system-" + form.modelData.id
                                            width: parent.width
                                            horizontalAlignment: Text.AlignLeft
                                            elide: Text.ElideRight
                                            text: close.blind ? page.tr("till.reconcile_system")
                                                  : page.tr("till.reconcile_system") + " \u00B7 " + page.counted("till.order_count", form.modelData.orders)
                                            font: VeltoType.bodySm
                                            color: Theme.textMuted
                                        }
                                    }
                                    Text {
                                        id: systemTotal
                                        visible: !close.blind
                                        anchors.verticalCenter: parent.verticalCenter
                                        text: VeltoFormat.money(form.modelData.system, close.currency, VeltoLocale.code, false)
                                        font: VeltoType.money
                                        color: Theme.text
                                    }
                                }
                                VeltoAmountField {
                                    objectName: "counted-" + form.modelData.id
                                    visible: close.blind
                                    width: form.width - 32
                                    focus: false
                                    currency: close.currency
                                    value: form.check.amount
                                    onAmountValue: (minor) => close.countMethod(form.modelData.id, minor)
                                }
                                VeltoSegmented {
                                    objectName: "verdict-" + form.modelData.id
                                    visible: !close.blind
                                    width: form.width - 32
                                    items: [{ value: "checked", label: page.tr("till.reconcile_checked"), key: "checked-" + form.modelData.id },
                                            { value: "disagreed", label: page.tr("till.reconcile_disagree"), key: "disagreed-" + form.modelData.id }]
                                    value: form.check.status
                                    onPicked: (v) => v === "checked" ? close.markChecked(form.modelData.id) : close.markDisagreed(form.modelData.id)
                                }
                                VeltoAmountField {
                                    objectName: "declared-" + form.modelData.id
                                    visible: form.disagreed
                                    width: form.width - 32
                                    focus: false
                                    currency: close.currency
                                    value: form.check.amount
                                    onAmountValue: (minor) => close.setDeclared(form.modelData.id, minor)
                                }
                                VeltoField {
                                    objectName: "note-" + form.modelData.id
                                    visible: form.disagreed
                                    width: form.width - 32
                                    kind: "note"
                                    glyph: form.check.marked ? "alertTriangle" : "note"
                                    hint: page.tr("till.reconcile_note")
                                    onEdited: (t) => close.setMethodNote(form.modelData.id, t)
                                }
                                Text {
                                    objectName: "note-required-" + form.modelData.id
                                    visible: form.check.marked
                                    width: form.width - 32
                                    wrapMode: Text.Wrap
                                    text: page.tr("till.reconcile_note_required")
                                    font: VeltoType.bodySm
                                    color: Theme.danger
                                }
                            }
                        }
                    }
                }

                // The close.
                VeltoCard {
                    width: parent.width
                    spacing: 12
                    Text {
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: page.tr("till.close_hint")
                        font: VeltoType.bodySm
                        color: Theme.textSecondary
                    }
                    // The refusal above the button, in a place kept for it as tall as the count's
                    // refusal at this width: neither the button nor the page moves under the finger
                    // when it comes or goes (a longer refusal grows the place).
                    Item {
                        objectName: "close-error-slot"
                        width: parent.width
                        height: Math.max(keptFor.implicitHeight, closeError.visible ? closeError.implicitHeight : 0)
                        NoticeBanner {
                            id: keptFor
                            visible: false
                            width: parent.width
                            glyph: "exclamationmark.circle"
                            text: page.tr("till.closing_reason_required")
                        }
                        NoticeBanner {
                            id: closeError
                            objectName: "close-error"
                            width: parent.width
                            visible: close.error !== undefined
                            tone: "danger"
                            glyph: "exclamationmark.circle"
                            text: Texts.revision >= 0 && visible ? Texts.of(close.error) : ""
                        }
                    }
                    VeltoButton {
                        objectName: "close-button"
                        width: parent.width
                        variant: "danger"
                        glyph: "lock"
                        label: page.tr("till.close_title")
                        busy: close.busy
                        enabled: close.canClose
                        hint: !close.blind && !close.hasReport ? page.tr("chrome.syncing")
                              : close.counted === undefined ? page.tr("till.count_required") : ""
                        onClicked: page.closeNow()
                    }
                }
            }
        }

        // The expected figures: on the left in two columns, at the head of the one list otherwise.
        Column {
            id: expected
            objectName: "close-expected"
            parent: page.twoColumns ? expectedHolder : stackedHolder
            width: parent ? parent.width : 0
            spacing: 8
            VeltoSectionHeader {
                width: parent.width
                title: page.tr("till.expected_cash")
                action: close.figuresMissing !== "" ? missingPill : null
            }
            // What the figures lack: the connection, or only the service's confirmation of them.
            Component {
                id: missingPill
                VeltoStatusPill {
                    objectName: "close-figures-missing"
                    status: close.figuresMissing === "offline"
                            ? { label: page.tr("chrome.offline"), tone: "warning" }
                            : { label: page.tr("till.figures_unconfirmed"), tone: "neutral" }
                }
            }

            // A blind count.
            VeltoCard {
                objectName: "close-blind"
                width: parent.width
                visible: close.blind
                spacing: 12
                Text {
                    objectName: "close-blind-hint"
                    width: parent.width
                    visible: close.figures === undefined
                    wrapMode: Text.Wrap
                    text: page.tr("spot.blind_hint")
                    font: VeltoType.body
                    color: Theme.textSecondary
                }
                Repeater {
                    model: close.figures !== undefined ? close.figures : []
                    delegate: VeltoSummaryLine {
                        required property var modelData
                        objectName: "close-figure-" + modelData.id
                        width: parent ? parent.width : 0
                        label: modelData.cash ? page.tr("till.expected_cash") : modelData.label
                        amount: modelData.amount
                        currency: close.currency
                        total: modelData.cash
                    }
                }
                Flow {
                    width: parent.width
                    spacing: 12
                    VeltoButton {
                        objectName: "close-show-figures"
                        visible: close.figures === undefined
                        variant: "secondary"
                        glyph: "receipt"
                        label: page.tr("spot.show_figures")
                        busy: spotFlow.busy
                        onClicked: spotFlow.unlockCloseFigures()
                    }
                    VeltoButton {
                        objectName: "close-spot-blind"
                        variant: "outline"
                        glyph: "wallet"
                        label: page.tr("spot.button")
                        onClicked: spotFlow.openCashSpot()
                    }
                }
            }

            // The figures could not be read.
            Item {
                width: parent.width
                height: 300
                visible: !close.blind && !close.hasReport && close.loadError !== undefined
                ErrorState {
                    objectName: "close-load-error"
                    anchors.fill: parent
                    message: Texts.revision >= 0 && parent.visible ? Texts.of(close.loadError) : ""
                    retryLabel: page.tr("history.retry")
                    onRetry: close.reload()
                }
            }

            // The figures.
            VeltoCard {
                id: figuresCard
                objectName: "close-figures"
                width: parent.width
                visible: !close.blind && close.hasReport
                spacing: 8
                readonly property var r: close.report
                VeltoSummaryLine {
                    objectName: "close-opening"
                    width: parent.width
                    label: page.tr("till.opening_float")
                    amount: figuresCard.r ? figuresCard.r.openingCashMinor : 0
                    currency: close.currency
                }
                VeltoHairline { width: parent.width }
                VeltoSummaryLine {
                    objectName: "close-cash-sales"
                    width: parent.width
                    label: page.tr("till.cash_sales")
                    amount: close.cashSales !== undefined ? close.cashSales : 0
                    currency: close.currency
                }
                VeltoHairline { width: parent.width; visible: paidIn.visible }
                VeltoSummaryLine {
                    id: paidIn
                    objectName: "close-paid-in"
                    width: parent.width
                    visible: figuresCard.r !== undefined && figuresCard.r.cashMovementsInMinor > 0
                    label: page.tr("till.paid_in")
                    amount: figuresCard.r ? figuresCard.r.cashMovementsInMinor : 0
                    currency: close.currency
                }
                VeltoHairline { width: parent.width; visible: paidOut.visible }
                VeltoSummaryLine {
                    id: paidOut
                    objectName: "close-paid-out"
                    width: parent.width
                    visible: figuresCard.r !== undefined && figuresCard.r.cashMovementsOutMinor > 0
                    label: page.tr("till.paid_out")
                    amount: figuresCard.r ? -figuresCard.r.cashMovementsOutMinor : 0
                    currency: close.currency
                }
                // Safe drops and corrections: the drawer's movements neither paid in nor out.
                VeltoHairline { width: parent.width; visible: otherMoves.visible }
                VeltoSummaryLine {
                    id: otherMoves
                    objectName: "close-other-moves"
                    readonly property real other: figuresCard.r ? figuresCard.r.cashMovementsNetMinor - figuresCard.r.cashMovementsInMinor
                                                                  + figuresCard.r.cashMovementsOutMinor : 0
                    width: parent.width
                    visible: other !== 0
                    label: page.tr("till.cash_moves")
                    amount: other
                    currency: close.currency
                }
                // The cash given back, on its own line: "Cash sales" is what the sales took.
                VeltoHairline { width: parent.width; visible: cashRefunds.visible }
                VeltoSummaryLine {
                    id: cashRefunds
                    objectName: "close-cash-refunds"
                    width: parent.width
                    visible: figuresCard.r !== undefined && figuresCard.r.refundsIssuedCashMinor > 0
                    label: page.tr("till.refunds_cash")
                    amount: figuresCard.r ? -figuresCard.r.refundsIssuedCashMinor : 0
                    currency: close.currency
                }
                VeltoHairline { width: parent.width }
                VeltoSummaryLine {
                    objectName: "close-expected-cash"
                    width: parent.width
                    label: page.tr("till.expected_cash")
                    amount: figuresCard.r ? figuresCard.r.expectedCashMinor : 0
                    currency: close.currency
                    total: true
                }
                // What was voided never reached the drawer: shown beneath its sum, no part of it.
                VeltoHairline { width: parent.width; visible: voided.visible }
                VeltoSummaryLine {
                    id: voided
                    objectName: "close-voided"
                    width: parent.width
                    visible: figuresCard.r !== undefined && figuresCard.r.voidedAmountMinor > 0
                    label: page.tr("history.voided")
                    amount: figuresCard.r ? -figuresCard.r.voidedAmountMinor : 0
                    currency: close.currency
                    muted: true
                }
                VeltoHairline { width: parent.width }
                VeltoButton {
                    objectName: "close-spot"
                    variant: "outline"
                    glyph: "wallet"
                    label: page.tr("spot.button")
                    onClicked: spotFlow.openCashSpot()
                }
            }

            // Nothing read yet.
            VeltoCard {
                width: parent.width
                visible: !close.blind && !close.hasReport && close.loadError === undefined
                SkeletonList { width: parent.width; count: 4 }
            }
        }
    }
}
