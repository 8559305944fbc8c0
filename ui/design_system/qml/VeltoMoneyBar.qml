import QtQuick
import Velto.DesignSystem

// The wide call to action with a label and a money total (the charge bar).
Item {
    id: root
    property string label
    property real minor: 0
    property string currency
    property bool busy: false
    property string notice
    property string size: "regular"   // regular or bar
    signal tapped()
    readonly property bool interactive: enabled && !busy
    readonly property bool bar: size === "bar"
    readonly property color fill: enabled ? Theme.primary : Theme.surfaceMuted
    readonly property color content: enabled ? Theme.onPrimary : Theme.textMuted
    readonly property bool noticeShown: !enabled && notice !== ""
    readonly property real pad: bar ? 18 : 24

    implicitHeight: bar ? 60 : 64
    implicitWidth: 360
    opacity: busy ? 0.4 : 1
    Accessible.role: Accessible.Button
    Accessible.name: label

    TactileScale {
        anchors.fill: parent
        pressedScale: 0.97
        haptic: false
        tappable: true
        enabled: root.interactive
        onTapped: { Haptics.impact(); root.tapped() }
        Rectangle {
            width: root.width
            height: root.height
            radius: root.bar ? 14 : 12
            color: root.fill
            Row {
                anchors.fill: parent
                anchors.leftMargin: root.pad
                anchors.rightMargin: root.pad
                spacing: root.bar ? 8 : 16
                VeltoClippedText {
                    id: labelText
                    objectName: "money-bar-label"
                    anchors.verticalCenter: parent.verticalCenter
                    width: parent.width - parent.spacing - trailingBox.width
                    text: root.label
                    font: root.bar ? VeltoType.button : VeltoType.with(VeltoType.button, 18)
                    color: root.content
                }
                Item {
                    id: trailingBox
                    height: parent.height
                    // A notice takes all the room the label leaves, on up to three lines (a reason
                    // is a sentence to read whole), cut with an ellipsis past them. The amount takes
                    // the room the whole label leaves, at least two fifths of the bar, and is shrunk
                    // to fit it: it never runs under the label.
                    readonly property real labelLeaves: parent.width - parent.spacing - labelText.implicitWidth
                    width: root.busy ? 20 : root.noticeShown ? Math.min(noticeText.implicitWidth, labelLeaves)
                           : Math.min(amount.implicitWidth, Math.max(parent.width * 0.4, labelLeaves))
                    VeltoSpinner { visible: root.busy; anchors.centerIn: parent; size: 20; color: root.content }
                    VeltoClippedText {
                        id: noticeText
                        objectName: "money-bar-notice"
                        visible: !root.busy && root.noticeShown
                        anchors.verticalCenter: parent.verticalCenter
                        width: parent.width
                        maximumLineCount: 3
                        text: root.notice
                        font: VeltoType.bodySm
                        color: root.content
                    }
                    AnimatedMoneyText {
                        id: amount
                        objectName: "money-bar-amount"
                        visible: !root.busy && !root.noticeShown
                        anchors.verticalCenter: parent.verticalCenter
                        anchors.right: parent.right
                        transformOrigin: Item.Right
                        scale: Math.min(1, trailingBox.width / Math.max(1, implicitWidth))
                        minor: root.minor
                        currency: root.currency
                        font: VeltoType.moneyMd
                        color: root.content
                        quietCurrency: root.bar
                    }
                }
            }
        }
    }
}
