import QtQuick
import Velto.Frame

// One bill, pushed for a ticket. Least version: no lines, rounds, charge or transfer actions.
LeastScreen {
    objectName: "screen-bill"
    property string ticketId
    property bool teller: false
    titleKey: "bill.title"
    glyph: "receipt"
}
