/*
 * Checks what a configured line costs and shows before it reaches the cart, and how it takes the
 * place of a line already there. The first two tests call line_preview and group_violations on
 * hand-made values and touch no store. The fixture tests use the menu and store of CartFixture, so
 * their latte prices come from its menu. Replacement is checked through the returned views and,
 * for refusals, through the stored entries, which must stay as they were.
 */
#include "core/cart/configured_line.h"

#include <gtest/gtest.h>

#include "core/cart/add_item.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_test_fixture.h"

namespace velto::cart {
namespace {

using test::line_of;

StoredAddon addon(std::string id, std::string name, std::int64_t price, std::int64_t qty) {
  return {std::move(id), std::move(name), price, qty};
}

TEST(LinePreviewTest, RowsPartsAndSizeFigures) {
  // Extras come to 300 * 2 + 0 + 0 + 50 = 650, so one unit is 1200 + 650 = 1850 and two are 3700.
  // The size delta leaves extras out: 1200 - 900 = 300 over the base passed in.
  StoredLine line = line_of("latte", 1200, 2);
  line.size_label = "Large";
  line.addons = {addon("oat", "Oat milk", 300, 2), addon("milk", "Whole milk", 0, 1)};
  line.optionals = {{"sugar", "Sugar", 0}, {"ice", "Ice", 50}};
  const LinePreviewView view = line_preview(line, 900).value();
  EXPECT_EQ(view.extras_minor, 650);
  EXPECT_EQ(view.each_minor, 1850);
  EXPECT_EQ(view.total_minor, 3700);
  EXPECT_EQ(view.qty, 2);
  EXPECT_EQ(view.base_minor, 900);
  EXPECT_EQ(view.size_label, "Large");
  EXPECT_EQ(view.size_delta_minor, 300);
  // Free choices get no price row but still appear among the parts, as whole milk and sugar do
  // below.
  EXPECT_EQ(view.rows, (std::vector<LinePriceRowView>{{"Oat milk \u00d72", 600}, {"Ice", 50}}));
  EXPECT_EQ(view.parts, (std::vector<LineSummaryPartView>{{"size", "Large", "Large"},
                                                          {"addon", "oat", "Oat milk \u00d72"},
                                                          {"addon", "milk", "Whole milk"},
                                                          {"optional", "sugar", "Sugar"},
                                                          {"optional", "ice", "Ice"}}));

  // Without a size (an empty label is none) the unit price is the base.
  line.size_label.reset();
  EXPECT_EQ(line_preview(line, 900)->base_minor, 1200);
  EXPECT_EQ(line_preview(line, 900)->size_delta_minor, 0);
  line.size_label = "";
  EXPECT_EQ(line_preview(line, 900)->size_label, std::nullopt);
  EXPECT_EQ(line_preview(line, 900)->base_minor, 1200);
  EXPECT_TRUE(line_preview(line, 900)->parts.front().kind == "addon");

  // Twice INT64_MAX does not fit in 64 bits; the preview must answer with an error, not a wrapped
  // total.
  line.addons = {addon("oat", "Oat milk", INT64_MAX, 2)};
  EXPECT_EQ(line_preview(line, 900).error().field(), "line");
}

TEST(GroupViolationsTest, CountsAgainstTheEffectiveLimits) {
  using recipe::ModifierGroupKind;
  // Milk has min 0 but is required, so its effective minimum is 1, as the first case shows.
  const std::vector<recipe::ModifierGroupView> groups = {
      {.id = "milk", .name = "Milk", .required = true, .min = 0, .options = {{"whole", "Whole", 0}, {"oat", "Oat", 5}}},
      {.id = "syrup", .name = "Syrup", .max = 2, .options = {{"vanilla", "Vanilla", 3}}},
      {.id = "options", .name = "Options", .kind = ModifierGroupKind::optional, .min = 2, .options = {{"sugar", "", 0}}},
  };
  // Repeats count separately, so sugar twice meets the minimum of 2. An add-on with quantity 0
  // still counts as picked: oat at 0 satisfies milk in the second case.
  struct Case {
    std::vector<rules::AddonSelection> addons;
    std::vector<std::string> optionals;
    std::vector<GroupViolationView> want;
  } cases[] = {
      {{}, {"sugar", "sugar"}, {{"milk", "Milk", 1, std::nullopt, 0}}},
      {{{"oat", 0}}, {"sugar"}, {{"options", "Options", 2, std::nullopt, 1}}},
      {{{"oat", 1}, {"vanilla", 3}}, {"sugar", "sugar"}, {{"syrup", "Syrup", 0, 2, 3}}},
      {{{"whole", 1}, {"vanilla", -4}, {"vanilla", 1}}, {"sugar", "other", "sugar"}, {}},
  };
  for (const Case& c : cases) EXPECT_EQ(group_violations(groups, c.addons, c.optionals), c.want);
}

class ConfiguredLineTest : public test::CartFixture {};

TEST_F(ConfiguredLineTest, PreviewOfAMenuItem) {
  const std::vector<rules::AddonSelection> oat = {{"oat", 2}};
  // Quantity 0 is passed in and previewed as 1, which makes the total equal the price of one.
  const LinePreviewView view = build_line_preview(*menu, "latte", std::string("L"), oat, {}, 0).value();
  EXPECT_EQ(view.qty, 1);
  EXPECT_EQ(view.total_minor, view.each_minor);
  EXPECT_EQ(view.base_minor, 3000);  // the cheapest active size
  EXPECT_EQ(view.size_delta_minor, 500);
  ASSERT_EQ(view.rows.size(), 1u);
  EXPECT_EQ(view.rows[0].label, "Oat milk \u00d72");

  const auto unknown = build_line_preview(*menu, "mocha", std::nullopt, {}, {}, 1);
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), VeltoError::validation("item", "unknown item"));
  EXPECT_EQ(item_selection_violations(*menu, "mocha", {}, {}).error(), unknown.error());
}

