import QtQuick
import Velto.DesignSystem
import Velto.Till

// The branch's recent tills for managers, the open ones first: the first eight, each with its
// status.
Column {
    id: card
    objectName: "drawers-card"
    property TillModel till: null
    property string currency: ""
    readonly property int total: till !== null ? till.drawers.count : 0
    spacing: 8
    // Nothing to show for a branch without recent tills.
    visible: till !== null && (till.loading || total > 0)

    VeltoSectionHeader { width: parent.width; title: Texts.revision >= 0 ? Texts.tr("till.drawers") : "" }
    SkeletonList { width: parent.width; count: 3; visible: card.till !== null && card.till.loading }
    VeltoCard {
        width: parent.width
        flush: true
        visible: card.total > 0
        Repeater {
            model: card.till !== null ? card.till.drawers : null
            delegate: Column {
                required property int index
                required property var row
                width: parent ? parent.width : 0
                visible: index < 8
                VeltoHairline { width: parent.width; visible: index > 0 }
                VeltoListRow {
                    objectName: "drawer-" + index
                    width: parent.width
                    glyph: "wallet"
                    title: row.tellerName || ""
                    subtitle: "\u2066" + (row.deviceCode || "") + "\u2069"
                    status: Texts.revision >= 0 && card.till ? card.till.drawerStatus(index) : undefined
                    showChevron: false
                }
            }
        }
    }
}
