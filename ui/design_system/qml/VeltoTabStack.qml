import QtQuick
import QtQuick.Templates as T
import Velto.DesignSystem

// One tab's page stack. The role shell keeps one per tab, all alive; the active one registers in
// `VeltoPages`' current-tab slot, so pages pushed from outside every tab (the chrome, overlays)
// land on the tab on screen.
T.StackView {
    id: stack
    readonly property bool veltoNavigator: true
    readonly property bool veltoTabStack: true
    property bool active: false
    property Component rootPage
    property var pending: []   // [{page, answer, result}] of pages pushed through pushPage

    initialItem: rootPage
    // The page shown takes its taps while pages come and go; the one leaving takes none.
    VeltoStackPresses { stack: stack }
    Component.onCompleted: if (active) VeltoPages.activate(stack)
    Component.onDestruction: VeltoPages.removed(stack)
    onActiveChanged: active ? VeltoPages.activate(stack) : VeltoPages.deactivate(stack)
    property int lastDepth: 1
    onDepthChanged: {
        // A page popped goes with its transition: the heap gives its pages back once it has gone.
        if (depth < lastDepth) {
            const host = Overlays.hostOf(stack)
            if (host)
                host.releaseHeapSoon()
        }
        lastDepth = depth
        const left = pending.filter(p => stack.find(item => item === p.page) === null)
        if (left.length > 0) {
            pending = pending.filter(p => left.indexOf(p) < 0)
            for (const p of left)
                p.answer.settle(p.result)
        }
    }

    readonly property real slide: width * 0.08
    pushEnter: Transition {
        NumberAnimation { property: "opacity"; from: 0; to: 1; duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
        NumberAnimation { property: "x"; from: VeltoLocale.rtl ? -stack.slide : stack.slide; to: 0; duration: 220; easing.type: Easing.Bezier; easing.bezierCurve: [0, 0, 0.58, 1, 1, 1] }
    }
    pushExit: Transition {}
    popEnter: Transition {}
    popExit: Transition {
        NumberAnimation { property: "opacity"; from: 1; to: 0; duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0, 1, 1, 1, 1] }
        NumberAnimation { property: "x"; from: 0; to: VeltoLocale.rtl ? -stack.slide : stack.slide; duration: 160; easing.type: Easing.Bezier; easing.bezierCurve: [0.42, 0, 1, 1, 1, 1] }
    }

    // Pushes a page; the answer comes when it is popped, with the value it was popped with.
    function pushPage(component, properties) {
        const answer = Overlays.newAnswer()
        const page = push(component, properties || {}, Motion.reduced ? T.StackView.Immediate : T.StackView.PushTransition)
        pending = pending.concat([{ page: page, answer: answer, result: undefined }])
        return answer
    }
    // Pops the top page with `result`; false on the first page.
    function popPage(result) {
        if (depth <= 1)
            return false
        for (const p of pending) {
            if (p.page === currentItem)
                p.result = result
        }
        pop(Motion.reduced ? T.StackView.Immediate : T.StackView.PopTransition)
        return true
    }
}
