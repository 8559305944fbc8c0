import QtQuick
import Velto.DesignSystem
import Velto.Demo

// Whole screens at terminal sizes, each opening its overlays when it is shown.
Item {
    id: screens
    property string screen: "chrome-tablet"
    readonly property var tabs: [
        { label: "Sell", glyph: "bag", badge: 0, ringCount: 0 },
        { label: "Orders", glyph: "receipt", badge: 12, ringCount: 0 },
        { label: "Tables", glyph: "table", badge: 0, ringCount: 0 },
        { label: "Till", glyph: "wallet", badge: 1234, ringCount: 0 },
        { label: "Settings", glyph: "settings", badge: 0, ringCount: 0 }
    ]
    readonly property var chrome: ({
        today: "2025-03-10", firstWeekday: 6,
        weekdayNames: ["Sat", "Sun", "Mon", "Tue", "Wed", "Thu", "Fri"],
        monthNames: ["January", "February", "March", "April", "May", "June", "July", "August", "September", "October", "November", "December"],
        shortMonthNames: ["Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"]
    })
    readonly property var periodLabels: ({
        title: "Report period", fromCaption: "FROM", toCaption: "TO", apply: "Apply", custom: "Custom range",
        pickStart: "Pick the first day", pickEnd: "Pick the last day", rangePicked: "Range picked",
        previousMonth: "Previous month", nextMonth: "Next month"
    })
    readonly property var periodPresets: [{ id: "today", label: "Today" }, { id: "yesterday", label: "Yesterday" },
                                          { id: "week", label: "This week" }, { id: "month", label: "This month" }]

    DemoBillsModel { id: fewBills; count: 6 }
    DemoBillsModel { id: manyBills; count: 10000 }

    Loader {
        anchors.fill: parent
        sourceComponent: screens.screen === "chrome-tablet" || screens.screen === "chrome-phone" ? chromeScreen
            : screens.screen === "sheet" ? sheetScreen
            : screens.screen === "dialog" ? dialogScreen
            : screens.screen === "top-card" ? topCardScreen
            : screens.screen === "panel" ? panelScreen
            : screens.screen === "table" ? tableScreen : pickerScreen
    }

    component BillColumns: VeltoDataTable {
        keyRole: "key"
        selectedRole: "selected"
        toneRole: "tone"
        loadMoreLabel: "Load more"
        VeltoColumn { label: "Table"; textRole: "table"; emphasis: true }
        VeltoColumn { label: "Waiter"; textRole: "waiter"; dropOrder: 2 }
        VeltoColumn { label: "Opened"; textRole: "opened"; numeric: true; muted: true; width: 90; dropOrder: 3 }
        VeltoColumn { label: "Status"; statusRole: "status"; width: 130; dropOrder: 1 }
        VeltoColumn { label: "Total"; amountRole: "total"; currency: "EGP"; align: "end"; width: 140 }
    }

    // The chrome around an orders page; on a phone the table stacks its rows.
    Component {
        id: chromeScreen
        VeltoShellScaffold {
            tabs: screens.tabs
            selectedIndex: 1
            person: ({ name: "Sara Adel", initial: "S", online: true })
            personTappable: true
            branchName: "Zamalek, 26th of July Street"
            deviceCode: "T-03"
            outboxState: "queued"
            outboxLabel: "Queued"
            outboxCount: 3
            VeltoPageScaffold {
                anchors.fill: parent
                title: "Open bills"
                subtitle: "6 bills on 5 tables"
                actions: [ VeltoHeaderAction { glyph: "refresh"; label: "Refresh" } ]
                Flickable {
                    anchors.fill: parent
                    contentHeight: billTable.height + 40
                    clip: true
                    BillColumns {
                        id: billTable
                        x: VeltoLayout.gutter(screens.width, screens.height)
                        y: 16
                        width: parent.width - 2 * x
                        model: fewBills
                        hasMore: true
                        canLoadMore: true
                        expandedPanel: Component {
                            Text {
                                property var row
                                text: row ? row.table + " \u00B7 " + row.guests + " guests \u00B7 opened " + row.opened : ""
                                textFormat: Text.PlainText
                                font: VeltoType.bodySm
                                color: Theme.textSecondary
                            }
                        }
                        Component.onCompleted: layout.toggle("bill-1")
                    }
                }
            }
        }
    }

    component Backdrop: Rectangle {
        color: Theme.ground
        Column {
            x: 24; y: 24
            width: parent.width - 48
            spacing: 12
            VeltoSectionHeader { width: parent.width; title: "Menu"; glyph: "grid" }
            Flow {
                width: parent.width
                spacing: 12
                Repeater {
                    model: ["Flat white", "Cappuccino", "Mint tea", "Croissant", "Falafel wrap", "Lemon juice"]
                    VeltoCard {
                        required property string modelData
                        width: 180
                        Text { text: modelData; textFormat: Text.PlainText; font: VeltoType.title; color: Theme.text }
                        MoneyText { minor: 6500; currency: "EGP"; font: VeltoType.moneyMd; color: Theme.textSecondary }
                    }
                }
            }
        }
    }

    component ItemSheet: Column {
        topPadding: 20
        bottomPadding: 20
        spacing: 16
        Text {
            anchors.left: parent.left; anchors.leftMargin: 20
            text: "Flat white"; textFormat: Text.PlainText; font: VeltoType.h2; color: Theme.text
        }
        Text {
            anchors.left: parent.left; anchors.leftMargin: 20
            text: "Double shot, steamed milk"; textFormat: Text.PlainText; font: VeltoType.body; color: Theme.textSecondary
        }
        Row {
            anchors.left: parent.left; anchors.leftMargin: 20
            spacing: 8
            VeltoChip { label: "Small" }
            VeltoChip { label: "Regular"; selected: true }
            VeltoChip { label: "Large" }
        }
        Row {
            anchors.left: parent.left; anchors.leftMargin: 20
            spacing: 16
            VeltoStepper { value: 2; min: 1; max: 99 }
            VeltoButton { label: "Add to cart"; glyph: "plus"; width: 220; onClicked: Overlays.close(this, "added") }
        }
    }

    Component {
        id: sheetScreen
        Backdrop {
            Component { id: itemSheet; ItemSheet {} }
            id: sheetBackdrop
            Component.onCompleted: Qt.callLater(() => {
                Overlays.showVeltoSheet(sheetBackdrop, itemSheet)
                AppToastNotifier.show("Kitchen printer offline: the chit is kept", "printer", "danger", { actionLabel: "Retry", action: () => {} })
            })
        }
    }

    Component {
        id: dialogScreen
        Backdrop {
            id: dialogBackdrop
            Component.onCompleted: Qt.callLater(() => Overlays.showVeltoConfirm(dialogBackdrop, "Cancel", "Sign out",
                "Sign out of this terminal?", "Unsent sales stay queued and go out when someone signs in again."))
        }
    }

    Component {
        id: topCardScreen
        Backdrop {
            Component {
                id: doneCard
                Rectangle {
                    implicitHeight: 92
                    radius: 16
                    color: Theme.surface
                    border.width: 1
                    border.color: Theme.hairline
                    Row {
                        anchors.left: parent.left
                        anchors.leftMargin: 16
                        anchors.verticalCenter: parent.verticalCenter
                        spacing: 14
                        SettleMark { width: 40; height: 40; anchors.verticalCenter: parent.verticalCenter }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            Text { text: "Sale settled"; textFormat: Text.PlainText; font: VeltoType.title; color: Theme.text }
                            MoneyText { minor: 84500; currency: "EGP"; font: VeltoType.money; color: Theme.textSecondary }
                        }
                    }
                }
            }
            id: topCardBackdrop
            Component.onCompleted: Qt.callLater(() => {
                Overlays.showVeltoTopCard(topCardBackdrop, doneCard, { start: 12, top: 12, end: 12 }, "dismissed")
                AppToastNotifier.show("New online order", "bell", "accent", { sticky: true, actionLabel: "Open", action: () => {} })
            })
        }
    }

    Component {
        id: panelScreen
        Row {
            VeltoPanelHost {
                id: panel
                width: parent.width - 340
                height: parent.height
                backLabel: "Back to menu"
                Backdrop {
                    id: menu
                    anchors.fill: parent
                    Component { id: panelSheet; ItemSheet {} }
                    Component.onCompleted: Qt.callLater(() => Overlays.showVeltoSheet(menu, panelSheet))
                }
            }
            Rectangle {
                width: 340
                height: parent.height
                color: Theme.surface
                Rectangle { anchors.left: parent.left; width: 1; height: parent.height; color: Theme.hairline }
                Column {
                    id: cart
                    width: parent.width
                    // The cart's lines share one figure width: in Arabic the amounts stand at the
                    // row's left, where only a common width lines them up on the decimal point.
                    readonly property real figureWidth: 120
                    VeltoSectionHeader { x: 20; y: 0; width: parent.width - 40; height: 48; title: "Cart"; glyph: "bag" }
                    VeltoListRow { width: parent.width; variant: "bill"; title: "2 \u00D7 Cappuccino"; amount: 13000; currency: "EGP"; figureWidth: cart.figureWidth }
                    VeltoListRow { width: parent.width; variant: "bill"; title: "Croissant"; subtitle: "Warm"; amount: 4500; currency: "EGP"; figureWidth: cart.figureWidth }
                }
            }
        }
    }

    Component {
        id: tableScreen
        Rectangle {
            color: Theme.ground
            Column {
                id: head
                x: 24; y: 16
                width: parent.width - 48
                spacing: 12
                VeltoHeader { width: parent.width; title: "Order history"; subtitle: "10,000 orders" }
                VeltoDateRangePicker {
                    width: parent.width
                    chrome: screens.chrome
                    labels: screens.periodLabels
                    presets: screens.periodPresets
                    window: ({ preset: "custom", from: "2025-02-24", to: "2025-03-02" })
                }
            }
            BillColumns {
                objectName: "gallery-big-table"
                x: 24
                y: head.y + head.height + 16
                width: parent.width - 48
                height: parent.height - y - 24
                fillHeight: true
                model: manyBills
                rowsTappable: true
                showChevron: true
            }
        }
    }

    Component {
        id: pickerScreen
        Backdrop {
            VeltoDateRangePicker {
                id: picker
                x: 24; y: 200
                chrome: screens.chrome
                labels: screens.periodLabels
                presets: screens.periodPresets
                window: ({ preset: "custom", from: "2025-02-24", to: "2025-03-02" })
                Component.onCompleted: Qt.callLater(() => picker.open())
            }
        }
    }
}
