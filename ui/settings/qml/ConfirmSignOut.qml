import QtQml
import Velto.DesignSystem
import Velto.Settings

// The one sign-out confirmation of the settings screens, the me page and the person menu: answers
// true when the user confirms.
QtObject {
    function ask(from) {
        return Overlays.showVeltoConfirm(from, Texts.tr("common.cancel"), Texts.tr("home.sign_out"),
                                         Texts.tr("settings.sign_out_title"), Texts.tr("settings.sign_out_body"))
    }
}
