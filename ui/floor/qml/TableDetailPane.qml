import QtQuick
import Velto.DesignSystem
import Velto.Floor
import "FloorTone.js" as Tone

// One table in detail (the inspector): its label and section, its state's pill, how long its party
// has sat (toned by the wait) and whether its bill is only on this device, who sits there, its bill
// by round (a tap opens the bill), and the buttons of every act it allows; a free table (or one
// shown as free for walk-ins) takes a guest count first. Pairs of buttons go two abreast from 356
// wide. The table's history is the last row.
Item {
    id: pane
    objectName: "floor-detail"
    // FloorController.detailTable, or a table the phone's sheet shows.
    required property var table
    property string currency
    property bool closable: true
    signal act(string action, string tableId, int covers, bool takeOrder)
    signal close()

    readonly property bool pairs: width >= 356
    readonly property bool free: table.glyphState === "free" || table.glyphState === "held"
    // The guests stepper starts from the table's seats (1 to 20), whoever sat there last; another
    // table starts from its own seats again.
    readonly property int defaultCovers: table.defaultCovers || 1
    property int covers: defaultCovers
    property string shownId: table.tableId || ""
    onShownIdChanged: covers = Qt.binding(() => pane.defaultCovers)
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    function money(minor) { return VeltoFormat.money(minor, pane.currency, VeltoLocale.code) }
    implicitHeight: column.implicitHeight

    LayoutMirroring.enabled: VeltoLocale.rtl
    LayoutMirroring.childrenInherit: true

    Column {
        id: column
        width: parent.width
        spacing: 12
        Item {
            width: parent.width
            height: Math.max(44, titleColumn.implicitHeight)
            Column {
                id: titleColumn
                anchors.left: parent.left
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - (closeTile.visible ? closeTile.width + 8 : 0)
                Text {
                    objectName: "floor-detail-label"
                    width: parent.width
                    text: pane.table.label || ""
                    font: VeltoType.h2
                    color: Theme.text
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
                Text {
                    objectName: "floor-detail-section"
                    visible: text !== ""
                    width: parent.width
                    text: pane.table.sectionName || ""
                    font: VeltoType.bodySm
                    color: Theme.textMuted
                    elide: Text.ElideRight
                    horizontalAlignment: Text.AlignLeft
                }
            }
            VeltoGlyphTile {
                id: closeTile
                objectName: "floor-detail-close"
                visible: pane.closable
                anchors.right: parent.right
                anchors.verticalCenter: parent.verticalCenter
                glyph: "close"
                size: "compact"
                semanticLabel: pane.tr("common.close")
                onTapped: pane.close()
            }
        }
        Flow {
            width: parent.width
            spacing: 8
            VeltoStatusPill {
                objectName: "floor-detail-status"
                status: pane.table.statusPill || ({ label: "", tone: "neutral" })
            }
            Row {
                id: clock
                objectName: "floor-detail-clock"
                visible: (pane.table.clockText || "") !== ""
                readonly property color toned: pane.table.clockTone === "neutral" || !pane.table.clockTone
                    ? Theme.textMuted : Tone.color(Theme, pane.table.clockTone, false)
                height: 24
                spacing: 4
                VeltoGlyphIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "clock"; size: 14; width: 14; height: 14
                    glyphColor: clock.toned
                }
                Text {
                    anchors.verticalCenter: parent.verticalCenter
                    text: pane.table.clockText || ""
                    font: VeltoType.numMd
                    color: clock.toned
                }
            }
            VeltoStatusPill {
                objectName: "floor-detail-queued"
                visible: pane.table.queued === true
                status: ({ label: pane.tr("bill.queued"), tone: "warning", glyph: "wifiOff" })
            }
        }
        Text {
            objectName: "floor-detail-line"
            visible: text !== ""
            width: parent.width
            wrapMode: Text.Wrap
            text: pane.table.detailLine || ""
            font: VeltoType.bodySm
            color: Theme.textMuted
            horizontalAlignment: Text.AlignLeft
        }
        // The bill by round; a tap opens it.
        VeltoCard {
            id: billCard
            objectName: "floor-detail-bill"
            visible: pane.table.hasTicket === true
            width: parent.width
            Column {
                width: parent.width
                spacing: 6
                Text {
                    visible: (pane.table.rounds || []).length === 0
                    text: pane.tr("tables.bill_pending")
                    font: VeltoType.bodySm
                    color: Theme.textMuted
                }
                Repeater {
                    model: pane.table.rounds || []
                    delegate: Item {
                        required property var modelData
                        required property int index
                        objectName: "floor-detail-round-" + index
                        width: parent.width
                        height: 22
                        Text {
                            anchors.left: parent.left
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - roundAmount.width - 12
                            text: modelData.title
                            font: VeltoType.body
                            color: Theme.text
                            elide: Text.ElideRight
                            horizontalAlignment: Text.AlignLeft
                        }
                        Text {
                            id: roundAmount
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            text: pane.money(modelData.minor)
                            font: VeltoType.numMd
                            color: Theme.text
                        }
                    }
                }
                VeltoHairline { width: parent.width }
                Item {
                    objectName: "floor-detail-bill-total"
                    width: parent.width
                    height: 24
                    Text {
                        anchors.left: parent.left
                        anchors.verticalCenter: parent.verticalCenter
                        text: pane.tr(pane.table.billTotalKey || "order.total")
                        font: VeltoType.title
                        color: Theme.text
                    }
                    Text {
                        anchors.right: parent.right
                        anchors.verticalCenter: parent.verticalCenter
                        text: pane.money(pane.table.billTotalMinor || 0)
                        font: VeltoType.money
                        color: Theme.text
                    }
                }
            }
            TapHandler { onTapped: pane.act("openBill", pane.table.tableId, 0, false) }
        }
        Column {
            visible: pane.free
            width: parent.width
            spacing: 8
            VeltoSectionHeader {
                width: parent.width
                title: pane.tr("floor.party_size")
            }
            Item {
                width: parent.width
                height: 44
                VeltoStepper {
                    id: stepper
                    objectName: "floor-detail-covers"
                    anchors.left: parent.left
                    anchors.verticalCenter: parent.verticalCenter
                    value: pane.covers
                    min: 1
                    max: 99
                    onRequested: (v) => pane.covers = v
                }
                Text {
                    objectName: "floor-detail-seats"
                    anchors.left: stepper.right
                    anchors.leftMargin: 12
                    anchors.verticalCenter: parent.verticalCenter
                    text: Texts.revision >= 0 ? Texts.counted("tables.seat_count", pane.table.seats || 0) : ""
                    font: VeltoType.bodySm
                    color: Theme.textMuted
                }
            }
        }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: pane.table.controls || []
                delegate: VeltoButton {
                    required property var modelData
                    objectName: "floor-detail-" + modelData.name
                    width: modelData.pair > 0 && pane.pairs ? (column.width - 8) / 2 : column.width
                    variant: modelData.variant
                    glyph: modelData.glyph
                    label: pane.tr(modelData.key)
                    trailing: modelData.amount ? amountC : null
                    onClicked: pane.act(modelData.action, pane.table.tableId,
                                        modelData.action === "seat" ? pane.covers : 0, modelData.takeOrder)
                }
            }
        }
        VeltoCard {
            width: parent.width
            visible: pane.table.tableId !== undefined
            VeltoRow {
                objectName: "floor-detail-history"
                width: parent.width
                glyph: "clock"
                title: pane.tr("tables.history")
                detail: pane.tr("tables.history_hint")
                tappable: true
                onTapped: pane.act("history", pane.table.tableId, 0, false)
            }
        }
    }
    Component {
        id: amountC
        Text {
            text: pane.money(pane.table.billTotalMinor || 0)
            font: VeltoType.numMd
            color: Theme.onPrimary
        }
    }
}
