import QtQuick
import QtQuick.Templates as T
import QtTest
import Velto.DesignSystem

// A press lands once, on what is drawn where it lands: a row of an overlay over a page's button,
// tap handler and mouse area taps only the row, by mouse and by touch; with the overlay gone the
// same points reach each of them. The overlay's own drags and flicks work as before. A page stack
// hands the page shown its taps while it moves pages, and the page leaving none.
Item {
    id: root
    width: 600
    height: 400

    VeltoCoverLayer {
        id: page
        anchors.fill: parent
        VeltoButton {
            id: button
            property int taps: 0
            x: 20; y: 20; width: 160; height: 60
            label: "Open till"
            onClicked: taps++
        }
        Rectangle {
            id: tile
            property int taps: 0
            x: 220; y: 20; width: 160; height: 60
            TapHandler { onTapped: tile.taps++ }
        }
        MouseArea {
            id: area
            property int taps: 0
            x: 420; y: 20; width: 160; height: 60
            onClicked: taps++
        }
    }
    Item {
        id: overlay
        anchors.fill: parent
        Rectangle {
            id: card
            x: 0; y: 0; width: 600; height: 300
            VeltoCover { anchors.fill: parent }
            Rectangle {
                id: row
                property int taps: 0
                width: parent.width; height: 100
                TapHandler { onTapped: row.taps++ }
            }
            Flickable {
                id: list
                y: 120; width: parent.width; height: 80
                contentHeight: 400
                Rectangle { width: list.width; height: 400 }
            }
            Rectangle {
                id: knob
                y: 220; width: 60; height: 60
                DragHandler { yAxis.enabled: false }
            }
        }
    }

    Component {
        id: stackC
        T.StackView {
            id: stack
            anchors.fill: parent
            VeltoStackPresses { stack: stack }
            pushEnter: Transition { NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220 } }
            pushExit: Transition {}
            popEnter: Transition {}
            popExit: Transition { NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 160 } }
        }
    }
    Component {
        id: pageC
        Rectangle {
            id: stackPage
            property int taps: 0
            TapHandler { onTapped: stackPage.taps++ }
        }
    }

    TestCase {
        name: "PressCovers"
        when: windowShown

        function init() {
            Motion.setChoice("full")
            overlay.visible = true
            for (const c of [button, tile, area, row])
                c.taps = 0
        }
        function tapAt(x, y, byTouch) {
            if (byTouch) {
                touchEvent(root).press(0, root, x, y).commit()
                touchEvent(root).release(0, root, x, y).commit()
            } else {
                mouseClick(root, x, y)
            }
        }

        function test_a_row_over_the_page_taps_alone_data() {
            return [{ tag: "mouse", touch: false }, { tag: "touch", touch: true }]
        }
        function test_a_row_over_the_page_taps_alone(data) {
            const beneath = [button, tile, area]
            for (const c of beneath)
                tapAt(c.x + c.width / 2, c.y + c.height / 2, data.touch)
            compare(row.taps, 3, "the row took each tap")
            for (const c of beneath)
                compare(c.taps, 0, "nothing beneath the row")
            // A press held, then let go: still the row's alone.
            mousePress(root, 300, 50)
            testClock.advance(400)
            mouseRelease(root, 300, 50)
            compare(tile.taps, 0)

            overlay.visible = false
            for (const c of beneath)
                tapAt(c.x + c.width / 2, c.y + c.height / 2, data.touch)
            for (const c of beneath)
                compare(c.taps, 1, "with the overlay gone the page takes the same tap")
        }

        function test_the_overlays_own_flick_and_drag_still_move() {
            mouseDrag(list, 300, 70, 0, -60)
            tryVerify(() => list.contentY > 0, 2000, "the list flicked")
            const before = knob.x
            mouseDrag(knob, 30, 30, 120, 0)
            verify(knob.x > before, "the knob dragged")
            compare(button.taps + tile.taps + area.taps, 0)
        }

        // While a stack moves a page in, the page coming takes its tap; while it lets one go, the
        // page it shows again does. Neither the page covered nor the page leaving takes any.
        function test_a_stack_gives_its_shown_page_every_tap_while_it_moves() {
            overlay.visible = false
            const stack = createTemporaryObject(stackC, root)
            const first = stack.push(pageC, {}, T.StackView.Immediate)
            const second = stack.push(pageC, {}, T.StackView.PushTransition)
            testClock.advance(50)
            verify(stack.busy)
            mouseClick(root, 300, 200)
            compare(second.taps, 1, "the page pushed takes the tap from its first frame")
            compare(first.taps, 0)
            testClock.advance(400)
            verify(!stack.busy)
            stack.pop(T.StackView.PopTransition)
            testClock.advance(50)
            verify(stack.busy)
            mouseClick(root, 300, 200)
            compare(first.taps, 1, "the page shown again takes the tap")
            compare(second.taps, 1, "the page leaving takes none")
            testClock.advance(400)
            mouseClick(root, 300, 200)
            compare(first.taps, 2)
        }
    }
}
