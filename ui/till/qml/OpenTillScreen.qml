import QtQuick
import Velto.DesignSystem
import Velto.Till
import Velto.Frame

// The open-till form of a teller without an own till here: the notices (the own till open on
// another device, bills left open, the till-open sync), the float with the last close's count
// prefilled, a reason when it differs, a refusal, and the open button; the host's extra items
// below. The reason and the refusal have places of their own: nothing moves the buttons under the
// finger. Once the shell holds an own till it shows nothing.
Column {
    id: form
    objectName: "open-till"
    required property SharedState shared
    property var shell: null
    property TillSyncNotifier sync: null
    property string currency: ""
    // The host's items under the form (the till tab's banner, waste row, drawers).
    default property alias extra: extraColumn.data
    readonly property bool hasOwnTill: shell !== null && shell.hasOwnOpenTill
    readonly property alias model: opening
    spacing: 24
    visible: !hasOwnTill

    OpenTillNotifier { id: opening; shared: form.shared; shell: form.shell }
    // The own till went (closed here, or force-closed elsewhere): the form is a new opening, with the
    // last close's count, not what was typed for the one before.
    onHasOwnTillChanged: {
        if (hasOwnTill)
            return
        if (reason.item)
            reason.item.text = ""
        opening.restart()
    }

    readonly property var lock: shell !== null && shell.tillLock !== undefined ? shell.tillLock : undefined
    readonly property bool locked: shell !== null && shell.tillLocked
    // Locked for a person who may not open a till here: only the switch of teller is offered.
    readonly property bool mayOpen: !locked || shell.canOpenHere

    // The notices are made the first time they show: most starts show none of them.
    VeltoKeptPart {
        width: parent.width
        wanted: form.locked
        sourceComponent: TillLockNotice {
            objectName: "open-till-lock"
            lock: form.lock
        }
    }

    Column {
        width: parent.width
        spacing: 12
        // The panel and the strip are made while they show.
        Loader { width: parent.width; active: opening.elsewhere !== undefined; visible: active; sourceComponent: TillElsewherePanel {
            objectName: "open-till-elsewhere"
            elsewhere: opening.elsewhere
            canForceClose: opening.canForceClose
            busy: opening.forceClosing
            stamp: at => opening.stamp(at)
            onForceClose: reason => opening.forceCloseElsewhere(reason)
        } }
        VeltoKeptPart {
            width: parent.width
            wanted: opening.notice !== undefined && opening.notice !== null && opening.notice.openBillsCount > 0
            sourceComponent: OpenBillsNoticeBanner {
                objectName: "open-till-open-bills"
                notice: opening.notice
                stamp: at => opening.stamp(at)
            }
        }
        Loader {
            width: parent.width; active: form.sync !== null && form.sync.hasStatus; visible: active
            sourceComponent: TillSyncStrip { sync: form.sync; inHeader: false }
        }
    }

    Column {
        objectName: "open-till-form"
        width: parent.width
        spacing: 12
        visible: form.mayOpen
        VeltoSectionHeader { width: parent.width; title: Texts.revision >= 0 ? Texts.tr("till.opening_cash") : "" }
        VeltoCard {
            width: parent.width
            spacing: 12
            VeltoAmountField {
                id: amount
                objectName: "open-till-amount"
                width: parent.width
                value: opening.openingMinor
                currency: form.currency !== "" ? form.currency : opening.currency
                onAmountValue: (minor) => opening.set_amount(minor === undefined || minor === null ? 0 : minor)
            }
            Loader { width: parent.width; active: opening.suggestedMinor > 0; visible: active; sourceComponent: VeltoSummaryLine {
                objectName: "open-till-suggested"
                label: Texts.revision >= 0 ? Texts.tr("till.suggested_from_close") : ""
                amount: opening.suggestedMinor
                currency: form.currency !== "" ? form.currency : opening.currency
                tone: "accent"
            } }
            // The reason's place is kept wherever one can be asked (a last close's count the float
            // can differ from): the field coming and going as the float is typed moves nothing
            // below it. Made with its place; shown while a reason is asked.
            Item {
                objectName: "open-till-reason-place"
                width: parent.width
                visible: opening.suggestedMinor > 0
                height: reason.implicitHeight
                VeltoKeptPart {
                    id: reason
                    // What the field holds, kept while it hides again.
                    readonly property string text: item ? item.text : ""
                    width: parent.width
                    kept: opening.suggestedMinor > 0
                    wanted: opening.reasonRequired
                    sourceComponent: VeltoField {
                        objectName: "open-till-reason"
                        kind: "note"
                        glyph: "alertCircle"
                        hint: Texts.revision >= 0 ? Texts.tr("till.opening_reason_label") : ""
                    }
                }
            }
            // As tall as the longer of the two hints at this width, so the change of hint moves
            // nothing below it either.
            Item {
                width: parent.width
                height: Math.max(hint.implicitHeight, otherHint.implicitHeight)
                Text {
                    id: hint
                    width: parent.width
                    wrapMode: Text.Wrap
                    font: VeltoType.bodySm
                    color: Theme.textMuted
                    text: Texts.revision >= 0 ? Texts.tr(opening.reasonRequired ? "till.opening_reason_hint" : "till.opening_hint") : ""
                }
                Text {
                    id: otherHint
                    visible: false
                    width: parent.width
                    wrapMode: Text.Wrap
                    font: VeltoType.bodySm
                    text: Texts.revision >= 0 && opening.suggestedMinor > 0
                          ? Texts.tr(opening.reasonRequired ? "till.opening_hint" : "till.opening_reason_hint") : ""
                }
            }
            // A refusal above "Open till", where the person who tapped it looks, in a place kept for
            // it as tall as the missing reason's at this width: neither button moves when it comes or
            // goes (a longer refusal grows the place).
            Item {
                objectName: "open-till-error-slot"
                width: parent.width
                height: Math.max(keptFor.implicitHeight, refusal.item ? refusal.implicitHeight : 0)
                NoticeBanner {
                    id: keptFor
                    visible: false
                    width: parent.width
                    glyph: "alertCircle"
                    text: Texts.revision >= 0 ? Texts.tr("till.opening_reason_required") : ""
                }
                Loader { id: refusal; width: parent.width; active: opening.error !== undefined; visible: active; sourceComponent: NoticeBanner {
                    objectName: "open-till-error"
                    tone: "danger"
                    glyph: "alertCircle"
                    text: Texts.revision >= 0 && opening.error !== undefined ? Texts.of(opening.error) : ""
                } }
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
            VeltoButton {
                objectName: "open-till-switch"
                width: parent.width
                variant: "ghost"
                label: Texts.revision >= 0 ? Texts.tr("till.switch_teller") : ""
                onClicked: opening.signOut()
            }
        }
    }

    Loader { width: parent.width; active: !form.mayOpen; visible: active; sourceComponent: VeltoCard {
        objectName: "open-till-switch-only"
        VeltoButton {
            objectName: "open-till-switch-only-button"
            glyph: "signOut"
            label: Texts.revision >= 0 ? Texts.tr("till.switch_teller") : ""
            onClicked: opening.signOut()
        }
    } }

    Column {
        id: extraColumn
        width: parent.width
        spacing: 24
    }
}
