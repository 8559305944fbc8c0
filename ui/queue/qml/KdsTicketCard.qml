import QtQuick
import Velto.DesignSystem
import Velto.Queue

// One kitchen ticket: a 64-high header in the tone of its wait (its title, round tag, waiter mark
// and age), its lines (each keyed by its id, so a line keeps its row across reloads) and a footer
// with bump-all, or the ready tag once every line is done.
Rectangle {
    id: card
    // The ticket row's roles (from the board's tickets model).
    required property string ticketId
    required property string createdAt
    required property string tableLabel
    required property string kitchenRef
    required property int roundNumber
    required property string sourceType
    required property bool ready
    required property QtObject lines
    required property bool bumpingAll
    property int ageMinutes: 0
    signal lineTapped(string lineId)
    signal bumpAll()

    readonly property string tone: QueueRules.cardTone(ready, ageMinutes)
    readonly property color toneColor: Theme.tones[tone] ?? Theme.text
    readonly property color toneFill: Theme.toneFills[tone] ?? Theme.surfaceMuted
    readonly property bool titledByName: tableLabel !== "" || kitchenRef !== ""
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }

    height: column.height
    radius: 16
    color: Theme.surface
    border.width: 1
    border.color: Theme.border
    clip: true

    Column {
        id: column
        width: parent.width
        Item { width: 1; height: 1 }
        Rectangle {
            objectName: "kds-card-header"
            // Rounded at the top with the card (inside its border), square at the bottom.
            x: 1
            width: parent.width - 2
            height: 64
            radius: 15
            color: card.toneFill
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: parent.radius
                color: parent.color
            }
            Row {
                id: titleRow
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 32 - ageRow.width - 8
                spacing: 8
                Text {
                    objectName: "kds-card-title"
                    anchors.verticalCenter: parent.verticalCenter
                    width: Math.min(implicitWidth, titleRow.width - (roundTag.visible ? roundTag.width + 8 : 0)
                                    - (waiterMark.visible ? 26 : 0))
                    text: card.tableLabel !== "" ? card.tableLabel
                        : card.kitchenRef !== "" ? card.kitchenRef : "#" + VeltoFormat.ltr(String(card.roundNumber))
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font: VeltoType.h2
                    color: card.toneColor
                }
                Text {
                    id: roundTag
                    objectName: "kds-round-tag"
                    // A round another terminal added is announced with no number (0) until the
                    // service's copy arrives: no "Round 0".
                    visible: card.sourceType === "open_ticket" && card.titledByName && card.roundNumber > 0
                    anchors.verticalCenter: parent.verticalCenter
                    // The label, a space and the number, always left to right.
                    text: VeltoFormat.ltr(card.tr("kds.round") + " " + String(card.roundNumber))
                    textFormat: Text.PlainText
                    font: VeltoType.numMd
                    color: card.toneColor
                }
                VeltoIcon {
                    id: waiterMark
                    objectName: "kds-waiter-mark"
                    visible: card.sourceType === "open_ticket"
                    anchors.verticalCenter: parent.verticalCenter
                    name: "person"
                    size: 18
                    color: card.toneColor
                    Accessible.name: card.tr("kds.waiter")
                }
            }
            Row {
                id: ageRow
                anchors.right: parent.right
                anchors.rightMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                spacing: 4
                VeltoIcon { anchors.verticalCenter: parent.verticalCenter; name: "clock"; size: 18; color: card.toneColor }
                Text {
                    objectName: "kds-card-age"
                    anchors.verticalCenter: parent.verticalCenter
                    text: VeltoFormat.elapsed(card.ageMinutes * 60, VeltoLocale.code)
                    textFormat: Text.PlainText
                    font: VeltoType.moneyMd
                    color: card.toneColor
                }
            }
        }
        Item { width: 1; height: 8 }
        Repeater {
            model: card.lines
            KdsLineRow {
                x: 16
                width: card.width - 32
                onTapped: card.lineTapped(lineId)
            }
        }
        Item { width: 1; height: 12 }
        Item {
            width: parent.width
            height: footer.height + 16
            Item {
                id: footer
                x: 16
                width: parent.width - 32
                height: Math.max(readyTag.visible ? readyTag.height : 0, bumpAllButton.visible ? bumpAllButton.height : 0)
                VeltoTag {
                    id: readyTag
                    objectName: "kds-ready"
                    visible: card.ready
                    label: card.tr("kds.ready")
                    tone: "success"
                    glyph: "check"
                }
                VeltoButton {
                    id: bumpAllButton
                    objectName: "kds-bump-all"
                    visible: !card.ready
                    variant: "secondary"
                    size: "compact"
                    glyph: "checkCircle"
                    label: card.tr("kds.bump_all")
                    enabled: !card.bumpingAll
                    opacity: card.bumpingAll ? 0.5 : 1
                    onClicked: card.bumpAll()
                }
            }
        }
    }
}
