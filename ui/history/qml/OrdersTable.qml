import QtQuick
import Velto.DesignSystem
import Velto.History

// Sales as a table: number, time, type, payment, total and status, keyed by the sale's id, a rail
// in the status's tone beside a sale that is not plainly paid. Narrowing drops the type column
// first, then payment, time and status; number and total always stay. The time column is as wide
// as the rows' longest time (a sale of another day names its date) or goes, never cut. `model` is a SalesModel
// (the orders tab's rows, or an OrderRows of one till's orders); its labels are worked out once
// per row, never by a cell.
//
//   OrdersTable { model: rows; rowsTappable: true; onRowTapped: (index, id) => open(id) }
VeltoDataTable {
    id: table
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }

    keyRole: "saleId"
    selectedRole: "selected"
    toneRole: "rail"
    showChevron: true
    loadMoreLabel: tr("search.load_more")
    canLoadMore: true
    readonly property TextMetrics widestStamp: TextMetrics {
        font: VeltoType.numMd
        text: table.model && table.model.widestStamp !== undefined ? table.model.widestStamp : ""
    }

    VeltoColumn { label: table.tr("history.col_number"); textRole: "number"; width: 96; numeric: true; emphasis: true; phoneRole: "title" }
    VeltoColumn {
        label: table.tr("history.col_time"); textRole: "stamp"; flex: 2; numeric: true; muted: true; dropOrder: 2; phoneRole: "meta"
        minWidth: table.widestStamp.text === "" ? -1 : Math.ceil(table.widestStamp.advanceWidth) + 1
    }
    VeltoColumn { label: table.tr("history.col_type"); textRole: "typeLabel"; flex: 2; dropOrder: 4; phoneRole: "meta" }
    VeltoColumn { label: table.tr("history.col_payment"); textRole: "paymentLabel"; flex: 2; dropOrder: 3; phoneRole: "meta" }
    VeltoColumn { label: table.tr("order.total"); textRole: "totalText"; width: 140; align: "end"; numeric: true }
    VeltoColumn { label: table.tr("history.col_status"); statusRole: "status"; width: 168; dropOrder: 1 }
}
