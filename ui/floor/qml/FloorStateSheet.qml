import QtQuick
import Velto.DesignSystem

// The frame of the arrivals and the waitlist: a title, a subtitle, then the rows (or a muted line
// when there are none), each with a trailing act.
Item {
    id: sheet
    property string title
    property string subtitle
    property string emptyText
    // [{id, glyph, title, detail, trailing}]
    property var rows: []
    signal picked(string id)
    signal trailing(string id)
    width: parent ? parent.width : 0
    implicitHeight: column.implicitHeight + 48
    Column {
        id: column
        x: 24; y: 24
        width: parent.width - 48
        spacing: 8
        Text { width: parent.width; text: sheet.title; font: VeltoType.h2; color: Theme.text; horizontalAlignment: Text.AlignLeft }
        Text {
            visible: sheet.subtitle !== ""
            width: parent.width
            text: sheet.subtitle
            font: VeltoType.body
            color: Theme.textSecondary
            horizontalAlignment: Text.AlignLeft
        }
        Item { width: 1; height: 8 }
        Text {
            objectName: "floor-sheet-empty"
            visible: sheet.rows.length === 0
            width: parent.width
            text: sheet.emptyText
            font: VeltoType.body
            color: Theme.textSecondary
            horizontalAlignment: Text.AlignLeft
        }
        Repeater {
            model: sheet.rows
            // The act stands on a line of its own below where it would leave the name too narrow
            // (a phone); the party, the time and the table take a second line beside it.
            delegate: VeltoListRow {
                required property var modelData
                objectName: "floor-sheet-row-" + modelData.id
                width: column.width
                glyph: modelData.glyph
                title: modelData.title
                subtitle: modelData.detail
                subtitleLines: 2
                tappable: true
                onTapped: sheet.picked(modelData.id)
                trailing: Component {
                    VeltoButton {
                        objectName: "floor-sheet-act-" + modelData.id
                        variant: "ghost"
                        size: "compact"
                        label: modelData.trailing
                        onClicked: sheet.trailing(modelData.id)
                    }
                }
            }
        }
    }
}
