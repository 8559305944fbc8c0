import QtQuick
import Velto.DesignSystem

// The data-freshness notice: a warning banner with the sync glyph, never tappable.
NoticeBanner {
    tone: "warning"
    glyph: "arrow.triangle.2.circlepath"
    tappable: false
}
