import QtQuick
import Velto.DesignSystem

// The window's overlay stack: bottom sheets, dialogs and top cards, bottom to top, above the app and
// under the toast layer. `VeltoShell` lays one; `Overlays` finds it for any item of the window.
// Back and Escape go to the top entry (a sheet or a top card plays its own dismissal first).
Item {
    id: host
    readonly property bool veltoOverlayHost: true
    // Entries still in the stack (not popped), bottom to top.
    property var stack: []
    readonly property Item topEntry: stack.length > 0 ? stack[stack.length - 1] : null
    readonly property int depth: stack.length

    Component.onCompleted: Overlays.registerHost(host)
    // A root made before its window (as the program makes it) gets the window afterwards.
    onWindowChanged: Overlays.registerHost(host)

    Shortcut {
        sequences: [StandardKey.Cancel, "Back"]
        enabled: host.topEntry !== null
        onActivated: host.requestPop(undefined)
    }

    Component { id: sheetC; VeltoSheetPage {} }
    Component { id: dialogC; VeltoDialogSurface {} }
    Component { id: topCardC; VeltoTopCardPage {} }

    function pushEntry(kind, content, props) {
        const answer = Overlays.newAnswer()
        const c = kind === "sheet" ? sheetC : kind === "dialog" ? dialogC : topCardC
        const entry = c.createObject(host, Object.assign({ host: host, content: content, answer: answer }, props))
        stack = stack.concat([entry])
        return answer
    }
    // True when an entry took the request.
    function requestPop(result) {
        if (topEntry === null)
            return false
        if (!topEntry.popHeld)
            topEntry.requestPop(result)
        return true
    }
    function forget(entry) { stack = stack.filter(e => e !== entry) }

    // A sheet, dialog, card or page that went leaves its script's objects to the engine's next
    // collection and its blocks freed among blocks that live on: 100 ms after the last of them went
    // (once however many went at once), when their exits and deletions are over, they are
    // collected and the heap gives those pages back (bench/README.md, "The heap given back when a
    // sheet or page goes").
    function releaseHeapSoon() { collector.restart() }
    VeltoTimer { id: collector; duration: 100; onFired: Overlays.releaseFreeHeap(host) }
}
