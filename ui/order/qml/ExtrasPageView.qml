import QtQuick
import Velto.DesignSystem
import Velto.Order

// The extras page of one quantity group: a header (back, the group and the item, the maximum and
// the chosen count), the option cells in letter sections (2 to 5 columns of at least 150), the
// letter rail beside them when there are more than 3 sections, and "done".
Rectangle {
    id: root
    objectName: "extras-page"
    property ItemConfig config: null
    property string groupKey
    property string itemName
    property string currency
    color: Theme.ground
    implicitWidth: 600
    implicitHeight: 760

    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : key }
    ExtrasPageController { id: page; config: root.config; groupKey: root.groupKey }
    readonly property int columns: Math.max(2, Math.min(5, Math.floor(grid.width / 150)))
    readonly property real cellWidth: (grid.width - (columns - 1) * 8) / columns

    Rectangle {
        id: header
        width: parent.width
        height: 68
        color: Theme.surface
        Row {
            x: 12
            y: 12
            width: parent.width - 36
            spacing: 12
            VeltoGlyphTile {
                objectName: "extras-back"
                glyph: "chevronBack"
                size: "compact"
                semanticLabel: root.t("order.extras_back")
                onTapped: Overlays.close(root)
            }
            Column {
                width: parent.width - 44 - maxChip.width - countChip.width - 36
                Text { text: page.label; textFormat: Text.PlainText; font: VeltoType.title; color: Theme.text }
                Text {
                    width: parent.width
                    text: root.itemName
                    textFormat: Text.PlainText
                    font: VeltoType.bodySm
                    color: Theme.textSecondary
                    elide: Text.ElideRight
                }
            }
            StatusChip { id: maxChip; visible: page.max !== undefined; label: "≤" + page.max }
            StatusChip {
                id: countChip
                objectName: "extras-count"
                label: root.t("order.extras_chosen").replace("{count}", page.chosen)
                tone: page.chosen > 0 ? "accent" : "neutral"
            }
        }
    }
    Rectangle { y: header.height; width: parent.width; height: 1; color: Theme.hairline }
    Flickable {
        id: grid
        objectName: "extras-scroll"
        anchors.left: parent.left
        anchors.leftMargin: 24
        y: header.height + 13
        width: parent.width - 36 - (page.showRail ? 40 : 0)
        height: parent.height - y - footer.height - 24
        contentHeight: flow.height
        clip: true
        Flow {
            id: flow
            width: grid.width
            spacing: 8
            Repeater {
                id: cells
                model: page.cells
                delegate: Rectangle {
                    required property var modelData
                    objectName: "extra-" + modelData.id
                    property string letter: modelData.letter
                    width: root.cellWidth
                    height: 96
                    radius: 12
                    color: Theme.surface
                    border.width: 2
                    border.color: modelData.qty > 0 ? Theme.primary : Theme.hairline
                    scale: press.pressed ? 0.97 : 1
                    TapHandler { id: press; onTapped: page.tap(modelData.id) }
                    Text {
                        objectName: "extras-letter-" + parent.letter
                        visible: parent.letter !== ""
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        y: 6
                        text: parent.letter
                        textFormat: Text.PlainText
                        font: VeltoType.labelSm
                        color: Theme.textSecondary
                    }
                    Text {
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        y: 26
                        width: parent.width - 20 - (modelData.qty > 0 ? 24 : 0)
                        text: modelData.name
                        textFormat: Text.PlainText
                        font: VeltoType.label
                        color: Theme.text
                        wrapMode: Text.WordWrap
                        maximumLineCount: 2
                        elide: Text.ElideRight
                    }
                    Text {
                        visible: modelData.price >= 1
                        anchors.left: parent.left
                        anchors.leftMargin: 10
                        anchors.bottom: parent.bottom
                        anchors.bottomMargin: 8
                        text: VeltoFormat.money(modelData.price, root.currency, VeltoLocale.code, true)
                        textFormat: Text.PlainText
                        font: VeltoType.bodySm
                        color: Theme.textSecondary
                    }
                    StatusChip {
                        objectName: "extra-qty-" + modelData.id
                        visible: modelData.qty > 0
                        anchors.right: parent.right
                        anchors.top: parent.top
                        anchors.margins: 6
                        label: modelData.qty
                        tone: "accent"
                    }
                    Item {
                        objectName: "extra-less-" + modelData.id
                        visible: modelData.qty > 0
                        width: 44
                        height: 44
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        Accessible.role: Accessible.Button
                        Accessible.name: "− " + modelData.name
                        Rectangle {
                            anchors.centerIn: parent
                            width: 30
                            height: 30
                            radius: 15
                            color: Theme.surfaceMuted
                            border.width: 1
                            border.color: Theme.hairline
                            VeltoIcon { anchors.centerIn: parent; name: "minus"; size: 16 }
                        }
                        TapHandler { onTapped: page.less(modelData.id) }
                    }
                }
            }
        }
    }
    Rectangle {
        id: rail
        objectName: "extras-index"
        visible: page.showRail
        anchors.right: parent.right
        anchors.rightMargin: 4
        y: grid.y
        width: 36
        height: grid.height
        radius: 18
        color: page.active !== "" ? Theme.surfaceMuted : "transparent"
        readonly property real row: Math.max(14, Math.min(36, height / Math.max(1, page.letters.length)))
        readonly property real gap: (height - row * page.letters.length) / 2
        Repeater {
            model: page.letters
            delegate: Text {
                required property string modelData
                required property int index
                objectName: "extras-index-" + modelData
                y: rail.gap + index * rail.row
                width: rail.width
                height: rail.row
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
                text: modelData
                textFormat: Text.PlainText
                font: VeltoType.with(VeltoType.labelSm, page.active === modelData ? 15 : 12, 700)
                color: page.active === modelData ? Theme.primary : Theme.textSecondary
            }
        }
        function jump(y) {
            const letter = page.touch(y, height)
            for (let i = 0; i < cells.count; ++i) {
                const cell = cells.itemAt(i)
                if (cell && cell.letter === letter) {
                    grid.contentY = Math.max(0, Math.min(cell.y, grid.contentHeight - grid.height))
                    return
                }
            }
        }
        MouseArea {
            anchors.fill: parent
            onPressed: (mouse) => rail.jump(mouse.y)
            onPositionChanged: (mouse) => rail.jump(mouse.y)
            onReleased: page.release()
            onCanceled: page.release()
        }
    }
    Rectangle {
        id: footer
        anchors.bottom: parent.bottom
        width: parent.width
        height: 72
        color: Theme.surface
        VeltoButton {
            objectName: "extras-done"
            x: 24
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - 48
            label: root.t("common.done")
            onClicked: Overlays.close(root)
        }
    }
}
