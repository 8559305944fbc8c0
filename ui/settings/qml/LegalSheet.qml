import QtQuick
import Velto.DesignSystem
import Velto.Settings

// The legal sheet: the addresses of the privacy policy and the terms of service; a tap copies the
// full address (no toast).
SheetFrame {
    id: root
    objectName: "legal-sheet"
    title: Texts.revision >= 0 ? Texts.tr("settings.legal") : ""
    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    readonly property string host: settings ? settings.legalHost : "example.com"
    property string copied: ""
    implicitHeight: 320

    VeltoCard {
        width: parent.width
        flush: true
        Repeater {
            model: [{ key: "settings.legal_privacy", path: "/privacy-policy.html" },
                    { key: "settings.legal_terms", path: "/terms-of-service.html" }]
            delegate: Column {
                required property var modelData
                required property int index
                width: parent ? parent.width : 0
                readonly property string url: "https://" + root.host + modelData.path
                VeltoHairline { visible: index > 0; width: parent.width; subtle: true }
                VeltoListRow {
                    objectName: "legal-row-" + index
                    width: parent.width
                    glyph: "note"
                    title: root.t(modelData.key)
                    subtitle: VeltoFormat.ltr(root.host + modelData.path)
                    tappable: true
                    onTapped: {
                        root.copied = parent.url
                        if (root.settings)
                            root.settings.copyText(parent.url)
                    }
                }
            }
        }
    }
    Text {
        objectName: "legal-hint"
        width: parent.width
        wrapMode: Text.Wrap
        textFormat: Text.PlainText
        horizontalAlignment: Text.AlignLeft
        font: VeltoType.bodySm
        color: Theme.textMuted
        text: root.t("settings.legal_hint")
    }
}
