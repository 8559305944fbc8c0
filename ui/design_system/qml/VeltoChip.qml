import QtQuick
import Velto.DesignSystem

// A choice chip: selected chips are inked (large ones primary); a press gives the selection click
// and a tap `tapped`. The chip is its own pressable surface: no box of its own around one.
TactileScale {
    id: root
    property string label
    // What assistive technology says of the chip: its label, or the words a chip shown by its glyph
    // and count alone stands for.
    property string spokenLabel: label
    property bool selected: false
    property string glyph
    property var count: undefined
    property bool large: false
    pressedScale: 0.97
    haptic: true
    tappable: true
    readonly property color fill: selected ? (large ? Theme.primary : (Theme.dark ? Theme.chromeFill : Theme.chromeRaised)) : Theme.surfaceMuted
    readonly property color contentColor: selected ? (large ? Theme.onPrimary : "#ffffff") : Theme.textSecondary
    readonly property real pad: large ? 14 : 18

    implicitHeight: large ? 52 : 44
    readonly property bool counted: count !== undefined && count !== null
    readonly property real countWidth: counted && countText.item ? 8 + countText.item.implicitWidth : 0
    implicitWidth: Math.max(large ? 64 : 0, (glyph !== "" ? 26 : 0) + labelText.implicitWidth + countWidth + 2 * pad)
    opacity: enabled ? 1 : 0.4
    Accessible.role: Accessible.Button
    Accessible.name: spokenLabel
    Accessible.checked: selected

    Rectangle {
        width: root.width
        height: root.height
        radius: root.large ? 12 : height / 2
        color: root.fill
        Behavior on color { ColorAnimation { duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] } }
        Row {
            id: row
            anchors.centerIn: parent
            spacing: 8
            // The glyph and the count are made the first time the chip shows them.
            VeltoKeptPart {
                wanted: root.glyph !== ""
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: VeltoGlyphIcon { glyph: root.glyph; size: 18; width: 18; height: 18; glyphColor: root.contentColor }
            }
            VeltoClippedText {
                id: labelText
                visible: text !== ""
                anchors.verticalCenter: parent.verticalCenter
                text: root.label
                font: root.large ? VeltoType.with(VeltoType.numLg, 17) : VeltoType.buttonSm
                color: root.contentColor
                width: Math.min(implicitWidth, Math.max(0, root.width - 2 * root.pad - (root.glyph !== "" ? 26 : 0)
                                - root.countWidth))
            }
            VeltoKeptPart {
                id: countText
                wanted: root.counted
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: Text {
                    text: String(root.count)
                    textFormat: Text.PlainText
                    font: VeltoType.numMd
                    color: root.contentColor
                    LayoutMirroring.enabled: false
                }
            }
        }
    }
}
