import QtQuick
import Velto.DesignSystem
import Velto.Settings

// The sell screen's layout, on tablets only (600 and more on the shorter side): "standard" or
// "fast", each a card with a small preview, exactly one selected; "fast" adds the hint.
Column {
    id: root
    property var choices: null
    readonly property string layout: choices ? choices.sellLayout.layout : "standard"
    // A tablet: 600 or more on the window's shorter side.
    property bool tablet: !VeltoLayout.isPhone(Window.width, Window.height)
    visible: tablet
    height: tablet ? implicitHeight : 0
    spacing: 12
    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    VeltoSectionHeader {
        width: parent.width
        title: root.t("settings.sell_layout")
        action: Component { VeltoTag { objectName: "sell-layout-this-till"; tone: "neutral"; label: root.t("settings.this_till_only") } }
    }
    Row {
        width: parent.width
        spacing: 12
        Repeater {
            model: ["standard", "fast"]
            delegate: VeltoCard {
                required property string modelData
                objectName: "sell-layout-" + modelData
                readonly property bool selected: root.layout === modelData
                width: (root.width - 12) / 2
                spacing: 8
                border.color: selected ? Theme.primary : Theme.border
                border.width: selected ? 2 : 1
                // The preview: cart and grid side by side, 34 to 66, the grid's tiles by layout.
                Row {
                    width: parent.width
                    height: 72
                    spacing: 4
                    clip: true
                    layoutDirection: modelData === "fast" ? Qt.LeftToRight : Qt.RightToLeft
                    Rectangle { width: (parent.width - 4) * 0.34; height: parent.height; radius: 4; color: Theme.surfaceMuted }
                    Grid {
                        readonly property int per: modelData === "fast" ? 3 : 4
                        readonly property int rows: modelData === "fast" ? 2 : 3
                        readonly property real tileHeight: (parent.height - 3 * (rows - 1)) / rows
                        columns: per
                        spacing: 3
                        Repeater {
                            model: modelData === "fast" ? 6 : 12
                            delegate: Rectangle {
                                required property int index
                                height: parent.tileHeight
                                width: height * (modelData === "fast" ? 1.3 : 1.0)
                                radius: 3
                                color: modelData === "fast" && index % 2 === 0 ? Theme.primarySoft : Theme.surfaceMuted
                            }
                        }
                    }
                }
                Text { width: parent.width; text: root.t("settings.sell_layout_" + modelData); font: VeltoType.title; color: Theme.text }
                Text { width: parent.width; text: root.t("settings.sell_layout_" + modelData + "_desc"); wrapMode: Text.Wrap; font: VeltoType.bodySm; color: Theme.textSecondary }
                TapHandler { onTapped: if (root.choices) root.choices.sellLayout.set(modelData) }
            }
        }
    }
    NoticeBanner {
        objectName: "sell-layout-hint"
        visible: root.layout === "fast"
        width: parent.width
        tone: "info"
        glyph: "exclamationmark.circle"
        text: root.t("settings.sell_layout_hint")
    }
}
