import QtQuick
import Velto.DesignSystem
import Velto.History

// Refunding a sale: the lines to give back (each with a stepper) or an amount, the method, why,
// and the refund. Closes with true once the refund went through. A sale of many lines makes it
// taller than the sheet may grow: it then scrolls, so the refund stays within reach.
Flickable {
    id: sheet
    objectName: "refund-sheet"
    required property RefundForm form
    required property var reasons
    required property string currency
    // The sale's title, its total and what is left to refund (the panel words it).
    property string subtitle
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    readonly property real inner: width - 2 * body.padding

    width: parent ? parent.width : 520
    implicitHeight: body.implicitHeight
    contentWidth: width
    contentHeight: body.implicitHeight
    interactive: contentHeight > height
    boundsBehavior: Flickable.StopAtBounds
    clip: interactive

    Connections {
        target: sheet.form
        function onDone() { Overlays.close(sheet, true) }
    }

    Column {
        id: body
        padding: 20
        spacing: 14
        width: sheet.width

        VeltoHeader {
            objectName: "refund-header"
            width: sheet.inner
            title: sheet.tr("history.refund_sale")
            subtitle: sheet.subtitle
            actions: [
                VeltoHeaderAction {
                    objectName: "refund-close"
                    glyph: "close"
                    label: sheet.tr("common.close")
                    onTapped: Overlays.close(sheet, false)
                }
            ]
        }
        Text {
            width: sheet.inner
            wrapMode: Text.Wrap
            text: sheet.tr("history.refund_teach")
            font: VeltoType.bodySm
            color: Theme.textSecondary
        }
        NoticeBanner {
            objectName: "refund-other-shift"
            width: sheet.inner
            visible: sheet.form.plan !== undefined && sheet.form.plan.otherShift
            tone: "warning"
            text: sheet.tr("history.refund_other_shift")
        }
        VeltoSectionHeader {
            width: sheet.inner
            visible: lines.count > 0
            title: sheet.tr("history.refund_items")
        }
        Text {
            objectName: "refund-items-hint"
            width: sheet.inner
            visible: lines.count > 0
            wrapMode: Text.Wrap
            text: sheet.tr("history.refund_items_hint")
            font: VeltoType.bodySm
            color: Theme.textSecondary
        }
        Repeater {
            id: lines
            model: sheet.form.lines !== undefined ? sheet.form.lines : []
            // The item, its size and how many were bought; muted once none is left to give back.
            VeltoListRow {
                required property var modelData
                readonly property int picked: sheet.form.picks[modelData.orderItemId] ?? 0
                objectName: "refund-line-" + modelData.orderItemId
                width: sheet.inner
                variant: "pick"
                title: [modelData.name].concat(modelData.sizeLabel ? [modelData.sizeLabel.trim()] : [])
                       .concat([VeltoFormat.quantity(modelData.quantity)]).join(" \u00B7 ")
                muted: modelData.refundableQuantity < 1
                selected: picked > 0
                showChevron: false
                trailing: Component {
                    VeltoStepper {
                        objectName: "refund-step-" + modelData.orderItemId
                        value: sheet.form.picks[modelData.orderItemId] ?? 0
                        max: modelData.refundableQuantity
                        enabled: !sheet.form.busy
                        onRequested: (value) => sheet.form.pick(modelData.orderItemId, value)
                    }
                }
            }
        }
        Text {
            width: sheet.inner
            text: sheet.tr("history.refund_amount")
            font: VeltoType.label
            color: Theme.textSecondary
        }
        VeltoAmountField {
            objectName: "refund-amount"
            width: sheet.inner
            value: sheet.form.amountMinor
            currency: sheet.currency
            onAmountValue: (minor) => { if (minor !== undefined && minor !== sheet.form.amountMinor) sheet.form.amountMinor = minor }
        }
        // What the amount is: the whole sale, what is left of it, or what the chosen items paid.
        Text {
            objectName: "refund-amount-basis"
            width: sheet.inner
            visible: sheet.form.amountBasis !== ""
            wrapMode: Text.Wrap
            text: sheet.form.amountBasis !== "" ? sheet.tr(sheet.form.amountBasis) : ""
            font: VeltoType.bodySm
            color: Theme.textSecondary
        }
        Text {
            width: sheet.inner
            text: sheet.tr("history.refund_method")
            font: VeltoType.label
            color: Theme.textSecondary
        }
        Flow {
            width: sheet.inner
            spacing: 8
            Repeater {
                model: sheet.form.plan !== undefined ? sheet.form.plan.choices : []
                VeltoChip {
                    required property var modelData
                    objectName: "refund-method-" + modelData.code
                    label: modelData.label
                    selected: sheet.form.method === modelData.code
                    enabled: !sheet.form.busy
                    onTapped: sheet.form.method = modelData.code
                }
            }
        }
        VeltoSectionHeader {
            objectName: "refund-why-header"
            width: sheet.inner
            title: sheet.tr("history.refund_reason")
        }
        ReasonPicker {
            width: sheet.inner
            form: sheet.form
            reasons: sheet.reasons
            prefix: "refund"
        }
        NoticeBanner {
            objectName: "refund-error"
            width: sheet.inner
            visible: sheet.form.error !== undefined
            tone: "danger"
            text: sheet.form.error !== undefined ? Texts.of(sheet.form.error) : ""
        }
        ActButtons {
            width: sheet.inner
            owner: sheet
            prefix: "refund"
            confirmLabel: sheet.tr("history.refund_confirm")
            confirmGlyph: "receipt"
            busy: sheet.form.busy
            onConfirmed: sheet.form.confirm()
        }
    }
}
