import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// A loyalty card read by the barcode scanner (keys into a hidden field that keeps the focus) or a
// phone number typed in phone mode, over one LoyaltyCaptureController whose owner binds what it hands off.
Column {
    id: view
    objectName: "loyalty-capture"
    required property LoyaltyCaptureController capture
    // The owner's error (a UiText) or undefined.
    property var error: undefined
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }

    spacing: 12
    width: parent ? parent.width : 500

    Connections {
        target: view.capture
        function onClearScanner() { scanner.text = "" }
        function onRefocus() { scanner.forceActiveFocus() }
        function onChanged() {
            Qt.callLater(() => {
                if (view.capture.phoneMode) phone.input.forceActiveFocus()
                else scanner.forceActiveFocus()
            })
        }
    }
    Component.onCompleted: Qt.callLater(() => scanner.forceActiveFocus())

    Text {
        width: view.width; wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        text: view.tr(view.capture.phoneMode ? "loyalty.phone_hint" : "loyalty.scan_hint")
        font: VeltoType.bodySm; color: Theme.textMuted
    }
    Rectangle {
        objectName: "loyalty-scanner-box"
        visible: !view.capture.phoneMode
        width: view.width; height: 120; radius: 12
        color: Theme.surfaceMuted; border.width: 1; border.color: Theme.hairline
        Column {
            anchors.centerIn: parent
            spacing: 8
            VeltoIcon { anchors.horizontalCenter: parent.horizontalCenter; name: "qr"; size: 32; color: Theme.textSecondary }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: view.tr("loyalty.scanner_ready"); font: VeltoType.body; color: Theme.text
            }
        }
        // The scanner's keys land here: no height, invisible, no cursor, no keyboard.
        TextInput {
            id: scanner
            objectName: "loyalty-scanner"
            width: 1; height: 0; opacity: 0
            cursorVisible: false
            selectByMouse: false
            inputMethodHints: Qt.ImhHiddenText | Qt.ImhNoPredictiveText | Qt.ImhSensitiveData
            onTextEdited: view.capture.scannerChanged(text)
            onAccepted: view.capture.scannerSubmitted(text)
        }
    }
    Column {
        visible: view.capture.phoneMode
        width: view.width
        spacing: 12
        VeltoField {
            id: phone
            objectName: "loyalty-phone"
            width: view.width
            kind: "phone"
            icon: "phone.fill"
            hint: view.tr("loyalty.phone_placeholder")
            Accessible.name: view.tr("loyalty.phone_label")
            submits: true
            onSubmitted: view.capture.lookUpPhone(phone.text)
        }
        VeltoButton {
            objectName: "loyalty-look-up"
            width: view.width
            label: view.tr("loyalty.look_up")
            enabled: !view.capture.busy
            onClicked: view.capture.lookUpPhone(phone.text)
        }
    }
    VeltoSpinner {
        anchors.horizontalCenter: parent.horizontalCenter
        visible: view.capture.busy || view.capture.handing
    }
    Text {
        objectName: "loyalty-error"
        width: view.width; wrapMode: Text.Wrap
        horizontalAlignment: Text.AlignHCenter
        visible: view.error !== undefined
        text: view.error !== undefined && Texts.revision >= 0 ? Texts.of(view.error) : ""
        font: VeltoType.bodySm; color: Theme.danger
    }
    VeltoButton {
        objectName: "loyalty-switch"
        anchors.horizontalCenter: parent.horizontalCenter
        variant: "ghost"
        size: "compact"
        label: view.tr(view.capture.phoneMode ? "loyalty.scan_card_instead" : "loyalty.use_phone")
        onClicked: view.capture.toggleMode()
    }
}
