/*
 * Checks the cart's money in two ways: small carts with figures worked out by hand, and a file of
 * random carts with expected totals. read_vector_carts parses that file into VectorCart records
 * holding the stored lines, the rows they should give and the totals. The last test prices the
 * lines through cart_totals_of and the file's rows straight through rules::price_bill, so a
 * mismatch shows whether the row building or the bill computation differs. The other tests cover
 * the choice between cut, cover and reward, truncation, and figures at the 64-bit limits.
 */
#include "core/cart/cart_totals.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "base/wide_int.h"
#include "testing/test_data.h"

namespace velto::cart {
namespace {

const std::map<std::size_t, std::int64_t> kNoRewards;

StoredLine plain_line(std::int64_t qty, std::int64_t unit, std::int64_t deal_cut = 0) {
  return StoredLine{.item_id = "A", .name = "A", .unit_price_minor = unit, .qty = qty, .deal_cut = deal_cut};
}

// Starts from a plain line without a cut, so the staff mark is the sole thing that can lower its
// price.
StoredLine staff_line(std::int64_t qty, std::int64_t unit, std::int64_t free_per_unit) {
  StoredLine line = plain_line(qty, unit);
  line.staff_drink = StoredStaffMark{.id = "s5", .note = "shift", .free_per_unit_minor = free_per_unit};
  return line;
}

CartTotals totals_of(std::span<const StoredLine> lines, const CartBillTerms& terms,
                     const std::map<std::size_t, std::int64_t>& rewards = kNoRewards) {
  auto got = cart_totals_of(lines, terms, rewards);
  // The message is evaluated when the expectation fails, so error() is not called on a good
  // result. After a failure the all-zero totals are returned and the caller's comparison still
  // runs.
  EXPECT_TRUE(got) << got.error().display();
  return got.value_or(CartTotals{});
}

TEST(CartTotalsTest, Examples) {
  const CartBillTerms exclusive14{.tax_rate = 0.14};
  // The line's own price 9999 and cut 700 are there to be ignored. The picks alone give (3000 +
  // 500 + 200) x 2 = 7400 and 2000 x 2 = 4000, together 11400; the second pick's share is not
  // doubled by its quantity of 2.
  StoredLine combo{.item_id = "meal", .name = "Meal", .unit_price_minor = 9999, .qty = 2, .deal_cut = 700};
  combo.combo = StoredCombo{{StoredPick{.qty = 1, .share_minor = 3000, .surcharge_minor = 500,
                                        .addons = {{"x", "Cheese", 200, 1}}},
                             StoredPick{.qty = 2, .share_minor = 2000}}};
  struct Case {
    const char* name;
    std::vector<StoredLine> lines;
    CartBillTerms terms;
    CartTotals expected;
  };
  // Expected figures are item count, subtotal, discount, tax, service charge and total. In the
  // last case 12.5% of 11400 is 1425, leaving 9975; with tax included that is 8750 net and 1225
  // tax, so the total stays 9975. In the exclusive deal cut case, 3000 - 500 = 2500 and the tax of
  // 350 is added on top.
  const Case cases[] = {
      {"empty cart", {}, exclusive14, {}},
      {"fixed discount above the subtotal totals 0", {plain_line(2, 500)},
       {.discount = rules::BillDiscount::fixed(Decimal::from_i64(1500)), .tax_rate = 0.14}, {2, 1000, 1000, 0, 0, 0}},
      {"deal cut comes off the line", {plain_line(3, 1000, 500)}, exclusive14, {3, 2500, 0, 350, 0, 2850}},
      {"deal cut held to the line's total", {plain_line(1, 1000, 5000)}, exclusive14, {1, 0, 0, 0, 0, 0}},
      {"staff cover 2 x 1000 of 2 x 1500", {staff_line(2, 1500, 1000)}, {}, {2, 1000, 0, 0, 0, 1000}},
      {"staff cover stops at the line's total", {staff_line(2, 1500, 2000)}, {}, {2, 0, 0, 0, 0, 0}},
      {"combo: picks priced, its deal cut ignored", {combo}, {}, {2, 11400, 0, 0, 0, 11400}},
      {"percent discount and inclusive tax", {plain_line(1, 11400)},
       {.discount = rules::BillDiscount::rate(Decimal::parse("0.125").value()), .tax_rate = 0.14, .tax_inclusive = true},
       {1, 11400, 1425, 1225, 0, 9975}},
  };
  for (const auto& c : cases) EXPECT_EQ(totals_of(c.lines, c.terms), c.expected) << c.name;
}

TEST(CartTotalsTest, RewardUnitsOnlyForLinesWithoutADealCut) {
  const std::vector<StoredLine> lines = {plain_line(3, 1000, 500), plain_line(2, 800), staff_line(1, 700, 0)};
  // Line 0 carries a cut, so its reward is ignored; line 1 takes one unit free; line 2's staff
  // mark covers nothing, and a reward on it is still the reward's.
  const auto rows = cart_line_totals(lines, {{0, 1}, {1, 1}, {2, 1}});
  ASSERT_TRUE(rows);
  ASSERT_EQ(rows->size(), 3u);
  EXPECT_EQ((*rows)[0].reward_units, 0);
  EXPECT_EQ((*rows)[0].deal_cut, 500);
  EXPECT_EQ((*rows)[1].reward_units, 1);
  // Stays 0 because the staff mark sends the line down the branch that never consults the reward
  // map.
  EXPECT_EQ((*rows)[2].reward_units, 0);
  EXPECT_EQ(totals_of(lines, {}, {{0, 1}, {1, 1}}).subtotal_minor, 2500 + 800 + 700);
}

TEST(CartTotalsTest, TheUnitOfACutRowIsTruncated) {
  // 3 x 1000 with a cut of 500 is 2500 over three units: a reward unit covers 833.
  const rules::BillInput input{.rows = {rules::BillRow{.qty = 3, .unit_price_minor = 1000, .reward_units = 1,
                                                       .deal_cut = 500}}};
  // Priced directly, since cart_line_totals does not put both a cut and reward units on one row.
  const auto bill = rules::price_bill(input);
  ASSERT_TRUE(bill);
  EXPECT_EQ(bill->reward_cover_minor, 833);
  EXPECT_EQ(bill->subtotal_minor, 2500 - 833);
}

TEST(CartTotalsTest, FiguresPastTheMoneyRangeAreRefusedNotWrapped) {
  StoredLine combo{.item_id = "meal", .name = "Meal", .qty = 2};
  combo.combo = StoredCombo{{StoredPick{.qty = 4, .share_minor = 1, .surcharge_minor = kI64Max / 2}}};
  // The two carts overflow at different steps: the plain line when its total is taken for quantity
  // 3, the combo already in its pick's unit price, where the surcharge is multiplied by 4.
  const std::vector<std::vector<StoredLine>> carts = {{plain_line(3, kI64Max / 2)}, {combo}};
  for (const auto& lines : carts) {
    const auto got = cart_totals_of(lines, {}, kNoRewards);
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error().field(), "line");
  }
  // Sums of lines that each fit saturate rather than wrap.
  const std::vector<StoredLine> big = {plain_line(1, kI64Max), plain_line(1, kI64Max)};
  // Each line's total is exactly the limit, so both rows are accepted and it is the bill's sum
  // that is held there.
  EXPECT_EQ(totals_of(big, {}).subtotal_minor, kI64Max);
}

TEST(CartTotalsTest, BillSoFarSaturates) {
  const CartTotals t{.subtotal_minor = 500};
  EXPECT_EQ(bill_so_far_minor(1200, t), 1700);
  EXPECT_EQ(bill_so_far_minor(kI64Max - 10, t), kI64Max);
  // The lower limit needs a negative subtotal to be reached.
  EXPECT_EQ(bill_so_far_minor(kI64Min, CartTotals{.subtotal_minor = -5}), kI64Min);
}

// The vectors: a random cart, the oracle's own rows for it and its totals by Python's decimal.
struct VectorCart {
  std::vector<StoredLine> lines;
  // Keyed by the line's position in `lines`, as cart_line_totals expects.
  std::map<std::size_t, std::int64_t> rewards;
  CartBillTerms terms;
  int discount_kind = 0;  // as the bill input takes it
  // The discount again as a plain number, so the independent bill does not depend on
  // decimal_to_f64.
  double discount_value = 0;
  std::vector<rules::BillRow> rows;
  CartTotals expected;
};

// Reads a word, a count and that many price and quantity pairs for the add-ons, then a word, a
// count and that many prices for the optionals. The words are skipped unchecked: "x 1 200 2 y 1
// 50" gives one add-on at 200 with quantity 2 and one optional at 50.
void read_extras(std::istringstream& in, std::vector<StoredAddon>& addons, std::vector<StoredOptional>& opts) {
  std::string word;
  std::size_t n = 0;
  in >> word >> n;
  for (std::size_t i = 0; i < n; ++i) {
    StoredAddon a{.addon_item_id = "a", .name = "a"};
    in >> a.price_modifier_minor >> a.qty;
    addons.push_back(a);
  }
  in >> word >> n;
  for (std::size_t i = 0; i < n; ++i) {
    StoredOptional o{.optional_field_id = "o", .name = "o"};
    in >> o.price_minor;
    opts.push_back(o);
  }
}

// Reads one record per text line. A "cart" record opens a new cart and the records after it fill
// that cart; unknown kinds are ignored. A file that cannot be opened gives an empty list.
std::vector<VectorCart> read_vector_carts() {
  std::ifstream file(testing::test_data_path("core/cart/testdata/cart_totals_vectors.txt"));
  std::vector<VectorCart> carts;
  std::string text;
  while (std::getline(file, text)) {
    std::istringstream in(text);
    std::string kind;
    in >> kind;
    if (kind == "cart") {
      carts.emplace_back();
      int incl = 0;
      std::string dvalue;
      in >> carts.back().discount_kind >> dvalue >> carts.back().terms.tax_rate >> incl;
      carts.back().discount_value = std::stod(dvalue);
      const Decimal value = Decimal::parse(dvalue).value();
      // Kind 0 matches neither test and leaves the default discount in the terms.
      if (carts.back().discount_kind == 1) carts.back().terms.discount = rules::BillDiscount::rate(value);
      if (carts.back().discount_kind == 2) carts.back().terms.discount = rules::BillDiscount::fixed(value);
      carts.back().terms.tax_inclusive = incl != 0;
      continue;
    }
    // Records before the first "cart" have nothing to belong to.
    if (carts.empty()) continue;
    VectorCart& cart = carts.back();
    if (kind == "plain" || kind == "staff") {
      StoredLine line{.item_id = "i", .name = "i"};
      in >> line.qty >> line.unit_price_minor;
      if (kind == "plain") {
        std::int64_t reward = 0;
        in >> line.deal_cut >> reward;
        // Taken before the line is pushed, so the size is the position the line is about to get.
        if (reward != 0) cart.rewards[cart.lines.size()] = reward;
      } else {
        line.staff_drink.emplace();
        in >> line.staff_drink->free_per_unit_minor;
      }
      read_extras(in, line.addons, line.optionals);
      cart.lines.push_back(std::move(line));
    } else if (kind == "combo") {
      // The price 123 and cut 999 must not reach the totals; a combo priced from its own figures
      // would miss the expected sums.
      StoredLine line{.item_id = "c", .name = "c", .unit_price_minor = 123, .deal_cut = 999};
      std::string word;
      std::size_t n = 0;
      in >> line.qty >> word >> n;
      line.combo.emplace();
      for (std::size_t i = 0; i < n; ++i) {
        StoredPick pick{.slot_id = "s", .item_id = "p", .name = "p"};
        in >> pick.share_minor >> pick.qty >> pick.surcharge_minor;
        read_extras(in, pick.addons, pick.optionals);
        line.combo->picks.push_back(std::move(pick));
      }
      cart.lines.push_back(std::move(line));
    } else if (kind == "row") {
      // The fields come in the file's own order, with the staff cover ahead of the deal cut.
      rules::BillRow row;
      in >> row.qty >> row.unit_price_minor >> row.reward_units >> row.staff_cover_minor >> row.deal_cut;
      std::vector<StoredAddon> addons;
      std::vector<StoredOptional> opts;
      read_extras(in, addons, opts);
      for (const auto& a : addons) row.addons.push_back({a.price_modifier_minor, a.qty});
      for (const auto& o : opts) row.optionals.push_back(o.price_minor);
      cart.rows.push_back(std::move(row));
    } else if (kind == "expect") {
      auto& e = cart.expected;
      in >> e.item_count >> e.subtotal_minor >> e.discount_minor >> e.tax_minor >> e.service_charge_minor >>
          e.total_minor;
    }
  }
  return carts;
}

TEST(CartTotalsTest, RandomCartsMatchTheRulesAndPythonDecimal) {
  const auto carts = read_vector_carts();
  // Without this a missing or shortened file would let the loop pass with little or nothing
  // compared.
  ASSERT_GE(carts.size(), 300u);
  int failures = 0;
  for (std::size_t i = 0; i < carts.size(); ++i) {
    const VectorCart& c = carts[i];
    const auto got = cart_totals_of(c.lines, c.terms, c.rewards);
    ASSERT_TRUE(got) << "cart " << i;
    const rules::BillInput independent{.rows = c.rows,
                                       .discount_value = c.discount_value,
                                       .tax_rate = c.terms.tax_rate,
                                       .tax_inclusive = c.terms.tax_inclusive,
                                       .service_charge_taxable = c.terms.service_charge_taxable,
                                       .discount_kind = static_cast<std::uint8_t>(c.discount_kind)};
    const auto bill = rules::price_bill(independent);
    ASSERT_TRUE(bill) << "cart " << i;
    // The item count is copied from the expected totals, so this comparison weighs the bill's five
    // money figures.
    const CartTotals by_rules{c.expected.item_count, bill->subtotal_minor, bill->discount_minor, bill->tax_minor,
                              bill->service_charge_minor, bill->total_minor};
    // The counter moves on a mismatch alone, because && stops first otherwise. Ten carts are
    // reported in detail, while the later ones are still counted for the check at the end.
    if ((*got != c.expected || by_rules != c.expected) && ++failures <= 10) {
      ADD_FAILURE() << "cart " << i << ": subtotal " << got->subtotal_minor << " / rules " << by_rules.subtotal_minor
                    << " / python " << c.expected.subtotal_minor << "; total " << got->total_minor << " / rules "
                    << by_rules.total_minor << " / python " << c.expected.total_minor;
    }
  }
  EXPECT_EQ(failures, 0);
}

}  // namespace
}  // namespace velto::cart
