import QtQuick
import Velto.DesignSystem

// The app root: the page background of the theme in force, the layout mirrored for right-to-left
// languages, the overlay host (sheets, dialogs, top cards) over the pages, the keyboard's done strip
// over both, its label the text of "common.done", and the toast layer over everything. The pages
// are a cover layer: no press lands on them where an overlay is drawn above them.
Rectangle {
    id: root
    default property alias content: pageHolder.data
    readonly property alias overlays: overlayHost
    // Where the app's pages go: under the overlays and the toasts.
    readonly property Item page: pageHolder
    color: Theme.ground
    LayoutMirroring.enabled: VeltoLocale.rtl
    LayoutMirroring.childrenInherit: true

    Binding {
        target: KeyboardDone
        property: "label"
        value: Texts.revision >= 0 ? Texts.tr("common.done") : ""
    }
    AppToastLayer {
        anchors.fill: parent
        overlayHost: root.overlays
        VeltoKeyboardDoneBar {
            anchors.fill: parent
            VeltoCoverLayer { id: pageHolder; anchors.fill: parent }
            VeltoOverlayHost { id: overlayHost; anchors.fill: parent }
        }
    }
}
