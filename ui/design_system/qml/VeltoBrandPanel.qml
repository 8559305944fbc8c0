import QtQuick
import Velto.DesignSystem

// The sign-in screens' decorative column: a faint large symbol behind, the lockup at the head, the
// headline and tagline in the vertical middle, a footer line at the foot. The symbol and the lockup
// are read on the image reader's thread (`asynchronous`): the column is decoration beside a form that
// is usable without them, so their decoding (the symbol's 512 px file scaled to 360 px, the
// lockup's 605 px file) no longer holds up the sign-in screen's first frame on the GUI thread;
// they come in on a frame of their own a moment later.
Rectangle {
    id: root
    property string headline
    property string tagline
    property bool arabic: false
    property string footer: "Velto \u00B7 point of sale"
    color: Theme.surfaceMuted
    clip: true

    VeltoSymbol {
        objectName: "brand-panel-symbol"
        x: VeltoLocale.rtl ? root.width - 80 - width : 80
        y: 80
        size: 360
        opacity: 0.05
        asynchronous: true
    }
    Item {
        anchors.fill: parent
        anchors.margins: 48
        VeltoLockup {
            objectName: "brand-panel-lockup"
            arabic: root.arabic
            width: 220
            height: 28
            asynchronous: true
            horizontalAlignment: VeltoLocale.rtl ? Image.AlignRight : Image.AlignLeft
            x: VeltoLocale.rtl ? parent.width - width : 0
        }
        Column {
            width: parent.width
            anchors.verticalCenter: parent.verticalCenter
            spacing: 16
            Text {
                width: parent.width
                text: root.headline
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font: VeltoType.with(VeltoType.display, 44)
                lineHeightMode: Text.FixedHeight
                lineHeight: 50
                color: Theme.text
            }
            Text {
                width: Math.min(300, parent.width)
                x: VeltoLocale.rtl ? parent.width - width : 0
                text: root.tagline
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                horizontalAlignment: Text.AlignLeft
                font: VeltoType.with(VeltoType.title, 0, 500)
                color: Theme.textSecondary
            }
        }
        Row {
            anchors.bottom: parent.bottom
            x: VeltoLocale.rtl ? parent.width - width : 0
            spacing: 8
            Rectangle { anchors.verticalCenter: parent.verticalCenter; width: 6; height: 6; radius: 3; color: Theme.primary }
            Text {
                text: root.footer
                textFormat: Text.PlainText
                font: VeltoType.with(VeltoType.label, 0, 400)
                color: Theme.textMuted
            }
        }
    }
}
