import QtQuick
import Velto.DesignSystem

// A header action: a compact glyph tile with the label as its hint.
VeltoGlyphTile {
    property string label
    size: "compact"
    semanticLabel: label
    hint: label
}
