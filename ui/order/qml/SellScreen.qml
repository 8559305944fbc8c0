import QtQuick
import Velto.Frame

// The sell screen on the takeaway cart (not pushed). Least version: no menu grid, no cart panel,
// no item, combo or extras sheets, no held orders; the order notifier's `ensureInit` and
// `hasFloor` are not there yet (the shell assumes no floor plan).
LeastScreen {
    objectName: "screen-sell"
    titleKey: "nav.sell"
    glyph: "bag"
}
