import QtQuick
import Velto.DesignSystem

// The chrome's top band (56 high): on a phone the person and a "·" first; the branch name; on a
// tablet a "·" and the device code; the outbox pill at the end. When the width is short the branch
// name and the device code share it 1 : 3.
Rectangle {
    id: root
    property string branchName
    property string deviceCode
    property var person: null
    property bool personTappable: false
    property bool phone: false
    property string outboxState: "synced"
    property string outboxLabel
    property int outboxCount: 0
    signal outboxTapped()
    signal personTapped()
    readonly property bool showPerson: phone && person !== null
    readonly property bool showCode: !phone && deviceCode !== ""
    implicitHeight: 56
    color: Theme.chrome

    Row {
        id: row
        x: root.phone ? 16 : 24
        width: root.width - 2 * x
        height: parent.height
        spacing: 12
        // Made on a phone only (a tablet's person is on the rail).
        Loader {
            id: who
            active: root.showPerson
            visible: active
            anchors.verticalCenter: parent.verticalCenter
            width: item ? item.implicitWidth : 0
            sourceComponent: ChromePerson {
                objectName: "top-person"
                maxWidth: 140
                person: root.person || ({ name: "", initial: "", online: false })
                tappable: root.personTappable
                onTapped: root.personTapped()
            }
        }
        Text {
            id: personDot
            visible: root.showPerson
            anchors.verticalCenter: parent.verticalCenter
            text: "\u00B7"
            textFormat: Text.PlainText
            font: VeltoType.body
            color: Theme.onChromeMuted
        }
        // What the branch name and the device code may take between the person and the pill.
        readonly property real free: width - pill.width - spacing
            - (root.showPerson ? who.width + personDot.width + 2 * spacing : 0)
            - (root.showCode ? codeDot.implicitWidth + 2 * spacing : 0)
        readonly property bool squeezed: branch.implicitWidth + (root.showCode ? code.implicitWidth : 0) > free
        VeltoClippedText {
            id: branch
            objectName: "top-branch"
            anchors.verticalCenter: parent.verticalCenter
            width: !root.showCode ? Math.max(0, row.free)
                 : !row.squeezed ? implicitWidth
                 : Math.max(0, Math.min(implicitWidth, Math.max(row.free / 4, row.free - code.implicitWidth)))
            text: root.branchName
            font: VeltoType.with(VeltoType.body, 0, 600)
            color: Theme.onChrome
        }
        Text {
            id: codeDot
            visible: root.showCode
            anchors.verticalCenter: parent.verticalCenter
            text: "\u00B7"
            textFormat: Text.PlainText
            font: VeltoType.body
            color: Theme.onChromeMuted
        }
        VeltoClippedText {
            id: code
            objectName: "top-device-code"
            visible: root.showCode
            anchors.verticalCenter: parent.verticalCenter
            width: !row.squeezed ? implicitWidth : Math.max(0, Math.min(implicitWidth, row.free - branch.width))
            text: root.deviceCode
            font: VeltoType.body
            color: Theme.onChromeMuted
        }
    }
    VeltoOutboxPill {
        id: pill
        objectName: "outbox-pill"
        anchors.verticalCenter: parent.verticalCenter
        x: VeltoLocale.rtl ? row.x : row.x + row.width - width
        outboxState: root.outboxState
        label: root.outboxLabel
        count: root.outboxCount
        onTapped: root.outboxTapped()
    }
}
