import QtQuick
import QtTest
import Velto.DesignSystem

Item {
    id: host
    width: 800
    height: 600

    Component { id: buttonC; VeltoButton { property int taps: 0; label: "Charge"; onClicked: taps++ } }
    Component { id: fieldC; VeltoField { width: 300 } }
    Component { id: amountC; VeltoAmountField { width: 300; property var reported: null; onAmountValue: (m) => reported = m } }
    Component { id: clippedC; VeltoClippedText { font: VeltoType.body } }
    Component { id: moneyBarC; VeltoMoneyBar { size: "bar"; label: "Charge"; minor: 11000; currency: "EGP" } }
    Component { id: chipC; VeltoChip { label: "Latte" } }
    Component {
        id: revealC
        VeltoRevealHints {
            property alias first: first
            property alias second: second
            y: 200
            width: 200
            height: 40
            Column {
                VeltoClippedText { id: first; width: 200; font: VeltoType.body; text: "Nour's table by the window" }
                VeltoClippedText { id: second; width: 200; font: VeltoType.body; text: "#2"; hint: "Takeaway for Omar" }
            }
        }
    }
    Component { id: rowC; VeltoListRow { width: 400; title: "Table"; subtitle: "<img src=x>" } }
    Component { id: tagC; VeltoTag { label: "Paid"; tone: "success" } }
    Component { id: chipToneC; StatusChip { label: "Offline"; tone: "danger"; glyph: "wifiOff" } }
    Component { id: kitRowC; VeltoRow { width: 400; title: "Printer"; detail: "Kitchen"; glyph: "printer" } }
    Component { id: navRowC; VeltoListRow { width: 400; title: "Card"; glyph: "printer" } }
    Component { id: ledgerRowC; VeltoListRow { width: 400; variant: "ledger"; title: "Cash in"; amount: 50000; currency: "EGP" } }
    Component { id: skeletonRowC; SkeletonRow { width: 400 } }
    Component {
        id: actionRowC
        VeltoListRow {
            variant: "bill"
            title: "Salma Farouk"
            subtitle: "Outside \u00B7 Pickup \u00B7 2 items \u00B7 12:40"
            amount: 18500
            currency: "EGP"
            status: ({ label: "Accepted", tone: "accent" })
            trailing: Component { VeltoButton { objectName: "row-act"; size: "compact"; label: "Start preparing" } }
        }
    }
    // Mirrored as the shell mirrors its page.
    Item {
        id: mirrored
        width: 800
        height: 600
        LayoutMirroring.enabled: VeltoLocale.rtl
        LayoutMirroring.childrenInherit: true
    }
    Component {
        id: spinnerHostC
        Item {
            property alias spinner: spinner
            VeltoSpinner { id: spinner }
        }
    }
    Component {
        id: chipRowC
        VeltoChipRow {
            property int chipCount: 3
            width: 300
            spacing: 10
            Repeater {
                model: chipCount
                Rectangle { objectName: "chip-" + index; width: 80; height: 44 }
            }
        }
    }
    Component { id: stepperC; VeltoStepper { property int asked: -1; onRequested: (v) => asked = v } }
    Component {
        id: hiddenStepperC
        Item {
            property alias stepper: stepper
            visible: false
            VeltoStepper { id: stepper; value: 1; property int asked: -1; onRequested: (v) => asked = v }
        }
    }
    Component {
        id: stepperRowC
        VeltoListRow {
            property int asked: -1
            property int taps: 0
            width: 400
            variant: "pick"
            title: "Espresso"
            onTapped: taps++
            trailing: Component { VeltoStepper { value: 1; max: 2; onRequested: (v) => asked = v } }
        }
    }

    TestCase {
        name: "Controls"
        when: windowShown

        function init() {
            Haptics.clear()
            Motion.setChoice("full")
            VeltoLocale.set("en")
        }

        function findByName(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = findByName(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }

        // The spinner of a button made idle turns once the button is busy, and stops when it is not.
        function test_button_made_busy_late_turns_its_spinner() {
            const b = createTemporaryObject(buttonC, host)
            const turning = (item) => {
                if (item.turning === true)
                    return 1
                let n = 0
                for (let i = 0; i < item.children.length; ++i)
                    n += turning(item.children[i])
                return n
            }
            compare(turning(b), 0)
            b.busy = true
            compare(turning(b), 1)
            b.busy = false
            compare(turning(b), 0)
        }

        function test_busy_button_ignores_taps() {
            const b = createTemporaryObject(buttonC, host, { busy: true })
            mouseClick(b)
            compare(b.taps, 0)
            compare(Haptics.calls.length, 0)
            b.busy = false
            mouseClick(b)
            compare(b.taps, 1)
            compare(Haptics.calls, ["impact"])
            b.enabled = false
            mouseClick(b)
            compare(b.taps, 1)
        }

        function test_pin_field_refuses_a_seventh_digit() {
            const f = createTemporaryObject(fieldC, host, { kind: "pin", maxLength: 6 })
            f.input.forceActiveFocus()
            for (const k of [Qt.Key_1, Qt.Key_2, Qt.Key_3, Qt.Key_4, Qt.Key_5, Qt.Key_6, Qt.Key_7])
                keyClick(k)
            compare(f.text, "123456")
            compare(f.input.echoMode, TextInput.Password)
            verify(!f.input.selectByMouse)
            compare(KeyboardDone.node, f.input)
            f.input.focus = false
            compare(KeyboardDone.node, null)
        }

        function test_numeric_fields_fold_arabic_digits() {
            const f = createTemporaryObject(fieldC, host, { kind: "decimal" })
            // What an Arabic keyboard types, delivered as a user edit.
            f.input.text = "\u0661\u0662\u066B\u0665.x"
            f.input.textEdited()
            compare(f.text, "12.5")
            const a = createTemporaryObject(amountC, host, { currency: "EGP" })
            a.input.text = "\u0661\u0662\u066B\u0665"
            a.input.textEdited()
            compare(a.input.text, "12.5")
            compare(a.reported, 1250)
            a.value = 1250          // the field's own report coming back keeps the text
            compare(a.input.text, "12.5")
            a.value = 2000
            compare(a.input.text, "20")
        }

        function test_clipped_text_hints_only_when_cut() {
            const t = createTemporaryObject(clippedC, host, { text: "A rather long guest name" })
            t.width = 40                      // too narrow: measured exactly
            const natural = t.fullWidth
            verify(natural > t.implicitWidth - 1 && natural <= t.implicitWidth)
            t.width = natural + 10
            verify(!t.cut)
            verify(!t.hintOffered)
            t.width = natural - 0.4
            verify(!t.cut)
            t.width = natural - 0.6
            verify(t.cut)
            t.width = 40
            verify(t.truncated)
            verify(t.hintOffered)
            t.width = natural + 10
            t.hint = "Full"
            t.alwaysHint = true
            verify(t.hintOffered)
        }

        function test_a_cut_text_makes_its_long_press_only_while_on_the_screen() {
            const shown = createTemporaryObject(clippedC, host, { text: "A rather long guest name", width: 40 })
            const leaving = createTemporaryObject(clippedC, host, { text: "A rather long guest name", width: 40 })
            verify(shown.hintOffered && leaving.hintOffered)
            // A list lets a row go: off the screen before the long press was made.
            leaving.parent = null
            tryVerify(() => shown.holdPart !== null)
            wait(0)
            compare(leaving.holdPart, null)
            // Back on the screen, it makes its own.
            leaving.parent = host
            tryVerify(() => leaving.holdPart !== null)
        }

        function test_reveal_area_shows_what_its_cut_texts_offer_in_one_bubble() {
            const area = createTemporaryObject(revealC, host)
            verify(!area.showing, "nothing is cut, nothing offered")
            area.second.alwaysHint = true
            area.first.width = 40
            // Both in the order they first came, whatever order they were offered in; no hold needed.
            compare(area.shownText, "Nour's table by the window\nTakeaway for Omar")
            verify(area.showing)
            tryVerify(() => area.bubbleOpen)
            area.active = false
            verify(!area.showing, "an inactive area shows nothing")
            tryVerify(() => !area.bubbleOpen)
            area.active = true
            area.first.width = 400
            compare(area.shownText, "Takeaway for Omar")
            area.second.alwaysHint = false
            verify(!area.showing, "the bubble hides once nothing is offered")
            // Its texts offer no hold of their own.
            area.first.width = 40
            verify(area.first.hintOffered)
            compare(area.first.revealScope, area)
        }

        function test_reduced_motion_stops_the_shrink_not_the_click() {
            const c = createTemporaryObject(chipC, host)
            const press = findByName(c, "tactile")
            Motion.setChoice("reduced")
            mousePress(c)
            testClock.advance(100)
            compare(press.currentScale, 1)
            compare(Haptics.calls, ["selection"])
            mouseRelease(c)
            Motion.setChoice("full")
            mousePress(c)
            testClock.advance(100)
            verify(press.currentScale < 0.99)
            mouseRelease(c)
            testClock.advance(1000)
            compare(press.currentScale, 1)
        }

        function test_markup_shows_as_typed() {
            const r = createTemporaryObject(rowC, host)
            const t = createTemporaryObject(clippedC, host, { text: "<img src=x>", width: 300 })
            compare(t.textFormat, Text.PlainText)
            verify(t.implicitWidth > 40)   // drawn as characters, not as an image
            verify(r !== null)
        }

        // A control made while the theme blends ends in the new theme's tones, like one made after.
        function test_tones_made_during_a_blend_end_in_the_new_theme() {
            const tagText = (t) => t.children[0].children[1]
            for (const [from, to] of [["light", "dark"], ["dark", "light"]]) {
                Theme.setChoice(from)
                testClock.advance(1000)
                const before = createTemporaryObject(tagC, host)
                const fromFill = before.color.toString()
                Theme.setChoice(to)
                const atStart = createTemporaryObject(tagC, host)
                const chipAtStart = createTemporaryObject(chipToneC, host)
                testClock.advance(100)
                const midway = createTemporaryObject(tagC, host)
                testClock.advance(1000)
                const after = createTemporaryObject(tagC, host)
                const chipAfter = createTemporaryObject(chipToneC, host)
                verify(!Qt.colorEqual(after.color, fromFill), to)
                for (const t of [before, atStart, midway]) {
                    verify(Qt.colorEqual(t.color, after.color), to + ": fill " + t.color + " vs " + after.color)
                    verify(Qt.colorEqual(tagText(t).color, tagText(after).color), to + ": text")
                }
                verify(Qt.colorEqual(chipAtStart.color, chipAfter.color), to + ": chip fill")
                verify(Qt.colorEqual(chipAtStart.border.color, chipAfter.border.color), to + ": chip border")
            }
            Theme.setChoice("light")
            testClock.advance(1000)
        }

        // The leading glyph sits at the row's start edge with its 16 of gap towards the title, and a
        // placeholder's blocks start at the start side: in English and mirrored in Arabic.
        function test_rows_keep_the_lead_gap_on_the_title_side() {
            const xOf = (i) => i.mapToItem(null, 0, 0).x
            for (const lang of ["en", "ar"]) {
                VeltoLocale.set(lang)
                const rtl = lang === "ar"
                for (const [c, leadName, leadWidth] of [[kitRowC, "row-lead", 22], [navRowC, "row-lead", 22], [ledgerRowC, "ledger-disc", 32]]) {
                    const r = createTemporaryObject(c, mirrored)
                    const lead = findByName(r, leadName)
                    const title = findByName(r, "row-title")
                    const rowX = xOf(r)
                    compare(lead.width, leadWidth)
                    if (rtl) {
                        compare(xOf(lead) + lead.width, rowX + 400 - 20, lang + " " + leadName)
                        compare(xOf(title) + title.width, xOf(lead) - 16, lang + " " + leadName)
                    } else {
                        compare(xOf(lead), rowX + 20, lang + " " + leadName)
                        compare(xOf(title), xOf(lead) + leadWidth + 16, lang + " " + leadName)
                    }
                }
                const sk = createTemporaryObject(skeletonRowC, mirrored)
                const block = findByName(sk, "skeleton-title-block")
                if (rtl)
                    compare(xOf(block) + block.width, xOf(sk) + 400 - 12, lang)
                else
                    compare(xOf(block), xOf(sk) + 12, lang)
            }
        }

        // A row of chips starts at the start edge: while they fit the first chip stands against
        // it (the right in Arabic), and chips past the width leave the first in sight.
        function test_a_chip_row_starts_at_the_start_edge_data() {
            return [{ tag: "en fits", lang: "en", count: 3 }, { tag: "ar fits", lang: "ar", count: 3 },
                    { tag: "en past the width", lang: "en", count: 6 }, { tag: "ar past the width", lang: "ar", count: 6 }]
        }
        function test_a_chip_row_starts_at_the_start_edge(data) {
            VeltoLocale.set(data.lang)
            const strip = createTemporaryObject(chipRowC, mirrored, { chipCount: data.count })
            const first = findByName(strip, "chip-0")
            verify(waitForItemPolished(first.parent))
            const x = first.mapToItem(strip, 0, 0).x
            if (data.lang === "ar")
                compare(x + first.width, 300)
            else
                compare(x, 0)
            compare(strip.height, 44)
        }

        // A row whose end control would squeeze its title stands the control on a line of its own
        // below, at the end side, the title and subtitle whole; with room it stays on the line.
        function test_a_row_stands_its_end_control_below_where_it_would_cut_the_title_data() {
            return [
                { tag: "phone, en", lang: "en", width: 358, stacked: true },
                { tag: "phone, ar", lang: "ar", width: 358, stacked: true },
                { tag: "tablet, en", lang: "en", width: 800, stacked: false },
                { tag: "tablet, ar", lang: "ar", width: 800, stacked: false }
            ]
        }
        function test_a_row_stands_its_end_control_below_where_it_would_cut_the_title(data) {
            VeltoLocale.set(data.lang)
            const r = createTemporaryObject(actionRowC, mirrored, { width: data.width })
            waitForRendering(r)
            const title = findByName(r, "row-title")
            const subtitle = findByName(r, "row-subtitle")
            const act = findByName(r, "row-act")
            verify(!title.cut, "the title is cut to " + title.width)
            verify(!subtitle.cut, "the subtitle is cut to " + subtitle.width)
            const rowBox = r.mapToItem(null, 0, 0)
            const actBox = act.mapToItem(null, 0, 0)
            const titleBox = title.mapToItem(null, 0, 0)
            verify(actBox.x >= rowBox.x + 20 - 0.5 && actBox.x + act.width <= rowBox.x + data.width - 20 + 0.5, "the control stands inside the row")
            verify(actBox.y + act.height <= rowBox.y + r.height + 0.5, "the control stands inside the row")
            const below = actBox.y >= subtitle.mapToItem(null, 0, 0).y + subtitle.height
            compare(below, data.stacked, "the control stands below the texts")
            // At the end side: the right, the left in Arabic.
            if (data.lang === "ar")
                fuzzyCompare(actBox.x, rowBox.x + 20, 0.5)
            else if (data.stacked)
                fuzzyCompare(actBox.x + act.width, rowBox.x + data.width - 20, 0.5)
            else
                verify(actBox.x > titleBox.x + title.width, "the control stands after the title")
        }

        function test_stepper_keys_follow_min_and_max() {
            const s = createTemporaryObject(stepperC, host, { value: 1, min: 1, max: 3 })
            mouseClick(findByName(s, "stepper-minus"))
            compare(s.asked, -1)
            mouseClick(findByName(s, "stepper-plus"))
            compare(s.asked, 2)
            s.value = 3
            s.asked = -1
            mouseClick(findByName(s, "stepper-plus"))
            compare(s.asked, -1)
        }

        // A glyph given after the button was made shows, taking its room beside the label, and
        // goes again when taken off: the button's parts follow its glyph both ways.
        function test_button_glyph_given_late_shows_and_goes() {
            const plain = createTemporaryObject(buttonC, host)
            const b = createTemporaryObject(buttonC, host)
            const shownGlyphs = (item) => {
                let n = item !== b && item.glyph === "plus" && item.visible && item.width > 0 ? 1 : 0
                for (let i = 0; i < item.children.length; ++i)
                    n += shownGlyphs(item.children[i])
                return n
            }
            compare(shownGlyphs(b), 0)
            b.glyph = "plus"
            compare(shownGlyphs(b), 1)
            compare(b.implicitWidth, plain.implicitWidth + b.spec.glyph + b.spec.gap)
            b.glyph = ""
            compare(shownGlyphs(b), 0)
            compare(b.implicitWidth, plain.implicitWidth)
        }

        // A stepper under a hidden parent (an option card's unchosen row) gets its keys once the
        // parent shows, at the width and with the taps of one shown from the start.
        function test_stepper_shown_late_has_its_keys() {
            const shown = createTemporaryObject(stepperC, host, { value: 1 })
            const box = createTemporaryObject(hiddenStepperC, host)
            compare(box.stepper.width, shown.width)
            box.visible = true
            const plus = findByName(box.stepper, "stepper-plus")
            verify(plus !== null)
            compare(box.stepper.width, shown.width)
            compare(plus.x + plus.width, shown.width)
            mouseClick(plus)
            compare(box.stepper.asked, 2)
        }

        // A control at the end of a row takes its own taps whether the row acts on a tap or not; the
        // row itself acts only when it is tappable.
        function test_a_row_s_trailing_control_takes_taps() {
            for (const tappable of [false, true]) {
                const row = createTemporaryObject(stepperRowC, host, { tappable: tappable })
                const plus = findByName(row, "stepper-plus")
                verify(plus !== null)
                mouseClick(plus)
                compare(row.asked, 2, "tappable " + tappable)
                row.asked = -1
                mouseClick(row, 40, row.height / 2)
                compare(row.asked, -1)
                tryCompare(row, "taps", tappable ? 1 : 0)
            }
        }

        function test_icons_resolve_and_unknown_names_take_no_space() {
            compare(Icons.glyphFor("chevron.forward"), "chevronForward")
            compare(Icons.fontCharFor("chevron.right", true), Icons.fontCharFor("chevron.left", false))
            compare(Icons.glyphFor("nonsense"), "")
            compare(Icons.fontCharFor("nonsense", false), "")
            // The kit's own glyph names are drawn too (the empty states' badges name them so), and a
            // name the font has stays the font's.
            compare(Icons.glyphFor("checkCircle"), "checkCircle")
            compare(Icons.fontCharFor("checkCircle", false), "")
            compare(Icons.glyphFor("check"), Icons.fontCharFor("check", false) !== "" ? "" : "check")
        }

        // The charge bar keeps its label whole and its amount beside it, never under it: at a narrow
        // cart's width the amount shrinks to the room the label leaves; at a wide one it is whole.
        function test_money_bar_keeps_its_label_and_amount_apart_data() {
            return [
                { tag: "narrow cart, English", width: 197, lang: "en", label: "Charge", minor: 11000, whole: false },
                { tag: "narrow cart, Arabic", width: 197, lang: "ar", label: "\u062A\u062D\u0635\u064A\u0644", minor: 11000, whole: false },
                { tag: "narrow cart, a large sum", width: 197, lang: "en", label: "Charge", minor: 123456700, whole: false },
                { tag: "wide sheet", width: 480, lang: "en", label: "Charge", minor: 11000, whole: true },
            ]
        }
        function test_money_bar_keeps_its_label_and_amount_apart(data) {
            VeltoLocale.set(data.lang)
            const bar = createTemporaryObject(moneyBarC, host, { width: data.width, label: data.label, minor: data.minor })
            const label = findByName(bar, "money-bar-label")
            const amount = findByName(bar, "money-bar-amount")
            tryVerify(() => amount.implicitWidth > 0)
            const l = label.mapToItem(bar, 0, 0, label.implicitWidth, label.height)
            const a = amount.mapToItem(bar, 0, 0, amount.width, amount.height)
            verify(label.width >= label.implicitWidth, "the label is cut: " + label.width + " of " + label.implicitWidth)
            verify(l.x + l.width <= a.x || a.x + a.width <= l.x,
                   "the label " + l.x + ".." + (l.x + l.width) + " and the amount " + a.x + ".." + (a.x + a.width) + " meet")
            verify(a.x >= 0 && a.x + a.width <= bar.width, "the amount leaves the bar")
            compare(amount.scale === 1, data.whole)
        }

        function test_money_text_formats_in_the_language() {
            compare(VeltoFormat.money(-500, "EGP", "en"), "\u2212EGP 5.00")
            compare(VeltoFormat.money(500, "EGP", "ar", true), "\u2066+5.00\u2069 \u062C.\u0645")
            compare(VeltoFormat.elapsed(3660, "en"), "1h 01m")
            compare(Theme.hexColor("#800F7A8A"), Qt.color("#0F7A8A"))
        }

        function test_spinner_turns_only_while_shown() {
            const host_ = createTemporaryObject(spinnerHostC, host)
            const s = host_.spinner
            verify(s.turning)
            // Hidden itself, then shown again.
            s.visible = false
            verify(!s.turning)
            s.visible = true
            verify(s.turning)
            // Under a hidden parent, then the parent shown again.
            host_.visible = false
            verify(!s.turning)
            host_.visible = true
            verify(s.turning)
        }
    }
}