TEST_F(ConfiguredLineTest, ReplacingKeepsThePlaceAndRefusesAGoneLine) {
  ASSERT_TRUE(add_configured_to_cart(env(), "", "latte", std::string("M"), {}, {}, 1, std::nullopt));
  // Puts tea before and cake after the latte, so index 1 below proves that the new line took the
  // old one's place.
  put("cart:lines", [&] {
    auto lines = load_cart_lines(*store, "").value();
    lines.insert(lines.begin(), line_of("tea", 900));
    lines.push_back(line_of("cake", 1500));
    return stored_lines_text(lines);
  }());
  auto views = replace_configured_line(env(), "", "latte|M|||", "latte", std::string("L"), {}, {}, 2, std::nullopt);
  ASSERT_TRUE(views.has_value()) << views.error().display();
  ASSERT_EQ(views->size(), 3u);
  EXPECT_EQ((*views)[1].key, "latte|L|||");
  EXPECT_EQ((*views)[1].qty, 2);
  EXPECT_EQ((*views)[1].unit_price_minor, 3500);

  const auto before = cart_entries();
  // The first key went away with the replacement above. The second names the line that is there
  // now, so only its unknown item can cause the refusal.
  for (const auto& [key, item, want] :
       {std::tuple{"latte|M|||", "latte", VeltoError::validation("line", "that line is no longer in the cart")},
        std::tuple{"latte|L|||", "mocha", VeltoError::validation("item", "unknown item")}}) {
    auto refused = replace_configured_line(env(), "", key, item, std::nullopt, {}, {}, 1, std::nullopt);
    ASSERT_FALSE(refused);
    EXPECT_EQ(refused.error(), want);
    EXPECT_EQ(cart_entries(), before);
  }
}

}  // namespace
}  // namespace velto::cart
