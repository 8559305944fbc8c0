import QtQuick
import QtTest
import Velto.CoreBridge
import Velto.DesignSystem
import Velto.Frame
import Velto.Settings

// The settings screens on the scripted core, by object name: the device rows, the printer sheet's
// summaries and Bluetooth lines, the live LAN lines of the device sheet, the diagnostics figures,
// the legal copy and the sync section's lists, banners and confirmations.
Item {
    id: root
    width: 900
    height: 1400

    readonly property int fnDeviceConfig: scripted.fn.deviceConfig
    readonly property int fnFloorLayout: scripted.fn.floorLayout
    readonly property int fnRecentLogs: scripted.fn.recentLogs
    readonly property int fnPendingOutbox: scripted.fn.pendingOutboxCount
    readonly property int fnListOutbox: scripted.fn.listOutbox
    readonly property int fnSyncStatus: scripted.fn.syncStatus
    readonly property int fnLanStatus: scripted.fn.lanStatus
    readonly property int fnLanActive: scripted.fn.lanActive
    readonly property int fnLanPeerCount: scripted.fn.lanPeerCount
    readonly property int fnClockSkew: scripted.fn.clockSkewMinutes
    readonly property int fnDiscard: scripted.fn.discardOutboxItem
    readonly property int fnSyncFull: scripted.fn.syncFull
    readonly property int fnRetryTillOutbox: scripted.fn.retryTillOutbox
    readonly property int fnKitchenRouting: scripted.fn.kitchenRoutingMode
    readonly property int fnCurrentSession: scripted.fn.currentSession
    readonly property int fnOwnOpenTill: scripted.fn.ownOpenTill
    readonly property int fnRealtimeSubscribed: scripted.fn.isRealtimeSubscribed
    readonly property int fnListOpenTickets: scripted.fn.listOpenTickets

    Component { id: signalSpy; SignalSpy {} }
    Component { id: shellC; VeltoShell { width: 900; height: 1400 } }
    Component { id: settingsC; SettingsNotifier {} }
    Component { id: syncC; SyncNotifier {} }
    Component { id: settingsScreenC; SettingsScreen { width: 900; height: 1400 } }
    Component { id: meScreenC; MeScreen { width: 900; height: 1400 } }
    Component { id: billsC; MeBillsNotifier {} }
    Component { id: printerC; PrinterSheet { width: 600; height: 1200 } }
    Component { id: deviceC; DeviceSheet { width: 600; height: 900 } }
    Component { id: diagnosticsC; DiagnosticsSheet { width: 600; height: 1400 } }
    Component { id: legalC; LegalSheet { width: 600 } }
    Component { id: sectionC; SyncSection { width: 600 } }
    Component { id: rowsC; DeviceRows { width: 600 } }
    Component { id: sellLayoutC; SellLayoutSection { width: 600 } }
    Component { id: shareBarC; ShareBar { width: 300; label: "Cash"; value: "10" } }
    Component { id: hourBarsC; HourBars { width: 240; height: 128 } }
    Component { id: profileC; ProfileCard { width: 600 } }
    // The scope's display choices as the section uses them: the sell layout and its setter.
    Component {
        id: choicesC
        QtObject {
            property QtObject sellLayout: QtObject {
                property string layout: "standard"
                function set(name) { layout = name }
            }
        }
    }
    Component { id: preferenceC; Preference { label: "settings.theme"; Rectangle { width: 100; height: 40 } } }

    TestCase {
        name: "SettingsScreens"
        when: windowShown

        property var shell: null
        property var shared: null
        function initTestCase() {
            verify(scripted.start(), "the core started on the fake library")
        }
        function init() {
            Motion.setChoice("reduced")
            shell = createTemporaryObject(shellC, root)
            shared = scripted.newSharedState()
            scripted.replyTo(fnDeviceConfig, scripted.deviceConfig({}))
            scripted.replyTo(fnFloorLayout, scripted.floor(3))
            scripted.replyTo(fnRecentLogs, scripted.logs(0))
            scripted.replyTo(fnPendingOutbox, scripted.okU32(0))
            scripted.replyTo(fnListOutbox, scripted.outbox([]))
            scripted.replyTo(fnSyncStatus, scripted.syncStatus({ online: true }))
            scripted.replyTo(fnLanActive, scripted.okBool(false))
            scripted.replyTo(fnClockSkew, scripted.okI32(0))
        }
        function cleanup() {
            while (shell.overlays.topEntry)
                shell.overlays.topEntry.remove(undefined)
            testClock.advance(600)
        }
        function find(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }
        function settle() {
            for (let i = 0; i < 5; ++i)
                wait(0)
        }
        function newSettings(timers) {
            return createTemporaryObject(settingsC, root, { shared: shared, timers: timers ?? null })
        }

        function test_settings_rows_without_metrics_and_the_empty_floor_tag() {
            scripted.replyTo(fnFloorLayout, scripted.floor(0))
            const settings = newSettings()
            const sync = createTemporaryObject(syncC, root, { shared: shared })
            const page = createTemporaryObject(settingsScreenC, shell.page, { settings: settings, sync: sync, shared: shared })
            tryVerify(() => find(page, "diagnostics-tag") !== null)
            verify(!find(page, "row-metrics").visible)
            for (const row of ["row-printer", "row-device", "row-diagnostics", "row-legal"])
                verify(find(page, row).visible, row)
            compare(find(page, "diagnostics-tag").label, "1")
            page.canMetrics = true
            verify(find(page, "row-metrics").visible)
        }

        function test_printer_summaries() {
            const cases = [
                [{}, "settings.printer_none"],
                [{ printerTransport: "bluetooth", printerBtAddress: "AA:BB" }, "settings.printer_epson \u00B7 settings.printer_bluetooth \u00B7 settings.printer_paper_58"],
                [{ printerHost: "10.0.0.5" }, "settings.printer_epson \u00B7 settings.printer_lan \u00B7 settings.printer_paper_80"],
                [{ printerHost: "10.0.0.5", printerBrand: "star", printerPaperDots: 500 }, "settings.printer_star \u00B7 settings.printer_lan \u00B7 settings.printer_paper_80"],
                [{ printerTransport: "bluetooth", printerBtAddress: "  " }, "settings.printer_none"],
            ]
            for (const [config, summary] of cases) {
                scripted.replyTo(fnDeviceConfig, scripted.deviceConfig(config))
                const settings = newSettings()
                const rows = createTemporaryObject(rowsC, shell.page, { settings: settings })
                compare(find(rows, "row-printer").subtitle, summary, JSON.stringify(config))
            }
        }

        function test_a_configured_bluetooth_printer_not_listed_shows_as_a_line() {
            scripted.replyTo(fnDeviceConfig, scripted.deviceConfig({ printerTransport: "bluetooth", printerBtAddress: "AA:BB", printerBtName: "Kitchen" }))
            const settings = newSettings()
            const sheet = createTemporaryObject(printerC, shell.page, { settings: settings })
            verify(!find(sheet, "printer-host").visible)
            const line = find(sheet, "printer-bt-configured")
            verify(line.visible)
            compare(line.value, "Kitchen")
            verify(!find(sheet, "printer-bt-none").visible)
            // A scan without a printer service lists none: the configured line stays.
            mouseClick(find(sheet, "printer-scan"))
            verify(line.visible)
        }

        function test_device_lan_lines_follow_each_tick_and_no_timer_is_left() {
            const timers = scripted.manualTimers()
            scripted.replyTo(fnLanStatus, scripted.lanStatus({ running: false }))
            const settings = newSettings(timers)
            const sheet = createTemporaryObject(deviceC, shell.page, { settings: settings })
            const state = find(sheet, "device-lan-state"), port = find(sheet, "device-lan-port")
            compare(state.label, "settings.lan_offline")
            compare(state.value, "\u2014")
            verify(!port.visible)
            scripted.replyTo(fnLanStatus, scripted.lanStatus({ running: true }))
            scripted.advanceTimers(timers, 2999)
            compare(state.label, "settings.lan_offline")
            scripted.advanceTimers(timers, 1)
            compare(state.label, "settings.lan_active")
            compare(state.tone, "success")
            verify(port.visible)
            // No discovery way in use yet: said so, muted.
            compare(find(sheet, "device-lan-discovery").value, "settings.lan_discovery_none")
            verify(find(sheet, "device-lan-discovery").muted)
            compare(scripted.pendingTimers(timers), 1)
            sheet.destroy()
            settle()
            compare(scripted.pendingTimers(timers), 0)
        }

        function test_diagnostics_clock_warnings_and_threshold() {
            scripted.replyTo(fnRecentLogs, scripted.logs(20))
            const settings = newSettings()
            settings.load()
            tryCompare(settings.diagnostics, "length", 20)
            for (const [skew, warns] of [[-7, true], [4, false]]) {
                scripted.replyTo(fnClockSkew, scripted.okI32(skew))
                settings.refreshFigures()
                const sheet = createTemporaryObject(diagnosticsC, shell.page, { settings: settings })
                compare(find(sheet, "diagnostics-clock").tone, warns ? "warning" : "", String(skew))
                compare(find(sheet, "diagnostics-warnings").count, 15)
                compare(find(sheet, "threshold-box").width, 56)
                sheet.destroy()
            }
            const sheet = createTemporaryObject(diagnosticsC, shell.page, { settings: settings })
            const minus = find(sheet, "threshold-minus"), plus = find(sheet, "threshold-plus")
            for (let i = 0; i < 12; ++i)
                OrientationController.setTabletThresholdInches(OrientationController.tabletThresholdInches - 0.5)
            OrientationController.setTabletThresholdInches(5.0)
            tryCompare(find(sheet, "threshold-value"), "text", "\u20665.0\"\u2069")
            verify(!minus.enabled)
            OrientationController.setTabletThresholdInches(10.0)
            tryVerify(() => !plus.enabled)
            verify(minus.enabled)
            OrientationController.setTabletThresholdInches(7.0)
        }

        function test_the_sell_layout_only_on_tablets_and_rows_stack_below_520() {
            verify(VeltoLayout.isPhone(599, 900))
            verify(!VeltoLayout.isPhone(600, 900))
            const section = createTemporaryObject(sellLayoutC, shell.page)
            verify(section.tablet)                  // the 900 x 1400 test window
            verify(section.visible && section.height > 0)
            section.tablet = false
            verify(!section.visible)
            compare(section.height, 0)
            for (const [w, stacked] of [[519, true], [520, false]]) {
                const row = createTemporaryObject(preferenceC, shell.page, { width: w })
                compare(row.stacked, stacked, String(w))
                compare(find(row, "preference-control").width, stacked ? w : w * 0.55)
            }
            // Side by side, the label leads and the control trails: mirrored in Arabic.
            for (const code of ["en", "ar"]) {
                VeltoLocale.set(code)
                const row = createTemporaryObject(preferenceC, shell.page, { width: 600 })
                const control = find(row, "preference-control")
                const label = row.children[0]
                const rtl = code === "ar"
                compare(control.x, rtl ? 0 : 600 * 0.45, code)
                compare(label.x + label.width, rtl ? 600 : 600 * 0.45 - 12, code)
            }
            VeltoLocale.set("en")
        }

        // Two options, exactly one selected (its radio filled, reported checked); a tap chooses, and
        // the fast layout brings its hint. The previews differ by their tiles.
        function test_the_sell_layout_options_choose_and_show_the_hint() {
            const choices = createTemporaryObject(choicesC, root)
            const section = createTemporaryObject(sellLayoutC, shell.page, { choices: choices })
            const standard = find(section, "sell-layout-standard"), fast = find(section, "sell-layout-fast")
            compare(find(section, "sell-layout-body").text, "settings.sell_layout_body")
            compare(find(standard, "sell-layout-grid").children.length - 1, 12)
            compare(find(fast, "sell-layout-grid").children.length - 1, 6)
            compare(standard.height, fast.height)
            for (const [tap, chosen] of [[fast, "fast"], [standard, "standard"]]) {
                mouseClick(tap)
                compare(choices.sellLayout.layout, chosen)
                compare(find(standard, "sell-layout-radio").filled, chosen === "standard")
                compare(find(fast, "sell-layout-radio").filled, chosen === "fast")
                compare(standard.Accessible.checked, chosen === "standard")
                compare(fast.Accessible.checked, chosen === "fast")
                compare(find(section, "sell-layout-hint").visible, chosen === "fast")
            }
            compare(fast.Accessible.name, "settings.sell_layout_fast")
        }

        // A waiter's own bills: only those the signed-in name opened (letter case counts), titled by
        // guest, reference, table (once the floor is read; never the bill's id) or "no table", with
        // the highest round first in the detail; ready outranks queued. No
        // bills: the figure 0, no caption, the empty state. A failed read keeps the bills shown.
        function test_the_me_page_lists_the_waiters_own_bills() {
            scripted.replyTo(fnCurrentSession, scripted.session("Sara Adel"))
            scripted.replyTo(fnListOpenTickets, scripted.openTickets([
                { id: "b1", customerName: "Nour", ticketRef: "T-1", openedByName: "Sara Adel", subtotal: 4500,
                  items: [{ roundNumber: 1 }, { roundNumber: 3 }] },
                { id: "b2", openedByName: "sara adel", subtotal: 100 },
                { id: "b3", ticketRef: "T-3", openedByName: "Sara Adel", ready: true, unsynced: true, items: [{ roundNumber: 0 }] },
                { id: "b4", openedByName: "Sara Adel", unsynced: true, tableId: "t7" },
                { id: "b5", openedByName: "Sara Adel" }]))
            const settings = newSettings()
            const sync = createTemporaryObject(syncC, root, { shared: shared })
            const bills = createTemporaryObject(billsC, root, { shared: shared })
            const page = createTemporaryObject(meScreenC, shell.page, { settings: settings, sync: sync, bills: bills, shared: shared })
            tryCompare(bills, "count", 4)
            tryVerify(() => find(page, "me-bill-3") !== null)
            const rows = [0, 1, 2, 3].map(i => find(page, "me-bill-" + i))
            compare(rows.map(r => r.title), ["Nour", "T-3", "queue.no_table", "queue.no_table"])
            scripted.replyTo(fnFloorLayout, scripted.floorLayout([{ id: "main", name: "Main" }],
                [{ id: "t7", label: "T7", sectionId: "main" }]))
            shared.facts.reloadFloor()
            tryCompare(rows[2], "title", "T7")
            compare(rows[3].title, "queue.no_table")
            verify(rows[0].subtitle.indexOf("tables.round \u20663\u2069 \u00B7 ") === 0, rows[0].subtitle)
            verify(rows[1].subtitle.indexOf("tables.round") < 0, rows[1].subtitle)
            verify(rows[0].value.indexOf("EGP") >= 0, rows[0].value)
            compare(rows[1].status.label, "notif.ready")
            compare(rows[1].tone, "success")
            compare(rows[2].status.label, "waiter.queued")
            compare(rows[2].status.tone, "warning")
            compare(rows[3].status, undefined)
            verify(find(page, "me-bills-caption").visible)
            verify(!find(page, "me-bills-empty").visible)
            scripted.replyTo(fnListOpenTickets, scripted.failed(0, "no store"))
            bills.load()
            settle()
            compare(bills.count, 4)

            scripted.replyTo(fnListOpenTickets, scripted.openTickets([]))
            bills.load()
            tryCompare(bills, "count", 0)
            compare(find(page, "me-bills-header").title, "me.my_bills \u00B7 \u20660\u2069")
            verify(!find(page, "me-bills-caption").visible)
            verify(find(page, "me-bills-empty").visible)
        }

        // Who is signed in: the session's name and its first letter, the role and branch under it;
        // without a session or an own till a dash and no second line.
        function test_the_profile_card_shows_the_signed_in_person() {
            scripted.replyTo(fnCurrentSession, scripted.session("sara adel"))
            scripted.replyTo(fnDeviceConfig, scripted.deviceConfig({ branchName: "Zamalek" }))
            const settings = newSettings()
            const sync = createTemporaryObject(syncC, root, { shared: shared })
            settings.load()
            const card = createTemporaryObject(profileC, shell.page, { settings: settings, sync: sync })
            tryCompare(find(card, "profile-name"), "text", "sara adel")
            compare(find(card, "profile-avatar").person.initial, "S")
            tryVerify(() => find(card, "profile-detail").text.indexOf("Zamalek") >= 0)
            scripted.replyTo(fnCurrentSession, scripted.session(undefined))
            scripted.replyTo(fnDeviceConfig, scripted.deviceConfig({}))
            settings.load()
            tryCompare(find(card, "profile-name"), "text", "\u2014")
            tryVerify(() => !find(card, "profile-detail").visible)
        }

        // The Settings page: its subtitle, the profile card first, the sync header's See all, and the
        // sell layout's this-device tag.
        function test_the_settings_page_has_its_profile_subtitle_and_see_all() {
            scripted.replyTo(fnCurrentSession, scripted.session("Sara Adel"))
            const settings = newSettings()
            const sync = createTemporaryObject(syncC, root, { shared: shared })
            const page = createTemporaryObject(settingsScreenC, shell.page, { settings: settings, sync: sync, shared: shared })
            compare(page.subtitle, "settings.subtitle")
            tryVerify(() => find(page, "profile-card") !== null)
            tryCompare(find(page, "profile-name"), "text", "Sara Adel")
            verify(find(page, "settings-sync-see-all") !== null)
            verify(find(page, "sell-layout-this-till") !== null)
            const opened = createTemporaryObject(signalSpy, root, { target: page, signalName: "openSync" })
            find(page, "settings-sync-see-all").clicked()
            compare(opened.count, 1)
        }

        // The diagnostics sheet: the no-floor notice, the recent warnings' header, the flip row only
        // while landscape is in force; the legal sheet's hint.
        function test_diagnostics_no_floor_warnings_flip_and_the_legal_hint() {
            scripted.replyTo(fnFloorLayout, scripted.floor(0))
            scripted.replyTo(fnRecentLogs, scripted.logs(2))
            const settings = newSettings()
            settings.load()
            tryCompare(settings, "hasFloor", false)
            tryCompare(settings.diagnostics, "length", 2)
            const sheet = createTemporaryObject(diagnosticsC, shell.page, { settings: settings })
            verify(find(sheet, "diagnostics-no-floor").visible)
            compare(find(sheet, "diagnostics-warnings-header").title, "settings.recent_warnings")
            OrientationController.setMode("portrait")
            tryVerify(() => !find(sheet, "diagnostics-flip-row").visible)
            OrientationController.setMode("landscape")
            tryVerify(() => find(sheet, "diagnostics-flip-row").visible)
            OrientationController.setMode("device")
            const legal = createTemporaryObject(legalC, shell.page, { settings: settings })
            compare(find(legal, "legal-hint").text, "settings.legal_hint")
        }

        function test_legal_rows_copy_the_full_address_without_a_toast() {
            const settings = newSettings()
            const sheet = createTemporaryObject(legalC, shell.page, { settings: settings })
            mouseClick(find(sheet, "legal-row-0"))
            compare(sheet.copied, "https://" + settings.legalHost + "/privacy-policy.html")
            compare(AppToastNotifier.current, undefined)
        }

        function section(props, outbox, status) {
            scripted.replyTo(fnListOutbox, scripted.outbox(outbox))
            if (status)
                scripted.replyTo(fnSyncStatus, scripted.syncStatus(status))
            const sync = createTemporaryObject(syncC, root, { shared: shared })
            const s = createTemporaryObject(sectionC, shell.page, Object.assign({ sync: sync, shared: shared }, props))
            tryVerify(() => sync.outboxKnown)
            return s
        }

        function test_compact_section_shows_five_and_the_rest_as_more() {
            const items = []
            for (let i = 0; i < 7; ++i)
                items.push({ opType: "create_order" })
            const s = section({ compact: true }, items)
            compare(find(s, "sync-waiting-rows").count, 5)
            verify(find(s, "sync-more").visible)
            compare(find(s, "sync-more").value, "\u20662\u2069")
        }

        function test_a_waiters_view_hides_other_commands_and_is_empty() {
            const s = section({ compact: true, ticketsOnly: true },
                              [{ opType: "create_order" }, { opType: "void_order", status: "dead" }])
            verify(!find(s, "sync-stuck").visible)
            verify(!find(s, "sync-waiting").visible)
            compare(find(s, "sync-health-row").detail, "sync.empty")
            compare(find(s, "sync-push").variant, "secondary")
        }

        function test_the_clock_banner_shows_the_larger_skew() {
            scripted.replyTo(fnLanActive, scripted.okBool(true))
            scripted.replyTo(fnLanStatus, scripted.lanStatus({ running: true, peerSkewMinutes: 3 }))
            scripted.replyTo(fnClockSkew, scripted.okI32(-6))
            const s = section({}, [])
            verify(find(s, "sync-clock").visible)
            compare(find(s, "sync-clock-figure").text, "\u20666\u2032\u2069")
        }

        function test_a_stuck_command_without_a_reason_says_refused_and_discard_asks_first() {
            const s = section({}, [{ id: "x1", opType: "create_order", status: "dead", lastError: "   " }])
            compare(find(s, "sync-stuck-reason-0").text, "sync.refused")
            scripted.mark()
            find(s, "sync-stuck-0").action()
            compare(shell.overlays.depth, 1)
            compare(scripted.calls(fnDiscard), 0)
            testClock.advance(50)
            mouseClick(find(shell.overlays.topEntry, "modal-primary"))
            tryVerify(() => scripted.calls(fnDiscard) === 1)
        }

        function test_a_long_press_on_push_asks_for_a_full_sync() {
            const s = section({ compact: true }, [])
            scripted.mark()
            find(s, "sync-push").longPressed()
            compare(shell.overlays.depth, 1)
            testClock.advance(50)
            mouseClick(find(shell.overlays.topEntry, "modal-primary"))
            // The full sync starts with the connectivity check, then sync_full.
            tryVerify(() => scripted.calls(fnSyncFull) === 1)
        }

        function test_recover_needs_the_own_till_and_shows_only_a_real_count() {
            const s = section({}, [{ opType: "open_till", status: "dead" },
                                   { opType: "create_order", held: true }, { opType: "create_order", held: true }])
            const button = find(s, "sync-recover"), count = find(s, "sync-recovered")
            verify(button.visible)
            verify(!button.enabled)
            verify(find(s, "sync-recover-need-till").visible)
            s.sync.ownTillId = "t1"
            verify(button.enabled)
            verify(!find(s, "sync-recover-need-till").visible)
            // A failure shows no count, a success its count, and a failure after it none again.
            const failed = scripted.failed(6, "disk full")
            for (const [reply, shown] of [[failed, false], [scripted.okU32(2), true], [failed, false]]) {
                scripted.replyTo(fnRetryTillOutbox, reply)
                scripted.mark()
                mouseClick(button)
                tryVerify(() => scripted.calls(fnRetryTillOutbox) === 1 && !s.sync.recovering)
                compare(count.visible, shown, shown ? "counted" : "failed")
                if (shown)
                    compare(find(s, "sync-recovered-figure").text, "\u20662\u2069")
            }
        }

        function test_share_bars_fill_from_the_start_edge_to_their_share() {
            for (const [share, fill] of [[0, 0], [0.25, 75], [1, 300], [1.7, 300], [-0.2, 0]]) {
                const bar = createTemporaryObject(shareBarC, shell.page, { share: share })
                const filled = find(bar, "share-fill")
                compare(filled.width, fill, String(share))
                compare(filled.visible, fill > 0, String(share))
                compare(filled.x, 0)
            }
            // Mirrored (right to left), the fill starts at the right edge.
            const bar = createTemporaryObject(shareBarC, shell.page, { share: 0.25 })
            bar.LayoutMirroring.enabled = true
            bar.LayoutMirroring.childrenInherit = true
            compare(find(bar, "share-fill").x, 225)
        }

        function test_the_hour_chart_runs_left_to_right_and_names_every_third_hour() {
            const hours = []
            for (let h = 8; h < 14; ++h)
                hours.push({ hour: h, label: String(h), orderCount: 1, netSalesMinor: 100 * h, share: h === 12 ? 1 : h === 10 ? 0 : 0.5 })
            for (const mirrored of [false, true]) {
                const chart = createTemporaryObject(hourBarsC, shell.page, { hours: hours })
                chart.parent.LayoutMirroring.enabled = mirrored
                chart.parent.LayoutMirroring.childrenInherit = true
                const first = find(chart, "hour-0"), last = find(chart, "hour-5")
                verify(first.x < last.x, "left to right")
                compare(first.width, 38)
                const labels = hours.map((_, i) => find(find(chart, "hour-" + i), "hour-label").text)
                compare(labels, ["", "9", "", "", "12", ""])
                const top = find(find(chart, "hour-4"), "hour-bar")
                const label = find(find(chart, "hour-4"), "hour-label")
                compare(top.y, 0, "the largest hour reaches the top")
                compare(find(find(chart, "hour-2"), "hour-bar").height, 0)
                verify(top.y + top.height <= label.y - 4 + 0.5)
                chart.parent.LayoutMirroring.enabled = false
            }
        }

        // A sign-out refused while the own till is open shows on the device sheet as a warning.
        function test_the_device_sheet_shows_a_refused_sign_out() {
            const settings = newSettings()
            const sheet = createTemporaryObject(deviceC, shell.page, { settings: settings })
            verify(!find(sheet, "device-error").visible)
            settings.hasOwnOpenTill = true
            settings.signOut()
            tryCompare(find(sheet, "device-error"), "visible", true)
            compare(find(sheet, "device-error").text, "settings.sign_out_shift_open")
            settings.hasOwnOpenTill = false
        }

        function test_the_device_sheet_asks_for_a_reconfiguration() {
            const settings = newSettings()
            const sheet = createTemporaryObject(deviceC, shell.page, { settings: settings })
            const asked = signalSpy.createObject(sheet, { target: sheet, signalName: "reconfigure" })
            mouseClick(find(sheet, "device-reconfigure"))
            compare(asked.count, 1)
        }

        // The status lines as the sheet opens: the live stream and the LAN in the success tone while
        // up (the LAN with its peers), the unsent count by its label; the orientation in its card.
        function test_diagnostics_lines_read_as_the_sheet_opens() {
            scripted.replyTo(fnPendingOutbox, scripted.okU32(4))
            const settings = newSettings()
            settings.load()
            tryCompare(settings, "pendingOutbox", 4)
            for (const [up, lan, lanTone, live, liveTone] of [
                     [true, "\u20683 settings.lan_peers\u2069", "success", "settings.realtime_on", "success"],
                     [false, "settings.lan_offline", "", "settings.realtime_off", ""]]) {
                // Changed behind the notifier's back: the sheet reads them as it opens.
                scripted.replyTo(fnLanActive, scripted.okBool(up))
                scripted.replyTo(fnLanPeerCount, scripted.okU32(3))
                scripted.replyTo(fnRealtimeSubscribed, scripted.okBool(up))
                const sheet = createTemporaryObject(diagnosticsC, shell.page, { settings: settings })
                compare(find(sheet, "diagnostics-lan").value, lan, String(up))
                compare(find(sheet, "diagnostics-lan").tone, lanTone, String(up))
                compare(find(sheet, "diagnostics-realtime").value, live, String(up))
                compare(find(sheet, "diagnostics-realtime").tone, liveTone, String(up))
                compare(find(sheet, "diagnostics-outbox").label, "settings.pending")
                compare(find(sheet, "diagnostics-outbox").value, "\u20664\u2069")
                verify(find(sheet, "diagnostics-orientation-card") !== null)
                sheet.destroy()
            }
        }

        function test_the_kitchen_routing_line_shows_a_known_mode_muted_when_off() {
            for (const [reply, shown, muted, text] of [[scripted.okOptText(null), false, false, ""],
                                                       [scripted.okOptText("off"), true, true, "settings.routing_off"],
                                                       [scripted.okOptText("both"), true, false, "settings.routing_both"]]) {
                scripted.replyTo(fnKitchenRouting, reply)
                const settings = newSettings()
                settings.load()
                const sheet = createTemporaryObject(diagnosticsC, shell.page, { settings: settings })
                const line = find(sheet, "diagnostics-routing")
                tryCompare(line, "visible", shown, 1000, text)
                compare(line.muted, muted, text)
                compare(line.value, text)
            }
            // A failed read keeps the mode read before.
            const settings = newSettings()
            settings.load()
            tryCompare(settings, "kitchenRouting", "both")
            scripted.replyTo(fnKitchenRouting, scripted.failed(0, "no route"))
            settings.load()
            settle()
            compare(settings.kitchenRouting, "both")
        }
    }
}
