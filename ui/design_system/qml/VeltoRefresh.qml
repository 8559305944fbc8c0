import QtQuick
import Velto.DesignSystem

// Pull to refresh around a scrollable: pulling it past its top by 64 and letting go runs `action`
// (a function; when it returns a promise the indicator stays until it settles). The indicator is a
// `primary` spinner on a `surface` disc. Only the child's own scrollable starts a refresh, or with
// `verticalOnly` any vertical scrollable inside it.
Item {
    id: root
    default property alias content: holder.data
    property var action: null
    property bool verticalOnly: false
    property bool refreshing: false
    // The scrollable to watch when the content names it (e.g. a table's `scroller`); none: the
    // first one found as above.
    property Flickable scrollable: null
    readonly property real threshold: 64
    readonly property Flickable flickable: scrollable ? scrollable : findFlickable(holder, 0)
    readonly property real pull: flickable ? Math.max(0, -flickable.verticalOvershoot) : 0

    function findFlickable(item, depth) {
        for (let i = 0; i < item.children.length; ++i) {
            const c = item.children[i]
            if (c instanceof Flickable && (depth > 0 || !verticalOnly || c.flickableDirection !== Flickable.HorizontalFlick)) {
                if (!verticalOnly || c.flickableDirection !== Flickable.HorizontalFlick)
                    return c
            }
            if (verticalOnly) {
                const found = findFlickable(c, depth + 1)
                if (found)
                    return found
            }
        }
        return null
    }
    function run() {
        if (refreshing || !action)
            return
        refreshing = true
        const r = action()
        if (r && typeof r.then === "function")
            r.then(() => root.refreshing = false, () => root.refreshing = false)
        else
            refreshing = false
    }

    Item { id: holder; anchors.fill: parent }
    Connections {
        target: root.flickable
        function onDraggingChanged() {
            if (!root.flickable.dragging && root.pull >= root.threshold)
                root.run()
        }
    }
    Rectangle {
        objectName: "refresh-indicator"
        visible: root.refreshing || root.pull > 0
        width: 40; height: 40; radius: 20
        x: (root.width - width) / 2
        y: root.refreshing ? 24 : Math.min(root.pull, root.threshold) - height / 2
        color: Theme.surface
        border.width: 1
        border.color: Theme.hairline
        VeltoSpinner {
            anchors.centerIn: parent
            size: 20
            color: Theme.primary
            rotation: root.refreshing ? 0 : 360 * Math.min(1, root.pull / root.threshold)
        }
    }
}
