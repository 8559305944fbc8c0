import QtQuick
import Velto.DesignSystem
import Velto.Order

// The menu: the category chips over a grid of tiles, as many columns as fit, each tile as high as
// its width and the text scale make it; the search tile opens a field over the chips that looks
// for the typed text in every category (closing it clears the text). Only reports taps.
Item {
    id: root
    required property OrderNotifier order
    property bool compact: false
    property string search: ""
    property bool searchOpen: false
    onSearchOpenChanged: if (!searchOpen) searchField.text = ""
    property string categoryId: ""
    signal tapped(string itemId, point centre)
    signal pressed(string itemId)

    readonly property int columns: SellRules.gridColumns(compact, root.width - 32)
    readonly property real tileWidth: (root.width - 32 - (columns - 1) * 12) / columns

    onSearchChanged: order.visibleItems.setFilter(categoryId, search)
    onCategoryIdChanged: order.visibleItems.setFilter(categoryId, search)

    Item {
        id: chips
        x: 16
        width: root.width - 32
        height: 56
        VeltoField {
            id: searchField
            objectName: "menu-search-field"
            visible: root.searchOpen
            // Closed, the field lets go of the keyboard: keys typed then (a scanner's too) filter
            // nothing behind a search the screen does not show.
            enabled: root.searchOpen
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.right: searchTile.left
            anchors.rightMargin: 8
            height: 44
            kind: "search"
            glyph: "search"
            hint: Texts.revision >= 0 ? Texts.tr("order.search") : ""
            onTextChanged: root.search = text
        }
        VeltoGlyphTile {
            id: searchTile
            objectName: "menu-search"
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            size: "compact"
            glyph: root.searchOpen ? "close" : "search"
            hint: Texts.revision >= 0 ? Texts.tr("order.search") : ""
            semanticLabel: hint
            onTapped: {
                root.searchOpen = !root.searchOpen
                if (root.searchOpen) searchField.input.forceActiveFocus()
            }
        }
    Row {
        objectName: "menu-categories"
        visible: !root.searchOpen
        anchors.left: parent.left
        anchors.right: searchTile.left
        anchors.rightMargin: 8
        height: parent.height
        clip: true
        spacing: 8
        VeltoChip {
            objectName: "category-all"
            anchors.verticalCenter: parent.verticalCenter
            label: Texts.revision >= 0 ? Texts.tr("order.all") : ""
            selected: root.categoryId === ""
            onTapped: root.categoryId = ""
        }
        Repeater {
            model: root.order.categoryList
            delegate: VeltoChip {
                required property var modelData
                objectName: "category-" + modelData.id
                anchors.verticalCenter: parent.verticalCenter
                label: modelData.name
                selected: root.categoryId === modelData.id
                onTapped: root.categoryId = modelData.id
            }
        }
    }
    }
    SkeletonRow {
        objectName: "menu-loading"
        visible: root.order.isLoadingCatalog && grid.count === 0
        anchors.top: chips.bottom
        x: 16
        width: Math.min(560, root.width) - 32
    }
    Text {
        objectName: "menu-empty"
        visible: !root.order.isLoadingCatalog && grid.count === 0
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 420)
        horizontalAlignment: Text.AlignHCenter
        text: Texts.revision >= 0 ? Texts.tr(root.search !== "" ? "order.empty_search" : "order.empty") : ""
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: VeltoType.body
        color: Theme.textSecondary
    }
    GridView {
        id: grid
        objectName: "menu-grid"
        anchors.top: chips.bottom
        anchors.bottom: parent.bottom
        // Each cell holds a tile and the gap after it: the grid reaches one gap past the tiles, so
        // the last tile of a row ends at the padding on either side of a mirrored layout.
        x: 16
        width: root.width - 32 + 12
        clip: true
        cellWidth: root.tileWidth + 12
        cellHeight: SellRules.tileExtent(1.0, root.tileWidth) + 12
        model: root.order.visibleItems
        delegate: Item {
            id: cell
            required property string itemId
            required property string name
            required property var priceMinor
            required property string kind
            required property var inCart
            required property string picture
            width: root.tileWidth
            height: grid.cellHeight - 12
            SellTile {
                anchors.fill: parent
                itemId: cell.itemId
                name: cell.name
                priceMinor: cell.priceMinor
                kind: cell.kind
                inCart: cell.inCart
                picture: cell.picture
                currency: root.order.currency
                onTapped: (centre) => root.tapped(cell.itemId, centre)
                onPressed: root.pressed(cell.itemId)
            }
        }
    }
}
