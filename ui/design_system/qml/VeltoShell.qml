import QtQuick
import Velto.DesignSystem

// The app root: the page background of the theme in force, the layout mirrored for right-to-left
// languages, the keyboard's done strip over everything, its label the text of "common.done".
Rectangle {
    id: root
    default property alias content: page.data
    color: Theme.ground
    LayoutMirroring.enabled: VeltoLocale.rtl
    LayoutMirroring.childrenInherit: true

    Binding {
        target: KeyboardDone
        property: "label"
        value: Texts.revision >= 0 ? Texts.tr("common.done") : ""
    }
    VeltoKeyboardDoneBar {
        anchors.fill: parent
        Item { id: page; anchors.fill: parent }
    }
}
