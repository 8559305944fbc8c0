import QtQuick
import Velto.DesignSystem
import Velto.Auth
import Velto.Frame

// The teller's PIN form on a terminal bound to a branch. It takes the keyboard focus when shown:
// digits type, Backspace deletes, Enter submits once per press (a held Enter submits once); keys
// meant for a text field never reach the PIN.
FocusScope {
    id: form
    objectName: "teller-form"
    required property AuthNotifier auth
    property var config: ({})          // the device configuration (DeviceConfigView)
    required property SharedState shared  // the ready scope's shared state, for the reconfigure panel
    property bool showLogo: false
    // Someone has signed in on this terminal before: "Welcome back", else a plain welcome.
    property bool returning: true
    readonly property bool waiting: auth.pinWaitSeconds > 0
    property int lastFailCount: 0
    // The shake's horizontal offset now (0 at rest).
    readonly property alias shakeOffset: nudge.x
    readonly property string branchLabel: {
        const name = config && config.branchName !== undefined ? String(config.branchName).trim() : ""
        return name !== "" ? name : t("login.branch")
    }

    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    function submit() { auth.signInTeller() }
    function typeDigit(digit) { if (auth.pushDigit(digit)) submit() }
    function inTextInput(item) {
        for (let i = item; i; i = i.parent) {
            if (i instanceof TextInput || i instanceof TextEdit)
                return true
        }
        return false
    }

    implicitHeight: content.implicitHeight + content.spacing + noticeSlot.height
    focus: true
    Component.onCompleted: {
        lastFailCount = auth.failCount
        forceActiveFocus()
        Qt.callLater(() => { if (form.auth) form.auth.tickPinWait() })
    }

    // One key-down or key-repeat event ({key, text, isAutoRepeat}); true when the form took it.
    function handleKey(event) {
        if (inTextInput(Window.activeFocusItem))
            return false
        if (event.key === Qt.Key_Backspace) {
            auth.popDigit()
            return true
        }
        if (event.key === Qt.Key_Return || event.key === Qt.Key_Enter) {
            // A held Enter repeats: only the press submits.
            if (!event.isAutoRepeat)
                submit()
            return true
        }
        if (event.text.length === 1 && "0123456789".indexOf(event.text) >= 0) {
            typeDigit(event.text)
            return true
        }
        return false
    }
    Keys.onPressed: event => { event.accepted = handleKey(event) }

    Connections {
        target: form.auth
        function onChanged() {
            if (form.auth.failCount > form.lastFailCount) {
                Haptics.warning()
                shake.restart()
            }
            form.lastFailCount = form.auth.failCount
        }
    }

    SequentialAnimation {
        id: shake
        NumberAnimation { target: nudge; property: "x"; from: 0; to: -8; duration: 60 }
        NumberAnimation { target: nudge; property: "x"; to: 8; duration: 60 }
        NumberAnimation { target: nudge; property: "x"; to: -6; duration: 60 }
        NumberAnimation { target: nudge; property: "x"; to: 6; duration: 60 }
        NumberAnimation { target: nudge; property: "x"; to: 0; duration: 60 }
    }

    Column {
        id: content
        width: parent.width
        spacing: 16
        transform: Translate { id: nudge; objectName: "teller-shake" }

        VeltoSymbol { visible: form.showLogo; size: 56 }
        Column {
            width: parent.width
            spacing: 6
            Text {
                width: parent.width
                objectName: "teller-greeting"
                text: form.t(form.returning ? "login.welcome_back" : "login.welcome")
                font: VeltoType.h1
                color: Theme.text
                wrapMode: Text.WordWrap
            }
            Text {
                width: parent.width
                text: form.t("login.subtitle")
                font: VeltoType.body
                color: Theme.textSecondary
                wrapMode: Text.WordWrap
            }
        }
        // At the start edge: the left, or the right in Arabic (a column does not mirror by itself).
        Column {
            width: parent.width
            spacing: 8
            StatusChip {
                objectName: "teller-branch"
                anchors.left: parent.left
                tone: "accent"
                glyph: "building.2"
                label: form.branchLabel
            }
            VeltoButton {
                objectName: "teller-reconfigure"
                anchors.left: parent.left
                variant: "ghost"
                size: "compact"
                label: form.t("login.reconfigure")
                enabled: !form.auth.busy
                onClicked: AuthSheets.showReconfigureSheet(form, form.shared)
            }
        }
        PinPad {
            anchors.horizontalCenter: parent.horizontalCenter
            pinLength: form.auth.pinLength
            enabled: !form.waiting && !form.auth.busy
            onDigit: d => form.typeDigit(d)
            onDeleted: form.auth.popDigit()
        }
        VeltoButton {
            objectName: "teller-sign-in"
            width: parent.width
            label: form.t("login.sign_in")
            icon: "arrow.right.circle"
            busy: form.auth.busy
            enabled: !form.waiting
            onClicked: form.submit()
        }
        Text {
            width: parent.width
            text: form.t("login.pin_hint")
            font: VeltoType.bodySm
            color: Theme.textMuted
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
    }

    // The PIN wait or the error, under the form in a place kept for it: a message that comes or
    // goes moves none of the keys, nor "Sign in", under the finger (a longer one runs on below).
    Item {
        id: noticeSlot
        objectName: "teller-notice-slot"
        y: content.height + content.spacing
        width: parent.width
        height: 64
        // Each made while it shows: the pad's start makes neither.
        Loader {
            width: parent.width
            active: form.waiting
            visible: active
            sourceComponent: NoticeBanner {
                objectName: "teller-wait"
                tone: "warning"
                glyph: "clock"
                text: form.t("login.pin_wait").replace("{seconds}", String(form.auth.pinWaitSeconds))
            }
        }
        Loader {
            width: parent.width
            active: !form.waiting && form.auth.error !== undefined
            visible: active
            sourceComponent: NoticeBanner {
                objectName: "teller-error"
                tone: "danger"
                glyph: "exclamationmark.circle"
                text: Texts.revision >= 0 && form.auth.error !== undefined ? Texts.of(form.auth.error) : ""
            }
        }
    }
}
