import QtQuick
import Velto.DesignSystem

// A tab of the phone's bottom bar: glyph (duotone when selected) over the label in a 48-high box,
// `chromeFill` when selected; a badge 2 below the top and 12 in from the end. No bell shake here.
Item {
    id: root
    property var tab: ({ label: "", glyph: "", badge: 0 })
    property bool selected: false
    signal tapped()
    readonly property color ink: selected ? "#ffffff" : Theme.onChromeMuted
    implicitHeight: 48
    Accessible.role: Accessible.Button
    Accessible.name: tab.label
    Accessible.checkable: true
    Accessible.checked: selected
    Accessible.onPressAction: root.tapped()

    TactileScale {
        anchors.fill: parent
        pressedScale: 0.97
        haptic: true
        tappable: true
        onTapped: root.tapped()
        Rectangle {
            width: root.width
            height: root.height
            radius: 12
            color: root.selected ? Theme.chromeFill : "transparent"
            Column {
                anchors.centerIn: parent
                spacing: 3
                VeltoGlyphIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    glyph: root.tab.glyph; size: 22; width: 22; height: 22
                    glyphColor: root.ink
                    duotone: root.selected
                }
                VeltoClippedText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, root.width - 4)
                    text: root.tab.label
                    font: VeltoType.labelSm
                    color: root.ink
                }
            }
        }
    }
    VeltoBadge {
        objectName: "tab-badge"
        visible: (root.tab.badge || 0) > 0
        count: root.tab.badge || 0
        pulse: !root.selected
        y: 2
        x: VeltoLocale.rtl ? 12 : root.width - 12 - width
    }
}
