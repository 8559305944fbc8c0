import QtQuick
import QtTest
import Velto.DesignSystem
import Velto.Shell

// The role shell by object name: tab sets per role and floor plan, the clock banner, the person
// sheet's refused sign-out, and a device reset that builds a new generation.
Item {
    id: root
    width: 1280
    height: 800

    Component {
        id: frameC
        VeltoShell {
            id: frame
            anchors.fill: parent
            property alias shell: roleShell
            property alias model: shellModel
            property alias outbox: outboxNotifier
            OutboxNotifier { id: outboxNotifier }
            RoleShell {
                id: roleShell
                anchors.fill: parent
                model: RoleShellNotifier { id: shellModel }
                outbox: outboxNotifier
            }
        }
    }
    Component {
        id: scopeC
        Item {
            anchors.fill: parent
            property alias scope: readyScope
            ReadyScope { id: readyScope }
            ReadyScopeView { anchors.fill: parent; scope: readyScope }
        }
    }

    TestCase {
        name: "ShellRoleShell"
        when: windowShown

        function init() {
            Motion.setChoice("reduced")
            VeltoLocale.set("en")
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
        function railTabs(item) {
            const out = []
            for (let i = 0; find(item, "rail-tab-" + i); ++i)
                out.push(i)
            return out.length
        }

        function test_tab_sets_per_role_and_floor_plan_data() {
            return [
                { tag: "waiter with a floor plan", teller: false, floor: true, locked: false, tabs: 3, page: "screen-floor" },
                { tag: "waiter without", teller: false, floor: false, locked: false, tabs: 2, page: "screen-bills" },
                { tag: "teller", teller: true, floor: false, locked: false, tabs: 4, page: "screen-sell" },
                { tag: "teller with a floor plan", teller: true, floor: true, locked: false, tabs: 5, page: "screen-sell" },
                { tag: "teller under the till lock", teller: true, floor: true, locked: true, tabs: 1, page: "screen-till" }
            ]
        }
        function test_tab_sets_per_role_and_floor_plan(data) {
            const f = createTemporaryObject(frameC, root)
            f.model.teller = data.teller
            f.model.hasFloor = data.floor
            f.model.tillLocked = data.locked
            wait(0)
            compare(railTabs(f), data.tabs)
            const page = find(f, data.page)
            verify(page !== null, data.page)
            tryVerify(() => page.visible)
        }

        function test_pressing_a_tab_shows_its_page_and_keeps_the_one_before() {
            const f = createTemporaryObject(frameC, root)
            f.model.teller = true
            wait(0)
            mouseClick(find(f, "rail-tab-1"))  // queue
            compare(f.model.activeTab, "queue")
            const queue = find(f, "screen-queue")
            verify(queue !== null && queue.visible)
            verify(f.model.queueBuilt)
            // The sell page built first is kept, out of sight.
            const sell = find(f, "screen-sell")
            verify(sell !== null && !sell.visible)
        }

        function test_clock_banner_at_four_and_five_minutes() {
            const f = createTemporaryObject(frameC, root)
            // A banner is made while it shows: none found is none shown.
            const shows = name => { const banner = find(f, name); return banner !== null && banner.visible }
            for (const skew of [4, -4, 0])  {
                f.outbox.clockSkewMinutes = skew
                verify(!shows("banner-clock-skew"), "skew " + skew)
            }
            for (const skew of [5, -5]) {
                f.outbox.clockSkewMinutes = skew
                verify(shows("banner-clock-skew"), "skew " + skew)
            }
            verify(!shows("banner-auth-paused"))
            f.outbox.authPaused = true
            verify(shows("banner-auth-paused"))
        }

        function test_sign_out_is_refused_with_an_own_open_till() {
            const f = createTemporaryObject(frameC, root)
            f.model.teller = true
            f.model.hasOwnOpenTill = true
            wait(0)
            mouseClick(find(f, "rail-person"))
            tryVerify(() => find(f, "person-sheet") !== null)
            const signOut = find(f, "person-sign-out")
            verify(!signOut.enabled)
            verify(find(f, "person-sign-out-hint").visible)
            // The guard itself: a danger toast and nothing else.
            verify(!f.model.signOut())
            compare(AppToastNotifier.current.message, "settings.sign_out_shift_open")
            compare(AppToastNotifier.current.tone, "danger")

            f.model.hasOwnOpenTill = false
            verify(signOut.enabled)
            verify(!find(f, "person-sign-out-hint").visible)
        }

        function test_a_waiters_person_opens_the_me_tab() {
            const f = createTemporaryObject(frameC, root)
            wait(0)
            mouseClick(find(f, "rail-person"))
            compare(f.model.activeTab, "me")
            verify(find(f, "person-sheet") === null)
        }

        function test_the_outbox_pill_opens_sync_on_the_owner_tab() {
            const f = createTemporaryObject(frameC, root)
            f.model.teller = true
            wait(0)
            f.model.openOwned("sync")
            compare(f.model.activeTab, "settings")
            compare(f.model.barIndex, -1)
            tryVerify(() => find(f, "screen-sync") !== null && find(f, "screen-sync").visible)
            // Asking again shows the same page, not a second one.
            f.model.openOwned("sync")
            wait(0)
            compare(find(f, "tab-stack-settings").depth, 2)
        }

        function test_arabic_mirrors_the_shell_without_rebuilding_it() {
            const f = createTemporaryObject(frameC, root)
            f.model.teller = true
            wait(0)
            const rail = find(f, "shell-rail")
            const page = find(f, "screen-sell")
            tryVerify(() => rail.mapToItem(null, 0, 0).x === 0, 5000, "the rail at " + rail.mapToItem(null, 0, 0).x)
            VeltoLocale.set("ar")
            tryVerify(() => rail.mapToItem(null, 0, 0).x === root.width - rail.width, 5000, "the rail at the end")
            // The same page, now right to left.
            compare(find(f, "screen-sell"), page)
            verify(page.LayoutMirroring.enabled)
        }

        function test_escape_pops_the_active_tab_unless_a_sheet_is_open() {
            const f = createTemporaryObject(frameC, root)
            f.model.teller = true
            wait(0)
            f.model.openOwned("sync")
            const stack = find(f, "tab-stack-settings")
            tryCompare(stack, "depth", 2)
            mouseClick(find(f, "rail-person"))
            tryVerify(() => find(f, "person-sheet") !== null)
            testClock.advance(1000)
            keyClick(Qt.Key_Escape)
            testClock.advance(1000)
            // The sheet took it.
            tryVerify(() => find(f, "person-sheet") === null)
            compare(stack.depth, 2)
            keyClick(Qt.Key_Escape)
            tryCompare(stack, "depth", 1)
        }

        function test_a_device_reset_builds_a_new_generation() {
            const s = createTemporaryObject(scopeC, root)
            s.scope.start()
            compare(s.scope.generation, 0)
            verify(find(s, "route-host-0") !== null)
            tryVerify(() => s.scope.container.armed)
            const before = s.scope.container
            before.state.deviceReset.reset()
            tryCompare(s.scope, "generation", 1)
            verify(s.scope.container !== before)
            tryVerify(() => find(s, "route-host-1") !== null && find(s, "route-host-0") === null)
        }
    }
}
