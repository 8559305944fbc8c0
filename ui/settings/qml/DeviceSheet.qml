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

    VeltoField {
        objectName: "device-code"
        width: parent.width
        glyph: "tag"
        maxLength: 6
        text: root.openedCode
        onSubmitted: (text) => root.settings.setDeviceCode(text)
        onActiveFocusChanged: if (!activeFocus && root.settings) root.settings.setDeviceCode(text)
    }
    VeltoField {
        objectName: "device-hub"
        width: parent.width
        kind: "url"
        glyph: "wifi"
        text: root.openedHub
        onEdited: (text) => root.settings.setLanHub(text)
    }
    VeltoCard {
        width: parent.width
        spacing: 8
        VeltoSummaryLine {
            objectName: "device-lan-state"
            width: parent.width
            label: root.t("settings.lan")
            value: root.figures.lanRunning ? root.t("toggle.on") : root.t("toggle.off")
        }
        VeltoSummaryLine {
            objectName: "device-lan-peers"
            width: parent.width
            label: root.t("settings.lan_peers")
            value: VeltoFormat.ltr(String(root.figures.lanPeers ?? 0))
        }
        VeltoSummaryLine {
            objectName: "device-lan-error"
            visible: root.figures.lanLastError !== undefined && root.figures.lanLastError !== null
            width: parent.width
            label: root.t("sync.failed")
            value: root.figures.lanLastError ?? ""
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
