import QtQuick
import Velto.DesignSystem
import Velto.Order

// The fast-sell menu's first page: one large box per active category, in the menu's order, each
// with its initials in the category's colour, its name and how many items it holds. Picking a box
// opens that category's items; the grid only reports the pick. Without categories, the empty
// menu's state with its action that asks the server for the menu.
Item {
    id: root
    required property OrderNotifier order
    signal picked(string categoryId)

    // 24 on a tablet, 16 on a phone.
    property real inset: 24
    readonly property real gap: 12
    readonly property real available: Math.max(0, width - 2 * inset)
    // As few columns as keep every box at most 240 across.
    readonly property int columns: Math.max(1, Math.ceil((available + gap) / (240 + gap)))
    readonly property real boxWidth: (available - (columns - 1) * gap) / columns
    readonly property real boxHeight: 132
    readonly property int count: boxes.count

    VeltoKeyedGridView {
        id: boxes
        objectName: "category-boxes"
        anchors.fill: parent
        anchors.leftMargin: root.inset
        anchors.topMargin: root.inset
        // Each cell holds a box and the gap after it, as the item grid's cells do.
        anchors.rightMargin: root.inset - root.gap
        clip: true
        cellWidth: root.boxWidth + root.gap
        cellHeight: root.boxHeight + root.gap
        model: root.order.categories
        delegate: Item {
            id: cell
            // A box whose category has gone is neither drawn nor tapped.
            required property int index
            visible: index >= 0
            required property string categoryId
            required property string name
            required property int itemCount
            width: root.boxWidth
            height: root.boxHeight
            CategoryBox {
                anchors.fill: parent
                categoryId: cell.categoryId
                name: cell.name
                subtitle: Texts.revision >= 0 ? Texts.counted("order.item_count", cell.itemCount) : ""
                readonly property string accent: root.order.categoryStyle(cell.name, Theme.dark).accent ?? ""
                colour: accent !== "" ? Theme.hexColor(accent) : Theme.primary
                onTapped: root.picked(cell.categoryId)
            }
        }
    }

    // A menu without categories (none on this device yet) offers to ask the server for it again.
    // Above the boxes' grid, which would take the action's tap otherwise.
    EmptyState {
        objectName: "category-boxes-empty"
        visible: !root.order.isLoadingCatalog && boxes.count === 0
        anchors.fill: parent
        glyph: "tray"
        title: Texts.revision >= 0 ? Texts.tr("order.empty") : ""
        message: Texts.revision >= 0 ? Texts.tr("order.empty_desc") : ""
        actionLabel: Texts.revision >= 0 ? Texts.tr("order.sync_menu") : ""
        actionBusy: root.order.isSyncingData
        onAction: root.order.refreshServerData()
    }

    component CategoryBox: Item {
        id: box
        property string categoryId
        property string name
        property string subtitle
        property color colour
        signal tapped()
        readonly property color wash: Theme.alpha(colour, Theme.dark ? 0.2 : 0.14)
        objectName: "category-box-" + categoryId
        Accessible.role: Accessible.Button
        Accessible.name: name + ", " + subtitle
        Accessible.onPressAction: box.tapped()

        TactileScale {
            anchors.fill: parent
            pressedScale: 0.97
            tappable: true
            onTapped: { Haptics.selection(); box.tapped() }
            Rectangle {
                width: box.width
                height: box.height
                radius: 16
                color: Theme.surface
                border.width: 1
                border.color: Theme.border
                // A soft circle of the colour, half out past the top end corner, cut at the card's
                // rounded edge.
                Canvas {
                    id: wash
                    anchors.fill: parent
                    readonly property bool mirrored: box.LayoutMirroring.enabled
                    readonly property color fill: box.wash
                    onMirroredChanged: requestPaint()
                    onFillChanged: requestPaint()
                    onWidthChanged: requestPaint()
                    onHeightChanged: requestPaint()
                    onPaint: {
                        const ctx = getContext("2d")
                        ctx.reset()
                        ctx.beginPath()
                        ctx.roundedRect(0.5, 0.5, width - 1, height - 1, 15.5, 15.5)
                        ctx.clip()
                        ctx.beginPath()
                        ctx.arc(mirrored ? 20 : width - 20, 12, 60, 0, 2 * Math.PI)
                        ctx.fillStyle = fill
                        ctx.fill()
                    }
                }
                Rectangle {
                    objectName: "category-box-mark-" + box.categoryId
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.margins: 16
                    width: 44
                    height: 44
                    radius: 12
                    color: box.wash
                    Text {
                        anchors.centerIn: parent
                        text: SellRules.monogramOf(box.name)
                        textFormat: Text.PlainText
                        font: VeltoType.with(VeltoType.title, 0, 700)
                        color: box.colour
                    }
                }
                Column {
                    anchors.left: parent.left
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 16
                    spacing: 2
                    Text {
                        objectName: "category-box-name-" + box.categoryId
                        width: parent.width
                        text: box.name
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                        font: VeltoType.title
                        color: Theme.text
                    }
                    Text {
                        objectName: "category-box-count-" + box.categoryId
                        width: parent.width
                        text: box.subtitle
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        elide: Text.ElideRight
                        font: VeltoType.bodySm
                        color: Theme.textSecondary
                    }
                }
            }
        }
    }
}
