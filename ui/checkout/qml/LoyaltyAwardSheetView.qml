import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// Points for a finished sale over one LoyaltyAwardSheet: a spinner while a known member is
// awarded, else a card or a phone to scan; then the outcome, closed by Done (true).
Column {
    id: view
    objectName: "loyalty-award-sheet"
    required property LoyaltyAwardSheet award
    // A timer source for the capture (the frame's), or null for Qt's.
    property QtObject timers: null
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    readonly property real inner: width - 2 * padding

    padding: 20
    spacing: 14
    width: parent ? parent.width : 540

    LoyaltyCaptureController { id: capture }
    Component.onCompleted: {
        view.award.bindCapture(capture, view.timers)
        Qt.callLater(() => view.award.begin())
    }

    VeltoSpinner {
        objectName: "loyalty-award-waiting"
        anchors.horizontalCenter: parent.horizontalCenter
        visible: view.award.face === "waiting"
    }
    Column {
        objectName: "loyalty-award-input"
        visible: view.award.face === "input"
        width: view.inner
        spacing: 14
        Text {
            width: parent.width; wrapMode: Text.Wrap
            text: view.tr("loyalty.add_points_title"); font: VeltoType.h3; color: Theme.text
        }
        LoyaltyScanCapture { width: parent.width; capture: capture; error: view.award.error }
    }
    Column {
        objectName: "loyalty-award-result"
        visible: view.award.face === "result"
        width: view.inner
        spacing: 12
        VeltoIcon {
            objectName: "loyalty-award-icon"
            anchors.horizontalCenter: parent.horizontalCenter
            name: view.award.icon; size: 40; color: Theme.primary
        }
        Text {
            objectName: "loyalty-award-headline"
            width: parent.width; wrapMode: Text.Wrap; horizontalAlignment: Text.AlignHCenter
            text: view.award.headlineKey === "" ? "" : view.tr(view.award.headlineKey)
            font: VeltoType.h3; color: Theme.text
        }
        Text {
            objectName: "loyalty-award-detail"
            width: parent.width; wrapMode: Text.Wrap; horizontalAlignment: Text.AlignHCenter
            text: Texts.revision >= 0 ? view.award.detail : ""
            font: VeltoType.bodySm; color: Theme.textMuted
        }
        VeltoButton {
            objectName: "loyalty-award-done"
            width: parent.width
            label: view.tr("common.done")
            onClicked: Overlays.close(view, true)
        }
    }
}
