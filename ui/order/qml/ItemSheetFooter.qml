import QtQuick
import Velto.DesignSystem
import Velto.Order

// The item sheet's foot: the summary chips, the total (a tap opens the price breakdown above it),
// the quantity stepper and the main button (its long press adds and stays on a new line; a tap
// while it is disabled guides on a side-panel page).
Item {
    id: root
    property ItemSheet sheet: null
    property string notes
    property bool breakdownOpen: false
    // The summary chips' rows, read once a change.
    readonly property var summaryRows: sheet ? sheet.summary : []
    // A summary chip tapped: the control that chose it ("size-" + label, a group's key, "optionals").
    signal reveal(string target)
    // The foot was laid out (its height may have changed).
    signal laidOut()
    height: column.height + 24

    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : key }
    // Lays the foot out now (the sheet weighs its body's view by it).
    function layOut() {
        totalRow.forceLayout()
        actionRow.forceLayout()
        column.forceLayout()
    }

    Rectangle { anchors.fill: parent; color: Theme.surface }
    Rectangle { width: parent.width; height: 1; color: Theme.hairline }
    Column {
        id: column
        x: 20
        y: 12
        width: parent.width - 40
        spacing: 8
        onPositioningComplete: root.laidOut()
        // One scrolling row of chips from the start edge (the right in Arabic), made the first
        // time there are chips (the first price brings them).
        VeltoKeptPart {
            wanted: root.summaryRows.length > 0
            width: parent.width
            sourceComponent: VeltoChipRow {
                objectName: "item-summary"
                readonly property int count: summaryChips.count
                height: 44
                spacing: 4
                boundsBehavior: Flickable.StopAtBounds
                Repeater {
                    id: summaryChips
                    // By place: the chips are kept while the choices change.
                    readonly property var rows: root.summaryRows
                    model: rows.length
                    delegate: Rectangle {
                        required property int index
                        readonly property var modelData: summaryChips.rows[index] ?? ({ kind: "", id: "", label: "", removable: false, reveal: "" })
                        objectName: "item-summary-" + modelData.kind + "-" + modelData.id
                        height: 44
                        width: chipText.implicitWidth + (modelData.removable ? 20 : 0) + 20
                        radius: 22
                        color: Theme.surfaceMuted
                        Row {
                            id: chipRow
                            anchors.left: parent.left
                            anchors.leftMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 4
                            Text {
                                id: chipText
                                anchors.verticalCenter: parent.verticalCenter
                                text: modelData.label
                                textFormat: Text.PlainText
                                font: VeltoType.bodySm
                                color: Theme.text
                                TapHandler { onTapped: { Haptics.selection(); root.reveal(modelData.reveal) } }
                            }
                            VeltoIcon {
                                objectName: "item-summary-remove-" + modelData.id
                                visible: modelData.removable
                                anchors.verticalCenter: parent.verticalCenter
                                name: "xmark"
                                size: 16
                                Accessible.name: root.t("order.summary_remove").replace("{name}", modelData.label)
                                TapHandler { onTapped: { Haptics.selection(); root.sheet.removeSummary(modelData.kind, modelData.id) } }
                            }
                        }
                    }
                }
            }
        }
        Item {
            objectName: "item-total"
            width: parent.width
            height: totalRow.height
            Row {
                id: totalRow
                anchors.left: parent.left
                spacing: 8
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.sheet ? root.sheet.totalLabel : ""
                    textFormat: Text.PlainText
                    font: VeltoType.label
                    color: Theme.textSecondary
                }
                MoneyText {
                    objectName: "item-total-money"
                    minor: root.sheet ? root.sheet.total : 0
                    currency: root.sheet ? root.sheet.currency : ""
                    font: VeltoType.with(VeltoType.money, 22)
                }
            }
            TapHandler {
                enabled: root.sheet !== null && root.sheet.breakdown.length > 0
                onTapped: root.breakdownOpen = !root.breakdownOpen
            }
        }
        Row {
            id: actionRow
            width: parent.width
            spacing: 12
            Row {
                visible: root.sheet !== null && !root.sheet.pick
                spacing: 4
                anchors.verticalCenter: parent.verticalCenter
                VeltoGlyphTile {
                    objectName: "item-qty-minus"
                    width: 44
                    height: 44
                    glyph: "minus"
                    onTapped: root.sheet.setQty(root.sheet.qty - 1)
                }
                Text {
                    objectName: "item-qty"
                    width: 40
                    anchors.verticalCenter: parent.verticalCenter
                    horizontalAlignment: Text.AlignHCenter
                    text: root.sheet ? root.sheet.qty : ""
                    textFormat: Text.PlainText
                    font: VeltoType.title
                    color: Theme.text
                }
                VeltoGlyphTile {
                    objectName: "item-qty-plus"
                    width: 44
                    height: 44
                    glyph: "plus"
                    onTapped: root.sheet.setQty(root.sheet.qty + 1)
                }
            }
            VeltoButton {
                id: primary
                objectName: "item-primary"
                width: parent.width - (root.sheet && !root.sheet.pick ? 148 : 0)
                label: root.sheet ? root.sheet.primaryLabel : ""
                enabled: root.sheet !== null && root.sheet.ready && !root.sheet.busy
                busy: root.sheet !== null && root.sheet.busy
                hasLongPress: root.sheet !== null && !root.sheet.pick && !root.sheet.editing
                onClicked: root.sheet.commit(root.notes, false)
                onLongPressed: root.sheet.commit(root.notes, true)
                // A ready side-panel sheet with a required group glows and pulses once each time it
                // turns ready (only the glow under reduced motion).
                readonly property bool glow: root.sheet !== null && root.sheet.emphasis && root.sheet.ready && !root.sheet.busy
                property real pulse: 0
                scale: 1 + 0.04 * (1 - Math.abs(2 * pulse - 1))
                onGlowChanged: {
                    pulseAnimation.stop()
                    pulse = 0
                    if (glow && !Motion.reduced)
                        pulseAnimation.start()
                }
                NumberAnimation {
                    id: pulseAnimation
                    target: primary
                    property: "pulse"
                    from: 0
                    to: 1
                    duration: 600
                    easing.type: Easing.OutCubic
                }
                Rectangle {
                    objectName: "item-primary-glow"
                    z: -1
                    visible: primary.glow
                    anchors.fill: parent
                    anchors.margins: -3
                    radius: 12
                    color: "transparent"
                    border.width: 3
                    border.color: Qt.alpha(Theme.primary, 0.35)
                }
                TapHandler {
                    objectName: "item-primary-disabled"
                    enabled: root.sheet !== null && !root.sheet.ready && !root.sheet.busy
                    onTapped: root.sheet.explain()
                }
            }
        }
    }
    // Made the first time it opens.
    VeltoKeptPart {
        wanted: root.breakdownOpen
        width: 320
        x: VeltoLocale.rtl ? 20 : parent.width - width - 20
        y: -height - 8
        sourceComponent: ItemPriceBreakdown {
            objectName: "item-price-breakdown"
            // Read only while open: shut, a change of the choices leaves it alone.
            rows: root.breakdownOpen && root.sheet ? root.sheet.breakdown : []
            currency: root.sheet ? root.sheet.currency : ""
        }
    }
}
