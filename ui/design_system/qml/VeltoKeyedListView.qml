import QtQuick

// A list of a keyed model of the kit (a `KeyedListModel`'s rows, changed by rows while it shows):
// it lays its rows out after each insertion, removal or move, as the model makes them, so that each
// delegate stands for the row at its place; its delegates reused as rows come and go. Its delegate
// is a `VeltoListSlot`.
//
//   VeltoKeyedListView { model: floor.list; delegate: VeltoListSlot { ... } }
ListView {
    id: view
    reuseItems: true
    // A view that took several changes in at one layout could leave a delegate answering for the
    // row beside its own, or for none.
    Connections {
        target: view.model !== null && typeof view.model === "object" && view.model.rowsShifted !== undefined ? view.model : null
        ignoreUnknownSignals: true
        function onRowsShifted() { view.forceLayout() }
    }
}
