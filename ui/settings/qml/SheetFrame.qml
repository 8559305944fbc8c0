import QtQuick
import Velto.DesignSystem
import Velto.Settings

// The frame of the printer, device, diagnostics and legal sheets: a header with the title and a
// close action, the danger banner of a failed settings write (a tap removes it), then the body in
// one scrolling column, 16 apart.
Item {
    id: root
    property string title
    property SettingsNotifier settings: null
    default property alias body: bodyColumn.data
    readonly property string writeErrorText: Texts.revision >= 0 && settings && settings.writeError !== undefined
        ? Texts.of(settings.writeError) : ""
    implicitWidth: 540
    implicitHeight: top.height + bodyColumn.implicitHeight + 40

    Column {
        id: top
        width: parent.width
        spacing: 12
        topPadding: 16
        VeltoHeader {
            x: 20
            width: parent.width - 40
            title: root.title
            actions: [
                VeltoHeaderAction {
                    objectName: "sheet-close"
                    glyph: "close"
                    label: Texts.revision >= 0 ? Texts.tr("common.close") : ""
                    onTapped: Overlays.close(root)
                }
            ]
        }
        NoticeBanner {
            objectName: "sheet-write-error"
            x: 20
            width: parent.width - 40
            visible: root.writeErrorText !== ""
            tone: "danger"
            glyph: "exclamationmark.triangle"
            text: root.writeErrorText
            tappable: true
            onTapped: root.settings.clearWriteError()
        }
    }
    Flickable {
        anchors.top: top.bottom
        anchors.topMargin: 12
        width: parent.width
        height: Math.max(0, root.height - top.height - 12)
        contentHeight: bodyColumn.implicitHeight + 24
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        Column {
            id: bodyColumn
            x: 20
            width: parent.width - 40
            spacing: 16
        }
    }
}
