import QtQuick
import Velto.DesignSystem
import Velto.Auth

// The screen of an account that may only use the kitchen display, at the device set-up route: it
// offers only the sign-out; the shell then shows the route the core gives.
AuthSplitScaffold {
    id: screen
    objectName: "kitchen-account-screen"
    required property AuthNotifier auth
    readonly property string branchName: {
        screen.auth.shared
        const config = screen.auth.readDeviceConfig()
        return config.branchName !== undefined ? String(config.branchName) : ""
    }
    brandShare: 0.5
    formWidth: 480
    form: Component {
        Column {
            id: column
            property bool showLogo: false
            function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
            spacing: 24
            VeltoSymbol { visible: column.showLogo; size: 56 }
            Column {
                width: parent.width
                spacing: 12
                Rectangle {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: 56; height: 56; radius: 28
                    color: Theme.primarySoft
                    VeltoIcon { anchors.centerIn: parent; name: "fork.knife"; size: 28; color: Theme.primary }
                }
                Text {
                    width: parent.width
                    text: column.t("kitchen.use_app")
                    font: VeltoType.h2
                    color: Theme.text
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
                Text {
                    width: parent.width
                    text: column.t("kitchen.use_app_desc")
                    font: VeltoType.body
                    color: Theme.textSecondary
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                }
                StatusChip {
                    objectName: "kitchen-branch"
                    visible: screen.branchName.trim() !== ""
                    anchors.horizontalCenter: parent.horizontalCenter
                    tone: "info"
                    glyph: "building.2"
                    label: screen.branchName
                }
            }
            VeltoButton {
                objectName: "kitchen-sign-out"
                width: parent.width
                label: column.t("home.sign_out")
                icon: "rectangle.portrait.and.arrow.right"
                onClicked: screen.auth.signOut()
            }
        }
    }
}
