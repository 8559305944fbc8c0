/*
 * Pins the exact key texts, totals, view fields and stored text of cart lines. The pure functions
 * are tested on lines built by hand with line_of, configured_a and pick. The store tests write
 * inside change_cart and then look at what a load returns or at the raw entry, and plant a text
 * with put where another writer is meant. The last ones guard the sharing of parsed lines: neither
 * a change under way nor a text the reader refuses may make a load differ from what the stored
 * text says.
 */
#include "core/cart/cart_lines.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <string>

#include "core/cart/cart_context.h"
#include "core/cart/cart_test_fixture.h"

namespace velto::cart {
namespace {

using test::CartFixture;
using test::line_of;

// Add-ons and optionals stand out of byte order, so a key built from them shows the sorting. The
// line comes to 1000 + 2 x 100 + 50 = 1250.
StoredLine configured_a() {
  StoredLine l = line_of("A", 1000);
  l.size_label = "Large";
  l.addons = {{"m1", "Milk", 100, 2}, {"b2", "Beans", 50, 1}};
  l.optionals = {{"o9", "Ice", 0}, {"o3", "Sugar", 0}};
  return l;
}

// Share, quantity and surcharge have one type, so a swapped pair at a call would compile. Size,
// add-ons, optionals and notes are left for the test to set.
StoredPick pick(std::string slot, std::string item, std::int64_t share, std::int64_t qty, std::int64_t surcharge) {
  StoredPick p;
  p.slot_id = std::move(slot);
  p.item_id = std::move(item);
  // Read from the member, as `item` has been moved from by now.
  p.name = p.item_id;
  p.qty = qty;
  p.share_minor = share;
  p.surcharge_minor = surcharge;
  return p;
}

// An empty table id stands for the walk-in cart, whose key has no suffix at all rather than an
// empty one.
TEST(CartKeyTest, WalkInIsTheBaseNameAndATableIsSuffixed) {
  EXPECT_EQ(cart_key(entry::lines, ""), "cart:lines");
  EXPECT_EQ(cart_key(entry::lines, "12"), "cart:lines@table:12");
  EXPECT_EQ(cart_key(entry::meta, " T 1"), "cart:meta@table: T 1");  // used as it stands
}

// In the staff case the first "|" of the pair opens the empty notes and the second begins the
// mark. In the combo, "x:2" is one add-on piece, the empty field after it holds the optionals, and
// "rare" is the notes. S2 has no size, so nothing stands between the two ":" after "F".
TEST(CartLineKeyTest, KeysFollowTheConfiguration) {
  StoredLine empty_size = line_of("A", 1);
  empty_size.size_label = "";
  StoredLine staff = configured_a();
  staff.staff_drink = StoredStaffMark{"s5", "", std::nullopt, 0};
  StoredLine combo = line_of("C", 0);
  StoredPick p1 = pick("S1", "B", 0, 1, 0);
  p1.size_label = "L";
  p1.addons = {{"x", "X", 0, 2}};
  p1.notes = "rare";
  combo.combo = StoredCombo{{p1, pick("S2", "F", 0, 2, 0)}};
  // A size on the combo line itself must not reach the key.
  combo.size_label = "ignored";
  combo.notes = "go";
  const struct {
    StoredLine line;
    std::string key;
  } cases[] = {
      {line_of("A", 1), "A"},
      {configured_a(), "A|Large|b2:1,m1:2|o3,o9|"},
      {staff, "A|Large|b2:1,m1:2|o3,o9||staff:s5"},
      {empty_size, "A||||"},
      {combo, "combo:C|S1:B:L:1:x:2::rare;S2:F::2:::|go"},
  };
  for (const auto& c : cases) EXPECT_EQ(cart_line_key(c.line), c.key) << c.key;
}

// Free text can no longer give a plain line the key of a staff drink (or any other line).
TEST(CartLineKeyTest, SeparatorsInsideTextsAreEscaped) {
  StoredLine plain = line_of("A", 1);
  // Without escaping, both lines would have the key A||||x|staff:s5.
  plain.notes = "x|staff:s5";
  StoredLine staff = line_of("A", 1);
  staff.notes = "x";
  staff.staff_drink = StoredStaffMark{"s5", "", std::nullopt, 0};
  EXPECT_NE(cart_line_key(plain), cart_line_key(staff));
  EXPECT_EQ(cart_line_key(plain), R"(A||||x\|staff\:s5)");

  StoredLine two_addons = line_of("A", 1);
  two_addons.addons = {{"m1", "", 0, 1}, {"b2", "", 0, 1}};
  StoredLine one_addon = line_of("A", 1);
  // One id that spells two pieces: unescaped, "b2:1,m1" with quantity 1 would read b2:1,m1:1, just
  // as the two add-ons above do once sorted.
  one_addon.addons = {{"b2:1,m1", "", 0, 1}};
  EXPECT_NE(cart_line_key(two_addons), cart_line_key(one_addon));
  StoredLine backslash = line_of(R"(A\)", 1);
  EXPECT_EQ(cart_line_key(backslash), R"(A\\)");
  // Separators first, last and side by side.
  EXPECT_EQ(cart_line_key(line_of("|a,,b;", 1)), R"(\|a\,\,b\;)");
  EXPECT_EQ(cart_line_key(line_of(":", 1)), R"(\:)");
}

// Ids of every length up to 40, separators at any place (several words of eight bytes scanned at
// once), beside bytes of other scripts: escaped as one character at a time escapes them.
TEST(CartLineKeyTest, LongIdsEscapeAsCharacterByCharacter) {
  // The last entry adds two separators at once, so an id can come out one byte longer than the
  // drawn length. A "-" right after a "," is a case where the word scan flags one byte too many.
  static const std::string kBytes[] = {"a", "-", "|", ",", ":", ";", "\\", "\xd8", "\xb3", "{", "\x7c\x7c"};
  // The fixed seed gives the same ids on each run, so a failure can be repeated.
  std::mt19937 rng(11);
  for (int round = 0; round < 2000; ++round) {
    std::string id;
    const auto length = rng() % 41;
    while (id.size() < length) id += kBytes[rng() % std::size(kBytes)];
    std::string want;
    for (char c : id) {
      if (c == '\\' || c == '|' || c == ',' || c == ':' || c == ';') want.push_back('\\');
      want.push_back(c);
    }
    // A line with nothing but an item has its escaped id as the whole key, so the two compare
    // directly.
    ASSERT_EQ(cart_line_key(line_of(id, 1)), want) << id;
  }
}

TEST(StoredLineTotalTest, PlainAndComboTotals) {
  // (3000 + 1 x (500 + 200)) + (2000 + 2 x 0) = 5700, and times 2 that is 11400. The unit price of
  // 999 and the deal cut of 400 must not count.
  StoredLine combo = line_of("C", 999);
  StoredPick a = pick("S1", "B", 3000, 1, 500);
  a.addons = {{"x", "X", 200, 1}};
  combo.combo = StoredCombo{{a, pick("S2", "F", 2000, 2, 0)}};
  combo.qty = 2;
  combo.deal_cut = 400;
  EXPECT_EQ(stored_line_total_minor(combo), 11400);
  EXPECT_EQ(stored_line_total_minor(configured_a()), 1000 + 200 + 50);
}

TEST(StoredLineTotalTest, NegativeAndOverflowingLinesAreRefused) {
  StoredLine negative = line_of("A", 100);
  negative.addons = {{"d", "Discount", -300, 1}};
  EXPECT_EQ(stored_line_total_minor(negative), -200);
  auto refused = check_line_not_negative(negative);
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), VeltoError::validation("line", std::string(kNegativeLineText)));

