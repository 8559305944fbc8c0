import QtQuick
import Velto.DesignSystem

// The frame of the receipt and chit previews: the title with a round close control, the scrolling
// body, and the print and Done buttons. Close and Done close the sheet; a running print is not
// waited for.
Item {
    id: frame
    property string title
    property string printLabel
    property bool busy: false
    default property alias body: bodyColumn.data
    signal print()
    readonly property int rev: Texts.revision

    implicitWidth: 420
    implicitHeight: 720

    Item {
        id: head
        width: parent.width
        height: 60
        Text {
            x: VeltoLocale.rtl ? parent.width - width - 16 : 16
            width: parent.width - 32 - 40
            anchors.verticalCenter: parent.verticalCenter
            text: frame.title
            font.family: VeltoType.h3.family
            font.pixelSize: VeltoType.h3.pixelSize
            font.weight: Font.Black
            color: Theme.text
            elide: Text.ElideRight
            horizontalAlignment: Text.AlignLeft
        }
        Rectangle {
            id: close
            objectName: "preview-close"
            width: 32
            height: 32
            radius: 16
            x: VeltoLocale.rtl ? 16 : parent.width - width - 16
            anchors.verticalCenter: parent.verticalCenter
            color: Theme.surfaceMuted
            scale: closeTap.pressed ? 0.92 : 1
            VeltoIcon { anchors.centerIn: parent; name: "xmark"; size: 16 }
            Accessible.role: Accessible.Button
            Accessible.name: frame.rev >= 0 ? Texts.tr("common.close") : ""
            TapHandler { id: closeTap; onTapped: Overlays.close(frame) }
        }
    }
    VeltoHairline { id: topLine; y: head.height; width: parent.width }
    Flickable {
        id: scroller
        y: topLine.y + 1
        width: parent.width
        height: parent.height - y - foot.height
        contentHeight: bodyColumn.implicitHeight + 32
        clip: true
        Column {
            id: bodyColumn
            x: 16
            y: 16
            width: parent.width - 32
        }
    }
    // Two buttons side by side, stacked on a narrow sheet where the print label would not fit.
    readonly property bool narrow: labelMetrics.advanceWidth + 88 > (width - 40) / 2
    TextMetrics { id: labelMetrics; font: VeltoType.button; text: frame.printLabel }
    Rectangle {
        id: foot
        y: parent.height - height
        width: parent.width
        height: buttons.implicitHeight + 24
        color: Theme.surface
        VeltoHairline { width: parent.width }
        Grid {
            id: buttons
            x: 16
            y: 12
            columns: frame.narrow ? 1 : 2
            spacing: 8
            readonly property real cell: frame.narrow ? foot.width - 32 : (foot.width - 32 - 8) / 2
            VeltoButton {
                objectName: "preview-print"
                width: buttons.cell
                variant: "outline"
                glyph: "printer"
                label: frame.printLabel
                busy: frame.busy
                onClicked: frame.print()
            }
            VeltoButton {
                objectName: "preview-done"
                width: buttons.cell
                glyph: "checkmark"
                label: frame.rev >= 0 ? Texts.tr("order.done") : ""
                onClicked: Overlays.close(frame)
            }
        }
    }
}
