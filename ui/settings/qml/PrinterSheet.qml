import QtQuick
import Velto.DesignSystem
import Velto.Settings

// The printer sheet: how this terminal reaches its receipt printer (network host and port, or a
// paired Bluetooth device), its make, paper and receipt footers, and a test print. It holds no
// setting of its own: every control writes through the settings notifier, which re-reads the
// core's configuration. The address field is taken from the core once, when the sheet opens.
SheetFrame {
    id: root
    objectName: "printer-sheet"
    title: Texts.revision >= 0 ? Texts.tr("settings.printer") : ""
    readonly property var config: settings ? settings.config : ({})
    readonly property bool bluetooth: config.printerTransport === "bluetooth"
    readonly property bool btListed: {
        if (!settings)
            return false
        for (const d of settings.pairedDevices)
            if (d.address === config.printerBtAddress)
                return true
        return false
    }
    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    property string openedWith: ""
    Component.onCompleted: openedWith = settings ? settings.printerAddress : ""

    Choice {
        objectName: "printer-transport"
        width: parent.width
        label: root.t("settings.printer_transport")
        items: [{ value: "lan", label: root.t("settings.printer_lan"), glyph: "wifi" },
                { value: "bluetooth", label: root.t("settings.printer_bluetooth") }]
        value: root.bluetooth ? "bluetooth" : "lan"
        onPicked: (v) => root.settings.setTransport(v)
    }
    VeltoField {
        id: host
        objectName: "printer-host"
        visible: !root.bluetooth
        width: parent.width
        kind: "url"
        glyph: "printer"
        hint: root.t("settings.printer_hint")
        text: root.openedWith
        onEdited: (text) => root.settings.persistPrinter(text)
    }
    Column {
        objectName: "printer-bluetooth"
        visible: root.bluetooth
        width: parent.width
        spacing: 12
        VeltoButton {
            objectName: "printer-scan"
            label: root.t("settings.printer_bt_scan")
            variant: "secondary"
            size: "compact"
            glyph: "refresh"
            busy: root.settings ? root.settings.scanningBt : false
            onClicked: root.settings.loadPairedDevices()
        }
        Text {
            objectName: "printer-bt-none"
            visible: root.settings && root.settings.pairedDevices.length === 0 && !root.settings.scanningBt
                     && !root.config.printerBtAddress
            width: parent.width
            text: root.t("settings.printer_bt_none")
            wrapMode: Text.Wrap
            font: VeltoType.bodySm
            color: Theme.textSecondary
        }
        VeltoCard {
            visible: root.settings && root.settings.pairedDevices.length > 0
            width: parent.width
            flush: true
            Repeater {
                model: root.settings ? root.settings.pairedDevices : []
                delegate: Column {
                    required property var modelData
                    required property int index
                    width: parent ? parent.width : 0
                    VeltoHairline { visible: index > 0; width: parent.width; subtle: true }
                    VeltoListRow {
                        objectName: "printer-device-" + index
                        width: parent.width
                        variant: "pick"
                        title: modelData.name
                        selected: modelData.address === root.config.printerBtAddress
                        tappable: true
                        onTapped: root.settings.selectBtDevice(modelData.name, modelData.address)
                    }
                }
            }
        }
        VeltoSummaryLine {
            objectName: "printer-bt-configured"
            visible: !!root.config.printerBtAddress && !root.btListed
            width: parent.width
            label: root.t("settings.printer_bluetooth")
            value: root.config.printerBtName ? root.config.printerBtName : (root.config.printerBtAddress ?? "")
        }
    }
    Choice {
        objectName: "printer-paper"
        width: parent.width
        label: root.t("settings.printer_paper")
        items: [{ value: 384, label: root.t("settings.printer_paper_58") },
                { value: 576, label: root.t("settings.printer_paper_80") }]
        value: root.settings ? root.settings.paperDots : 576
        onPicked: (v) => root.settings.setPaperDots(v)
    }
    Choice {
        objectName: "printer-brand"
        width: parent.width
        label: root.t("settings.printer_brand")
        items: [{ value: "epson", label: root.t("settings.printer_epson") },
                { value: "star", label: root.t("settings.printer_star") }]
        value: root.settings ? root.settings.brand : "epson"
        onPicked: (v) => root.settings.persistPrinter(host.text, v)
    }
    Choice {
        objectName: "printer-stub"
        width: parent.width
        label: root.t("settings.printer_velto_stub")
        items: [{ value: true, label: root.t("toggle.on") }, { value: false, label: root.t("toggle.off") }]
        value: !!root.config.showReceiptStub
        onPicked: (v) => root.settings.setReceiptStub(v)
    }
    Choice {
        objectName: "printer-get-app"
        visible: !!root.config.showReceiptStub
        width: parent.width
        label: root.t("settings.printer_get_velto")
        items: [{ value: true, label: root.t("toggle.on") }, { value: false, label: root.t("toggle.off") }]
        value: !!root.config.showReceiptGetVelto
        onPicked: (v) => root.settings.setReceiptGetVelto(v)
    }
    VeltoButton {
        objectName: "printer-test"
        label: root.t("settings.printer_test")
        variant: "secondary"
        glyph: "printer"
        busy: root.settings ? root.settings.printState === "printing" : false
        onClicked: root.settings.testPrint()
    }
    Text {
        objectName: "printer-status"
        readonly property string state: root.settings ? root.settings.printState : "idle"
        visible: state !== "idle"
        width: parent.width
        wrapMode: Text.Wrap
        font: VeltoType.bodySm
        text: state === "printing" ? root.t("receipt.printing") : state === "printed" ? root.t("receipt.printed")
            : state === "failed" ? root.t("receipt.print_failed") : state === "noPrinter" ? root.t("receipt.no_printer") : ""
        color: state === "printed" ? Theme.tones.success : state === "failed" ? Theme.tones.danger
            : state === "noPrinter" ? Theme.tones.warning : Theme.textSecondary
    }
}
