import QtQuick
import QtTest
import Velto.DesignSystem
import Velto.Order

// A menu tile paints its whole name: no ancestor of the name clips the ink of its glyphs (the
// marks above Arabic letters reach higher than Latin capitals, past the top of a 1.25 line), and
// the ink stays below the picture; on one line and on two, in Arabic and in English, at the
// compact grid's tile width and at a phone's. A tile with a picture shows it in place of the wash
// and initials, and one whose file cannot be read keeps them. A tile's wash follows a change of its
// colour and of the reading direction as a tile made anew with them shows it.
Item {
    id: root
    width: 400
    height: 400

    Component {
        id: tileC
        SellTile { itemId: "x"; priceMinor: 4500; kind: "item"; inCart: 0; currency: "EGP" }
    }
    Component {
        id: holderC
        Item {
            property alias tile: held
            property bool mirrored: false
            width: 158
            height: SellRules.tileExtent(1, 158)
            LayoutMirroring.enabled: mirrored
            LayoutMirroring.childrenInherit: true
            SellTile {
                id: held
                anchors.fill: parent
                itemId: "x"; name: "Flat White"; priceMinor: 4500; kind: "item"; inCart: 0; currency: "EGP"
            }
        }
    }
    Component {
        id: mirroredC
        Item {
            property alias tile: made
            property alias inCart: made.inCart
            property alias kind: made.kind
            LayoutMirroring.enabled: VeltoLocale.rtl
            LayoutMirroring.childrenInherit: true
            SellTile {
                id: made
                anchors.fill: parent
                itemId: "x"; name: "Breakfast"; priceMinor: 4500; kind: "item"; inCart: 0; currency: "EGP"
            }
        }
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

        // The price shrinks to the tile's width from its start edge, and never grows.
        function test_the_price_fits_the_tile_data() {
            return [
                { tag: "fits", lang: "en", price: 4500, width: 158, scaled: false },
                { tag: "too wide", lang: "en", price: 123456789900, width: 103.75, scaled: true },
                { tag: "too wide, Arabic", lang: "ar", price: 123456789900, width: 103.75, scaled: true }
            ]
        }
        function test_the_price_fits_the_tile(data) {
            VeltoLocale.set(data.lang)
            const tile = createTemporaryObject(tileC, root, { name: "Latte", priceMinor: data.price, width: data.width,
                                                             height: SellRules.tileExtent(1, data.width) })
            const price = find(tile, "tile-price-x")
            const column = price.parent
            compare(price.scale < 1, data.scaled, "scale " + price.scale)
            verify(price.scale <= 1)
            const start = price.mapToItem(column, 0, 0).x
            const end = price.mapToItem(column, price.width, 0).x
            verify(Math.min(start, end) >= -0.5 && Math.max(start, end) <= column.width + 0.5,
                   "the price spans " + start + " to " + end + " of " + column.width)
            // From the start edge: the left in English, the right in Arabic.
            if (data.lang === "ar")
                verify(Math.abs(Math.max(start, end) - column.width) < 0.5)
            else
                verify(Math.abs(Math.min(start, end)) < 0.5)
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

        function shotOf(holder) {
            waitForRendering(holder)
            return grabImage(find(holder.tile, "tile-wash-x"))
        }
        // The same wash, but for the corners above it, where the tile's own rounded edge shows (the
        // software renderer's corners of a rectangle whose direction turned differ by a shade).
        function sameWash(a, b) {
            for (let y = 0; y < a.height; ++y) {
                for (let x = 0; x < a.width; ++x) {
                    if (y < 14 && (x < 14 || x >= a.width - 14))
                        continue
                    if (!Qt.colorEqual(a.pixel(x, y), b.pixel(x, y)))
                        return false
                }
            }
            return true
        }
        function freshShot(accent, mirrored) {
            const holder = createTemporaryObject(holderC, root, { mirrored: mirrored })
            holder.tile.accent = accent
            const shot = shotOf(holder)
            holder.destroy()
            return shot
        }
        function test_the_wash_follows_its_colour_and_direction() {
            const green = freshShot("#2E7D32", false)
            const holder = createTemporaryObject(holderC, root)
            holder.tile.accent = "#8A4B1F"
            const brown = shotOf(holder)
            verify(!sameWash(brown, green))
            holder.tile.accent = "#2E7D32"
            verify(sameWash(shotOf(holder), green), "the wash took the new colour")
            const greenMirrored = freshShot("#2E7D32", true)
            verify(!sameWash(greenMirrored, green))
            holder.mirrored = true
            verify(sameWash(shotOf(holder), greenMirrored), "the wash turned with the reading direction")
        }

        // A combo's tile carries its tag at the top start, clear of the count at the top end; a
        // plain item's carries none. Assistive technology hears its name, tag and price.
        function test_a_combo_tile_reads_combo_data() {
            const rows = []
            for (const lang of ["en", "ar"]) {
                for (const width of [103.75, 158]) {
                    for (const inCart of [0, 3])
                        rows.push({ tag: lang + ", " + width + ", " + inCart + " in the cart", lang: lang, width: width, inCart: inCart })
                }
            }
            return rows
        }
        function test_a_combo_tile_reads_combo(data) {
            VeltoLocale.set(data.lang)
            const holder = createTemporaryObject(mirroredC, root, { kind: "combo", inCart: data.inCart,
                                                                  width: data.width, height: SellRules.tileExtent(1, data.width) })
            const tile = holder.tile
            waitForRendering(holder)
            const tag = find(tile, "tile-combo-x")
            verify(tag !== null && tag.visible)
            compare(tag.label, Texts.tr("combo.badge"))
            const place = tag.mapToItem(tile, 0, 0)
            fuzzyCompare(place.x, data.lang === "ar" ? tile.width - 9 - tag.width : 9, 0.5)
            if (data.inCart > 0) {
                const count = find(tile, "tile-count-x")
                const disc = count.mapToItem(tile, 0, 0)
                verify(data.lang === "ar" ? place.x >= disc.x + count.width : place.x + tag.width <= disc.x,
                       "the tag runs under the count: " + place.x + " + " + tag.width + " against " + disc.x)
            }
            compare(tile.Accessible.name, "Breakfast, " + Texts.tr("combo.badge") + ", " + VeltoFormat.money(4500, "EGP", data.lang, false))
            holder.kind = "item"
            verify(!tag.visible, "a plain item shows no tag")
            compare(tile.Accessible.name, "Breakfast, " + VeltoFormat.money(4500, "EGP", data.lang, false))
        }
    }
}
