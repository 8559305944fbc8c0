import QtQuick
import Velto.Checkout
import Velto.DesignSystem
import Velto.Frame
import Velto.History
import Velto.Till

// The acts waiting for a manager, pushed from the till tab's banner: pick which to clear and clear
// them with one PIN on the approval sheet.
VeltoPageScaffold {
    id: page
    objectName: "screen-manager-actions"
    property ManagerActionsNotifier review: null
    holdBody: true
    contentWidth: "form"
    canPop: true
    title: Texts.revision >= 0 ? Texts.tr("review.title") : ""

    readonly property bool hasActs: review !== null && review.count > 0

    function signOff() {
        const prompt = review.askManager(Texts.tr("review.enter_pin"))
        if (!prompt)
            return
        page.prompt = prompt
        if (!Overlays.showVeltoSheet(page, pinSheet, { size: "hug", maxWidth: 420 }))
            prompt.dismiss()
    }
    property ApprovalPrompt prompt: null
    Component { id: pinSheet; ApprovalSheet { prompt: page.prompt } }

    Flickable {
        anchors.fill: parent
        contentHeight: body.implicitHeight + 24
        boundsBehavior: Flickable.DragOverBounds
        Column {
            id: body
            width: parent.width
            spacing: 24
            NoticeBanner {
                objectName: "review-result"
                width: parent.width
                visible: page.review !== null && page.review.lastResult !== undefined
                tone: page.review !== null && page.review.lastPartial ? "warning" : "success"
                glyph: "checkmark.circle"
                text: visible ? page.review.lastResult.summary : ""
            }
            NoticeBanner {
                objectName: "review-offline"
                width: parent.width
                visible: page.review !== null && page.review.connectionNote !== ""
                tone: "info"
                glyph: "wifi.slash"
                text: visible ? page.review.connectionNote : ""
            }
            VeltoCard {
                objectName: "review-list"
                width: parent.width
                visible: page.hasActs
                flush: true
                Repeater {
                    model: page.review !== null ? page.review.actions : []
                    VeltoListRow {
                        required property var modelData
                        required property int index
                        objectName: "review-act-" + modelData.id
                        width: parent.width
                        variant: "pick"
                        title: modelData.what
                        subtitle: Texts.revision >= 0 && page.review.count >= 0 ? page.review.meta(index) : ""
                        glyph: modelData.kind === "refused" ? "alertTriangle" : "alertCircle"
                        selected: page.review.chosen.length >= 0 && page.review.isChosen(modelData.id)
                        tappable: true
                        showChevron: false
                        onTapped: page.review.toggle(modelData.id)
                    }
                }
            }
            EmptyState {
                objectName: "review-cleared"
                width: parent.width
                visible: !page.hasActs
                glyph: "checkCircle"
                title: Texts.revision >= 0 ? Texts.tr("review.cleared") : ""
            }
            Column {
                objectName: "review-reasons"
                width: parent.width
                visible: page.hasActs
                spacing: 4
                Repeater {
                    model: page.review !== null ? page.review.actions : []
                    Text {
                        required property var modelData
                        width: parent.width
                        wrapMode: Text.Wrap
                        text: modelData.what + " \u2014 " + modelData.why
                        font: VeltoType.bodySm
                        color: Theme.textMuted
                    }
                }
            }
            VeltoButton {
                objectName: "review-authorize"
                width: parent.width
                visible: page.hasActs
                glyph: "lock"
                label: Texts.revision >= 0 ? Texts.tr("review.clear") : ""
                enabled: page.review !== null && page.review.canAuthorize
                busy: page.review !== null && page.review.busy
                onClicked: page.signOff()
            }
        }
    }
}
