import QtQuick
import Velto.DesignSystem
import Velto.Order

// The cart icon an added item flies to (the cart panel's, or with `isBar` the sell bar's): it stands
// for its screen's cart while it exists and dips once each time a flight lands. Without anchors it
// is the icon alone.
Nudge {
    id: pad
    property CartFlightTargets anchorsOf: null
    property bool isBar: false
    property color color: Theme.textSecondary
    property real size: 20
    kind: "dip"
    trigger: anchorsOf !== null ? anchorsOf.bumps : 0
    implicitWidth: size
    implicitHeight: size
    width: size
    height: size
    VeltoIcon {
        id: icon
        objectName: pad.isBar ? "cartBarAnchor" : "cartPanelAnchor"
        width: pad.size
        height: pad.size
        name: "cart"
        size: pad.size
        color: pad.color
    }
    onAnchorsOfChanged: if (anchorsOf !== null) anchorsOf.addAnchor(icon, isBar)
    Component.onCompleted: if (anchorsOf !== null) anchorsOf.addAnchor(icon, isBar)
    Component.onDestruction: if (anchorsOf !== null) anchorsOf.removeAnchor(icon)
}
