import QtQuick

// The root of a keyed list's delegate (`VeltoKeyedListView`, the kit's table): drawn and tapped
// only while it holds one of the list's rows. A list view keeps the delegates it put aside (scrolled
// out of view, or kept for a later row) where they stood, and may leave one with no row at all (its
// row gone); such a delegate, over or under the rows drawn, would still show its old row and answer
// a tap for it.
//
//   delegate: VeltoListSlot { required property string tableId; ... }
Item {
    id: slot
    // The row's place in the list's model (-1 once its row has gone).
    required property int index
    // Put aside by the list until it is taken back for a row.
    property bool pooled: false
    ListView.onPooled: pooled = true
    ListView.onReused: pooled = false
    visible: !pooled && index >= 0
}
