/*
 * Checks the preview line by line and the raster in two ways: against stored reference pictures,
 * and by comparing two rasters that must come out equal. The sample slips are built by full_chit
 * and recipe_chit, in English or Arabic, and each test changes copies of its slips to reach an
 * edge case. Preview tests use the fixed texts of kTexts, while the reference pictures use texts
 * from the catalog, so a changed catalog text can alter the pictures but not the preview results.
 */
#include "core/print/kitchen_chit.h"

#include <gtest/gtest.h>

#include <string>

#include "core/text/catalog.h"
#include "core/text/locale.h"
#include "testing/mono_png.h"
#include "testing/raster_probe.h"

namespace velto::print {
namespace {

using testing::MonoPicture;

// Filled by position, in the field order of ChitTexts. The direction is left out and so stays
// false, left to right.
const ChitTexts kTexts{"KITCHEN", "Table", "Note:", "Recipe", "Steps", "Pickup", "Dine in"};

// The keys must follow the field order of ChitTexts, because two swapped strings would still
// compile and only show up as wrong words on the chit.
ChitTexts texts_in(std::string_view language) {
  auto t = [language](std::string_view key) { return text::catalog_lookup(language, key); };
  return {t("kitchen.chit_heading"), t("kitchen.chit_table"), t("kitchen.chit_note"), t("kitchen.recipe"),
          t("kitchen.steps"),        t("charge.pickup"),      t("charge.dine_in"),
          text::is_arabic_locale(language)};
}

ChitLineView plain(std::string text) { return {std::move(text), false, false, false}; }

std::string dashes(std::size_t n) { return std::string(n, '-'); }

// The chit's data (dishes, notes, the staff's name and the core's time of printing) in English, or
// as an Arabic menu, staff and the core write them when `arabic`.
std::string say(bool arabic, const char* en, const char* ar) { return arabic ? ar : en; }

// Several values are there to trigger a rule: the padded table label is trimmed, the blank
// modifier is dropped, quantity 0 prints as 1, and " One_Size " adds no size. Tests that edit this
// slip rely on the second dish having quantity 0.
KitchenSlip full_chit(bool arabic = false) {
  KitchenSlip chit{.table_label = " 5 ", .ticket_ref = "T-12", .printed_at = say(arabic, "03:00 PM", "03:00 م"),
                   .staff_name = say(arabic, "Sara", "سارة"), .notes = {say(arabic, "Allergy: nuts", "حساسية: مكسرات")},
                   .service_mode = "dine_in"};
  chit.items = {
      KitchenSlipItem{.name = say(arabic, "Burger", "برجر"), .qty = 2, .size_label = say(arabic, "Large", "كبير"),
                      .modifiers = {say(arabic, "Cheese x2", "جبنة x2"), " ", say(arabic, "No onion", "من غير بصل")},
                      .note = say(arabic, "well done", "مستوي كويس"), .combo_label = say(arabic, "In Burger meal", "ضمن وجبة برجر")},
      KitchenSlipItem{.name = say(arabic, "Latte", "لاتيه"), .qty = 0, .size_label = " One_Size "},
  };
  return chit;
}

TEST(ChitPreview, WritesEveryPartInOrderWithItsStyle) {
  // The whole list is compared, so an extra, missing or moved line fails just as a wrong style
  // does. The table line and the dish lines are the large ones.
  const std::vector<ChitLineView> want = {
      {"KITCHEN", true, true, false},
      {"Table 5", true, true, true},
      {"Dine in", true, true, false},
      plain(dashes(32)),
      {"Note: Allergy: nuts", false, true, false},
      plain(dashes(32)),
      {"2x Burger (Large)", false, true, true},
      {"  \u00bb In Burger meal", false, true, false},
      plain("  - Cheese x2"),
      plain("  - No onion"),
      plain("Note: well done"),
      plain(""),
      {"1x Latte", false, true, true},
      plain(dashes(32)),
      plain("T-12  03:00 PM"),
      plain("Sara"),
  };
  EXPECT_EQ(group_chit_lines(full_chit(), kTexts, 32), want);
}

TEST(ChitPreview, EmptyRecordsBlankFieldsAndRuleLengths) {
  // No table, service, notes or items: heading, rule, rule, time (and the staff name when given).
  const KitchenSlip bare{.printed_at = "09:15 AM"};
  EXPECT_EQ(group_chit_lines(bare, kTexts, 32),
            (std::vector<ChitLineView>{{"KITCHEN", true, true, false}, plain(dashes(32)), plain(dashes(32)),
                                       plain("09:15 AM")}));
  // Any width counts as 16..96: the largest one the wire can carry must not allocate gigabytes.
  for (const auto& [columns, length] : {std::pair{0u, 16u}, {10u, 16u}, {16u, 16u}, {40u, 40u}, {96u, 96u},
                                        {97u, 96u}, {4'294'967'295u, 96u}})
    EXPECT_EQ(group_chit_lines(bare, kTexts, columns)[1].text, dashes(length)) << columns;
  // Blank table label, service modes off by case or a blank, blank notes, blank staff and ticket.
  KitchenSlip blanks = bare;
  blanks.table_label = "   ";
  blanks.notes = {" ", ""};
  blanks.staff_name = "  ";
  blanks.ticket_ref = " ";
  // Equality with the bare slip's lines shows that a blank field or an unknown mode leaves nothing
  // behind, not even an empty line.
  for (const char* mode : {"Takeaway", "dine_in ", "delivery"}) {
    blanks.service_mode = mode;
    EXPECT_EQ(group_chit_lines(blanks, kTexts, 32), group_chit_lines(bare, kTexts, 32)) << mode;
  }
  // The same blank fields with an exact mode: the service line now takes index 1, where the bare
  // slip has its first rule.
  blanks.service_mode = "takeaway";
  EXPECT_EQ(group_chit_lines(blanks, kTexts, 32)[1], (ChitLineView{"Pickup", true, true, false}));
}

TEST(ChitPreview, RecipeAndStepsAreListedWhateverTheirEntries) {
  KitchenSlip chit{.printed_at = "t"};
  chit.items = {KitchenSlipItem{.name = " Tea ", .qty = 3, .recipe = {"", "Salt"}, .steps = {"Boil", " ", "Pour"}}};
  const auto lines = group_chit_lines(chit, kTexts, 16);
  // Cuts off the heading and rule in front and the rule and time at the end. This holds only while
  // the slip has no table, mode, order notes or staff name, since each of those would add lines
  // and shift the offsets.
  const std::vector<ChitLineView> items(lines.begin() + 2, lines.end() - 2);
  EXPECT_EQ(items, (std::vector<ChitLineView>{{"3x Tea", false, true, true},
                                              {"Recipe", false, true, false},
                                              plain("  \u2022 "),
                                              plain("  \u2022 Salt"),
                                              {"Steps", false, true, false},
                                              plain("  1. Boil"),
                                              plain("  2. "),
                                              plain("  3. Pour")}));
}

TEST(ChitNotes, TrimsAndKeepsTheNonBlankInOrder) {
  EXPECT_EQ(chit_notes(std::nullopt, "  x "), std::vector<std::string>{"x"});
  EXPECT_EQ(chit_notes("a", "b"), (std::vector<std::string>{"a", "b"}));
  // When nothing is left the result is an empty list, not a list with an empty note.
  EXPECT_EQ(chit_notes(" ", std::nullopt), std::vector<std::string>{});
}

TEST(ChitRecord, AFlatChitIsOneDishWithoutOrderNotes) {
  // Every field is set, and the text values all differ, so a field copied to the wrong place would
  // show in the comparison.
  const KitchenChit flat{.name = "Fries", .qty = 2, .size_label = "Small", .modifiers = {"Salt"}, .note = "crispy",
                         .table_label = "7", .ticket_ref = "T-3", .printed_at = "10:00 AM", .staff_name = "Omar",
                         .combo_label = "In Meal", .service_mode = "takeaway"};
  const KitchenSlip record = record_of_chit(flat);
  // The comparison covers all fields, so the order notes, recipe and steps not named here are
  // checked to be empty too.
  EXPECT_EQ(record, (KitchenSlip{.table_label = "7", .ticket_ref = "T-3", .printed_at = "10:00 AM",
                                 .staff_name = "Omar",
                                 .items = {KitchenSlipItem{.name = "Fries", .qty = 2, .size_label = "Small",
                                                           .modifiers = {"Salt"}, .note = "crispy",
                                                           .combo_label = "In Meal"}},
                                 .service_mode = "takeaway"}));
}

MonoPicture picture(const MonoRaster& r) { return {r.width, r.rows, r.bytes}; }

// Covers what full_chit lacks, a recipe and steps, and has no ticket reference, so its last lines
// are the time alone and the staff name.
KitchenSlip recipe_chit(bool arabic = false) {
  KitchenSlip chit{.table_label = "12", .printed_at = say(arabic, "11:40 AM", "11:40 ص"), .staff_name = say(arabic, "Sara", "سارة")};
  chit.items = {KitchenSlipItem{
      .name = say(arabic, "Latte", "لاتيه"), .qty = 1, .size_label = say(arabic, "Large", "كبير"),
      .modifiers = {say(arabic, "Oat milk", "حليب شوفان")},
      .recipe = {say(arabic, "18 g Espresso beans", "18 جم بن إسبريسو"), say(arabic, "200 ml Oat milk", "200 مل حليب شوفان"),
                 say(arabic, "0.5 Sugar", "0.5 سكر")},
      .steps = {say(arabic, "Pull a double shot", "اعمل شوت دبل"), say(arabic, "Steam the milk \u2014 65 C", "سخّن اللبن \u2014 65 درجة"),
                say(arabic, "Pour", "صبّ")}}};
  return chit;
}

TEST(ChitLayout, RenderedChitsMatchTheirReferences) {
  for (const char* language : {"en", "ar"})
    for (std::uint32_t width : {576u, 384u}) {
      // The same check decides the language of the slip's data here and the direction in texts_in,
      // so the dishes and the layout always agree.
      const bool arabic = text::is_arabic_locale(language);
      ChitTexts recipe_texts = texts_in(language);
      // The two kinds of chit share their other texts, so only the heading is replaced.
      recipe_texts.heading = text::catalog_lookup(language, "kitchen.recipe_heading");
      // Two languages and two widths with two slips give eight references, named like
      // "chit_en_576" and "recipe_chit_ar_384". An empty result from the check means a match.
      const std::string suffix = std::string("_") + language + "_" + std::to_string(width);
      EXPECT_EQ(testing::check_print_reference("chit" + suffix, picture(layout_kitchen_chit(full_chit(arabic), texts_in(language), width))), "");
      EXPECT_EQ(testing::check_print_reference("recipe_chit" + suffix, picture(layout_kitchen_chit(recipe_chit(arabic), recipe_texts, width))), "");
    }
}

TEST(ChitLayout, RulesStayTwoRowsAndTheServiceModeIsNotDrawn) {
  // The margins keep the same share of the paper: 16 * 384 / 576 is 10.67, which as whole dots is
  // the 11 expected on the narrow width.
  for (const auto& [width, margin] : {std::pair{576u, 16u}, {384u, 11u}}) {
    SCOPED_TRACE(width);
    const KitchenSlip bare{.printed_at = "09:15 AM"};
    const MonoPicture p = picture(layout_kitchen_chit(bare, kTexts, width));
    // Looks for rows that are black from margin to width - margin - 1, columns 16 to 559 on the
    // wide paper. Text leaves white between its strokes, so it is the rules that are found.
    const auto rules = testing::row_runs(testing::solid_rows(p, margin, width - margin - 1));
    // One rule follows the heading and one precedes the time; a third would mean that the notes
    // rule was drawn without notes.
    ASSERT_EQ(rules.size(), 2u);
    // The thickness is 2 at both widths, so it must not be scaled with the paper as the gaps are.
    for (const auto& run : rules) EXPECT_EQ(run.second, 2u);
    KitchenSlip takeaway = full_chit();
    takeaway.service_mode = "takeaway";
    KitchenSlip none = full_chit();
    none.service_mode = std::nullopt;
    EXPECT_EQ(layout_kitchen_chit(takeaway, kTexts, width), layout_kitchen_chit(none, kTexts, width));
    // Quantity 0 prints as 1; a blank ticket reference leaves the time alone; blank notes no rule.
    KitchenSlip zero = none;
    zero.items[1].qty = 1;
    // The second dish in none still has quantity 0, so this compares 0 with 1.
    EXPECT_EQ(layout_kitchen_chit(zero, kTexts, width), layout_kitchen_chit(none, kTexts, width));
    KitchenSlip blank_ref = bare;
    blank_ref.ticket_ref = "  ";
    blank_ref.notes = {" "};
    EXPECT_EQ(layout_kitchen_chit(blank_ref, kTexts, width), layout_kitchen_chit(bare, kTexts, width));
  }
}

}  // namespace
}  // namespace velto::print
