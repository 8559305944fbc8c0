import QtQuick
import Velto.DesignSystem
import Velto.Settings
import Velto.Frame

// The diagnostics sheet: version, server, environment, clock, the live stream, the LAN and the
// unsent outbox; the screen orientation of the terminal; the newest 15 warnings of the core's log.
SheetFrame {
    id: root
    objectName: "diagnostics-sheet"
    title: Texts.revision >= 0 ? Texts.tr("settings.diagnostics") : ""
    function t(key) { return Texts.revision >= 0 ? Texts.tr(key) : "" }
    function counted(key, count) { return Texts.revision >= 0 ? Texts.counted(key, count) : "" }
    readonly property var figures: settings ? settings.figures : ({})
    readonly property int skew: Math.abs(figures.clockSkew ?? 0)
    readonly property var warnings: settings ? settings.diagnostics.slice(0, 15) : []
    readonly property bool lanActive: figures.lanActive === true

    // The figures are the core's as the sheet opens (the notifier reads them again whenever it
    // changes and whenever the live stream comes or goes).
    Component.onCompleted: if (settings) settings.refreshFigures()

    NoticeBanner {
        objectName: "diagnostics-no-floor"
        width: parent.width
        visible: root.settings !== null && !root.settings.hasFloor
        tone: "warning"
        glyph: "table"
        text: root.t("settings.no_floor_hint")
    }
    VeltoCard {
        width: parent.width
        spacing: 8
        StatusLine { width: parent.width; figure: true; label: root.t("settings.version"); value: VeltoFormat.ltr(root.figures.version ?? "") }
        StatusLine { objectName: "diagnostics-server"; width: parent.width; figure: true; label: root.t("settings.server"); value: VeltoFormat.ltr(root.figures.server ?? "\u2014") }
        StatusLine { width: parent.width; figure: true; label: root.t("settings.environment"); value: VeltoFormat.ltr(root.figures.environment ?? "") }
        StatusLine {
            objectName: "diagnostics-clock"
            width: parent.width
            label: root.t("settings.clock")
            tone: root.skew >= 5 ? "warning" : ""
            // Counts with their words are isolated as a whole, so that they read in the screen's
            // direction.
            value: root.skew === 0 ? root.t("settings.clock_ok")
                                   : VeltoFormat.isolate(root.counted("settings.minutes_off", root.skew))
        }
        StatusLine {
            objectName: "diagnostics-realtime"
            width: parent.width
            label: root.t("settings.realtime")
            tone: root.figures.realtime ? "success" : ""
            value: root.figures.realtime ? root.t("settings.realtime_on") : root.t("settings.realtime_off")
        }
        StatusLine {
            objectName: "diagnostics-lan"
            width: parent.width
            label: root.t("settings.lan")
            tone: root.lanActive ? "success" : ""
            value: root.lanActive ? VeltoFormat.isolate(root.counted("settings.lan_peers", root.figures.lanPeers ?? 0))
                                  : root.t("settings.lan_offline")
        }
        StatusLine {
            objectName: "diagnostics-routing"
            readonly property var mode: root.settings ? root.settings.kitchenRouting : undefined
            visible: mode !== undefined
            width: parent.width
            label: root.t("settings.kitchen_routing")
            value: mode !== undefined ? root.t("settings.routing_" + mode) : ""
            muted: mode === "off"
        }
        StatusLine {
            objectName: "diagnostics-outbox"
            width: parent.width
            figure: true
            label: root.t("settings.pending")
            value: VeltoFormat.ltr(String(root.settings ? root.settings.pendingOutbox : 0))
        }
    }

    // The screen's orientation: the choice, the flip while landscape is in force, the size from
    // which the tablet layout applies.
    VeltoCard {
        objectName: "diagnostics-orientation-card"
        width: parent.width
        spacing: 12
        Text {
            width: parent.width
            text: root.t("settings.orientation")
            textFormat: Text.PlainText
            font: VeltoType.body
            color: Theme.textSecondary
        }
        VeltoSegmented {
            objectName: "diagnostics-orientation"
            width: parent.width
            items: [{ value: "device", label: root.t("settings.orientation_follow") },
                    { value: "portrait", label: root.t("settings.orientation_portrait") },
                    { value: "landscape", label: root.t("settings.orientation_landscape") }]
            value: OrientationController.mode
            onPicked: (v) => OrientationController.setMode(v)
        }
        Row {
            objectName: "diagnostics-flip-row"
            width: parent.width
            spacing: 8
            visible: OrientationController.landscapeSituation
            Text {
                width: parent.width - flip.width - parent.spacing
                anchors.verticalCenter: parent.verticalCenter
                wrapMode: Text.Wrap
                text: root.t("settings.flip_screen_hint")
                font: VeltoType.body
                color: Theme.textSecondary
            }
            VeltoButton {
                id: flip
                objectName: "diagnostics-flip"
                size: "compact"
                variant: "secondary"
                glyph: "refresh"
                label: root.t("settings.flip_screen")
                onClicked: OrientationController.flip()
            }
        }
        Row {
            width: parent.width
            spacing: 8
            Text {
                width: parent.width - minus.width - box.width - plus.width - 3 * parent.spacing
                text: root.t("settings.tablet_threshold")
                textFormat: Text.PlainText
                wrapMode: Text.Wrap
                anchors.verticalCenter: parent.verticalCenter
                font: VeltoType.body
                color: Theme.text
            }
            VeltoButton {
                id: minus
                objectName: "threshold-minus"
                size: "compact"
                variant: "secondary"
                glyph: "minus"
                enabled: OrientationController.tabletThresholdInches > 5.0
                onClicked: OrientationController.setTabletThresholdInches(Math.max(5.0, OrientationController.tabletThresholdInches - 0.5))
            }
            Item {
                id: box
                objectName: "threshold-box"
                width: 56
                height: 40
                Text {
                    objectName: "threshold-value"
                    anchors.centerIn: parent
                    text: VeltoFormat.ltr(OrientationController.tabletThresholdInches.toFixed(1) + "\"")
                    font: VeltoType.num
                    color: Theme.text
                }
            }
            VeltoButton {
                id: plus
                objectName: "threshold-plus"
                size: "compact"
                variant: "secondary"
                glyph: "plus"
                enabled: OrientationController.tabletThresholdInches < 10.0
                onClicked: OrientationController.setTabletThresholdInches(Math.min(10.0, OrientationController.tabletThresholdInches + 0.5))
            }
        }
    }

    Column {
        visible: root.warnings.length > 0
        width: parent.width
        spacing: 8
        VeltoSectionHeader {
            objectName: "diagnostics-warnings-header"
            width: parent.width
            title: root.t("settings.recent_warnings")
            action: Component {
                VeltoButton { objectName: "diagnostics-clear"; size: "compact"; variant: "ghost"; glyph: "trash"; label: root.t("settings.clear"); onClicked: root.settings.clearDiagnostics() }
            }
        }
        VeltoCard {
            width: parent.width
            spacing: 8
            Repeater {
                objectName: "diagnostics-warnings"
                model: root.warnings
                delegate: Column {
                    required property var modelData
                    width: parent ? parent.width : 0
                    Text {
                        width: parent.width
                        text: modelData.message
                        textFormat: Text.PlainText
                        wrapMode: Text.Wrap
                        font: VeltoType.bodySm
                        color: modelData.level === "error" ? Theme.tones.danger : Theme.tones.warning
                    }
                    Text {
                        width: parent.width
                        visible: text !== ""
                        // The core's stamp as the core words it for screens.
                        text: modelData.at ? VeltoFormat.ltr(root.settings ? root.settings.formatStamp(modelData.at) : modelData.at) : ""
                        textFormat: Text.PlainText
                        horizontalAlignment: Text.AlignLeft
                        font: VeltoType.num
                        color: Theme.textMuted
                    }
                }
            }
        }
    }

    // One status line: the label at the leading side, the value at the trailing side in the
    // figure style for numbers, addresses and names (`figure`), else in the body's, heavier; a long
    // value wraps rather than squeezing its label.
    component StatusLine: Item {
        id: line
        property string label
        property string value
        property string tone
        property bool muted: false
        property bool figure: false
        readonly property color valueColor: muted ? Theme.textMuted
                                                  : tone !== "" ? Theme.tones[tone] ?? Theme.tones.neutral : Theme.text
        implicitHeight: Math.max(36, labelText.implicitHeight, valueText.implicitHeight + 8)
        Text {
            id: labelText
            anchors.left: parent.left
            anchors.verticalCenter: parent.verticalCenter
            width: parent.width - valueText.width - 16
            text: line.label
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: VeltoType.body
            color: Theme.textSecondary
        }
        Text {
            id: valueText
            objectName: "status-value"
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, parent.width * 0.6)
            text: line.value
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            horizontalAlignment: Text.AlignRight
            font.family: line.figure ? VeltoType.money.family : VeltoType.body.family
            font.pixelSize: line.figure ? VeltoType.money.pixelSize : VeltoType.body.pixelSize
            font.weight: line.figure ? VeltoType.money.weight : Font.DemiBold
            color: line.valueColor
        }
    }
}
