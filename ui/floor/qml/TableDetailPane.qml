import QtQuick
import Velto.DesignSystem
import Velto.Floor
import "FloorActions.js" as Acts
import "FloorTone.js" as Tone

// One table in detail: its label, section and status, its party and bill, and its acts; a free
// table (or one shown as free for walk-ins) takes a guest count and is seated, or seated with an
// order at once. Buttons go two abreast from 356 wide.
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
    readonly property bool free: table.urgency === "free"
    property int covers: table.pendingCovers > 0 ? table.pendingCovers : (table.defaultCovers || 1)
    implicitHeight: column.implicitHeight

    Column {
        id: column
        width: parent.width
        spacing: 12
        Item {
            width: parent.width
            height: 44
            Column {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 52
                x: VeltoLocale.rtl ? parent.width - width : 0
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
                    width: parent.width
                    text: Texts.revision >= 0 ? [pane.table.sectionName || "", Texts.tr(pane.table.statusKey || "tables.free")]
                        .filter(t => t !== "").join(" · ") : ""
                    font: VeltoType.bodySm
                    color: Tone.color(Theme, pane.table.tone, false)
                    horizontalAlignment: Text.AlignLeft
                }
            }
            VeltoButton {
                objectName: "floor-detail-close"
                visible: pane.closable
                x: VeltoLocale.rtl ? 0 : parent.width - width
                variant: "ghost"
                size: "tool"
                glyph: "close"
                onClicked: pane.close()
            }
        }
        VeltoCard {
            width: parent.width
            visible: !pane.free
            Text {
                width: parent.width
                wrapMode: Text.Wrap
                text: Texts.revision >= 0 ? [
                    pane.table.covers > 0 ? VeltoFormat.ltr(String(pane.table.covers)) + " " + Texts.tr("tables.guests") : "",
                    pane.table.seatedText || "", pane.table.server || "", pane.table.guestName || "",
                    pane.table.hasTicket ? VeltoFormat.ltr(VeltoFormat.money(pane.table.amountMinor, pane.currency, VeltoLocale.code))
                                              : Texts.tr("floor.no_bill_yet")
                ].filter(t => t !== "").join(" · ") : ""
                font: VeltoType.body
                color: Theme.text
                horizontalAlignment: Text.AlignLeft
            }
        }
        Item {
            visible: pane.free
            width: parent.width
            height: 44
            Text {
                anchors.verticalCenter: parent.verticalCenter
                x: VeltoLocale.rtl ? parent.width - width : 0
                text: Texts.revision >= 0 ? Texts.tr("floor.party_size") : ""
                font: VeltoType.label
                color: Theme.text
            }
            VeltoStepper {
                objectName: "floor-detail-covers"
                anchors.verticalCenter: parent.verticalCenter
                x: VeltoLocale.rtl ? 0 : parent.width - width
                value: pane.covers
                min: 1
                max: 99
                onRequested: (v) => pane.covers = v
            }
        }
        Flow {
            width: parent.width
            spacing: 8
            Repeater {
                model: pane.free ? ["seatAndOrder", "seat"] : []
                delegate: VeltoButton {
                    required property string modelData
                    objectName: "floor-detail-" + modelData
                    width: pane.pairs ? (column.width - 8) / 2 : column.width
                    variant: modelData === "seatAndOrder" ? "primary" : "secondary"
                    label: Texts.revision >= 0 ? Texts.tr(modelData === "seatAndOrder" ? "floor.seat_and_order" : "floor.seat") : ""
                    onClicked: pane.act("seat", pane.table.tableId, pane.covers, modelData === "seatAndOrder")
                }
            }
            Repeater {
                model: (pane.table.actions || []).filter(a => a !== "seat")
                delegate: VeltoButton {
                    required property string modelData
                    required property int index
                    objectName: "floor-detail-" + modelData
                    width: pane.pairs ? (column.width - 8) / 2 : column.width
                    variant: index === 0 && !pane.free ? "primary" : (modelData === "voidBill" ? "danger" : "secondary")
                    label: Texts.revision >= 0 ? Texts.tr(Acts.key(modelData)) : ""
                    onClicked: pane.act(modelData, pane.table.tableId, 0, false)
                }
            }
        }
    }
}
