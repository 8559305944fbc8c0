/*
 * Checks the two builders that work from a full order, using orders written as JSON so that a
 * field can be absent, 0 or negative. The helpers paste fragments into the text of a line, add-on
 * or deal, and full_order turns the whole into an order. The detail tests expect one row per
 * recorded line, while the display test expects combos to hold their parts; the naming test runs
 * both builders over the same order and menu.
 */
#include "core/ledger_ops/order_detail_view.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/reader.h"
#include "core/ledger_ops/order_lines_test_support.h"

namespace velto::ledger_ops {
namespace {

using test::addon;
using test::full_order;
using test::line;
using test::line_id;
using test::optional_field;

// The name and translations are pasted in unescaped, so they must already be valid JSON text. The
// ids are fixed, so two deals in one order share them; the default `{}` makes the deal read by its
// plain name.
std::string deal(std::string_view name, int discount, std::string_view translations = "{}") {
  return R"({"deal_rule_id":"cccccccc-cccc-4ccc-8ccc-cccccccccccc","discount":)" + std::to_string(discount) +
         R"(,"id":"cccccccc-cccc-4ccc-8ccc-cccccccccccd","lines":[],"name":")" + std::string(name) +
         R"(","name_translations":)" + std::string(translations) + R"(,"times":1})";
}

TEST(OrderDetailViewTest, HeaderAndDeals) {
  const auto order = full_order(
      "[]", R"(,"subtotal":4300,"deals":[)" + deal("Lunch", 500, R"({"ar":"غداء"})") + "," + deal("Pair", 200) + "]");
  // The region in "ar_EG" does not prevent the plain "ar" translation from being found; "Pair" has
  // no translation and keeps its own name.
  const auto view = order_detail_lines(order, "ar_EG");
  EXPECT_EQ(view.id, "22222222-2222-4222-8222-222222222222");
  EXPECT_EQ(view.order_number, 7);
  EXPECT_EQ(view.subtotal, 4300);
  EXPECT_EQ(view.subtotal_before_deals, 5000);
  EXPECT_EQ(view.created_at, "2024-07-15T10:00:00+03:00");
  EXPECT_EQ(view.deals, (std::vector<api::ReceiptDealView>{{"غداء", 500}, {"Pair", 200}}));
  EXPECT_TRUE(view.lines.empty());

  // Without deals the two subtotals must agree, and a UTC time keeps its fraction of a second
  // while its "Z" becomes "+00:00".
  const auto plain = order_detail_lines(full_order("[]", R"(,"created_at":"2024-07-15T07:00:00.250Z")"), "en");
  EXPECT_EQ(plain.subtotal_before_deals, plain.subtotal);
  EXPECT_EQ(plain.created_at, "2024-07-15T07:00:00.250+00:00");
}

TEST(OrderDetailViewTest, LinesAreCostedByTheirKind) {
  const std::string part_of = R"(,"line_kind":"combo_part","combo_line_id":")" + line_id(4) + "\"";
  const auto order = full_order(
      "[" + line(1, "Latte", 1, 850, R"(,"deal_minor":150,"size_label":" one_SIZE ")") + "," +
      line(2, "Mocha", 1, 850, R"(,"deal_minor":-150,"size_label":" L ")") + "," +
      line(3, "Tea", 0, 300, R"(,"optionals":[)" + optional_field("Honey", 100) + "]") + "," +
      line(4, "Meal", 1, 0, R"(,"line_kind":"combo")") + "," +
      line(5, "Burger", 3, 0, part_of + R"(,"addons":[)" + addon("Cheese", 1, 200) + R"(],"optionals":[)" +
                                  optional_field("Sauce", 100) + "]") +
      "," + line(6, "Fries", 1, 300, part_of + R"(,"combo_surcharge":150)") + "," +
      line(7, "Box", 1, 0, R"(,"line_kind":"combo")") + "," +
      line(8, "Cookie", 1, 250, R"(,"addons":[)" + addon("Nuts", 2, 160, R"({"ar":"","en":"Walnuts"})") + "]") + "]");
  const auto view = order_detail_lines(order, "ar_EG");
  ASSERT_EQ(view.lines.size(), 8u);
  // The plain lines show the deal rule: the latte is 850 + 150 = 1000, while the mocha's -150 is
  // ignored and leaves 850. The tea stays at 300, because its optional field is shown beside the
  // amount and not added to it.
  const auto amounts = [&] {
    std::vector<std::int64_t> out;
    for (const auto& l : view.lines) out.push_back(l.amount);
    return out;
  }();
  // The meal is its parts: 200 + 0 + 3 x 100 and 300; a box without parts is 0. The parts show
  // their supplements only (the fries' 150), so the lines never read as the meal plus its picks.
  EXPECT_EQ(amounts, (std::vector<std::int64_t>{1000, 850, 300, 800, 0, 150, 0, 250}));
  // The one-size label is recognised in mixed case and with spaces around it.
  EXPECT_EQ(view.lines[0].size_label, std::nullopt);
  EXPECT_EQ(view.lines[0].line_kind, "item");
  EXPECT_EQ(view.lines[1].size_label, " L ");
  // The tea's quantity is 0, which counts as 1, so the honey reads 100 and not 0.
  EXPECT_EQ(view.lines[2].optionals, (std::vector<api::ReceiptModifierView>{{"Honey", 100}}));
  EXPECT_EQ(view.lines[3].line_kind, "combo");
  EXPECT_EQ(view.lines[4].line_kind, "combo_part");
  EXPECT_EQ(view.lines[4].addons, (std::vector<api::ReceiptModifierView>{{"Cheese", 200}}));
  // The burger's quantity is 3, so the sauce at 100 reads 300.
  EXPECT_EQ(view.lines[4].optionals, (std::vector<api::ReceiptModifierView>{{"Sauce", 300}}));
  // The empty Arabic text counts as no translation, so the English "Walnuts" is taken ahead of the
  // add-on's own name "Nuts".
  EXPECT_EQ(view.lines[7].addons, (std::vector<api::ReceiptModifierView>{{"Walnuts ×2", 160}}));
}

