import QtQuick
import Velto.DesignSystem

// The teller's person sheet: who is signed in and in which role, the language, settings and
// sign-out (disabled, with its hint, while this terminal has the user's own open till).
Item {
    id: root
    property var person: ({ name: "", initial: "·", online: false })
    property string role
    property bool signOutBlocked: false
    property string locale: "en"
    signal settingsChosen()
    signal signOutChosen()
    signal languageChosen(string code)

    // "role." and the role, only when the catalog has a text for it.
    readonly property string roleText: {
        if (Texts.revision < 0 || role === "")
            return ""
        const key = "role." + role
        const text = Texts.tr(key)
        return text !== key ? text : ""
    }
    implicitWidth: 480
    implicitHeight: column.implicitHeight + 48

    Column {
        id: column
        x: 24; y: 24
        width: root.width - 48
        spacing: 16
        Row {
            width: parent.width
            spacing: 12
            VeltoAvatar {
                id: avatar
                objectName: "person-avatar"
                size: 40
                person: root.person
            }
            Column {
                width: parent.width - avatar.width - 12
                anchors.verticalCenter: parent.verticalCenter
                Text {
                    objectName: "person-name"
                    width: parent.width
                    text: root.person.name
                    textFormat: Text.PlainText
                    // Start-aligned in both directions (mirrored in Arabic), whatever the name's script.
                    horizontalAlignment: Text.AlignLeft
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: VeltoType.title
                    color: Theme.text
                }
                Text {
                    objectName: "person-role"
                    visible: root.roleText !== ""
                    width: parent.width
                    text: root.roleText
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    font: VeltoType.bodySm
                    color: Theme.textSecondary
                }
            }
        }
        VeltoSectionHeader {
            width: parent.width
            title: Texts.revision >= 0 ? Texts.tr("settings.language") : ""
        }
        VeltoLanguagePicker {
            objectName: "person-language"
            width: parent.width
            code: root.locale
            onChosen: (code) => root.languageChosen(code)
        }
        VeltoCard {
            width: parent.width
            VeltoListRow {
                objectName: "person-settings"
                width: parent.width
                glyph: "settings"
                tappable: true
                title: Texts.revision >= 0 ? Texts.tr("settings.title") : ""
                onTapped: root.settingsChosen()
            }
        }
        VeltoButton {
            objectName: "person-sign-out"
            width: parent.width
            variant: "danger"
            glyph: "signOut"
            label: Texts.revision >= 0 ? Texts.tr("settings.sign_out") : ""
            enabled: !root.signOutBlocked
            onClicked: root.signOutChosen()
        }
        Text {
            objectName: "person-sign-out-hint"
            visible: root.signOutBlocked
            width: parent.width
            text: Texts.revision >= 0 ? Texts.tr("settings.sign_out_shift_open") : ""
            textFormat: Text.PlainText
            horizontalAlignment: Text.AlignLeft
            wrapMode: Text.WordWrap
            font: VeltoType.bodySm
            color: Theme.textSecondary
        }
    }
}
