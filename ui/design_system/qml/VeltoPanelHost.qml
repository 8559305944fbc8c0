import QtQuick
import QtQuick.Templates as T
import Velto.DesignSystem

// A region of a wide screen in which sheets open as full-height pages of the region's own page
// stack, each with a back row, instead of rising over the whole window. Its first page is the
// region's normal content (this item's children). A sheet opened from outside the panel clears the
// pages shown so far; one opened from a panel page stacks on it. Pages come and go in 220 / 160 ms,
// at once under reduced motion.
Item {
    id: host
    readonly property bool veltoPanelHost: true
    property string backLabel
    default property alias content: rootPage.data
    readonly property alias navigator: stack
    readonly property int depth: stack.depth

    Item { id: rootPage }

    T.StackView {
        id: stack
        anchors.fill: parent
        initialItem: rootPage
        // The page shown takes its taps while pages come and go (the menu as soon as a page leaves
        // it); the one leaving, or the one a page comes over, takes none.
        VeltoStackPresses { stack: stack }
        // A page popped goes with its transition: the heap gives its pages back once it has gone.
        property int lastDepth: 1
        onDepthChanged: {
            if (depth < lastDepth) {
                const overlays = Overlays.hostOf(stack)
                if (overlays)
                    overlays.releaseHeapSoon()
            }
            lastDepth = depth
        }
        pushEnter: Transition {
            NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
            NumberAnimation { property: "y"; from: stack.height * 0.02; to: 0; duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
        }
        pushExit: Transition {}
        popEnter: Transition {}
        popExit: Transition {
            NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0, 1, 1, 1, 1] }
            NumberAnimation { property: "y"; from: 0; to: stack.height * 0.02; duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0, 1, 1, 1, 1] }
        }
    }

    Component { id: pageC; VeltoPanelPage {} }

    // The page's answer, or null when the region is not on screen (the caller shows a bottom sheet).
    function present(from, content, tone) {
        if (!host.visible || stack.width <= 0 || stack.height <= 0)
            return null
        let own = null
        for (let p = from; p; p = p.parent) {
            if (p.veltoPanelPage === true) { own = p; break }
        }
        if (own === null || own.host !== host) {
            for (let i = stack.depth - 1; i > 0; --i)
                stack.get(i).answer.settle(undefined)
            if (stack.depth > 1)
                stack.pop(null, T.StackView.Immediate)
        }
        const answer = Overlays.newAnswer()
        stack.push(pageC, { host: host, content: content, tone: tone, backLabel: host.backLabel, answer: answer },
                   Motion.reduced ? T.StackView.Immediate : T.StackView.PushTransition)
        return answer
    }
    // Every page leaves at once, answering none; the region's own content shows again.
    function clear() {
        for (let i = stack.depth - 1; i > 0; --i) {
            stack.get(i).gone = true
            stack.get(i).answer.settle(undefined)
        }
        if (stack.depth > 1)
            stack.pop(null, T.StackView.Immediate)
    }
    // A page leaves: popped with its result when on top; otherwise it answers none at once and goes
    // as soon as the pages above it have gone.
    function leave(page, result) {
        if (page.gone)
            return
        page.gone = true
        if (stack.currentItem !== page) {
            page.answer.settle(undefined)
            return
        }
        page.answer.settle(result)
        // The answer may have opened the next page already (a sheet from outside the panel took this
        // one away with the rest): that page stays.
        if (stack.currentItem !== page)
            return
        let target = stack.depth - 2
        while (target > 0 && stack.get(target).gone)
            --target
        stack.pop(stack.get(target), Motion.reduced ? T.StackView.Immediate : T.StackView.PopTransition)
    }
}
