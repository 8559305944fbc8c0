import QtQuick
import Velto.DesignSystem
import Velto.Checkout

// The charge flow as the shell opens it from the sell screen and the queue, one at a time: the
// centred dialog on a tablet (clear of the on-screen keyboard), the large sheet on a phone, a
// page under a side-panel host. Once the sheet closed and its charge settled the asking screen
// gets the outcome (undefined when nothing was charged); after a sale the done card drops from
// the top (the done page under a side-panel host) until it closes itself or the cashier acts.
//
//   ChargeRunner { id: charges; desk: container.charge; phone: shell.phone }
//   charges.start({ kind: "cart", tableId: null }, outcome => ...,
//                 { onDone: (outcome, result) => ..., onPrinterSettings: () => ... })
//
// Options: `onDone` is called with the outcome and the card's or page's result ("cleared",
// "notYet") once it closed; `onPrinterSettings` makes a "Not printed" line lead to the printer
// settings; `from` is the item the charge opens from (the runner itself when none): a side-panel
// host above it, or the host itself, takes the charge and the done page as its pages.
Item {
    id: runner
    objectName: "charge-runner"
    property ChargeDesk desk: null
    property bool phone: false
    property ChargeSheet sheet: null
    property var answer: null
    property var options: ({})
    property var lastOutcome: undefined
    // A charge is open (or its outcome still on its way): a second start is refused.
    readonly property bool running: answer !== null
    // Where this charge and its done page open (the asking screen's side panel, or the runner).
    property Item opener: runner
    readonly property bool panelHost: opener !== null && Overlays.panelHostOf(opener) !== null
    property Item doneView: null
    // The charge sheet's drawn part while it stands (the dialog's card, the sheet's page), and its
    // box in the window as it stood when it closed: the done card keeps the next press there, so a
    // second tap meant for the sheet (Charge after "Exact") reaches nothing beneath it.
    property Item sheetView: null
    property rect sheetBox: Qt.rect(0, 0, 0, 0)
    // The sale the card or page now shown reads: its own, kept even once the desk has gone.
    property DoneSaleNotifier done: null

    function start(target, answer, options) {
        if (runner.running)
            return false
        runner.options = options ?? {}
        runner.opener = runner.options.from ? runner.options.from : runner
        const sheet = runner.desk ? runner.desk.open(target) : null
        if (!sheet) {
            answer(undefined)
            return false
        }
        runner.sheet = sheet
        runner.answer = answer
        runner.sheetBox = Qt.rect(0, 0, 0, 0)
        const how = runner.desk.presentation(!runner.phone, runner.panelHost)
        const shown = how === "dialog"
            ? Overlays.showVeltoDialogSurface(runner, runner.views().dialogContent, { dismissible: true })
            : Overlays.showVeltoSheet(runner.opener, runner.views().sheetContent, { size: "large" })
        // The closed sheet stays bound (the desk keeps it) while the dialog leaves.
        shown.answered.connect(() => runner.desk.close())
        return true
    }

    // Where the sheet stands as its charge is placed (a sheet slides away before it answers).
    Connections {
        target: runner.sheet
        function onChanged() {
            const view = runner.sheetView
            if (runner.sheet.placing && view && view.width > 0 && view.height > 0)
                runner.sheetBox = view.mapToItem(null, 0, 0, view.width, view.height)
        }
    }
    Connections {
        target: runner.desk
        function onEnded(outcome) {
            const answer = runner.answer
            runner.answer = null
            runner.lastOutcome = outcome
            if (answer)
                answer(outcome)
        }
        // After the closing sheet's own page has gone: it may be closing it now.
        function onDoneReady() { Qt.callLater(runner.showDone) }
        function onDoneEnded(result) {
            if (runner.doneView)
                Overlays.close(runner.doneView, result)
            runner.doneView = null
            const onDone = runner.doneCallback
            runner.doneCallback = null
            if (typeof onDone === "function")
                onDone(runner.lastOutcome, result)
        }
    }
    // The asking screen's onDone for the card or page now shown, called once it closed.
    property var doneCallback: null
    property var printerSettings: null
    function showDone() {
        if (!runner.desk || !runner.desk.done)
            return
        // The screen it opened from has gone: the card over the window instead.
        if (runner.opener === null)
            runner.opener = runner
        runner.done = runner.desk.done
        runner.doneCallback = runner.options.onDone ?? null
        runner.printerSettings = runner.options.onPrinterSettings ?? null
        const shown = runner.panelHost
            ? Overlays.showVeltoSheet(runner.opener, runner.views().donePageContent, { size: "large" })
            : Overlays.showVeltoTopCard(runner, runner.views().doneCardContent,
                                        runner.phone ? { top: 60, start: 16, end: 16 } : { top: 76, start: 24, end: 24 },
                                        "notYet", { guard: runner.sheetBox })
        // A touch beside the card puts it away: the sale's end for it too.
        shown.answered.connect(() => { if (runner.desk) runner.desk.closeDone() })
    }

    // The charge's sheet and dialog and the done card and page (ChargeRunnerViews.qml), made at the
    // first charge: a shell that starts without charging loads none of the charge's screens.
    readonly property url viewsUrl: Qt.resolvedUrl("ChargeRunnerViews.qml")
    // Kept in a plain object: making them notifies nothing, so no binding depends on it.
    readonly property var made: ({ views: null })
    function views() {
        if (made.views === null) {
            const component = Qt.createComponent(viewsUrl)
            made.views = component.createObject(runner, { runner: runner })
            if (made.views === null)
                console.error(component.errorString())
        }
        return made.views
    }
}
