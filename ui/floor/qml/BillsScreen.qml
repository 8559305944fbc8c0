import QtQuick
import Velto.Frame

// A waiter's open bills (not pushed). Least version: no list, no ready badge.
LeastScreen {
    objectName: "screen-bills"
    titleKey: "bills.title"
    glyph: "list"
}
