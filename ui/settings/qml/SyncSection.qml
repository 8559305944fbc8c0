import QtQuick
import Velto.DesignSystem
import Velto.Settings
import Velto.Frame

// What of this terminal's work has reached the service: the health card (connection, live
// stream, LAN peers, clock, push), the commands the service refused ("stuck"), those held behind
// them and those still waiting. `compact`: five waiting rows at most and a "more" row; `ticketsOnly`:
// a waiter's view of table-bill commands. All data comes from the sync notifier; it reads on its
// first frame and on every connectivity pulse.
Column {
    id: root
    property SyncNotifier sync: null
    required property SharedState shared
    property bool compact: false
    property bool ticketsOnly: false
    // The waiting rows are drawn by the screen's list below the section (only the header stays here).
    property bool waitingOutside: false
    signal more()
    spacing: 16

    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    function counted(key, count) { return Texts.revision >= 0 ? Texts.counted(key, count) : "" }
    // Each list is read again whenever the notifier changes (outboxKnown: a dependency that costs
    // nothing to read, where the outbox itself would be converted whole for every binding).
    readonly property int waitingCount: sync ? (sync.outboxKnown, sync.waitingCount(ticketsOnly)) : 0
    readonly property var stuck: sync ? (sync.outboxKnown, sync.stuckItems(ticketsOnly)) : []
    readonly property var held: sync ? (sync.outboxKnown, sync.heldItems(ticketsOnly)) : []
    readonly property int blocked: sync ? (sync.outboxKnown, sync.status, sync.blockedCount(ticketsOnly)) : 0
    readonly property bool allClear: sync ? (sync.outboxKnown, sync.allClear(ticketsOnly)) : false
    readonly property bool truncated: compact && waitingCount > 5
    // The waiting rows this section draws itself (none when the screen's list draws them).
    readonly property var shownWaiting: sync && !waitingOutside ? (sync.outboxKnown, sync.waitingItems(ticketsOnly, compact ? 5 : -1)) : []
    readonly property var status: sync ? sync.status : undefined
    readonly property bool online: status !== undefined && status.online
    readonly property bool hasOwnTill: sync ? sync.ownTillId !== "" : false
    readonly property var health: sync ? sync.health : ({ live: false, skew: 0, peers: 0 })

    Component.onCompleted: Qt.callLater(() => { if (root.sync) root.sync.reload() })
    Connections {
        target: root.shared ? root.shared.connectivityPulse : null
        function onChanged() { if (root.sync) root.sync.reload() }
    }

    function opLabel(type) {
        const key = root.sync ? root.sync.opKey(type) : ""
        return key !== "" ? t(key) : type.replace(/_/g, " ")
    }
    function detailOf(item) { return detailOfRow(root.sync.formatStamp(item.eventAt), item.attempts) }
    // A command's line under its label: when it was made (as formatted) and its tries past one.
    function detailOfRow(stamp, attempts) {
        const parts = [VeltoFormat.isolate(stamp)]
        if (attempts > 1)
            parts.push(counted("sync.tries", attempts))
        return VeltoFormat.line(parts, VeltoLocale.code)
    }
    function confirmFullSync() {
        const a = Overlays.showVeltoConfirm(root, t("common.cancel"), t("sync.push"), t("sync.full_confirm_title"),
                                            t("sync.full_confirm_body"))
        a.answered.connect(yes => { if (yes === true) root.sync.syncFull() })
        return a
    }
    function confirmDiscard(id) {
        const a = Overlays.showVeltoConfirm(root, t("common.cancel"), t("sync.discard"), t("sync.discard_title"),
                                            t("sync.discard_body"))
        a.answered.connect(yes => { if (yes === true) root.sync.discard(id) })
        return a
    }

    VeltoCard {
        objectName: "sync-health"
        width: parent.width
        spacing: 12
        VeltoRow {
            width: parent.width
            glyph: root.online ? "wifi" : "wifiOff"
            title: root.online ? root.t("chrome.online") + " \u00B7 " + (root.health.live ? root.t("sync.live_on") : root.t("sync.live_off"))
                               : root.t("chrome.offline")
            detail: root.allClear ? root.t("sync.empty") : ""
            objectName: "sync-health-row"
            trailing: Component {
                Text {
                    objectName: "sync-peers"
                    visible: root.health.peers > 0
                    text: root.counted("settings.lan_peers", root.health.peers)
                    font: VeltoType.bodySm
                    color: Theme.textMuted
                }
            }
        }
        NoticeBanner {
            objectName: "sync-auth-paused"
            visible: root.status !== undefined && root.status.authPaused
            width: parent.width
            tone: "danger"
            glyph: "lock"
            text: root.t("chrome.auth_paused")
            tappable: true
            onTapped: if (root.shared) root.shared.reauthRequest.bump()
        }
        NoticeBanner {
            objectName: "sync-repaired"
            visible: root.status !== undefined && root.status.repaired.length > 0
            width: parent.width
            tone: "warning"
            glyph: "shield"
            text: root.t("sync.repaired") + " \u00B7 " + (root.status !== undefined ? root.status.repaired.length : 0)
        }
        NoticeBanner {
            objectName: "sync-clock"
            visible: root.health.skew > 4
            width: parent.width
            tone: "warning"
            glyph: "clock"
            text: root.t("chrome.clock_skew")
            trailing: Component {
                Text { objectName: "sync-clock-figure"; text: VeltoFormat.ltr(String(root.health.skew) + "\u2032"); font: VeltoType.num; color: Theme.tones.warning }
            }
        }
        VeltoButton {
            objectName: "sync-push"
            width: parent.width
            label: root.sync && root.sync.pushing ? root.t("sync.pushing") : root.t("sync.push")
            variant: root.waitingCount > 0 ? "primary" : "secondary"
            glyph: "refresh"
            busy: root.sync ? root.sync.pushing : false
            hasLongPress: true
            onClicked: root.sync.syncNow()
            onLongPressed: root.confirmFullSync()
            trailing: root.waitingCount > 0 ? pushFigure : null
            Component {
                id: pushFigure
                Text { objectName: "sync-push-figure"; text: VeltoFormat.ltr(String(root.waitingCount)); font: VeltoType.numMd; color: Theme.onPrimary }
            }
        }
        Column {
            visible: !root.compact
            width: parent.width
            spacing: 6
            VeltoButton {
                objectName: "sync-rebuild"
                width: parent.width
                label: root.t("sync.rebuild")
                variant: "ghost"
                glyph: "undo"
                enabled: root.sync ? !root.sync.pushing : false
                onClicked: root.confirmFullSync()
            }
            Text { width: parent.width; text: root.t("sync.rebuild_hint"); wrapMode: Text.Wrap; font: VeltoType.bodySm; color: Theme.textMuted }
        }
    }

    Column {
        objectName: "sync-stuck"
        visible: root.stuck.length > 0
        width: parent.width
        spacing: 8
        VeltoSectionHeader {
            width: parent.width
            title: root.t("sync.stuck") + " \u00B7 " + root.t("sync.needs_you")
            action: Component {
                Row {
                    spacing: 8
                    Text { text: VeltoFormat.ltr(String(root.stuck.length)); font: VeltoType.num; color: Theme.textMuted; anchors.verticalCenter: parent.verticalCenter }
                    VeltoButton { objectName: "sync-retry-all"; label: root.t("sync.retry_all"); variant: "ghost"; size: "compact"; glyph: "refresh"; onClicked: root.sync.retryAll() }
                }
            }
        }
        VeltoCard {
            width: parent.width
            flush: true
            Repeater {
                model: root.stuck
                delegate: Column {
                    required property var modelData
                    required property int index
                    width: parent ? parent.width : 0
                    VeltoHairline { visible: index > 0; width: parent.width; subtle: true }
                    VeltoListRow {
                        objectName: "sync-stuck-" + index
                        width: parent.width
                        variant: "bill"
                        tone: "danger"
                        title: root.opLabel(modelData.opType)
                        subtitle: root.detailOf(modelData)
                        status: ({ label: root.t("sync.stuck"), tone: "danger" })
                        actionLabel: root.t("sync.discard")
                        hasAction: true
                        // The row's own tap does nothing; it lets the discard action take taps.
                        tappable: true
                        showChevron: false
                        onAction: root.confirmDiscard(modelData.id)
                    }
                    Text {
                        objectName: "sync-stuck-reason-" + index
                        x: 16
                        width: parent.width - 32
                        bottomPadding: 12
                        readonly property string reason: modelData.lastError !== undefined ? String(modelData.lastError).trim() : ""
                        text: reason !== "" ? reason : root.t("sync.refused")
                        wrapMode: Text.Wrap
                        font: VeltoType.body
                        color: Theme.text
                    }
                }
            }
        }
    }

    Column {
        objectName: "sync-blocked"
        visible: root.blocked > 0
        width: parent.width
        spacing: 8
        VeltoSectionHeader { width: parent.width; title: root.t("sync.blocked") + " \u00B7 " + VeltoFormat.ltr(String(root.blocked)) }
        VeltoCard {
            visible: root.held.length > 0
            width: parent.width
            flush: true
            Repeater {
                model: root.held
                delegate: WaitingRow { sync: root.sync; detail: root.detailOf(modelData) }
            }
        }
        VeltoCard {
            width: parent.width
            spacing: 8
            Text {
                width: parent.width
                text: root.sync && root.sync.heldBehindOpen ? root.t("sync.blocked_open_hint") : root.t("sync.blocked_hint")
                wrapMode: Text.Wrap; font: VeltoType.bodySm; color: Theme.textMuted
            }
            Text {
                objectName: "sync-blocks-close"
                visible: root.sync ? root.sync.heldBlocksClose : false
                width: parent.width
                text: root.t("sync.blocked_close_warning")
                wrapMode: Text.Wrap; font: VeltoType.bodySm; color: Theme.tones.warning
            }
            VeltoButton {
                objectName: "sync-recover"
                visible: root.sync ? root.sync.heldBehindOpen : false
                width: parent.width
                label: root.t("sync.recover")
                variant: "secondary"
                glyph: "undo"
                busy: root.sync ? root.sync.recovering : false
                enabled: root.hasOwnTill
                hint: root.hasOwnTill ? "" : root.t("sync.recover_need_shift")
                onClicked: root.sync.recover()
            }
            Text {
                objectName: "sync-recover-need-till"
                visible: root.sync ? root.sync.heldBehindOpen && !root.hasOwnTill : false
                width: parent.width
                text: root.t("sync.recover_need_shift")
                wrapMode: Text.Wrap; font: VeltoType.bodySm; color: Theme.textMuted
            }
            Row {
                objectName: "sync-recovered"
                visible: root.sync ? root.sync.recovered !== undefined : false
                spacing: 6
                Text { objectName: "sync-recovered-figure"; text: root.sync && root.sync.recovered !== undefined ? VeltoFormat.ltr(String(root.sync.recovered)) : ""; font: VeltoType.num; color: Theme.tones.success }
                Text { text: root.t("sync.recovered"); font: VeltoType.bodySm; color: Theme.tones.success; anchors.verticalCenter: parent.verticalCenter }
            }
        }
    }

    Column {
        objectName: "sync-waiting"
        visible: root.waitingCount > 0
        width: parent.width
        spacing: 8
        VeltoSectionHeader { width: parent.width; title: root.t("sync.waiting") + " \u00B7 " + VeltoFormat.ltr(String(root.waitingCount)) }
        VeltoCard {
            visible: !root.waitingOutside
            width: parent.width
            flush: true
            Repeater {
                objectName: "sync-waiting-rows"
                model: root.shownWaiting
                delegate: WaitingRow { sync: root.sync; detail: root.detailOf(modelData) }
            }
            VeltoHairline { visible: root.truncated; width: parent.width; subtle: true }
            VeltoListRow {
                objectName: "sync-more"
                visible: root.truncated
                width: parent.width
                variant: "nav"
                title: root.t("sync.more")
                value: VeltoFormat.ltr(String(root.waitingCount - 5))
                tappable: true
                onTapped: root.more()
            }
        }
    }
}
