import QtQuick
import Velto.DesignSystem
import Velto.Frame

// Pickup or dine in for a cart that is charged: the cart's dine-in flag, which the charge, its
// receipt and the kitchen chits read. In the narrowest cart only the glyphs show.
VeltoSegmented {
    id: toggle
    // The cart's flag (none: nothing to set).
    property DineInNotifier flag: null
    objectName: "cart-mode"
    style: "track"
    items: Texts.revision >= 0 ? [
        { value: false, label: Texts.tr("charge.pickup"), glyph: "bag", key: "cart-mode-pickup" },
        { value: true, label: Texts.tr("charge.dine_in"), glyph: "table", key: "cart-mode-dine-in" }
    ] : []
    value: flag !== null && flag.value
    onPicked: (v) => { if (toggle.flag !== null) toggle.flag.value = v }
}
