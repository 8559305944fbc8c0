import QtQuick
import Velto.DesignSystem
import Velto.Frame
import Velto.Till

// The open-till form as a page, pushed by the sell screen's no-till notice; it leaves once the
// shell holds an own till (at once when it already does).
VeltoPageScaffold {
    id: page
    objectName: "open-till-page"
    required property SharedState shared
    property var shellState: null
    property TillSyncNotifier sync: null
    property string currency: ""
    holdBody: true
    contentWidth: "form"
    canPop: true
    title: Texts.revision >= 0 ? Texts.tr("sell.open_till") : ""
    readonly property bool hasOwnTill: shellState !== null && shellState.hasOwnOpenTill
    property bool left_: false
    function leave() {
        if (left_)
            return
        left_ = true
        VeltoPages.pop(page)
    }
    onHasOwnTillChanged: if (hasOwnTill) leave()
    Component.onCompleted: if (hasOwnTill) Qt.callLater(leave)

    Flickable {
        anchors.fill: parent
        contentHeight: form.implicitHeight + 24
        boundsBehavior: Flickable.DragOverBounds
        OpenTillScreen {
            id: form
            width: parent.width
            shared: page.shared
            shell: page.shellState
            sync: page.sync
            currency: page.currency
        }
    }
}
