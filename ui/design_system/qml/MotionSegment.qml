import QtQuick
import Velto.DesignSystem

// The motion row of the appearance card: full, reduced, system, changed through the scope's display
// choices (`choices.motion`, which keeps it for the next start) or, with none, through `Motion`.
VeltoSegmented {
    property var choices: null
    style: "buttons"
    glyphsOnly: false
    value: choices ? choices.motion.choice : Motion.choice
    items: [
        { value: "full", label: Texts.revision >= 0 ? Texts.tr("settings.motion_full") : "", key: "motion-full" },
        { value: "reduced", label: Texts.revision >= 0 ? Texts.tr("settings.motion_reduced") : "", key: "motion-reduced" },
        { value: "system", label: Texts.revision >= 0 ? Texts.tr("settings.motion_system") : "", key: "motion-system" }
    ]
    onPicked: (v) => {
        if (choices)
            choices.motion.set(v)
        else
            Motion.setChoice(v)
    }
}
