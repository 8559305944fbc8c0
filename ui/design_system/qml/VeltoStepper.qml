import QtQuick
import Velto.DesignSystem

// A quantity stepper: minus while above `min`, plus while below `max` (none: never disabled). It
// does not clamp the value it is given. Its keys are made the first time it is shown: lists and
// option cards carry a stepper on every row that only a chosen row shows.
Rectangle {
    id: root
    property int value: 0
    property int min: 0
    property var max: undefined
    property bool dense: false
    signal requested(int value)
    readonly property bool canLess: value > min
    readonly property bool canMore: max === undefined || max === null || value < max
    readonly property real keyWidth: dense ? 32 : 44
    readonly property real valueWidth: dense ? 22 : 32

    implicitHeight: dense ? 36 : 44
    implicitWidth: 2 * keyWidth + valueWidth
    radius: 10
    color: Theme.surfaceMuted

    component Key: TactileScale {
        id: key
        property string glyph
        property bool on: true
        signal step()
        width: root.keyWidth
        height: root.height
        pressedScale: 0.92
        haptic: false
        tappable: true
        enabled: on
        onTapped: { Haptics.selection(); step() }
        Accessible.role: Accessible.Button
        VeltoGlyphIcon {
            x: (key.width - width) / 2
            y: (key.height - height) / 2
            glyph: key.glyph
            size: root.dense ? 16 : 18
            width: size; height: size
            glyphColor: key.on ? Theme.text : Theme.textMuted
        }
    }

    onVisibleChanged: if (visible) keys.active = true
    Component.onCompleted: if (visible) keys.active = true
    Loader {
        id: keys
        active: false
        sourceComponent: row
    }
    Component {
        id: row
        Row {
            height: root.height
            Key { objectName: "stepper-minus"; glyph: "minus"; on: root.canLess; onStep: root.requested(root.value - 1) }
            Item {
                width: root.valueWidth
                height: parent.height
                Text {
                    anchors.centerIn: parent
                    text: String(root.value)
                    textFormat: Text.PlainText
                    font: root.dense ? VeltoType.num : VeltoType.numLg
                    color: Theme.text
                    scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
                }
            }
            Key { objectName: "stepper-plus"; glyph: "plus"; on: root.canMore; onStep: root.requested(root.value + 1) }
        }
    }
}
