import QtQuick
import Velto.Checkout
import Velto.DesignSystem
import Velto.Frame
import Velto.History

// The teller's orders tab: this till's sales or the branch's, searched and filtered on the device,
// in the orders table; the selected sale beside it from a body 1016 wide (a pane of 560, 16 apart),
// else a page of its own over it; pulled down, the server is asked and the list read again. Everything shown comes from the page's HistoryNotifier, made and gone with it.
VeltoPageScaffold {
    id: screen
    objectName: "screen-orders"
    // The scope the shell opens with (always this till).
    property bool thisTill: true
    // The ready scope's shared state; none: nothing is read.
    required property SharedState shared
    // The id of the shell's own open till, "" when none.
    property string ownTillId: ""
    // The receipt printing of the ready scope (its charge desk's `receiptPreview()`, owned by the
    // host); none: the sale panel offers no reprint.
    property ReceiptPreview receiptPreview: null
    // The pull from the server the shell hands down: a function given a `done` function, called
    // once the pull has ended; none: a pull only reads the list again.
    property var pull: null
    readonly property bool phone: VeltoLayout.isPhone(Window.width, Window.height)
    // The sale beside the list once the body is 1016 wide on a tablet (a pane of 560, 16 apart,
    // and at least 440 for the list).
    readonly property bool split: !phone && body.width - 560 - 16 >= 440
    readonly property alias history: notifier

    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    title: tr("history.title")
    subtitle: notifier.scopeLine
    // The page's gutters on both sides, mirrored in Arabic.
    contentWidth: "full"
    holdBody: true

    // A pull: the server first (through the shell), then the scope's list read again.
    function refresh() {
        return new Promise(resolve => {
            const reread = () => {
                notifier.load()
                resolve()
            }
            if (typeof screen.pull === "function")
                screen.pull(reread)
            else
                reread()
        })
    }

    // A manager's PIN asked while this tab shows opens here.
    property ApprovalPrompt pinPrompt: null
    Connections {
        target: ManagerPrompts
        function onOpened(prompt) {
            screen.pinPrompt = prompt
            Overlays.showVeltoSheet(screen, pinC, { size: "hug", maxWidth: 420 })
        }
    }
    Component {
        id: pinC
        ApprovalSheet { prompt: screen.pinPrompt }
    }

    // The table draws the selected sale only beside its panel.
    Binding { target: notifier.rows; property: "selectedKey"; value: screen.split ? notifier.selectedId : "" }

    HistoryNotifier {
        id: notifier
        ownTillId: screen.ownTillId
        shared: screen.shared
        Component.onCompleted: if (!screen.thisTill) setScope(1)
    }

    Item {
        id: body
        anchors.fill: parent

        Column {
            id: master
            objectName: "orders-master"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            width: screen.split && notifier.selectedId !== "" ? parent.width - pane.width - 16 : parent.width
            spacing: 12

            // The search field and the scope: one row on a tablet (the scope 280 wide), the scope
            // under the field on a phone, and on a tablet whose sale pane leaves the field too
            // narrow for its hint.
            Flow {
                objectName: "orders-header"
                width: master.width
                spacing: 12
                VeltoField {
                    id: search
                    objectName: "orders-search"
                    readonly property bool besideScope: !screen.phone && master.width - scopeControl.width - 12 >= hintWidth
                    width: besideScope ? master.width - scopeControl.width - 12 : master.width
                    glyph: "search"
                    hint: screen.tr("history.search_hint")
                    onEdited: (text) => notifier.setSearch(text)
                }
                VeltoSegmented {
                    id: scopeControl
                    objectName: "orders-scope"
                    width: screen.phone ? master.width : Math.min(280, master.width)
                    value: notifier.scope
                    items: [{ value: 0, label: screen.tr("history.this_shift") },
                            { value: 1, label: screen.tr("order.all") }]
                    onPicked: (value) => notifier.setScope(value)
                }
            }
            Flow {
                objectName: "orders-filters"
                width: master.width
                spacing: 8
                Repeater {
                    model: [{ v: 0, k: "history.type.all" }, { v: 1, k: "history.type.dine_in" },
                            { v: 2, k: "history.type.takeaway" }, { v: 3, k: "history.type.online" },
                            { v: 4, k: "history.voided" }]
                    VeltoChip {
                        required property var modelData
                        objectName: "orders-filter-" + modelData.v
                        label: screen.tr(modelData.k)
                        selected: notifier.filter === modelData.v
                        onTapped: notifier.setFilter(modelData.v)
                    }
                }
            }
            // The branch's search only: offline with pages loaded earlier (they stay listed), or a
            // further page that failed (tapped: page 1 read again).
            NoticeBanner {
                id: banner
                objectName: "orders-banner"
                readonly property bool offline: notifier.scope === 1 && !notifier.online && notifier.loadedCount > 0
                readonly property bool failed: notifier.scope === 1 && notifier.online && notifier.error !== undefined
                                               && notifier.loadedCount > 0
                visible: offline || failed
                width: master.width
                tone: offline ? "warning" : "danger"
                glyph: offline ? "wifi.slash" : "exclamationmark.triangle"
                text: offline ? screen.tr("history.offline_cached")
                              : (Texts.revision >= 0 && failed ? Texts.of(notifier.error) : "")
                tappable: failed
                onTapped: notifier.load()
            }
            VeltoRefresh {
                id: refreshArea
                objectName: "orders-refresh"
                width: master.width
                height: master.height - y - 24
                scrollable: table.scroller
                action: () => screen.refresh()
                OrdersTable {
                    id: table
                    objectName: "orders-list"
                    anchors.fill: parent
                    model: notifier.rows
                    fillHeight: true
                    framed: true
                    // Always scrollable, even when the rows fit, so a pull reaches the refresh.
                    boundsBehavior: Flickable.DragOverBounds
                    rowsTappable: true
                    rowNamePrefix: "orders-row-"
                    // A tablet never stacks the rows, however narrow the list.
                    phoneRows: screen.phone ? undefined : false
                    // The first that applies: loading with nothing yet, a failure with nothing
                    // loaded, the branch offline with nothing loaded, no own till, the rows.
                    readonly property bool none: notifier.loadedCount === 0
                    readonly property string mode: notifier.loading && none ? "loading"
                        : notifier.error !== undefined && none ? "error"
                        : notifier.scope === 1 && !notifier.online && none ? "offline"
                        : notifier.scope === 0 && screen.ownTillId === "" ? "noTill" : "rows"
                    tableState: mode === "loading" ? "loading" : mode === "error" ? "error" : "data"
                    loadingRows: 6
                    errorMessage: Texts.revision >= 0 && mode === "error" ? Texts.of(notifier.error) : ""
                    retryLabel: screen.tr("history.retry")
                    hasMore: mode === "rows" && notifier.hasMore
                    loadingMore: notifier.loadingMore
                    empty: mode === "offline" ? { title: screen.tr("history.offline_search"), glyph: "wifi.slash", actionLabel: screen.tr("history.retry") }
                         : mode === "noTill" ? { title: screen.tr("history.no_shift"), glyph: "lock", actionLabel: screen.tr("order.all") }
                         : none ? { title: screen.tr("history.empty"), message: screen.tr("history.empty_message"), glyph: "tray" }
                         : { title: screen.tr("history.no_match"), glyph: "line.3.horizontal.decrease.circle" }
                    onRowTapped: (index, key) => notifier.select(key)
                    onRetry: notifier.load()
                    onLoadMore: notifier.showMore()
                    onEmptyAction: mode === "noTill" ? notifier.setScope(1) : notifier.load()
                }
            }
        }

        VeltoCard {
            id: pane
            objectName: "orders-pane"
            visible: screen.split && notifier.selectedId !== ""
            flush: true
            width: 560
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 24
            anchors.right: parent.right
            SalePanelView {
                objectName: "orders-sale"
                // The card lays its content in a column: the panel takes the card's whole size.
                width: pane.width
                height: pane.height
                history: pane.visible ? notifier : null
                preview: screen.receiptPreview
                shared: screen.shared
                onCloseRequested: notifier.clearSelection()
            }
        }

        // Narrower than 1016 the sale is a page of its own over the list, with a back tile.
        Rectangle {
            id: page
            objectName: "orders-sale-page"
            visible: !screen.split && notifier.selectedId !== ""
            anchors.fill: parent
            color: Theme.ground
            VeltoHeader {
                id: pageHeader
                objectName: "orders-sale-page-header"
                width: parent.width
                hasBack: true
                title: pagePanel.panel.title
                onBack: notifier.clearSelection()
            }
            SalePanelView {
                id: pagePanel
                objectName: "orders-sale-pushed"
                anchors.top: pageHeader.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                showHeader: false
                history: page.visible ? notifier : null
                preview: screen.receiptPreview
                shared: screen.shared
            }
        }
    }
}
