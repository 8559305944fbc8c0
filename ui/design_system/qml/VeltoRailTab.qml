import QtQuick
import Velto.DesignSystem

// A tab of the side rail: glyph (duotone when selected, ringing when `ringCount` rises) over the
// label, on `chromeFill` when selected; a badge 8 below the top and 10 in from the end.
Item {
    id: root
    property var tab: ({ label: "", glyph: "", badge: 0, ringCount: 0 })
    property bool selected: false
    signal tapped()
    readonly property color ink: selected ? "#ffffff" : Theme.onChromeMuted
    implicitWidth: 72
    implicitHeight: 68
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
            radius: 14
            color: root.selected ? Theme.chromeFill : "transparent"
            Column {
                anchors.centerIn: parent
                spacing: 5
                BellShake {
                    anchors.horizontalCenter: parent.horizontalCenter
                    trigger: root.tab.ringCount || 0
                    VeltoGlyphIcon {
                        glyph: root.tab.glyph; size: 26; width: 26; height: 26
                        glyphColor: root.ink
                        duotone: root.selected
                    }
                }
                VeltoClippedText {
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, root.width - 8)
                    text: root.tab.label
                    font: VeltoType.with(VeltoType.label, 0, 600)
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
        y: 8
        x: VeltoLocale.rtl ? 10 : root.width - 10 - width
    }
}
