import QtQuick
import QtTest
import Velto.DesignSystem

Item {
    id: root
    width: 1000
    height: 700

    ListModel {
        id: bills
        ListElement { key: "b1"; table: "Table 1"; waiter: "Sara"; guests: "3"; total: 84500; hasPanel: true }
        ListElement { key: "b2"; table: "Table 2"; waiter: "Omar"; guests: "2"; total: 12000; hasPanel: true }
        ListElement { key: "b3"; table: "Table 3"; waiter: "Mona"; guests: "5"; total: 5000; hasPanel: false }
    }
    Component {
        id: tableC
        VeltoDataTable {
            width: 900
            model: bills
            keyRole: "key"
            VeltoColumn { label: "Table"; textRole: "table"; emphasis: true }
            VeltoColumn { label: "Waiter"; textRole: "waiter"; dropOrder: 2 }
            VeltoColumn { label: "Guests"; textRole: "guests"; numeric: true; dropOrder: 3; width: 80 }
            VeltoColumn { label: "Total"; amountRole: "total"; currency: "EGP"; align: "end"; width: 140 }
        }
    }
    Component { id: panelC; Text { property var row; text: row ? "Panel of " + row.table : "" } }
    // Mirrored as the shell mirrors its page.
    Item {
        id: mirrored
        width: 1000
        height: 700
        LayoutMirroring.enabled: VeltoLocale.rtl
        LayoutMirroring.childrenInherit: true
    }

    TestCase {
        name: "DataTable"
        when: windowShown

        function init() {
            Motion.setChoice("full")
            VeltoLocale.set("en")
        }
        function find(item, name) {
            if (item.objectName === name)
                return item
            for (let i = 0; i < item.children.length; ++i) {
                const found = find(item.children[i], name)
                if (found)
                    return found
            }
            return null
        }
        function all(item, name, out) {
            out = out || []
            if (item.objectName === name)
                out.push(item)
            for (let i = 0; i < item.children.length; ++i)
                all(item.children[i], name, out)
            return out
        }

        function test_grid_drops_columns_as_it_narrows_and_phone_rows_below_600() {
            const t = createTemporaryObject(tableC, root)
            compare(t.layout.fitted.length, 4)
            compare(all(t, "table-row").length, 3)
            verify(find(t, "table-header").visible)
            // All four need 88 + 88 + 80 + 140 + 3 x 16 = 444 beside 40 of padding (and 2 of frame).
            t.width = 40 + 444 + 2
            verify(t.phone)      // below 600 the table takes phone rows anyway
            t.phoneRows = false
            compare(t.layout.fitted.length, 4)
            t.width -= 1         // Guests goes first (drop order 3)
            compare(t.layout.fitted.map(f => f.column.label), ["Table", "Waiter", "Total"])
            t.width = 40 + 348 + 2 - 1   // then Waiter (2); Total (0) never goes
            compare(t.layout.fitted.map(f => f.column.label), ["Table", "Total"])
            t.phoneRows = undefined
            t.width = 900
            verify(!t.phone)
        }

        function test_phone_rows_take_title_value_and_meta() {
            const t = createTemporaryObject(tableC, root, { width: 390 })
            verify(t.phone)
            const row = all(t, "table-row")[0]
            const list = find(row, "table-phone-row")
            compare(list.title, "Table 1")
            compare(list.amount, 84500)
            // Waiter (drop order 2) reaches the subtitle; guests (3) does not.
            compare(list.subtitle, "Sara")
        }

        function test_tap_chevron_toggles_and_the_row_taps() {
            const t = createTemporaryObject(tableC, root, { rowsTappable: true, expandedPanel: panelC, expandableRole: "hasPanel" })
            let tapped = -1, changes = []
            t.rowTapped.connect((i, key) => tapped = i)
            t.expansionChanged.connect((key, on) => changes.push(key + ":" + on))
            const first = all(t, "table-row")[0]
            mouseClick(find(first, "table-row-line"), 200, 32)
            compare(tapped, 0)
            compare(changes.length, 0)
            mouseClick(find(first, "table-chevron"))
            compare(changes, ["b1:true"])
            testClock.advance(300)
            verify(find(first, "table-expansion").height > 0)
            // Its panel goes (the role turns false): no panel, still expandable, collapses on the next toggle.
            bills.setProperty(0, "hasPanel", false)
            testClock.advance(300)
            compare(find(first, "table-expansion").height, 0)
            verify(find(first, "table-chevron").visible)
            mouseClick(find(first, "table-chevron"))
            compare(changes, ["b1:true", "b1:false"])
            verify(!find(all(t, "table-row")[2], "table-chevron").visible)   // never had a panel
            bills.setProperty(0, "hasPanel", true)
        }

        function test_without_row_taps_the_whole_row_toggles_at_once_under_reduced_motion() {
            Motion.setChoice("reduced")
            const t = createTemporaryObject(tableC, root, { expandedPanel: panelC })
            const first = all(t, "table-row")[0]
            mouseClick(find(first, "table-row-line"), 200, 32)
            compare(find(first, "table-expansion").height, find(first, "table-panel").height)
            verify(find(first, "table-panel").height > 28)
        }

        // Where a text's glyphs end on the start or end side, in window x.
        function inkEdges(t) {
            const left = t.mapToItem(null, 0, 0).x
            const align = t.effectiveHorizontalAlignment
            const from = align === Text.AlignRight ? t.width - t.contentWidth
                       : align === Text.AlignHCenter ? (t.width - t.contentWidth) / 2 : 0
            return { left: left + from, right: left + from + t.contentWidth }
        }

        // Amounts line up on the decimal point, the expanded text and the placeholder blocks stand
        // at the start side: in English and mirrored in Arabic.
        function test_amounts_panels_and_placeholders_follow_the_language() {
            for (const lang of ["en", "ar"]) {
                VeltoLocale.set(lang)
                const rtl = lang === "ar"
                const t = createTemporaryObject(tableC, mirrored, { expandedPanel: panelC })
                const rows = all(t, "table-row")
                const ends = rows.map(r => inkEdges(find(r, "table-amount")).right)
                // 845.00, 120.00 and 50.00: the widths differ, the decimal ends do not.
                compare(ends[1], ends[0], lang)
                compare(ends[2], ends[0], lang)
                const header = all(t, "table-header-label").find(h => h.text === "TOTAL")
                compare(inkEdges(header).right, ends[0], lang)
                t.layout.toggle("b1")
                testClock.advance(300)
                const ink = inkEdges(find(rows[0], "table-panel-content").item)
                const tableLeft = t.mapToItem(null, 0, 0).x
                if (rtl)
                    compare(ink.right, tableLeft + t.width - 1 - 20, lang)
                else
                    compare(ink.left, tableLeft + 1 + 20, lang)

                // Phone rows: the same amounts, one list, each at the row's end side (20 in from
                // its edge: the right in English, the left in Arabic), not at the inner side of
                // the column's width.
                const stacked = createTemporaryObject(tableC, mirrored, { width: 390 })
                const amounts = all(stacked, "bill-amount")
                compare(amounts.length, 3)
                for (const m of amounts) {
                    let line = m
                    while (line.objectName !== "table-phone-row")
                        line = line.parent
                    // Measured once the row has laid out its parts.
                    const lineX = () => line.mapToItem(null, 0, 0).x
                    if (rtl)
                        tryVerify(() => m.mapToItem(null, 0, 0).x === lineX() + 20, 5000, lang)
                    else
                        tryVerify(() => m.mapToItem(null, m.width, 0).x === lineX() + line.width - 20, 5000, lang)
                }

                const phone = createTemporaryObject(tableC, mirrored, { width: 390, tableState: "loading" })
                const block = find(phone, "table-phone-title-block")
                const blockBox = block.parent.mapToItem(null, 0, 0).x
                const blockX = block.mapToItem(null, 0, 0).x
                if (rtl)
                    compare(blockX + block.width, blockBox + block.parent.width, lang)
                else
                    compare(blockX, blockBox, lang)
            }
        }

        function test_states_empty_with_more_and_the_footer() {
            const empty = Qt.createQmlObject('import QtQuick; ListModel {}', root)
            const t = createTemporaryObject(tableC, root, { model: empty, hasMore: true, canLoadMore: true, loadMoreLabel: "More",
                                                          empty: { title: "No bills", glyph: "tray" } })
            verify(find(t, "table-empty") !== null)
            verify(find(t, "table-footer") !== null)
            let asked = 0
            t.loadMore.connect(() => asked++)
            mouseClick(find(t, "table-load-more"))
            compare(asked, 1)
            t.loadingMore = true
            verify(find(t, "table-footer-spinner").visible)
            verify(!find(t, "table-load-more").visible)
            t.tableState = "loading"
            t.loadingRows = 4
            verify(find(t, "table-empty") === null)
            t.tableState = "error"
            t.errorMessage = "Could not load"
            let retried = 0
            t.retry.connect(() => retried++)
            mouseClick(find(t, "error-retry"))
            compare(retried, 1)
        }

        function test_scrolling_mode_builds_only_the_rows_in_view() {
            const many = Qt.createQmlObject('import QtQuick; ListModel {}', root)
            for (let i = 0; i < 500; ++i)
                many.append({ key: "k" + i, table: "Table " + i, waiter: "W", guests: "2", total: i * 100, hasPanel: false })
            const t = createTemporaryObject(tableC, root, { model: many, fillHeight: true, height: 600 })
            verify(t.list.visible)
            verify(all(t, "table-row").length < 30)
            t.list.contentY = 64 * 300
            testClock.advance(50)
            verify(all(t, "table-row").length < 30)
            verify(find(t, "table-header").visible)
        }

        // The pinned header stands over the rows scrolled beneath it: a tap on it taps no row, by
        // mouse and by touch; the row just below it still taps.
        function test_a_tap_on_the_pinned_header_taps_no_row_beneath_it() {
            const many = Qt.createQmlObject('import QtQuick; ListModel {}', root)
            for (let i = 0; i < 60; ++i)
                many.append({ key: "k" + i, table: "Table " + i, waiter: "W", guests: "2", total: i * 100, hasPanel: false })
            const t = createTemporaryObject(tableC, root, { model: many, fillHeight: true, height: 600, rowsTappable: true })
            let tapped = []
            t.rowTapped.connect((i, key) => tapped.push(key))
            t.list.contentY = t.list.contentY + 64 * 5 + 20
            testClock.advance(50)
            const header = find(t, "table-header")
            verify(header.visible)
            const headerMiddle = header.mapToItem(root, header.width / 2, header.height / 2)
            mouseClick(root, headerMiddle.x, headerMiddle.y)
            compare(tapped, [])
            const touch = touchEvent(root)
            touch.press(0, root, headerMiddle.x, headerMiddle.y).commit()
            touch.release(0, root, headerMiddle.x, headerMiddle.y).commit()
            compare(tapped, [])
            const below = header.mapToItem(root, header.width / 2, header.height + 30)
            mouseClick(root, below.x, below.y)
            compare(tapped.length, 1)
        }
    }
}
