import QtQuick
import Velto.DesignSystem
import Velto.Settings
import Velto.Frame

// Settings, from the teller's person menu: the refusal and write-failure banners, appearance, this
// device's rows (metrics with the right, printer, device, diagnostics, legal), the compact sync
// section and sign-out through the one confirmation and the one sign-out routine.
VeltoPageScaffold {
    id: root
    objectName: "screen-settings"
    property SettingsNotifier settings: null
    property SyncNotifier sync: null
    required property SharedState shared
    // The scope's display choices (sell layout, language).
    property var choices: null
    property bool canMetrics: false
    // The shell's sign-out (the settings' routine, then the route); none: the routine alone.
    property var signOutAct: null
    // Opens the device's reconfiguration over `from` (the app's; none: the button does nothing).
    property var reconfigureAct: null
    signal openSync()
    contentWidth: "reading"
    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    title: t("settings.title")
    subtitle: t("settings.subtitle")

    function askSignOut() {
        const a = confirm.ask(root)
        a.answered.connect(yes => {
            if (yes !== true)
                return
            if (root.signOutAct)
                root.signOutAct()
            else if (root.settings)
                root.settings.signOut()
        })
        return a
    }
    function openSheet(component, size) {
        return Overlays.showVeltoSheet(root, component, { size: size })
    }
    Component.onCompleted: Qt.callLater(() => { if (root.settings) root.settings.load() })

    ConfirmSignOut { id: confirm }
    Component { id: printerSheet; PrinterSheet { settings: root.settings } }
    Component {
        id: deviceSheet
        DeviceSheet {
            id: device
            settings: root.settings
            onReconfigure: {
                Overlays.close(device)
                if (root.reconfigureAct)
                    root.reconfigureAct(root)
            }
        }
    }
    Component { id: diagnosticsSheet; DiagnosticsSheet { settings: root.settings } }
    Component { id: legalSheet; LegalSheet { settings: root.settings } }
    Component { id: metricsPage; MetricsScreen { shared: root.shared } }

    Flickable {
        anchors.fill: parent
        contentHeight: column.implicitHeight + 24
        clip: true
        Column {
            id: column
            x: 16
            width: parent.width - 32
            spacing: 24
            VeltoPreferenceColumn {
                objectName: "settings-preferences"
                width: parent.width
                kind: "settings"
                error: root.settings && root.settings.error !== undefined && Texts.revision >= 0 ? Texts.of(root.settings.error) : ""
                writeError: root.settings && root.settings.writeError !== undefined && Texts.revision >= 0 ? Texts.of(root.settings.writeError) : ""
                ownTillOpen: root.settings ? root.settings.hasOwnOpenTill : false
                onClearWriteError: root.settings.clearWriteError()
                onSignOutChosen: root.askSignOut()
                profileCard: Component { ProfileCard { settings: root.settings; sync: root.sync } }
                sellLayout: Component { SellLayoutSection { objectName: "sell-layout"; choices: root.choices } }
                appearance: Component { AppearanceCard { objectName: "appearance"; choices: root.choices } }
                deviceRows: Component {
                    DeviceRows {
                        objectName: "settings-rows"
                        settings: root.settings
                        canMetrics: root.canMetrics
                        onOpenMetrics: VeltoPages.push(root, metricsPage)
                        onOpenPrinter: root.openSheet(printerSheet, "large")
                        onOpenDevice: root.openSheet(deviceSheet, "large")
                        onOpenDiagnostics: root.openSheet(diagnosticsSheet, "large")
                        onOpenLegal: root.openSheet(legalSheet, "hug")
                    }
                }
            }
            Column {
                width: parent.width
                spacing: 12
                VeltoSectionHeader {
                    width: parent.width
                    title: root.t("sync.title")
                    action: Component {
                        VeltoButton {
                            objectName: "settings-sync-see-all"
                            variant: "ghost"
                            size: "compact"
                            label: root.t("sync.see_all")
                            onClicked: root.openSync()
                        }
                    }
                }
                SyncSection {
                    objectName: "settings-sync"
                    width: parent.width
                    compact: true
                    sync: root.sync
                    shared: root.shared
                    onMore: root.openSync()
                }
            }
        }
    }
}
