import QtQuick
import Velto.DesignSystem

// The brand lockup (symbol and word) at `width`: the Arabic-order file with `arabic`, reversed on a
// dark theme.
Image {
    id: root
    property bool arabic: false
    width: 220
    source: "qrc:/velto/brand/lockup_" + (arabic ? "arabic" : "latin") + (Theme.dark ? "_reversed" : "") + ".png"
    fillMode: Image.PreserveAspectFit
    smooth: true
    mipmap: true
    // Not kept in Qt's image cache: each screen that shows the brand loads it anew, and nothing
    // outlives the window.
    cache: false
    Accessible.role: Accessible.Graphic
    Accessible.name: "Velto"
}
