import QtQuick
import QtQuick.Templates as T
import Velto.DesignSystem

// A page of a side panel: the back row (back glyph and label in `primary`), a hairline, and the
// sheet's content above the keyboard. The back row and Escape leave it with none, unless the
// content holds it (`Overlays.holdPop`: a charge being placed); so does its going with the panel.
FocusScope {
    id: page
    objectName: "velto-panel-page"
    property Item host
    property Component content
    property string tone: "surface"
    property string backLabel
    property var answer
    property bool gone: false
    property bool popHeld: false
    readonly property bool veltoPanelPage: true
    readonly property bool veltoDismissible: true

    function dismissWith(result) { host.leave(page, result) }
    function back() {
        if (!page.popHeld)
            page.dismissWith(undefined)
    }

    Keys.onEscapePressed: (event) => {
        if (event.modifiers === Qt.NoModifier) {
            page.back()
            event.accepted = true
        }
    }
    T.StackView.onActivated: page.forceActiveFocus()
    T.StackView.onRemoved: if (page.answer) page.answer.settle(undefined)
    // A page that goes with its panel (the screen holding it closed) answers none too: whoever
    // opened it is never left waiting (an open charge would refuse every next one).
    Component.onDestruction: if (page.answer) page.answer.settle(undefined)
    // Its opener puts it away (`answer.dismiss()`): as the back row would, its hold aside.
    Connections {
        target: page.answer ?? null
        ignoreUnknownSignals: true
        function onDismissRequested() { page.dismissWith(undefined) }
    }

    Rectangle {
        anchors.fill: parent
        color: page.tone === "ground" ? Theme.ground : Theme.surface
    }
    Item {
        id: back
        objectName: "panel-back"
        width: parent.width
        height: Math.max(44, backRow.implicitHeight)
        Accessible.role: Accessible.Button
        Accessible.name: page.backLabel
        Accessible.onPressAction: page.back()
        Rectangle {
            anchors.fill: parent
            color: Theme.text
            opacity: backTap.pressed ? 0.06 : 0
        }
        Row {
            id: backRow
            anchors.verticalCenter: parent.verticalCenter
            x: 12
            width: parent.width - 24
            spacing: 4
            VeltoGlyphIcon {
                anchors.verticalCenter: parent.verticalCenter
                glyph: "chevronBack"; size: 20; width: 20; height: 20
                glyphColor: Theme.primary
            }
            VeltoClippedText {
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, backRow.width - 24)
                text: page.backLabel
                font: VeltoType.title
                color: Theme.primary
            }
        }
        TapHandler { id: backTap; onTapped: page.back() }
    }
    Rectangle { id: divider; anchors.top: back.bottom; width: parent.width; height: 1; color: Theme.hairline }
    VeltoKeyboardInset {
        anchors.top: divider.bottom
        anchors.bottom: parent.bottom
        width: parent.width
        Loader {
            objectName: "panel-content"
            anchors.fill: parent
            sourceComponent: page.content
        }
    }
}
