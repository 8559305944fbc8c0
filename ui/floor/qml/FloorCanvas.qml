import QtQuick
import Velto.DesignSystem
import Velto.Floor

// The plan of the shown section: every table at its place, scaled to fit (never above 1.6, never a
// table under 44 on its short side), centred when smaller than the space; pinch or wheel zooms up
// to 3x and the plan pans. A dot grid every 50 plan units while the dots stand 8 or more apart.
// While the zoom moves (a pinch, wheel steps) the plan laid out at the last rested zoom is scaled as
// one layer, so no table draws itself again at each step; once the pinch ends, or the zoom has
// rested for `settleDelay` ms, the tables are laid out once at the new zoom.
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
    // The zoom the tables are laid out at: the zoom once it rests.
    property real layoutZoom: 1
    property int settleDelay: 150
    readonly property bool zooming: layoutZoom !== zoom
    readonly property real fitScale: floor ? floor.planScale(width, height) + 0 * floor.planWidth * floor.planHeight : 1
    readonly property real scale_: fitScale * zoom
    readonly property real drawnWidth: floor ? floor.planWidth * scale_ : 0
    readonly property real drawnHeight: floor ? floor.planHeight * scale_ : 0
    readonly property real offsetX: Math.max(0, (width - drawnWidth) / 2)
    readonly property real offsetY: Math.max(0, (height - drawnHeight) / 2)
    // The same at the layout's zoom, and the layer's scale from it to the zoom shown.
    readonly property real layoutScale: fitScale * layoutZoom
    readonly property real layoutOffsetX: floor ? Math.max(0, (width - floor.planWidth * layoutScale) / 2) : 0
    readonly property real layoutOffsetY: floor ? Math.max(0, (height - floor.planHeight * layoutScale) / 2) : 0
    readonly property real layerScale: zoom / layoutZoom
    contentWidth: Math.max(width, drawnWidth)
    contentHeight: Math.max(height, drawnHeight)
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    function fit() { zoom = 1; contentX = 0; contentY = 0; settleZoom() }
    // Lays the tables out at the zoom shown now.
    function settleZoom() {
        settle.stop()
        layoutZoom = zoom
    }
    onZoomChanged: if (!pinch.active) settle.restart()
    VeltoTimer { id: settle; duration: canvas.settleDelay; onFired: canvas.settleZoom() }

    // Laid out at `layoutScale`, scaled by `layerScale` and placed so that every point of the plan
    // stands where the shown zoom puts it.
    Item {
        id: plan
        objectName: "floor-plan-layer"
        x: canvas.offsetX - canvas.layerScale * canvas.layoutOffsetX
        y: canvas.offsetY - canvas.layerScale * canvas.layoutOffsetY
        width: Math.max(canvas.width, canvas.floor ? canvas.floor.planWidth * canvas.layoutScale : 0)
        height: Math.max(canvas.height, canvas.floor ? canvas.floor.planHeight * canvas.layoutScale : 0)
        transform: Scale { xScale: canvas.layerScale; yScale: canvas.layerScale }
        FloorGrid {
            anchors.fill: parent
            step: 50 * canvas.layoutScale
            originX: canvas.layoutOffsetX
            originY: canvas.layoutOffsetY
            color: Theme.border
        }
        Repeater {
            model: canvas.floor ? canvas.floor.plan : null
            delegate: TableGlyph {
                required property real planX
                required property real planY
                required property real turn
                x: canvas.layoutOffsetX + planX * canvas.layoutScale
                y: canvas.layoutOffsetY + planY * canvas.layoutScale
                width: planWidth * canvas.layoutScale
                height: planHeight * canvas.layoutScale
                transformOrigin: Item.Center
                rotation: turn
                scale_: canvas.layoutScale
                seatsWord: canvas.seatsWord
                // The picker's tables it takes none of stand dimmed; a refused move target at 32 %.
                opacity: accepts ? 1 : (canvas.picking ? 0.4 : 0.32)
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
        id: pinch
        target: null
        property real startZoom: 1
        onActiveChanged: {
            if (active)
                startZoom = canvas.zoom
            else
                canvas.settleZoom()
        }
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
