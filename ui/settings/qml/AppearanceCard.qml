import QtQuick
import Velto.DesignSystem
import Velto.Settings

// Appearance: theme, language and motion, each a preference row.
Column {
    id: root
    // The scope's display choices (theme, motion and language are kept through them); none: the kit's own.
    property var choices: null
    spacing: 12
    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    VeltoSectionHeader { width: parent.width; title: root.t("settings.appearance") }
    VeltoCard {
        width: parent.width
        spacing: 12
        Preference {
            objectName: "preference-theme"
            width: parent.width
            label: root.t("settings.theme")
            ThemeSegment { width: parent.width; choices: root.choices }
        }
        VeltoHairline { width: parent.width; subtle: true }
        Preference {
            objectName: "preference-language"
            width: parent.width
            label: root.t("settings.language")
            VeltoLanguagePicker {
                width: parent.width
                code: VeltoLocale.code
                onChosen: (code) => {
                    if (root.choices)
                        root.choices.locale.set(code)
                    else
                        VeltoLocale.set(code)
                }
            }
        }
        VeltoHairline { width: parent.width; subtle: true }
        Preference {
            objectName: "preference-motion"
            width: parent.width
            label: root.t("settings.motion")
            MotionSegment { width: parent.width; choices: root.choices }
        }
    }
}
