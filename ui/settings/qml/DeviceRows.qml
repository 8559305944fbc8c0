import QtQuick
import Velto.DesignSystem
import Velto.Settings

// The rows of this device: metrics (with the right to see them), printer, device, diagnostics
// (with the issue count) and legal on the settings screen; printer, diagnostics and legal on a
// waiter's own page (`me`).
VeltoCard {
    id: root
    property SettingsNotifier settings: null
    property bool me: false
    property bool canMetrics: false
    signal openMetrics()
    signal openPrinter()
    signal openDevice()
    signal openDiagnostics()
    signal openLegal()
    flush: true

    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    readonly property var config: settings ? settings.config : ({})
    readonly property var figures: settings ? settings.figures : ({})
    readonly property string printerSummary: {
        if (!settings || !settings.printerBound)
            return t("settings.printer_none")
        return [config.printerBrand === "star" ? t("settings.printer_star") : t("settings.printer_epson"),
                config.printerTransport === "bluetooth" ? t("settings.printer_bluetooth") : t("settings.printer_lan"),
                settings.paperDots === 384 ? t("settings.printer_paper_58") : t("settings.printer_paper_80")].join(" \u00B7 ")
    }
    readonly property string deviceDetail: [figures.deviceCode ?? "", config.branchName ?? ""].filter(p => p !== "").join(" \u00B7 ")
    readonly property int issues: settings ? settings.diagnostics.length + (settings.hasFloor ? 0 : 1) : 0

    VeltoListRow {
        objectName: "row-metrics"
        visible: !root.me && root.canMetrics
        width: parent.width
        glyph: "list"
        title: root.t("metrics.title")
        tappable: true
        onTapped: root.openMetrics()
    }
    VeltoHairline { visible: !root.me && root.canMetrics; width: parent.width; subtle: true }
    VeltoListRow {
        objectName: "row-printer"
        width: parent.width
        glyph: "printer"
        title: root.t("settings.printer")
        subtitle: root.printerSummary
        tappable: true
        onTapped: root.openPrinter()
    }
    VeltoHairline { visible: !root.me; width: parent.width; subtle: true }
    VeltoListRow {
        objectName: "row-device"
        visible: !root.me
        width: parent.width
        glyph: "tag"
        title: root.t("settings.device")
        subtitle: root.deviceDetail
        tappable: true
        onTapped: root.openDevice()
    }
    VeltoHairline { width: parent.width; subtle: true }
    VeltoListRow {
        objectName: "row-diagnostics"
        width: parent.width
        glyph: "alertCircle"
        title: root.t("settings.diagnostics")
        subtitle: VeltoFormat.ltr("v" + (root.figures.version ?? "") + " \u00B7 " + (root.figures.serverHost ?? "\u2014"))
        tappable: true
        onTapped: root.openDiagnostics()
        trailing: !root.me && root.issues > 0 ? issueTag : null
        Component { id: issueTag; VeltoTag { objectName: "diagnostics-tag"; tone: "warning"; label: String(root.issues) } }
    }
    VeltoHairline { width: parent.width; subtle: true }
    VeltoListRow {
        objectName: "row-legal"
        width: parent.width
        glyph: "note"
        title: root.t("settings.legal")
        tappable: true
        onTapped: root.openLegal()
    }
}
