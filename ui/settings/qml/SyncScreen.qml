import QtQuick
import Velto.DesignSystem
import Velto.Settings
import Velto.Frame

// Synchronisation health, from the outbox pill or the settings screens' sync section: the full
// section (health card with the rebuild, stuck, held and waiting commands). The waiting commands,
// which can run to thousands, are the rows of one list under the section: only the rows in view
// are made, each drawn as its slice of the waiting card.
VeltoPageScaffold {
    id: root
    objectName: "screen-sync"
    property SyncNotifier sync: null
    required property SharedState shared
    contentWidth: "reading"
    title: Texts.revision >= 0 ? Texts.tr("sync.title") : ""
    LayoutMirroring.enabled: VeltoLocale.rtl
    LayoutMirroring.childrenInherit: true

    VeltoKeyedListView {
        id: list
        objectName: "sync-list"
        anchors.fill: parent
        clip: true
        boundsBehavior: Flickable.DragAndOvershootBounds
        readonly property var section: headerItem ? headerItem.section : null
        // Until the person scrolls, the section stays at the top as its reads fill it.
        property bool scrolled: false
        onMovementStarted: scrolled = true
        header: Item {
            property alias section: section
            width: list.width
            // Left out of the scene once scrolled past: the section's many items would still be
            // visited on every frame of a scroll through the waiting rows.
            visible: y + height > list.contentY
            // The waiting card's rows follow the section's "waiting" header, 8 below it.
            height: section.implicitHeight + (section.waitingCount > 0 ? 8 : 0)
            onHeightChanged: if (!list.scrolled) Qt.callLater(list.positionViewAtBeginning)
            SyncSection {
                id: section
                objectName: "sync-section"
                x: 16
                width: parent.width - 32
                sync: root.sync
                shared: root.shared
                waitingOutside: true
            }
        }
        // The notifier's rows: a reload that finds the same commands leaves the rows in view alone.
        // Only once the list has its size: a page pushed is made before it is laid out, and a list
        // of no size would make every row.
        model: root.sync && width > 0 && height > 0 ? root.sync.waitingRows : null
        delegate: VeltoListSlot {
            id: slot
            required property string opType
            required property string opKey
            required property string stamp
            required property var attempts
            required property string status
            width: list.width
            height: row.height
            Item {
                x: 16
                width: parent.width - 32
                height: parent.height
                clip: true
                // The card's border and fill: rounded above the first row and below the last.
                Rectangle {
                    y: slot.index === 0 ? 0 : -20
                    width: parent.width
                    height: parent.height - y + (slot.index === list.count - 1 ? 0 : 20)
                    radius: 16
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.hairline
                }
                WaitingRow {
                    id: row
                    objectName: "sync-waiting-slot-" + slot.index
                    modelData: slot
                    index: slot.index
                    width: parent.width
                    sync: root.sync
                    detail: list.section ? list.section.detailOfRow(slot.stamp, slot.attempts) : ""
                }
            }
        }
        footer: Item { width: list.width; height: 24 }
    }
}
