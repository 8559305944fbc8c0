import QtQuick
import Velto.DesignSystem
import Velto.Settings

// The device sheet: this terminal's short code (written when editing ends; a blank one is not),
// its LAN hub, and the live state of the LAN peer service, read again every 3 s while it is open
// (the notifier's ticks on the frame's timers, stopped when the sheet goes).
SheetFrame {
    id: root
    objectName: "device-sheet"
    title: Texts.revision >= 0 ? Texts.tr("settings.device") : ""
    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    function counted(key, count) { return Texts.revision >= 0 ? Texts.counted(key, count) : "" }
    readonly property var figures: settings ? settings.figures : ({})
    property string openedCode: ""
    property string openedHub: ""
    // The reconfiguration of this device (the sign-in area's panel, which the app hands down).
    signal reconfigure()
    Component.onCompleted: {
        if (settings)
            settings.startLanTicks()
        openedCode = figures.deviceCode ?? ""
        openedHub = settings && settings.config.lanHub !== undefined ? settings.config.lanHub : ""
    }

    Component.onDestruction: if (root.settings) root.settings.stopLanTicks()

    // A refused sign-out (the own till is still open), until the next load.
    NoticeBanner {
        objectName: "device-error"
        width: parent.width
        visible: text !== ""
        tone: "warning"
        glyph: "exclamationmark.circle"
        text: root.settings && root.settings.error !== undefined && Texts.revision >= 0 ? Texts.of(root.settings.error) : ""
    }

    VeltoSectionHeader { width: parent.width; title: root.t("settings.device_code") }
    VeltoField {
        objectName: "device-code"
        width: parent.width
        kind: "code"
        glyph: "tag"
        maxLength: 6
        hint: root.t("settings.device_code_hint")
        text: root.openedCode
        onSubmitted: (text) => root.settings.setDeviceCode(text)
        onActiveFocusChanged: if (!activeFocus && root.settings) root.settings.setDeviceCode(text)
    }
    Text { width: parent.width; text: root.t("settings.device_code_caption"); wrapMode: Text.Wrap; font: VeltoType.bodySm; color: Theme.textMuted }
    VeltoSummaryLine {
        objectName: "device-branch"
        width: parent.width
        label: root.t("login.branch")
        value: root.settings && root.settings.config.branchName !== undefined ? root.settings.config.branchName : "\u2014"
    }
    VeltoSectionHeader { width: parent.width; title: root.t("settings.lan") }
    // The field's hint inside it where it fits whole (glyph and padding beside it), else as a line
    // of its own under the empty field (a phone's width cuts it).
    readonly property string hubHint: root.t("settings.lan_hub_hint")
    readonly property bool hubHintFits: hubField.widthFor(hubHint) <= hubField.width
    VeltoField {
        id: hubField
        objectName: "device-hub"
        width: parent.width
        kind: "url"
        glyph: "wifi"
        hint: root.hubHintFits ? root.hubHint : ""
        text: root.openedHub
        onEdited: (text) => root.settings.setLanHub(text)
    }
    Text {
        objectName: "device-hub-hint"
        visible: !root.hubHintFits && hubField.text === ""
        width: parent.width
        text: root.hubHint
        wrapMode: Text.Wrap
        font: VeltoType.bodySm
        color: Theme.textMuted
    }
    Text { width: parent.width; text: root.t("settings.lan_caption"); wrapMode: Text.Wrap; font: VeltoType.bodySm; color: Theme.textMuted }
    VeltoCard {
        id: lanCard
        width: parent.width
        spacing: 8
        readonly property bool running: root.figures.lanRunning === true
        VeltoSummaryLine {
            objectName: "device-lan-state"
            width: parent.width
            label: lanCard.running ? root.t("settings.lan_active") : root.t("settings.lan_offline")
            // A count with its word in its plural form, isolated as a whole so that it reads in the
            // screen's direction (the line sets its values left to right).
            value: lanCard.running ? VeltoFormat.isolate(root.counted("settings.lan_peers", root.figures.lanPeers ?? 0)) : "\u2014"
            tone: lanCard.running ? "success" : ""
        }
        VeltoSummaryLine {
            objectName: "device-lan-port"
            visible: lanCard.running
            width: parent.width
            label: root.t("settings.lan_port")
            value: root.figures.lanPort !== undefined && root.figures.lanPort !== null ? VeltoFormat.ltr(String(root.figures.lanPort)) : "\u2014"
        }
        VeltoSummaryLine {
            objectName: "device-lan-discovery"
            visible: lanCard.running
            width: parent.width
            readonly property var ways: [root.figures.lanBonjour ? root.t("settings.lan_disc_bonjour") : "",
                                         root.figures.lanMdns ? root.t("settings.lan_disc_mdns") : "",
                                         root.figures.lanBeacon ? root.t("settings.lan_disc_beacon") : "",
                                         (root.figures.lanManual ?? 0) > 0 ? root.t("settings.lan_disc_manual") : ""].filter(w => w !== "")
            label: root.t("settings.lan_discovery")
            value: ways.length > 0 ? VeltoFormat.isolate(ways.join(" \u00B7 ")) : root.t("settings.lan_discovery_none")
            muted: ways.length === 0
        }
        VeltoSummaryLine {
            objectName: "device-lan-error"
            visible: !lanCard.running && root.figures.lanLastError !== undefined && root.figures.lanLastError !== null
            width: parent.width
            label: root.t("settings.lan_last_error")
            value: root.figures.lanLastError ?? ""
            tone: "warning"
        }
        Text {
            visible: !lanCard.running && root.figures.lanLastError !== undefined && root.figures.lanLastError !== null
            width: parent.width
            text: root.t("settings.lan_retrying")
            font: VeltoType.bodySm
            color: Theme.textMuted
        }
    }
    VeltoButton {
        objectName: "device-reconfigure"
        width: parent.width
        label: root.t("settings.reconfigure")
        variant: "secondary"
        glyph: "settings"
        onClicked: root.reconfigure()
    }
}
