import QtQuick
import Velto.DesignSystem
import Velto.Till

// The open-till form of a teller without an own till here: the notices (the own till open on
// another device, bills left open, the till-open sync), the float with the last close's count
// prefilled, a reason when it differs, and the open button; the host's extra items below. Once the
// shell holds an own till it shows nothing.
Column {
    id: form
    objectName: "open-till"
    property var shared: null
    property var shell: null
    property TillSyncModel sync: null
    property string currency: ""
    // The host's items under the form (the till tab's banner, waste row, drawers).
    default property alias extra: extraColumn.data
    readonly property bool hasOwnTill: shell !== null && shell.hasOwnOpenTill
    readonly property alias model: opening
    spacing: 24
    visible: !hasOwnTill

    OpenTillModel { id: opening; shared: form.shared; shell: form.shell }

    Column {
        width: parent.width
        spacing: 12
        NoticeBanner {
            objectName: "open-till-lock"
            width: parent.width
            visible: form.shell !== null && form.shell.tillLocked
            tone: "warning"
            glyph: "lock"
            text: Texts.revision >= 0 ? Texts.tr("till.lock_title") : ""
        }
        Column {
            objectName: "open-till-elsewhere"
            width: parent.width
            spacing: 8
            visible: opening.elsewhere !== undefined
            NoticeBanner {
                width: parent.width
                tone: "warning"
                glyph: "alertTriangle"
                text: Texts.revision >= 0 && opening.elsewhere !== undefined
                      ? Texts.tr("till.open_elsewhere_title") + "\n" + Texts.tr("till.open_elsewhere_body").replace(
                            "{device}", "\u2066" + (opening.elsewhere.deviceLabel || opening.elsewhere.deviceCode || "") + "\u2069")
                      : ""
            }
            VeltoButton {
                objectName: "open-till-force-close"
                visible: opening.canForceClose
                variant: "danger"
                size: "compact"
                glyph: "lock"
                busy: opening.forceClosing
                label: Texts.revision >= 0 ? Texts.tr("till.force_close_elsewhere") : ""
                onClicked: {
                    const answer = Overlays.showVeltoConfirm(form, Texts.tr("common.cancel"),
                        Texts.tr("till.force_close_elsewhere"), Texts.tr("till.force_close_elsewhere"),
                        Texts.tr("till.lock_elsewhere_body"))
                    if (answer)
                        answer.answered.connect(ok => { if (ok === true) opening.forceCloseElsewhere(Texts.tr("till.force_close_elsewhere")) })
                }
            }
        }
        NoticeBanner {
            objectName: "open-till-open-bills"
            width: parent.width
            visible: opening.notice !== undefined && opening.notice.openBillsCount > 0
            tone: "info"
            glyph: "receipt"
            text: Texts.revision >= 0 && visible
                  ? Texts.tr("till.open_bills_notice").replace("{count}", "\u2066" + opening.notice.openBillsCount + "\u2069")
                        .replace("{since}", "\u2068" + (opening.notice.since || "\u2014") + "\u2069")
                  : ""
        }
        TillSyncStrip { width: parent.width; sync: form.sync; inHeader: false }
    }

    Column {
        objectName: "open-till-form"
        width: parent.width
        spacing: 12
        visible: form.shell === null || !form.shell.tillLocked || form.shell.canOpenHere
        VeltoSectionHeader { width: parent.width; title: Texts.revision >= 0 ? Texts.tr("till.opening_cash") : "" }
        VeltoCard {
            width: parent.width
            spacing: 12
            VeltoAmountField {
                id: amount
                objectName: "open-till-amount"
                width: parent.width
                value: opening.openingMinor
                currency: form.currency
                onAmountValue: (minor) => opening.set_amount(minor === undefined || minor === null ? 0 : minor)
            }
            VeltoSummaryLine {
                objectName: "open-till-suggested"
                width: parent.width
                visible: opening.suggestedMinor > 0
                label: Texts.revision >= 0 ? Texts.tr("till.suggested_from_close") : ""
                amount: opening.suggestedMinor
                currency: form.currency
                tone: "accent"
            }
            VeltoField {
                id: reason
                objectName: "open-till-reason"
                width: parent.width
                visible: opening.reasonRequired
                kind: "note"
                glyph: "alertCircle"
                hint: Texts.revision >= 0 ? Texts.tr("till.opening_reason_label") : ""
            }
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                font: VeltoType.bodySm
                color: Theme.textMuted
                text: Texts.revision >= 0 ? Texts.tr(opening.reasonRequired ? "till.opening_reason_hint" : "till.opening_hint") : ""
            }
            NoticeBanner {
                objectName: "open-till-error"
                width: parent.width
                visible: opening.error !== undefined
                tone: "danger"
                glyph: "alertCircle"
                text: Texts.revision >= 0 && opening.error !== undefined ? Texts.of(opening.error) : ""
            }
            VeltoButton {
                objectName: "open-till-button"
                width: parent.width
                glyph: "lock"
                busy: opening.busy
                enabled: opening.elsewhere === undefined
                label: Texts.revision >= 0 ? Texts.tr("till.open_button") : ""
                onClicked: opening.submit(reason.text)
            }
        }
    }

    Column {
        id: extraColumn
        width: parent.width
        spacing: 24
    }
}
