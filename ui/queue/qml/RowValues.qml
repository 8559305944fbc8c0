import QtQuick

// The rows' values of a keyed list, for a pane and the sheets, kept in step with the model: a row
// is found by its key, never by its place in the list, which an arrival moves. `made` moves once
// the rows' values have been made or taken away (the Repeater adds and takes them in steps), so
// that what names a row reads again then. The delegate is an invisible Item with the roles read.
Repeater {
    id: values
    required property string keyRole
    property int made: 0
    function noteMade() { made++ }
    onItemAdded: Qt.callLater(noteMade)
    onItemRemoved: Qt.callLater(noteMade)
    // The place of the row of `key` among the values made so far (-1 when none).
    function indexOf(key) {
        const rows = Math.min(model && model.count !== undefined ? model.count : count, count)
        for (let i = 0; i < rows; ++i) {
            if (key !== "" && itemAt(i) && itemAt(i)[keyRole] === key)
                return i
        }
        return -1
    }
    // The values of the row of `key` now (null once it has left the list).
    function valuesOf(key) {
        const i = indexOf(key)
        return i >= 0 ? itemAt(i) : null
    }
}
