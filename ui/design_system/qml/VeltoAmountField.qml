import QtQuick
import QtQuick.Templates as T
import Velto.DesignSystem

// A large money entry: what is typed becomes an amount in minor units (exactly, half away from zero).
// `amountValue` reports the amount or undefined when nothing is typed; `amountChanged` the amount or 0.
FocusScope {
    id: root
    property var value: undefined
    property string currency
    property var lastEmitted: value
    readonly property bool focused: input.activeFocus
    readonly property alias input: input
    signal amountValue(var minor)
    signal amountChanged(real minor)
    signal submitted(real minor)

    implicitHeight: 72
    implicitWidth: 320

    Component.onCompleted: input.text = Controls.minorToText(value)
    onValueChanged: {
        if (value === lastEmitted)
            return  // the field's own report coming back: keep what was typed and the caret
        lastEmitted = value
        input.text = Controls.minorToText(value)
    }

    FieldBox {
        anchors.fill: parent
        radius: 14
        focused: root.focused
        TapHandler { onTapped: input.forceActiveFocus() }
        Row {
            anchors.fill: parent
            anchors.leftMargin: 20
            anchors.rightMargin: 20
            spacing: 12
            Text {
                id: currencyText
                anchors.verticalCenter: parent.verticalCenter
                text: VeltoFormat.currencyLabel(root.currency, VeltoLocale.code)
                textFormat: Text.PlainText
                font: VeltoType.title
                color: Theme.textMuted
            }
            T.TextField {
                id: input
                objectName: "amount-input"
                anchors.verticalCenter: parent.verticalCenter
                height: parent.height
                verticalAlignment: TextInput.AlignVCenter
                width: parent.width - currencyText.width - 12
                focus: true
                font: VeltoType.with(VeltoType.moneyDisplay, 28)
                color: Theme.text
                selectionColor: Theme.primarySoft
                inputMethodHints: Controls.inputHints("decimal")
                LayoutMirroring.enabled: false
                horizontalAlignment: TextInput.AlignLeft
                cursorDelegate: Rectangle { width: 2; color: Theme.primary; visible: input.cursorVisible }
                Text {
                    anchors.fill: parent
                    verticalAlignment: Text.AlignVCenter
                    visible: input.text === ""
                    text: "0.00"
                    textFormat: Text.PlainText
                    font: input.font
                    color: Theme.textMuted
                }
                onTextEdited: {
                    const r = Controls.filter("decimal", text, cursorPosition)
                    if (r.changed) {
                        text = r.text
                        cursorPosition = r.caret
                    }
                    const minor = Controls.amountTextToMinor(text)
                    root.lastEmitted = minor
                    root.amountValue(minor)
                    root.amountChanged(minor === undefined ? 0 : minor)
                }
                onAccepted: root.submitted(Controls.textToMinor(text))
                onActiveFocusChanged: activeFocus ? KeyboardDone.set(input) : KeyboardDone.release(input)
                Component.onDestruction: KeyboardDone.release(input)
            }
        }
    }
}
