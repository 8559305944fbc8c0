import QtQuick
import Velto.DesignSystem
import Velto.Settings

// Who is signed in: the avatar (the name's first letter, the presence ring while the terminal is
// online), the name (the own till's teller without a session, else "—") and, under it, the role
// and the branch joined by " · " when either is known.
VeltoCard {
    id: card
    objectName: "profile-card"
    property SettingsNotifier settings: null
    property SyncNotifier sync: null
    readonly property string name: settings && settings.profile.name ? settings.profile.name : ""
    readonly property string shownName: name !== "" ? name : "\u2014"
    readonly property bool online: sync !== null && sync.status !== undefined && sync.status !== null && sync.status.online === true
    readonly property string branch: settings && settings.config.branchName ? settings.config.branchName : ""
    readonly property string detail: {
        const parts = []
        const role = card.roleText(settings ? settings.profile.role || "" : "")
        if (role !== "")
            parts.push(role)
        if (branch !== "")
            parts.push(VeltoFormat.isolate(branch))
        return parts.join(" \u00B7 ")
    }
    // The catalog's name of a known role word; any other word with its underscores as spaces.
    function roleText(word) {
        if (Texts.revision < 0 || word === "")
            return ""
        const known = ["waiter", "teller", "branch_manager", "org_admin", "super_admin", "kitchen"]
        return known.indexOf(word) >= 0 ? Texts.tr("role." + word) : word.split("_").join(" ")
    }
    Row {
        spacing: 12
        VeltoAvatar {
            id: avatar
            objectName: "profile-avatar"
            size: 44
            person: ({ name: card.shownName, initial: card.name !== "" ? card.name.charAt(0).toUpperCase() : "\u2014",
                       online: card.online })
        }
        Column {
            width: parent.width - avatar.width - parent.spacing
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            Text {
                objectName: "profile-name"
                width: parent.width
                text: card.shownName
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                font: VeltoType.title
                color: Theme.text
            }
            Text {
                objectName: "profile-detail"
                width: parent.width
                visible: text !== ""
                text: card.detail
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                maximumLineCount: 1
                font: VeltoType.bodySm
                color: Theme.textMuted
            }
        }
    }
}
