import QtQuick
import Velto.DesignSystem
import Velto.Floor

// The plan of the shown section: every table at its place, scaled to fit (never above 1.6, never a
// table under 44 on its short side), centred when smaller than the space; pinch or wheel zooms up
// to 3x and the plan pans. A dot grid every 50 plan units while the dots stand 8 or more apart.
// While the zoom moves (a pinch, wheel steps) the plan laid out at the last rested zoom is scaled as
// one layer, so no table draws itself again at each step. Once the pinch ends, or the zoom has
// rested for `settleDelay` ms, every table stands at its place at the new zoom at once (each still
// drawn at the size it was laid out at, scaled to the new one) and the tables are laid out at the
// new zoom a few a frame, those in view first: no one frame lays out the whole plan. Only the tables
// near the view are drawn (the rest stand out of the scene), and only the grid's tiles in view made.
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
    // The grid's tiles, and the part of the plan's layer in view.
    readonly property int gridTile: 256
    // The largest zoom a pinch or the wheel reaches.
    readonly property real maxZoom: 3
    readonly property real viewLeft: (contentX - plan.x) / layerScale
    readonly property real viewRight: (contentX + width - plan.x) / layerScale
    readonly property real viewTop: (contentY - plan.y) / layerScale
    readonly property real viewBottom: (contentY + height - plan.y) / layerScale
    // The part of the plan whose tables are drawn, in plan units: the view and a band around it,
    // moved `bandStep` at a time, so a pan re-checks the tables once every few frames and a zoom's
    // end (which moves nothing on screen) not at all.
    readonly property real bandStep: 128
    readonly property rect band: {
        const s = layoutScale
        const left = (viewLeft - layoutOffsetX) / s, right = (viewRight - layoutOffsetX) / s
        const top = (viewTop - layoutOffsetY) / s, bottom = (viewBottom - layoutOffsetY) / s
        const x0 = (Math.floor(left / bandStep) - 1) * bandStep, y0 = (Math.floor(top / bandStep) - 1) * bandStep
        return Qt.rect(x0, y0, (Math.ceil(right / bandStep) + 1) * bandStep - x0, (Math.ceil(bottom / bandStep) + 1) * bandStep - y0)
    }
    contentWidth: Math.max(width, drawnWidth)
    contentHeight: Math.max(height, drawnHeight)
    clip: true
    boundsBehavior: Flickable.StopAtBounds

    // How many tables are laid out again in one frame after a zoom settles.
    property int relayoutBatch: 3
    // The tables still drawn at an earlier zoom's layout.
    property int relayoutPending: 0

    function fit() { zoom = 1; contentX = 0; contentY = 0; settleZoom() }
    // Places the tables at the zoom shown now, and lays them out at it: the first batch in this
    // frame, the rest in the frames after.
    function settleZoom() {
        settle.stop()
        if (layoutZoom === zoom)
            return
        // Every table not yet laid out at the new zoom, with its middle and half size in plan
        // units, read once here: a frame of the relayout orders plain numbers, not the tables.
        const queue = []
        for (let i = 0; i < tables.count; ++i) {
            const glyph = tables.itemAt(i)
            if (!glyph)
                continue
            if (!glyph.held) {
                glyph.laidScale = glyph.laidScale  // kept, not bound, until its turn
                glyph.held = true
            }
            const w = glyph.planWidth / 2, h = glyph.planHeight / 2
            queue.push({ glyph: glyph, x: glyph.planX + w, y: glyph.planY + h, w: w, h: h, d: 0 })
        }
        relayoutQueue = queue
        layoutZoom = zoom
        relayoutStep()
    }
    // The held tables in the order they are laid out again.
    property var relayoutQueue: []
    // Lays out the next batch of held tables: those in view (nearest its middle first), then the
    // rest, nearest first.
    function relayoutStep() {
        const s = layoutScale
        const halfW = width / 2 / s, halfH = height / 2 / s
        const midX = (contentX + width / 2 - plan.x - layoutOffsetX) / s
        const midY = (contentY + height / 2 - plan.y - layoutOffsetY) / s
        const queue = relayoutQueue.filter(e => e.glyph && e.glyph.held)
        for (const e of queue) {
            const dx = Math.abs(e.x - midX), dy = Math.abs(e.y - midY)
            // Out of view: after every table in view.
            e.d = dx + dy + (dx <= halfW + e.w && dy <= halfH + e.h ? 0 : 1e9)
        }
        queue.sort((a, b) => a.d - b.d)
        for (const e of queue.splice(0, relayoutBatch)) {
            e.glyph.laidScale = Qt.binding(() => canvas.layoutScale)
            e.glyph.held = false
        }
        relayoutQueue = queue
        relayoutPending = queue.length
    }
    onZoomChanged: if (!pinch.active) settle.restart()
    VeltoTimer { id: settle; duration: canvas.settleDelay; onFired: canvas.settleZoom() }
    // One batch a frame while tables are held and the zoom rests.
    FrameAnimation {
        running: canvas.relayoutPending > 0 && !canvas.zooming
        onTriggered: canvas.relayoutStep()
    }

    // The dot grid in tiles, only those in view made, under the plan at the zoom shown: while the
    // zoom moves its tiles draw their dots again at the new step, which costs less than scaling
    // the tiles with the plan, and keeps the dots their size; at rest it stands where the plan's
    // layer does. A new zoom repaints what is seen, never an image of the whole plan.
    FloorGridLayer {
        objectName: "floor-grid"
        width: canvas.contentWidth
        height: canvas.contentHeight
        tileSize: canvas.gridTile
        view: Qt.rect(canvas.contentX, canvas.contentY, canvas.width, canvas.height)
        step: 50 * canvas.scale_
        originX: canvas.offsetX
        originY: canvas.offsetY
        color: Theme.border
        moving: canvas.zooming
    }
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
        Repeater {
            id: tables
            model: canvas.floor ? canvas.floor.plan : null
            // Placed at the plan's layout scale; laid out at `laidScale` (the same, once laid out
            // after a zoom) and scaled from it to the place's size, then turned about its middle.
            delegate: TableGlyph {
                required property real planX
                required property real planY
                required property real turn
                property real laidScale: canvas.layoutScale
                // Kept at an earlier zoom's layout until the canvas lays it out again.
                property bool held: false
                x: canvas.layoutOffsetX + planX * canvas.layoutScale
                y: canvas.layoutOffsetY + planY * canvas.layoutScale
                width: planWidth * laidScale
                height: planHeight * laidScale
                transformOrigin: Item.TopLeft
                scale: canvas.layoutScale / laidScale
                transform: Rotation {
                    origin.x: width / 2
                    origin.y: height / 2
                    angle: turn
                }
                scale_: laidScale
                drawn: planX <= canvas.band.right && planX + planWidth >= canvas.band.left
                       && planY <= canvas.band.bottom && planY + planHeight >= canvas.band.top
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
        onActiveScaleChanged: if (active) canvas.zoom = Math.max(1, Math.min(canvas.maxZoom, startZoom * activeScale))
    }
    WheelHandler {
        acceptedModifiers: Qt.ControlModifier
        onWheel: (event) => canvas.zoom = Math.max(1, Math.min(canvas.maxZoom, canvas.zoom * (event.angleDelta.y > 0 ? 1.1 : 1 / 1.1)))
    }
    // Over the view's corner, not in the plan's content: it stays in sight however the plan pans.
    VeltoButton {
        objectName: "floor-fit"
        parent: canvas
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
