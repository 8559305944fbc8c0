import QtQuick
import Velto.DesignSystem

// The person's till still open on another device: which device and since when, and (when they may)
// the force close, asked once more before `forceClose` is given the reason.
VeltoCard {
    id: panel
    property var elsewhere: undefined
    property bool canForceClose: false
    property bool busy: false
    // Whatever turns an RFC 3339 time into its shown text.
    property var stamp: null
    signal forceClose(string reason)
    spacing: 12
    function tr(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    readonly property bool has: elsewhere !== undefined && elsewhere !== null
    readonly property string label: has && elsewhere.deviceLabel ? elsewhere.deviceLabel : ""
    readonly property string code: has && elsewhere.deviceCode ? elsewhere.deviceCode : ""
    // The device's label, else its code, else "Device"; the code follows a label it differs from.
    readonly property string deviceName: (label !== "" ? VeltoFormat.isolate(label) : code !== "" ? VeltoFormat.isolate(code) : tr("till.z_device"))
        + (label !== "" && code !== "" ? " \u00B7 " + VeltoFormat.ltr(code) : "")

    function askForceClose() {
        const answer = Overlays.showVeltoConfirm(panel, tr("common.cancel"), tr("till.force_close_elsewhere"),
                                                 tr("till.force_close_elsewhere"), tr("till.open_elsewhere_title"))
        if (answer)
            answer.answered.connect(ok => { if (ok === true) panel.forceClose(Texts.tr("till.open_elsewhere_title")) })
        return answer
    }

    Row {
        spacing: 12
        VeltoIcon {
            id: icon
            size: 22
            name: "exclamationmark.triangle"
            color: Theme.tones.warning
        }
        Column {
            width: parent.width - icon.width - parent.spacing
            spacing: 4
            Text {
                objectName: "till-elsewhere-title"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font: VeltoType.title
                color: Theme.text
                text: panel.tr("till.open_elsewhere_title")
            }
            Text {
                objectName: "till-elsewhere-body"
                width: parent.width
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font: VeltoType.body
                color: Theme.text
                text: panel.tr("till.open_elsewhere_body").replace("{device}", panel.deviceName)
            }
            Text {
                objectName: "till-elsewhere-since"
                width: parent.width
                visible: panel.has && (panel.elsewhere.openedAt ?? "") !== ""
                wrapMode: Text.Wrap
                textFormat: Text.PlainText
                horizontalAlignment: Text.AlignLeft
                font: VeltoType.bodySm
                color: Theme.textMuted
                text: visible ? panel.tr("till.open_since") + " "
                                + VeltoFormat.isolate(panel.stamp ? panel.stamp(panel.elsewhere.openedAt) : panel.elsewhere.openedAt) : ""
            }
        }
    }
    VeltoButton {
        objectName: "open-till-force-close"
        visible: panel.canForceClose
        variant: "danger"
        glyph: "lock"
        busy: panel.busy
        label: panel.tr("till.force_close_elsewhere")
        onClicked: panel.askForceClose()
    }
}
