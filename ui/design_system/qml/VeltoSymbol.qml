import QtQuick
import Velto.DesignSystem

// The brand symbol, `size` by `size`: the reversed image on a dark theme. At opacity 1 it is drawn
// plainly; any other opacity fades it.
Image {
    id: root
    property real size: 56
    width: size
    height: size
    // Read while it is shown only: a symbol its layout hides (a form's small one beside the brand
    // column) costs no decoding of its file, on the GUI thread, as its screen is made.
    source: visible ? "qrc:/velto/brand/symbol_" + (Theme.dark ? "reversed" : "primary") + ".png" : ""
    // Decoded at the size it is shown (Qt adds the screen's pixel ratio), so it is drawn one to one:
    // scaled while drawn, its edges came out a level apart from one run to the next.
    sourceSize: Qt.size(root.size, root.size)
    fillMode: Image.PreserveAspectFit
    smooth: true
    mipmap: true
    // Not kept in Qt's image cache: each screen that shows the brand loads it anew, and nothing
    // outlives the window.
    cache: false
    Accessible.role: Accessible.Graphic
    Accessible.name: "Velto"
}
