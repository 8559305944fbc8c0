import QtQuick
import Velto.DesignSystem

// The theme row of the appearance card: the theme in force, changed through `Theme`.
VeltoThemePicker {
    choice: Theme.choice
    lightLabel: Texts.revision >= 0 ? Texts.tr("settings.theme_light") : ""
    darkLabel: Texts.revision >= 0 ? Texts.tr("settings.theme_dark") : ""
    systemLabel: Texts.revision >= 0 ? Texts.tr("settings.theme_system") : ""
    onChosen: (c) => Theme.setChoice(c)
}
