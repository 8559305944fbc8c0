import QtQuick
import Velto.DesignSystem

// One entry of the overlay host's stack (a sheet, a dialog or a top card): answers once, leaves the
// stack when it is popped or removed, stays on screen for `exitDuration` after a pop (its own exit
// runs in `onLeaving`), then goes.
//
// Every press that lands on the entry is the entry's: while a sheet or a dialog stands (opening
// included) the whole window is covered, so a press beside its card is its scrim's; its card, and
// a top card's, is covered for as long as it is drawn, standing or leaving. Nothing beneath a cover
// takes a press there (the page, the entries below: each entry is a cover layer for the ones above
// it). Beside a top card, or beside a card on its way out, the press is the page's.
VeltoCoverLayer {
    id: entry
    property Item host
    property Component content
    property var answer
    // Maps the answer given at a pop (the confirm answers true or false only).
    property var mapResult: null
    property int exitDuration: 0
    property bool popped: false
    // While held (set through `Overlays.holdPop` by the content), Back, Escape, a tap beside and a
    // drag leave the entry where it is; the content's own close still closes it.
    property bool popHeld: false
    // The part that is drawn over the page (a dialog's or a sheet's card, the top card): covered while
    // the entry is shown, inert while it leaves. Every other press goes to the page under the entry
    // once it is on its way out (a top card's at any time); none: nothing of the entry covers then.
    property Item shielded: null
    // Instead of `shielded`: whether the entry's point (x, y) is on a part that is drawn over the page.
    property var shieldTest: null
    // Set by a kind that plays its own dismissal before the pop (a sheet sliding away, a top card
    // rising): from then on the entry leaves as if popped.
    property bool leavingSoon: false
    // On its way out: its parts take no input (each kind disables them on this).
    readonly property bool leaves: popped || leavingSoon
    // Whether the screen beneath is the entry's while it stands (a sheet, a dialog): the whole window
    // is covered. A top card leaves the screen usable. Once on its way out no entry holds it.
    property bool holdsScreen: true
    readonly property bool isTop: host !== null && host.topEntry === entry
    readonly property bool veltoOverlayEntry: true
    signal leaving()
    // Right before the entry goes for good, by either road.
    signal finished()

    anchors.fill: parent

    function settleAnswer(result) {
        if (answer)
            answer.settle(mapResult ? mapResult(result) : result)
    }
    // The route leaves the stack with `result` and plays its exit.
    function pop(result) {
        if (popped)
            return
        popped = true
        host.forget(entry)
        settleAnswer(result)
        leaving()
        if (exitDuration > 0)
            exit.start()
        else
            finish()
    }
    // The route is taken out from under another one: no exit.
    function remove(result) {
        if (popped)
            return
        popped = true
        host.forget(entry)
        settleAnswer(result)
        finish()
    }
    function finish() {
        finished()
        // Gone for the user at once, whenever the deferred deletion comes.
        entry.visible = false
        entry.enabled = false
        entry.destroy()
        if (host)
            host.releaseHeapSoon()
    }
    // Back or Escape while this is the top entry. Kinds with a pop guard play their own dismissal.
    function requestPop(result) { pop(result) }

    VeltoTimer { id: exit; duration: entry.exitDuration; onFired: entry.finish() }
    // Its opener puts it away (`answer.dismiss()`): as Back would, its hold aside.
    Connections {
        target: entry.answer ?? null
        ignoreUnknownSignals: true
        function onDismissRequested() {
            if (!entry.leaves)
                entry.requestPop(undefined)
        }
    }

    // While it stands the window is the entry's.
    VeltoCover {
        objectName: "entry-cover"
        anchors.fill: parent
        visible: entry.holdsScreen && !entry.leaves
    }
    // Its drawn part, following the part's slide and scale: once leaving, the entry only plays its
    // exit, so a tap on its fading card does nothing (it must not act for the entry now on top) and
    // does not reach the page under the card. A tap anywhere else is the page's: the page's first
    // tap after an answer is not lost.
    VeltoCover {
        objectName: "entry-part-cover"
        parent: entry.shielded ?? entry
        anchors.fill: parent
        visible: entry.shielded !== null || entry.shieldTest !== null
        test: entry.shielded === null && entry.shieldTest !== null ? ((x, y) => entry.shieldTest(x, y)) : undefined
    }
}
