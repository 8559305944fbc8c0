import QtQuick
import Velto.DesignSystem
import Velto.Till

// The open till's cash movements: a header with their number and (figures visible) the signed
// net, then the rows, the first `limit` of them when a limit is given, with "See all". With
// `rowsOutside` only the header (or the empty state) stays here: the rows are those of the page's
// list below it.
Column {
    id: ledger
    objectName: "cash-ledger"
    property CashMovementsNotifier cash: null
    property string title: ""
    property int limit: 0
    property bool figuresVisible: true
    property string currency: ""
    property bool rowsOutside: false
    signal seeAll()
    readonly property int total: cash !== null ? cash.movements.count : 0
    spacing: 8

    Item {
        width: parent.width
        height: Math.max(head.implicitHeight, trail.implicitHeight)
        VeltoSectionHeader {
            id: head
            objectName: "cash-ledger-title"
            // On the start side (anchored, so an Arabic screen mirrors it), the trail at the end.
            anchors.left: parent.left
            width: parent.width - (trail.visible ? trail.width + 8 : 0)
            title: Texts.revision >= 0 ? (ledger.title !== "" ? ledger.title : Texts.tr("till.this_shift")) : ""
        }
        Row {
            id: trail
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            visible: ledger.total > 0
            Text {
                objectName: "cash-ledger-count"
                anchors.verticalCenter: parent.verticalCenter
                text: Texts.revision >= 0 ? VeltoFormat.ltr(String(ledger.total)) + (ledger.figuresVisible ? " \u00B7 " + Texts.tr("cash.net") : "") : ""
                font: VeltoType.bodySm
                color: Theme.textSecondary
            }
            Text {
                objectName: "cash-ledger-net"
                anchors.verticalCenter: parent.verticalCenter
                visible: ledger.figuresVisible
                text: ledger.cash !== null ? ledger.cash.net : ""
                font: VeltoType.bodySm
                color: ledger.cash !== null && ledger.cash.netNegative ? Theme.danger : Theme.success
            }
            // Made once a limit leaves rows out (never on the cash page itself).
            VeltoKeptPart {
                wanted: ledger.cash !== null && ledger.cash.seeAll(ledger.total, ledger.limit)
                anchors.verticalCenter: parent.verticalCenter
                sourceComponent: VeltoButton {
                    objectName: "cash-ledger-see-all"
                    variant: "ghost"
                    size: "compact"
                    label: Texts.revision >= 0 ? Texts.tr("chrome.see_all") : ""
                    onClicked: ledger.seeAll()
                }
            }
        }
    }
    // Made while the till has no movement (most tills have some).
    VeltoKeptPart {
        width: parent.width
        wanted: ledger.cash !== null && ledger.total === 0 && !ledger.cash.loading
        sourceComponent: EmptyState {
            objectName: "cash-ledger-empty"
            height: 220
            glyph: "banknote"
            title: Texts.revision >= 0 ? Texts.tr("cash.empty") : ""
            message: Texts.revision >= 0 ? Texts.tr("cash.empty_message") : ""
        }
    }
    VeltoCard {
        width: parent.width
        visible: ledger.total > 0 && !ledger.rowsOutside
        flush: true
        Repeater {
            model: ledger.cash !== null && !ledger.rowsOutside ? ledger.cash.movements : null
            // Only the rows shown are made.
            delegate: Loader {
                id: slot
                required property int index
                required property string title
                required property string detail
                required property var amountMinor
                width: parent ? parent.width : 0
                active: ledger.cash !== null && index < ledger.cash.shownRows(ledger.total, ledger.limit)
                visible: active
                sourceComponent: CashLedgerRow {
                    index: slot.index
                    title: slot.title
                    detail: slot.detail
                    amountMinor: slot.amountMinor
                    currency: ledger.currency
                }
            }
        }
    }
}
