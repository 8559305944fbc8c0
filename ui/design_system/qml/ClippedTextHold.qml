import QtQuick
import Velto.DesignSystem

// A cut text's long press (`target`, the VeltoClippedText it fills), made the first time the text
// offers a hint where no reveal area takes it; the bubble is made on the first hold.
Item {
    id: part
    required property Item target
    anchors.fill: parent
    TapHandler {
        enabled: part.target.hintOffered && part.target.revealScope === null && Hints.enabledAt(part.target)
        longPressThreshold: 0.5
        onLongPressed: {
            bubble.active = true
            bubble.item.showFor(part.target.fullText)
        }
        onPressedChanged: if (!pressed && bubble.item && bubble.item.opened) bubble.item.release()
    }
    Loader { id: bubble; active: false; sourceComponent: HintBubble { parent: part.target } }
}
