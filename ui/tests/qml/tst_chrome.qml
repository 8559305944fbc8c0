import QtQuick
import QtTest
import Velto.DesignSystem

Item {
    id: root
    width: 1280
    height: 844

    Component {
        id: scaffoldC
        VeltoShellScaffold {
            tabs: [
                { label: "Sell", glyph: "bag", badge: 0, ringCount: 0 },
                { label: "Orders", glyph: "receipt", badge: 1234, ringCount: 0 },
                { label: "Till", glyph: "wallet", badge: 3, ringCount: 0 }
            ]
            selectedIndex: 2
            person: ({ name: "Sara Adel", initial: "S", online: false })
            personTappable: true
            branchName: "Zamalek"
            deviceCode: "T-03"
            outboxState: "queued"
            outboxLabel: "Queued"
            outboxCount: 3
            Rectangle { objectName: "page"; anchors.fill: parent; color: "transparent" }
        }
    }
    Component { id: pillC; VeltoOutboxPill { label: "Online" } }
    Component { id: segmentedC; VeltoSegmented { width: 320 } }

    TestCase {
        name: "Chrome"
        when: windowShown

        function init() {
            Motion.setChoice("full")
            VeltoLocale.set("en")
        }
        function find(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }
        function xOf(item) { return item.mapToItem(null, 0, 0).x }

        function test_tablet_and_phone_layouts_in_both_directions() {
            for (const lang of ["en", "ar"]) {
                VeltoLocale.set(lang)
                const tablet = createTemporaryObject(scaffoldC, root, { width: 1280, height: 800 })
                const rail = find(tablet, "shell-rail")
                verify(rail.visible)
                verify(!find(tablet, "shell-tab-bar").visible)
                compare(rail.width, 88)
                // The rail stands at the start edge.
                compare(xOf(rail), lang === "ar" ? 1280 - 88 : 0)
                compare(find(tablet, "top-device-code").text, "T-03")
                verify(find(tablet, "top-device-code").visible)
                verify(find(tablet, "top-person") === null)      // the person is on the rail
                verify(find(tablet, "rail-person").visible)
                const page = find(tablet, "page")
                compare(page.width, 1280 - 88)
                compare(page.height, 800 - 56)

                const phone = createTemporaryObject(scaffoldC, root, { width: 390, height: 844 })
                verify(!find(phone, "shell-rail").visible)
                verify(find(phone, "shell-tab-bar").visible)
                verify(find(phone, "top-person").visible)
                verify(!find(phone, "top-device-code").visible)   // no device code on a phone
                compare(find(phone, "page").width, 390)
                compare(find(phone, "page").height, 844 - 56 - 64)
                // The pill keeps to the end edge.
                const pill = find(phone, "outbox-pill")
                if (lang === "ar")
                    verify(xOf(pill) < 100)
                else
                    verify(xOf(pill) + pill.width > 300)
            }
        }

        function test_tabs_select_badges_pulse_unless_selected_and_are_not_capped() {
            const s = createTemporaryObject(scaffoldC, root, { width: 1280, height: 800 })
            let picked = -1
            s.select.connect(i => picked = i)
            mouseClick(find(s, "rail-tab-2"))
            compare(picked, 2)   // also when already selected
            mouseClick(find(s, "rail-tab-0"))
            compare(picked, 0)
            compare(find(find(s, "rail-tab-1"), "badge-count").text, "1234")
            verify(!find(find(s, "rail-tab-0"), "tab-badge").visible)           // badge 0: none
            verify(find(find(s, "rail-tab-1"), "badge-halo").visible)            // unselected: pulses
            verify(!find(find(s, "rail-tab-2"), "badge-halo").visible)           // selected: still
            // One pulse of 0.6 s, then faint and still; a new count pulses again.
            const halo = find(find(s, "rail-tab-1"), "badge-halo")
            testClock.advance(400)
            verify(halo.opacity > 0.25)
            testClock.advance(250)
            compare(halo.opacity, 0.25)
            let moved = 0
            halo.opacityChanged.connect(() => moved++)
            testClock.advance(3000)
            compare(moved, 0)
            s.tabs = s.tabs.map((t, i) => i === 1 ? Object.assign({}, t, { badge: 1235 }) : t)
            testClock.advance(400)
            verify(find(find(s, "rail-tab-1"), "badge-halo").opacity > 0.25)
            Motion.setChoice("reduced")
            testClock.advance(400)
            compare(find(find(s, "rail-tab-1"), "badge-halo").opacity, 0.25)
        }

        // A tab pressed while the tabs change (a badge arrives, a tab comes in) is the one its
        // release selects: the press is not lost, nor taken elsewhere.
        function test_a_tab_pressed_while_the_tabs_change_is_the_one_selected() {
            const named = [
                { name: "sell", label: "Sell", glyph: "bag", badge: 0, ringCount: 0 },
                { name: "orders", label: "Orders", glyph: "receipt", badge: 0, ringCount: 0 },
                { name: "till", label: "Till", glyph: "wallet", badge: 0, ringCount: 0 }
            ]
            for (const phone of [false, true]) {
                const s = createTemporaryObject(scaffoldC, root, phone ? { width: 390, height: 844 } : { width: 1280, height: 800 })
                s.tabs = named
                const picked = []
                s.select.connect(i => picked.push(s.tabs[i].name))
                // The delegates of the unnamed tabs it was made with go once the events run.
                wait(0)
                const tab = find(s, phone ? "bar-tab-1" : "rail-tab-1")
                compare(tab.tab.name, "orders")
                mousePress(tab)
                s.tabs = s.tabs.map(t => t.name === "orders" ? Object.assign({}, t, { badge: 2 }) : t)
                mouseRelease(tab)
                compare(picked, ["orders"], phone ? "phone" : "tablet")
                mousePress(tab)
                s.tabs = s.tabs.concat([{ name: "me", label: "Me", glyph: "person", badge: 0, ringCount: 0 }])
                mouseRelease(tab)
                compare(picked, ["orders", "orders"], phone ? "phone" : "tablet")
                compare(find(tab, "tab-badge").count, 2)
            }
        }

        // A segment pressed while the items are made again (their texts read anew, a badge's
        // count) is the one its release picks, in either style.
        function test_a_segment_pressed_while_its_items_change_is_the_one_picked() {
            const made = (badge) => [
                { value: false, label: "Pickup", glyph: "bag", key: "mode-pickup" },
                { value: true, label: "Dine in", glyph: "table", key: "mode-dine-in", badge: badge }
            ]
            for (const style of ["track", "buttons"]) {
                const s = createTemporaryObject(segmentedC, root, { style: style, items: made(0), value: false })
                const picked = []
                s.picked.connect(v => picked.push(v))
                const segment = find(s, "mode-dine-in")
                verify(segment !== null, style)
                mousePress(segment)
                s.items = made(1)
                mouseRelease(segment)
                compare(picked, [true], style)
                compare(find(s, "mode-dine-in"), segment, style + ": the segment is kept")
            }
        }

        // As buttons, every segment's words stay whole: where a glyph would cut one, all the
        // segments drop theirs alike; with room, each keeps its glyph.
        function test_segments_drop_their_glyphs_together_before_a_word_is_cut_data() {
            return [
                { tag: "a phone", width: 358, glyphs: false },
                { tag: "a tablet", width: 420, glyphs: true }
            ]
        }
        function test_segments_drop_their_glyphs_together_before_a_word_is_cut(data) {
            const items = [
                { value: "bills", label: "Bills", glyph: "receipt", key: "seg-bills", badge: 1 },
                { value: "online", label: "Online", glyph: "bike", key: "seg-online", badge: 12 },
                { value: "kitchen", label: "Kitchen", glyph: "flame", key: "seg-kitchen", badge: 0 }
            ]
            const s = createTemporaryObject(segmentedC, root, { style: "buttons", items: items, value: "online", width: data.width })
            waitForRendering(s)
            for (const key of ["seg-bills", "seg-online", "seg-kitchen"]) {
                const segment = find(s, key)
                compare(segment.glyph !== "", data.glyphs, key)
                verify(!find(segment, "button-label").cut, key + " is cut")
                verify(find(segment, key + "-badge").visible, key)
            }
        }

        function test_the_pill_in_its_four_states() {
            const cases = [
                { state: "synced", count: 0, sync: true, alarm: false, countShown: false, arrow: false },
                { state: "queued", count: 3, sync: true, alarm: false, countShown: true, arrow: true },
                { state: "offline", count: 2, sync: false, alarm: true, countShown: true, arrow: false, glyph: "wifiOff", fill: Theme.warning },
                { state: "stuck", count: 1, sync: false, alarm: true, countShown: true, arrow: false, glyph: "xCircle", fill: Theme.danger },
            ]
            for (const c of cases) {
                const p = createTemporaryObject(pillC, root, { outboxState: c.state, count: c.count })
                compare(find(p, "pill-sync").visible, c.sync, c.state)
                compare(find(p, "pill-alarm").visible, c.alarm, c.state)
                compare(find(p, "pill-count").visible, c.countShown, c.state)
                compare(find(p, "pill-arrow").visible, c.arrow, c.state)
                if (c.glyph)
                    compare(find(p, "pill-alarm").glyph, c.glyph)
                if (c.fill)
                    compare(String(p.fill), String(c.fill))
                compare(p.Accessible.name, c.count + " Online")
                if (c.state === "queued")
                    compare(find(p, "pill-sync").syncState, "syncing")
            }
        }

        function test_the_offline_person_has_a_dashed_muted_ring() {
            const s = createTemporaryObject(scaffoldC, root, { width: 1280, height: 800 })
            const ring = find(find(s, "rail-person"), "avatar-ring")
            verify(ring.dashed)
            compare(String(ring.color), String(Theme.textMuted))
            s.person = { name: "Sara Adel", initial: "S", online: true }
            verify(!ring.dashed)
            compare(String(ring.color), String(Theme.success))
        }
    }
}
