import QtQuick
import Velto.DesignSystem

// The theme row of the appearance card: the theme in force, changed through the scope's display
// choices (`choices.theme`, which keeps it for the next start) or, with none, through `Theme`.
VeltoThemePicker {
    property var choices: null
    choice: choices ? choices.theme.choice : Theme.choice
    lightLabel: Texts.revision >= 0 ? Texts.tr("settings.theme_light") : ""
    darkLabel: Texts.revision >= 0 ? Texts.tr("settings.theme_dark") : ""
    systemLabel: Texts.revision >= 0 ? Texts.tr("settings.theme_system") : ""
    onChosen: (c) => {
        if (choices)
            choices.theme.set(c)
        else
            Theme.setChoice(c)
    }
}
