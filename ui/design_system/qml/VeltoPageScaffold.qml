import QtQuick
import Velto.DesignSystem

// The frame of a full page on the `ground` colour: with a title, a header (back tile only when the
// page can pop), then the body taking the rest. With `contentWidth` the header, and with `holdBody`
// the body too, are held to that width at the start edge on tablets. The body clips to its box: a
// scrolled or over-pulled body passes under the header, never through its title or buttons, and a
// press on the header never reaches a row scrolled beneath it.
Rectangle {
    id: root
    default property alias body: bodyHolder.data
    property string title
    property string subtitle
    property list<Item> actions
    property Component extra
    property string contentWidth: ""       // "", full, reading, form
    property bool holdBody: false
    property bool safeTop: false
    property bool canPop: false
    readonly property bool hasHeader: title !== ""
    readonly property bool phone: VeltoLayout.isPhone(Window.width, Window.height)
    readonly property real gutter: phone ? 16 : 24
    color: Theme.ground
    Component.onCompleted: canPop = VeltoPages.canPop(root)

    VeltoContentFrame {
        id: headerFrame
        visible: root.hasHeader
        y: 12
        width: root.width
        // Not `visible`, which a hidden page (one under another on its stack) reads as false: its
        // body would grow by the header and lay its rows out again, unseen, at every push over it.
        height: root.hasHeader ? header.implicitHeight : 0
        contentWidth: root.contentWidth === "" ? "full" : root.contentWidth
        gutter: true
        VeltoHeader {
            id: header
            objectName: "velto.page.header"
            width: parent.width
            title: root.title
            subtitle: root.subtitle
            hasBack: root.canPop
            actions: root.actions
            extra: root.extra
            safeTop: root.safeTop
            onBack: VeltoPages.pop(root)
        }
    }
    VeltoContentFrame {
        id: bodyFrame
        readonly property real topY: root.hasHeader ? headerFrame.y + headerFrame.height + (held ? 16 : 0) : 0
        readonly property bool held: root.contentWidth !== "" && root.holdBody
        y: topY
        width: root.width
        height: root.height - topY
        clip: true
        contentWidth: held ? root.contentWidth : "full"
        gutter: held
        Item { id: bodyHolder; anchors.fill: parent }
    }
}
