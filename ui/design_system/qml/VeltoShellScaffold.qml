import QtQuick
import Velto.DesignSystem

// The frame around every signed-in screen. Tablet (shorter side at least 600): the rail at the
// start edge and, beside it, the top bar over the body. Phone: the top bar (with the person), the
// body and the bottom tab bar. The body stands on `ground`; everything else on `chrome`.
// Tabs are {label, glyph, badge, ringCount}; the person is {name, initial, online}.
Rectangle {
    id: root
    default property alias body: bodyHolder.data
    property var tabs: []
    property int selectedIndex: 0
    property var person: null
    property bool personTappable: false
    property string branchName
    property string deviceCode
    property string outboxState: "synced"
    property string outboxLabel
    property int outboxCount: 0
    signal select(int index)
    signal personTapped()
    signal outboxTapped()
    // Unsized (as it is made, before its holder lays it out) it is no phone: the phone's own parts
    // (the top bar's person, the tab bar) are made once the size says so, never made for a tablet
    // and dropped a moment later.
    readonly property bool phone: width > 0 && height > 0 && VeltoLayout.isPhone(width, height)
    color: Theme.chrome

    VeltoRail {
        id: rail
        objectName: "shell-rail"
        visible: !root.phone
        width: visible ? 88 : 0
        height: parent.height
        x: VeltoLocale.rtl ? root.width - width : 0
        tabs: root.tabs
        selectedIndex: root.selectedIndex
        person: root.person
        personTappable: root.personTappable
        onSelect: (i) => root.select(i)
        onPersonTapped: root.personTapped()
    }
    Item {
        id: main
        x: VeltoLocale.rtl ? 0 : rail.width
        width: root.width - rail.width
        height: root.height
        VeltoTopBar {
            id: topBar
            objectName: "shell-top-bar"
            width: parent.width
            phone: root.phone
            branchName: root.branchName
            deviceCode: root.deviceCode
            person: root.phone ? root.person : null
            personTappable: root.personTappable
            outboxState: root.outboxState
            outboxLabel: root.outboxLabel
            outboxCount: root.outboxCount
            onOutboxTapped: root.outboxTapped()
            onPersonTapped: root.personTapped()
        }
        Rectangle {
            objectName: "shell-body"
            y: topBar.height
            width: parent.width
            height: parent.height - topBar.height - (tabBar.visible ? tabBar.height : 0)
            color: Theme.ground
            clip: true
            Item { id: bodyHolder; anchors.fill: parent }
        }
        // Toasts rise above the phone's tab bar while it shows.
        Binding {
            target: AppToastNotifier
            property: "bottomInset"
            value: tabBar.height
            when: tabBar.visible
            restoreMode: Binding.RestoreValue
        }
        Component.onDestruction: if (tabBar.visible) AppToastNotifier.bottomInset = 0
        VeltoTabBar {
            id: tabBar
            objectName: "shell-tab-bar"
            visible: root.phone
            anchors.bottom: parent.bottom
            width: parent.width
            tabs: root.tabs
            selectedIndex: root.selectedIndex
            onSelect: (i) => root.select(i)
        }
    }
}
