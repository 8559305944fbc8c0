import QtQuick
import Velto.DesignSystem

// How far the queued commands have reached the cloud: synced (online mark), queued (syncing mark,
// the count, an up arrow), offline (`warning`, no-wifi glyph) or stuck (`danger`, x glyph).
Item {
    id: root
    property string outboxState: "synced"   // synced, queued, offline, stuck
    property string label
    property int count: 0
    signal tapped()
    readonly property bool alarm: outboxState === "offline" || outboxState === "stuck"
    readonly property color ink: outboxState === "synced" ? Theme.onChromeMuted : "#ffffff"
    readonly property color fill: outboxState === "offline" ? Theme.warning : outboxState === "stuck" ? Theme.danger : Theme.chromeFill
    implicitHeight: 32
    implicitWidth: row.implicitWidth + 24
    Accessible.role: Accessible.Button
    Accessible.name: String(count) + " " + label
    Accessible.onPressAction: root.tapped()

    TactileScale {
        anchors.fill: parent
        pressedScale: 0.97
        haptic: true
        tappable: true
        onTapped: root.tapped()
        Rectangle {
            width: root.width
            height: root.height
            radius: height / 2
            color: root.fill
            Row {
                id: row
                anchors.centerIn: parent
                spacing: 8
                SyncGlyph {
                    objectName: "pill-sync"
                    visible: !root.alarm
                    anchors.verticalCenter: parent.verticalCenter
                    width: 18; height: 18
                    syncState: root.outboxState === "queued" ? "syncing" : "online"
                }
                VeltoGlyphIcon {
                    objectName: "pill-alarm"
                    visible: root.alarm
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: root.outboxState === "stuck" ? "xCircle" : "wifiOff"
                    size: 16; width: 16; height: 16
                    glyphColor: "#ffffff"
                }
                Text {
                    objectName: "pill-count"
                    visible: root.count >= 1
                    anchors.verticalCenter: parent.verticalCenter
                    text: String(root.count)
                    textFormat: Text.PlainText
                    font: VeltoType.with(VeltoType.num, 0, 700)
                    color: root.ink
                    LayoutMirroring.enabled: false
                }
                Text {
                    objectName: "pill-label"
                    anchors.verticalCenter: parent.verticalCenter
                    text: root.label
                    textFormat: Text.PlainText
                    font: VeltoType.with(VeltoType.bodySm, 0, 700)
                    color: root.ink
                }
                VeltoGlyphIcon {
                    objectName: "pill-arrow"
                    visible: root.outboxState === "queued"
                    anchors.verticalCenter: parent.verticalCenter
                    glyph: "arrowUp"
                    size: 14; width: 14; height: 14
                    glyphColor: Theme.onChromeMuted
                }
            }
        }
    }
}
