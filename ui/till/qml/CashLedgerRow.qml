import QtQuick
import Velto.DesignSystem

// One cash movement of the ledger: a hairline above every row but the first, then the row.
Column {
    id: row
    required property int index
    required property string title
    required property string detail
    required property var amountMinor
    property string currency: ""
    VeltoHairline { width: row.width; visible: row.index > 0 }
    VeltoListRow {
        objectName: "cash-row-" + row.index
        width: row.width
        variant: "ledger"
        title: row.title
        subtitle: row.detail
        amount: row.amountMinor
        currency: row.currency
        showChevron: false
    }
}
