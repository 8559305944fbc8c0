import QtQuick
import Velto.DesignSystem
import Velto.Till

// How the synchronisation run when the till opened stands: one line with its tone's glyph (a
// spinner while it runs), the commands still waiting, and a retry while it is stale. In the sell
// header it shows only while the model says so; on the open-till screen whenever there is a status.
Item {
    id: strip
    objectName: "till-sync-strip"
    property TillSyncNotifier sync: null
    property bool inHeader: false
    readonly property bool shown: sync !== null && sync.hasStatus && (!inHeader || sync.showsInHeader)
    visible: shown
    implicitWidth: row.implicitWidth
    implicitHeight: shown ? Math.max(48, row.implicitHeight) : 0
    Accessible.role: Accessible.StaticText
    Accessible.name: shown ? sync.text : ""

    readonly property color toneColor: !shown ? Theme.textMuted
        : sync.tone === "accent" ? Theme.primary : sync.tone === "warning" ? Theme.warning : Theme.success

    Row {
        id: row
        anchors.verticalCenter: parent.verticalCenter
        width: parent.width
        spacing: 8
        Item {
            width: 16; height: 16
            anchors.verticalCenter: parent.verticalCenter
            // Made only while it runs: a spinner's animation runs for as long as it exists.
            Loader {
                anchors.centerIn: parent
                active: strip.shown && strip.sync.running
                sourceComponent: VeltoSpinner { size: 16; color: strip.toneColor }
            }
            VeltoIcon {
                anchors.centerIn: parent
                visible: strip.shown && !strip.sync.running
                name: strip.shown && strip.sync.stale ? "alertTriangle" : "checkCircle"
                size: 16
                color: strip.toneColor
            }
        }
        Text {
            objectName: "till-sync-text"
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, row.width - 24 - (retry.visible ? retry.width + 8 : 0)
                            - (pending.visible ? pending.width + 8 : 0))
            text: strip.shown ? strip.sync.text : ""
            elide: Text.ElideRight
            maximumLineCount: 1
            font: VeltoType.bodySm
            color: Theme.textSecondary
        }
        Text {
            id: pending
            objectName: "till-sync-pending"
            anchors.verticalCenter: parent.verticalCenter
            visible: text !== ""
            text: strip.shown ? strip.sync.pendingText : ""
            maximumLineCount: 1
            font: VeltoType.bodySm
            color: Theme.textMuted
        }
        VeltoButton {
            id: retry
            objectName: "till-sync-retry"
            anchors.verticalCenter: parent.verticalCenter
            visible: strip.shown && strip.sync.stale
            variant: "ghost"
            size: "compact"
            label: Texts.revision >= 0 ? Texts.tr("sync.retry") : ""
            onClicked: strip.sync.retry()
        }
    }
}
