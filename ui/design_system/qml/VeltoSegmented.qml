import QtQuick
import Velto.DesignSystem

// A segmented choice over `items` ({value, label, key, badge, glyph}): as compact buttons or as a
// track. Choosing the selected item again changes nothing. A segment keeps its delegate while the
// items change (their texts read again, a badge's count, keyed by `key`): a press held on it stays.
Item {
    id: root
    property var items: []
    property var value
    property string style: "buttons"   // buttons, track
    property bool glyphsOnly: false
    signal picked(var value)

    // As buttons, the glyphs show while every segment holds its glyph, label and badge whole on one
    // line (padding, glyph and gap, the label, gap and badge); narrower, every segment drops its
    // glyph (all of them, so that they look alike) and keeps its words.
    readonly property real buttonWidth: (width - 8 * (items.length - 1)) / Math.max(1, items.length)
    readonly property bool glyphsFit: {
        if (style !== "buttons" || glyphsOnly)
            return true
        const font = ButtonSizes.spec("compact").font
        for (const entry of items) {
            if (!entry.glyph)
                continue
            const badge = entry.badge !== undefined && entry.badge !== null ? 8 + Hints.advance(VeltoType.numMd, String(entry.badge)) : 0
            if (32 + 26 + Hints.advance(font, entry.label || "") + badge > buttonWidth + 0.5)
                return false
        }
        return true
    }

    // As buttons, every segment holds its words whole on one line (padding, the label, gap and
    // badge); where one would be cut, the buttons stand one under another, each the whole width.
    readonly property bool labelsFit: {
        if (style !== "buttons" || glyphsOnly)
            return true
        const font = ButtonSizes.spec("compact").font
        for (const entry of items) {
            const badge = entry.badge !== undefined && entry.badge !== null ? 8 + Hints.advance(VeltoType.numMd, String(entry.badge)) : 0
            if (32 + Hints.advance(font, entry.label || "") + badge > buttonWidth + 0.5)
                return false
        }
        return true
    }
    readonly property bool stacked: style === "buttons" && !labelsFit && items.length > 1

    implicitHeight: style === "track" ? 48 : stacked ? items.length * 44 + (items.length - 1) * 8 : 44
    implicitWidth: 320

    Grid {
        visible: root.style === "buttons"
        anchors.fill: parent
        columns: root.stacked ? 1 : Math.max(1, root.items.length)
        spacing: 8
        Repeater {
            model: VeltoKeyedList { key: "key"; items: root.style === "buttons" ? root.items : [] }
            VeltoButton {
                required property var entry
                objectName: entry.key || ""
                width: root.stacked ? root.width : root.buttonWidth
                size: "compact"
                variant: entry.value === root.value ? "primary" : "secondary"
                glyph: root.glyphsFit || root.stacked ? entry.glyph || "" : ""
                label: root.glyphsOnly && entry.glyph ? "" : entry.label
                hint: root.glyphsOnly && entry.glyph ? entry.label : ""
                Accessible.checked: entry.value === root.value
                trailing: entry.badge !== undefined && entry.badge !== null ? badgeText : null
                property Component badgeText: Component {
                    Text {
                        objectName: entry.key ? entry.key + "-badge" : ""
                        text: String(entry.badge); textFormat: Text.PlainText; font: VeltoType.numMd; color: Theme.text
                    }
                }
                onClicked: if (entry.value !== root.value) root.picked(entry.value)
            }
        }
    }

    Rectangle {
        visible: root.style === "track"
        anchors.fill: parent
        radius: 12
        color: Theme.surfaceMuted
        Row {
            anchors.fill: parent
            anchors.margins: 4
            spacing: 4
            Repeater {
                model: VeltoKeyedList { key: "key"; items: root.style === "track" ? root.items : [] }
                Item {
                    id: seg
                    required property var entry
                    readonly property bool selected: entry.value === root.value
                    readonly property bool glyphOnly: root.glyphsOnly && !!entry.glyph
                    objectName: entry.key || ""
                    // No parent while the repeater makes or drops the segment (its items changed).
                    width: parent ? (parent.width - 4 * (root.items.length - 1)) / Math.max(1, root.items.length) : 0
                    height: parent ? parent.height : 0
                    Accessible.role: Accessible.Button
                    Accessible.name: entry.label
                    Accessible.checked: selected
                    Rectangle {
                        anchors.fill: parent
                        radius: 9
                        color: seg.selected ? Theme.surface : Theme.alpha(Theme.surface, 0)
                        border.width: seg.selected ? 0.5 : 0
                        border.color: Theme.alpha(Theme.chrome, 0.06)
                        Behavior on color { ColorAnimation { duration: 220 } }
                    }
                    Row {
                        anchors.centerIn: parent
                        spacing: 8
                        VeltoGlyphIcon {
                            visible: !!seg.entry.glyph
                            anchors.verticalCenter: parent.verticalCenter
                            glyph: seg.entry.glyph || ""; size: 18; width: 18; height: 18
                            glyphColor: seg.selected ? Theme.primary : Theme.textSecondary
                        }
                        VeltoClippedText {
                            visible: !seg.glyphOnly
                            anchors.verticalCenter: parent.verticalCenter
                            text: seg.entry.label
                            font: VeltoType.buttonSm
                            color: seg.selected ? Theme.primary : Theme.textSecondary
                            width: Math.min(implicitWidth, Math.max(0, seg.width - 8))
                        }
                    }
                    TapHandler {
                        enabled: !seg.selected
                        onTapped: { Haptics.selection(); root.picked(seg.entry.value) }
                    }
                }
            }
        }
    }
}
