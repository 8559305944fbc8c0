import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// The done card over one DoneSaleNotifier, dropped from the top after a charge: the mark, the headline
// ("Sale #ref · amount", "Queued · #ref" until the sale reached the service), the detail line with
// the change and the receipt's notices, the print line, why the table's clearing failed, then
// Add points, Reprint, the table's Cleared and New sale. A press anywhere on it holds it open.
Item {
    id: card
    objectName: "done-card"
    required property DoneSaleNotifier done
    // The sale stays while this view reads it, even once its desk has let it go.
    onDoneChanged: if (done) done.viewedBy(card)
    Component.onCompleted: if (done) done.viewedBy(card)
    // Opens the printer settings (a function), when the opener has a way there.
    property var printerSettings: null
    property bool phone: false
    readonly property int rev: Texts.revision
    function tr(key) { return rev >= 0 ? Texts.tr(key) : key }
    function money(minor) { return VeltoFormat.money(minor, done.currency, VeltoLocale.code, false) }
    readonly property string headline: done.queued
        ? tr("sync.queued") + (done.saleRef !== "" ? " · " + done.saleRef : "")
        : tr("charge.sale") + (done.saleRef !== "" ? " " + done.saleRef : "") + " · " + money(done.totalMinor)
    readonly property string detail: {
        const parts = []
        let first = (done.queued ? money(done.totalMinor) + " " : "") + done.paymentLabel
        parts.push(first)
        if (done.changeMinor > 0)
            parts.push(tr("charge.change_short") + " " + money(done.changeMinor))
        if (done.queued)
            parts.push(tr("charge.will_send"))
        return parts.join(" · ") + (done.notices !== "" ? "\n" + done.notices : "")
    }
    // "Add points": the card stays open under the award sheet.
    function addPoints() {
        card.award = card.done.newAwardSheet()
        if (card.award)
            Overlays.showVeltoSheet(card, awardC, { size: "hug", maxWidth: 540 })
    }
    property LoyaltyAwardSheet award: null
    Component { id: awardC; LoyaltyAwardSheetView { award: card.award } }
    readonly property string clearLabel: done.tableLabel !== "" ? done.tableLabel + " · " + tr("charge.cleared")
                                                                : tr("charge.cleared")

    LayoutMirroring.enabled: VeltoLocale.rtl
    LayoutMirroring.childrenInherit: true
    implicitWidth: 560
    implicitHeight: body.implicitHeight + 32

    Rectangle {
        anchors.fill: parent
        radius: 16
        color: Theme.surfaceRaised
        border.width: 1
        border.color: Theme.hairline
    }
    PointHandler { onActiveChanged: if (active) card.done.holdOpen() }

    Column {
        id: body
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 12
        Row {
            width: parent.width
            spacing: 12
            Item {
                width: 40
                height: 40
                SettleMark { visible: !card.done.queued; anchors.fill: parent }
                QueuedMark { visible: card.done.queued; anchors.fill: parent }
            }
            Column {
                width: parent.width - 52
                spacing: 2
                // The reference set left to right, muted while queued. Never cut: where it is
                // narrow (a phone) the amount, held whole, goes to a second line.
                Text {
                    objectName: "done-headline"
                    horizontalAlignment: Text.AlignLeft   // the start side, mirrored in Arabic
                    readonly property string plain: card.headline
                    width: parent.width
                    wrapMode: Text.Wrap
                    maximumLineCount: 2
                    textFormat: Text.StyledText
                    text: {
                        const ref = VeltoFormat.ltr(card.done.saleRef).replace(/&/g, "&amp;").replace(/</g, "&lt;")
                        return card.done.queued
                            ? card.tr("sync.queued") + (card.done.saleRef !== "" ? " · <font color=\"" + Theme.textMuted + "\">" + ref + "</font>" : "")
                            : card.tr("charge.sale") + (card.done.saleRef !== "" ? " " + ref : "") + " · " + card.money(card.done.totalMinor).replace(/ /g, "\u00a0")
                    }
                    font: VeltoType.title
                    color: Theme.text
                }
                Text {
                    objectName: "done-detail"
                    horizontalAlignment: Text.AlignLeft   // the start side, mirrored in Arabic
                    width: parent.width
                    wrapMode: Text.Wrap
                    text: card.detail
                    font: VeltoType.bodySm
                    color: Theme.textMuted
                    textFormat: Text.PlainText
                }
                DonePrintLine {
                    printerSettings: card.printerSettings
                    x: VeltoLocale.rtl ? parent.width - width : 0
                    maxWidth: parent.width
                    state: card.done.printState
                    hasReceipt: card.done.hasReceipt
                }
            }
        }
        NoticeBanner {
            objectName: "done-clear-error"
            visible: card.done.clearError !== undefined
            width: parent.width
            tone: "danger"
            glyph: "exclamationmark.circle"
            text: card.rev >= 0 && card.done.clearError !== undefined ? Texts.of(card.done.clearError) : ""
        }
        Flow {
            id: actions
            width: parent.width
            spacing: 8
            VeltoButton {
                objectName: "done-add-points"
                visible: card.done.canAddPoints
                variant: "secondary"
                size: "compact"
                glyph: "star"
                label: card.tr("loyalty.add_points")
                onClicked: card.addPoints()
            }
            VeltoButton {
                objectName: "done-reprint"
                visible: card.done.hasReceipt
                variant: "secondary"
                size: "compact"
                glyph: "printer"
                label: card.tr("charge.reprint")
                busy: card.done.printState === "printing"
                onClicked: card.done.reprint()
            }
            VeltoButton {
                objectName: "done-clear"
                visible: card.done.hasTable
                variant: "secondary"
                size: "compact"
                glyph: "checkCircle"
                label: card.clearLabel
                busy: card.done.clearing
                onClicked: card.done.clearTable()
            }
            VeltoButton {
                objectName: "done-new-sale"
                width: card.phone ? actions.width : implicitWidth
                size: "compact"
                glyph: "plus"
                label: card.tr("charge.new_sale")
                onClicked: card.done.close()
            }
        }
    }
}
