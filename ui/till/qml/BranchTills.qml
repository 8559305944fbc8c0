import QtQuick
import Velto.DesignSystem
import Velto.Till

// The tills open in the branch right now, this device's first: who runs each, where and since
// when; a till on another device can be force-closed by a user allowed to.
Column {
    id: card
    objectName: "branch-tills"
    property TillNotifier till: null
    readonly property int total: till !== null ? till.branchTills.count : 0
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    visible: total > 0
    spacing: 8

    Item {
        width: parent.width
        height: Math.max(head.implicitHeight, count.implicitHeight)
        VeltoSectionHeader {
            id: head
            width: parent.width - count.width - 8
            title: card.tr("till.branch_open_tills")
        }
        Text {
            id: count
            objectName: "branch-tills-count"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            text: VeltoFormat.ltr(String(card.total))
            font: VeltoType.numMd
            color: Theme.textSecondary
        }
    }
    VeltoCard {
        width: parent.width
        flush: true
        Repeater {
            model: card.till !== null ? card.till.branchTills : null
            delegate: Column {
                id: open
                required property int index
                required property var row
                readonly property string where: row.thisDevice ? card.tr("till.this_device")
                    : (row.deviceLabel || row.deviceCode || "") !== "" ? VeltoFormat.isolate(row.deviceLabel || row.deviceCode) : ""
                width: parent ? parent.width : 0
                VeltoHairline { width: parent.width; visible: open.index > 0 }
                VeltoListRow {
                    objectName: "branch-till-" + open.index
                    width: parent.width
                    glyph: "wallet"
                    title: open.row.tellerName
                    subtitle: VeltoFormat.line([open.where, card.tr("till.open_since") + " "
                              + VeltoFormat.isolate(card.till !== null ? card.till.stamp(open.row.openedAt) : "")], VeltoLocale.code)
                    // The device and the opening's day and time take a second line on a phone.
                    subtitleLines: 2
                    showChevron: false
                    trailing: !open.row.thisDevice && card.till !== null && card.till.canForceClose ? forceButton : null
                    Component {
                        id: forceButton
                        VeltoButton {
                            objectName: "branch-till-force-close-" + open.index
                            variant: "ghost"
                            size: "compact"
                            label: card.tr("till.force_close_elsewhere")
                            busy: card.till !== null && card.till.forceClosingId === open.row.tillId
                            onClicked: {
                                const id = open.row.tillId
                                const answer = Overlays.showVeltoConfirm(card, card.tr("common.cancel"),
                                    card.tr("till.force_close_elsewhere"), card.tr("till.force_close_elsewhere"),
                                    open.row.tellerName)
                                if (answer)
                                    answer.answered.connect(ok => {
                                        if (ok === true && card.till) card.till.forceClose(id, Texts.tr("till.force_close_elsewhere"))
                                    })
                            }
                        }
                    }
                }
            }
        }
    }
}
