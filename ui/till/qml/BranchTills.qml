import QtQuick
import Velto.DesignSystem
import Velto.Till

// The tills open in the branch right now (this device's and others'); a till on another device
// can be force-closed by a user allowed to.
Column {
    id: card
    objectName: "branch-tills"
    property TillModel till: null
    readonly property int total: till !== null ? till.branchTills.count : 0
    visible: total > 0
    spacing: 8

    VeltoSectionHeader { width: parent.width; title: Texts.revision >= 0 ? Texts.tr("till.branch_open_tills") : "" }
    VeltoCard {
        width: parent.width
        flush: true
        Repeater {
            model: card.till !== null ? card.till.branchTills : null
            delegate: Column {
                required property int index
                required property var row
                width: parent ? parent.width : 0
                VeltoHairline { width: parent.width; visible: index > 0 }
                VeltoListRow {
                    objectName: "branch-till-" + index
                    width: parent.width
                    glyph: "wallet"
                    title: row.tellerName
                    subtitle: "\u2066" + (row.deviceLabel || row.deviceCode || "") + "\u2069"
                    showChevron: false
                    hasAction: !row.thisDevice && card.till.canForceClose
                    actionLabel: Texts.revision >= 0 ? Texts.tr("till.force_close_elsewhere") : ""
                    onAction: {
                        const id = row.tillId
                        const answer = Overlays.showVeltoConfirm(card, Texts.tr("common.cancel"),
                            Texts.tr("till.force_close_elsewhere"), Texts.tr("till.force_close_elsewhere"),
                            Texts.tr("till.lock_elsewhere_body"))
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
