import QtQuick
import Velto.DesignSystem

// The dimming of one scrim claim: black at 50 % faded by `level`, only while the claim owns the
// scrim and no later overlay took it over; otherwise an empty box (still a tap target for its owner).
Item {
    id: root
    property ScrimClaim claim
    property real level: 0
    Rectangle {
        objectName: "scrim-fill"
        anchors.fill: parent
        visible: root.claim !== null && root.claim.owns && !root.claim.superseded
        color: "black"
        opacity: 0.5 * root.level
    }
}
