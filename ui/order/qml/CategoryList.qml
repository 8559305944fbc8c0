import QtQuick
import Velto.DesignSystem
import Velto.Order

// The menu's categories as a row of chips, from its notifier: placeholders while the first read
// runs, the catalog's error text and a retry when it failed, an empty state when there is none.
// Binds only: every decision is the notifier's.
Item {
    id: root
    required property CategoriesNotifier notifier
    // The category picked (its id), empty for none.
    property string selectedId: ""
    readonly property string state_: notifier.error !== undefined ? "failed"
        : notifier.loading && chips.count === 0 ? "loading"
        : notifier.empty ? "empty" : "shown"
    implicitHeight: 64

    SkeletonRow {
        objectName: "categories-loading"
        visible: root.state_ === "loading"
        anchors.verticalCenter: parent.verticalCenter
        x: 16
        width: Math.min(560, root.width) - 32
    }
    Text {
        objectName: "categories-error"
        visible: root.state_ === "failed"
        anchors.verticalCenter: parent.verticalCenter
        x: 16
        width: root.width - 32 - retry.width - 8
        text: Texts.revision >= 0 && root.notifier.error !== undefined ? Texts.of(root.notifier.error) : ""
        textFormat: Text.PlainText
        elide: Text.ElideRight
        font: VeltoType.body
        color: Theme.danger
    }
    VeltoChip {
        id: retry
        objectName: "categories-retry"
        visible: root.state_ === "failed"
        anchors.verticalCenter: parent.verticalCenter
        anchors.right: parent.right
        anchors.rightMargin: 16
        label: Texts.revision >= 0 ? Texts.tr("history.retry") : ""
        glyph: "arrow.clockwise"
        onTapped: root.notifier.reload()
    }
    Text {
        objectName: "categories-empty"
        visible: root.state_ === "empty"
        anchors.verticalCenter: parent.verticalCenter
        x: 16
        width: root.width - 32
        text: Texts.revision >= 0 ? Texts.tr("order.empty") : ""
        textFormat: Text.PlainText
        font: VeltoType.body
        color: Theme.textSecondary
    }
    ListView {
        id: chips
        objectName: "categories"
        visible: root.state_ === "shown"
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 16
        orientation: ListView.Horizontal
        spacing: 8
        clip: true
        model: root.notifier.categories
        delegate: VeltoChip {
            required property string categoryId
            required property string name
            objectName: "category-" + categoryId
            anchors.verticalCenter: parent ? parent.verticalCenter : undefined
            label: name
            selected: root.selectedId === categoryId
            onTapped: root.selectedId = categoryId
        }
    }
}
