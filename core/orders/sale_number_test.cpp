// The number a sale is shown by: a bill's or an online order's by its own reference, a terminal's
// sale by its code and count of the day, never by the service's sequence in their place.
#include "core/orders/sale_number.h"

#include <gtest/gtest.h>

namespace velto::orders {
namespace {

TEST(SaleNumber, ABillOrAnOnlineOrderGoesByItsReferenceATerminalsSaleByItsCodeAndCount) {
  using O = std::optional<std::string_view>;
  struct Case {
    O display;
    O ref;
    O device;
    std::int64_t number;
    std::string shown;
  } cases[] = {
      {std::nullopt, "T1-0001", std::nullopt, 83, "T1-0001"},          // a settled bill
      {std::nullopt, " D-1003 ", std::nullopt, 77, "D-1003"},          // an online order
      {std::nullopt, "ZAM-261229-495-0001", std::nullopt, 1, "495-1"},  // a terminal's sale
      {std::nullopt, "ZAM-261229-495-0001~R2", std::nullopt, 1, "495-1~R2"},
      {std::nullopt, "ZAM-261229-495-0001", std::nullopt, 40, "40"},   // renumbered: as before
      {"A12", "T1-0001", std::nullopt, 83, "A12"},                      // a number given wins
      {std::nullopt, " ", "K7Q", 7, "7"},                                // a blank reference decides
      {std::nullopt, std::nullopt, "K7Q", 7, "K7Q-7"},
  };
  for (const Case& c : cases) EXPECT_EQ(sale_display_number(c.display, c.ref, c.device, c.number), c.shown) << c.shown;
}

}  // namespace
}  // namespace velto::orders
