import QtQuick
import Velto.DesignSystem

// The preference column of the Settings tab (`kind` "settings", teller) or the Me tab ("me",
// waiter): notices, the settings screens' blocks, and the sign-out button. The blocks and whether
// the user's own till is open come from the settings screens; a tap on sign-out is handed to them
// (`signOutChosen`: they ask first, with their one confirmation, then sign out).
// Sign-out is disabled, with the reason under it, exactly while the own till is open.
Column {
    id: root
    property string kind: "settings"
    property string error
    property string writeError
    property Component profileCard
    property Component sellLayout
    property Component appearance
    property Component deviceRows
    property bool ownTillOpen: false
    readonly property bool settings: kind === "settings"
    readonly property string shiftOpenText: Texts.revision >= 0 ? Texts.tr("settings.sign_out_shift_open") : ""
    signal clearWriteError()
    signal signOutChosen()
    spacing: 24

    NoticeBanner {
        objectName: "preferences-error"
        visible: root.error !== ""
        width: parent.width
        tone: "warning"
        glyph: "exclamationmark.circle"
        text: root.error
    }
    NoticeBanner {
        objectName: "preferences-write-error"
        visible: root.settings && root.writeError !== ""
        width: parent.width
        tone: "danger"
        glyph: "exclamationmark.triangle"
        text: root.writeError
        tappable: true
        onTapped: root.clearWriteError()
    }
    Loader { width: parent.width; active: root.settings && !!root.profileCard; visible: active; sourceComponent: root.profileCard }
    Loader { width: parent.width; active: !!root.sellLayout; visible: active; sourceComponent: root.sellLayout }
    Loader { width: parent.width; active: !!root.appearance; visible: active; sourceComponent: root.appearance }
    Column {
        visible: root.settings
        width: parent.width
        spacing: 12
        VeltoSectionHeader { width: parent.width; title: Texts.revision >= 0 ? Texts.tr("settings.this_device") : "" }
        Loader { width: parent.width; active: root.settings && !!root.deviceRows; sourceComponent: root.deviceRows }
    }
    Column {
        width: parent.width
        spacing: 8
        VeltoButton {
            objectName: "sign-out"
            width: parent.width
            variant: root.settings ? "danger" : "secondary"
            size: "regular"
            glyph: "signOut"
            label: Texts.revision >= 0 ? Texts.tr("settings.sign_out") : ""
            enabled: !root.ownTillOpen
            hint: root.ownTillOpen ? root.shiftOpenText : ""
            onClicked: root.signOutChosen()
        }
        Text {
            objectName: "sign-out-reason"
            visible: root.ownTillOpen
            width: parent.width
            text: root.shiftOpenText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: root.settings ? Text.AlignHCenter : Text.AlignLeft
            font: VeltoType.bodySm
            color: Theme.textSecondary
        }
    }
}
