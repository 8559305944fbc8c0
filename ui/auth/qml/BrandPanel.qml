import QtQuick
import Velto.DesignSystem

// The brand column of the sign-in screens.
VeltoBrandPanel {
    objectName: "brand-panel"
    headline: Texts.revision, Texts.tr("brand.headline")
    tagline: Texts.revision, Texts.tr("brand.tagline")
    arabic: VeltoLocale.rtl
}
