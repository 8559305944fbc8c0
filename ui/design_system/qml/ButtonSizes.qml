pragma Singleton
import QtQuick
import Velto.DesignSystem

// The button size table (gap, glyph, height, pad, radius, label style) and the glyph tile table.
QtObject {
    function spec(size) {
        switch (size) {
        case "compact": return { gap: 8, glyph: 18, height: 44, pad: 16, radius: 10, font: VeltoType.buttonSm }
        case "dense": return { gap: 4, glyph: 16, height: 36, pad: 4, radius: 10, font: VeltoType.with(VeltoType.bodySm, 0, 600) }
        case "tool": return { gap: 8, glyph: 20, height: 48, pad: 16, radius: 12, font: VeltoType.buttonSm }
        case "bar": return { gap: 10, glyph: 20, height: 60, pad: 18, radius: 14, font: VeltoType.button }
        default: return { gap: 10, glyph: 20, height: 56, pad: 22, radius: 12, font: VeltoType.button }
        }
    }
    function tile(size, dense) {
        if (dense) return { side: 36, radius: 10, glyph: 18 }
        switch (size) {
        case "compact": return { side: 44, radius: 10, glyph: 22 }
        case "dense": return { side: 36, radius: 10, glyph: 18 }
        case "tool": return { side: 48, radius: 12, glyph: 20 }
        case "bar": return { side: 60, radius: 14, glyph: 18 }
        default: return { side: 56, radius: 12, glyph: 22 }
        }
    }
}
