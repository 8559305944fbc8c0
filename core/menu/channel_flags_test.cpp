/*
 * Checks the order in which channel flags are chosen, running a table of deal texts against two
 * combos.
 */
#include "core/menu/channel_flags.h"

#include <gtest/gtest.h>

namespace velto::menu {
namespace {

TEST(ChannelFlagsTest, ChannelFlagsComeFromTheFirstReadableDealElseTheFirstComboElseAllOn) {
  ComboDef plain;
  ComboDef with_sell;
  with_sell.sell = rules::Sell{.pos = false, .qr = true, .online = false, .delivery = true};
  // The plain combo stands first, so each fallback to the combos also shows that one without flags
  // is skipped.
  const std::vector<ComboDef> combos = {plain, with_sell};
  const rules::Sell all_on{};
  struct Case {
    std::optional<std::string_view> deals;
    rules::Sell want;
  };
  const Case cases[] = {
      {std::nullopt, *with_sell.sell},
      {"not json", *with_sell.sell},
      {R"([{"sell":null},{"sell":{"pos":false}}])", {.pos = false}},
      {R"([{"sell":{}},{"sell":{"pos":false}}])", all_on},  // the first readable one wins
      {R"([{"sell":[false]}])", {.pos = false}},
      {R"([{"id":"d1"},"text",{"sell":"yes"}])", *with_sell.sell},
  };
  for (const Case& c : cases) EXPECT_EQ(channel_flags(c.deals, combos), c.want) << c.deals.value_or("(none)");
  // first(1) leaves only the plain combo, so neither source has flags and the defaults come back.
  EXPECT_EQ(channel_flags(std::nullopt, std::span<const ComboDef>(combos).first(1)), all_on);
}

}  // namespace
}  // namespace velto::menu
