import QtQuick
import Velto.DesignSystem

// The brand column of the sign-in screens: "Welcome back." once the terminal has been set up, a
// plain welcome on a terminal not set up yet.
VeltoBrandPanel {
    objectName: "brand-panel"
    property bool returning: true
    headline: Texts.revision, Texts.tr(returning ? "brand.headline" : "brand.headline_new")
    tagline: Texts.revision, Texts.tr("brand.tagline")
    footer: Texts.revision, Texts.tr("brand.footer")
    arabic: VeltoLocale.rtl
}
