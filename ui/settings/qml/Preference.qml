import QtQuick
import Velto.DesignSystem
import Velto.Settings

// One preference: the label on the leading side and the control on the trailing 55 % when the
// row is at least 520 wide; narrower, the label (title style) stands above the control. In a
// right-to-left language the leading side is the right.
Item {
    id: root
    property string label
    default property alias control: holder.data
    readonly property bool stacked: width < 520
    readonly property bool rtl: VeltoLocale.rtl
    implicitHeight: stacked ? labelText.implicitHeight + 8 + holder.childrenRect.height
                            : Math.max(labelText.implicitHeight, holder.childrenRect.height)
    Text {
        id: labelText
        width: root.stacked ? root.width : root.width * 0.45 - 12
        x: root.stacked || !root.rtl ? 0 : root.width - width
        anchors.verticalCenter: root.stacked ? undefined : parent.verticalCenter
        text: root.label
        wrapMode: Text.Wrap
        font: root.stacked ? VeltoType.title : VeltoType.body
        color: Theme.text
    }
    Item {
        id: holder
        objectName: "preference-control"
        x: root.stacked || root.rtl ? 0 : root.width * 0.45
        y: root.stacked ? labelText.implicitHeight + 8 : 0
        width: root.stacked ? root.width : root.width * 0.55
        height: childrenRect.height
    }
}
