import QtQuick
import Velto.DesignSystem
import Velto.Settings
import Velto.Frame

// A waiter's own page: their open bills, the sync state of their table bills, this device's
// printer, diagnostics and legal rows, appearance and sign-out.
VeltoPageScaffold {
    id: root
    objectName: "screen-me"
    property SettingsNotifier settings: null
    property SyncNotifier sync: null
    property MeBillsNotifier bills: null
    required property SharedState shared
    // The scope's display choices (sell layout, language).
    property var choices: null
    property var signOutAct: null
    // The pull from the server the shell hands down: a function given a `done` function, called
    // once the pull has ended; none: a pull only reads the page again.
    property var pull: null
    signal openSync()
    contentWidth: "reading"
    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    title: t("nav.me")

    Component.onCompleted: Qt.callLater(() => {
        if (root.settings) root.settings.load()
        if (root.bills) root.bills.load()
    })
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

    // A pull: the server first (through the shell), then the bills and the sync state together.
    function refreshNow() {
        return new Promise(resolve => {
            const reread = () => {
                if (root.bills)
                    root.bills.rereadWith(root.sync, resolve)
                else
                    resolve()
            }
            if (typeof root.pull === "function")
                root.pull(reread)
            else
                reread()
        })
    }

    ConfirmSignOut { id: confirm }
    Component { id: printerSheet; PrinterSheet { settings: root.settings } }
    Component { id: diagnosticsSheet; DiagnosticsSheet { settings: root.settings } }
    Component { id: legalSheet; LegalSheet { settings: root.settings } }

    VeltoRefresh {
        objectName: "me-refresh"
        anchors.fill: parent
        action: () => root.refreshNow()
        // Pulled even when the page is shorter than the screen.
        VeltoPullable {
            anchors.fill: parent
            clip: true
            Column {
                id: column
                x: 16
                width: parent.width - 32
                spacing: 24
                bottomPadding: 24
                ProfileCard { width: parent.width; settings: root.settings; sync: root.sync }
                Column {
                    objectName: "me-bills"
                    width: parent.width
                    spacing: 8
                    // The amounts are the bills' subtotals (before service and tax), and say so.
                    VeltoSectionHeader {
                        objectName: "me-bills-header"
                        width: parent.width
                        title: root.t("me.my_bills") + " \u00B7 " + VeltoFormat.ltr(String(root.bills ? root.bills.count : 0))
                        action: Component {
                            Text {
                                objectName: "me-bills-caption"
                                visible: root.bills !== null && root.bills.count > 0
                                text: root.t("order.subtotal")
                                textFormat: Text.PlainText
                                font: VeltoType.labelSm
                                color: Theme.textMuted
                            }
                        }
                    }
                    VeltoCard {
                        width: parent.width
                        flush: true
                        EmptyState {
                            objectName: "me-bills-empty"
                            visible: !root.bills || root.bills.count === 0
                            width: parent.width
                            glyph: "receipt"
                            title: root.t("me.no_bills")
                            message: root.t("me.no_bills_message")
                        }
                        Repeater {
                            model: root.bills ? root.bills.bills : []
                            delegate: Column {
                                required property var modelData
                                required property int index
                                width: parent ? parent.width : 0
                                VeltoHairline { visible: index > 0; width: parent.width; subtle: true }
                                VeltoListRow {
                                    objectName: "me-bill-" + index
                                    width: parent.width
                                    variant: "bill"
                                    title: root.bills ? (root.bills.titles[index] ?? "") : ""
                                    readonly property int billRound: root.bills ? root.bills.roundOf(modelData) : 0
                                    subtitle: (billRound > 0 ? root.t("tables.round") + " " + VeltoFormat.ltr(String(billRound)) + " \u00B7 " : "")
                                              + VeltoFormat.isolate(root.settings ? root.settings.formatStamp(modelData.openedAt) : modelData.openedAt)
                                    value: VeltoFormat.money(modelData.subtotal, root.bills ? root.bills.currency : "", VeltoLocale.code)
                                    tone: modelData.ready ? "success" : ""
                                    status: modelData.ready ? ({ label: root.t("notif.ready"), tone: "success" })
                                          : modelData.unsynced ? ({ label: root.t("waiter.queued"), tone: "warning" }) : undefined
                                }
                            }
                        }
                    }
                }
                SyncSection {
                    objectName: "me-sync"
                    width: parent.width
                    compact: true
                    ticketsOnly: true
                    sync: root.sync
                    shared: root.shared
                    onMore: root.openSync()
                }
                Column {
                    width: parent.width
                    spacing: 12
                    VeltoSectionHeader { width: parent.width; title: root.t("settings.this_device") }
                    DeviceRows {
                        objectName: "me-rows"
                        width: parent.width
                        me: true
                        settings: root.settings
                        onOpenPrinter: Overlays.showVeltoSheet(root, printerSheet, { size: "large" })
                        onOpenDiagnostics: Overlays.showVeltoSheet(root, diagnosticsSheet, { size: "large" })
                        onOpenLegal: Overlays.showVeltoSheet(root, legalSheet, { size: "hug" })
                    }
                }
                VeltoPreferenceColumn {
                    objectName: "me-preferences"
                    width: parent.width
                    kind: "me"
                    error: root.settings && root.settings.error !== undefined && Texts.revision >= 0 ? Texts.of(root.settings.error) : ""
                    ownTillOpen: root.settings ? root.settings.hasOwnOpenTill : false
                    onSignOutChosen: root.askSignOut()
                    sellLayout: Component { SellLayoutSection { objectName: "sell-layout"; choices: root.choices } }
                    appearance: Component { AppearanceCard { objectName: "appearance"; choices: root.choices } }
                }
            }
        }
    }
}
