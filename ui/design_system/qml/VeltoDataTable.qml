import QtQuick
import Velto.DesignSystem

// Records of one kind through a column model: a grid with a header on wide layouts, stacked list
// rows on phones and in narrow boxes (below 600). The rows come from `model` (a QAbstractItemModel;
// columns name its roles); the table shows `tableState` "loading" (skeleton rows), "error" or "data",
// lets rows be tapped, selected, tinted and expanded into a nested panel, and offers more rows when
// `hasMore`. With `fillHeight` it scrolls inside its own height below a pinned header, building
// only the rows in view; otherwise it is as tall as all its rows. Its only state is the set of
// expanded row keys, kept for its life.
//
// Components get the row as `row` (its role values by name) and `index`: `cell` of a column,
// `trailing` (a 44-wide slot on the grid) and `expandedPanel` (a row with a panel is expandable;
// with `expandableRole`, only rows whose role is true have one).
Item {
    id: table
    default property alias columns: layout.columns
    property var model: null
    property string tableState: "data"   // loading, error, data
    property int loadingRows: 3
    property string errorMessage
    property string retryLabel
    property var empty: ({ title: "", message: "", glyph: "tray", actionLabel: "" })
    property bool hasMore: false
    property bool loadingMore: false
    property bool canLoadMore: false
    property string loadMoreLabel
    property string keyRole: "id"
    property bool rowsTappable: false
    property string selectedRole
    property string toneRole
    property Component trailing
    property Component expandedPanel
    property string expandableRole
    property bool framed: true
    property bool fillHeight: false
    property var phoneRows: undefined   // true, false, or undefined: by width
    property bool showChevron: false
    readonly property int rowCount: layout.rowCount
    // With a prefix each row is named by it and its key (e.g. "orders-row-s1"), else "table-row".
    property string rowNamePrefix
    // How its scrolling body meets its ends: DragOverBounds lets a surrounding pull to refresh see
    // a pull past the top, also of a list that fits.
    property int boundsBehavior: Flickable.StopAtBounds
    // Inside a scroller of the host's: the part of the table in view (its top in the table, and
    // its height; below 0 all of it). The rows that do not stand in it (with a screen's margin)
    // are not drawn, so a long table in a page scrolls at the cost of the rows in view.
    property real viewTop: 0
    property real viewHeight: -1
    // The height of every grid line (64 unless set): a table whose cells stand on more lines than
    // one (a name with a line or two under it) gives them the room to stand clear of the dividers.
    property real lineHeight: 64
    signal rowTapped(int index, var key)
    signal expansionChanged(var key, bool expanded)
    signal retry()
    signal loadMore()
    signal emptyAction()

    readonly property bool phone: phoneRows !== undefined ? phoneRows
        : (VeltoLayout.isPhone(Window.width, Window.height) || width < 600)
    readonly property bool scrolling: fillHeight
    readonly property bool chevronColumn: (rowsTappable && showChevron) || !!expandedPanel
    readonly property int motionMs: Motion.reduced ? 0 : 220
    readonly property real inner: framed ? 1 : 0
    readonly property alias layout: layout
    readonly property Item list: listView
    // The scrolling body in use: the rows' list, or the column of the header and a state.
    readonly property Flickable scroller: listView.visible ? listView : flat

    implicitHeight: scrolling ? 400 : body.implicitHeight + 2 * inner
    implicitWidth: 600

    VeltoTableLayout {
        id: layout
        model: table.model
        width: table.width - 2 * table.inner
        trailing: !!table.trailing
        chevron: table.chevronColumn
    }

    function toggle(key) {
        const now = layout.toggle(key)
        table.expansionChanged(key, now)
    }
    function tap(index, key, expandable) {
        if (table.rowsTappable) {
            Haptics.selection()
            table.rowTapped(index, key)
        } else if (expandable) {
            Haptics.selection()
            table.toggle(key)
        }
    }
    function textStyle(column) {
        return column.numeric ? VeltoType.numMd : column.emphasis ? VeltoType.title : VeltoType.body
    }
    // x of a cell on a line, mirrored in right-to-left layouts.
    function cellX(x, w, lineWidth) { return VeltoLocale.rtl ? lineWidth - x - w : x }
    // Whether a cell's content stands at the right of its cell. An amount's digits run left to right
    // whatever the language, so a column of amounts lines up on the decimal point only at the right;
    // in Arabic the currency then stands on the inner side of the number.
    function contentAtRight(column) {
        return (column.align === "end") !== VeltoLocale.rtl || (VeltoLocale.rtl && column.kind === "amount")
    }

    Rectangle {
        objectName: "table-frame"
        anchors.fill: parent
        visible: table.framed
        color: Theme.surface
        radius: 16
        border.width: 1
        border.color: Theme.hairline
    }

    Item {
        id: body
        x: table.inner
        y: table.inner
        width: table.width - 2 * table.inner
        height: table.height - 2 * table.inner
        implicitHeight: table.scrolling ? 0 : flat.implicitHeight
        clip: table.framed

        // Scrolling with rows: a pinned header, and below it only the rows in view. The rows scroll
        // in their own clipped box, never beneath the header: a press on the header reaches no row
        // (Qt offers a press to the tap handlers of every item under it, whatever lies above them).
        // Made once and kept while the list is hidden (nothing to list, a search on its way), as
        // the rows are: made again at each search, it cost a keystroke's frame its header.
        Loader {
            id: pinnedHeader
            active: table.scrolling && !table.phone
            visible: active && listView.visible
            width: parent.width
            height: active ? 45 : 0
            sourceComponent: headerC
        }
        VeltoKeyedListView {
            id: listView
            objectName: "table-list"
            visible: table.scrolling && table.tableState === "data" && table.rowCount > 0
            y: pinnedHeader.height
            width: parent.width
            height: parent.height - pinnedHeader.height
            clip: true
            // The rows, header and footer stay while the list is hidden (nothing to list) or has no
            // more: let go and taken again at each search that found nothing, or each change of
            // `hasMore`, they left script objects reachable every time.
            model: table.scrolling ? table.model : null
            cacheBuffer: 0
            boundsBehavior: table.boundsBehavior
            delegate: rowC
            footer: table.scrolling ? footerC : null
        }

        // Not scrolling, or nothing to list: the header and the content in one column.
        Flickable {
            id: flat
            visible: !listView.visible
            anchors.fill: parent
            implicitHeight: flatColumn.implicitHeight
            contentHeight: flatColumn.implicitHeight
            interactive: table.scrolling
            boundsBehavior: table.boundsBehavior
            Column {
                id: flatColumn
                width: body.width
                Loader { width: parent.width; visible: !table.phone; height: visible ? 45 : 0; sourceComponent: headerC }
                // In a box as the states below: the skeleton's height goes with it once the rows come.
                Item {
                    width: parent.width
                    height: skeletonLoader.active && skeletonLoader.item ? skeletonLoader.height : 0
                    Loader { id: skeletonLoader; width: parent.width; active: table.tableState === "loading"; sourceComponent: skeletonC }
                }
                // A Loader keeps the size of the item it last held: the error and empty states stand
                // in boxes that take none once their Loader is inactive, or a table filled after one
                // of them keeps a gap above its rows.
                Item {
                    width: parent.width
                    height: errorLoader.active && errorLoader.item ? errorLoader.height : 0
                    Loader {
                        id: errorLoader
                        width: parent.width
                        active: table.tableState === "error"
                        sourceComponent: ErrorState {
                            height: 300
                            message: table.errorMessage
                            retryLabel: table.retryLabel
                            onRetry: table.retry()
                        }
                    }
                }
                Item {
                    width: parent.width
                    height: emptyLoader.active && emptyLoader.item ? emptyLoader.height : 0
                    Loader {
                        id: emptyLoader
                        width: parent.width
                        active: table.tableState === "data" && table.rowCount === 0
                        sourceComponent: EmptyState {
                            objectName: "table-empty"
                            height: 300
                            glyph: table.empty.glyph || "tray"
                            title: table.empty.title || ""
                            message: table.empty.message || ""
                            actionLabel: table.empty.actionLabel || ""
                            onAction: table.emptyAction()
                        }
                    }
                }
                Repeater {
                    model: !table.scrolling && table.tableState === "data" ? table.model : null
                    delegate: rowC
                }
                Loader {
                    width: parent.width
                    active: table.tableState === "data" && table.hasMore && !listView.visible
                    sourceComponent: footerC
                }
            }
        }
    }

    Component {
        id: headerC
        Rectangle {
            objectName: "table-header"
            width: body.width
            height: 45
            color: Theme.surface
            Repeater {
                model: layout.fitted
                VeltoClippedText {
                    required property var modelData
                    objectName: "table-header-label"
                    x: table.cellX(modelData.x, modelData.width, body.width)
                    width: modelData.width
                    height: 44
                    verticalAlignment: Text.AlignVCenter
                    // Over its cells' content: placed by the language here, not by the mirroring around.
                    LayoutMirroring.enabled: false
                    horizontalAlignment: table.contentAtRight(modelData.column) ? Text.AlignRight : Text.AlignLeft
                    text: modelData.column.label.toUpperCase()
                    font: VeltoType.with(VeltoType.label, 0, 0, 0.8)
                    color: Theme.textMuted
                }
            }
            VeltoHairline { y: 44; width: parent.width }
        }
    }

    Component {
        id: footerC
        Item {
            objectName: "table-footer"
            width: body.width
            // Shown while there are more rows.
            visible: table.hasMore
            height: visible ? 57 : 0
            VeltoHairline { subtle: true; width: parent.width }
            VeltoSpinner {
                objectName: "table-footer-spinner"
                visible: table.loadingMore
                anchors.centerIn: parent
                size: 20
            }
            VeltoButton {
                objectName: "table-load-more"
                visible: !table.loadingMore
                anchors.centerIn: parent
                variant: "ghost"
                size: "compact"
                label: table.loadMoreLabel
                enabled: table.canLoadMore
                onClicked: table.loadMore()
            }
        }
    }

    Component {
        id: skeletonC
        SkeletonScope {
            width: body.width
            Column {
                width: body.width
                Repeater {
                    model: table.loadingRows
                    Item {
                        required property int index
                        readonly property real factor: layout.skeletonFactor(index)
                        width: body.width
                        height: 64 + (index > 0 ? 1 : 0)
                        VeltoHairline { visible: index > 0; subtle: true; width: parent.width }
                        Item {
                            y: index > 0 ? 1 : 0
                            width: parent.width
                            height: 64
                            Repeater {
                                model: table.phone ? [] : layout.fitted
                                Item {
                                    required property var modelData
                                    x: table.cellX(modelData.x, modelData.width, body.width)
                                    width: modelData.width
                                    height: 64
                                    SkeletonBlock {
                                        anchors.verticalCenter: parent.verticalCenter
                                        readonly property real f: modelData.column.align === "end" ? 0.7 : factor
                                        width: parent.width * f
                                        x: (modelData.column.align === "end") !== VeltoLocale.rtl ? parent.width - width : 0
                                        blockHeight: 13
                                    }
                                }
                            }
                            Item {
                                visible: table.phone
                                x: 20
                                width: parent.width - 40
                                height: 64
                                Column {
                                    anchors.verticalCenter: parent.verticalCenter
                                    x: VeltoLocale.rtl ? parent.width - width : 0
                                    width: parent.width - 88
                                    spacing: 8
                                    // A Column places its children at its left in every language.
                                    SkeletonBlock {
                                        objectName: "table-phone-title-block"
                                        x: VeltoLocale.rtl ? parent.width - width : 0
                                        width: parent.width * factor
                                        blockHeight: 14
                                    }
                                    SkeletonBlock { x: VeltoLocale.rtl ? parent.width - width : 0; width: parent.width * 0.7 * factor; blockHeight: 11 }
                                }
                                SkeletonBlock {
                                    anchors.verticalCenter: parent.verticalCenter
                                    x: VeltoLocale.rtl ? 0 : parent.width - 72
                                    width: 72
                                    blockHeight: 14
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    Component {
        id: rowC
        VeltoListSlot {
            id: rowItem
            objectName: table.rowNamePrefix !== "" ? table.rowNamePrefix + String(key) : "table-row"
            // Required properties keep the model's roles out of the delegate's names (the slot
            // holds the row's index).
            required property var model
            readonly property var row: model
            readonly property int rowIndex: index
            readonly property var key: row[table.keyRole]
            readonly property bool selected: table.selectedRole !== "" && !!row[table.selectedRole]
            readonly property string tone: table.toneRole !== "" && row[table.toneRole] ? row[table.toneRole] : ""
            readonly property bool expanded: layout.expandedRevision >= 0 && layout.isExpanded(key)
            readonly property bool panelBuilt: !!table.expandedPanel
                && (table.expandableRole === "" || !!row[table.expandableRole])
            readonly property bool expandable: panelBuilt || (!!table.expandedPanel && expanded)
            readonly property color stripe: tone !== "" ? Theme.tones[tone] ?? Theme.tones.neutral : (selected ? Theme.primary : "transparent")
            readonly property real lineTop: rowIndex > 0 ? 1 : 0
            width: body.width
            height: lineTop + line.height + expansionLoader.height
            readonly property bool inView: table.viewHeight < 0 || table.scrolling
                || (y + height >= table.viewTop - table.viewHeight && y <= table.viewTop + 2 * table.viewHeight)
            // Not drawn, keeping its place in the column (a hidden row would leave it); on the grid
            // its cells are made only while it stands in view, as a grid line is as high without them.
            opacity: inView ? 1 : 0
            readonly property bool cellsMade: inView || table.phone

            VeltoHairline { visible: rowItem.rowIndex > 0; subtle: true; width: parent.width }
            Item {
                id: line
                objectName: "table-row-line"
                y: rowItem.lineTop
                width: parent.width
                height: table.phone ? phoneLoader.height : table.lineHeight
                Accessible.role: table.rowsTappable || rowItem.expandable ? Accessible.Button : Accessible.Row
                Accessible.checkable: true
                Accessible.checked: rowItem.selected

                // The grid line.
                Rectangle {
                    visible: !table.phone
                    anchors.fill: parent
                    color: rowItem.selected ? Theme.primarySoft : rowItem.expanded ? Theme.surface : "transparent"
                    Rectangle {
                        visible: rowItem.stripe.a > 0
                        width: 4
                        height: parent.height
                        x: VeltoLocale.rtl ? parent.width - 4 : 0
                        color: rowItem.stripe
                    }
                    Repeater {
                        model: table.phone || !rowItem.cellsMade ? [] : layout.fitted
                        Item {
                            id: cellBox
                            required property var modelData
                            readonly property var column: modelData.column
                            readonly property bool atEnd: column.align === "end"
                            x: table.cellX(modelData.x, modelData.width, body.width)
                            width: modelData.width
                            height: table.lineHeight
                            Loader {
                                id: cellLoader
                                anchors.verticalCenter: parent.verticalCenter
                                x: table.contentAtRight(cellBox.column) ? cellBox.width - width : 0
                                width: Math.min(cellBox.width, implicitWidth)
                                sourceComponent: cellBox.column.kind === "cell" ? cellBox.column.cell
                                    : cellBox.column.kind === "status" ? statusCell
                                    : cellBox.column.kind === "amount" ? amountCell : textCell
                                onLoaded: {
                                    if ("row" in item)
                                        item.row = Qt.binding(() => rowItem.row)
                                    if ("index" in item)
                                        item.index = Qt.binding(() => rowItem.rowIndex)
                                }
                                Component {
                                    id: statusCell
                                    VeltoStatusPill { status: rowItem.row[cellBox.column.statusRole] || ({ label: "", tone: "neutral" }) }
                                }
                                Component {
                                    id: amountCell
                                    Text {
                                        objectName: "table-amount"
                                        text: VeltoFormat.money(rowItem.row[cellBox.column.amountRole] || 0, cellBox.column.currency, VeltoLocale.code)
                                        textFormat: Text.PlainText
                                        font: VeltoType.numMd
                                        color: Theme.text
                                    }
                                }
                                Component {
                                    id: textCell
                                    Text {
                                        objectName: "cell-" + cellBox.column.textRole
                                        width: Math.min(implicitWidth, cellBox.width)
                                        text: cellBox.column.textRole !== "" ? layout.figure(String(rowItem.row[cellBox.column.textRole] ?? ""), cellBox.column.numeric) : ""
                                        textFormat: Text.PlainText
                                        elide: Text.ElideRight
                                        font: table.textStyle(cellBox.column)
                                        color: cellBox.column.muted ? Theme.textSecondary : Theme.text
                                    }
                                }
                            }
                        }
                    }
                    Loader {
                        objectName: "table-trailing"
                        active: !!table.trailing && rowItem.cellsMade
                        readonly property real slotX: body.width - 20 - (table.chevronColumn ? 32 : 0) - 44
                        x: table.cellX(slotX, 44, body.width) + (44 - width) / 2
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: table.trailing
                        onLoaded: {
                            if ("row" in item)
                                item.row = Qt.binding(() => rowItem.row)
                            if ("index" in item)
                                item.index = Qt.binding(() => rowItem.rowIndex)
                        }
                    }
                    Loader {
                        // Only in tables with a chevron column.
                        active: table.chevronColumn && rowItem.cellsMade
                        readonly property real slotX: body.width - 20 - 20
                        x: table.cellX(slotX, 20, body.width) - 12
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: Item {
                            objectName: "table-chevron"
                            visible: rowItem.expandable || (table.rowsTappable && table.showChevron)
                            width: 44
                            height: 44
                            VeltoGlyphIcon {
                                anchors.centerIn: parent
                                glyph: rowItem.expandable ? "chevronDown" : "chevronForward"
                                size: 18; width: 18; height: 18
                                glyphColor: Theme.textMuted
                                rotation: rowItem.expandable && rowItem.expanded ? 180 : 0
                                Behavior on rotation { NumberAnimation { duration: table.motionMs; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
                            }
                            // On a tappable row the chevron toggles by itself (without a haptic).
                            TapHandler {
                                enabled: rowItem.expandable && table.rowsTappable
                                onTapped: table.toggle(rowItem.key)
                            }
                        }
                    }
                }

                // Phone rows are made only on phones.
                Loader {
                    id: phoneLoader
                    active: table.phone
                    width: parent.width
                    sourceComponent: Component {
                        VeltoListRow {
                            id: phoneRow
                            objectName: "table-phone-row"
                            width: line.width
                            variant: "bill"
                            readonly property var titleColumn: layout.titleColumn
                            readonly property var valueColumn: layout.valueColumn
                            readonly property var statusColumn: layout.statusColumn
                            title: titleColumn ? String(rowItem.row[titleColumn.textRole] ?? "") : ""
                            subtitle: layout.phoneSubtitle(layout.metaColumns.map(c =>
                                layout.figure(String(rowItem.row[c.phoneTextRole || c.textRole] ?? ""), c.numeric)))
                            // The row's columns said on a phone's narrow line: a second line
                            // before any of them is cut.
                            subtitleLines: 2
                            amount: valueColumn && valueColumn.amountRole !== "" ? rowItem.row[valueColumn.amountRole] : undefined
                            currency: valueColumn ? valueColumn.currency : ""
                            figureWidth: valueColumn && valueColumn.width > 0 ? valueColumn.width : 0
                            value: valueColumn && valueColumn.amountRole === "" ? layout.figure(String(rowItem.row[valueColumn.textRole] ?? ""), valueColumn.numeric) : ""
                            status: statusColumn ? rowItem.row[statusColumn.statusRole] : undefined
                            tone: rowItem.tone
                            selected: rowItem.selected
                            tappable: table.rowsTappable || rowItem.expandable
                            showChevron: table.rowsTappable && table.showChevron
                            trailing: !!table.trailing || rowItem.expandable ? phoneTrailing : null
                            onTapped: {
                                if (table.rowsTappable)
                                    table.rowTapped(rowItem.rowIndex, rowItem.key)
                                else if (rowItem.expandable)
                                    table.toggle(rowItem.key)
                            }
                            Component {
                                id: phoneTrailing
                                Row {
                                    spacing: 8
                                    Loader {
                                        anchors.verticalCenter: parent.verticalCenter
                                        active: !!table.trailing
                                        sourceComponent: table.trailing
                                        onLoaded: if ("row" in item) item.row = Qt.binding(() => rowItem.row)
                                    }
                                    VeltoGlyphIcon {
                                        visible: rowItem.expandable
                                        anchors.verticalCenter: parent.verticalCenter
                                        glyph: "chevronDown"; size: 18; width: 18; height: 18
                                        glyphColor: Theme.textMuted
                                        rotation: rowItem.expanded ? 180 : 0
                                        Behavior on rotation { NumberAnimation { duration: table.motionMs } }
                                    }
                                }
                            }
                        }
                    }
                }
                TapHandler {
                    enabled: !table.phone && (table.rowsTappable || rowItem.expandable)
                    onTapped: table.tap(rowItem.rowIndex, rowItem.key, rowItem.expandable)
                }
            }
            // The expansion area: the nested panel while expanded and built, else nothing (and nothing
            // at all in a table without panels).
            Loader {
                id: expansionLoader
                active: !!table.expandedPanel
                y: rowItem.lineTop + line.height
                width: parent.width
                height: item ? item.height : 0
                sourceComponent: Item {
                    id: expansion
                    objectName: "table-expansion"
                    width: expansionLoader.width
                    clip: true
                    readonly property bool open: rowItem.expanded && rowItem.panelBuilt
                    height: open ? panel.height : 0
                    Behavior on height { NumberAnimation { duration: table.motionMs; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
                    Rectangle {
                        id: panel
                        objectName: "table-panel"
                        width: parent.width
                        height: panelLoader.height + 12 + 16 + 1
                        color: Theme.ground
                        visible: expansion.height > 0
                        VeltoHairline { subtle: true; width: parent.width }
                        Loader {
                            id: panelLoader
                            objectName: "table-panel-content"
                            x: 20; y: 13
                            width: parent.width - 40
                            // What the panel holds starts at the start side, also in a table outside
                            // the shell's mirroring.
                            LayoutMirroring.enabled: VeltoLocale.rtl
                            LayoutMirroring.childrenInherit: true
                            active: expansion.open || expansion.height > 0
                            sourceComponent: table.expandedPanel
                            onLoaded: {
                                // A text as wide as the panel aligns by its own script unless told,
                                // so a Latin name would stay at the left in Arabic: the start edge,
                                // which mirroring turns to the right.
                                if ("effectiveHorizontalAlignment" in item && item.horizontalAlignment === Text.AlignLeft)
                                    item.horizontalAlignment = Text.AlignLeft
                                if ("row" in item)
                                    item.row = Qt.binding(() => rowItem.row)
                                if ("index" in item)
                                    item.index = Qt.binding(() => rowItem.rowIndex)
                            }
                        }
                    }
                }
            }
        }
    }
}
