import QtQuick
import Velto.Checkout
import Velto.DesignSystem
import Velto.History
import Velto.Order
import Velto.Floor
import Velto.Till
import Velto.Queue
import Velto.Settings
import Velto.Shell

// The role shell's pages and sheets but the till tab's: every tab's root page but the till's, the
// pages the shell pushes (a table's sell screen, a bill, the settings' own pages, closing the till)
// and the printer and table-clear sheets. A file of its own, made by the role shell the first time
// one of them is asked for (and compiled ahead once the shell's first frame is drawn), so a start
// on the till tab does not load the screen families it does not show.
QtObject {
    id: pages
    required property Item shell

    // A held order's table, chosen on the floor's plan (its current table marked, "No table" offered):
    // the sheet's answer { tableId, tableLabel }, both null for no table.
    property string pickerTableId: ""
    function pickTable(from, currentTableId) {
        pages.pickerTableId = currentTableId ? String(currentTableId) : ""
        return Overlays.showVeltoSheet(from, tablePickerC, { size: "hug", maxWidth: 540 })
    }
    readonly property Component tablePickerComponent: Component {
        id: tablePickerC
        TablePicker {
            id: picker
            shared: pages.shell.model.shared
            currentTableId: pages.pickerTableId
            allowClear: true
            onPicked: (tableId, tableLabel) => Overlays.close(picker, { tableId: tableId ?? null, tableLabel: tableLabel ?? null })
        }
    }
    readonly property Component printerSheetComponent: Component { id: printerSheetC; PrinterSheet { settings: pages.shell.model.settings } }
    readonly property Component sellPageComponent: Component {
        id: sellPage
        SellScreen {
            id: sell
            shared: pages.shell.model.shared
            orderNotifier: pages.shell.container ? pages.shell.container.order : null
            choices: pages.shell.container ? pages.shell.container.choices : null
            hasOwnTill: pages.shell.model.hasOwnOpenTill
            chitPreview: pages.shell.chargeDesk ? pages.shell.chargeDesk.chitPreview() : null
            headerStrip: Component { TillSyncStrip { sync: pages.shell.tillSyncModel; inHeader: true } }
            openTillPage: Component { OpenTillPage { shared: pages.shell.model.shared; shellState: pages.shell.model.shell; sync: pages.shell.tillSyncModel } }
            openTillOpener: (from) => pages.shell.openTillFrom(from, openTillPage)
            pickTable: (from, current) => pages.pickTable(from, current)
            onChargeRequested: (tableId, from, customerId) => pages.shell.startCartCharge(sell, tableId, from, customerId, outcome => {
                sell.chargeEnded(outcome)
                pages.shell.tableClearPrompt.afterCartCharge(outcome, tableId)
            })
            // A held order opened on its table: that table's page, on the sell tab.
            onOpenTable: (tableId) => pages.shell.pushOnActive(tableOrderPage, { tableId: tableId })
        }
    }
    readonly property Component floorPageComponent: Component {
        id: floorPage
        FloorScreen {
            id: floorScreen
            teller: pages.shell.model.teller
            shared: pages.shell.model.shared
            onOpenTable: (tableId) => pages.shell.pushOnActive(tableOrderPage, { tableId: tableId })
            onOpenBill: (ticketId, teller) => {
                // A bill left with its table's actions shows that table on the floor.
                const left = pages.shell.pushOnActive(billPageC, { ticketId: ticketId, teller: teller })
                if (left)
                    left.answered.connect(exit => { if (floorScreen) floorScreen.billLeft(ticketId, exit) })
            }
            onChargeBill: (target) => pages.shell.startCharge(target, outcome => floorScreen.chargeEnded(target.ticket.id, outcome),
                                                        pages.shell.reloadFloorAfter)
        }
    }
    // A sell screen pushed as a page: a table's (from the floor, a held order or a bill), a
    // takeaway bill's round, a waiter's new bill.
    readonly property Component tableOrderPageComponent: Component {
        id: tableOrderPage
        SellScreen {
            id: tableSell
            pushed: true
            shared: pages.shell.model.shared
            orderNotifier: pages.shell.container ? pages.shell.container.order : null
            choices: pages.shell.container ? pages.shell.container.choices : null
            hasOwnTill: pages.shell.model.hasOwnOpenTill
            chitPreview: pages.shell.chargeDesk ? pages.shell.chargeDesk.chitPreview() : null
            pickTable: (from, current) => pages.pickTable(from, current)
            // The page may have been popped before its charge ended.
            onChargeRequested: (tableId, from, customerId) => pages.shell.startCartCharge(tableSell, tableId, from, customerId,
                                                                                    outcome => { if (tableSell) tableSell.chargeEnded(outcome) })
        }
    }
    readonly property Component queuePageComponent: Component {
        id: queuePage
        QueueScreen {
            id: queue
            shared: pages.shell.model.shared
            ownTill: pages.shell.model.hasOwnOpenTill
            shellState: pages.shell.model.shell
            segment: pages.shell.model.queueSegment
            currency: pages.shell.model.shared && pages.shell.model.shared.facts ? pages.shell.model.shared.facts.currency : ""
            showsKitchen: pages.shell.container && pages.shell.container.kitchenRouting ? pages.shell.container.kitchenRouting.tillShowsKitchen : false
            pull: (done) => pages.shell.model.pullFromServer(done)
            onOpenBill: (ticketId) => pages.shell.openBill(ticketId)
            onCharge: (target) => pages.shell.startCharge(target, outcome => queue.chargeEnded(outcome), null, true)
            Component.onCompleted: pages.shell.model.queueBuilt = true
        }
    }
    readonly property Component ordersPageComponent: Component {
        id: ordersPage
        // The shell knows whether the user holds an open till, not its id: the list is read again
        // when that changes, and on every drawer tick. Its reprint and preview print through the
        // scope's charge desk.
        OrderHistoryScreen {
            thisTill: true
            shared: pages.shell.model.shared
            ownTillId: pages.shell.model.hasOwnOpenTill ? "own" : ""
            receiptPreview: pages.shell.chargeDesk ? pages.shell.chargeDesk.receiptPreview() : null
            pull: (done) => pages.shell.model.pullFromServer(done)
        }
    }
    readonly property Component billsPageComponent: Component {
        id: billsPage
        BillsScreen {
            shared: pages.shell.model.shared
            choices: pages.shell.container ? pages.shell.container.choices : null
            hasOwnTill: pages.shell.model.hasOwnOpenTill
            billPage: billPageC
            sellPage: tableOrderPage
            pull: (done) => pages.shell.model.pullFromServer(done)
        }
    }
    readonly property Component mePageComponent: Component {
        id: mePage
        MeScreen {
            settings: pages.shell.model.settings
            sync: pages.shell.container ? pages.shell.container.sync : null
            bills: pages.shell.container ? pages.shell.container.meBills : null
            shared: pages.shell.model.shared
            choices: pages.shell.container ? pages.shell.container.choices : null
            signOutAct: () => pages.shell.model.signOut()
            pull: (done) => pages.shell.model.pullFromServer(done)
            onOpenSync: pages.shell.model.openOwned("sync")
        }
    }
    readonly property Component settingsPageComponent: Component {
        id: settingsPage
        SettingsScreen {
            settings: pages.shell.model.settings
            sync: pages.shell.container ? pages.shell.container.sync : null
            shared: pages.shell.model.shared
            choices: pages.shell.container ? pages.shell.container.choices : null
            canMetrics: pages.shell.model.shell ? pages.shell.model.shell.can("reports.pos_metrics") : false
            signOutAct: () => pages.shell.model.signOut()
            reconfigureAct: pages.shell.reconfigureAct
            onOpenSync: pages.shell.model.openOwned("sync")
        }
    }
    readonly property Component syncPageComponent: Component {
        id: syncPage
        SyncScreen {
            sync: pages.shell.container ? pages.shell.container.sync : null
            shared: pages.shell.model.shared
        }
    }
    readonly property Component closeTillPageComponent: Component {
        id: closeTillPage
        CloseTillScreen {
            shared: pages.shell.model.shared
            shellState: pages.shell.model.shell
            printing: pages.shell.container ? pages.shell.container.tillPrinting : null
        }
    }
    readonly property Component billPageComponent: Component {
        id: billPageC
        BillScreen {
            id: bill
            shared: pages.shell.model.shared
            choices: pages.shell.container ? pages.shell.container.choices : null
            hasOwnTill: pages.shell.model.hasOwnOpenTill
            sellPage: tableOrderPage
            // A settled bill's page may be gone (popped) by the time the charge flow ends.
            onChargeRequested: (target) => pages.shell.startCharge(target, outcome => { if (bill) bill.chargeEnded(outcome) }, pages.shell.reloadFloorAfter)
        }
    }
    readonly property Component clearSheetComponent: Component { id: clearSheet; TableClearSheet { prompt: pages.shell.tableClearPrompt } }
}
