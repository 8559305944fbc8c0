import QtQuick
import QtTest
import Velto.DesignSystem

Item {
    id: root
    width: 1000
    height: 800

    Component { id: shellC; VeltoShell { width: 1000; height: 800 } }
    Component {
        id: sheetContent
        Item {
            implicitHeight: 120
            VeltoButton { objectName: "content-done"; label: "Done"; onClicked: Overlays.close(this, "done") }
        }
    }
    // Content that holds its entry while `hold` is set, as a running charge does.
    Component {
        id: heldContent
        Item {
            id: held
            objectName: "held-content"
            implicitHeight: 120
            property bool hold: false
            onHoldChanged: Overlays.holdPop(held, hold)
        }
    }
    Component { id: tallContent; Item { implicitHeight: 2000 } }
    Component { id: shortContent; Item { implicitHeight: 100 } }
    Component {
        id: panelHostC
        VeltoPanelHost {
            width: 600; height: 700
            backLabel: "Back to menu"
            Rectangle { objectName: "menu-grid"; anchors.fill: parent; color: "transparent" }
        }
    }
    Component {
        id: topCardContent
        Rectangle { implicitHeight: 90; color: Theme.surface
            VeltoButton { objectName: "card-button"; anchors.centerIn: parent; label: "Print"; onClicked: Overlays.close(this, "print") }
        }
    }
    Component { id: buttonC; VeltoButton { property int taps: 0; label: "Below"; onClicked: taps++ } }
    // A dialog's own surface over the whole window (as the charge dialog lays its box itself).
    Component {
        id: surfaceContent
        Item {
            MouseArea { anchors.fill: parent }
            VeltoButton { objectName: "content-done"; anchors.centerIn: parent; label: "Done"; onClicked: Overlays.close(this, "done") }
        }
    }
    // A modal of the screens' own: its buttons close it through Overlays.
    Component {
        id: signOutContent
        Item {
            implicitHeight: 56
            VeltoButton { objectName: "own-cancel"; width: 150; label: "Cancel"; onClicked: Overlays.close(this, false) }
            VeltoButton { objectName: "own-confirm"; x: 200; width: 150; label: "Sign out"; onClicked: Overlays.close(this, true) }
        }
    }

    TestCase {
        name: "Overlays"
        when: windowShown

        property var shell: null

        function init() {
            Motion.setChoice("full")
            VeltoLocale.set("en")
            KeyboardDone.keyboardInset = 0
            shell = createTemporaryObject(shellC, root)
        }
        function cleanup() {
            // Close whatever is still open and let the exits finish, so no claim leaks into the next case.
            while (shell.overlays.topEntry)
                shell.overlays.topEntry.remove(undefined)
            testClock.advance(600)
        }
        function find(item, name) {
            if (!item)
                return null
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }
        function open(component, options) { return Overlays.showVeltoSheet(shell, component, options || {}) }
        function cardRect(page) { return page.card.mapToItem(shell, 0, page.cardOffset) }

        // The program makes its root before the window it shows it in: the root's host serves its
        // window once it has one, and before that nothing answers for the window-less item.
        function test_a_shell_made_before_its_window_serves_it_once_shown() {
            const early = shellC.createObject(null)
            const button = buttonC.createObject(early)
            compare(Overlays.hostOf(button), null)
            early.parent = root
            compare(Overlays.hostOf(button), early.overlays)
            compare(Overlays.hostOf(shell), early.overlays)   // the last host given the window serves it
            const answer = Overlays.showVeltoSheet(button, sheetContent, {})
            testClock.advance(1000)
            verify(early.overlays.topEntry !== null)
            early.overlays.topEntry.remove(undefined)
            testClock.advance(600)
            early.destroy()
            wait(0)
            compare(Overlays.hostOf(shell), shell.overlays)   // a host that is gone serves no one
        }

        function test_default_sheet_size_and_keyboard() {
            open(sheetContent)
            testClock.advance(1000)
            const page = shell.overlays.topEntry
            compare(page.card.width, 600)
            compare(page.card.height, 800 * 0.88)
            compare(page.cardOffset, 0)
            page.remove(undefined)
            KeyboardDone.keyboardInset = 300
            open(sheetContent)
            testClock.advance(1000)
            const raised = shell.overlays.topEntry
            compare(raised.card.height, 440)
            compare(raised.card.mapToItem(shell, 0, 0).y + raised.card.height, 500)   // on the keyboard
            const hug = Overlays.showVeltoSheet(shell, shortContent, { size: "hug" })
            testClock.advance(1000)
            compare(shell.overlays.topEntry.card.height, 125)   // 25 of grabber + the content
            shell.overlays.topEntry.remove(undefined)
            open(tallContent, { size: "hug" })
            testClock.advance(1000)
            compare(shell.overlays.topEntry.card.height, 500 * 0.92)
            // The sheet below kept the inset it took while on top.
            KeyboardDone.keyboardInset = 0
            compare(raised.keyboardInset, 300)
        }

        function test_slide_in_then_every_close_answers_none_after_the_slide_out() {
            const closers = [
                page => page.handleScrimTap(),
                page => keyClick(Qt.Key_Escape),
                page => mouseClick(find(page, "sheet-scrim"), 10, 10),
            ]
            for (const close of closers) {
                const answer = open(sheetContent)
                const page = shell.overlays.topEntry
                compare(page.slideValue, 1)   // pushed off-screen, then springs in
                testClock.advance(100)
                verify(page.slideValue > 0 && page.slideValue < 1)
                testClock.advance(900)
                compare(page.slideValue, 0)
                close(page)
                testClock.advance(272)
                verify(!answer.done)
                verify(page.slideValue > 0.5)
                // The slide-out's last frame, and the frame the clock may spend starting again
                // when nothing else was running before the close.
                testClock.advance(32)
                verify(answer.done)
                compare(answer.result, undefined)
                compare(shell.overlays.depth, 0)
                testClock.advance(300)
            }
        }

        function test_content_closes_with_a_value_and_two_closes_close_once() {
            const answer = open(sheetContent)
            testClock.advance(1000)
            mouseClick(find(shell.overlays.topEntry, "content-done"))
            shell.overlays.topEntry.handleScrimTap()
            testClock.advance(300)
            verify(answer.done)
            compare(answer.result, "done")
        }

        function test_grabber_drag_springs_back_or_closes() {
            // A budget of 400: 0.88 of the page height.
            shell.height = 400 / 0.88
            const answer = open(sheetContent)
            testClock.advance(1000)
            const page = shell.overlays.topEntry
            compare(page.budget, 400)
            page.handleDragUpdate(-50)          // upward: nothing
            compare(page.dragOffset, 0)
            page.handleDragUpdate(100)
            page.handleDragEnd(0)
            testClock.advance(1000)
            compare(page.dragOffset, 0)
            verify(!page.closing)
            // The same with a real gesture on the grabber.
            const grabber = find(page, "sheet-grabber")
            mousePress(grabber, 50, 12)
            mouseMove(grabber, 50, 30)
            mouseMove(grabber, 50, 125)
            compare(page.dragOffset, 113)
            mouseRelease(grabber, 50, 125)
            verify(page.closing)
            testClock.advance(300)
            verify(answer.done)
            compare(answer.result, undefined)
        }

        // While held, Escape, Back, a tap beside and a drag of the grabber leave a sheet or a
        // dialog in place; the content's own close still closes it, and once let go Escape does.
        function test_a_held_entry_stays_until_its_content_closes_it_or_lets_go() {
            const kinds = [
                () => open(heldContent),
                () => Overlays.showVeltoDialogSurface(shell, heldContent, { dismissible: true }),
            ]
            for (let k = 0; k < kinds.length; ++k) {
                for (const letGo of [false, true]) {
                    const answer = kinds[k]()
                    testClock.advance(1000)
                    const entry = shell.overlays.topEntry
                    const content = find(entry, "held-content")
                    content.hold = true
                    verify(entry.popHeld)
                    keyClick(Qt.Key_Escape)
                    keyClick(Qt.Key_Back)
                    mouseClick(find(entry, k === 0 ? "sheet-scrim" : "dialog-barrier"), 10, 10)
                    if (k === 0) {
                        const grabber = find(entry, "sheet-grabber")
                        mousePress(grabber, 50, 12)
                        mouseMove(grabber, 50, 30)
                        mouseMove(grabber, 50, 300)
                        compare(entry.dragOffset, 0)
                        mouseRelease(grabber, 50, 300)
                        verify(!entry.closing)
                    }
                    testClock.advance(600)
                    verify(!answer.done, "kind " + k)
                    compare(shell.overlays.depth, 1)
                    if (letGo) {
                        content.hold = false
                        keyClick(Qt.Key_Escape)
                    } else {
                        Overlays.close(content, "charged")
                    }
                    testClock.advance(600)
                    verify(answer.done, "kind " + k)
                    compare(answer.result, letGo ? undefined : "charged")
                    compare(shell.overlays.depth, 0)
                }
            }
        }

        function test_a_drag_on_the_content_never_moves_the_sheet() {
            open(sheetContent)
            testClock.advance(1000)
            const page = shell.overlays.topEntry
            const content = find(page, "sheet-content")
            mousePress(content, 300, 60)
            mouseMove(content, 300, 100)
            mouseMove(content, 300, 300)
            mouseRelease(content, 300, 300)
            compare(page.dragOffset, 0)
            verify(!page.closing)
        }

        function test_a_sheet_over_a_sheet_adds_no_darkness_and_closes_alone() {
            const first = open(sheetContent)
            testClock.advance(1000)
            const lower = shell.overlays.topEntry
            const second = open(sheetContent)
            testClock.advance(1000)
            const upper = shell.overlays.topEntry
            verify(lower.claim.owns)
            verify(!upper.claim.owns)
            verify(!find(upper, "scrim-fill").visible)
            mouseClick(find(upper, "sheet-scrim"), 10, 10)
            testClock.advance(300)
            verify(second.done)
            verify(!first.done)
            compare(shell.overlays.topEntry, lower)
        }

        function test_close_then_open_never_drops_the_scrim_to_zero() {
            // Open the next sheet at points of the first one's exit: while it slides, while its route fades.
            for (const gap of [100, 400]) {
                open(sheetContent)
                testClock.advance(1000)
                const a = shell.overlays.topEntry
                a.dismissWith(undefined)
                testClock.advance(gap)
                const level = a.claim.level
                verify(level > 0)
                open(sheetContent)
                const b = shell.overlays.topEntry
                verify(b.claim.owns)
                compare(b.claim.startLevel, level)
                verify(a.claim.superseded)
                verify(!find(a, "scrim-fill").visible)
                for (let ms = 0; ms < 300; ms += 16) {
                    verify(b.scrimVisible >= level - 1e-9)
                    testClock.advance(16)
                }
                compare(b.scrimVisible, 1)
                cleanup()
            }
        }

        function test_panel_host_shows_pages_and_clears_them_from_outside() {
            const panel = createTemporaryObject(panelHostC, shell.page)
            const grid = find(panel, "menu-grid")
            const first = Overlays.showVeltoSheet(grid, sheetContent)
            testClock.advance(300)
            compare(shell.overlays.depth, 0)   // no bottom sheet
            compare(panel.depth, 2)
            const page = panel.navigator.currentItem
            verify(Overlays.isPanelPage(find(page, "content-done")))
            verify(!Overlays.isPanelPage(grid))
            compare(find(page, "panel-back").Accessible.name, "Back to menu")
            // From inside a panel page: stacked.
            const second = Overlays.showVeltoSheet(find(page, "content-done"), sheetContent)
            testClock.advance(300)
            compare(panel.depth, 3)
            // From outside (the cart): only the new page stays above the first.
            const third = Overlays.showVeltoSheet(grid, sheetContent)
            testClock.advance(300)
            compare(panel.depth, 2)
            verify(first.done && second.done && !third.done)
            compare(first.result, undefined)
            // The back row and Escape leave with none.
            mouseClick(find(panel.navigator.currentItem, "panel-back"))
            testClock.advance(300)
            verify(third.done)
            compare(panel.depth, 1)
            const fourth = Overlays.showVeltoSheet(grid, sheetContent)
            testClock.advance(300)
            keyClick(Qt.Key_Escape)
            testClock.advance(300)
            verify(fourth.done)
            compare(fourth.result, undefined)
            // Content closes with a value.
            const fifth = Overlays.showVeltoSheet(grid, sheetContent)
            testClock.advance(300)
            mouseClick(find(panel.navigator.currentItem, "content-done"))
            compare(fifth.result, "done")
            testClock.advance(300)
            // Reduced motion: in and out with no transition.
            Motion.setChoice("reduced")
            Overlays.showVeltoSheet(grid, sheetContent)
            compare(panel.navigator.busy, false)
            compare(panel.depth, 2)
            // A panel that is not on screen leaves the sheet to the overlay host.
            panel.visible = false
            Overlays.showVeltoSheet(grid, sheetContent)
            compare(shell.overlays.depth, 1)
        }

        // The item sheet's meal upgrade: its page answers, and the answer opens the combo sheet from
        // the menu at once; that page stays, the left one goes.
        function test_a_page_whose_answer_opens_the_next_one_leaves_that_one_standing_data() {
            return [{ tag: "full motion", motion: "full" }, { tag: "reduced motion", motion: "reduced" }]
        }
        function test_a_page_whose_answer_opens_the_next_one_leaves_that_one_standing(data) {
            Motion.setChoice(data.motion)
            const panel = createTemporaryObject(panelHostC, shell.page)
            const grid = find(panel, "menu-grid")
            const first = Overlays.showVeltoSheet(grid, sheetContent)
            let next = null
            first.answered.connect(() => { next = Overlays.showVeltoSheet(grid, sheetContent) })
            testClock.advance(300)
            const leaving = panel.navigator.currentItem
            mouseClick(find(leaving, "content-done"))
            testClock.advance(300)
            compare(first.result, "done")
            verify(next !== null && !next.done)
            compare(panel.depth, 2)
            verify(panel.navigator.currentItem !== leaving)
            // The new page leaves by its own back row.
            mouseClick(find(panel.navigator.currentItem, "panel-back"))
            testClock.advance(300)
            verify(next.done)
            compare(panel.depth, 1)
        }

        // The opener puts its surface away by its answer (what it stood for went): a sheet slides
        // out and answers none, a confirm under it answers false, a side panel's page leaves with
        // none; an answer already given puts nothing away.
        function test_an_opener_puts_its_surface_away_by_its_answer() {
            const sheet = open(sheetContent)
            testClock.advance(1000)
            const confirm = Overlays.showVeltoConfirm(shell, "Cancel", "Pay out", "Pay out 20.00 from the drawer?")
            testClock.advance(300)
            compare(shell.overlays.depth, 2)
            sheet.dismiss()
            confirm.dismiss()
            testClock.advance(600)
            verify(sheet.done && confirm.done)
            compare(sheet.result, undefined)
            compare(confirm.result, false)
            compare(shell.overlays.depth, 0)

            const answered = open(sheetContent)
            testClock.advance(1000)
            mouseClick(find(shell.overlays.topEntry, "content-done"))
            testClock.advance(600)
            const standing = open(sheetContent)
            testClock.advance(1000)
            answered.dismiss()
            testClock.advance(600)
            compare(answered.result, "done")
            verify(!standing.done)
            compare(shell.overlays.depth, 1)

            const panel = createTemporaryObject(panelHostC, shell.page)
            const page = Overlays.showVeltoSheet(find(panel, "menu-grid"), sheetContent)
            testClock.advance(300)
            compare(panel.depth, 2)
            page.dismiss()
            testClock.advance(300)
            verify(page.done)
            compare(page.result, undefined)
            compare(panel.depth, 1)
        }

        function test_confirm_answers_true_false_and_never_none() {
            const yes = Overlays.showVeltoConfirm(shell, "Cancel", "Sign out", "Sign out?", "Unsent sales stay queued.")
            testClock.advance(300)
            const dialog = shell.overlays.topEntry
            compare(find(dialog, "modal-primary").variant, "danger")
            compare(find(dialog, "modal-secondary").variant, "secondary")
            // The cancel button stands at the start side.
            verify(find(dialog, "modal-secondary").mapToItem(null, 0, 0).x < find(dialog, "modal-primary").mapToItem(null, 0, 0).x)
            mouseClick(find(dialog, "dialog-barrier"), 5, 5)   // a tap outside does nothing
            testClock.advance(300)
            verify(!yes.done)
            mouseClick(find(dialog, "modal-primary"))
            compare(yes.result, true)
            testClock.advance(300)

            const no = Overlays.showVeltoConfirm(shell, "Cancel", "Sign out", "Sign out?")
            testClock.advance(300)
            mouseClick(find(shell.overlays.topEntry, "modal-secondary"))
            compare(no.result, false)
            testClock.advance(300)

            const escaped = Overlays.showVeltoConfirm(shell, "Cancel", "Void", "Void this bill?")
            testClock.advance(300)
            keyClick(Qt.Key_Escape)
            verify(escaped.done)
            compare(escaped.result, false)
            testClock.advance(300)

            VeltoLocale.set("ar")
            Overlays.showVeltoConfirm(shell, "Cancel", "Void", "Void this bill?")
            testClock.advance(300)
            const rtl = shell.overlays.topEntry
            verify(find(rtl, "modal-secondary").mapToItem(null, 0, 0).x > find(rtl, "modal-primary").mapToItem(null, 0, 0).x)
        }

        // Two labels that fit their halves stand side by side; one that would be cut puts the
        // buttons one over the other, each label whole, the primary on top.
        function test_a_confirm_label_too_long_for_half_the_card_stacks_the_buttons() {
            shell.width = 390
            shell.height = 844
            for (const [confirm, stacked] of [["Close", false], ["Close the till anyway", true]]) {
                Overlays.showVeltoConfirm(shell, "Cancel", confirm, "This is the last open till")
                testClock.advance(300)
                const dialog = shell.overlays.topEntry
                const primary = find(dialog, "modal-primary")
                const secondary = find(dialog, "modal-secondary")
                verify(primary.width >= primary.implicitWidth, confirm)
                verify(secondary.width >= secondary.implicitWidth, confirm)
                compare(secondary.mapToItem(null, 0, 0).y > primary.mapToItem(null, 0, 0).y, stacked, confirm)
                dialog.remove(undefined)
                testClock.advance(600)
            }
        }

        // A tap comes before the next frame as often as after it: the buttons of a confirm that has
        // just opened stand where they are drawn at once, Cancel at the start side, in both languages.
        function test_a_tap_on_a_confirm_just_opened_reaches_the_button_under_it() {
            for (const lang of ["en", "ar"]) {
                VeltoLocale.set(lang)
                for (const [name, expected] of [["modal-secondary", false], ["modal-primary", true]]) {
                    const answer = Overlays.showVeltoConfirm(shell, "Cancel", "Sign out", "Sign out?")
                    const button = find(shell.overlays.topEntry, name)
                    // No frame, no clock: straight from the call that opened it.
                    mouseClick(button)
                    verify(answer.done, lang + " " + name)
                    compare(answer.result, expected, lang + " " + name)
                    testClock.advance(300)
                }
            }
        }

        // While a dialog plays its exit, its buttons act for nobody: not for the dialog now on top
        // (a cashier must not sign out by tapping a fading Cancel or Confirm), nor for the page.
        function test_a_leaving_dialog_answers_for_no_other() {
            for (const [tapped, closeWith] of [["own-confirm", true], ["own-cancel", false]]) {
                const first = Overlays.showVeltoModal(shell, signOutContent)
                testClock.advance(300)
                const leaving = shell.overlays.topEntry
                mouseClick(find(leaving, "own-cancel"))
                compare(first.result, false)
                // The screen asks again at once; the first dialog is still fading out under it.
                const second = Overlays.showVeltoModal(shell, signOutContent)
                testClock.advance(100)
                verify(leaving.visible)
                Overlays.close(find(leaving, tapped), closeWith)   // what a tap on the fading button runs
                verify(!second.done, tapped)
                mouseClick(find(shell.overlays.topEntry, "own-cancel"))
                compare(second.result, false)
                testClock.advance(300)
            }
            // Alone on screen while it fades: a tap on its button runs nothing, nor reaches the page.
            const below = createTemporaryObject(buttonC, shell.page, { width: 1000, height: 800 })
            const last = Overlays.showVeltoModal(shell, signOutContent)
            testClock.advance(300)
            const fading = shell.overlays.topEntry
            mouseClick(find(fading, "own-cancel"))
            testClock.advance(50)
            Haptics.clear()
            mouseClick(find(fading, "own-confirm"))
            compare(Haptics.calls.length, 0)
            compare(below.taps, 0)
            compare(last.result, false)
            // Beside the fading card the page is the user's again: its first tap takes.
            verify(fading.visible)
            mouseClick(below, 5, 5)
            compare(below.taps, 1)
        }

        // Every sheet's and dialog's exit takes no input: from the moment it is closed until it has
        // gone, a tap beside its card reaches the page under it (the rail, a tab), and a tap on its
        // fading button does nothing.
        function test_a_leaving_overlay_takes_no_input_data() {
            return [
                { tag: "sheet closed by its button", open: () => Overlays.showVeltoSheet(shell, sheetContent, {}), beside: [50, 50] },
                { tag: "sheet closed by Escape", open: () => Overlays.showVeltoSheet(shell, sheetContent, {}), beside: [50, 50], escape: true },
                { tag: "modal dialog", open: () => Overlays.showVeltoModal(shell, sheetContent), beside: [50, 50] },
                { tag: "dialog surface", open: () => Overlays.showVeltoDialogSurface(shell, surfaceContent, {}), beside: [50, 50] },
                { tag: "top card", open: () => Overlays.showVeltoTopCard(shell, topCardContent, { top: 16, start: 16, end: 16 }, "ignored"),
                  beside: [50, 700], button: "card-button" }
            ]
        }
        function test_a_leaving_overlay_takes_no_input(data) {
            const below = createTemporaryObject(buttonC, shell.page, { width: 1000, height: 800 })
            const answer = data.open()
            testClock.advance(1000)
            const entry = shell.overlays.topEntry
            const button = find(entry, data.button || "content-done")
            verify(button)
            if (data.escape)
                keyClick(Qt.Key_Escape)
            else
                mouseClick(button)
            verify(entry.leaves)
            let taps = 0
            // A tap at each 40 ms of the exit, until the entry has gone.
            for (let step = 0; step < 20 && entry.visible; ++step) {
                Haptics.clear()
                mouseClick(button)
                compare(Haptics.calls.length, 0, "the fading button at " + step * 40 + " ms")
                mouseClick(below, data.beside[0], data.beside[1])
                ++taps
                compare(below.taps, taps, "a tap beside the card at " + step * 40 + " ms")
                testClock.advance(40)
            }
            verify(taps >= 5, "the exit lasted " + taps + " steps")
            testClock.advance(600)
            verify(answer.done)
        }

        function test_modal_card_width_and_outside_tap() {
            const answer = Overlays.showVeltoModal(shell, shortContent)
            testClock.advance(300)
            const dialog = shell.overlays.topEntry
            compare(find(dialog, "dialog-card").width, 440)
            mouseClick(find(dialog, "dialog-barrier"), 5, 5)
            verify(answer.done)
            compare(answer.result, undefined)
            testClock.advance(300)
            shell.width = 390
            shell.height = 844
            Overlays.showVeltoModal(shell, shortContent)
            testClock.advance(300)
            compare(find(shell.overlays.topEntry, "dialog-card").width, 390 - 32)
        }

        function test_a_dialog_over_a_sheet_adds_no_darkness() {
            open(sheetContent)
            testClock.advance(1000)
            Overlays.showVeltoConfirm(shell, "Cancel", "OK", "Sure?")
            testClock.advance(300)
            verify(!shell.overlays.topEntry.claim.owns)
            verify(!find(shell.overlays.topEntry, "scrim-fill").visible)
        }

        function test_a_tap_below_a_top_card_dismisses_it_and_presses_the_button() {
            const below = createTemporaryObject(buttonC, shell.page, { x: 300, y: 600 })
            const answer = Overlays.showVeltoTopCard(shell, topCardContent, { top: 16, start: 16, end: 16 }, "ignored")
            testClock.advance(300)
            const card = shell.overlays.topEntry
            compare(find(card, "top-card").width, 600)
            mouseClick(find(card, "top-card"), 5, 5)   // inside the card, not on its button: nothing
            verify(!answer.done)
            mouseClick(below)
            compare(below.taps, 1)
            verify(card.dismissing)
            mouseClick(below)                          // a second tap during the exit
            compare(below.taps, 2)
            testClock.advance(240)
            verify(answer.done)
            compare(answer.result, "ignored")
            // Its own button answers for it.
            const acted = Overlays.showVeltoTopCard(shell, topCardContent, {}, "ignored")
            testClock.advance(300)
            mouseClick(find(shell.overlays.topEntry, "card-button"))
            testClock.advance(240)
            compare(acted.result, "print")
            // Reduced motion: in place at once, gone at once; Escape answers the dismissal result.
            Motion.setChoice("reduced")
            const still = Overlays.showVeltoTopCard(shell, topCardContent, {}, "ignored")
            compare(shell.overlays.topEntry.anim, 1)
            keyClick(Qt.Key_Escape)
            verify(still.done)
            compare(still.result, "ignored")
        }

        function test_a_covered_top_card_is_removed_with_its_result() {
            const answer = Overlays.showVeltoTopCard(shell, topCardContent, {}, "ignored")
            testClock.advance(300)
            const card = shell.overlays.topEntry
            card.dismissWith("later")
            open(sheetContent)                          // pushed over it while it leaves
            testClock.advance(240)
            verify(answer.done)
            compare(answer.result, "later")
            compare(shell.overlays.depth, 1)
        }
    }
}
