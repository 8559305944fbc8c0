import QtQuick
import QtQuick.Templates as T
import Velto.Checkout
import Velto.DesignSystem
import Velto.Floor
import Velto.Till
import Velto.Settings
import Velto.Shell

// The signed-in frame: the tabs of the teller or the waiter, one page stack per tab (built the
// first time the tab is active, then kept), the top bar with the branch, the device code and the
// outbox pill, the banners (paused session, wrong clock, stale data), the person menu, alerts and
// Escape. Every decision is the model's; this file lays out and binds.
Item {
    id: shell
    objectName: "role-shell"
    required property RoleShellNotifier model
    required property OutboxNotifier outbox
    // The scope's notifiers the settings screens show (none: those screens stand empty).
    property ScopeContainer container: null
    // The re-authentication sheet of the sign-in screens, shown in a sheet; it closes with its
    // outcome ("resumed", "switchTeller") or is dismissed. None: a request answers "dismissed".
    property Component reauthSheet: null
    // The outcome names above by the sheet's own answers, for a sheet that answers otherwise
    // (an answer found here is replaced by its name; any other is taken as it is).
    property var reauthOutcomes: ({})
    // Opens the sign-in area's reconfiguration panel over `from` (the settings' device sheet asks).
    property var reconfigureAct: null
    property string locale: VeltoLocale.code
    signal languageChosen(string code)

    readonly property var allTabs: ["sell", "floor", "queue", "orders", "till", "bills", "me", "settings"]
    property string personName: model.shell ? model.shell.displayName : ""
    readonly property var person: ({
        name: personName,
        initial: personName === "" ? "\u00B7" : personName.charAt(0).toUpperCase(),
        online: outbox.online
    })
    readonly property var barTabs: {
        const rev = Texts.revision
        return model.tabs.map(t => ({ name: t.name, label: Texts.tr(t.labelKey), glyph: t.glyph,
                                      badge: t.badge, ringCount: t.ringCount }))
    }
    // Tab name -> true once its page was built.
    property var built: ({})
    readonly property bool phone: VeltoLayout.isPhone(width, height)

    function markBuilt() {
        const tab = model.activeTab
        if (built[tab] === true)
            return
        const next = Object.assign({}, built)
        next[tab] = true
        built = next
    }
    function stackOf(tab) {
        const loader = stacks.itemAt(allTabs.indexOf(tab))
        return loader ? loader.item : null
    }
    function popToRoot(stack) {
        if (stack && stack.depth > 1)
            stack.pop(null, T.StackView.Immediate)
    }
    function selectTab(tab) {
        if (model.select(tab))
            popToRoot(stackOf(tab))
    }
    // Every page and sheet but the till tab's (RoleShellPages.qml), made the first time one is
    // asked for: a start on the till tab loads none of the other families' screens.
    readonly property url pagesUrl: Qt.resolvedUrl("RoleShellPages.qml")
    // Kept in a plain object: asked for inside a binding (a tab's root page), making them notifies
    // nothing, so no binding depends on it.
    readonly property var made: ({ pages: null })
    function pages() {
        if (made.pages === null) {
            const component = Qt.createComponent(pagesUrl)
            made.pages = component.createObject(shell, { shell: shell })
            if (made.pages === null)
                console.error(component.errorString())
        }
        return made.pages
    }
    // Compiled ahead on the type loader's thread once the shell's first frame is drawn, so the
    // first other tab or page finds it made; kept so it stays cached.
    property Component pagesAhead: null
    Connections {
        target: shell.Window.window
        enabled: shell.pagesAhead === null
        function onFrameSwapped() {
            shell.pagesAhead = Qt.createComponent(shell.pagesUrl, Component.Asynchronous)
        }
    }
    // The owned pages' components and names, those of the page shown.
    function ownedScreen(page) {
        switch (page) {
        case "settings": return { objectName: "screen-settings", component: pages().settingsPageComponent }
        case "sync": return { objectName: "screen-sync", component: pages().syncPageComponent }
        case "orders": return { objectName: "screen-orders", component: pages().ordersPageComponent }
        case "closeTill": return { objectName: "screen-close-till", component: pages().closeTillPageComponent }
        default: return undefined
        }
    }
    // What the pages made from RoleShellPages.qml share with the shell.
    readonly property TillSyncNotifier tillSyncModel: tillSync
    readonly property TableClearPrompt tableClearPrompt: clearPrompt
    function showOwned(page, owner) {
        const stack = stackOf(owner)
        if (!stack) {
            // The owner's page is built with this frame; show the page after it.
            Qt.callLater(showOwned, page, owner)
            return
        }
        if (page === "settings" && owner === "settings") {
            popToRoot(stack)
            return
        }
        const wanted = ownedScreen(page)
        while (stack.depth > 1 && stack.currentItem && stack.currentItem.objectName !== wanted.objectName)
            stack.pop(T.StackView.Immediate)
        if (!stack.currentItem || stack.currentItem.objectName !== wanted.objectName)
            stack.pushPage(wanted.component)
    }
    function openPerson() {
        if (!model.teller) {
            selectTab("me")
            return
        }
        Overlays.showVeltoSheet(shell, personSheet, { size: "hug", maxWidth: 540 })
    }
    function confirmThenSignOut() {
        confirmSignOut.ask(shell).answered.connect(yes => { if (yes === true) model.signOut() })
    }
    // The charge flow the sell screen and the queue ask for, one at a time (the runner refuses a
    // second); once the sheet closed and its charge settled the asking screen gets the outcome
    // (undefined when nothing was charged), and after a sale the done card follows.
    readonly property ChargeDesk chargeDesk: shell.container ? shell.container.charge : null
    // `onDone`: called with the outcome and the done card's result once it closed. Unless
    // `noSettings`, a sale whose receipt found no printer leads from its card to the printer settings.
    // `from`: the item the charge opens from (a fast-sell screen's side panel takes it as its page).
    function startCharge(target, answer, onDone, noSettings, from) {
        return chargeRunner.start(target, answer, { onDone: onDone ?? null, from: from ?? null,
                                                    onPrinterSettings: noSettings === true ? null : shell.openPrinterSettings })
    }
    // A sell screen's charge, with the cart's customer; refused while another is open, the screen is
    // told nothing was charged (it locked its cart for it).
    function startCartCharge(sell, tableId, from, customerId, answer) {
        const running = chargeRunner.running
        const target = { kind: "cart", tableId: tableId, customerId: customerId }
        if (!shell.startCharge(target, answer, undefined, undefined, from) && running)
            sell.chargeEnded(undefined)
    }
    // The open-till page of a sell screen: the person's till reconciled with the server first; when
    // that finds it open on this device, the shell's toast says so instead of a page. One at a time.
    property bool openingTill: false
    function openTillFrom(from, page) {
        const state = model.shell
        if (openingTill || !state)
            return
        openingTill = true
        state.reconcileTillThen(() => {
            openingTill = false
            if (!from || !from.visible)
                return
            if (state.hasOwnOpenTill) {
                if (model.shared)
                    model.shared.ticks.tillAlreadyOpen.bump()
            } else
                VeltoPages.push(from, page)
        })
    }
    function openPrinterSettings() {
        Overlays.showVeltoSheet(shell, pages().printerSheetComponent, { size: "large" })
    }
    // A bill settled from the floor or its screen: the floor is read again once the card closed
    // (the table may have been cleared from it).
    function reloadFloorAfter(outcome, result) {
        if (shell.model.shared)
            shell.model.shared.facts.reloadFloor()
    }
    ChargeRunner {
        id: chargeRunner
        desk: shell.chargeDesk
        phone: shell.phone
    }
    function openBill(ticketId) {
        const stack = stackOf(model.activeTab)
        if (stack)
            stack.pushPage(pages().billPageComponent, { ticketId: ticketId, teller: true })
    }

    function reauthOutcomeName(outcome) {
        if (outcome === undefined || outcome === null)
            return ""
        const named = shell.reauthOutcomes[outcome]
        return named !== undefined ? String(named) : String(outcome)
    }
    function afterFirstFrame() {
        if (shell.outbox)
            shell.outbox.refresh()
    }
    Component.onCompleted: {
        markBuilt()
        Qt.callLater(afterFirstFrame)
    }
    Connections {
        target: shell.model
        function onTabsChanged() { shell.markBuilt() }
        function onOwnedPageRequested(page, owner) { shell.showOwned(page, owner) }
        function onReauthSheetRequested() {
            if (!shell.reauthSheet) {
                shell.model.finishReauth("")
                return
            }
            const answer = Overlays.showVeltoSheet(shell, shell.reauthSheet, { size: "hug", maxWidth: 440 })
            answer.answered.connect(outcome => shell.model.finishReauth(shell.reauthOutcomeName(outcome)))
        }
    }
    ConfirmSignOut { id: confirmSignOut }

    // Escape pops the active tab's stack when nothing of the root navigator stands above the shell.
    Shortcut {
        sequence: "Escape"
        enabled: {
            const stack = shell.stackOf(shell.model.activeTab)
            const host = Overlays.hostOf(shell)
            return stack !== null && stack.depth > 1 && (host === null || host.depth === 0)
        }
        onActivated: shell.stackOf(shell.model.activeTab).popPage()
    }

    VeltoShellScaffold {
        id: scaffold
        anchors.fill: parent
        tabs: shell.barTabs
        selectedIndex: shell.model.barIndex
        person: shell.person
        personTappable: true
        branchName: shell.model.branchName
        deviceCode: shell.model.deviceCode
        outboxState: shell.outbox.state
        outboxLabel: Texts.revision >= 0 ? Texts.tr(shell.outbox.labelKey) : ""
        outboxCount: shell.outbox.count
        onSelect: (i) => shell.selectTab(shell.model.barTabs[i])
        onPersonTapped: shell.openPerson()
        onOutboxTapped: shell.model.openOwned("sync")

        Column {
            id: banners
            readonly property real side: shell.phone ? 16 : 24
            x: side
            y: visibleChildren.length > 0 ? 8 : 0
            width: parent.width - 2 * side
            spacing: 8
            // Each banner made while it shows.
            Loader {
                width: parent.width
                active: shell.outbox.authPaused
                visible: active
                sourceComponent: NoticeBanner {
                    objectName: "banner-auth-paused"
                    tone: "warning"
                    glyph: "lock"
                    text: Texts.revision >= 0 ? Texts.tr("chrome.auth_paused") : ""
                    tappable: true
                    trailing: Component {
                        Text {
                            text: Texts.revision >= 0 ? Texts.tr("chrome.auth_paused_action") : ""
                            textFormat: Text.PlainText
                            font: VeltoType.label
                            color: Theme.text
                        }
                    }
                    onTapped: shell.model.requestReauth()
                }
            }
            Loader {
                width: parent.width
                active: shell.outbox.clockBanner
                visible: active
                sourceComponent: NoticeBanner {
                    objectName: "banner-clock-skew"
                    tone: "warning"
                    glyph: "clock"
                    text: Texts.revision >= 0 ? Texts.tr("chrome.clock_skew") : ""
                }
            }
            Loader {
                width: parent.width
                active: shell.outbox.freshnessKey !== ""
                visible: active
                sourceComponent: FreshnessBanner {
                    objectName: "banner-freshness"
                    text: Texts.revision >= 0 && shell.outbox.freshnessKey !== "" ? Texts.tr(shell.outbox.freshnessKey) : ""
                }
            }
        }
        Item {
            id: stackArea
            y: banners.visibleChildren.length > 0 ? banners.y + banners.height + 8 : 0
            width: parent.width
            height: parent.height - y
            // The sign-in named the person's open till and the first pull is on its way: nothing
            // to tap yet, neither a till to open nor a lone till tab.
            Loader {
                anchors.fill: parent
                active: shell.model.tillChecking
                visible: active
                sourceComponent: EmptyState {
                    objectName: "shell-till-checking"
                    glyph: "arrow.triangle.2.circlepath"
                    title: shell.model.shell ? shell.model.shell.tillLock.title : ""
                    message: shell.model.shell ? shell.model.shell.tillLock.body : ""
                }
            }
            Repeater {
                id: stacks
                model: shell.allTabs
                Loader {
                    required property string modelData
                    objectName: "stack-" + modelData
                    anchors.fill: parent
                    active: shell.built[modelData] === true && shell.model.reachableTabs.indexOf(modelData) >= 0
                    visible: shell.model.activeTab === modelData
                    sourceComponent: VeltoTabStack {
                        objectName: "tab-stack-" + modelData
                        active: shell.model.activeTab === modelData
                        rootPage: shell.pageOf(modelData)
                    }
                }
            }
        }
    }

    function pageOf(tab) {
        switch (tab) {
        case "sell": return pages().sellPageComponent
        case "floor": return pages().floorPageComponent
        case "queue": return pages().queuePageComponent
        case "orders": return pages().ordersPageComponent
        case "till": return tillPage
        case "bills": return pages().billsPageComponent
        case "me": return pages().mePageComponent
        default: return pages().settingsPageComponent
        }
    }
    // The till-open sync, one model for the sell header's strip and the till tab's.
    TillSyncNotifier { id: tillSync; shared: shell.model.shared; shell: shell.model.shell }
    // The answer of the page pushed (its pop's value), null without a stack.
    function pushOnActive(component, properties) {
        const stack = stackOf(model.activeTab)
        return stack ? stack.pushPage(component, properties) : null
    }
    Component {
        id: tillPage
        TillScreen {
            shared: shell.model.shared
            shellState: shell.model.shell
            printing: shell.container ? shell.container.tillPrinting : null
            sync: tillSync
            pull: (done) => shell.model.pullFromServer(done)
            onShowOrders: shell.selectTab("orders")
        }
    }
    // The frame's one listener of settled tables: one prompt per pending clear, whichever screen
    // settled the sale. A bill's sale is not offered here: its done card asks with "Cleared".
    TableClearPrompt {
        id: clearPrompt
        shared: shell.model.shared
        onPromptRequested: Overlays.showVeltoSheet(shell, shell.pages().clearSheetComponent, { size: "hug", maxWidth: 540 })
                               .answered.connect(clear => clearPrompt.answer(clear === true))
    }
    Component {
        id: personSheet
        PersonSheet {
            id: sheet
            objectName: "person-sheet"
            person: shell.person
            role: shell.model.shell ? shell.model.shell.role : ""
            signOutBlocked: shell.model.hasOwnOpenTill
            locale: shell.locale
            onLanguageChosen: (code) => shell.languageChosen(code)
            onSettingsChosen: {
                Overlays.close(sheet)
                shell.model.openOwned("settings")
            }
            onSignOutChosen: {
                Overlays.close(sheet)
                shell.confirmThenSignOut()
            }
        }
    }
}
