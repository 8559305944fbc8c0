import QtQuick
import Velto.DesignSystem
import Velto.Order

// The menu: the category chips over a grid of tiles, as many columns as fit, each tile as high as
// its width and the text scale make it; the search tile opens a field over the chips that looks
// for the typed text in every category (closing it clears the text and shows the category picked
// again). In fast-sell mode the categories are large boxes first; a box opens its items under a
// bar with the way back to the boxes. Only reports taps.
Item {
    id: root
    required property OrderNotifier order
    // The cart the grid's screen shows: the tiles count its lines.
    property CartNotifier cart: null
    // A tablet's menu stands 24 from its edges, a phone's 16.
    property bool tablet: true
    readonly property real inset: tablet ? 24 : 16
    // Fast-sell mode: the category boxes in place of the chips.
    property bool fast: false
    property string search: ""
    property bool searchOpen: false
    onSearchOpenChanged: if (!searchOpen) searchField.text = ""
    property string categoryId: ""
    signal tapped(string itemId, point centre)
    signal pressed(string itemId)

    readonly property real available: Math.max(0, root.width - 2 * inset)
    // A tablet's narrow menu (beside its cart) takes the smaller tiles.
    readonly property bool compact: tablet && available < 480
    readonly property int columns: SellRules.gridColumns(compact, available)
    readonly property real tileWidth: (available - (columns - 1) * 12) / columns
    // The fast-sell home: the boxes stand where the items do.
    readonly property bool boxesShown: fast && !searchOpen && categoryId === ""
    // The name and item count of the category picked, while it is still on the menu (none: an
    // empty name and no items); they follow the categories' rows.
    readonly property string categoryName: order.categories.revision >= 0 ? order.categories.nameOf(categoryId) : ""
    readonly property int categoryCount: order.categories.revision >= 0 ? order.categories.itemCountOf(categoryId) : 0
    // The colour of a category (or item) name in the theme shown (without a core, the theme's own).
    function colourOf(name) {
        const accent = order.categoryStyle(name, Theme.dark).accent
        return accent ? Theme.hexColor(accent) : Theme.primary
    }

    // A search looks through every category; closing it shows the one picked again.
    readonly property string filterCategory: searchOpen ? "" : categoryId
    // The items this grid shows, its own: another screen's grid keeps its filter and counts.
    MenuFilterModel {
        id: shownItems
        items: root.order.menuItems
        cart: root.cart
        categoryId: root.filterCategory
        search: root.search
    }

    // The chips 12 below the top, 44 high; the bar of an open category 8 above and below its 44.
    Item {
        id: chips
        x: root.inset
        y: bar.visible ? 8 : 12
        width: root.width - 2 * root.inset
        height: 44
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
    // Fast-sell, a category open: the way back to the boxes, its name and how many items it has.
    Item {
        id: bar
        objectName: "category-bar"
        visible: root.fast && !root.searchOpen && root.categoryId !== ""
        anchors.left: parent.left
        anchors.right: searchTile.left
        anchors.rightMargin: 8
        height: parent.height
        VeltoGlyphTile {
            id: back
            objectName: "category-back"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            size: "compact"
            glyph: "chevronBack"
            hint: Texts.revision >= 0 ? Texts.tr("sell.back_to_categories") : ""
            semanticLabel: hint
            onTapped: root.categoryId = ""
        }
        Column {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: back.right
            anchors.leftMargin: 12
            anchors.right: parent.right
            Text {
                objectName: "category-bar-name"
                width: parent.width
                text: root.categoryName
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                font: VeltoType.h3
                color: Theme.text
            }
            Text {
                objectName: "category-bar-count"
                width: parent.width
                text: Texts.revision >= 0 ? Texts.counted("order.item_count", root.categoryCount) : ""
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                elide: Text.ElideRight
                font: VeltoType.bodySm
                color: Theme.textSecondary
            }
        }
    }
    // The chips as one horizontal list: those past the row's end are swiped to (a phone shows
    // three or four of them).
    ListView {
        id: chipRow
        objectName: "menu-categories"
        visible: !root.searchOpen && !root.fast
        anchors.left: parent.left
        anchors.right: searchTile.left
        anchors.rightMargin: 8
        height: parent.height
        clip: true
        orientation: ListView.Horizontal
        boundsBehavior: Flickable.StopAtBounds
        spacing: 8
        model: root.order.categories
        header: Item {
            width: allChip.width + 8
            height: chipRow.height
            VeltoChip {
                id: allChip
                objectName: "category-all"
                // At the header's start edge, its gap to the first category after it.
                x: chipRow.effectiveLayoutDirection === Qt.RightToLeft ? 8 : 0
                y: (chipRow.height - height) / 2
                label: Texts.revision >= 0 ? Texts.tr("order.all") : ""
                selected: root.categoryId === ""
                onTapped: root.categoryId = ""
            }
        }
        delegate: VeltoChip {
            id: chip
            required property string categoryId
            required property string name
            objectName: "category-" + categoryId
            // Centred by the list's own height: a chip the list lets go of has no parent for a
            // moment, and an anchor to it would read a null item.
            y: (chipRow.height - height) / 2
            label: name
            selected: root.categoryId === chip.categoryId
            onTapped: root.categoryId = chip.categoryId
        }
    }
    }
    VeltoHairline {
        id: hairline
        visible: bar.visible
        anchors.top: chips.bottom
        anchors.topMargin: 8
        width: root.width
    }
    CategoryBoxes {
        id: boxes
        visible: root.boxesShown
        anchors.top: chips.bottom
        anchors.bottom: parent.bottom
        width: root.width
        inset: root.inset
        order: root.order
        onPicked: (categoryId) => root.categoryId = categoryId
    }
    SkeletonRow {
        objectName: "menu-loading"
        visible: root.order.isLoadingCatalog && (root.boxesShown ? boxes.count === 0 : grid.count === 0)
        anchors.top: chips.bottom
        anchors.topMargin: root.inset
        x: root.inset
        width: Math.min(560, root.width) - 2 * root.inset
    }
    VeltoKeyedGridView {
        id: grid
        objectName: "menu-grid"
        visible: !root.boxesShown
        anchors.top: bar.visible ? hairline.bottom : chips.bottom
        anchors.bottom: parent.bottom
        // Each cell holds a tile and the gap after it: the grid reaches one gap past the tiles, so
        // the last tile of a row ends at the padding on either side of a mirrored layout. The
        // tiles scroll through the padding above and below them.
        x: root.inset
        width: root.available + 12
        topMargin: root.inset
        bottomMargin: root.inset - 12
        clip: true
        cellWidth: root.tileWidth + 12
        cellHeight: SellRules.tileExtent(1.0, root.tileWidth) + 12
        model: shownItems
        // The tile itself is the delegate, its own properties the model's roles.
        delegate: SellTile {
            required picture
            required property string categoryId
            // A tile whose item has gone is neither drawn nor tapped.
            required property int index
            visible: index >= 0
            // A tile takes the colour of its category's name.
            readonly property string categoryName: root.order.categories.revision >= 0 ? root.order.categories.nameOf(categoryId) : ""
            width: root.tileWidth
            height: grid.cellHeight - 12
            accent: root.colourOf(categoryName !== "" ? categoryName : name)
            currency: root.order.currency
            onTapped: (centre) => root.tapped(itemId, centre)
            onPressed: root.pressed(itemId)
        }
    }
    // No item to show: a search that found none says so; a menu without items (none on this device
    // yet, or the category picked lost them) offers to ask the server for the menu again. Above the
    // grid, which would take the action's tap otherwise.
    EmptyState {
        objectName: "menu-empty"
        readonly property bool searching: root.search !== ""
        visible: !root.boxesShown && !root.order.isLoadingCatalog && grid.count === 0
        anchors.top: bar.visible ? hairline.bottom : chips.bottom
        anchors.bottom: parent.bottom
        width: root.width
        glyph: searching ? "magnifyingglass" : "tray"
        title: Texts.revision >= 0 ? Texts.tr(searching ? "order.empty_search" : "order.empty") : ""
        message: Texts.revision >= 0 && !searching ? Texts.tr("order.empty_desc") : ""
        actionLabel: Texts.revision >= 0 && !searching ? Texts.tr("order.sync_menu") : ""
        actionBusy: root.order.isSyncingData
        onAction: root.order.refreshServerData()
    }
}
