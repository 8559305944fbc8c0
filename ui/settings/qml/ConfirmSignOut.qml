import QtQml
import Velto.DesignSystem

// The sign-out confirmation: answers true when the user confirms. The settings screens grow it.
QtObject {
    function ask(from) {
        return Overlays.showVeltoConfirm(from, Texts.tr("common.cancel"), Texts.tr("settings.sign_out"),
                                         Texts.tr("settings.sign_out_title"), Texts.tr("settings.sign_out_body"))
    }
}
