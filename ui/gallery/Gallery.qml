import QtQuick
import Velto.DesignSystem

// The kit's gallery: every control on scrolling pages, and whole screens at terminal sizes (the
// chrome, every overlay, the 10,000-row table and the period picker), with switches for theme,
// language, motion and phone/tablet size. A test host only.
Window {
    id: win
    property string page: "controls"
    property bool phone: false
    // Screenshots take a scrolling page whole: the window grows to the page's height.
    property bool fitContent: false
    readonly property var screens: ({
        "chrome-tablet": Qt.size(1280, 800), "chrome-phone": Qt.size(390, 844), "sheet": Qt.size(1280, 800),
        "dialog": Qt.size(1280, 800), "top-card": Qt.size(390, 844), "panel": Qt.size(1280, 800),
        "table": Qt.size(1280, 800), "picker": Qt.size(390, 844)
    })
    readonly property bool screen: screens[page] !== undefined
    readonly property size screenSize: screen ? screens[page] : Qt.size(0, 0)
    width: screen ? screenSize.width : (phone ? 390 : 1280)
    height: 64 + (screen ? screenSize.height : (fitContent ? scroller.contentHeight : (phone ? 780 : 736)))
    visible: true
    title: "Velto gallery"
    color: Theme.ground

    // A new page starts without the previous page's overlays and toast.
    onPageChanged: {
        while (shell.overlays.topEntry)
            shell.overlays.topEntry.remove(undefined)
        if (AppToastNotifier.current)
            AppToastNotifier.dismiss(AppToastNotifier.current.id)
    }

    VeltoShell {
        id: shell
        anchors.fill: parent

        Rectangle {
            id: bar
            objectName: "gallery-bar"
            width: parent.width
            height: 64
            color: Theme.chrome
            Flickable {
                anchors.fill: parent
                anchors.margins: 10
                contentWidth: chips.width
                clip: true
                Row {
                    id: chips
                    spacing: 8
                    Repeater {
                        model: [
                            { label: "Controls", act: () => win.page = "controls", on: () => win.page === "controls" },
                            { label: "Lists", act: () => win.page = "lists", on: () => win.page === "lists" },
                            { label: "Glyphs", act: () => win.page = "glyphs", on: () => win.page === "glyphs" },
                            { label: "Marks", act: () => win.page = "marks", on: () => win.page === "marks" },
                            { label: "Chrome", act: () => win.page = win.phone ? "chrome-phone" : "chrome-tablet", on: () => win.page.startsWith("chrome") },
                            { label: "Sheet", act: () => win.page = "sheet", on: () => win.page === "sheet" },
                            { label: "Dialog", act: () => win.page = "dialog", on: () => win.page === "dialog" },
                            { label: "Top card", act: () => win.page = "top-card", on: () => win.page === "top-card" },
                            { label: "Panel", act: () => win.page = "panel", on: () => win.page === "panel" },
                            { label: "Table", act: () => win.page = "table", on: () => win.page === "table" },
                            { label: "Picker", act: () => win.page = "picker", on: () => win.page === "picker" },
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
        }

        Flickable {
            id: scroller
            objectName: "gallery-scroller"
            visible: !win.screen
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
                active: !win.screen
                source: win.page === "controls" ? "ControlsPage.qml" : win.page === "lists" ? "ListsPage.qml"
                      : win.page === "marks" ? "MarksPage.qml" : "GlyphsPage.qml"
            }
        }
        Loader {
            id: screenLoader
            objectName: "gallery-screen"
            active: win.screen
            anchors.top: bar.bottom
            width: parent.width
            height: parent.height - bar.height
            sourceComponent: Component { ScreensPage { screen: win.page } }
        }
    }
}
