/*
 * Pins the JSON of the stored cart records against literal strings. Two builders supply a fully
 * populated combo line, which the writing tests compare with exact text or with fragments of the
 * key-sorted document. Round trips read both forms back and rely on the records' own equality. The
 * reading tests feed hand-written objects and arrays, some to be accepted with defaults and others
 * to fail with a given message. Adding, moving or renaming a table field therefore breaks
 * expectations here.
 */
#include "core/cart/stored_line.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cart/stored_app.h"

namespace velto::cart {
namespace {

using ::testing::HasSubstr;

// Sets every member but `size_label`, so one null stands among filled keys. The quotes in the name
// must come out escaped, and the negative surcharge must keep its sign.
StoredPick burger_pick() {
  StoredPick p;
  p.slot_id = "S1";
  p.slot_name = "Main";
  p.item_id = "B";
  p.name = "Burger \"XL\"";
  p.qty = 2;
  p.unit_price_minor = 2500;
  p.share_minor = 2000;
  p.surcharge_minor = -50;
  p.addons = {{"ch", "Cheese", 300, 1}};
  p.optionals = {{"o1", "No onion", 0}};
  p.notes = "well done";
  return p;
}

// A combo line with a staff mark, a deal and one pick that has no size, no lists and no note.
StoredLine full_line() {
  StoredLine l;
  l.item_id = "C";
  l.name = "Meal";
  l.unit_price_minor = 9000;
  l.qty = 3;
  l.size_label = "L";
  l.addons = {{"a1", "Sauce", 150, 2}};
  l.optionals = {{"o2", "Extra napkins", 0}};
  l.notes = "to go";
  api::ApprovalView approval;
  approval.id = "ap1";
  approval.capability = "staff_drink";
  approval.approver_id = "m1";
  l.staff_drink = StoredStaffMark{"st1", "shift", approval, 700};
  StoredPick bare;
  bare.slot_id = "S2";
  bare.item_id = "F";
  bare.name = "Fries";
  bare.qty = 1;
  l.combo = StoredCombo{{burger_pick(), bare}};
  l.deal_cut = -120;
  l.deal_name = "Lunch";
  return l;
}

// The four values fill the first four members by position. The missing size and note still appear
// as null and both lists as [], while the four keys with an emit rule leave no trace.
TEST(StoredLineTest, PlainLineWritesExactlyItsEightKeys) {
  const StoredLine tea{"A", "Tea", 1500, 1};
  EXPECT_EQ(json::to_json(tea),
            R"({"item_id":"A","name":"Tea","unit_price_minor":1500,"qty":1,"size_label":null,"addons":[],)"
            R"("optionals":[],"notes":null})");
  // A deal name without a cut: the name alone.
  StoredLine named = tea;
  named.deal_name = "Happy hour";
  // Having `deal_name` directly after `notes` and before the closing brace proves that the zero
  // `deal_cut`, like the staff mark and combo, was left out.
  EXPECT_THAT(json::to_json(named), HasSubstr(R"("notes":null,"deal_name":"Happy hour"})"));
  // The cart's text of a list.
  EXPECT_EQ(json::to_json(std::vector<StoredLine>{}), "[]");
  const std::string two = json::to_json(std::vector<StoredLine>{tea, tea});
  EXPECT_EQ(two, "[" + json::to_json(tea) + "," + json::to_json(tea) + "]");
}

// The second pick sets only four members, yet its empty slot name, zero prices, empty lists and
// nulls are all written, because the pick's table has no emit rules. The line's own last four keys
// appear here because each is set or not 0.
TEST(StoredLineTest, FullLineWritesInTableOrderAndPicksCarryAllTwelveKeys) {
  EXPECT_EQ(
      json::to_json(full_line()),
      R"({"item_id":"C","name":"Meal","unit_price_minor":9000,"qty":3,"size_label":"L",)"
      R"("addons":[{"addon_item_id":"a1","name":"Sauce","price_modifier_minor":150,"qty":2}],)"
      R"("optionals":[{"optional_field_id":"o2","name":"Extra napkins","price_minor":0}],"notes":"to go",)"
      R"("staff_drink":{"id":"st1","note":"shift","approval":{"id":"ap1","capability":"staff_drink",)"
      R"("approver_id":"m1","approver_name":null,"amount_minor":null,"value_minor":null,"percent_bps":null},)"
      R"("free_per_unit_minor":700},)"
      R"("combo":{"picks":[{"slot_id":"S1","slot_name":"Main","item_id":"B","name":"Burger \"XL\"",)"
      R"("size_label":null,"qty":2,"unit_price_minor":2500,"share_minor":2000,"surcharge_minor":-50,)"
      R"("addons":[{"addon_item_id":"ch","name":"Cheese","price_modifier_minor":300,"qty":1}],)"
      R"("optionals":[{"optional_field_id":"o1","name":"No onion","price_minor":0}],"notes":"well done"},)"
      R"({"slot_id":"S2","slot_name":"","item_id":"F","name":"Fries","size_label":null,"qty":1,)"
      R"("unit_price_minor":0,"share_minor":0,"surcharge_minor":0,"addons":[],"optionals":[],"notes":null}]},)"
      R"("deal_cut":-120,"deal_name":"Lunch"})");
}

TEST(StoredLineTest, DocumentFormSortsKeysAtEveryLevel) {
  StoredLine l = full_line();
  // With the approval gone, the mark must still carry the key as null, which the last fragment
  // below checks.
  l.staff_drink->approval.reset();
  const std::string doc = json::to_string(json::to_value(std::vector<StoredLine>{l}));
  EXPECT_THAT(doc, HasSubstr(R"([{"addons":[{"addon_item_id":"a1","name":"Sauce","price_modifier_minor":150,"qty":2}],)"
                             R"("combo":{"picks":[{"addons":[{"addon_item_id":"ch",)"));
  EXPECT_THAT(doc, HasSubstr(R"("optionals":[{"name":"No onion","optional_field_id":"o1","price_minor":0}],"qty":2,)"
                             R"("share_minor":2000,"size_label":null,"slot_id":"S1","slot_name":"Main",)"
                             R"("surcharge_minor":-50,"unit_price_minor":2500})"));
  EXPECT_THAT(doc, HasSubstr(R"(]},"deal_cut":-120,"deal_name":"Lunch","item_id":"C","name":"Meal","notes":"to go",)"
                             R"("optionals":[{"name":"Extra napkins","optional_field_id":"o2","price_minor":0}],)"
                             R"("qty":3,"size_label":"L","staff_drink":{"approval":null,"free_per_unit_minor":700,)"
                             R"("id":"st1","note":"shift"},"unit_price_minor":9000}])"));
}

// The three lines are one with every optional key, one with none of them, and one whose cut is 0
// and whose combo has no picks.
TEST(StoredLineTest, WrittenLinesReadBackEqualFromTextAndDocument) {
  StoredLine zero_cut = full_line();
  zero_cut.deal_cut = 0;
  // A set but empty combo is written with an empty `picks` list and must not come back as no
  // combo; comparing the optionals tells the two apart.
  zero_cut.combo = StoredCombo{};
  const std::vector<StoredLine> lines{full_line(), StoredLine{"A", "Tea", 1500, 1}, zero_cut};
  const auto from_text = json::from_json<std::vector<StoredLine>>(json::to_json(lines));
  ASSERT_TRUE(from_text) << from_text.error().display();
  EXPECT_EQ(*from_text, lines);
  const auto from_doc = json::from_value<std::vector<StoredLine>>(json::to_value(lines));
  ASSERT_TRUE(from_doc) << from_doc.error().display();
  EXPECT_EQ(*from_doc, lines);
  // Index 1 is the plain line: its missing `combo` key must read as none rather than as a combo
  // without picks.
  EXPECT_FALSE((*from_text)[1].combo.has_value());
  EXPECT_EQ((*from_text)[2].deal_cut, 0);
}

TEST(StoredLineTest, ReadsDefaultsNullsAndBothForms) {
  // The unknown first key holds an object with an array inside, all of which has to be skipped
  // before `qty` is read. Keys come out of table order, and the absent lists, note and cut take
  // their defaults.
  const auto line = json::from_json<StoredLine>(
      R"({"colour":{"x":[1]},"qty":2,"name":"Tea","item_id":"A","unit_price_minor":-5,"size_label":null,)"
      R"("staff_drink":null,"combo":null,"deal_name":null})");
  ASSERT_TRUE(line) << line.error().display();
  EXPECT_EQ(*line, (StoredLine{"A", "Tea", -5, 2}));

  const auto mark = json::from_json<StoredStaffMark>(R"({"id":"s","note":"n"})");
  ASSERT_TRUE(mark) << mark.error().display();
  EXPECT_EQ(*mark, (StoredStaffMark{"s", "n", std::nullopt, 0}));

  // A pick of nine positions takes the defaults of the last three; so does the object of the
  // seven required keys.
  StoredPick nine;
  nine.slot_id = "S";
  nine.item_id = "I";
  nine.name = "Cola";
  nine.qty = 1;
  nine.unit_price_minor = 2500;
  nine.share_minor = 2000;
  EXPECT_EQ(json::from_json<StoredPick>(R"(["S","","I","Cola",null,1,2500,2000,0])").value(), nine);
  // This object also lacks `slot_name` and `size_label`, which sit between required fields. An
  // array can't leave those out: it may only stop early, so the one above fills their positions
  // with an empty string and null.
  EXPECT_EQ(json::from_json<StoredPick>(R"({"slot_id":"S","item_id":"I","name":"Cola","qty":1,)"
                                        R"("unit_price_minor":2500,"share_minor":2000,"surcharge_minor":0,"extra":1})")
                .value(),
            nine);

  using Combo = std::optional<StoredCombo>;
  EXPECT_EQ(json::from_json<Combo>("null").value(), std::nullopt);
  EXPECT_EQ(json::from_json<Combo>(R"({"picks":[],"x":null})").value(), StoredCombo{});
  // From the outside in, the arrays are the combo with its single field, the list of picks, and
  // one pick given by position.
  EXPECT_EQ(json::from_json<Combo>(R"([[["S","","I","Cola",null,1,2500,2000,0]]])").value(), StoredCombo{{nine}});
}

TEST(StoredLineTest, RefusesBadRecordsNamingTheCause) {
  // `more` goes in right before the closing brace, so it has to start with its own comma.
  const auto pick_with = [](const std::string& more) {
    return R"({"slot_id":"S","item_id":"I","name":"N","qty":1,"unit_price_minor":1,"share_minor":1,)"
           R"("surcharge_minor":0)" +
           more + "}";
  };
  struct Case {
    std::string text;
    const char* message_part;
  };
  // 9223372036854775808 is one above the largest signed 64-bit value and gives a different message
  // than 1.0, which is refused for its type. An array that is too short reports its length, but
  // one that is too long reports trailing characters: for a combo given as [[],[]], the first
  // inner list is taken as `picks` and the second is left over.
  const std::vector<Case> line_cases = {
      {R"({"item_id":"A","name":"Tea","unit_price_minor":1})", "missing field `qty`"},
      {R"({"item_id":"A","name":"Tea","name":"Tea","unit_price_minor":1,"qty":1})", "duplicate field `name`"},
      {R"({"item_id":"A","name":"Tea","unit_price_minor":1,"qty":1,"addons":null})", "expected a sequence"},
      {R"({"item_id":"A","name":"Tea","unit_price_minor":1,"qty":1,"deal_cut":null})", "expected i64"},
      {R"({"item_id":"A","name":"Tea","unit_price_minor":1,"qty":1.0})", "expected i64"},
      {R"({"item_id":"A","name":"Tea","unit_price_minor":9223372036854775808,"qty":1})", "invalid value"},
      {R"({"item_id":"A","name":"Tea","unit_price_minor":1,"qty":1,"addons":[{"addon_item_id":"x","name":"y",)"
       R"("price_modifier_minor":1}]})",
       "missing field `qty`"},
      {R"({"item_id":"A","name":"Tea","unit_price_minor":1,"qty":1,"optionals":[["o","n"]]})",
       "invalid length 2, expected struct StoredOptional with 3 elements"},
      {R"({"item_id":"A","name":"Tea","unit_price_minor":1,"qty":1,"staff_drink":{"id":"s"}})",
       "missing field `note`"},
      {R"({"item_id":"A","name":"Tea","unit_price_minor":1,"qty":1,"combo":{}})", "missing field `picks`"},
      {R"({"item_id":"A","name":"Tea","unit_price_minor":1,"qty":1,"combo":[]})",
       "invalid length 0, expected struct StoredCombo with 1 element"},
      {R"({"item_id":"A","name":"Tea","unit_price_minor":1,"qty":1,"combo":[[],[]]})",
       "trailing characters"},
      {R"({"item_id":"A","name":"Tea","unit_price_minor":1,"qty":1,"combo":5})", "expected struct StoredCombo"},
      {R"({"item_id":"A","name":"Tea","unit_price_minor":1,"qty":1,"combo":{"picks":[],"picks":[]}})",
       "duplicate field `picks`"},
      {R"({"item_id":"A","name":"Tea","unit_price_minor":1,"qty":1,"combo":{"picks":[)" + pick_with(",\"qty\":2") +
           "]}}",
       "duplicate field `qty`"},
      {R"({"item_id":"A","name":"Tea","unit_price_minor":1,"qty":1,"combo":{"picks":[{"slot_id":"S","item_id":"I",)"
       R"("name":"N","qty":2.0,"unit_price_minor":1,"share_minor":1,"surcharge_minor":0}]}})",
       "expected i64"},
      {R"({"item_id":"A","name":"Tea","unit_price_minor":1,"qty":1,"combo":{"picks":[["S","","I"]]}})",
       "invalid length 3, expected struct StoredPick with 12 elements"},
      {R"({"item_id":"A","name":"Tea","unit_price_minor":1,"qty":1,"combo":{"picks":[)"
       R"(["S","","I","N",null,1,1,1,0,[],[],null,1]]}})",
       "trailing characters"},
      {R"({"item_id":"A","name":"Tea","unit_price_minor":1,"qty":1,"combo":{"picks":["S"]}})",
       "expected struct StoredPick"},
      {R"({"item_id":"A","name":"Tea","unit_price_minor":1,"qty":1,"combo":{"picks":[{"slot_id":"S","item_id":"I",)"
       R"("name":"N","qty":1,"unit_price_minor":1,"surcharge_minor":0}]}})",
       "missing field `share_minor`"},
  };
  for (const Case& c : line_cases) {
    SCOPED_TRACE(c.text);
    // Each case follows a valid line in the list, so a pass also shows that one bad element fails
    // the whole read instead of returning the lines before it.
    const auto r = json::from_json<std::vector<StoredLine>>("[" + std::string(R"({"item_id":"ok","name":"n",)") +
                                                            R"("unit_price_minor":1,"qty":1},)" + c.text + "]");
    // A fatal assertion, since error() may be used only when the read failed; it ends the test, so
    // later cases don't run.
    ASSERT_FALSE(r);
    EXPECT_THAT(r.error().message, HasSubstr(c.message_part));
  }
  // Negative quantities and prices are kept as they stand.
  const auto negative = json::from_json<StoredPick>(R"(["S","","I","N",null,-1,-2,-3,-4])");
  ASSERT_TRUE(negative) << negative.error().display();
  EXPECT_EQ(negative->qty, -1);
  EXPECT_EQ(negative->surcharge_minor, -4);
}

TEST(StoredLineTest, KeyNumbersFollowTheTables) {
  EXPECT_EQ(json::field_index<StoredLine>("item_id"), 0u);
  EXPECT_EQ(json::field_index<StoredLine>("deal_name"), 11u);
  EXPECT_EQ(json::field_index<StoredPick>("slot_id"), 0u);
  EXPECT_EQ(json::field_index<StoredPick>("notes"), 11u);
  // Matching is exact: other case, a trailing space, a longer word, a mere prefix and the empty
  // key are all unknown. Both tables have twelve fields, so 12 means unknown for either.
  for (const char* other : {"Item_id", "qty ", "qtys", "deal", ""}) {
    EXPECT_EQ(json::field_index<StoredLine>(other), 12u) << other;
    EXPECT_EQ(json::field_index<StoredPick>(other), 12u) << other;
  }
}

TEST(StoredAppTest, WritesInTableOrderAndReadsBackEqual) {
  // The second application has zero `times`, a negative discount and no lines. These tables have
  // no emit rules, so its 0 and [] are written too, and reading doesn't weigh the discount against
  // the lines.
  const std::vector<StoredApp> apps = {
      {"id1", "d1", "2 for 1", 1, 500, {{"k1", 2, 300}, {"k2", 1, 200}}},
      {"id2", "d2", "Empty", 0, -1, {}},
  };
  const std::string text = json::to_json(apps);
  EXPECT_EQ(text,
            R"([{"id":"id1","deal_id":"d1","name":"2 for 1","times":1,"discount":500,"lines":[)"
            R"({"key":"k1","units":2,"discount":300},{"key":"k2","units":1,"discount":200}]},)"
            R"({"id":"id2","deal_id":"d2","name":"Empty","times":0,"discount":-1,"lines":[]}])");
  EXPECT_EQ(json::from_json<std::vector<StoredApp>>(text).value(), apps);
  EXPECT_EQ(json::from_value<std::vector<StoredApp>>(json::to_value(apps)).value(), apps);
  // Positional and extra keys.
  EXPECT_EQ(json::from_json<StoredApp>(R"(["id2","d2","Empty",0,-1,[]])").value(), apps[1]);
  EXPECT_EQ(json::from_json<StoredApp>(R"({"quantity":4,"id":"id2","deal_id":"d2","name":"Empty","times":0,)"
                                       R"("discount":-1,"lines":[]})")
                .value(),
            apps[1]);
}

TEST(StoredAppTest, RefusesIncompleteAndInexactRecords) {
  // Nothing here has a default, so an array of five values fails on its length and one of seven on
  // the value left over; a null list isn't taken as empty.
  const std::vector<std::pair<const char*, const char*>> cases = {
      {R"({"id":"i","deal_id":"d","name":"n","times":1,"discount":0})", "missing field `lines`"},
      {R"({"id":"i","deal_id":"d","name":"n","times":1,"discount":0,"lines":[{"key":"k","units":2.0,"discount":0}]})",
       "expected i64"},
      {R"({"id":"i","deal_id":"d","name":"n","times":1,"times":1,"discount":0,"lines":[]})", "duplicate field `times`"},
      {R"(["i","d","n",1,0])", "invalid length 5, expected struct StoredApp with 6 elements"},
      {R"(["i","d","n",1,0,[],1])", "trailing characters"},
      {R"({"id":"i","deal_id":"d","name":"n","times":1,"discount":0,"lines":null})", "expected a sequence"},
  };
  for (const auto& [text, part] : cases) {
    const auto r = json::from_json<StoredApp>(text);
    ASSERT_FALSE(r) << text;
    EXPECT_THAT(r.error().message, HasSubstr(part)) << text;
  }
  EXPECT_EQ(json::from_json<std::vector<StoredAppLine>>(R"( [{"key":"k","units":2,"discount":0}])").value(),
            (std::vector<StoredAppLine>{{"k", 2, 0}}));
  // A list is read from an array only; even an empty object is refused.
  EXPECT_FALSE(json::from_value<std::vector<StoredAppLine>>(json::Value(json::Object{})));
}

}  // namespace
}  // namespace velto::cart
