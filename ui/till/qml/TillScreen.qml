import QtQuick
import Velto.Frame

// The till tab: open-till form or drawer home. Least version: neither; `showOrders` (select the
// orders tab) is offered and unused.
LeastScreen {
    objectName: "screen-till"
    signal showOrders()
    titleKey: "till.title"
    glyph: "wallet"
}
