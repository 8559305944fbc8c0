import QtQuick
import Velto.DesignSystem
import Velto.Auth

// The signed-in person confirms their PIN after the core paused the session. Closes with
// AuthEnums.Resumed once the PIN is accepted, with AuthEnums.SwitchTeller from the link (even
// while a sign-in runs), and with none from the close button.
Column {
    id: sheet
    objectName: "reauth-sheet"
    property AuthNotifier auth: AuthSheets.auth
    property int lastFailCount: 0
    readonly property string displayName: {
        auth.shared
        return auth.signedInName()
    }

    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    function submit() { auth.reauthenticateNow() }
    function typeDigit(digit) { if (auth.pushDigit(digit)) submit() }

    padding: 20
    spacing: 16
    Component.onCompleted: lastFailCount = auth.failCount

    Connections {
        target: sheet.auth
        function onChanged() {
            if (sheet.auth.failCount > sheet.lastFailCount)
                Haptics.warning()
            sheet.lastFailCount = sheet.auth.failCount
        }
        function onReauthFinished(ok) { if (ok) Overlays.close(sheet, AuthEnums.Resumed) }
    }

    Row {
        width: parent.width - 2 * sheet.padding
        spacing: 12
        Rectangle {
            width: 44; height: 44; radius: 12
            color: Theme.primarySoft
            VeltoIcon { anchors.centerIn: parent; name: "lock.circle"; size: 24; color: Theme.primary }
        }
        Column {
            width: parent.width - 44 - 44 - 24
            spacing: 2
            Text { width: parent.width; text: sheet.t("chrome.reauth_title"); font: VeltoType.h3; color: Theme.text; elide: Text.ElideRight }
            Text {
                width: parent.width
                text: sheet.t("chrome.reauth_body")
                font: VeltoType.bodySm
                color: Theme.textSecondary
                wrapMode: Text.WordWrap
                maximumLineCount: 2
                elide: Text.ElideRight
            }
        }
        VeltoButton {
            objectName: "reauth-close"
            variant: "ghost"
            size: "tool"
            icon: "xmark"
            onClicked: Overlays.close(sheet, undefined)
        }
    }
    VeltoHairline { width: parent.width - 2 * sheet.padding }
    StatusChip {
        objectName: "reauth-as"
        // At the start edge: the left, or the right in Arabic (a column does not mirror by itself).
        anchors.left: parent.left
        anchors.leftMargin: sheet.padding
        tone: "accent"
        glyph: "person.crop.circle.badge.clock"
        label: sheet.t("chrome.reauth_as") + " " + sheet.displayName
    }
    PinPad {
        anchors.horizontalCenter: parent.horizontalCenter
        pinLength: sheet.auth.pinLength
        onDigit: d => sheet.typeDigit(d)
        onDeleted: sheet.auth.popDigit()
    }
    VeltoButton {
        objectName: "reauth-sign-in"
        width: parent.width - 2 * sheet.padding
        label: sheet.t("login.sign_in")
        icon: "arrow.right.circle"
        busy: sheet.auth.busy
        onClicked: sheet.submit()
    }
    // The refusal below "Sign in", in a place kept for it: neither the pad nor the button moves when
    // it comes or goes (a message longer than two lines grows the place).
    Item {
        objectName: "reauth-error-slot"
        width: parent.width - 2 * sheet.padding
        height: Math.max(64, reauthError.visible ? reauthError.implicitHeight : 0)
        NoticeBanner {
            id: reauthError
            objectName: "reauth-error"
            visible: sheet.auth.error !== undefined
            width: parent.width
            tone: "danger"
            glyph: "exclamationmark.circle"
            text: Texts.revision >= 0 && sheet.auth.error !== undefined ? Texts.of(sheet.auth.error) : ""
        }
    }
    VeltoButton {
        objectName: "reauth-switch"
        anchors.horizontalCenter: parent.horizontalCenter
        variant: "ghost"
        size: "compact"
        label: sheet.t("chrome.reauth_switch")
        onClicked: Overlays.close(sheet, AuthEnums.SwitchTeller)
    }
}