  const std::int64_t max = std::numeric_limits<std::int64_t>::max();
  // max / 2 + 1 is 2^62, so two of them make 2^63, one more than fits.
  StoredLine huge = line_of("A", max / 2 + 1, 2);
  EXPECT_EQ(stored_line_total_minor(huge), std::nullopt);
  EXPECT_EQ(check_line_not_negative(huge).error(), VeltoError::validation("line", std::string(kLineTooLargeText)));
  StoredLine huge_combo = line_of("C", 0, max);
  // The pick alone comes to about 2^126, which 128 bits still hold. Multiplied by the line's
  // quantity it no longer fits, so that last step has to report the overflow.
  huge_combo.combo = StoredCombo{{pick("S", "B", 0, max, max)}};
  EXPECT_EQ(stored_line_total_minor(huge_combo), std::nullopt);
  // The largest 64-bit total is still accepted.
  EXPECT_TRUE(check_line_not_negative(line_of("A", max)));
}

TEST(CartLineViewsTest, StaffDealAndPartFields) {
  // Three drinks at 400 are worth 1200. At 500 free per unit the product is 1500 and is capped; at
  // 300 it is 900, which leaves 300 to pay. The largest 64-bit value times 3 needs the wider
  // product before the cap.
  StoredLine staff = line_of("T", 400, 3);
  staff.staff_drink = StoredStaffMark{"s1", "break", std::nullopt, 500};
  staff.deal_cut = 100;
  staff.deal_name = "ignored";
  StoredLine partly = staff;
  partly.staff_drink->free_per_unit_minor = 300;
  StoredLine overflowing = staff;
  overflowing.staff_drink->free_per_unit_minor = std::numeric_limits<std::int64_t>::max();
  StoredLine dealt = line_of("D", 500);
  // A cut above the line's total shows as that total, 500. The one below 0 further down shows as 0
  // and takes its deal name with it.
  dealt.deal_cut = 700;
  dealt.deal_name = "Two for one";
  StoredLine no_cut = line_of("E", 500);
  no_cut.deal_cut = -5;
  no_cut.deal_name = "gone";
  StoredLine combo = line_of("C", 0);
  StoredPick one = pick("S", "B", 100, 1, 0);
  // Differs from "one_size" in case and outer white space only, so the pick must show no size.
  one.size_label = " ONE_size ";
  StoredPick sized = pick("S2", "F", 100, 1, 0);
  sized.size_label = "L";
  combo.combo = StoredCombo{{one, sized}};
  combo.deal_cut = 50;
  combo.deal_name = "x";

  const auto v = cart_line_views(std::vector<StoredLine>{staff, partly, overflowing, dealt, no_cut, combo});
  ASSERT_EQ(v.size(), 6u);
  EXPECT_EQ(v[0].staff_drink, (CartStaffDrinkView{"s1", "break", 1200, 0}));
  EXPECT_EQ(v[0].deal_cut_minor, 0);
  EXPECT_EQ(v[0].deal_name, std::nullopt);
  EXPECT_EQ(v[1].staff_drink, (CartStaffDrinkView{"s1", "break", 900, 300}));
  EXPECT_EQ(v[2].staff_drink, (CartStaffDrinkView{"s1", "break", 1200, 0}));  // capped, not wrapped
  EXPECT_EQ(v[3].deal_cut_minor, 500);
  EXPECT_EQ(v[3].deal_name, "Two for one");
  EXPECT_EQ(v[4].deal_cut_minor, 0);
  EXPECT_EQ(v[4].deal_name, std::nullopt);
  EXPECT_EQ(v[5].kind, "combo");
  ASSERT_EQ(v[5].parts.size(), 2u);
  EXPECT_EQ(v[5].parts[0].size_label, std::nullopt);
  EXPECT_EQ(v[5].parts[1].size_label, "L");
  EXPECT_EQ(v[5].deal_cut_minor, 0);
  EXPECT_EQ(v[5].line_total_minor, 200);
  EXPECT_EQ(v[3].kind, "item");
  EXPECT_EQ(v[3].kitchen_note, std::nullopt);
}

