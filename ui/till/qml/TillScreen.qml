import QtQuick
import Velto.Checkout
import Velto.DesignSystem
import Velto.Frame
import Velto.Till

// The till tab: without an own open till here the open-till form (with the manager's banner, the
// waste row and, for managers, the drawers below it); with one the drawer home: the figures, the
// links to every till task, the latest cash movements, the branch's open tills and the drawers.
// Every page pushed from here refreshes the till when it is closed. `showOrders` selects the
// orders tab.
VeltoPageScaffold {
    id: screen
    objectName: "screen-till"
    signal showOrders()
    // The ready scope's shared state and the shell's notifier; none: the least page it was.
    required property SharedState shared
    property var shellState: null
    // The printer the reports print through (none: they say there is no printer).
    property TillPrinter printing: null
    // The pull from the server the shell hands down: a function given a `done` function, called
    // once the pull has ended (none: a pull only reads the till again). The till tab's own pull and
    // the report sheets opened from here and from the pages pushed from here pull with it.
    property var pull: null
    // The till-open sync model shared with the sell header (none: one of its own).
    property TillSyncNotifier sync: ownSync
    readonly property bool live: shared !== null && shellState !== null
    readonly property bool hasOwnTill: live && shellState.hasOwnOpenTill
    readonly property var figures: till.figures
    readonly property string currency: figures.currency !== undefined ? figures.currency : ""
    readonly property bool wide: body.width >= 972
    readonly property bool phone: VeltoLayout.isPhone(width, height)
    title: Texts.revision >= 0 ? Texts.tr("till.title") : ""
    subtitle: hasOwnTill ? till.subtitle : ""
    holdBody: true
    // On a tablet the header carries the cash spot and the close; on a phone the close is the
    // drawer home's last button.
    // Made while they show: a closed till's start makes neither.
    actions: [
        Loader { active: screen.hasOwnTill && !screen.phone; visible: active; sourceComponent: VeltoButton {
            objectName: "till-header-spot"
            variant: "secondary"
            size: "compact"
            glyph: "wallet"
            label: Texts.revision >= 0 ? Texts.tr("spot.button") : ""
            onClicked: spotFlow.openCashSpot()
        } },
        Loader { active: screen.hasOwnTill && !screen.phone; visible: active; sourceComponent: VeltoButton {
            objectName: "till-header-close"
            variant: "ink"
            size: "compact"
            glyph: "lock"
            label: Texts.revision >= 0 ? Texts.tr("till.close_title") : ""
            onClicked: screen.push(screen.pages().closePageComponent)
        } }
    ]
    contentWidth: hasOwnTill ? "full" : "form"

    TillNotifier { id: till; shared: screen.live ? screen.shared : null; shell: screen.shellState; printing: screen.printing }
    CashMovementsNotifier { id: cashMovements; shared: screen.hasOwnTill ? screen.shared : null; shell: screen.shellState }
    ManagerActionsNotifier { id: review; shared: screen.live ? screen.shared : null }
    // Reads only when no model was handed (the shell's is read already).
    TillSyncNotifier { id: ownSync; shared: screen.live && screen.sync === ownSync ? screen.shared : null
                       shell: screen.sync === ownSync ? screen.shellState : null }
    readonly property alias model: till
    readonly property alias cashModel: cashMovements
    // The pages and sheets the till tab opens (TillPages.qml), made the first time one is asked
    // for: the tab's start loads none of them.
    readonly property url pagesUrl: Qt.resolvedUrl("TillPages.qml")
    // Kept in a plain object: making them notifies nothing, so no binding depends on it.
    readonly property var made: ({ pages: null })
    function pages() {
        if (made.pages === null) {
            const component = Qt.createComponent(pagesUrl)
            made.pages = component.createObject(screen, { screen: screen })
            if (made.pages === null)
                console.error(component.errorString())
        }
        return made.pages
    }
    function cashPageComponent() { return pages().cashPageComponent }

    // The pages of the till over this tab (those that say `ownTillPage`: cash in and out, waste,
    // closing the till, wherever they were pushed from) work on the own till, and so do the
    // questions and sheets over them and the tab's cash spot: when it closes under them, as when a
    // manager force-closes it from another device, they go, and the tab says why over the
    // open-till form. One watch for them all; a close made on the close page is its own.
    onHasOwnTillChanged: if (!hasOwnTill) leaveTillPages()
    // The cash spot's PIN and report sheets over this tab.
    property var tillOverlays: []
    function forTill(answer) {
        if (answer)
            tillOverlays = tillOverlays.filter(a => !a.done).concat([answer])
        return answer
    }
    // Puts away those of `answers` still standing; how many there were.
    function putAway(answers) {
        let standing = 0
        for (const answer of answers || []) {
            if (answer && !answer.done) {
                answer.dismiss()
                ++standing
            }
        }
        return standing
    }
    function leaveTillPages() {
        let left = putAway(tillOverlays)
        tillOverlays = []
        const stack = VeltoPages.navigatorOf(screen)
        if (stack && stack.veltoTabStack === true) {
            let top = stack.depth - 1
            while (top > 0 && stack.get(top).ownTillPage === true)
                --top
            for (let i = top + 1; i < stack.depth; ++i)
                left += putAway(stack.get(i).tillOverlays) + 1
            if (top < stack.depth - 1)
                stack.pop(stack.get(top))
        }
        if (left > 0)
            cashMovements.tillGone()
    }
    // A page pushed from here refreshes the till when it goes (back gesture included).
    function push(component, properties) {
        const answer = VeltoPages.push(screen, component, properties || {})
        if (answer)
            answer.answered.connect(() => till.refresh())
        return answer
    }
    // A pull: the server first (through the shell), then the till read again.
    function refreshNow() {
        return new Promise(resolve => {
            const reread = () => till.refreshThen(resolve)
            if (typeof screen.pull === "function")
                screen.pull(reread)
            else
                reread()
        })
    }
    function punchNow() {
        const answer = Overlays.showVeltoSheet(screen, screen.pages().punchSheetComponent, { size: "hug", maxWidth: 420 })
        if (answer)
            answer.answered.connect(message => {
                if (typeof message !== "string" || message === "")
                    return
                // Who was clocked in or out and when, as the core words it, with one "Done".
                screen.punchMessage = message
                Overlays.showVeltoModal(screen, punchDone)
            })
    }
    property string punchMessage: ""
    Component {
        id: punchDone
        Column {
            objectName: "till-punch-done"
            width: 360
            spacing: 16
            Text {
                objectName: "till-punch-message"
                width: parent.width
                wrapMode: Text.Wrap
                text: screen.punchMessage
                font: VeltoType.title
                color: Theme.text
            }
            VeltoButton {
                width: parent.width
                label: Texts.revision >= 0 ? Texts.tr("common.done") : ""
                onClicked: Overlays.close(this, true)
            }
        }
    }

    Component {
        id: reviewBanner
        NoticeBanner {
            objectName: "till-review-banner"
            tone: "warning"
            glyph: "exclamationmark.triangle"
            text: review.headline
            tappable: true
            onTapped: screen.push(screen.pages().reviewPageComponent)
        }
    }
    Component {
        id: drawersCard
        DrawersCard {
            till: screen.model
            currency: screen.currency
            shared: screen.shared
            printing: screen.printing
            pull: screen.pull
            onSeeAll: screen.push(screen.pages().historyPageComponent)
        }
    }

    // The cash spot: the manager's PIN when the core asks for one, then the till's report; the
    // till is read again once the report is put away.
    CashSpotFlow { id: spotFlow; shared: screen.live ? screen.shared : null }
    readonly property alias spot: spotFlow
    property ApprovalPrompt spotPrompt: null
    property var spotReport: undefined
    property string spotId: ""
    Connections {
        target: spotFlow
        function onPinNeeded(prompt) {
            screen.spotPrompt = prompt
            if (!screen.forTill(Overlays.showVeltoSheet(screen, screen.pages().spotPinSheetComponent, { size: "hug", maxWidth: 420 })))
                prompt.dismiss()
        }
        function onSpotOpened(report, viewId) {
            screen.spotReport = report
            screen.spotId = viewId
            const answer = screen.forTill(Overlays.showVeltoSheet(screen, screen.pages().spotSheetComponent, { size: "large" }))
            const done = () => { spotFlow.looked(); till.refresh() }
            if (answer)
                answer.answered.connect(done)
            else
                done()
        }
    }
    readonly property alias reviewModel: review

    Loader {
        active: !screen.live
        visible: active
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 420)
        sourceComponent: EmptyState { glyph: "wallet"; title: screen.title }
    }

    // Always scrollable, so that a pull works on a short page too.
    VeltoRefresh {
        objectName: "till-refresh"
        anchors.fill: parent
        visible: screen.live
        action: () => screen.refreshNow()
        Flickable {
            id: flick
            anchors.fill: parent
            contentHeight: body.implicitHeight + 24
            boundsBehavior: Flickable.DragOverBounds
            flickableDirection: Flickable.VerticalFlick
            Column {
                id: body
                width: flick.width
                spacing: 24

                // Made the first time a manager's act waits: above the drawer home; without an own
                // till, below the open-till form (its coming or going moves no button of the form).
                VeltoKeptPart {
                    width: parent.width
                    wanted: review.count > 0 && screen.hasOwnTill
                    sourceComponent: reviewBanner
                }

                OpenTillScreen {
                    objectName: "till-open-form"
                    width: parent.width
                    visible: screen.live && !screen.hasOwnTill
                    shared: screen.live ? screen.shared : null
                    shell: screen.shellState
                    sync: screen.sync
                    currency: screen.currency
                    VeltoKeptPart { width: parent.width; wanted: review.count > 0 && !screen.hasOwnTill; sourceComponent: reviewBanner }
                    Loader { width: parent.width; active: screen.figures.canRecordWaste === true; visible: active; sourceComponent: VeltoCard {
                        flush: true
                        VeltoListRow {
                            objectName: "till-open-waste"
                            width: parent.width
                            glyph: "trash"
                            title: Texts.revision >= 0 ? Texts.tr("waste.title") : ""
                            tappable: true
                            onTapped: screen.push(screen.pages().wastePageComponent)
                        }
                    } }
                    Loader { width: parent.width; active: till.isManager; sourceComponent: drawersCard }
                }

                // Made while the till is open here: a start on a closed till does not build it.
                Loader { width: parent.width; visible: screen.hasOwnTill; active: screen.hasOwnTill; sourceComponent: Column {
                    objectName: "drawer-home"
                    spacing: 24

                    OpenBillsNoticeBanner {
                        objectName: "till-open-bills"
                        width: parent.width
                        notice: till.notice
                        stamp: at => till.stamp(at)
                    }

                    // The figures, or the panel that says they stay hidden.
                    NoticeBanner {
                        objectName: "till-figures-hidden"
                        width: parent.width
                        visible: screen.figures.visible === false
                        tone: "info"
                        glyph: "lock"
                        text: Texts.revision >= 0 ? Texts.tr("till.this_shift") + "\n" + Texts.tr("spot.blind") : ""
                    }
                    Grid {
                        objectName: "till-figures"
                        visible: screen.figures.visible === true
                        width: parent.width
                        columns: VeltoLayout.isPhone(screen.width, screen.height) ? 1 : 2
                        columnSpacing: 16
                        rowSpacing: 16
                        readonly property real cell: columns === 1 ? width : (width - columnSpacing) / 2
                        readonly property string sep: columns === 1 ? "\n" : " \u00B7 "
                        VeltoStatCard {
                            objectName: "till-sales"
                            width: parent.cell
                            visible: screen.figures.hasSales === true
                            glyph: "receipt"
                            label: Texts.revision >= 0 ? Texts.tr("till.sales") : ""
                            value: screen.figures.sales || ""
                            caption: (screen.figures.salesLines || []).join(parent.sep)
                            status: screen.figures.queued !== undefined ? { label: screen.figures.queued, tone: "warning" } : undefined
                        }
                        SkeletonBlock { width: parent.cell; height: 120; visible: screen.figures.hasSales !== true }
                        VeltoStatCard {
                            objectName: "till-cash"
                            width: parent.cell
                            visible: screen.figures.hasCash === true
                            glyph: "wallet"
                            label: Texts.revision >= 0 ? Texts.tr("till.cash_in_till") : ""
                            value: screen.figures.cash || ""
                            caption: (screen.figures.cashLines || []).join(parent.sep)
                            status: screen.figures.offline === true && Texts.revision >= 0
                                    ? { label: Texts.tr("chrome.offline"), tone: "warning" } : undefined
                        }
                        SkeletonBlock { width: parent.cell; height: 120; visible: screen.figures.hasCash !== true }
                    }

                    Grid {
                        objectName: "till-links-and-ledger"
                        width: parent.width
                        columns: screen.wide ? 2 : 1
                        columnSpacing: 24
                        rowSpacing: 24
                        readonly property real cell: columns === 1 ? width : (width - columnSpacing) / 2
                        Column {
                            objectName: "till-links"
                            width: parent.cell
                            spacing: 8
                            VeltoSectionHeader { width: parent.width; title: Texts.revision >= 0 ? Texts.tr("till.this_shift") : "" }
                            VeltoCard {
                                width: parent.width
                                flush: true
                                VeltoListRow {
                                    objectName: "till-link-orders"
                                    width: parent.width
                                    glyph: "receipt"
                                    title: Texts.revision >= 0 ? Texts.tr("till.orders_this_shift") : ""
                                    value: screen.figures.visible === true && screen.figures.orders !== undefined ? screen.figures.orders : ""
                                    tappable: true
                                    onTapped: screen.showOrders()
                                }
                                VeltoHairline { width: parent.width }
                                VeltoListRow {
                                    objectName: "till-link-cash"
                                    width: parent.width
                                    glyph: "wallet"
                                    title: Texts.revision >= 0 ? Texts.tr("cash.title") : ""
                                    value: VeltoFormat.ltr(String(cashMovements.movements.count))
                                    tappable: true
                                    onTapped: screen.push(screen.pages().cashPageComponent)
                                }
                                VeltoHairline { width: parent.width; visible: wasteRow.visible }
                                VeltoListRow {
                                    id: wasteRow
                                    objectName: "till-link-waste"
                                    width: parent.width
                                    visible: screen.figures.canRecordWaste === true
                                    glyph: "trash"
                                    title: Texts.revision >= 0 ? Texts.tr("waste.title") : ""
                                    tappable: true
                                    onTapped: screen.push(screen.pages().wastePageComponent)
                                }
                                VeltoHairline { width: parent.width; visible: punchRow.visible }
                                VeltoListRow {
                                    id: punchRow
                                    objectName: "till-link-punch"
                                    width: parent.width
                                    visible: screen.figures.wenraOn === true
                                    glyph: "clock"
                                    title: Texts.revision >= 0 ? Texts.tr("staff.till_punch") : ""
                                    tappable: true
                                    onTapped: screen.punchNow()
                                }
                                // The cash spot is offered once: in the header of a tablet, here on a phone.
                                VeltoHairline { width: parent.width; visible: spotRow.visible }
                                VeltoListRow {
                                    id: spotRow
                                    objectName: "till-link-spot"
                                    visible: screen.phone
                                    width: parent.width
                                    glyph: "wallet"
                                    title: Texts.revision >= 0 ? Texts.tr("spot.button") : ""
                                    tappable: true
                                    onTapped: spotFlow.openCashSpot()
                                }
                                VeltoHairline { width: parent.width }
                                VeltoListRow {
                                    objectName: "till-link-history"
                                    width: parent.width
                                    glyph: "clock"
                                    title: Texts.revision >= 0 ? Texts.tr("tills.title") : ""
                                    tappable: true
                                    onTapped: screen.push(screen.pages().historyPageComponent)
                                }
                            }
                        }
                        CashLedger {
                            objectName: "till-ledger"
                            width: parent.cell
                            cash: cashMovements
                            title: Texts.revision >= 0 ? Texts.tr("cash.title") : ""
                            limit: 4
                            currency: screen.currency
                            figuresVisible: screen.figures.visible === true
                            onSeeAll: screen.push(screen.pages().cashPageComponent)
                        }
                    }

                    BranchTills { width: parent.width; till: screen.model }
                    Loader { width: parent.width; active: till.isManager; sourceComponent: drawersCard }

                    VeltoButton {
                        objectName: "till-close"
                        visible: screen.phone
                        width: parent.width
                        variant: "danger"
                        glyph: "lock"
                        label: Texts.revision >= 0 ? Texts.tr("till.close_title") : ""
                        onClicked: screen.push(screen.pages().closePageComponent)
                    }
                } }
            }
        }
    }
}
