import QtQuick
import Velto.DesignSystem

// One cash movement of the ledger: a hairline above every row but the first, then the row. Its
// height is known as soon as it is made (a list lays its rows out by it).
Item {
    id: row
    required property int index
    required property string title
    required property string detail
    required property var amountMinor
    property string currency: ""
    readonly property real lineTop: index > 0 ? 1 : 0
    implicitHeight: lineTop + line.implicitHeight
    VeltoHairline { width: row.width; visible: row.index > 0 }
    VeltoListRow {
        id: line
        objectName: "cash-row-" + row.index
        y: row.lineTop
        width: row.width
        variant: "ledger"
        title: row.title
        subtitle: row.detail
        amount: row.amountMinor
        currency: row.currency
        showChevron: false
    }
}