class CartLinesStoreTest : public CartFixture {};

TEST_F(CartLinesStoreTest, MissingOrUnreadableLinesLoadEmptyAndStoringRegistersTheTable) {
  EXPECT_TRUE(load_cart_lines(*store, "").value().empty());
  // Valid JSON but no array: it has to load as empty, not as an error.
  put("cart:lines", "{\"not\":\"a list\"}");
  EXPECT_TRUE(load_cart_lines(*store, "").value().empty());
  EXPECT_EQ(entry("cart:lines"), "{\"not\":\"a list\"}");  // not rewritten by a read

  ASSERT_TRUE(change_cart(lock, *store, [](const CartConn& db) { return store_cart_lines(db, "12", {}); }));
  EXPECT_EQ(entry("cart:lines@table:12"), "[]");
  EXPECT_EQ(entry("cart:context_tables"), "[\"12\"]");

  ASSERT_TRUE(change_cart(lock, *store, [](const CartConn& db) {
    return store_cart_lines(db, "", std::vector<StoredLine>{line_of("A", 1500)});
  }));
  // An absent size and absent notes are written as null, while an unset staff mark, combo or deal
  // leaves no field in the text.
  EXPECT_EQ(entry("cart:lines"),
            R"([{"item_id":"A","name":"A","unit_price_minor":1500,"qty":1,"size_label":null,"addons":[],"optionals":[],"notes":null}])");
  EXPECT_EQ(entry("cart:context_tables"), "[\"12\"]");  // the walk-in cart is never listed
}

