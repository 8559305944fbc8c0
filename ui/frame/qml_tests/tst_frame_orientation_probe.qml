import QtQuick
import QtTest
import Velto.Frame

// The probe around a page: the window's size reaches the orientation controller, and a press
// outside the field being typed in drops its focus while the press still reaches the page.
Item {
    id: root
    width: 400
    height: 300

    OrientationProbe {
        id: probe
        anchors.fill: parent
        Rectangle {
            width: 400
            height: 300
            TextInput {
                id: field
                objectName: "probe-field"
                x: 10; y: 10; width: 200; height: 40
                text: "abc"
            }
            MouseArea {
                id: pressable
                objectName: "probe-button"
                x: 250; y: 200; width: 100; height: 60
                property int presses: 0
                onPressed: presses += 1
            }
        }
    }

    TestCase {
        name: "FrameOrientationProbe"
        when: windowShown

        function test_a_small_window_is_no_tablet() {
            // 400 x 300 is 3.1 inches.
            tryCompare(OrientationController, "isTablet", false)
            compare(OrientationController.allowedOrientations, ["portrait_up"])
        }

        function test_a_press_outside_the_field_drops_its_focus_and_reaches_the_page() {
            field.forceActiveFocus()
            verify(field.activeFocus)
            mouseClick(field, 20, 20)
            verify(field.activeFocus)
            mouseClick(pressable, 50, 30)
            verify(!field.activeFocus)
            compare(pressable.presses, 1)
        }
    }
}
