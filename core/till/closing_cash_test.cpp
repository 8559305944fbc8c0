/*
 * Runs a table of till lists through last_declared_closing_cash and compares each answer with the
 * wanted amount; a row that fails prints its name.
 */
#include "core/till/closing_cash.h"

#include <gtest/gtest.h>

#include <vector>

namespace velto::till {
namespace {

// Leaving out the last argument gives a till with no device id, which is how the fallback case
// gets its second till.
TillSummary t(std::optional<std::int64_t> declared, std::string status, std::string opened_at,
              std::optional<std::string> device = std::nullopt) {
  return {declared, std::move(status), std::move(opened_at), std::move(device)};
}

TEST(ClosingCashTest, LastDeclaredClosingCash) {
  struct Case {
    const char* name;
    std::vector<TillSummary> tills;
    std::optional<std::string_view> device;
    std::optional<std::int64_t> want;
  };
  // In the second case 10:00+03:00 is 07:00Z, so the till opened at 08:00Z wins with 200 although
  // its text sorts lower. In the third, 11:00+03:00 is the same instant as 08:00Z, and the later
  // entry takes the tie.
  const Case cases[] = {
      {"nothing closed", {t(100, "open", "2024-07-15T08:00:00Z"), t(std::nullopt, "closed", "2024-07-15T09:00:00Z")},
       std::nullopt, std::nullopt},
      {"latest opened instant wins, offsets compared as instants",
       {t(100, "closed", "2024-07-15T10:00:00+03:00"), t(200, "force_closed", "2024-07-15T08:00:00Z"),
        t(300, "closed", "not a time")},
       std::nullopt, 200},
      {"same instant: the later in the list",
       {t(100, "closed", "2024-07-15T08:00:00Z", "D1"), t(200, "closed", "2024-07-15T11:00:00+03:00", "D1")}, "D1", 200},
      {"this terminal's tills first",
       {t(100, "closed", "2024-07-15T08:00:00Z", "D1"), t(200, "closed", "2024-07-15T09:00:00Z", "D2")}, "D1", 100},
      {"no till of this terminal: any terminal's, one without a device included",
       {t(100, "closed", "2024-07-15T08:00:00Z", "D2"), t(200, "closed", "2024-07-15T09:00:00Z")}, "D1", 200},
      {"unreadable times lose to readable ones; among them the later wins",
       {t(100, "closed", "x"), t(200, "closed", "y")}, std::nullopt, 200},
      {"status words are exact", {t(100, "Closed", "2024-07-15T08:00:00Z")}, std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(last_declared_closing_cash(c.tills, c.device), c.want) << c.name;
  }
}

}  // namespace
}  // namespace velto::till
