import QtQuick
import Velto.DesignSystem

// The tablet's side rail: the brand mark on top, the tabs 6 apart, the person at the bottom.
Rectangle {
    id: root
    property var tabs: []
    property int selectedIndex: 0
    property var person: null
    property bool personTappable: false
    signal select(int index)
    signal personTapped()
    implicitWidth: 88
    color: Theme.chrome

    Column {
        y: 16
        anchors.horizontalCenter: parent.horizontalCenter
        spacing: 0
        Item {
            objectName: "rail-mark"
            anchors.horizontalCenter: parent.horizontalCenter
            width: 44; height: 44
            Accessible.ignored: true
            AnimatedBrandMark { anchors.centerIn: parent; width: 26; height: 26; color: Theme.onChrome }
        }
        Item { width: 1; height: 14 }
        Column {
            anchors.horizontalCenter: parent.horizontalCenter
            spacing: 6
            // A tab keeps its delegate while the tabs change (a badge, a tab more, by name): a press
            // held on it stays, and its tap selects it where it stands then.
            Repeater {
                model: VeltoKeyedList { items: root.tabs }
                VeltoRailTab {
                    required property var entry
                    required property int index
                    objectName: "rail-tab-" + index
                    tab: entry
                    selected: index === root.selectedIndex
                    onTapped: root.select(index)
                }
            }
        }
    }
    ChromePerson {
        objectName: "rail-person"
        visible: root.person !== null
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 18
        vertical: true
        person: root.person
        tappable: root.personTappable
        onTapped: root.personTapped()
    }
}
