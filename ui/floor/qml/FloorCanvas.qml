import QtQuick
import Velto.DesignSystem
import Velto.Floor

// The plan of the shown section: every table at its place, scaled to fit (never above 1.6, never a
// table under 44 on its short side), centred when smaller than the space; pinch or wheel zooms up
// to 3x and the plan pans. A dot grid every 50 plan units while the dots stand 8 or more apart.
Flickable {
    id: canvas
    objectName: "floor-canvas"
    required property FloorController floor
    property string seatsWord
    property string fitLabel
    // The table picker's plan: only the tables its controller accepts take a tap, the rest stand dimmed.
    property bool picking: false
    signal tableTapped(string tableId)
    signal tablePicked(string tableId, string tableLabel)

    property real zoom: 1
    readonly property real fitScale: floor ? floor.planScale(width, height) + 0 * floor.planWidth * floor.planHeight : 1
    readonly property real scale_: fitScale * zoom
    readonly property real drawnWidth: floor ? floor.planWidth * scale_ : 0
    readonly property real drawnHeight: floor ? floor.planHeight * scale_ : 0
    readonly property real offsetX: Math.max(0, (width - drawnWidth) / 2)
    readonly property real offsetY: Math.max(0, (height - drawnHeight) / 2)
    contentWidth: Math.max(width, drawnWidth)
    contentHeight: Math.max(height, drawnHeight)
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    function fit() { zoom = 1; contentX = 0; contentY = 0 }

    Item {
        id: plan
        width: canvas.contentWidth
        height: canvas.contentHeight
        FloorGrid {
            anchors.fill: parent
            step: 50 * canvas.scale_
            originX: canvas.offsetX
            originY: canvas.offsetY
            color: Theme.border
        }
        Repeater {
            model: canvas.floor ? canvas.floor.plan : null
            delegate: TableGlyph {
                required property real planX
                required property real planY
                required property real turn
                x: canvas.offsetX + planX * canvas.scale_
                y: canvas.offsetY + planY * canvas.scale_
                width: planWidth * canvas.scale_
                height: planHeight * canvas.scale_
                transformOrigin: Item.Center
                rotation: turn
                scale_: canvas.scale_
                seatsWord: canvas.seatsWord
                opacity: accepts ? 1 : 0.4
                onTapped: {
                    if (!canvas.picking)
                        canvas.tableTapped(tableId)
                    else if (accepts)
                        canvas.tablePicked(tableId, label)
                }
            }
        }
    }
    PinchHandler {
        target: null
        property real startZoom: 1
        onActiveChanged: if (active) startZoom = canvas.zoom
        onActiveScaleChanged: if (active) canvas.zoom = Math.max(1, Math.min(3, startZoom * activeScale))
    }
    WheelHandler {
        acceptedModifiers: Qt.ControlModifier
        onWheel: (event) => canvas.zoom = Math.max(1, Math.min(3, canvas.zoom * (event.angleDelta.y > 0 ? 1.1 : 1 / 1.1)))
    }
    VeltoButton {
        objectName: "floor-fit"
        visible: canvas.zoom > 1
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.margins: 12
        variant: "secondary"
        size: "compact"
        glyph: "expand"
        label: canvas.fitLabel
        onClicked: canvas.fit()
    }
}
