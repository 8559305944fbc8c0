import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Queue

// The kitchen display board: every kitchen ticket as a card in a grid of equal columns; a tap on a
// line marks it done (or not done again), bump-all finishes a ticket. Above the grid: offline or
// reconnecting, and the bumps the service refused with retry and discard. Card colours tell how
// long a ticket has waited. The board owns its one 20 s clock (ages move; it reads nothing), which
// stops with it.
Item {
    id: board
    objectName: "kds-board"
    required property KdsNotifier notifier
    // The scope's shared state (its realtime flag); none: the stream counts as connected.
    required property SharedState shared
    property bool phone: false
    // The frame's timer source for the clock (none: its own), and a fixed wall-clock start (tests).
    property QtObject timers: null
    property real startUtcMs: 0
    readonly property real inset: phone ? 16 : 24
    readonly property int columns: QueueRules.boardColumns(width, phone)
    readonly property real now: clock.now
    readonly property alias clock: clock

    KdsBoardClock {
        id: clock
        timers: board.timers
        startUtcMs: board.startUtcMs
    }

    // After the first frame, while the board is still shown (a board gone by then reads nothing).
    function firstRead() {
        notifier.loadStations()
        notifier.load()
    }
    Component.onCompleted: Qt.callLater(firstRead)

    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }

    function confirmDiscard() {
        Overlays.showVeltoConfirm(board, tr("common.cancel"), tr("kds.discard"), tr("kds.discard_refused_title"),
                                  tr("kds.discard_refused_body"))
            .answered.connect(yes => { if (yes === true) board.notifier.discardRefused() })
    }

    Column {
        id: banners
        width: parent.width
        Item {
            objectName: "kds-banner-connection"
            visible: !board.notifier.online || (board.shared !== null && !board.shared.realtimeConnected.value)
            width: parent.width
            height: visible ? connection.height + 12 : 0
            NoticeBanner {
                id: connection
                x: board.inset
                y: 12
                width: parent.width - 2 * board.inset
                tone: "warning"
                glyph: "wifi.slash"
                text: !board.notifier.online ? board.tr("kds.offline_banner") : board.tr("kds.reconnecting")
            }
        }
        Item {
            objectName: "kds-banner-refused"
            visible: board.notifier.refusedCount > 0
            width: parent.width
            height: visible ? refused.height + 12 : 0
            NoticeBanner {
                id: refused
                x: board.inset
                y: 12
                width: parent.width - 2 * board.inset
                tone: "danger"
                glyph: "xmark.circle"
                tappable: true
                text: VeltoFormat.ltr(String(board.notifier.refusedCount)) + " \u00B7 " + board.tr("kds.refused")
                onTapped: board.notifier.retryRefused()
                trailing: Component {
                    Row {
                        spacing: 8
                        BannerActionPill { objectName: "kds-retry"; label: board.tr("kds.retry") }
                        TactileScale {
                            objectName: "kds-discard"
                            width: discardPill.width
                            height: discardPill.height
                            pressedScale: 0.97
                            tappable: true
                            onTapped: board.confirmDiscard()
                            BannerActionPill { id: discardPill; label: board.tr("kds.discard") }
                        }
                    }
                }
            }
        }
    }

    Item {
        id: body
        y: banners.height
        width: parent.width
        height: parent.height - y

        ErrorState {
            objectName: "kds-error"
            visible: !board.notifier.loaded && board.notifier.loadFailed
            anchors.fill: parent
            message: board.tr("kds.load_failed")
            retryLabel: board.tr("history.retry")
            onRetry: board.notifier.load()
        }
        VeltoSpinner {
            objectName: "kds-spinner"
            visible: !board.notifier.loaded && !board.notifier.loadFailed
            anchors.centerIn: parent
            size: 28
        }
        Column {
            objectName: "kds-all-clear"
            visible: board.notifier.loaded && board.notifier.tickets.count === 0
            anchors.centerIn: parent
            spacing: 12
            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 72
                height: 72
                radius: 16
                color: Theme.successSoft
                VeltoIcon { anchors.centerIn: parent; name: "checkmark.circle"; size: 36; color: Theme.success }
            }
            Text {
                anchors.horizontalCenter: parent.horizontalCenter
                text: board.tr("kds.all_clear")
                textFormat: Text.PlainText
                font: VeltoType.title
                color: Theme.text
            }
        }
        Flickable {
            id: grid
            objectName: "kds-grid"
            visible: board.notifier.loaded && board.notifier.tickets.count > 0
            anchors.fill: parent
            clip: true
            boundsBehavior: Flickable.DragOverBounds
            contentWidth: width
            contentHeight: cards.height + 2 * board.inset
            // Always scrollable, even when the cards fit.
            flickableDirection: Flickable.VerticalFlick
            Grid {
                id: cards
                anchors.left: parent.left
                anchors.leftMargin: board.inset
                y: board.inset
                columns: board.columns
                columnSpacing: 16
                rowSpacing: 16
                readonly property real cellWidth: (grid.width - 2 * board.inset - (board.columns - 1) * 16) / board.columns
                Repeater {
                    model: board.notifier.tickets
                    KdsTicketCard {
                        objectName: "kds-card-" + ticketId
                        width: cards.cellWidth
                        // A card scrolled out of the view draws nothing: the renderer skips its
                        // subtree (its place in the grid stays, as the grid counts only visibility).
                        opacity: cards.y + y + height > grid.contentY && cards.y + y < grid.contentY + grid.height
                                 ? 1 : 0
                        ageMinutes: QueueRules.ageMinutes(createdAt, board.now, board.notifier.clockSkewMinutes)
                        onLineTapped: (lineId) => board.notifier.toggleLine(lineId)
                        onBumpAll: board.notifier.bumpAll(ticketId)
                    }
                }
            }
        }
    }
}
