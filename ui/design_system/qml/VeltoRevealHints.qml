import QtQuick
import QtQuick.Templates as T
import Velto.DesignSystem

// An area in which cut texts need no hold: while `active`, the full texts that the clipped texts
// inside it offer show together in one bubble above it, one a line, in the order the texts stand
// inside it (as they are laid out, whatever order they were made or cut in); the bubble hides once
// none is offered. (A dragged chip wears one, so that a chip showing
// only its number, or a name cut short, shows its whole name while it moves.)
Item {
    id: root
    readonly property bool veltoRevealHintsScope: true
    // Made with the area, before what it holds: the clipped texts look for an area only while one lives.
    readonly property RevealScopeMark mark: RevealScopeMark {}
    property bool active: true
    default property alias content: box.data
    // The clipped texts inside, in enrolment order, each with the full text it offers ("" for none).
    property var entries: []
    readonly property string shownText: entries.filter(e => e.text !== "").map(e => e.text).join("\n")
    readonly property bool showing: active && shownText !== ""
    readonly property bool bubbleOpen: bubble.opened
    implicitWidth: box.childrenRect.width
    implicitHeight: box.childrenRect.height

    function indexOf(item) {
        for (let i = 0; i < entries.length; ++i)
            if (entries[i].item === item)
                return i
        return -1
    }
    // Where an item stands inside the area: its child indices from the area down.
    function pathOf(item) {
        const path = []
        for (let p = item; p && p !== root; p = p.parent) {
            const up = p.parent
            path.unshift(up ? Array.prototype.indexOf.call(up.children, p) : 0)
        }
        return path
    }
    function before(a, b) {
        for (let i = 0; i < Math.min(a.length, b.length); ++i)
            if (a[i] !== b[i])
                return a[i] < b[i]
        return a.length < b.length
    }
    function report(item, text) {
        const at = indexOf(item)
        const value = text === undefined || text === null ? "" : String(text)
        if (at < 0) {
            const path = pathOf(item)
            let k = 0
            while (k < entries.length && !before(path, pathOf(entries[k].item)))
                ++k
            const next = entries.slice()
            next.splice(k, 0, { item: item, text: value })
            entries = next
        } else if (entries[at].text !== value) {
            const next = entries.slice()
            next[at] = { item: item, text: value }
            entries = next
        }
    }
    function gone(item) {
        const at = indexOf(item)
        if (at >= 0)
            entries = entries.filter((e, i) => i !== at)
    }

    Item { id: box; anchors.fill: parent }
    T.Popup {
        id: bubble
        objectName: "reveal-bubble"
        parent: root
        visible: root.showing
        closePolicy: T.Popup.NoAutoClose
        padding: 0
        width: Math.min(440, label.implicitWidth + 24)
        height: Math.max(26, label.implicitHeight + 16)
        x: (root.width - width) / 2
        y: -height - 8
        background: Rectangle { color: Theme.text; radius: 10 }
        contentItem: Text {
            id: label
            objectName: "reveal-text"
            leftPadding: 12; rightPadding: 12; topPadding: 8; bottomPadding: 8
            width: bubble.width
            text: root.shownText
            textFormat: Text.PlainText
            wrapMode: Text.Wrap
            font: VeltoType.body
            color: Theme.surface
            horizontalAlignment: Text.AlignLeft
        }
    }
}