// A line sold under its English name alone reads in the menu's name of the reader's language; its
// own name in that language stands first; an item the menu no longer holds keeps what it was sold as.
TEST(OrderDetailViewTest, AnItemSoldUnderOneLanguagesNameReadsAsTheMenuNamesItInTheReadersLanguage) {
  // Written in capitals while the menu below has the same id in small letters; the two must still
  // match.
  const std::string espresso = R"(,"menu_item_id":"D684EE2A-C550-5D76-8476-18F9409EF91D")";
  // The line's Arabic name differs from the menu's on purpose, so the result shows which of the
  // two was used.
  const std::string tea = R"(,"menu_item_id":"0b6c1b5e-0000-4000-8000-000000000002","name_translations":{"ar":"شاي بلدي"})";
  const std::string gone = R"(,"menu_item_id":"0b6c1b5e-0000-4000-8000-00000000dead")";
  const auto order = full_order("[" + line(1, "Espresso", 1, 4500, espresso) + "," + line(2, "Tea", 1, 3000, tea) + "," +
                                line(3, "Sahlab", 1, 4000, gone) + "]");
  const menu::ItemNames menu{
      {"d684ee2a-c550-5d76-8476-18f9409ef91d", *json::parse(R"({"ar":"إسبريسو","en":"Espresso"})")},
      {"0b6c1b5e-0000-4000-8000-000000000002", *json::parse(R"({"ar":"شاي","en":"Tea"})")}};
  // The first three names come from the detail rows and the last three from the display lines, so
  // one list proves that both builders name items alike.
  const auto names = [&](std::string_view locale) {
    std::vector<std::string> out;
    for (const auto& l : order_detail_lines(order, locale, menu).lines) out.push_back(l.name);
    for (const auto& l : order_display_lines(order, locale, menu)) out.push_back(l.name);
    return out;
  };
  EXPECT_EQ(names("ar-EG"), (std::vector<std::string>{"إسبريسو", "شاي بلدي", "Sahlab", "إسبريسو", "شاي بلدي", "Sahlab"}));
  EXPECT_EQ(names("en"), (std::vector<std::string>{"Espresso", "Tea", "Sahlab", "Espresso", "Tea", "Sahlab"}));
}

// `object` (a line or an add-on) with its first unit price set.
std::string with_unit_price(std::string object, int unit_price) {
  // The searched text is 14 characters long, which is the count passed to replace. An object
  // without a zero unit price would make replace throw std::out_of_range. Add-ons nested in a line
  // must get their prices first: then the line's own zero is the one left to find.
  return object.replace(object.find(R"("unit_price":0)"), 14, R"("unit_price":)" + std::to_string(unit_price));
}

// An add-on with its unit price and staff comp (none when negative).
std::string priced_addon(std::string_view name, int quantity, int unit_price, int line_total, int staff_comp = -1) {
  // The closing brace is taken off so that a field can be added, then put back; this needs addon()
  // to end its text with that brace. A comp of 0 is written out, and only a negative one leaves
  // the field absent.
  std::string out = with_unit_price(addon(name, quantity, line_total), unit_price);
  out.pop_back();
  if (staff_comp >= 0) out += R"(,"staff_comp_minor":)" + std::to_string(staff_comp);
  return out + "}";
}

