/*
 * Runs the page on a real ItemConfig with six toppings, of which two distinct ones may be chosen,
 * and checks taps, the maximum and the index rail. The page's cells and the config's own state are
 * compared to show that both see one set of choices.
 */
#include "order/extras_page.h"

#include "design_system/motion.h"
#include "order/item_args_config.h"
#include "order/order_test_support.h"

namespace velto::ui::order {
namespace {

using namespace testing;  // NOLINT

class ExtrasPageTest : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    ItemInputs in;
    in.item.id = "sundae";
    in.item.addon_slots = {{"toppings", QStringLiteral("Toppings"), "extra", false, 0, 2}};
    const QStringList names{"Oreo", "Nuts", "Almond", "Berries", "Caramel", "Dates"};
    for (const auto& n : names) in.addons.append({n.toLower(), n, "extra", n == "Nuts" ? 0 : 500});
    args = std::make_unique<ItemArgsConfig>(in);
    config = std::make_unique<ItemConfig>(args.get(), order.get());
    page.set_config(config.get());
    page.set_group_key("toppings");
    Haptics::instance()->clear();
  }
  // Follows cell order, which is by letter and not by tap: nuts come before oreo although oreo was
  // tapped first.
  QStringList quantities() const {
    QStringList out;
    for (const auto& c : page.cells()) {
      if (c.toMap().value("qty").toInt() > 0) out.append(c.toMap().value("id").toString() + "x" + c.toMap().value("qty").toString());
    }
    return out;
  }
  std::unique_ptr<ItemArgsConfig> args;
  std::unique_ptr<ItemConfig> config;
  // Declared last and so destroyed first, then config, then the args that config points to.
  ExtrasPageController page;
};

TEST_F(ExtrasPageTest, TapTapAgainMinusAndTheMaximum) {
  EXPECT_EQ(page.letters(), (QStringList{"A", "B", "C", "D", "N", "O"}));
  EXPECT_TRUE(page.show_rail());
  page.tap("oreo");
  page.tap("oreo");
  EXPECT_EQ(quantities(), QStringList{"oreox2"});
  page.less("oreo");
  EXPECT_EQ(quantities(), QStringList{"oreox1"});
  page.tap("nuts");
  page.tap("dates");  // two distinct already: refused with the warning
  EXPECT_EQ(quantities(), (QStringList{"nutsx1", "oreox1"}));
  EXPECT_EQ(page.chosen(), 2);
  EXPECT_EQ(toasts(), QStringList{"Toppings: order.max_reached · order.at_most"});
  // Takes oreo from 1 to none, which frees a place for dates.
  page.less("oreo");
  page.tap("dates");
  EXPECT_EQ(quantities(), (QStringList{"datesx1", "nutsx1"}));
  // The sheet behind is the same configuration.
  EXPECT_EQ(selected_addons(config->state()).size(), 2);
}

TEST_F(ExtrasPageTest, OneHapticPerNewRailLetterAndReleaseClears) {
  // Six letters on 300: rows of 36, centred (a gap of 42 above); a slide from above the first
  // letter to below the last meets A, B and then O.
  for (double y : {0.0, 43.0, 60.0, 78.0, 79.0, 100.0, 299.0}) page.touch(y, 300);
  // (78 - 42) / 36 = 1, so 78, 79 and 100 all lie in B and give one haptic. The rows end at 258,
  // yet 299 still counts as O.
  EXPECT_EQ(page.active(), "O");
  EXPECT_EQ(Haptics::instance()->calls(), (QStringList{"selection", "selection", "selection"}));
  page.release();
  EXPECT_EQ(page.active(), "");
}

}  // namespace
}  // namespace velto::ui::order
