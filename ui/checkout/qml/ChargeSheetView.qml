import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// The charge sheet's body over one ChargeSheet: the header, the total, the method tiles, the split
// or the tendered cash with its quick tenders and Exact, the option rows, a failure, and the
// Charge bar with why the charge waits. On a tablet (the dialog, a side panel's page) the sections
// scroll at the start beside a 340 wide column with the total, the cash readout and the Charge
// bar; on a phone (the large sheet) one column, the total first. Closes itself once the sale went
// through.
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

    readonly property bool tablet: !VeltoLayout.isPhone(Window.width, Window.height)
    readonly property real inset: tablet ? 24 : 16
    readonly property bool showsOptions: sheet.targetKind !== "online" || sheet.canAttachCustomer
    implicitWidth: 560
    implicitHeight: header.height + 1 + (tablet ? 640 : body.implicitHeight + 2 * inset + foot.implicitHeight + inset)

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
        // The discount's sheet lives until the next one opens (or this view goes): its view still
        // reads it while it slides away after its answer.
        d.opened.connect(() => {
            const before = view.cartDiscount
            view.cartDiscount = d
            if (before)
                before.destroy()
            const a = Overlays.showVeltoSheet(view, cartDiscountC, { size: "hug", maxWidth: 540 })
            a.answered.connect(changed => view.sheet.cartDiscountDone(changed === true))
        })
        d.unavailable.connect(() => d.destroy())
        d.open()
    }

    // The header: "Charge · " with the target's big label or tail, its subtitle, Cancel.
    Item {
        id: header
        x: view.inset
        y: 16
        width: parent.width - 2 * view.inset
        height: Math.max(headerText.height, closeButton.height) + 16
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
        VeltoGlyphTile {
            id: closeButton
            objectName: "charge-close"
            x: VeltoLocale.rtl ? 0 : parent.width - width
            size: "compact"
            glyph: "close"
            semanticLabel: view.tr("common.cancel")
            enabled: view.sheet.block !== "charging"
            onTapped: Overlays.close(view)
        }
    }
    VeltoHairline { id: headerLine; y: header.y + header.height; width: parent.width; visible: view.tablet }

    // The sections: the start column on a tablet, the one column on a phone.
    Flickable {
        id: flick
        objectName: "charge-scroll"
        x: view.tablet && VeltoLocale.rtl ? side.width + 1 : 0
        y: header.y + header.height + 1
        width: view.tablet ? parent.width - side.width - 1 : parent.width
        height: parent.height - y - (view.tablet ? 0 : foot.height + view.inset)
        contentHeight: body.implicitHeight + 2 * view.inset
        clip: true
        Column {
            id: body
            x: view.inset
            y: view.inset
            width: flick.width - 2 * view.inset
            spacing: view.tablet ? 24 : 16
            Item { id: phoneHeroSlot; visible: !view.tablet; width: parent.width; height: hero.height }
            Item { id: phoneOptionsSlot; visible: !view.tablet && view.showsOptions; width: parent.width; height: optionRows.height }
            MethodTiles {
                visible: view.sheet.methods.length >= 2
                width: parent.width
                sheet: view.sheet
                tr: view.tr
            }
            // The split and the failure's parts below are made once they show (most sales have
            // neither).
            VeltoKeptPart {
                wanted: view.sheet.splitMode
                width: parent.width
                sourceComponent: SplitLegs { sheet: view.sheet; tr: view.tr }
            }
            CashTender {
                visible: !view.sheet.splitMode && view.sheet.takesTender && view.sheet.isCash
                width: parent.width
                phone: !view.tablet
                sheet: view.sheet
                tr: view.tr
            }
            Item { id: tabletOptionsSlot; visible: view.tablet && view.showsOptions; width: parent.width; height: optionRows.height }
        }
    }

    // The option rows: the discount, the service waiver of a bill, the customer, the loyalty
    // member and rewards, the tip. An online order has them only where customers may be attached.
    Column {
        id: optionRows
        parent: view.tablet ? tabletOptionsSlot : phoneOptionsSlot
        visible: view.showsOptions
        width: parent ? parent.width : 0
        QuietRow {
            objectName: "charge-discount"
            visible: view.sheet.discountRow
            title: view.tr("order.discount")
            value: view.sheet.discountValue
            tappable: true
            onTapped: view.pickDiscount()
        }
        QuietRow {
            objectName: "charge-service"
            visible: view.sheet.serviceRow
            title: view.tr(view.sheet.waiveService ? "checkout.service_removed_hint" : "order.service_charge")
            value: view.tr(view.sheet.waiveService ? "checkout.keep_service" : "checkout.remove_service")
            tappable: true
            onTapped: view.sheet.setWaiveService(!view.sheet.waiveService)
        }
        // The customer row: the search sheet without a customer, the card with one (and a way to
        // take them off). An online order's row stands without a divider.
        QuietRow {
            id: customerRow
            objectName: "charge-customer"
            visible: view.sheet.canAttachCustomer
            readonly property var customer: view.sheet.customer
            divided: view.sheet.targetKind !== "online"
            title: view.tr("customers.attach")
            value: customer === undefined ? view.tr("customers.search_hint")
                 : customer.isMember ? customer.name + " · " + view.tr("customers.member")
                 : customer.name
            tappable: true
            trailing: customer === undefined ? null : removeCustomerC
            onTapped: customer === undefined ? view.pickCustomer() : view.showCustomerCard(customer)
            Component {
                id: removeCustomerC
                VeltoGlyphTile {
                    objectName: "charge-customer-remove"
                    size: "compact"
                    glyph: "close"
                    semanticLabel: view.tr("customers.remove")
                    onTapped: view.removeCustomer()
                }
            }
        }
        // "Use their rewards": the attached customer's own member.
        LinkRow {
            objectName: "charge-use-loyalty"
            visible: view.sheet.useLoyaltyRow
            text: view.tr("customers.use_loyalty")
            onTapped: view.sheet.useCustomerLoyalty()
        }
        // The loyalty member: scan a card, or the member with a way to take them off.
        QuietRow {
            objectName: "charge-loyalty"
            visible: view.sheet.loyaltyRow
            title: view.sheet.loyaltyTitle
            value: view.sheet.loyaltyValue
            tappable: !view.sheet.hasMember
            trailing: view.sheet.hasMember ? removeMemberC : null
            onTapped: Overlays.showVeltoSheet(view, scanC, { size: "hug", maxWidth: 540 })
            Component {
                id: removeMemberC
                VeltoGlyphTile {
                    objectName: "charge-loyalty-remove"
                    size: "compact"
                    glyph: "close"
                    semanticLabel: view.tr("loyalty.remove")
                    onTapped: view.confirmRemoveMember(() => view.sheet.clearLoyalty())
                }
            }
        }
        // The member's rewards: a line per reward that can be ticked or says why not, then the
        // balance left (or that nothing can be claimed yet).
        Repeater {
            model: view.sheet.rewardLines
            Item {
                id: rewardEntry
                required property var modelData
                objectName: "charge-reward-" + modelData.index
                width: optionRows.width
                height: 44
                VeltoHairline { width: parent.width; subtle: true }
                TactileScale {
                    anchors.fill: parent
                    tappable: rewardEntry.modelData.tappable
                    enabled: rewardEntry.modelData.tappable
                    onTapped: view.sheet.toggleReward(rewardEntry.modelData.index)
                    Row {
                        width: rewardEntry.width
                        height: rewardEntry.height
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
                            width: parent.width - rewardBox.width - (rewardMark.visible ? rewardMark.width + 12 : 0) - rewardCost.width - 24
                            Text {
                                width: parent.width
                                elide: Text.ElideRight
                                text: rewardEntry.modelData.name
                                font: VeltoType.body
                                color: rewardEntry.modelData.tappable ? Theme.text : Theme.textMuted
                                textFormat: Text.PlainText
                            }
                            Text {
                                objectName: "charge-reward-reason-" + rewardEntry.modelData.index
                                visible: text !== ""
                                width: parent.width
                                elide: Text.ElideRight
                                text: rewardEntry.modelData.reason
                                font: VeltoType.bodySm
                                color: Theme.textMuted
                                textFormat: Text.PlainText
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
                            font.weight: Font.Bold
                            color: Theme.success
                            textFormat: Text.PlainText
                        }
                        Text {
                            id: rewardCost
                            anchors.verticalCenter: parent.verticalCenter
                            text: rewardEntry.modelData.cost
                            font: VeltoType.bodySm
                            color: Theme.textMuted
                            textFormat: Text.PlainText
                        }
                    }
                }
            }
        }
        Text {
            objectName: "charge-rewards-closing"
            visible: text !== ""
            width: parent.width
            topPadding: 8
            bottomPadding: 8
            wrapMode: Text.Wrap
            text: view.sheet.rewardsClosing
            font: VeltoType.bodySm
            color: Theme.textMuted
        }
        ChargeTip {
            visible: view.sheet.targetKind !== "online"
            sheet: view.sheet
            tr: view.tr
        }
    }

    // The tablet's end column: the total and the cash readout, then the foot.
    Rectangle {
        id: side
        visible: view.tablet
        x: VeltoLocale.rtl ? 0 : parent.width - width
        y: flick.y
        width: view.tablet ? 340 : 0
        height: parent.height - y
        color: Theme.ground
        Rectangle { x: VeltoLocale.rtl ? parent.width : -1; width: 1; height: parent.height; color: Theme.hairline }
        Flickable {
            id: sideFlick
            x: view.inset
            y: view.inset
            width: parent.width - 2 * view.inset
            height: parent.height - y - foot.height - 2 * view.inset
            contentHeight: sideColumn.implicitHeight
            clip: true
            Column {
                id: sideColumn
                width: sideFlick.width
                spacing: 16
                Item { id: tabletHeroSlot; width: parent.width; height: hero.height }
                CashReadout {
                    visible: !view.sheet.splitMode && view.sheet.takesTender && view.sheet.isCash
                    width: parent.width
                    sheet: view.sheet
                    tr: view.tr
                }
            }
        }
    }
    ChargeHero {
        id: hero
        parent: view.tablet ? tabletHeroSlot : phoneHeroSlot
        width: parent ? parent.width : 0
        tinted: view.tablet
        sheet: view.sheet
        tr: view.tr
    }

    // The foot: a failure (with Try again while the totals are unread), the Charge bar with why it
    // waits, and with one payment method its name.
    Column {
        id: foot
        x: view.tablet ? side.x + view.inset : view.inset
        y: parent.height - height - view.inset
        width: (view.tablet ? side.width : parent.width) - 2 * view.inset
        spacing: 8
        // Each notice's slot carries the words its banner shows.
        VeltoKeptPart {
            id: billNotice
            objectName: "charge-bill-notice"
            readonly property string text: view.rev >= 0 ? view.sheet.billNotice : ""
            wanted: text !== ""
            width: parent.width
            sourceComponent: NoticeBanner {
                tone: view.sheet.billClosed ? "danger" : "warning"
                glyph: "exclamationmark.triangle"
                text: billNotice.text
            }
        }
        VeltoKeptPart {
            id: failure
            objectName: "charge-error"
            readonly property string text: view.rev >= 0 && view.sheet.error !== undefined ? Texts.of(view.sheet.error) : ""
            wanted: view.sheet.error !== undefined
            width: parent.width
            sourceComponent: NoticeBanner {
                tone: "danger"
                glyph: "exclamationmark.circle"
                text: failure.text
            }
        }
        VeltoKeptPart {
            objectName: "charge-retry"
            x: VeltoLocale.rtl ? parent.width - width : 0
            wanted: view.sheet.totalsFailed
            sourceComponent: VeltoButton {
                variant: "secondary"
                size: "compact"
                label: view.tr("history.retry")
                onClicked: view.sheet.retry()
            }
        }
        VeltoMoneyBar {
            objectName: "charge-charge"
            width: parent.width
            label: view.tr("charge.title")
            minor: view.sheet.dueMinor
            currency: view.sheet.currency
            busy: view.sheet.block === "charging" || view.sheet.block === "loading"
            enabled: view.sheet.canCharge
            notice: view.sheet.reasonKey === "" ? "" : view.tr(view.sheet.reasonKey)
            onTapped: view.sheet.charge()
        }
        Text {
            objectName: "charge-method-hint"
            visible: text !== ""
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            elide: Text.ElideRight
            text: view.sheet.methodHint
            font: VeltoType.bodySm
            color: Theme.textMuted
            textFormat: Text.PlainText
        }
    }

    // Cash typed, the tip opened, the split switched or a member attached: the end of the sections
    // (the lower rows, the controls beside the Charge bar) slides into view after the frame, over
    // 220 ms.
    readonly property string footKey: sheet.tenderedMinor + "|" + sheet.tipOpen + "|" + sheet.splitMode + "|" + sheet.memberName
    property bool shown: false
    Component.onCompleted: {
        shown = true
        if (sheet)
            sheet.viewedBy(view)
    }
    // The sheet stays while this view reads it, even once its desk has let it go.
    onSheetChanged: if (sheet) sheet.viewedBy(view)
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