TEST(OrderDisplayLinesTest, CombosHoldTheirPartsAndItemsShowTheirBadgesAndPriceBeforeComps) {
  const std::string part_of = R"(,"line_kind":"combo_part","combo_line_id":")" + line_id(5) + "\"";
  const auto order = full_order(
      "[" + with_unit_price(line(1, "Latte", 1, 300, R"(,"staff_comp_minor":1200,"addons":[)" +
                                                        priced_addon("Oat", 1, 250, 50, 200) + "," +
                                                        priced_addon("Shot", 3, 40, 120) + "]"),
                            1500) +
      "," + line(2, "Cookie", 1, 0, R"(,"is_reward":true,"reward_units":1)") + "," +
      line(3, "Cookie", 2, 0, R"(,"is_reward":true,"reward_units":2,"staff_drink_id":")" + line_id(9) + "\"") + "," +
      line(4, "Tea", 0, 300, R"(,"deal_minor":100,"size_label":"one_SIZE ","notes":"no sugar","optionals":[)" +
                                 optional_field("Honey", 500) + "]") +
      "," + line(5, "Meal", 1, 0, R"(,"line_kind":"combo")") + "," +
      line(6, "Burger", 3, 0, part_of + R"(,"combo_surcharge":50,"addons":[)" + addon("Cheese", 1, 200) +
                                  R"(],"optionals":[)" + optional_field("Sauce", 100) + "]") +
      "," + line(7, "Fries", 1, 300, part_of + R"(,"size_label":"L")") + "]");
  const auto lines = order_display_lines(order, "en");
  // Seven recorded lines give five: the two parts are shown only inside the meal.
  ASSERT_EQ(lines.size(), 5u);

  // 300 + (1200 - 200): the price before the base drink's comp; add-ons at unit price x quantity.
  EXPECT_EQ(lines[0].line_total_minor, 1300);
  // The whole comp is carried here, although only 1000 of it went into the amount above.
  EXPECT_EQ(lines[0].staff_comp_minor, 1200);
  EXPECT_EQ(lines[0].staff_label, "Staff drink");
  EXPECT_EQ(lines[0].unit_price_minor, 1500);
  // The oat reads its price of 250 and not its line total of 50; the shot is 40 x 3 = 120.
  EXPECT_EQ(lines[0].addons, (std::vector<api::ReceiptModifierView>{{"Oat", 250}, {"Shot ×3", 120}}));
  // One unit shows no number. The tuples let optional fields be compared with plain text and
  // std::nullopt in a single check.
  EXPECT_EQ(std::tuple(lines[1].reward_label, lines[1].staff_label), std::tuple("Reward", std::nullopt));
  // This line has no comp; naming a staff drink is enough for the staff badge, and a line can
  // carry both badges.
  EXPECT_EQ(std::tuple(lines[2].reward_label, lines[2].staff_label), std::tuple("Reward ×2", "Staff drink"));
  // The deal cut is added back and carried; an optional field shows its own price.
  EXPECT_EQ(std::tuple(lines[3].line_total_minor, lines[3].deal_minor, lines[3].size_label, lines[3].note),
            std::tuple(400, 100, std::nullopt, "no sugar"));
  EXPECT_EQ(lines[3].optionals, (std::vector<api::ReceiptModifierView>{{"Honey", 500}}));
  EXPECT_EQ(lines[3].kind, "item");

  // The meal is one line: its parts inside it (200 + 0 + 3 x 100, and 300), not listed again.
  const api::ReceiptLineView& meal = lines[4];
  EXPECT_EQ(std::tuple(meal.kind, meal.name, meal.line_total_minor), std::tuple("combo", "Meal", 800));
  // Printed as 1 x its price: the parts' value when the order records no price of its own.
  EXPECT_EQ(meal.unit_price_minor, 800);
  // Two combos at a recorded 46.50 each print as 2 x 46.50.
  const std::string pair_of = R"(,"line_kind":"combo_part","combo_line_id":")" + line_id(1) + "\"";
  const auto pair = order_display_lines(
      full_order("[" + with_unit_price(line(1, "Meal", 2, 0, R"(,"line_kind":"combo")"), 4650) + "," +
                 line(2, "Burger", 2, 9300, pair_of) + "]"),
      "en");
  ASSERT_EQ(pair.size(), 1u);
  EXPECT_EQ(std::tuple(pair[0].line_total_minor, pair[0].unit_price_minor), std::tuple(9300, 4650));
  ASSERT_EQ(meal.parts.size(), 2u);
  // The surcharge of 50 is shown with the part but is not in the meal's 800, which is 500 for the
  // burger and 300 for the fries.
  EXPECT_EQ(std::tuple(meal.parts[0].name, meal.parts[0].qty, meal.parts[0].surcharge_minor),
            std::tuple("Burger", 3, 50));
  EXPECT_EQ(meal.parts[0].addons, (std::vector<api::ReceiptModifierView>{{"Cheese", 200}}));
  // Inside a combo an optional field is multiplied by the part's quantity, 100 x 3, whereas on a
  // plain item it shows its price once.
  EXPECT_EQ(meal.parts[0].optionals, (std::vector<api::ReceiptModifierView>{{"Sauce", 300}}));
  EXPECT_EQ(std::tuple(meal.parts[1].name, meal.parts[1].size_label, meal.parts[1].surcharge_minor),
            std::tuple("Fries", "L", 0));
}

}  // namespace
}  // namespace velto::ledger_ops
