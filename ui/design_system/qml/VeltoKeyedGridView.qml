import QtQuick

// A grid of a keyed model of the kit, as `VeltoKeyedListView` is a list of one: it lays its cells
// out after each insertion, removal or move, as the model makes them, so that each delegate stands
// for the row at its place. A delegate whose row has gone (its index -1) is hidden by the
// delegate itself (`visible: index >= 0`), as `VeltoListSlot` does for a list.
//
//   VeltoKeyedGridView { model: order.items; delegate: SellTile { required property int index; visible: index >= 0 } }
GridView {
    id: view
    Connections {
        target: view.model !== null && typeof view.model === "object" && view.model.rowsShifted !== undefined ? view.model : null
        ignoreUnknownSignals: true
        function onRowsShifted() { view.forceLayout() }
    }
}
