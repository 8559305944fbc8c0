import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// The done page over one DoneSaleNotifier, a side panel's page after a charge: the mark, the headline
// with the total large and the detail line, the print line at the end side; why the table's
// clearing failed; Add points and Reprint. The footer: New sale, or for a table "<table> cleared?" with Cleared
// and Not yet. A press anywhere on it holds it open.
Item {
    id: page
    objectName: "done-page"
    required property DoneSaleNotifier done
    // The sale stays while this view reads it, even once its desk has let it go.
    onDoneChanged: if (done) done.viewedBy(page)
    Component.onCompleted: if (done) done.viewedBy(page)
    // Opens the printer settings (a function), when the opener has a way there.
    property var printerSettings: null
    readonly property int rev: Texts.revision
    function tr(key) { return rev >= 0 ? Texts.tr(key) : key }
    function money(minor) { return VeltoFormat.money(minor, done.currency, VeltoLocale.code, false) }
    readonly property string headline: done.queued
        ? tr("sync.queued") + (done.saleRef !== "" ? " · " + done.saleRef : "")
        : tr("charge.sale") + (done.saleRef !== "" ? " " + done.saleRef : "")
    readonly property string detail: {
        const parts = [done.paymentLabel]
        if (done.changeMinor > 0)
            parts.push(tr("charge.change_short") + " " + money(done.changeMinor))
        if (done.queued)
            parts.push(tr("charge.will_send"))
        return parts.join(" · ") + (done.notices !== "" ? "\n" + done.notices : "")
    }

    // "Add points": the page stays open under the award sheet.
    function addPoints() {
        page.award = page.done.newAwardSheet()
        if (page.award)
            Overlays.showVeltoSheet(page, awardC, { size: "hug", maxWidth: 540 })
    }
    property LoyaltyAwardSheet award: null
    Component { id: awardC; LoyaltyAwardSheetView { award: page.award } }

    LayoutMirroring.enabled: VeltoLocale.rtl
    LayoutMirroring.childrenInherit: true
    implicitWidth: 560
    implicitHeight: 640
    PointHandler { onActiveChanged: if (active) page.done.holdOpen() }

    Flickable {
        anchors.top: parent.top
        anchors.bottom: footer.top
        width: parent.width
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
                spacing: 16
                Item {
                    width: 64
                    height: 64
                    SettleMark { visible: !page.done.queued; anchors.fill: parent }
                    QueuedMark { visible: page.done.queued; anchors.fill: parent }
                }
                Column {
                    width: parent.width - 80 - (printLine.visible ? printLine.width + 16 : 0)
                    spacing: 4
                    // The reference set left to right, muted while queued.
                    Text {
                        objectName: "done-headline"
                        horizontalAlignment: Text.AlignLeft   // the start side, mirrored in Arabic
                        readonly property string plain: page.headline
                        width: parent.width
                        elide: Text.ElideRight
                        textFormat: Text.StyledText
                        text: {
                            const ref = VeltoFormat.ltr(page.done.saleRef).replace(/&/g, "&amp;").replace(/</g, "&lt;")
                            return page.done.queued
                                ? page.tr("sync.queued") + (page.done.saleRef !== "" ? " · <font color=\"" + Theme.textMuted + "\">" + ref + "</font>" : "")
                                : page.tr("charge.sale") + (page.done.saleRef !== "" ? " " + ref : "")
                        }
                        font: VeltoType.title
                        color: Theme.text
                    }
                    Text {
                        objectName: "done-total"
                        horizontalAlignment: Text.AlignLeft   // the start side, mirrored in Arabic
                        width: parent.width
                        text: page.money(page.done.totalMinor)
                        font: VeltoType.moneyDisplay
                        color: Theme.text
                        textFormat: Text.PlainText
                    }
                    Text {
                        objectName: "done-detail"
                        horizontalAlignment: Text.AlignLeft   // the start side, mirrored in Arabic
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: page.detail
                        font: VeltoType.bodySm
                        color: Theme.textMuted
                        textFormat: Text.PlainText
                    }
                }
                DonePrintLine {
                    printerSettings: page.printerSettings
                    id: printLine
                    maxWidth: 220
                    state: page.done.printState
                    hasReceipt: page.done.hasReceipt
                }
            }
            NoticeBanner {
                objectName: "done-clear-error"
                visible: page.done.clearError !== undefined
                width: parent.width
                tone: "danger"
                glyph: "exclamationmark.circle"
                text: page.rev >= 0 && page.done.clearError !== undefined ? Texts.of(page.done.clearError) : ""
            }
            Flow {
                width: parent.width
                spacing: 8
                visible: page.done.canAddPoints || page.done.hasReceipt
                VeltoButton {
                    objectName: "done-add-points"
                    visible: page.done.canAddPoints
                    variant: "secondary"
                    size: "compact"
                    glyph: "star"
                    label: page.tr("loyalty.add_points")
                    onClicked: page.addPoints()
                }
                VeltoButton {
                    objectName: "done-reprint"
                    visible: page.done.hasReceipt
                    variant: "secondary"
                    size: "compact"
                    glyph: "printer"
                    label: page.tr("charge.reprint")
                    busy: page.done.printState === "printing"
                    onClicked: page.done.reprint()
                }
            }
        }
    }

    Item {
        id: footer
        anchors.bottom: parent.bottom
        width: parent.width
        height: 88
        VeltoHairline { width: parent.width }
        VeltoButton {
            objectName: "done-new-sale"
            visible: !page.done.hasTable
            anchors.centerIn: parent
            width: parent.width - 48
            glyph: "plus"
            label: page.tr("charge.new_sale")
            onClicked: page.done.close()
        }
        Row {
            visible: page.done.hasTable
            x: 24
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 48
            spacing: 8
            Text {
                objectName: "done-clear-question"
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - clearButton.width - notYet.width - 16
                elide: Text.ElideRight
                textFormat: Text.StyledText
                text: page.done.tableLabel !== ""
                    ? "<b>" + page.done.tableLabel.replace(/&/g, "&amp;").replace(/</g, "&lt;") + "</b> " + page.tr("charge.cleared_q")
                    : page.tr("tables.clear_ask_generic")
                font: VeltoType.body
                color: Theme.text
            }
            VeltoButton {
                id: clearButton
                objectName: "done-clear"
                glyph: "checkCircle"
                label: page.tr("charge.cleared")
                busy: page.done.clearing
                onClicked: page.done.clearTable()
            }
            VeltoButton {
                id: notYet
                objectName: "done-not-yet"
                variant: "ghost"
                label: page.tr("charge.not_yet")
                onClicked: page.done.close()
            }
        }
    }
}
