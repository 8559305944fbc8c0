/*
 * Table tests for the two split functions, with amounts in minor units. Each row is run through
 * the real function and compared with a result worked out by hand, including rows at the int64
 * limits.
 */
#include "core/checkout/split_fill.h"

#include <gtest/gtest.h>

#include <climits>
#include <vector>

namespace velto::checkout {
namespace {

TEST(SplitFillTest, TheOneFreeLegTakesWhatTheDueLeaves) {
  struct Case {
    std::string name;
    std::int64_t due;
    std::vector<CheckoutSplit> legs;
    std::vector<std::string> touched;
    std::string edited;
    std::optional<CheckoutSplit> want;
  };
  // Worked rows: with cash 1300 edited and card 50, 1000 - 1350 + 50 is -300, held to 0. With cash
  // and card both touched, only wallet is free and gets 1000 - 500 + 0 = 500. In the last row the
  // legs sum to INT64_MAX + 1, and adding card's own share back leaves INT64_MAX - 1.
  const Case cases[] = {
      {"no legs", 1000, {}, {}, "cash", std::nullopt},
      {"two legs, first edited", 1000, {{"cash", 300}, {"card", 0}}, {}, "cash", CheckoutSplit{"card", 700}},
      {"the first covers more than due", 1000, {{"cash", 1300}, {"card", 50}}, {}, "cash", CheckoutSplit{"card", 0}},
      {"three legs, none touched", 1000, {{"cash", 300}, {"card", 0}, {"wallet", 0}}, {}, "cash", std::nullopt},
      {"two touched, the third free", 1000, {{"cash", 300}, {"card", 200}, {"wallet", 0}}, {"cash", "card"}, "card",
       CheckoutSplit{"wallet", 500}},
      {"the other touched one edited", 1000, {{"cash", 300}, {"card", 200}, {"wallet", 0}}, {"card", "cash"}, "cash",
       CheckoutSplit{"wallet", 500}},
      {"a negative leg adds nothing", 1000, {{"cash", -400}, {"card", 0}}, {}, "cash", CheckoutSplit{"card", 1000}},
      {"the filled leg's own negative amount", 1000, {{"cash", 300}, {"card", -50}}, {}, "cash",
       CheckoutSplit{"card", 700}},
      {"a sum past 64 bits", INT64_MAX, {{"cash", 1}, {"card", INT64_MAX}}, {}, "cash",
       CheckoutSplit{"card", INT64_MAX - 1}},
  };
  for (const Case& c : cases) {
    // Puts the row's name into a failure message, as all rows share one expectation.
    SCOPED_TRACE(c.name);
    EXPECT_EQ(split_auto_fill_amounts(c.due, c.legs, c.touched, c.edited), c.want);
  }
}

TEST(SplitFillTest, TheRestHereIsWhatTheOtherLegsLeave) {
  struct Case {
    std::string name;
    std::int64_t due;
    std::vector<CheckoutSplit> legs;
    std::string method;
    std::int64_t want;
  };
  // The asked leg's own amount is not held against it: 1000 - 400 + 100 gives card 700. For two
  // cash legs, 1000 - 500 + 200 is also 700, since the second 300 stays counted. INT64_MIN less
  // INT64_MAX lies far below 64 bits and must still come out as 0.
  const Case cases[] = {
      {"no legs", 1000, {}, "cash", 1000},
      {"no legs, negative due", -5, {}, "cash", 0},
      {"the rest on the second", 1000, {{"cash", 300}, {"card", 100}}, "card", 700},
      {"a method no leg has", 1000, {{"cash", 300}}, "card", 700},
      {"more than due", 1000, {{"cash", 900}, {"card", 900}}, "card", 100},
      {"all over", 1000, {{"cash", 1900}, {"card", 900}}, "card", 0},
      {"two legs of one method: the first's share", 1000, {{"cash", 200}, {"cash", 300}}, "cash", 700},
      {"negative due with legs", INT64_MIN, {{"cash", INT64_MAX}}, "card", 0},
      {"a sum past 64 bits", INT64_MAX, {{"cash", 5}, {"card", INT64_MAX}}, "card", INT64_MAX - 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(split_rest_here_amount(c.due, c.legs, c.method), c.want);
  }
}

}  // namespace
}  // namespace velto::checkout
