import QtQuick
import Velto.DesignSystem
import Velto.Settings

// Synchronisation health, from the outbox pill or the settings screens' sync section: the full
// section (health card with the rebuild, stuck, held and waiting commands).
VeltoPageScaffold {
    id: root
    objectName: "screen-sync"
    property SyncNotifier sync: null
    property var shared: null
    contentWidth: "reading"
    title: Texts.revision >= 0 ? Texts.tr("sync.title") : ""
    LayoutMirroring.enabled: VeltoLocale.rtl
    LayoutMirroring.childrenInherit: true

    Flickable {
        anchors.fill: parent
        contentHeight: section.implicitHeight + 24
        clip: true
        SyncSection {
            id: section
            objectName: "sync-section"
            x: 16
            width: parent.width - 32
            sync: root.sync
            shared: root.shared
        }
    }
}
