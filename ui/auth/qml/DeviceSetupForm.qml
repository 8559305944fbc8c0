import QtQuick
import Velto.DesignSystem
import Velto.Auth

// Setting up a terminal: an activation code, or a manager's e-mail sign-in followed by the pick of
// a branch. The mode starts at the code each time the form is made and lives here while it stays
// on screen; switching modes keeps what was typed. A bound terminal (being reconfigured) and the
// branch pick offer the cancel.
FocusScope {
    id: form
    objectName: "setup-form"
    required property AuthNotifier auth
    property var config: ({})
    property bool showLogo: false
    property bool codeMode: true
    readonly property bool picking: auth.phase === AuthEnums.PickBranch
    readonly property bool inCodeMode: codeMode && !picking
    readonly property bool bound: config && config.branchId !== undefined && String(config.branchId) !== ""

    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    function activate() { auth.activateDevice(codeField.text) }
    function signIn() { auth.authenticateManager(emailField.text, passwordField.text) }

    // The keys go to the shown mode's first field: at the start and at every switch of mode (a
    // hidden field is disabled as well, so it never takes a key). The last mode's error goes.
    function focusShownField() {
        if (inCodeMode) codeField.forceActiveFocus()
        else if (!picking) emailField.forceActiveFocus()
    }
    function switchMode() {
        codeMode = !codeMode
        auth.resetEntry()
        focusShownField()
    }

    implicitHeight: content.implicitHeight
    Component.onCompleted: focusShownField()

    Column {
        id: content
        width: parent.width
        spacing: 16

        VeltoSymbol { visible: form.showLogo; size: 56; anchors.horizontalCenter: parent.horizontalCenter }
        Column {
            width: parent.width
            spacing: 6
            Text {
                objectName: "setup-title"
                width: parent.width
                text: form.picking ? form.t("setup.choose_branch") : form.inCodeMode ? form.t("setup.activate_title") : form.t("setup.title")
                font: VeltoType.h1
                color: Theme.text
                wrapMode: Text.WordWrap
            }
            Text {
                width: parent.width
                text: form.picking ? form.t("setup.choose_branch_desc") : form.inCodeMode ? form.t("setup.activate_desc") : form.t("setup.desc")
                font: VeltoType.body
                color: Theme.textSecondary
                wrapMode: Text.WordWrap
            }
        }

        VeltoCard {
            objectName: "setup-branches"
            visible: form.picking
            width: parent.width
            flush: true
            Repeater {
                model: form.picking ? form.auth.branches : []
                Column {
                    required property var modelData
                    required property int index
                    width: parent ? parent.width : 0
                    VeltoHairline { visible: index > 0; width: parent.width }
                    VeltoListRow {
                        objectName: "setup-branch-" + index
                        width: parent.width
                        variant: "nav"
                        glyph: "tag"
                        title: modelData.name
                        tappable: true
                        onTapped: {
                            Haptics.impact()
                            form.auth.bindBranch(modelData)
                        }
                    }
                }
            }
        }

        // Both modes' fields stay made while the form lives, so switching keeps their text.
        VeltoField {
            id: codeField
            objectName: "setup-code"
            visible: form.inCodeMode
            width: parent.width
            kind: "code"
            hint: form.t("setup.activation_code")
            icon: "lock.open"
            enabled: visible && !form.auth.busy
            submits: true
            onSubmitted: form.activate()
        }
        VeltoField {
            id: emailField
            objectName: "setup-email"
            visible: !form.picking && !form.inCodeMode
            width: parent.width
            kind: "email"
            hint: form.t("setup.email")
            icon: "envelope"
            enabled: visible && !form.auth.busy
            nextFocus: passwordField
        }
        VeltoField {
            id: passwordField
            objectName: "setup-password"
            visible: !form.picking && !form.inCodeMode
            width: parent.width
            kind: "password"
            hint: form.t("setup.password")
            icon: "lock"
            enabled: visible && !form.auth.busy
            submits: true
            onSubmitted: form.signIn()
        }

        NoticeBanner {
            objectName: "setup-error"
            visible: form.auth.error !== undefined
            width: parent.width
            tone: "danger"
            glyph: "exclamationmark.circle"
            text: Texts.revision >= 0 && form.auth.error !== undefined ? Texts.of(form.auth.error) : ""
        }

        VeltoButton {
            objectName: "setup-activate"
            visible: form.inCodeMode
            width: parent.width
            label: form.t("setup.activate")
            icon: "arrow.right.circle"
            busy: form.auth.busy
            onClicked: form.activate()
        }
        VeltoButton {
            objectName: "setup-continue"
            visible: !form.picking && !form.inCodeMode
            width: parent.width
            label: form.t("setup.continue")
            icon: "arrow.right.circle"
            busy: form.auth.busy
            onClicked: form.signIn()
        }
        VeltoButton {
            objectName: "setup-switch-mode"
            anchors.left: parent.left  // the start edge: the right in Arabic
            visible: !form.picking
            variant: "ghost"
            size: "compact"
            label: form.inCodeMode ? form.t("setup.use_manager_login") : form.t("setup.use_code")
            enabled: !form.auth.busy
            onClicked: form.switchMode()
        }
        VeltoButton {
            objectName: "setup-cancel"
            anchors.left: parent.left  // the start edge: the right in Arabic
            visible: form.picking || form.bound
            variant: "ghost"
            label: form.t("setup.cancel")
            onClicked: form.auth.cancelReconfigure()
        }
    }
}
