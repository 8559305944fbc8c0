import QtQuick
import QtTest
import Velto.DesignSystem

Item {
    id: root
    width: 1280
    height: 800

    Component {
        id: scaffoldC
        VeltoPageScaffold {
            anchors.fill: parent
            Rectangle { objectName: "body"; anchors.fill: parent; color: "transparent" }
        }
    }
    Component {
        id: pageC
        VeltoPageScaffold {
            title: "Detail"
            subtitle: "Table 4"
            property string tag: "detail"
            Item { objectName: "detail-body"; anchors.fill: parent }
        }
    }
    Component {
        id: rootPageC
        VeltoPageScaffold { title: "Orders"; subtitle: "Open bills"; Item { objectName: "root-body"; anchors.fill: parent } }
    }
    Component {
        id: stacksC
        Item {
            anchors.fill: parent
            property alias first: first
            property alias second: second
            VeltoTabStack { id: first; anchors.fill: parent; active: true; rootPage: rootPageC }
            VeltoTabStack { id: second; anchors.fill: parent; active: false; rootPage: rootPageC; visible: false }
            Item { id: chrome; objectName: "chrome-button" }
        }
    }
    // An empty state placed as screens place it: only centred and given a width, or filling an area.
    Component {
        id: centredStateC
        Item {
            anchors.fill: parent
            property alias state: state
            EmptyState { id: state; anchors.centerIn: parent; width: 320; glyph: "checkCircle"; title: "All calm"; message: "No table needs you now." }
        }
    }
    Component {
        id: filledStateC
        Item {
            width: 400; height: 500
            property alias state: state
            EmptyState { id: state; anchors.fill: parent; title: "Nothing here" }
        }
    }
    Component {
        id: pullC
        VeltoRefresh {
            width: 400; height: 400
            property int runs: 0
            action: () => { runs++ }
            VeltoPullable { anchors.fill: parent; Rectangle { width: 400; height: 100 } }
        }
    }

    TestCase {
        name: "Pages"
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

        // A state with no height of its own is as tall as what it shows (it scrolls and clips, so a
        // height of nought would draw nothing); one given an area keeps the area.
        function test_an_empty_state_shows_whole_where_it_is_only_centred() {
            const centred = createTemporaryObject(centredStateC, root)
            const badge = find(centred.state, "empty-badge")
            verify(centred.state.height > badge.height + 40, "height " + centred.state.height)
            compare(centred.state.height, centred.state.implicitHeight)
            const top = badge.mapToItem(centred.state, 0, 0).y
            verify(top >= 0 && top + badge.height <= centred.state.height)
            const filled = createTemporaryObject(filledStateC, root)
            compare(filled.state.height, 500)
        }
        function test_scaffold_without_title_has_no_header() {
            const s = createTemporaryObject(scaffoldC, root)
            verify(!find(s, "velto.page.header").visible)
            compare(find(s, "body").height, 800)
        }

        function test_content_width_holds_the_body_at_the_start_edge() {
            for (const lang of ["en", "ar"]) {
                VeltoLocale.set(lang)
                const s = createTemporaryObject(scaffoldC, root, { title: "Open till", contentWidth: "form", holdBody: true })
                const body = find(s, "body")
                compare(body.width, 560)
                const x = body.mapToItem(root, 0, 0).x
                compare(x, lang === "ar" ? 1280 - 24 - 560 : 24)
            }
        }

        function test_tab_stacks_hand_the_slot_over_and_pages_push_on_the_active_tab() {
            const stacks = createTemporaryObject(stacksC, root)
            compare(VeltoPages.current, stacks.first)
            // From outside every tab stack (the chrome), pages land on the active tab.
            compare(VeltoPages.navigatorOf(find(stacks, "chrome-button")), stacks.first)
            const root0 = stacks.first.currentItem
            verify(find(root0, "header-back") === null)                          // a root page cannot pop
            compare(find(root0, "header-subtitle").x, 0)                          // so no indent either
            const answer = VeltoPages.push(find(stacks, "chrome-button"), pageC)
            compare(stacks.first.depth, 2)
            const detail = stacks.first.currentItem
            verify(find(detail, "header-back").visible)
            compare(find(detail, "header-subtitle").x, 56)
            // From inside the detail page: its own stack.
            compare(VeltoPages.navigatorOf(find(detail, "detail-body")), stacks.first)
            mouseClick(find(detail, "header-back"))
            compare(stacks.first.depth, 1)
            verify(answer.done)
            // Switching tabs in either order hands the slot on.
            stacks.second.active = true
            compare(VeltoPages.current, stacks.second)
            stacks.first.active = false            // its key is no longer in the slot: unchanged
            compare(VeltoPages.current, stacks.second)
            stacks.second.active = false
            compare(VeltoPages.current, null)
            // Nothing registered: the nearest navigator.
            compare(VeltoPages.navigatorOf(find(stacks.first.currentItem, "root-body")), stacks.first)
            compare(VeltoPages.navigatorOf(find(stacks, "chrome-button")), null)
        }

        function test_a_pull_on_short_content_still_refreshes() {
            const r = createTemporaryObject(pullC, root)
            const f = r.flickable
            verify(f !== null)
            mousePress(f, 200, 50)
            for (let y = 60; y <= 300; y += 20)
                mouseMove(f, 200, y)
            verify(r.pull > 0)
            mouseRelease(f, 200, 300)
            compare(r.runs, 1)
        }
    }
}
