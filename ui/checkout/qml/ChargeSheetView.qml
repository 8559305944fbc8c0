import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// The charge sheet's body over one ChargeSheet: the total, the method tiles, the tendered cash
// with its quick tenders and Exact, the split, the service and tip rows, why the charge waits and
// the Charge button; after the sale the done card. Used in the dialog and in the large sheet.
Item {
    id: view
    objectName: "charge-sheet"
    required property ChargeSheet sheet
    readonly property int rev: Texts.revision
    function tr(key) { return rev >= 0 ? Texts.tr(key) : key }
    function money(minor) { return VeltoFormat.money(minor, sheet.currency, VeltoLocale.code, false) }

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
        anchors.fill: parent
        visible: !view.sheet.done
        contentHeight: body.implicitHeight + 48
        clip: true
        Column {
            id: body
            x: 24
            y: 24
            width: parent.width - 48
            spacing: 16

            Row {
                width: parent.width
                Text {
                    width: parent.width - totalText.width
                    text: view.tr("charge.title")
                    font: VeltoType.h2
                    color: Theme.text
                    textFormat: Text.PlainText
                }
                Text {
                    id: totalText
                    objectName: "charge-total"
                    text: view.money(view.sheet.totalMinor)
                    font: VeltoType.moneyLg
                    color: Theme.text
                    textFormat: Text.PlainText
                }
            }
            Text {
                objectName: "charge-subtotal-hint"
                visible: view.sheet.isSubtotal
                width: parent.width
                wrapMode: Text.Wrap
                text: view.tr("charge.subtotal_hint")
                font: VeltoType.bodySm
                color: Theme.textMuted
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
                visible: !view.sheet.splitMode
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

            // The option rows: the discount, the service waiver on a bill, the tip.
            Rectangle {
                objectName: "charge-discount"
                visible: view.sheet.discountRow
                width: parent.width
                height: 52
                color: "transparent"
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: view.tr("order.discount")
                    font: VeltoType.body
                    color: Theme.text
                }
                Text {
                    objectName: "charge-discount-value"
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    width: parent.width * 0.6
                    horizontalAlignment: Text.AlignRight
                    elide: Text.ElideRight
                    text: view.sheet.discountValue
                    font: VeltoType.body
                    color: Theme.primary
                }
                TapHandler { onTapped: view.pickDiscount() }
            }
            // The loyalty member: scan a card, or the member with a way to take them off.
            Rectangle {
                objectName: "charge-loyalty"
                visible: view.sheet.loyaltyRow
                width: parent.width
                height: 52
                color: "transparent"
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - 120
                    elide: Text.ElideRight
                    text: view.sheet.hasMember ? view.sheet.memberName : view.tr("loyalty.customer")
                    font: VeltoType.body
                    color: Theme.text
                }
                Text {
                    objectName: "charge-loyalty-action"
                    anchors.verticalCenter: parent.verticalCenter
                    anchors.right: parent.right
                    text: view.tr(view.sheet.hasMember ? "loyalty.remove" : "loyalty.scan_card")
                    font: VeltoType.body
                    color: Theme.primary
                }
                TapHandler {
                    onTapped: {
                        if (view.sheet.hasMember)
                            view.sheet.clearLoyalty()
                        else
                            Overlays.showVeltoSheet(view, scanC, { size: "hug", maxWidth: 540 })
                    }
                }
            }
            Repeater {
                model: view.sheet.rewardLines
                Rectangle {
                    objectName: "charge-reward-" + modelData.index
                    width: body.width
                    height: 44
                    color: modelData.picked > 0 ? Theme.primarySoft : "transparent"
                    radius: 8
                    opacity: modelData.claimable ? 1 : 0.5
                    Text {
                        anchors.verticalCenter: parent.verticalCenter
                        x: 8
                        width: parent.width - 16
                        elide: Text.ElideRight
                        text: modelData.name + (modelData.reason !== "" ? " \u00b7 " + modelData.reason : "")
                        font: VeltoType.body
                        color: Theme.text
                    }
                    TapHandler { enabled: modelData.claimable; onTapped: view.sheet.toggleReward(modelData.index) }
                }
            }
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
        }
    }

    // The done card: the sale (or queued), the change to hand back, the receipt's print line.
    Column {
        objectName: "charge-done"
        visible: view.sheet.done
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 12
        Item {
            width: parent.width
            height: 64
            SettleMark {
                visible: !view.sheet.queued
                anchors.horizontalCenter: parent.horizontalCenter
                width: 64
                height: 64
            }
            QueuedMark {
                visible: view.sheet.queued
                anchors.horizontalCenter: parent.horizontalCenter
                width: 64
                height: 64
            }
        }
        Text {
            objectName: "charge-done-title"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: view.tr(view.sheet.queued ? "history.queued" : "charge.sale")
            font: VeltoType.h2
            color: Theme.text
        }
        Column {
            objectName: "charge-done-change"
            visible: view.sheet.changeGivenMinor > 0
            width: parent.width
            spacing: 4
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: view.tr("order.change_due")
                font: VeltoType.body
                color: Theme.textSecondary
            }
            Text {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: view.money(view.sheet.changeGivenMinor)
                font: VeltoType.moneyLg
                color: Theme.text
                textFormat: Text.PlainText
            }
        }
        Text {
            objectName: "charge-print"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            text: {
                const s = view.sheet.printState
                return s === "printing" ? view.tr("receipt.printing")
                     : s === "printed" ? view.tr("charge.printed")
                     : s === "failed" ? view.tr("receipt.print_failed")
                     : s === "noPrinter" ? view.tr("charge.not_printed") : ""
            }
            font: VeltoType.bodySm
            color: view.sheet.printState === "failed" || view.sheet.printState === "noPrinter" ? Theme.danger : Theme.textMuted
        }
        // Puts the card away: the dialog or sheet that holds it closes, and the flow ends.
        VeltoButton {
            objectName: "charge-new-sale"
            anchors.horizontalCenter: parent.horizontalCenter
            label: view.tr("charge.new_sale")
            onClicked: Overlays.close(view)
        }
    }
}
