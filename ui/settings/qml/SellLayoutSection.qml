import QtQuick
import Velto.DesignSystem
import Velto.Settings

// The sell screen's layout, on tablets only (600 and more on the shorter side): "standard" or
// "fast", each a card with a small preview, a radio dot, its title and what it is for; exactly one
// selected, "fast" adds the hint. The choice is this terminal's own.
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
    function choose(layout) {
        if (root.choices)
            root.choices.sellLayout.set(layout)
    }
    VeltoSectionHeader {
        width: parent.width
        title: root.t("settings.sell_layout")
        action: Component { VeltoTag { objectName: "sell-layout-this-till"; tone: "neutral"; label: root.t("settings.this_till_only") } }
    }
    Text {
        objectName: "sell-layout-body"
        width: parent.width
        text: root.t("settings.sell_layout_body")
        textFormat: Text.PlainText
        wrapMode: Text.Wrap
        font: VeltoType.bodySm
        color: Theme.textMuted
    }
    // The two options, one group of mutually exclusive choices.
    Row {
        objectName: "sell-layout-options"
        width: parent.width
        spacing: 12
        Accessible.role: Accessible.Grouping
        Accessible.name: root.t("settings.sell_layout")
        Repeater {
            id: options
            model: ["standard", "fast"]
            delegate: TactileScale {
                id: option
                required property string modelData
                objectName: "sell-layout-" + modelData
                readonly property bool selected: root.layout === modelData
                readonly property bool fast: modelData === "fast"
                readonly property string title: root.t("settings.sell_layout_" + modelData)
                width: (root.width - 12) / 2
                // Both cards as tall as the taller one.
                height: Math.max(options.count > 1 && options.itemAt(0) ? options.itemAt(0).cardHeight : 0,
                                 options.count > 1 && options.itemAt(1) ? options.itemAt(1).cardHeight : 0)
                readonly property real cardHeight: card.implicitHeight
                pressedScale: 0.97
                tappable: true
                onTapped: root.choose(modelData)
                Accessible.role: Accessible.RadioButton
                Accessible.checkable: true
                Accessible.checked: selected
                Accessible.name: title
                Accessible.onPressAction: root.choose(modelData)

                VeltoCard {
                    id: card
                    width: option.width
                    height: option.height
                    spacing: 10
                    border.color: option.selected ? Theme.primary : Theme.border
                    border.width: option.selected ? 2 : 1
                    LayoutPreview {
                        fast: option.fast
                        Accessible.ignored: true
                    }
                    Row {
                        spacing: 10
                        Rectangle {
                            objectName: "sell-layout-radio"
                            readonly property bool filled: option.selected
                            width: 18; height: 18; radius: 9
                            anchors.top: parent.top
                            anchors.topMargin: 2
                            color: "transparent"
                            border.width: 2
                            border.color: option.selected ? Theme.primary : Theme.border
                            Rectangle {
                                visible: parent.filled
                                anchors.centerIn: parent
                                width: 8; height: 8; radius: 4
                                color: Theme.primary
                            }
                        }
                        Column {
                            width: card.width - 2 * card.pad - 28
                            spacing: 2
                            Text {
                                width: parent.width
                                text: option.title
                                textFormat: Text.PlainText
                                font: VeltoType.title
                                color: option.selected ? Theme.primary : Theme.text
                            }
                            Text {
                                width: parent.width
                                text: root.t("settings.sell_layout_" + option.modelData + "_desc")
                                textFormat: Text.PlainText
                                wrapMode: Text.Wrap
                                font: VeltoType.bodySm
                                color: Theme.textSecondary
                            }
                        }
                    }
                }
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

    // A miniature sell screen in a tablet's proportions, at the card's leading edge: a rail on the
    // leading edge, a thin top bar, and under it the cart (34) and the menu grid (66) side by side:
    // the grid first in the standard layout, the cart first in the fast one, whose six larger tiles
    // are tinted by turns. Anchored, so that a mirrored (Arabic) page turns it whole.
    component LayoutPreview: Item {
        id: preview
        property bool fast: false
        height: screen.height
        Item {
            id: screen
            anchors.left: parent.left
            width: Math.min(parent.width, 256)
            height: Math.round(width * 0.6)
            Rectangle {
                id: rail
                objectName: "sell-layout-rail"
                anchors.left: parent.left
                width: 10
                height: parent.height
                radius: 3
                color: Theme.surfaceMuted
            }
            Rectangle {
                id: bar
                anchors.left: rail.right
                anchors.leftMargin: 4
                anchors.right: parent.right
                height: 8
                radius: 3
                color: Theme.surfaceMuted
            }
            Row {
                id: panes
                objectName: "sell-layout-preview"
                anchors.left: bar.left
                anchors.right: bar.right
                anchors.top: bar.bottom
                anchors.topMargin: 4
                anchors.bottom: parent.bottom
                spacing: 4
                // The cart is the first child: the fast layout leads with it, the standard one with
                // the grid.
                layoutDirection: preview.fast ? Qt.LeftToRight : Qt.RightToLeft
                Rectangle {
                    objectName: "sell-layout-cart"
                    width: (panes.width - panes.spacing) * 0.34
                    height: panes.height
                    radius: 4
                    color: Theme.surfaceMuted
                    Column {
                        x: 5; y: 5
                        width: parent.width - 10
                        spacing: 4
                        Rectangle { width: parent.width * 0.6; height: 6; radius: 2; color: Theme.border }
                        Repeater {
                            model: 3
                            delegate: Rectangle { width: parent.width; height: 4; radius: 2; color: Theme.border }
                        }
                    }
                    Rectangle {
                        x: 5
                        width: parent.width - 10
                        height: 8
                        radius: 3
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 5
                        color: Theme.primary
                    }
                }
                Item {
                    width: (panes.width - panes.spacing) * 0.66
                    height: panes.height
                    Grid {
                        objectName: "sell-layout-grid"
                        readonly property int per: preview.fast ? 3 : 4
                        readonly property int rows: preview.fast ? 2 : 3
                        readonly property real ratio: preview.fast ? 1.3 : 1.0
                        // Tiles as wide as the pane allows, unless the rows would overflow it.
                        readonly property real tileWidth: Math.min((parent.width - spacing * (per - 1)) / per,
                                                                   (parent.height - spacing * (rows - 1)) / rows * ratio)
                        columns: per
                        spacing: 3
                        Repeater {
                            model: preview.fast ? 6 : 12
                            delegate: Rectangle {
                                required property int index
                                width: parent.tileWidth
                                height: width / parent.ratio
                                radius: 3
                                readonly property bool tinted: preview.fast && index % 2 === 0
                                color: tinted ? Theme.primary : Theme.surfaceMuted
                                opacity: tinted ? 0.3 : 1
                            }
                        }
                    }
                }
            }
        }
    }
}
