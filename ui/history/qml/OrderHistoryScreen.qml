import QtQuick
import Velto.Checkout
import Velto.DesignSystem
import Velto.Frame
import Velto.Checkout
import Velto.History

// The teller's orders tab: this till's sales or the branch's, searched and filtered on the device,
// in one list; the selected sale beside the list from 1016 wide (a pane of 560, 16 apart), else
// the list alone. Everything shown comes from the page's HistoryNotifier, made and gone with it.
VeltoPageScaffold {
    id: screen
    objectName: "screen-orders"
    // The scope the shell opens with (always this till).
    property bool thisTill: true
    // The ready scope's shared state; none: nothing is read.
    property SharedState shared: null
    // The id of the shell's own open till, "" when none.
    property string ownTillId: ""
    // The receipt printing of the ready scope (its charge desk's `receiptPreview()`, owned by the
    // host); none: the sale panel offers no reprint.
    property ReceiptPreview receiptPreview: null
    readonly property bool split: width >= 1016
    readonly property alias history: notifier

    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    title: tr("history.title")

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

    HistoryNotifier {
        id: notifier
        ownTillId: screen.ownTillId
        shared: screen.shared
        Component.onCompleted: if (!screen.thisTill) setScope(1)
    }

    Item {
        anchors.fill: parent

        Column {
            id: master
            objectName: "orders-master"
            anchors.top: parent.top
            anchors.bottom: parent.bottom
            anchors.left: parent.left
            width: screen.split && notifier.selectedId !== "" ? parent.width - pane.width - 16 : parent.width
            spacing: 12

            VeltoSegmented {
                objectName: "orders-scope"
                width: Math.min(280, master.width)
                value: notifier.scope
                items: [{ value: 0, label: screen.tr("history.this_shift") },
                        { value: 1, label: screen.tr("history.type.all") }]
                onPicked: (value) => notifier.setScope(value)
            }
            VeltoField {
                objectName: "orders-search"
                width: master.width
                glyph: "search"
                hint: screen.tr("history.search_hint")
                onEdited: (text) => notifier.setSearch(text)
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
            ListView {
                id: list
                objectName: "orders-list"
                width: master.width
                height: master.height - y
                clip: true
                // Rows scrolled out are given to the rows scrolling in: a long day scrolls without
                // making a row per frame.
                reuseItems: true
                model: notifier.rows
                delegate: VeltoListRow {
                    required property string saleId
                    required property string number
                    required property string stamp
                    required property string statusLabel
                    required property string statusTone
                    required property string totalText
                    required property var sale
                    objectName: "orders-row-" + saleId
                    width: ListView.view.width
                    variant: "bill"
                    title: number
                    subtitle: stamp
                    amount: sale.totalMinor
                    status: ({ label: statusLabel, tone: statusTone })
                    tappable: true
                    selected: notifier.selectedId === saleId
                    onTapped: notifier.select(saleId)
                }
                // This till's rows 20 more at a time; the branch's next page.
                footer: Item {
                    width: ListView.view ? ListView.view.width : 0
                    height: loadMore.visible ? loadMore.height + 24 : 0
                    VeltoButton {
                        id: loadMore
                        objectName: "orders-load-more"
                        anchors.horizontalCenter: parent.horizontalCenter
                        y: 12
                        visible: notifier.hasMore
                        variant: "ghost"
                        busy: notifier.loadingMore
                        label: screen.tr("search.load_more")
                        onClicked: notifier.showMore()
                    }
                }
                EmptyState {
                    objectName: "orders-empty"
                    y: list.headerItem ? list.headerItem.height : 0
                    width: parent.width
                    height: 260
                    visible: list.count === 0 && !notifier.loading
                    // Rows loaded that none passes the filter or the search, or none at all.
                    readonly property bool narrowed: notifier.search !== "" || notifier.filter !== 0
                    glyph: narrowed ? "line.3.horizontal.decrease.circle" : "tray"
                    title: screen.tr(narrowed ? "history.no_match" : "history.empty")
                    message: narrowed ? "" : screen.tr("history.empty_message")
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
