import QtQuick
import Velto.DesignSystem

// A square glyph button, optionally labelled under the glyph.
Item {
    id: root
    property string glyph
    property string label
    property string hint
    property string semanticLabel
    property color glyphColor: Theme.text
    property color fill: Theme.surfaceMuted
    property string size: "regular"
    property bool dense: false
    property bool hasLongPress: false
    signal tapped()
    signal longPressed()
    readonly property var spec: ButtonSizes.tile(size, dense)

    implicitWidth: spec.side
    implicitHeight: spec.side
    opacity: enabled ? 1 : 0.4
    Accessible.role: Accessible.Button
    Accessible.name: semanticLabel

    VeltoHoldHint {
        anchors.fill: parent
        message: root.hint !== "" ? root.hint : root.semanticLabel
        holdTrigger: !root.hasLongPress || !root.enabled
        TactileScale {
            width: root.width
            height: root.height
            pressedScale: 0.97
            haptic: false
            tappable: true
            longPressable: root.hasLongPress
            enabled: root.enabled
            onTapped: { Haptics.impact(); root.tapped() }
            onLongPressed: { Haptics.impact(); root.longPressed() }
            Rectangle {
                width: root.width
                height: root.height
                radius: root.spec.radius
                color: root.fill
                Column {
                    anchors.centerIn: parent
                    spacing: 2
                    VeltoGlyphIcon {
                        anchors.horizontalCenter: parent.horizontalCenter
                        glyph: root.glyph
                        size: root.spec.glyph; width: size; height: size
                        glyphColor: root.glyphColor
                    }
                    // The label under the glyph, made the first time the tile has one (most have none).
                    VeltoKeptPart {
                        wanted: root.label !== ""
                        anchors.horizontalCenter: parent.horizontalCenter
                        sourceComponent: VeltoClippedText {
                            text: root.label
                            font: VeltoType.labelSm
                            color: root.glyphColor
                            horizontalAlignment: Text.AlignHCenter
                            width: Math.min(implicitWidth, root.width - 8)
                        }
                    }
                }
            }
        }
    }
}
