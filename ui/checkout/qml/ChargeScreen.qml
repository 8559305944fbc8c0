import QtQuick
import Velto.Frame

// Charging an order, pushed from the sell screen or a bill. Least version: no tenders, no split,
// no done card, no receipt preview; nothing pushes it yet.
LeastScreen {
    objectName: "screen-charge"
    titleKey: "charge.title"
    glyph: "wallet"
}
