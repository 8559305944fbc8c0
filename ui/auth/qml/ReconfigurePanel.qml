import QtQuick
import Velto.DesignSystem
import Velto.Auth

// Whether this terminal may be set up again from scratch, what blocks it, a push of pending data
// and the confirmed start, which closes the sheet and resets the device.
Column {
    id: panel
    objectName: "reconfigure-panel"
    property alias shared: reconf.shared
    Component.onCompleted: if (!reconf.shared) reconf.shared = AuthSheets.shared
    readonly property alias model: reconf

    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    function confirmAndStart() {
        const answer = Overlays.showVeltoConfirm(panel, t("common.cancel"), t("reconfigure.confirm"),
                                                 t("reconfigure.confirm_title"), t("reconfigure.confirm_body"))
        answer.answered.connect(yes => { if (yes === true) reconf.start() })
    }

    padding: 20
    spacing: 14

    ReconfigureNotifier {
        id: reconf
        onStarted: Overlays.close(panel, undefined)
    }

    Row {
        width: parent.width - 2 * panel.padding
        Text {
            width: parent.width - closeButton.width
            anchors.verticalCenter: parent.verticalCenter
            text: panel.t("reconfigure.title")
            font: VeltoType.h3
            color: Theme.text
            elide: Text.ElideRight
        }
        VeltoButton {
            id: closeButton
            objectName: "reconfigure-close"
            variant: "ghost"
            size: "tool"
            icon: "xmark"
            hint: panel.t("common.close")
            onClicked: Overlays.close(panel, undefined)
        }
    }
    Text {
        width: parent.width - 2 * panel.padding
        text: panel.t("reconfigure.body")
        font: VeltoType.body
        color: Theme.textSecondary
        wrapMode: Text.WordWrap
    }
    NoticeBanner {
        objectName: "reconfigure-ready"
        visible: reconf.ready
        width: parent.width - 2 * panel.padding
        tone: "success"
        glyph: "checkmark.circle"
        text: panel.t("reconfigure.ready")
    }
    VeltoSectionHeader {
        visible: !reconf.ready
        width: parent.width - 2 * panel.padding
        title: panel.t("reconfigure.blocked_header")
    }
    Repeater {
        model: reconf.ready ? [] : reconf.blockers
        NoticeBanner {
            required property var modelData
            objectName: reconf.blockerKey(modelData)
            width: panel.width - 2 * panel.padding
            tone: reconf.blockerTone(modelData)
            glyph: reconf.blockerGlyph(modelData)
            text: modelData.text
        }
    }
    NoticeBanner {
        objectName: "reconfigure-error"
        visible: reconf.error !== undefined
        width: parent.width - 2 * panel.padding
        tone: "danger"
        glyph: "exclamationmark.circle"
        text: Texts.revision >= 0 && reconf.error !== undefined ? Texts.of(reconf.error) : ""
    }
    VeltoButton {
        objectName: "reconfigure-push"
        width: parent.width - 2 * panel.padding
        variant: "secondary"
        icon: "arrow.clockwise"
        label: reconf.pushing ? panel.t("reconfigure.pushing") : panel.t("reconfigure.push_now")
        busy: reconf.pushing
        enabled: !reconf.pushing && !reconf.busy
        onClicked: reconf.push()
    }
    VeltoButton {
        objectName: "reconfigure-confirm"
        width: parent.width - 2 * panel.padding
        variant: "danger"
        label: panel.t("reconfigure.confirm")
        busy: reconf.busy
        enabled: reconf.ready && !reconf.pushing && !reconf.busy
        onClicked: panel.confirmAndStart()
    }
}
