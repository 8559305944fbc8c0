import QtQuick
import Velto.DesignSystem

// The kit's button: six variants, five sizes; busy shows a spinner at 40 % and takes no taps;
// `enabled` false greys it out. A tap gives the impact haptic, then `clicked`.
Item {
    id: root
    property string label
    property string variant: "primary"   // primary, secondary, outline, ghost, danger, ink
    property string size: "regular"      // regular, compact, dense, tool, bar
    property string glyph                // a built-in glyph name
    property string icon                 // an icon name, used when there is no glyph
    property Component trailing
    property bool busy: false
    property bool hasLongPress: false
    property string hint
    // Lines the label may take before it is cut: a long label wraps at its words and the button
    // grows to hold them, centred.
    property int lines: 1
    readonly property bool interactive: enabled && !busy
    readonly property var spec: ButtonSizes.spec(size)
    readonly property color fill: !enabled ? (variant === "ghost" ? "transparent" : Theme.surfaceMuted)
        : variant === "primary" ? Theme.primary
        : variant === "danger" ? Theme.danger
        : variant === "ink" ? (Theme.dark ? Theme.chromeFill : Theme.chromeRaised)
        : variant === "ghost" ? "transparent" : Theme.surfaceMuted
    readonly property color content: !enabled ? Theme.textMuted
        : variant === "primary" ? Theme.onPrimary
        : (variant === "danger" || variant === "ink") ? "#ffffff"
        : variant === "ghost" ? Theme.primary : Theme.text
    readonly property real pad: label === "" ? 0 : (variant === "ghost" && size !== "dense" ? 12 : spec.pad)
    signal clicked()
    signal longPressed()

    implicitHeight: lines > 1 ? Math.max(spec.height, labelText.height + 16) : spec.height
    // Natural sizes only, so the label's elision never feeds back into the button's own width.
    readonly property real glyphPart: glyph !== "" || icon !== "" ? spec.glyph + (label !== "" ? spec.gap : 0) : 0
    // Where the button is narrower than its glyph and label need, the glyph gives its room to the
    // label: a word is never cut to keep a picture beside it.
    readonly property bool glyphShown: (glyph !== "" || icon !== "")
        && (label === "" || lines > 1 || width <= 0 || width + 0.5 >= implicitWidth)
    implicitWidth: Math.max(spec.height, glyphPart + labelText.implicitWidth
                            + (trailingLoader.item ? spec.gap + trailingLoader.item.implicitWidth : 0) + 2 * pad)
    Accessible.role: Accessible.Button
    Accessible.name: label !== "" ? label : hint
    Accessible.onPressAction: if (interactive) { Haptics.impact(); root.clicked() }

    VeltoHoldHint {
        anchors.fill: parent
        message: root.hint
        holdTrigger: !root.hasLongPress || !root.interactive
        announce: true

        TactileScale {
            id: press
            width: root.width
            height: root.height
            pressedScale: 0.97
            haptic: false
            enabled: root.interactive
            tappable: true
            longPressable: root.hasLongPress
            opacity: root.busy ? 0.4 : 1
            onTapped: { Haptics.impact(); root.clicked() }
            onLongPressed: { Haptics.impact(); root.longPressed() }

            Rectangle {
                width: press.width
                height: press.height
                radius: root.spec.radius
                color: root.fill

                // Made the first time the button is busy.
                VeltoKeptPart {
                    wanted: root.busy
                    anchors.centerIn: parent
                    sourceComponent: VeltoSpinner { size: 20; color: root.content }
                }
                // The glyph and label; with a trailing control they spread to both ends (but for `tool`),
                // otherwise everything sits centred. Positions flip in right-to-left layouts.
                readonly property real trailingWidth: trailingLoader.item ? trailingLoader.width : 0
                readonly property bool spread: trailingWidth > 0 && root.size !== "tool" && root.label !== ""
                readonly property real total: row.implicitWidth + (trailingWidth > 0 ? root.spec.gap + trailingWidth : 0)
                readonly property real leadX: spread ? root.pad : Math.max(root.pad, (width - total) / 2)
                readonly property real trailX: spread ? width - root.pad - trailingWidth : leadX + row.implicitWidth + root.spec.gap
                Row {
                    id: row
                    // The label's own hold hint is off: the button's hint is the button's.
                    readonly property bool veltoHoldHintsScope: true
                    visible: !root.busy
                    anchors.verticalCenter: parent.verticalCenter
                    x: VeltoLocale.rtl ? parent.width - parent.leadX - implicitWidth : parent.leadX
                    spacing: root.spec.gap
                    layoutDirection: VeltoLocale.layoutDirection

                    // The glyph and the icon, each made the first time the button shows it.
                    VeltoKeptPart {
                        wanted: root.glyph !== "" && root.glyphShown
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: VeltoGlyphIcon {
                            glyph: root.glyph
                            size: root.spec.glyph
                            width: size; height: size
                            glyphColor: root.content
                        }
                    }
                    VeltoKeptPart {
                        wanted: root.glyph === "" && root.icon !== "" && root.glyphShown
                        anchors.verticalCenter: parent.verticalCenter
                        sourceComponent: VeltoIcon { name: root.icon; size: root.spec.glyph; color: root.content }
                    }
                    VeltoClippedText {
                        id: labelText
                        objectName: "button-label"
                        visible: root.label !== ""
                        anchors.verticalCenter: parent.verticalCenter
                        text: root.label
                        font: root.spec.font
                        color: root.content
                        maximumLineCount: Math.max(1, root.lines)
                        wrapMode: root.lines > 1 ? Text.WordWrap : Text.NoWrap
                        horizontalAlignment: root.lines > 1 ? Text.AlignHCenter : Text.AlignLeft
                        width: Math.min(implicitWidth, Math.max(0, root.width - 2 * root.pad
                               - (trailingLoader.item ? trailingLoader.width + root.spec.gap : 0)
                               - (root.glyphShown ? root.spec.glyph + root.spec.gap : 0)))
                    }
                }
                Loader {
                    id: trailingLoader
                    visible: !root.busy
                    anchors.verticalCenter: parent.verticalCenter
                    x: VeltoLocale.rtl ? parent.width - parent.trailX - width : parent.trailX
                    sourceComponent: root.trailing
                    onLoaded: if (item.color !== undefined) item.color = Qt.binding(() => root.content)
                }
            }
        }
    }
}
