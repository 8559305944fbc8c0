import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Floor

// How a table has been used: its figures and its sittings, read from the service. Loading shows
// placeholders; a failure its text, with a retry only when offline; no sitting the empty state.
Item {
    id: sheet
    objectName: "table-history-sheet"
    required property SharedState shared
    required property string tableId
    property string tableLabel: ""
    readonly property TableHistoryNotifier history: historyModel
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    function errorGlyph(key) {
        return key === "tables.history_offline" ? "wifi.slash"
             : key === "tables.history_forbidden" ? "lock"
             : key === "tables.history_missing" ? "questionmark.circle" : "xmark.circle"
    }

    width: parent ? parent.width : 600
    height: parent ? parent.height : 700

    TableHistoryNotifier {
        id: historyModel
        shared: sheet.shared
        tableId: sheet.tableId
        Component.onCompleted: load()
    }

    VeltoHeader {
        id: header
        x: 16
        width: parent.width - 32
        title: sheet.tr("tables.history") + " · " + sheet.tableLabel
        subtitle: sheet.tr("tables.history_hint")
        actions: [
            VeltoHeaderAction {
                objectName: "history-close"
                glyph: "close"
                label: sheet.tr("common.cancel")
                onTapped: Overlays.close(sheet)
            }
        ]
    }
    Item {
        anchors.top: header.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 16

        SkeletonList {
            objectName: "history-loading"
            visible: historyModel.loading
            width: parent.width
            count: 4
        }
        EmptyState {
            objectName: "history-error"
            visible: !historyModel.loading && historyModel.errorKey !== ""
            anchors.fill: parent
            glyph: sheet.errorGlyph(historyModel.errorKey)
            title: historyModel.errorKey !== "" ? sheet.tr(historyModel.errorKey) : ""
            actionLabel: historyModel.canRetry ? sheet.tr("history.retry") : ""
            onAction: historyModel.retry()
        }
        EmptyState {
            objectName: "history-empty"
            visible: !historyModel.loading && historyModel.errorKey === "" && historyModel.empty
            anchors.fill: parent
            glyph: "clock"
            title: sheet.tr("tables.history_empty")
            message: sheet.tr("tables.history_empty_hint")
        }
        Flickable {
            objectName: "history-body"
            visible: !historyModel.loading && historyModel.errorKey === "" && !historyModel.empty
            anchors.fill: parent
            contentHeight: body.height
            clip: true
            Column {
                id: body
                width: parent.width
                spacing: 16
                Flow {
                    width: parent.width
                    spacing: 12
                    Repeater {
                        model: Texts.revision >= 0 ? historyModel.figures : []
                        VeltoCard {
                            required property var modelData
                            required property int index
                            objectName: "history-figure-" + index
                            width: Math.max(140, (body.width - 24) / 3)
                            padding: 14
                            Text {
                                text: sheet.tr(modelData.key)
                                font: VeltoType.labelSm
                                color: Theme.textMuted
                            }
                            Text {
                                objectName: "history-figure-value"
                                text: modelData.value
                                font: VeltoType.moneyMd
                                color: Theme.text
                            }
                        }
                    }
                }
                VeltoSectionHeader {
                    width: parent.width
                    title: sheet.tr("tables.sittings") + "  " + VeltoFormat.ltr(String(historyModel.sittings.length))
                }
                VeltoCard {
                    width: parent.width
                    flush: true
                    Repeater {
                        model: Texts.revision >= 0 ? historyModel.sittings : []
                        VeltoRow {
                            required property var modelData
                            required property int index
                            objectName: "history-sitting-" + index
                            width: parent ? parent.width : 0
                            title: modelData.title
                            detail: modelData.detail
                            // Its amount, else what became of it; a sitting that moved on ends in its
                            // detail (never a pill with nothing to say).
                            trailing: modelData.minor !== undefined ? moneyC : modelData.tag !== undefined ? tagC : null
                            readonly property var row: modelData
                            Component {
                                id: moneyC
                                MoneyText { minor: row.minor; currency: sheet.shared ? sheet.shared.facts.currency : "" }
                            }
                            Component {
                                id: tagC
                                VeltoTag {
                                    objectName: "history-tag"
                                    label: row.tag !== undefined ? sheet.tr(row.tag) : ""
                                    tone: row.tagTone || "neutral"
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
