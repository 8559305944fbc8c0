import QtQuick
import Velto.DesignSystem

// The kit's gallery: every control of the foundation on three pages, with switches for theme,
// language, motion and phone/tablet size. A test host only.
Window {
    id: win
    property string page: "controls"
    property bool phone: false
    // Screenshots take the whole page at once: the window grows to the page's height.
    property bool fitContent: false
    width: phone ? 390 : 1280
    height: fitContent ? 64 + scroller.contentHeight : (phone ? 844 : 800)
    visible: true
    title: "Velto gallery"
    color: Theme.ground

    VeltoShell {
        anchors.fill: parent

        Rectangle {
            id: bar
            objectName: "gallery-bar"
            width: parent.width
            height: 64
            color: Theme.chrome
            Flow {
                anchors.fill: parent
                anchors.margins: 10
                spacing: 8
                Repeater {
                    model: [
                        { label: "Controls", act: () => win.page = "controls", on: () => win.page === "controls" },
                        { label: "Lists", act: () => win.page = "lists", on: () => win.page === "lists" },
                        { label: "Glyphs", act: () => win.page = "glyphs", on: () => win.page === "glyphs" },
                        { label: "Dark", act: () => Theme.setChoice(Theme.dark ? "light" : "dark"), on: () => Theme.dark },
                        { label: "\u0627\u0644\u0639\u0631\u0628\u064A\u0629", act: () => VeltoLocale.set(VeltoLocale.rtl ? "en" : "ar"), on: () => VeltoLocale.rtl },
                        { label: "Reduced", act: () => Motion.setChoice(Motion.reduced ? "full" : "reduced"), on: () => Motion.reduced },
                        { label: "Phone", act: () => win.phone = !win.phone, on: () => win.phone }
                    ]
                    VeltoChip {
                        required property var modelData
                        label: modelData.label
                        selected: Theme.dark, VeltoLocale.rtl, Motion.reduced, win.phone, win.page, modelData.on()
                        onTapped: modelData.act()
                    }
                }
            }
        }

        Flickable {
            id: scroller
            objectName: "gallery-scroller"
            anchors.top: bar.bottom
            anchors.bottom: parent.bottom
            width: parent.width
            contentHeight: pageLoader.item ? pageLoader.item.implicitHeight + 48 : 0
            clip: true
            Loader {
                id: pageLoader
                x: VeltoLayout.gutter(win.width, win.height)
                y: 24
                width: scroller.width - 2 * x
                source: win.page === "controls" ? "ControlsPage.qml" : win.page === "lists" ? "ListsPage.qml" : "GlyphsPage.qml"
            }
        }
    }
}
