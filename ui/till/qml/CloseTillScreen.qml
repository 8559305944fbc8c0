import QtQuick
import Velto.Frame

// Closing the till, pushed on the till tab. Least version: no count, no preflight, no report.
LeastScreen {
    objectName: "screen-close-till"
    titleKey: "till.close_title"
    glyph: "wallet"
}
