#include "core/print/text_draw.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <string>
#include <vector>

namespace velto::print {
namespace {

// Leftmost and rightmost inked column of the canvas (-1, -1 when blank).
std::pair<int, int> ink_columns(const PrintCanvas& canvas) {
  int lo = -1, hi = -1;
  for (std::size_t y = 0; y < canvas.ink.rows(); ++y)
    for (std::size_t x = 0; x < canvas.ink.width; ++x)
      if (canvas.ink.black(x, y)) {
        lo = lo < 0 ? static_cast<int>(x) : std::min(lo, static_cast<int>(x));
        hi = std::max(hi, static_cast<int>(x));
      }
  return {lo, hi};
}

// A negative amount takes a hyphen-minus; the receipt's totals that are taken away write the minus
// sign U+2212 before the amount themselves.
TEST(MoneyText, MagnitudeWithTwoDecimalsAndNoGrouping) {
  struct Case {
    std::int64_t amount;
    std::string_view currency, text;
  };
  for (const Case& c : {Case{1250, "EGP", "12.50 EGP"}, Case{-5, "", "-0.05"}, Case{0, "", "0.00"},
                        Case{123456789, "", "1234567.89"}, Case{-1250, "EGP", "-12.50 EGP"},
                        Case{std::numeric_limits<std::int64_t>::min(), "", "-92233720368547758.08"},
                        Case{std::numeric_limits<std::int64_t>::max(), "", "92233720368547758.07"}})
    EXPECT_EQ(money_text(c.amount, c.currency), c.text);
}

TEST(NameWithSize, DropsOnlyEmptyAndOneSizeLabels) {
  struct Case {
    std::optional<std::string_view> size;
    std::string_view text;
  };
  for (const Case& c : {Case{"Large", "Latte (Large)"}, Case{" ONE SIZE ", "Latte"}, Case{"One_Size", "Latte"},
                        Case{"   ", "Latte (   )"}, Case{"", "Latte"}, Case{std::nullopt, "Latte"},
                        Case{"one-size", "Latte (one-size)"}})
    EXPECT_EQ(name_with_size("Latte", c.size), c.text) << (c.size ? *c.size : "none");
}

TEST(PercentLabel, RoundsToOneDecimalShownOnlyWhenFractional) {
  struct Case {
    double rate;
    std::string_view text;
  };
  for (const Case& c : {Case{0.14, "VAT (14%)"}, Case{0.125, "VAT (12.5%)"}, Case{0.1425, "VAT (14.3%)"},
                        Case{0, "VAT (0%)"}, Case{0.05, "VAT (5%)"}, Case{1.0, "VAT (100%)"}})
    EXPECT_EQ(percent_label("VAT", c.rate), c.text) << c.rate;
}

TEST(RecipeLineText, DropsOnlyZerosAfterThePoint) {
  struct Case {
    double quantity;
    std::string_view unit, name, text;
  };
  for (const Case& c : {Case{200, "ml", "Milk", "200 ml Milk"}, Case{0.5, "  ", "Sugar", "0.5 Sugar"},
                        Case{1.0 / 3, "", "Salt", "0.33 Salt"}, Case{10, "", "Ice", "10 Ice"},
                        Case{1.5, " g\u00a0", "\u2003Tea ", "1.5 g Tea"}, Case{2.0, "pcs", "Egg", "2 pcs Egg"}})
    EXPECT_EQ(recipe_line_text(c.quantity, c.unit, c.name), c.text);
}

TEST(TextEngine, FindsFacesByFamilyAndWeightWithAFallbackForEveryPrintedMark) {
  PrintCanvas canvas = new_print_canvas(576);
  TextEngine& fonts = *canvas.fonts;
  ASSERT_EQ(fonts.face_count(), 5);
  EXPECT_EQ(fonts.face_for("Cairo", 400, U'a'), 0);
  EXPECT_EQ(fonts.face_for("Cairo", 600, U'a'), 1);
  EXPECT_EQ(fonts.face_for("Cairo", 700, U'a'), 2);
  EXPECT_EQ(fonts.face_for("IBM Plex Mono", 700, U'a'), 3);
  EXPECT_EQ(fonts.face_for("IBM Plex Mono", 700, U'ب'), 2);  // Arabic falls back to Cairo
  EXPECT_EQ(fonts.face_for("Cairo", 400, U'✓'), 3);          // only Plex Mono has the tick
  EXPECT_EQ(fonts.face_for("Cairo", 700, U'★'), 4);
  EXPECT_EQ(fonts.face_for("Cairo", 700, U'✗'), 4);
  EXPECT_EQ(fonts.face_for("Cairo", 400, U'\U0001F600'), -1);
  // Every fixed character the layouts print, and the Arabic letters, has a glyph somewhere.
  const std::u32string marks = U"★✓✗•»×−…·—#%()+-.,:/*!ABCZabcz0123456789٠١٢٣٤٥٦٧٨٩";
  const std::u32string arabic = U"ءآأؤإئابةتثجحخدذرزسشصضطظعغفقكلمنهوىيًٌٍَُِّْ٫،؟";
  for (const std::u32string* set : {&marks, &arabic})
    for (char32_t cp : *set)
      for (std::uint16_t weight : {400, 600, 700})
        EXPECT_GE(fonts.face_for("Cairo", weight, cp), 0) << "U+" << std::hex << static_cast<std::uint32_t>(cp);
}

TEST(TextEngine, FallbackMarksShapeToRealGlyphs) {
  PrintCanvas canvas = new_print_canvas(576);
  const TextBlock block = layout_text(canvas, "Cairo", "★ Reward ✗ ✓", 26, 700, 544);
  ASSERT_EQ(block.lines.size(), 1u);
  int from_symbols = 0, from_mono = 0;
  for (const PlacedGlyph& g : block.lines[0].glyphs) {
    EXPECT_NE(g.glyph, 0u);  // never the missing-glyph box
    from_symbols += g.face == 4;
    from_mono += g.face == 3;
  }
  EXPECT_EQ(from_symbols, 2);
  EXPECT_EQ(from_mono, 1);
  blit_text(canvas, block, canvas.margin, canvas.y);
  EXPECT_GT(ink_columns(canvas).second, 0);
}

TEST(TextEngine, LineHeightsDoNotDependOnTheFont) {
  struct Case {
    float size;
    std::int32_t advance;
  };
  for (const Case& c : {Case{26, 34}, Case{29, 38}, Case{38, 50}}) {
    PrintCanvas canvas = new_print_canvas(576);
    draw_text(canvas, "", c.size, 400, 0);
    EXPECT_EQ(canvas.y, 16 + c.advance);
    EXPECT_EQ(canvas.ink.rows(), 0u);
    draw_text(canvas, "Total الإجمالي", c.size, 700, 0);
    EXPECT_EQ(canvas.y, 16 + 2 * c.advance);
  }
  PrintCanvas canvas = new_print_canvas(576);
  draw_centered(canvas, "Cairo", "", 26, 400);
  EXPECT_EQ(canvas.y, 16);
}

TEST(TextEngine, IndentedTextStartsAtTheIndentAndWrapsInsideTheMargins) {
  const std::string words =
      "Please keep this receipt for returns within fourteen days of purchase at any branch of ours";
  const std::string arabic = "يرجى الاحتفاظ بهذا الإيصال لإرجاع المشتريات خلال أربعة عشر يوماً من تاريخ الشراء في أي فرع";
  struct Case {
    std::uint32_t width;
    int x, wrap;
  };
  for (const Case& c : {Case{576, 32, 528}, Case{384, 22, 351}}) {
    for (const std::string* text : {&words, &arabic}) {
      SCOPED_TRACE(::testing::Message() << c.width << " " << *text);
      PrintCanvas canvas = new_print_canvas(c.width);
      const TextBlock block = layout_text(canvas, "Cairo", *text, 26, 400, c.wrap);
      ASSERT_GE(block.lines.size(), 2u);
      for (const TextLine& line : block.lines) EXPECT_LE(line.line_width, static_cast<float>(c.wrap) + 0.01f);
      const std::int32_t y0 = canvas.y;
      draw_text(canvas, *text, 26, 400, 16);
      EXPECT_EQ(canvas.y, y0 + static_cast<std::int32_t>(std::ceil(block.height())));
      const auto [lo, hi] = ink_columns(canvas);
      EXPECT_GE(lo, c.x);
      EXPECT_LE(hi, c.x + c.wrap + 1);
      if (text == &words) {
        EXPECT_LE(lo, c.x + 4);  // left-aligned at the indent
      } else {
        EXPECT_GE(hi, c.x + c.wrap - 3);  // right-to-left: aligned to the box's right edge
      }
    }
  }
}

TEST(TextEngine, AWordWiderThanTheLineBreaksBetweenGraphemes) {
  PrintCanvas canvas = new_print_canvas(384);
  const TextBlock block = layout_text(canvas, "Cairo", std::string(120, 'W') + " end", 26, 400, 200);
  ASSERT_GE(block.lines.size(), 3u);
  for (const TextLine& line : block.lines) {
    EXPECT_LE(line.line_width, 200.01f);
    EXPECT_FALSE(line.glyphs.empty());
  }
}

// A word of thousands of letters (a server's label, a currency) prints whole: every letter once,
// each line as full as the width allows, in either direction and after a short word.
TEST(TextEngine, AVeryLongWordPrintsWholeLineByLine) {
  struct Case {
    const char* name;
    std::string letter;  // one glyph a letter
    std::string before;  // a short word ahead of the long one
    bool right_to_left;
  };
  const Case cases[] = {{"latin", "W", "", false}, {"latin after a word", "W", "Total ", false},
                        {"arabic", "\u0645", "", true}, {"arabic after a word", "\u0645", "\u062c\u0645 ", true}};
  constexpr std::size_t letters = 20000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PrintCanvas canvas = new_print_canvas(576);
    canvas.right_to_left = c.right_to_left;
    std::string word;
    for (std::size_t i = 0; i < letters; ++i) word += c.letter;
    const TextBlock lead = layout_text(canvas, "Cairo", c.before, 26, 700, 200);
    const TextBlock block = layout_text(canvas, "Cairo", c.before + word, 26, 700, 200);
    EXPECT_TRUE(block.word_cut);
    const std::size_t skip = c.before.empty() ? 0 : 1;  // the short word keeps a line of its own
    ASSERT_GT(block.lines.size(), skip + 2);
    if (skip == 1) {
      EXPECT_EQ(block.lines[0].glyphs.size(), lead.lines[0].glyphs.size());
    }
    std::size_t printed = 0;
    for (std::size_t i = skip; i < block.lines.size(); ++i) {
      const TextLine& line = block.lines[i];
      EXPECT_LE(line.line_width, 200.01f);
      if (i + 1 < block.lines.size()) {
        EXPECT_EQ(line.glyphs.size(), block.lines[skip].glyphs.size()) << i;
      }
      printed += line.glyphs.size();
    }
    EXPECT_EQ(printed, letters);
    const std::size_t per_line = block.lines[skip].glyphs.size();
    EXPECT_EQ(block.lines.size() - skip, (letters + per_line - 1) / per_line);
  }
}

TEST(TextEngine, FlushRightValuesEndAtTheRightMarginInEitherDirection) {
  for (std::uint32_t width : {576u, 384u}) {
    for (std::string_view right : {"12.50 EGP", "١٢٫٥٠ ج.م", "الإجمالي", "−5.00 EGP"}) {
      SCOPED_TRACE(::testing::Message() << width << " " << right);
      PrintCanvas canvas = new_print_canvas(width);
      draw_row(canvas, "", right, 26, 700);
      const int edge = static_cast<int>(width) - canvas.margin - 1;
      const auto [lo, hi] = ink_columns(canvas);
      EXPECT_LE(hi, edge);
      EXPECT_GE(hi, edge - 2);
    }
  }
}

// Glyphs cut by the left edge, the right edge or the top of the paper: every dot that lands on the
// paper is the one the same text has when drawn whole on wider paper, and the raster grows only to
// the lowest row inked on the paper.
TEST(TextEngine, TextCutByThePaperEdgesKeepsEveryDotThatLands) {
  constexpr std::int32_t wide_x = 300, wide_y = 100, narrow = 200;
  for (float size : {26.0f, 29.0f, 64.0f}) {
    PrintCanvas wide = new_print_canvas(1000);
    const TextBlock block =
        layout_text(wide, "Cairo", "Wg\u00c5 \u0645\u0631\u062d\u0628\u0627 Qy \u2605", size, 700, 2000);
    blit_text(wide, block, wide_x, wide_y);
    const auto text_width = static_cast<std::int32_t>(block.width());
    struct Shift {
      std::int32_t x, y;
    };
    for (const Shift s : {Shift{-17, 3}, Shift{-text_width / 2, 0}, Shift{narrow - text_width / 3, 0},
                          Shift{narrow - 9, 2}, Shift{5, -static_cast<std::int32_t>(size) / 2}, Shift{-40, -9}}) {
      SCOPED_TRACE(::testing::Message() << size << " at " << s.x << ", " << s.y);
      PrintCanvas cut = new_print_canvas(narrow);
      blit_text(cut, block, s.x, s.y);
      // Narrow dot (c, r) is wide dot (c + dx, r + dy).
      const std::int32_t dx = wide_x - s.x, dy = wide_y - s.y;
      const std::size_t bpr = cut.ink.bytes_per_row();
      std::vector<std::uint8_t> expected;
      std::size_t black_rows = 0;  // down to the last row with a black dot
      for (std::int32_t r = 0; r + dy < static_cast<std::int32_t>(wide.ink.rows()); ++r) {
        std::vector<std::uint8_t> row(bpr, 0);
        for (std::int32_t c = 0; c < narrow; ++c) {
          const std::int32_t wc = c + dx;
          if (wc >= 0 && wc < 1000 && wide.ink.black(static_cast<std::size_t>(wc), static_cast<std::size_t>(r + dy)))
            row[static_cast<std::size_t>(c) / 8] |= static_cast<std::uint8_t>(0x80u >> (c % 8));
        }
        if (std::any_of(row.begin(), row.end(), [](std::uint8_t v) { return v != 0; }))
          black_rows = static_cast<std::size_t>(r) + 1;
        expected.insert(expected.end(), row.begin(), row.end());
      }
      // The cut paper grows to its lowest inked row, which may hold faint ink only.
      ASSERT_GE(cut.ink.rows(), black_rows);
      expected.resize(cut.ink.rows() * bpr, 0);
      EXPECT_EQ(cut.ink.bytes, expected);
    }
  }
}

// An engine that laid a text out before gives the block a fresh engine lays out, for every family,
// weight, size and wrap asked in turn (a wrap that breaks the text among them).
TEST(TextEngine, TextLaidOutAgainIsTheBlockAFreshEngineLaysOut) {
  auto same = [](const TextBlock& a, const TextBlock& b) {
    if (a.font_size != b.font_size || a.lines.size() != b.lines.size()) return false;
    for (std::size_t i = 0; i < a.lines.size(); ++i) {
      const TextLine& x = a.lines[i];
      const TextLine& y = b.lines[i];
      if (x.top != y.top || x.height != y.height || x.baseline != y.baseline || x.line_width != y.line_width ||
          x.glyphs.size() != y.glyphs.size())
        return false;
      for (std::size_t g = 0; g < x.glyphs.size(); ++g)
        if (x.glyphs[g].face != y.glyphs[g].face || x.glyphs[g].glyph != y.glyphs[g].glyph ||
            x.glyphs[g].x != y.glyphs[g].x || x.glyphs[g].y_offset != y.glyphs[g].y_offset)
          return false;
    }
    return true;
  };
  struct Ask {
    std::string_view family, text;
    float size;
    std::uint16_t weight;
    std::int32_t wrap;
  };
  const std::string_view text = "2\u00d7 \u0644\u0627\u062a\u064a\u0647 Latte (Large)";
  PrintCanvas kept = new_print_canvas(576);
  for (int round = 0; round < 2; ++round)
    for (const Ask& a : {Ask{"Cairo", text, 26, 700, 544}, Ask{"Cairo", text, 26, 400, 544},
                         Ask{"Cairo", text, 29, 700, 544}, Ask{"Cairo", text, 26, 700, 120},
                         Ask{"IBM Plex Mono", text, 26, 700, 544}, Ask{"Cairo", "Latte", 26, 700, 544},
                         Ask{"Cairo", "", 26, 700, 544}}) {
      SCOPED_TRACE(::testing::Message() << round << " " << a.family << " " << a.size << " " << a.weight << " "
                                        << a.wrap << " " << a.text);
      PrintCanvas fresh = new_print_canvas(576);
      const TextBlock expected = layout_text(fresh, a.family, a.text, a.size, a.weight, a.wrap);
      EXPECT_TRUE(same(layout_text(kept, a.family, a.text, a.size, a.weight, a.wrap), expected));
    }
  PrintCanvas fresh = new_print_canvas(576);
  EXPECT_GT(layout_text(fresh, "Cairo", text, 26, 700, 120).lines.size(), 1u);
}

TEST(TextEngine, RowLeavesTheLeftColumnAtLeastFortyDots) {
  PrintCanvas canvas = new_print_canvas(576);
  const std::string wide(60, '8');
  draw_row(canvas, "Left text that must wrap", wide, 26, 400);
  const std::int32_t rows_after = canvas.y;
  PrintCanvas alone = new_print_canvas(576);
  draw_row(alone, "Left text that must wrap", "", 26, 400);
  EXPECT_GT(rows_after, alone.y);  // the left text wrapped in its 40-dot column
}

// A canvas for `width` dots that reads right to left or not.
PrintCanvas canvas_reading(std::uint32_t width, bool right_to_left) {
  PrintCanvas canvas = new_print_canvas(width);
  canvas.right_to_left = right_to_left;
  return canvas;
}

// What one drawing puts on a fresh canvas.
template <typename Draw>
PrintCanvas drawn(std::uint32_t width, bool right_to_left, Draw draw) {
  PrintCanvas canvas = canvas_reading(width, right_to_left);
  draw(canvas);
  return canvas;
}

// The ink of `a` raised with that of `b` moved `down` rows lower (same width).
std::vector<std::uint8_t> union_of(const InkRaster& a, const InkRaster& b, std::int32_t down = 0) {
  const std::size_t shift = static_cast<std::size_t>(down) * a.bytes_per_row();
  std::vector<std::uint8_t> out(std::max(a.bytes.size(), b.bytes.empty() ? 0 : b.bytes.size() + shift), 0);
  for (std::size_t i = 0; i < a.bytes.size(); ++i) out[i] = a.bytes[i];
  for (std::size_t i = 0; i < b.bytes.size(); ++i) out[i + shift] |= b.bytes[i];
  return out;
}

// Left to right, captions start at the margin plus their indent and amounts end at the right
// margin; right to left it is the mirror, whatever script the caption starts with.
TEST(TextDraw, ARightToLeftPaperMirrorsRowsIndentsAndAddOns) {
  struct Side {
    bool right_to_left;
    std::vector<std::string_view> captions;
  };
  const Side sides[] = {{false, {"Total", "Pepsi 330 ml", "2 × 50.00 EGP"}},
                        {true, {"الإجمالي", "Pepsi 330 ml", "2 × 50.00 EGP", "(14%) ضريبة"}}};
  for (std::uint32_t width : {576u, 384u})
    for (const Side& side : sides) {
      const bool rtl = side.right_to_left;
      const int m = new_print_canvas(width).margin;
      const int right_edge = static_cast<int>(width) - m - 1;
      // Where a block's ink starts (left to right) or ends (right to left), `in` dots from the
      // side the document starts on.
      auto at_start_side = [&](const PrintCanvas& c, int in) {
        const auto [lo, hi] = ink_columns(c);
        return rtl ? hi <= right_edge - in && hi >= right_edge - in - 3 : lo >= m + in && lo <= m + in + 4;
      };
      auto at_end_side = [&](const PrintCanvas& c) {
        const auto [lo, hi] = ink_columns(c);
        return rtl ? lo >= m && lo <= m + 2 : hi <= right_edge && hi >= right_edge - 2;
      };
      for (std::string_view caption : side.captions) {
        SCOPED_TRACE(::testing::Message() << width << (rtl ? " rtl " : " ltr ") << caption);
        const PrintCanvas alone = drawn(width, rtl, [&](PrintCanvas& c) { draw_row(c, caption, "", 29, 700); });
        const PrintCanvas value = drawn(width, rtl, [&](PrintCanvas& c) { draw_row(c, "", "45.00 EGP", 29, 700); });
        const PrintCanvas row = drawn(width, rtl, [&](PrintCanvas& c) { draw_row(c, caption, "45.00 EGP", 29, 700); });
        EXPECT_TRUE(at_start_side(alone, 0));
        EXPECT_TRUE(at_end_side(value));
        EXPECT_EQ(row.ink.bytes, union_of(alone.ink, value.ink));  // one row: caption and amount side by side
        EXPECT_EQ(row.y, alone.y);
        for (std::int32_t indent : {0, 16, 32}) {
          const PrintCanvas text = drawn(width, rtl, [&](PrintCanvas& c) { draw_text(c, caption, 26, 400, indent); });
          EXPECT_TRUE(at_start_side(text, new_print_canvas(width).scaled(static_cast<float>(indent)))) << indent;
        }
      }
      // A priced add-on: its name at the indent, its price on the amount side.
      const std::int32_t ind = new_print_canvas(width).scaled(16);
      const PrintCanvas name = drawn(width, rtl, [&](PrintCanvas& c) { draw_addon_line(c, {"Cheese", 0}, "", 16, true); });
      const PrintCanvas priced =
          drawn(width, rtl, [&](PrintCanvas& c) { draw_addon_line(c, {"Cheese", 500}, "EGP", 16, true); });
      EXPECT_TRUE(at_start_side(name, ind));
      const auto [lo, hi] = ink_columns(priced);
      EXPECT_TRUE(rtl ? lo <= m + 2 && hi >= right_edge - ind - 3 : lo <= m + ind + 4 && hi >= right_edge - 2);
    }
}

// The characters of a laid-out line in the order they stand on paper, left to right; glyphs of
// characters outside `alphabet` are skipped.
std::string read_left_to_right(PrintCanvas& canvas, const TextBlock& block, std::string_view alphabet) {
  std::map<std::pair<std::uint16_t, std::uint32_t>, char> chars;
  const bool document = canvas.right_to_left;
  canvas.right_to_left = false;
  for (char c : alphabet) {
    const TextBlock one = layout_text(canvas, "Cairo", std::string(1, c), 29, 700, 500);
    if (!one.lines.empty() && !one.lines[0].glyphs.empty())
      chars[{one.lines[0].glyphs[0].face, one.lines[0].glyphs[0].glyph}] = c;
  }
  canvas.right_to_left = document;
  std::vector<PlacedGlyph> glyphs;
  for (const TextLine& line : block.lines) glyphs.insert(glyphs.end(), line.glyphs.begin(), line.glyphs.end());
  std::sort(glyphs.begin(), glyphs.end(), [](const auto& a, const auto& b) { return a.x < b.x; });
  std::string read;
  for (const PlacedGlyph& g : glyphs)
    if (const auto it = chars.find({g.face, g.glyph}); it != chars.end()) read += it->second;
  return read;
}

// In an Arabic document a row's amount keeps its own order: "-20.00 EGP" is not turned round into
// "EGP 20.00-", whatever its sign. Left to right nothing changes.
TEST(TextDraw, AnAmountReadsAsWrittenInARowOfEitherDirection) {
  constexpr std::string_view alphabet = "0123456789.+-EGP";
  for (std::uint32_t width : {576u, 384u})
    for (bool rtl : {true, false})
      for (std::string_view amount : {"45.00 EGP", "-20.00 EGP", "+5.00 EGP", "+0.00", "2 · 42.00 EGP"}) {
        SCOPED_TRACE(::testing::Message() << width << (rtl ? " rtl " : " ltr ") << amount);
        PrintCanvas probe = canvas_reading(width, rtl);
        const std::string laid = rtl ? first_strong_isolated(amount) : std::string(amount);
        const TextBlock block = layout_text(probe, "Cairo", laid, 29, 700, probe.width - 2 * probe.margin);
        std::string expected;
        for (char c : amount)
          if (alphabet.find(c) != std::string_view::npos) expected += c;
        EXPECT_EQ(read_left_to_right(probe, block, alphabet), expected);
        // draw_row draws that very block on the amount side.
        const PrintCanvas row = drawn(width, rtl, [&](PrintCanvas& c) { draw_row(c, "", amount, 29, 700); });
        PrintCanvas placed = canvas_reading(width, rtl);
        const std::int32_t x = rtl ? placed.margin - ink_left(block)
                                   : placed.width - (placed.margin + ink_left(block) + round_i32(block.width()));
        blit_text(placed, block, x, placed.y);
        EXPECT_EQ(row.ink.bytes, placed.ink.bytes);
      }
}

// A value too wide to leave its caption whole beside it goes on its own line under the caption,
// in either direction: the caption's line is the caption drawn alone, never cut inside a word.
TEST(TextDraw, AValueTooWideForItsRowGoesUnderTheWholeCaption) {
  struct Case {
    bool right_to_left;
    std::string_view caption, value;
    float size;
  };
  const std::string total = money_text(std::numeric_limits<std::int64_t>::max(), "EGP");
  for (std::uint32_t width : {576u, 384u})
    for (const Case& c : {Case{false, "Total", total, 38}, Case{true, "الإجمالي", total, 38},
                          Case{false, "Customer", "Abdelrahman Mohamed Abdelaziz Elsherif", 26}}) {
      SCOPED_TRACE(::testing::Message() << width << " " << c.caption);
      const PrintCanvas alone =
          drawn(width, c.right_to_left, [&](PrintCanvas& k) { draw_row(k, c.caption, "", c.size, 700); });
      const PrintCanvas value =
          drawn(width, c.right_to_left, [&](PrintCanvas& k) { draw_row(k, "", c.value, c.size, 700); });
      const PrintCanvas row =
          drawn(width, c.right_to_left, [&](PrintCanvas& k) { draw_row(k, c.caption, c.value, c.size, 700); });
      // The caption's line is the caption drawn alone; the value is the value drawn alone, a line lower.
      EXPECT_EQ(row.y, alone.y + (value.y - value.margin));
      EXPECT_EQ(row.ink.bytes, union_of(alone.ink, value.ink, alone.y - value.margin));
    }
}

TEST(TextEngine, AddonLineIsBoldAndPricedOnlyAbovePriceZero) {
  PrintCanvas priced = new_print_canvas(576);
  draw_addon_line(priced, {"Cheese", 500}, "EGP", 16, true);
  EXPECT_EQ(priced.y, 16 + 34);
  const auto [lo, hi] = ink_columns(priced);
  EXPECT_GE(hi, 576 - 16 - 3);  // the price is flush right
  for (const AddonPrint& free : {AddonPrint{"Cheese", 0}, AddonPrint{"Cheese", -100}}) {
    PrintCanvas plain = new_print_canvas(576);
    draw_addon_line(plain, free, "EGP", 16, true);
    EXPECT_LT(ink_columns(plain).second, 300);
  }
  PrintCanvas hidden = new_print_canvas(576);
  draw_addon_line(hidden, {"Cheese", 500}, "EGP", 16, false);
  EXPECT_LT(ink_columns(hidden).second, 300);
}

}  // namespace
}  // namespace velto::print
