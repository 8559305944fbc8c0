import QtQuick
import Velto.Frame

// The queue of open bills and online orders. Least version: no lists, no queue badge; it keeps
// the segment the shell gives it ("bills" or "online") and offers `openBill`, which nothing calls
// yet.
LeastScreen {
    objectName: "screen-queue"
    property string segment: "bills"
    signal openBill(string ticketId)
    titleKey: "queue.title"
    glyph: "inbox"
}
