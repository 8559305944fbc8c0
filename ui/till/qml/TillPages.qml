import QtQuick
import Velto.Checkout
import Velto.DesignSystem
import Velto.Frame
import Velto.History
import Velto.Till

// The pages and sheets the till tab opens: the cash movements, closing the till, past tills, the
// manager's review, waste, the punch sheet and the cash spot's PIN and report sheets. A file of its
// own that the till tab makes the first time one is asked for, so the tab's start loads none of
// their screens.
QtObject {
    id: pages
    required property Item screen

    readonly property Component punchSheetComponent: Component { id: punchSheet; TillPunchSheet { shared: pages.screen.shared } }
    readonly property Component cashPageComponent: Component {
        id: cashPage
        CashMovementsScreen {
            cash: pages.screen.cashModel
            currency: pages.screen.currency
            figuresVisible: pages.screen.figures.visible === true
            advances: pages.screen.figures.wenraOn === true
        }
    }
    readonly property Component closePageComponent: Component { id: closePage; CloseTillScreen { shared: pages.screen.shared; shellState: pages.screen.shellState; printing: pages.screen.printing; pull: pages.screen.pull } }
    readonly property Component historyPageComponent: Component { id: historyPage; TillHistoryScreen { shared: pages.screen.shared; shellState: pages.screen.shellState; printing: pages.screen.printing; pull: pages.screen.pull } }
    readonly property Component spotPinSheetComponent: Component { id: spotPinSheet; ApprovalSheet { prompt: pages.screen.spotPrompt } }
    readonly property Component spotSheetComponent: Component {
        id: spotSheet
        TillReportSheet {
            shared: pages.screen.shared
            printing: pages.screen.printing
            titleKey: "spot.title"
            pull: pages.screen.pull
            initial: pages.screen.spotReport
            onPrinted: pages.screen.spot.recordPrint(pages.screen.spotId)
        }
    }
    readonly property Component reviewPageComponent: Component { id: reviewPage; ManagerActionsScreen { review: pages.screen.reviewModel } }
    readonly property Component wastePageComponent: Component { id: wastePage; WasteScreen { shared: pages.screen.shared; currency: pages.screen.currency } }
}
