import QtQuick
import QtTest
import Velto.DesignSystem
import Velto.Order

// A menu tile paints its whole name: no ancestor of the name clips the ink of its glyphs (the
// marks above Arabic letters reach higher than Latin capitals, past the top of a 1.25 line), and
// the ink stays below the picture; on one line and on two, in Arabic and in English, at the
// compact grid's tile width and at a phone's. A tile with a picture shows it in place of the wash
// and initials, and one whose file cannot be read keeps them.
Item {
    id: root
    width: 400
    height: 400

    Component {
        id: tileC
        SellTile { itemId: "x"; priceMinor: 4500; kind: "item"; inCart: 0; currency: "EGP" }
    }
    TextMetrics { id: metrics }

    TestCase {
        name: "OrderSellTile"
        when: windowShown

        function cleanup() { VeltoLocale.set("en") }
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

        function test_the_name_is_painted_whole_data() {
            const rows = []
            const names = [
                { tag: "ar, one line", lang: "ar", name: "شاي بالنعناع" },
                { tag: "ar, marks above", lang: "ar", name: "أيس لاتيه" },
                { tag: "ar, vowel marks", lang: "ar", name: "قَهْوَةٌ مُثَلَّجَة" },
                { tag: "ar, stacked", lang: "ar", name: "شَّايٌ لِّأُمِّي" },
                { tag: "ar, two lines", lang: "ar", name: "كرواسون بالشوكولاتة واللوز", lines: 2 },
                { tag: "en, one line", lang: "en", name: "Flat White" },
                { tag: "en, two lines", lang: "en", name: "Almond Chocolate Croissant", lines: 2 }
            ]
            for (const n of names) {
                for (const width of [103.75, 158]) {
                    rows.push({ tag: n.tag + ", " + width, lang: n.lang, name: n.name, width: width, lines: n.lines ?? 1 })
                }
            }
            return rows
        }
        function test_the_name_is_painted_whole(data) {
            VeltoLocale.set(data.lang)
            const tile = createTemporaryObject(tileC, root, { name: data.name, width: data.width,
                                                             height: SellRules.tileExtent(1, data.width) })
            verify(tile !== null)
            const text = find(tile, "tile-name-x")
            waitForRendering(tile)
            // The ink of the first line (from its baseline) and of the last (the line count down).
            metrics.font = text.font
            metrics.text = data.name
            const ink = metrics.tightBoundingRect
            const lineHeight = text.lineCount > 0 ? text.contentHeight / text.lineCount : 0
            const inkTop = text.mapToItem(tile, 0, text.baselineOffset + ink.y).y
            const inkBottom = text.mapToItem(tile, 0, text.baselineOffset + (text.lineCount - 1) * lineHeight + ink.y + ink.height).y
            for (let p = text; p !== null && p !== tile.parent; p = p.parent) {
                if (!p.clip)
                    continue
                const box = p.mapToItem(tile, 0, 0)
                verify(inkTop >= box.y - 0.5, "the name's top is clipped by " + p + ": " + inkTop + " < " + box.y)
                verify(inkBottom <= box.y + p.height + 0.5, "the name's foot is clipped by " + p + ": " + inkBottom + " > " + (box.y + p.height))
            }
            // The ink stays between the picture and the price.
            const art = find(tile, "tile-art-x")
            verify(inkTop >= art.mapToItem(tile, 0, art.height).y, "the name reaches into the picture")
            const price = find(tile, "tile-price-x")
            verify(text.mapToItem(tile, 0, text.baselineOffset).y < price.mapToItem(tile, 0, 0).y)
            // A name whose words fit shows on as many lines as it needs, up to two.
            compare(text.lineCount, data.lines)
        }

        function test_a_picture_takes_the_washs_place_data() {
            return [
                { tag: "a picture", picture: Qt.resolvedUrl("../../testdata/marks/sync_glyph_offline.png"), shown: true },
                { tag: "a file that cannot be read", picture: Qt.resolvedUrl("no-such-picture.png"), shown: false },
                { tag: "none", picture: "", shown: false }
            ]
        }
        function test_a_picture_takes_the_washs_place(data) {
            const tile = createTemporaryObject(tileC, root, { name: "Flat White", picture: data.picture, width: 158,
                                                             height: SellRules.tileExtent(1, 158) })
            verify(tile !== null)
            const picture = () => find(tile, "tile-picture-x")
            if (data.picture !== "")
                tryVerify(() => picture() !== null && picture().status !== Image.Loading)
            compare(picture() !== null && picture().visible, data.shown)
            compare(find(tile, "tile-wash-x").visible, !data.shown)
            if (data.shown)
                compare(picture().sourceSize.width, Math.round((158 - 2) * Screen.devicePixelRatio))
        }
    }
}
