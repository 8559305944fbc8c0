import QtQuick
import Velto.DesignSystem

// The brand symbol, `size` by `size`: the reversed image on a dark theme. At opacity 1 it is drawn
// plainly; any other opacity fades it.
Image {
    id: root
    property real size: 56
    width: size
    height: size
    source: "qrc:/velto/brand/symbol_" + (Theme.dark ? "reversed" : "primary") + ".png"
    sourceSize: Qt.size(512, 512)
    fillMode: Image.PreserveAspectFit
    smooth: true
    mipmap: true
    // Not kept in Qt's image cache: each screen that shows the brand loads it anew, and nothing
    // outlives the window.
    cache: false
    Accessible.role: Accessible.Graphic
    Accessible.name: "Velto"
}
