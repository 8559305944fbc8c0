import QtQuick
import Velto.DesignSystem

// One line of a kitchen ticket, at least 48 high: a ring (a spinner while its bump runs, a check
// once done), the quantity and name (struck through once done), its combo, modifiers and note, and
// the station at the end. The whole row is one button; a tap on an open line plays the sweep. A
// line the bill voided is struck through with a cross and the "Voided" tag: nothing to cook, and
// a tap does nothing.
Item {
    id: row
    required property string lineId
    required property string name
    required property int qty
    required property string sizeLabel
    required property var modifiers
    required property string notes
    required property string stationName
    required property bool bumped
    required property string comboName
    required property bool busy
    required property bool voided
    // Goes up by one on each tap of an open line (the sweep plays); kept with the line's row.
    property int sweeps: 0
    signal tapped()

    objectName: "kds-line-" + lineId
    height: Math.max(48, content.height + 16)
    Accessible.role: Accessible.CheckBox
    Accessible.checkable: !voided
    Accessible.checked: bumped
    Accessible.name: qty + " " + name + (voided ? ", " + tr("kds.voided") : "")

    readonly property bool done: bumped || voided
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    function handleTap() {
        if (busy || voided)
            return
        if (!bumped)
            ++sweeps
        tapped()
    }

    TactileScale {
        anchors.fill: parent
        pressedScale: 0.97
        tappable: true
        onTapped: row.handleTap()
        Item {
            width: row.width
            height: row.height
            Item {
                id: lead
                width: 22
                height: 22
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                // Made only while the bump runs: a turning arc in every row would keep the window
                // animating and cost each frame of the board.
                Loader {
                    anchors.centerIn: parent
                    active: row.busy
                    sourceComponent: Component { VeltoSpinner { size: 18; color: Theme.primary } }
                }
                VeltoIcon {
                    anchors.centerIn: parent
                    visible: !row.busy
                    name: row.voided ? "xmark.circle" : row.bumped ? "checkmark.circle" : "circle"
                    size: 22
                    color: row.voided ? Theme.danger : row.bumped ? Theme.success : Theme.textSecondary
                }
            }
            Column {
                id: content
                anchors.left: lead.right
                anchors.leftMargin: 12
                anchors.right: station.visible ? station.left : parent.right
                anchors.rightMargin: station.visible ? 12 : 0
                anchors.verticalCenter: parent.verticalCenter
                Row {
                    width: parent.width
                    spacing: 6
                    Text {
                        id: qtyText
                        objectName: "kds-line-qty"
                        text: VeltoFormat.quantity(row.qty)
                        textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                        font: VeltoType.numLg
                        color: row.done ? Theme.textMuted : Theme.text
                    }
                    Text {
                        objectName: "kds-line-name"
                        anchors.baseline: qtyText.baseline
                        width: parent.width - qtyText.width - parent.spacing
                        text: row.name + (row.sizeLabel !== "" ? " \u00B7 " + row.sizeLabel : "")
                        textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        font: Qt.font({ family: VeltoType.title.family, pixelSize: VeltoType.title.pixelSize,
                                        weight: VeltoType.title.weight, strikeout: row.done })
                        color: row.done ? Theme.textMuted : Theme.text
                    }
                }
                VeltoTag {
                    objectName: "kds-line-voided"
                    visible: row.voided
                    label: row.tr("kds.voided")
                    tone: "danger"
                }
                Text {
                    visible: row.comboName !== ""
                    width: parent.width
                    text: row.tr("combo.in_combo").replace("{combo}", row.comboName)
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    wrapMode: Text.Wrap
                    font: Qt.font({ family: VeltoType.bodySm.family, pixelSize: VeltoType.bodySm.pixelSize,
                                    weight: Font.DemiBold })
                    color: Theme.textSecondary
                }
                // The modifiers, the note and the station are made once the line has them: a text
                // made with nothing to say has the board walk every card on each frame of a scroll
                // (Qt Quick watches a text for the viewport until it has laid one out).
                VeltoKeptPart {
                    width: parent.width
                    wanted: row.modifiers.length > 0
                    sourceComponent: Text {
                        text: row.modifiers.join(", ")
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        font: VeltoType.bodySm
                        color: Theme.textSecondary
                    }
                }
                VeltoKeptPart {
                    width: parent.width
                    wanted: row.notes !== ""
                    sourceComponent: Text {
                        text: row.notes
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        wrapMode: Text.Wrap
                        font: Qt.font({ family: VeltoType.bodySm.family, pixelSize: VeltoType.bodySm.pixelSize,
                                        weight: Font.DemiBold })
                        color: Theme.warning
                    }
                }
            }
            VeltoKeptPart {
                id: station
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                wanted: row.stationName !== ""
                sourceComponent: Text {
                    objectName: "kds-line-station"
                    text: row.stationName.toUpperCase()
                    textFormat: Text.PlainText
                    horizontalAlignment: Text.AlignLeft
                    font: VeltoType.labelSm
                    color: Theme.textSecondary
                }
            }
            SweepCheck {
                anchors.fill: parent
                trigger: row.sweeps
            }
        }
    }
}
