import QtQuick
import Velto.DesignSystem
import Velto.Queue

// The actions under an online order in the pane: the order's notice (a tap dismisses it), the
// ready-in chips of a just-arrived order, the primary act (or the charge bar when charging is
// next), and decline or cancel. The chosen minutes live as long as this footer, which is keyed by
// the order, so they never carry over to another order.
Column {
    id: footer
    required property IncomingNotifier incoming
    property var order: ({})
    property string primaryLabel: ""
    property bool chargesNext: false
    property string currency: ""
    // The minutes tapped; undefined before any choice.
    property var chosen: undefined
    signal primary(var readyIn)
    signal decline()
    signal cancel()
    spacing: 10
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    readonly property bool received: order.status === "received"
    readonly property bool busy: incoming.busyOrderIds.indexOf(order.id) >= 0
    readonly property var choices: incoming.prepChoices
    readonly property var shownChoice: chosen !== undefined ? chosen : (choices.length > 0 ? choices[0] : undefined)

    NoticeBanner {
        objectName: "queue-pane-notice"
        visible: footer.incoming.notices[footer.order.id] !== undefined
        width: parent.width
        tone: "warning"
        glyph: "exclamationmark.triangle"
        tappable: true
        text: visible && Texts.revision >= 0 ? footer.incoming.noticeText(footer.order.id) : ""
        onTapped: footer.incoming.clearNotice(footer.order.id)
    }
    VeltoSectionHeader {
        visible: footer.received && footer.choices.length > 0
        width: parent.width
        title: footer.tr("queue.ready_in")
    }
    Row {
        objectName: "queue-ready-chips"
        visible: footer.received && footer.choices.length > 0
        width: parent.width
        spacing: 8
        Repeater {
            model: footer.received ? footer.choices : []
            Item {
                required property var modelData
                width: (footer.width - 8 * (footer.choices.length - 1)) / Math.max(1, footer.choices.length)
                height: chip.height
                VeltoChip {
                    id: chip
                    objectName: "queue-ready-" + parent.modelData
                    anchors.horizontalCenter: parent.horizontalCenter
                    scale: Math.min(1, parent.width / Math.max(1, implicitWidth))
                    label: footer.tr("queue.prep_minutes").replace("{count}", VeltoFormat.ltr(String(parent.modelData)))
                    selected: footer.shownChoice === parent.modelData
                    onTapped: footer.chosen = parent.modelData
                }
            }
        }
    }
    VeltoMoneyBar {
        objectName: "queue-pane-charge"
        visible: footer.chargesNext
        width: parent.width
        label: footer.tr("queue.charge")
        minor: footer.order.totalMinor ?? 0
        currency: footer.currency
        busy: footer.busy
        onTapped: footer.primary(undefined)
    }
    VeltoButton {
        objectName: "queue-pane-primary"
        visible: !footer.chargesNext
        width: parent.width
        label: footer.primaryLabel
        busy: footer.busy
        onClicked: footer.primary(footer.chosen)
    }
    VeltoButton {
        objectName: footer.received ? "queue-pane-decline" : "queue-pane-cancel"
        width: parent.width
        variant: "ghost"
        label: footer.tr(footer.received ? "queue.decline" : "delivery.cancel")
        enabled: !footer.busy
        onClicked: footer.received ? footer.decline() : footer.cancel()
    }
}