// A read follows the entry's text whoever wrote it: this till's own write, another writer's text
// after it, and this till's text again.
TEST_F(CartLinesStoreTest, ReadsFollowTheStoredTextWhoeverWroteIt) {
  const std::vector<StoredLine> ours{line_of("A", 1500), line_of("B", 200)};
  // ASSERT_TRUE returns from the lambda alone, so a failed write marks the test as failed without
  // ending it.
  const auto write = [&](const std::vector<StoredLine>& lines) {
    ASSERT_TRUE(change_cart(lock, *store, [&](const CartConn& db) { return store_cart_lines(db, "", lines); }));
  };
  write(ours);
  EXPECT_EQ(load_cart_lines(*store, "").value(), ours);
  // Fields left out here, such as the add-ons and the notes, do not make the line unreadable.
  put("cart:lines", R"([{"item_id":"C","name":"C","unit_price_minor":7,"qty":3}])");
  const auto theirs = load_cart_lines(*store, "").value();
  ASSERT_EQ(theirs.size(), 1u);
  EXPECT_EQ(theirs[0].item_id, "C");
  EXPECT_EQ(theirs[0].qty, 3);
  // The first text comes back after a different one, so lines kept in memory have to be matched to
  // the text now stored.
  write(ours);
  EXPECT_EQ(load_cart_lines(*store, "").value(), ours);
  put("cart:lines", "[]");
  EXPECT_TRUE(load_cart_lines(*store, "").value().empty());
}

// A change takes the lines a reader shares as a copy (the reader's stay as they were) and takes
// over the ones nobody shares; either way the text reads as before until the change stores.
TEST_F(CartLinesStoreTest, AChangeNeverAltersTheLinesAReaderHolds) {
  const std::vector<StoredLine> ours{line_of("A", 1500), line_of("B", 200)};
  const auto change_without_storing = [&] {
    // The return type is spelled out because the two returns differ in type. The checks inside use
    // EXPECT, as ASSERT needs a function that returns void.
    ASSERT_TRUE(change_cart(lock, *store, [&](const CartConn& db) -> Result<void> {
      auto lines = load_cart_lines_to_change(db, "");
      if (!lines) return fail(std::move(lines.error()));
      EXPECT_EQ(*lines, ours);
      (*lines)[0].qty = 99;
      return {};
    }));
  };
  {
    // The inner block ends the life of `stored`, so that the change after it meets lines no reader
    // holds.
    const auto stored =
        change_cart(lock, *store, [&](const CartConn& db) { return store_shared_cart_lines(db, "", ours); });
    ASSERT_TRUE(stored);
    change_without_storing();  // `stored` shares them
    EXPECT_EQ(**stored, ours);
  }
  change_without_storing();  // nobody does
  // The quantity 99 was set but not stored, so a load must still give the one in the text.
  EXPECT_EQ(load_cart_lines(*store, "").value(), ours);
  const SharedLines held = read_cart(*store, [](const CartConn& db) { return load_shared_cart_lines(db, ""); }).value();
  change_without_storing();
  EXPECT_EQ(*held, ours);
  EXPECT_EQ(load_cart_lines(*store, "").value(), ours);
}

// A line whose text is not UTF-8 is written as given and read as the reader reads it (refused: an
// empty cart), the same in the process that wrote it as in any other.
TEST_F(CartLinesStoreTest, ATextTheReaderRefusesReadsTheSameInTheWritingProcess) {
  StoredLine bad = line_of("A", 100);
  // The last byte opens a UTF-8 sequence that nothing continues. The store is handed the lines
  // themselves, so a memo that kept them without regard to the reader would show this line here
  // and an empty cart in another process.
  bad.name = "caf\xe9";
  ASSERT_TRUE(change_cart(lock, *store, [&](const CartConn& db) {
    return store_cart_lines(db, "", std::vector<StoredLine>{bad});
  }));
  EXPECT_TRUE(load_cart_lines(*store, "").value().empty());
  // The same when the writer hands the lines over.
  ASSERT_TRUE(change_cart(lock, *store, [&](const CartConn& db) {
    // One refused line empties the whole cart, the readable B included, since the array is read as
    // one text.
    return store_shared_cart_lines(db, "", std::vector<StoredLine>{line_of("B", 1), bad});
  }));
  EXPECT_TRUE(load_cart_lines(*store, "").value().empty());
}

}  // namespace
}  // namespace velto::cart
