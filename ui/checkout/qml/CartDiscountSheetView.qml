import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// The cart's discount: a preset (applied at once by its chip), a typed amount or a typed
// percentage, over one CartDiscountSheet that has opened. A manager's approval opens over it when
// the core asks for one. Closes with true once a discount was applied or cleared.
Column {
    id: view
    objectName: "discount-sheet"
    required property CartDiscountSheet sheet
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    readonly property real inner: width - 2 * padding
    readonly property bool offered: sheet.kinds.length > 0

    padding: 20
    spacing: 14
    width: parent ? parent.width : 540

    Connections {
        target: view.sheet
        function onFinished(changed) { Overlays.close(view, changed) }
        function onApprovalAsked(prompt) {
            view.prompt = prompt
            Overlays.showVeltoSheet(view, approvalC, { size: "hug", maxWidth: 420 })
        }
    }
    property ApprovalPrompt prompt: null
    Component {
        id: approvalC
        ApprovalSheet { prompt: view.prompt }
    }

    Text {
        width: view.inner; wrapMode: Text.Wrap
        text: view.tr("order.discount"); font: VeltoType.h3; color: Theme.text
    }
    Text {
        objectName: "discount-approved-by"
        width: view.inner; wrapMode: Text.Wrap
        visible: view.sheet.approverName !== ""
        text: view.tr("approval.approved_by").replace("{name}", VeltoFormat.isolate(view.sheet.approverName))
        font: VeltoType.bodySm; color: Theme.textMuted
    }
    Flow {
        objectName: "discount-kinds"
        width: view.inner
        spacing: 8
        visible: view.sheet.kinds.length >= 2
        Repeater {
            model: view.sheet.kinds
            VeltoChip {
                objectName: "discount-kind-" + modelData
                label: view.tr("discount." + modelData)
                selected: view.sheet.kind === modelData
                onTapped: view.sheet.setKind(modelData)
            }
        }
    }
    Flow {
        objectName: "discount-presets"
        width: view.inner
        spacing: 8
        visible: view.offered && view.sheet.kind === "preset"
        Repeater {
            model: view.sheet.presets
            VeltoChip {
                objectName: "discount-preset-" + modelData.id
                label: modelData.label
                selected: modelData.selected
                enabled: !view.sheet.busy
                onTapped: view.sheet.apply(modelData.id)
            }
        }
    }
    VeltoAmountField {
        id: amount
        objectName: "discount-amount"
        visible: view.offered && view.sheet.kind === "manual_amount"
        width: view.inner
        height: 56
        currency: view.sheet.currency
        value: view.sheet.amountMinor > 0 ? view.sheet.amountMinor : undefined
        enabled: !view.sheet.busy
        onAmountValue: (minor) => view.sheet.setAmount(minor === undefined ? 0 : minor)
        onSubmitted: view.sheet.apply()
        onVisibleChanged: if (visible) Qt.callLater(() => amount.input.forceActiveFocus())
    }
    VeltoField {
        id: percent
        objectName: "discount-percent"
        visible: view.offered && view.sheet.kind === "manual_percent"
        width: view.inner
        kind: "decimal"
        glyph: "percent"
        hint: view.tr("discount.percent_hint")
        text: view.sheet.startPercent
        submits: true
        enabled: !view.sheet.busy
        onTextChanged: view.sheet.setPercentText(text)
        onSubmitted: view.sheet.apply()
        onVisibleChanged: if (visible) Qt.callLater(() => percent.input.forceActiveFocus())
    }
    Text {
        objectName: "discount-none-allowed"
        width: view.inner; wrapMode: Text.Wrap
        visible: !view.offered
        text: view.tr("discount.none_allowed"); font: VeltoType.body; color: Theme.textMuted
    }
    NoticeBanner {
        objectName: "discount-error"
        width: view.inner
        visible: view.sheet.error !== undefined
        tone: "danger"
        glyph: "exclamationmark.circle"
        text: view.sheet.error !== undefined && Texts.revision >= 0 ? Texts.of(view.sheet.error) : ""
    }
    VeltoButton {
        objectName: "discount-apply"
        width: view.inner
        visible: view.offered && view.sheet.kind !== "preset"
        label: view.tr("discount.apply")
        icon: "checkmark.circle"
        busy: view.sheet.busy
        onClicked: view.sheet.apply()
    }
    VeltoButton {
        objectName: "discount-clear"
        width: view.inner
        visible: view.sheet.hasDiscount
        variant: "ghost"
        label: view.tr("order.no_discount")
        onClicked: view.sheet.clear()
    }
}
