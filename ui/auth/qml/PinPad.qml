import QtQuick
import Velto.DesignSystem

// The PIN pad of the teller form and the re-authentication sheet: a row of six dots over four rows
// of keys. Laid out left to right in every language: the keys keep their places in Arabic.
Column {
    id: pad
    objectName: "pin-pad"
    property string pin: ""          // only its length is shown
    property int pinLength: pin.length
    property int digits: 6
    property real keyDiameter: 64
    signal digit(string digit)
    signal deleted()

    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true
    spacing: 20

    Row {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 12
        Repeater {
            model: pad.digits
            Item {
                id: dot
                objectName: "pin-dot-" + index
                readonly property bool filled: index < pad.pinLength
                width: 14
                height: 14
                SpringValue { id: diameter; spec: "bouncy"; value: 12; target: dot.filled ? 14 : 12 }
                Rectangle {
                    visible: dot.filled
                    anchors.centerIn: parent
                    width: diameter.value + 12
                    height: width
                    radius: width / 2
                    color: Theme.primary
                    opacity: 0.18
                }
                Rectangle {
                    anchors.centerIn: parent
                    width: diameter.value
                    height: width
                    radius: width / 2
                    color: dot.filled ? Theme.primary : "transparent"
                    border.width: 2
                    border.color: dot.filled ? Theme.primary : Theme.border
                }
            }
        }
    }

    Column {
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 14
        Repeater {
            model: [["1", "2", "3"], ["4", "5", "6"], ["7", "8", "9"], ["", "0", "<"]]
            Row {
                objectName: "pin-row-" + index
                required property var modelData
                required property int index
                spacing: 20
                opacity: pad.enabled ? 1 : 0.4
                enabled: pad.enabled
                Repeater {
                    model: modelData
                    Item {
                        id: key
                        required property string modelData
                        objectName: modelData === "" ? "pin-key-blank" : modelData === "<" ? "pin-key-delete" : "pin-key-" + modelData
                        width: pad.keyDiameter
                        height: pad.keyDiameter
                        // The blank key is a space: none of a key's parts is made for it.
                        Loader {
                            active: key.modelData !== ""
                            anchors.fill: parent
                            sourceComponent: TactileScale {
                                pressedScale: 0.92
                                tappable: true
                                onTapped: key.modelData === "<" ? pad.deleted() : pad.digit(key.modelData)
                                Item {
                                    width: pad.keyDiameter
                                    height: pad.keyDiameter
                                    VeltoShadow {
                                        x: -extent; y: -extent
                                        width: parent.width + 2 * extent
                                        height: parent.height + 2 * extent
                                        radius: width / 2
                                        level: "low"
                                    }
                                    Rectangle {
                                        anchors.fill: parent
                                        radius: width / 2
                                        color: Theme.surface
                                        border.width: 1.5
                                        border.color: Theme.border
                                    }
                                    Text {
                                        visible: key.modelData !== "<"
                                        anchors.centerIn: parent
                                        text: key.modelData
                                        color: Theme.text
                                        font.family: VeltoType.h2.family
                                        font.weight: VeltoType.h2.weight
                                        font.pixelSize: 22
                                    }
                                    // Only the delete key's icon is made.
                                    Loader {
                                        active: key.modelData === "<"
                                        anchors.centerIn: parent
                                        sourceComponent: VeltoIcon { name: "delete.left"; size: 22 }
                                    }
                                }
                            }
                        }
                    }
                }
            }
        }
    }
}
