import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// The charge sheet's body over one ChargeSheet: the total, the method tiles, the tendered cash
// with its quick tenders and Exact, the split, the service and tip rows, why the charge waits and
// the Charge button. Closes itself once the sale went through. Used in the dialog and in the large
// sheet.
Item {
    id: view
    objectName: "charge-sheet"
    required property ChargeSheet sheet
    readonly property int rev: Texts.revision
    function tr(key) { return rev >= 0 ? Texts.tr(key) : key }
    function money(minor) { return VeltoFormat.money(minor, sheet.currency, VeltoLocale.code, false) }

    // The customer sheet, its card, and the confirmation before a member leaves the sale.
    property var cardCustomer
    function pickCustomer() {
        return Overlays.showVeltoSheet(view, customerSheetC, { size: "hug", maxWidth: 540 })
    }
    function showCustomerCard(customer) {
        cardCustomer = customer
        return Overlays.showVeltoSheet(view, customerCardC, { size: "hug", maxWidth: 540 })
    }
    function confirmRemoveMember(removal) {
        const answer = Overlays.showVeltoConfirm(view, tr("common.cancel"), tr("loyalty.remove"),
                                                 tr("loyalty.remove_title"), tr("loyalty.remove_body"))
        answer.answered.connect(yes => { if (yes === true) removal() })
        return answer
    }
    function removeCustomer() {
        if (sheet.hasMember)
            return confirmRemoveMember(() => sheet.clearLoyalty())
        sheet.clearCustomer()
        return null
    }
    Component {
        id: customerSheetC
        CustomerSheetView { charge: view.sheet; initialQuery: view.sheet.customerSeed }
    }
    Component {
        id: customerCardC
        CustomerCardView { customer: view.cardCustomer; charge: view.sheet }
    }

    implicitWidth: 560
    implicitHeight: 640

    // The discount row's sheets and the manager's approval the charge gate asks for.
    property ApprovalPrompt approvalPrompt: null
    property CartDiscountSheet cartDiscount: null
    Connections {
        target: view.sheet
        function onApprovalAsked(prompt) {
            view.approvalPrompt = prompt
            Overlays.showVeltoSheet(view, approvalC, { size: "hug", maxWidth: 420 })
        }
    }
    Component { id: approvalC; ApprovalSheet { prompt: view.approvalPrompt } }
    Component { id: billDiscountC; BillDiscountPicker { sheet: view.sheet } }
    Component { id: cartDiscountC; CartDiscountSheetView { sheet: view.cartDiscount } }
    Component { id: scanC; LoyaltyScanSheet { sheet: view.sheet } }
    function pickDiscount() {
        if (view.sheet.targetKind === "bill") {
            const a = Overlays.showVeltoSheet(view, billDiscountC, { size: "hug", maxWidth: 540 })
            a.answered.connect(pick => { if (pick !== undefined) view.sheet.pickBillDiscount(pick) })
            return
        }
        const d = view.sheet.newCartDiscountSheet(view)
        if (!d)
            return
        d.opened.connect(() => {
            view.cartDiscount = d
            const a = Overlays.showVeltoSheet(view, cartDiscountC, { size: "hug", maxWidth: 540 })
            a.answered.connect(changed => {
                view.sheet.cartDiscountDone(changed === true)
                d.destroy()
            })
        })
        d.unavailable.connect(() => d.destroy())
        d.open()
    }

    Flickable {
        id: flick
        objectName: "charge-scroll"
        anchors.fill: parent
        contentHeight: body.implicitHeight + 48
        clip: true
        Column {
            id: body
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 16

            // The header: "Charge · " with the target's big label or tail, its subtitle, Cancel.
            Item {
                width: parent.width
                height: Math.max(headerText.height, closeButton.height)
                Column {
                    id: headerText
                    x: VeltoLocale.rtl ? parent.width - width : 0
                    width: parent.width - closeButton.width - 8
                    spacing: 2
                    Text {
                        objectName: "charge-header"
                        width: parent.width
                        elide: Text.ElideRight
                        text: view.tr("charge.title") + " · "
                              + (view.sheet.headerBig !== "" ? VeltoFormat.ltr(view.sheet.headerBig) : "")
                              + (view.sheet.headerBig !== "" && view.sheet.headerTail !== "" ? " " : "")
                              + view.sheet.headerTail
                        font: VeltoType.h2
                        color: Theme.text
                        textFormat: Text.PlainText
                    }
                    Text {
                        objectName: "charge-header-subtitle"
                        visible: text !== ""
                        width: parent.width
                        elide: Text.ElideRight
                        text: view.rev >= 0 ? view.sheet.headerSubtitle : ""
                        font: VeltoType.bodySm
                        color: Theme.textMuted
                        textFormat: Text.PlainText
                    }
                }
                VeltoButton {
                    id: closeButton
                    objectName: "charge-close"
                    x: VeltoLocale.rtl ? 0 : parent.width - width
                    variant: "ghost"
                    size: "compact"
                    glyph: "close"
                    label: view.tr("common.cancel")
                    enabled: !view.sheet.placing && !view.sheet.done
                    onClicked: Overlays.close(view)
                }
            }
            // The hero: the caption, the sale's total (without the tip), the breakdown or the hint.
            Rectangle {
                width: parent.width
                height: hero.implicitHeight + 32
                radius: 14
                color: Theme.surfaceMuted
                border.width: 1
                border.color: Theme.hairline
                Column {
                    id: hero
                    y: 16
                    x: 16
                    width: parent.width - 32
                    spacing: 4
                    Text {
                        objectName: "charge-caption"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: view.tr(view.sheet.dueLabelKey).toUpperCase()
                        font.family: VeltoType.label.family
                        font.pixelSize: VeltoType.label.pixelSize
                        font.weight: VeltoType.label.weight
                        font.letterSpacing: 0.8
                        color: Theme.textMuted
                        textFormat: Text.PlainText
                    }
                    Text {
                        id: totalText
                        objectName: "charge-total"
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        text: VeltoFormat.ltr(view.money(view.sheet.totalMinor))
                        font.family: VeltoType.moneyDisplay.family
                        font.weight: VeltoType.moneyDisplay.weight
                        font.pixelSize: view.width < 500 ? 34 : 44
                        font.letterSpacing: -1
                        lineHeight: 1
                        color: Theme.text
                        textFormat: Text.PlainText
                    }
                    Text {
                        objectName: "charge-hero-detail"
                        visible: text !== ""
                        width: parent.width
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.Wrap
                        text: view.rev >= 0 ? view.sheet.heroDetail : ""
                        font: VeltoType.bodySm
                        color: Theme.textMuted
                        textFormat: Text.PlainText
                    }
                }
            }
            // A failure's text; while the totals are unread (whatever was chosen since) the retry.
            Column {
                visible: view.sheet.error !== undefined || view.sheet.totalsFailed
                width: parent.width
                spacing: 8
                Text {
                    objectName: "charge-error"
                    visible: text !== ""
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: view.rev >= 0 && view.sheet.error !== undefined ? Texts.of(view.sheet.error) : ""
                    font: VeltoType.body
                    color: Theme.danger
                }
                VeltoButton {
                    objectName: "charge-retry"
                    x: VeltoLocale.rtl ? parent.width - width : 0
                    visible: view.sheet.totalsFailed
                    variant: "secondary"
                    label: view.tr("history.retry")
                    onClicked: view.sheet.retry()
                }
            }

            // The method tiles: 56 high, 132 to 208 wide; a tile whose name is not its kind's word
            // shows the kind under it.
            Flow {
                objectName: "charge-methods"
                width: parent.width
                spacing: 8
                visible: !view.sheet.splitMode && view.sheet.methods.length >= 2
                Repeater {
                    model: view.sheet.methods.length
                    delegate: Rectangle {
                        id: tile
                        required property int index
                        readonly property var modelData: view.sheet.methods[index] ?? ({})
                        readonly property string kindWord: view.tr("charge.kind_" + modelData.kind)
                        readonly property bool showKind: kindWord.toLowerCase() !== String(modelData.label).toLowerCase()
                        objectName: "charge-method-" + modelData.id
                        width: Math.max(132, Math.min(208, tileText.implicitWidth + 32))
                        height: 56
                        radius: 12
                        color: modelData.selected ? Theme.primarySoft : Theme.surfaceMuted
                        border.width: modelData.selected ? 2 : 1
                        border.color: modelData.selected ? Theme.primary : Theme.hairline
                        Column {
                            anchors.centerIn: parent
                            width: parent.width - 24
                            Text {
                                id: tileText
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                text: tile.modelData.label
                                font: VeltoType.button
                                color: Theme.text
                                textFormat: Text.PlainText
                            }
                            Text {
                                objectName: "charge-method-kind-" + tile.modelData.id
                                visible: tile.showKind
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: tile.showKind ? tile.kindWord : ""
                                font: VeltoType.labelSm
                                color: Theme.textMuted
                            }
                        }
                        TapHandler { onTapped: view.sheet.selectMethod(tile.modelData.id) }
                    }
                }
            }

            // The tendered cash, its quick tenders and Exact.
            Column {
                width: parent.width
                spacing: 8
                visible: view.sheet.isCash && !view.sheet.splitMode && view.sheet.takesTender
                VeltoAmountField {
                    id: tendered
                    objectName: "charge-tendered"
                    width: parent.width
                    height: 64
                    currency: view.sheet.currency
                    value: view.sheet.tenderedMinor > 0 ? view.sheet.tenderedMinor : undefined
                    onAmountChanged: view.sheet.typeTendered(tendered.input.text)
                    onSubmitted: view.sheet.charge()
                }
                Flow {
                    width: parent.width
                    spacing: 8
                    Rectangle {
                        objectName: "charge-exact"
                        width: 132
                        height: 64
                        radius: 12
                        opacity: view.sheet.canChargeExact ? 1 : 0.5
                        color: view.sheet.exactSelected ? Theme.primarySoft : Theme.surfaceMuted
                        border.width: view.sheet.exactSelected ? 2 : 1
                        border.color: view.sheet.exactSelected ? Theme.primary : Theme.hairline
                        Text {
                            anchors.centerIn: parent
                            text: view.tr("order.exact")
                            font: VeltoType.button
                            color: Theme.text
                        }
                        TapHandler { onTapped: view.sheet.exact() }
                    }
                    Repeater {
                        model: view.sheet.quickTenders.length
                        delegate: Rectangle {
                            id: quick
                            required property int index
                            readonly property var modelData: view.sheet.quickTenders[index] ?? ({})
                            objectName: "charge-quick-" + modelData.label
                            width: 96
                            height: 64
                            radius: 12
                            color: Theme.surfaceMuted
                            border.width: 1
                            border.color: Theme.hairline
                            Text {
                                anchors.centerIn: parent
                                text: quick.modelData.label
                                font: VeltoType.money
                                color: Theme.text
                                textFormat: Text.PlainText
                            }
                            TapHandler { onTapped: view.sheet.quickTender(quick.modelData.amount) }
                        }
                    }
                }
                VeltoSummaryLine {
                    objectName: "charge-change"
                    width: parent.width
                    visible: view.sheet.tenderedMinor > 0
                    label: view.tr(view.sheet.shortMinor > 0 ? "order.short_by" : "order.change")
                    amount: view.sheet.shortMinor > 0 ? view.sheet.shortMinor : view.sheet.changeMinor
                    currency: view.sheet.currency
                    tone: view.sheet.shortMinor > 0 ? "danger" : ""
                }
            }

            // The split: one leg per method, each with "Rest here".
            VeltoButton {
                objectName: "charge-split"
                x: VeltoLocale.rtl ? parent.width - width : 0
                visible: view.sheet.canSplit
                variant: view.sheet.splitMode ? "secondary" : "ghost"
                label: view.tr("order.split_payment")
                onClicked: view.sheet.toggleSplit()
            }
            Column {
                objectName: "charge-split-legs"
                visible: view.sheet.splitMode
                width: parent.width
                spacing: 8
                Repeater {
                    model: view.sheet.splitMode ? view.sheet.splitLegs.length : 0
                    delegate: Row {
                        id: leg
                        required property int index
                        readonly property var modelData: view.sheet.splitLegs[index] ?? ({})
                        width: parent.width
                        height: 56
                        spacing: 8
                        readonly property bool narrow: width < 500
                        Text {
                            width: leg.narrow ? 64 : 120
                            anchors.verticalCenter: parent.verticalCenter
                            elide: Text.ElideRight
                            text: leg.modelData.label
                            font: VeltoType.body
                            color: Theme.text
                            textFormat: Text.PlainText
                        }
                        VeltoAmountField {
                            id: legField
                            objectName: "charge-split-" + leg.modelData.id
                            width: parent.width - (leg.narrow ? 64 : 120) - restButton.width - 16
                            height: 56
                            currency: view.sheet.currency
                            value: leg.modelData.amount > 0 ? leg.modelData.amount : undefined
                            onAmountChanged: view.sheet.typeSplit(leg.modelData.id, legField.input.text)
                        }
                        VeltoButton {
                            id: restButton
                            objectName: "charge-rest-" + leg.modelData.id
                            anchors.verticalCenter: parent.verticalCenter
                            variant: "ghost"
                            size: leg.narrow ? "dense" : "compact"
                            label: view.tr("charge.rest_here")
                            onClicked: view.sheet.fillRest(leg.modelData.id)
                        }
                    }
                }
                VeltoSummaryLine {
                    objectName: "charge-split-remaining"
                    width: parent.width
                    label: view.tr("order.split_remaining")
                    amount: view.sheet.splitRemainingMinor
                    currency: view.sheet.currency
                    tone: view.sheet.splitRemainingMinor !== 0 ? "danger" : ""
                }
            }

            // The option rows: the discount, the service waiver on a bill, the customer, the
            // loyalty member with their rewards, the tip.
            Item {
                id: discountRow
                objectName: "charge-discount"
                visible: view.sheet.discountRow
                width: parent.width
                height: 52
                scale: discountTap.pressed ? 0.97 : 1
                TapHandler { id: discountTap; onTapped: view.pickDiscount() }
                Row {
                    anchors.fill: parent
                    spacing: 12
                    Text {
                        id: discountTitle
                        anchors.verticalCenter: parent.verticalCenter
                        text: view.tr("order.discount")
                        font: VeltoType.title
                        color: Theme.text
                    }
                    Text {
                        objectName: "charge-discount-value"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - discountTitle.width - 22 - 24
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        text: view.sheet.discountValue
                        font: VeltoType.body
                        color: Theme.textMuted
                    }
                    VeltoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.forward"
                        size: 22
                        color: Theme.textMuted
                    }
                }
            }
            VeltoHairline { visible: discountRow.visible; width: parent.width }
            Rectangle {
                objectName: "charge-service"
                visible: view.sheet.canWaiveService
                width: parent.width
                height: 52
                color: "transparent"
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width
                    text: view.tr(view.sheet.waiveService ? "checkout.keep_service" : "checkout.remove_service")
                    font: VeltoType.body
                    color: Theme.primary
                }
                TapHandler { onTapped: view.sheet.setWaiveService(!view.sheet.waiveService) }
            }
            // The customer row: the search sheet without a customer, the card with one.
            Item {
                id: customerRow
                objectName: "charge-customer"
                visible: view.sheet.canAttachCustomer
                width: parent.width
                height: 52
                readonly property var customer: view.sheet.customer
                scale: customerTap.pressed ? 0.97 : 1
                TapHandler {
                    id: customerTap
                    onTapped: customerRow.customer === undefined ? view.pickCustomer() : view.showCustomerCard(customerRow.customer)
                }
                Row {
                    anchors.fill: parent
                    spacing: 12
                    Text {
                        id: customerTitle
                        anchors.verticalCenter: parent.verticalCenter
                        text: view.tr("customers.attach")
                        font: VeltoType.title
                        color: Theme.text
                    }
                    Text {
                        objectName: "charge-customer-value"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - customerTitle.width - trailing.width - 24
                        horizontalAlignment: Text.AlignLeft
                        text: customerRow.customer === undefined ? view.tr("customers.search_hint")
                            : customerRow.customer.isMember ? customerRow.customer.name + " · " + view.tr("customers.member")
                            : customerRow.customer.name
                        elide: Text.ElideRight
                        font: VeltoType.body
                        color: Theme.textMuted
                    }
                    Item {
                        id: trailing
                        width: removeCustomer.visible ? removeCustomer.width : 22
                        height: parent.height
                        VeltoGlyphTile {
                            id: removeCustomer
                            objectName: "charge-customer-remove"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: customerRow.customer !== undefined
                            size: "compact"
                            glyph: "close"
                            semanticLabel: view.tr("customers.remove")
                            onTapped: view.removeCustomer()
                        }
                        VeltoIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !removeCustomer.visible
                            name: "chevron.forward"
                            size: 22
                            color: Theme.textMuted
                        }
                    }
                }
            }
            // An online order's rows stand without dividers.
            VeltoHairline { visible: customerRow.visible && view.sheet.targetKind !== "online"; width: parent.width }
            // "Use their rewards": the attached customer's own member.
            Item {
                id: useLoyaltyRow
                objectName: "charge-use-loyalty"
                visible: view.sheet.useLoyaltyRow
                width: parent.width
                height: 40
                scale: useLoyaltyTap.pressed ? 0.97 : 1
                TapHandler { id: useLoyaltyTap; onTapped: view.sheet.useCustomerLoyalty() }
                Row {
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 4
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        text: view.tr("customers.use_loyalty")
                        font.family: VeltoType.body.family
                        font.pixelSize: VeltoType.body.pixelSize
                        font.bold: true
                        color: Theme.primary
                    }
                    VeltoIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        name: "chevron.forward"
                        size: 18
                        color: Theme.primary
                    }
                }
            }
            VeltoHairline { visible: useLoyaltyRow.visible; width: parent.width }
            // The loyalty member: scan a card, or the member with a way to take them off.
            Item {
                id: loyaltyRow
                objectName: "charge-loyalty"
                visible: view.sheet.loyaltyRow
                width: parent.width
                height: 52
                scale: loyaltyTap.pressed && !view.sheet.hasMember ? 0.97 : 1
                TapHandler {
                    id: loyaltyTap
                    enabled: !view.sheet.hasMember
                    onTapped: Overlays.showVeltoSheet(view, scanC, { size: "hug", maxWidth: 540 })
                }
                Row {
                    anchors.fill: parent
                    spacing: 12
                    Text {
                        id: loyaltyTitle
                        anchors.verticalCenter: parent.verticalCenter
                        text: view.sheet.loyaltyTitle
                        font: VeltoType.title
                        color: Theme.text
                    }
                    Text {
                        objectName: "charge-loyalty-value"
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width - loyaltyTitle.width - loyaltyTrailing.width - 24
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        text: view.sheet.loyaltyValue
                        font: VeltoType.body
                        color: Theme.textMuted
                    }
                    Item {
                        id: loyaltyTrailing
                        width: removeMember.visible ? removeMember.width : 22
                        height: parent.height
                        VeltoGlyphTile {
                            id: removeMember
                            objectName: "charge-loyalty-remove"
                            anchors.verticalCenter: parent.verticalCenter
                            visible: view.sheet.hasMember
                            size: "compact"
                            glyph: "close"
                            semanticLabel: view.tr("loyalty.remove")
                            onTapped: view.confirmRemoveMember(() => view.sheet.clearLoyalty())
                        }
                        VeltoIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !removeMember.visible
                            name: "chevron.forward"
                            size: 22
                            color: Theme.textMuted
                        }
                    }
                }
            }
            VeltoHairline { visible: loyaltyRow.visible; width: parent.width }
            // The member's rewards: a line per reward that can be ticked or says why not, then the
            // balance left (or that nothing can be claimed yet).
            Repeater {
                model: view.sheet.rewardLines
                Column {
                    id: rewardEntry
                    required property var modelData
                    width: body.width
                    Item {
                        objectName: "charge-reward-" + rewardEntry.modelData.index
                        width: parent.width
                        height: 44
                        scale: rewardTap.pressed && rewardEntry.modelData.tappable ? 0.97 : 1
                        TapHandler {
                            id: rewardTap
                            enabled: rewardEntry.modelData.tappable
                            onTapped: view.sheet.toggleReward(rewardEntry.modelData.index)
                        }
                        Row {
                            anchors.fill: parent
                            spacing: 12
                            VeltoIcon {
                                id: rewardBox
                                anchors.verticalCenter: parent.verticalCenter
                                name: rewardEntry.modelData.picked > 0 ? "checkmark.square.fill" : "square"
                                size: 22
                                color: rewardEntry.modelData.picked > 0 ? Theme.primary : Theme.textMuted
                            }
                            Column {
                                anchors.verticalCenter: parent.verticalCenter
                                width: parent.width - rewardBox.width - rewardMark.width - rewardCost.width - 36
                                Text {
                                    width: parent.width
                                    elide: Text.ElideRight
                                    text: rewardEntry.modelData.name
                                    font: VeltoType.body
                                    color: rewardEntry.modelData.tappable ? Theme.text : Theme.textMuted
                                }
                                Text {
                                    objectName: "charge-reward-reason-" + rewardEntry.modelData.index
                                    visible: text !== ""
                                    width: parent.width
                                    elide: Text.ElideRight
                                    text: rewardEntry.modelData.reason
                                    font: VeltoType.bodySm
                                    color: Theme.textMuted
                                }
                            }
                            Text {
                                id: rewardMark
                                objectName: "charge-reward-mark-" + rewardEntry.modelData.index
                                visible: text !== ""
                                anchors.verticalCenter: parent.verticalCenter
                                text: rewardEntry.modelData.mark
                                font.family: VeltoType.bodySm.family
                                font.pixelSize: VeltoType.bodySm.pixelSize
                                font.bold: true
                                color: Theme.success
                            }
                            Text {
                                id: rewardCost
                                anchors.verticalCenter: parent.verticalCenter
                                text: rewardEntry.modelData.cost
                                font: VeltoType.bodySm
                                color: Theme.textMuted
                            }
                        }
                    }
                    VeltoHairline { width: parent.width }
                }
            }
            Text {
                objectName: "charge-rewards-closing"
                visible: text !== ""
                width: parent.width
                bottomPadding: 8
                wrapMode: Text.Wrap
                text: view.sheet.rewardsClosing
                font: VeltoType.bodySm
                color: Theme.textMuted
            }
            Column {
                visible: view.sheet.takesTender
                width: parent.width
                spacing: 8
                Rectangle {
                    objectName: "charge-tip"
                    width: parent.width
                    height: 40
                    color: "transparent"
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        text: view.tr(view.sheet.tipOpen ? "charge.remove_tip" : "charge.add_tip")
                        font: VeltoType.body
                        color: Theme.primary
                    }
                    TapHandler { onTapped: view.sheet.toggleTip() }
                }
                VeltoAmountField {
                    id: tipField
                    objectName: "charge-tip-amount"
                    visible: view.sheet.tipOpen
                    width: parent.width
                    height: 56
                    currency: view.sheet.currency
                    value: view.sheet.tipMinor > 0 ? view.sheet.tipMinor : undefined
                    onAmountChanged: view.sheet.typeTip(tipField.input.text)
                }
            }

            Text {
                objectName: "charge-reason"
                visible: text !== ""
                width: parent.width
                wrapMode: Text.Wrap
                text: view.sheet.reasonKey === "" ? "" : view.tr(view.sheet.reasonKey)
                font: VeltoType.bodySm
                color: Theme.textMuted
            }
            VeltoMoneyBar {
                objectName: "charge-charge"
                width: parent.width
                label: view.tr("charge.title")
                minor: view.sheet.dueMinor
                currency: view.sheet.currency
                busy: view.sheet.placing
                enabled: view.sheet.canCharge
                onTapped: view.sheet.charge()
            }
            Text {
                objectName: "charge-method-hint"
                visible: text !== ""
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: view.sheet.methodHint
                font: VeltoType.bodySm
                color: Theme.textMuted
                textFormat: Text.PlainText
            }
        }
    }

    // Cash typed, the tip opened or the split switched: the foot (the lower rows and the Charge
    // bar) slides into view after the frame, over 220 ms.
    readonly property string footKey: sheet.tenderedMinor + "|" + sheet.tipOpen + "|" + sheet.splitMode
    property bool shown: false
    Component.onCompleted: shown = true
    onFootKeyChanged: if (shown) Qt.callLater(view.revealFoot)
    // The end is read on every step: rows still laid out meanwhile (the tip's field) are followed.
    property real revealFrom: 0
    property real revealProgress: 0
    function revealFoot() {
        if (flick.contentHeight - flick.height <= 0)
            return
        revealFrom = flick.contentY
        reveal.restart()
    }
    onRevealProgressChanged: {
        if (reveal.running || revealProgress === 1) {
            const end = Math.max(0, flick.contentHeight - flick.height)
            flick.contentY = revealFrom + (end - revealFrom) * revealProgress
        }
    }
    NumberAnimation {
        id: reveal
        target: view
        property: "revealProgress"
        from: 0
        to: 1
        duration: 220
        easing.type: Easing.OutCubic
    }

    // Once the charge went through the sheet closes itself with the sale (after the frame); the
    // done card or page that follows is the opener's.
    property bool resolved: false
    readonly property bool charged: sheet.done
    onChargedChanged: if (charged && !resolved) Qt.callLater(view.resolve)
    function resolve() {
        if (resolved)
            return
        resolved = true
        Overlays.close(view, "charged")
    }
}
