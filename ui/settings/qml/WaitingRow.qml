import QtQuick
import Velto.DesignSystem
import Velto.Settings

// One waiting or held command of the sync section: its label, when it was made and its tries,
// "sending" while in flight, else "queued". Its height is known as soon as it is made (a list lays
// its rows out by it).
Item {
    id: root
    required property var modelData
    required property int index
    property SyncNotifier sync: null
    property string detail
    width: parent ? parent.width : 0
    readonly property real lineTop: index > 0 ? 1 : 0
    implicitHeight: lineTop + line.implicitHeight
    VeltoHairline { visible: root.index > 0; width: parent.width; subtle: true }
    VeltoListRow {
        id: line
        objectName: "sync-waiting-" + root.index
        y: root.lineTop
        width: parent.width
        variant: "bill"
        title: {
            const key = root.sync ? root.sync.opKey(root.modelData.opType) : ""
            return key !== "" && Texts.revision >= 0 ? Texts.tr(key) : root.modelData.opType.replace(/_/g, " ")
        }
        subtitle: root.detail
        status: root.modelData.status === "inflight"
            ? ({ label: Texts.revision >= 0 ? Texts.tr("sync.sending") : "", tone: "accent" })
            : ({ label: Texts.revision >= 0 ? Texts.tr("sync.queued") : "", tone: "neutral" })
    }
}
