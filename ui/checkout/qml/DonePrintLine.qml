import QtQuick
import Velto.DesignSystem

// The receipt's print line of the done card and page: printing, printed, failed or no printer;
// nothing while idle or without a receipt. Bold, one line, cut with an ellipsis. With no printer
// and a way to the printer settings (`printerSettings`, a function), the line is that way.
Row {
    id: line
    required property string state
    property bool hasReceipt: true
    property var printerSettings: null
    readonly property bool leadsToSettings: state === "noPrinter" && typeof printerSettings === "function"
    // The room the line may take; the text is cut to fit it.
    property real maxWidth: 10000
    readonly property int rev: Texts.revision
    readonly property string key: state === "printing" ? "receipt.printing"
                                : state === "printed" ? "charge.printed"
                                : state === "failed" ? "receipt.print_failed"
                                : state === "noPrinter" ? "charge.not_printed" : ""
    readonly property color tone: state === "printed" ? Theme.success
                                : state === "failed" ? Theme.danger
                                : state === "noPrinter" ? Theme.warning : Theme.textMuted
    visible: hasReceipt && key !== ""
    spacing: 6
    height: 20
    scale: settingsTap.pressed ? 0.97 : 1
    Accessible.role: leadsToSettings ? Accessible.Button : Accessible.StaticText
    Accessible.name: key !== "" ? Texts.tr(key) : ""
    TapHandler {
        id: settingsTap
        objectName: "done-printer-settings"
        enabled: line.leadsToSettings
        onTapped: line.printerSettings()
    }
    VeltoIcon {
        anchors.verticalCenter: parent.verticalCenter
        name: line.state === "failed" ? "exclamationmark.triangle" : "printer"
        size: 16
        color: line.tone
    }
    Text {
        objectName: "done-print"
        anchors.verticalCenter: parent.verticalCenter
        width: Math.min(implicitWidth, Math.max(0, line.maxWidth - 44))
        elide: Text.ElideRight
        text: line.rev >= 0 && line.key !== "" ? Texts.tr(line.key) : ""
        font.family: VeltoType.bodySm.family
        font.pixelSize: VeltoType.bodySm.pixelSize
        font.weight: Font.DemiBold
        color: line.tone
    }
    // A chevron only where the line is a way to the printer settings; the glyph turns toward the
    // end side with the language by itself.
    VeltoIcon {
        visible: line.leadsToSettings
        anchors.verticalCenter: parent.verticalCenter
        name: "chevron.forward"
        size: 14
        color: line.tone
    }
}
