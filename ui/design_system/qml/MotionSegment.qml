import QtQuick
import Velto.DesignSystem

// The motion row of the appearance card: full, reduced, system, changed through `Motion`.
VeltoSegmented {
    style: "buttons"
    glyphsOnly: false
    value: Motion.choice
    items: [
        { value: "full", label: Texts.revision >= 0 ? Texts.tr("settings.motion_full") : "", key: "motion-full" },
        { value: "reduced", label: Texts.revision >= 0 ? Texts.tr("settings.motion_reduced") : "", key: "motion-reduced" },
        { value: "system", label: Texts.revision >= 0 ? Texts.tr("settings.motion_system") : "", key: "motion-system" }
    ]
    onPicked: (v) => Motion.setChoice(v)
}
