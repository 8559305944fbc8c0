// The count at a close as tables: the live cash check, the blind counts, the entry checks and the
// local reconciliation lines.
#include "core/till_ops/reconciliation.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "core/till_ops/cash_movement.h"

namespace velto::till_ops {
namespace {

using ledger_ops::CloseTillMethodView;

// Every case expects 10000, so a count of 9500 gives -500 and 10250 gives 250. The case without a
// count must report a difference of 0 without being marked as counted.
TEST(CountCheckTest, TheLiveCashCheck) {
  struct Case {
    std::optional<std::int64_t> counted;
    CloseCountCheck want;
  };
  for (const Case& c : {Case{std::nullopt, {false, 0, "pending", false}}, Case{9500, {true, -500, "short", true}},
                        Case{10000, {true, 0, "matches", false}}, Case{10250, {true, 250, "over", true}}}) {
    EXPECT_EQ(close_count_check(10000, c.counted), c.want) << c.want.status;
  }
}

// Pairs values at and next to the int64 limits, where a plain 64-bit subtraction would overflow,
// and expects the exact sign with a saturated figure.
TEST(CountCheckTest, ExtremeCountsAreCheckedWithoutOverflow) {
  constexpr std::int64_t kMax = std::numeric_limits<std::int64_t>::max();
  constexpr std::int64_t kMin = std::numeric_limits<std::int64_t>::min();
  struct Case {
    std::int64_t expected;
    std::int64_t counted;
    std::int64_t difference;
    const char* status;
  };
  // Some results fit exactly and others saturate. From kMax to -1 the difference is exactly kMin,
  // while from -1 to kMax it is one more than kMax and is held at kMax. Likewise kMin to -1 fits
  // as kMax, and kMin to 0 does not.
  const std::vector<Case> cases = {
      {-1, kMax, kMax, "over"},      {kMax, -1, kMin, "short"},     {kMin, 0, kMax, "over"},
      {0, kMin, kMin, "short"},      {kMin, kMax, kMax, "over"},    {kMax, kMin, kMin, "short"},
      {1, kMin, kMin, "short"},      {kMin, 1, kMax, "over"},       {-1, kMin, kMin + 1, "short"},
      {kMin, -1, kMax, "over"},      {0, kMax, kMax, "over"},       {kMax, 0, -kMax, "short"},
      {1, kMax, kMax - 1, "over"},   {kMax, 1, 1 - kMax, "short"},  {kMax, kMax, 0, "matches"},
      {kMin, kMin, 0, "matches"},
  };
  for (const Case& c : cases) {
    const CloseCountCheck got = close_count_check(c.expected, c.counted);
    EXPECT_EQ(got.difference_minor, c.difference) << c.expected << " counted " << c.counted;
    EXPECT_EQ(got.status, c.status) << c.expected << " counted " << c.counted;
    // Testing the expected figure against zero is enough even for saturated cases, since
    // saturation lands on a limit and never on 0.
    EXPECT_EQ(got.differs, c.difference != 0) << c.expected << " counted " << c.counted;
  }
}

// The card's system total is 1200, so an amount of 1200 agrees and 1100 does not. The cases cover
// the amount, the note and the status word separately.
TEST(CountCheckTest, BlindCountsAreResolvedAgainstTheFigures) {
  const std::vector<CloseTillMethodView> methods = {{"card", "Card", false, 1200, 3}};
  struct Case {
    const char* what;
    ReconciliationEntry in;
    ReconciliationEntry want;
  };
  // The voucher case declares 0 and still disagrees, because a method without figures is not
  // treated as having a total of 0. The last case shows that an entry already marked "disagreed"
  // passes through without gaining a note, as only "counted" entries are resolved.
  const std::vector<Case> cases = {
      {"no amount", {"card", "counted", std::nullopt, std::nullopt}, {"card", "checked", std::nullopt, std::nullopt}},
      {"the system total", {"card", "counted", 1200, "ok"}, {"card", "checked", std::nullopt, "ok"}},
      {"another amount", {"card", "counted", 1100, std::nullopt}, {"card", "disagreed", 1100, "blind"}},
      {"another amount, own note", {"card", "counted", 1100, "tip"}, {"card", "disagreed", 1100, "tip"}},
      {"a blank note", {"card", "counted", 1100, "  "}, {"card", "disagreed", 1100, "blind"}},
      {"a method the figures lack", {"voucher", "counted", 0, std::nullopt}, {"voucher", "disagreed", 0, "blind"}},
      {"the word in capitals is left alone", {"card", "Counted", 1100, std::nullopt}, {"card", "Counted", 1100, std::nullopt}},
      {"another status", {"card", "disagreed", 5, std::nullopt}, {"card", "disagreed", 5, std::nullopt}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(resolve_counted_inputs({c.in}, methods, "blind"), std::vector<ReconciliationEntry>{c.want}) << c.what;
  }
  // With no figures at all, the lookup finds nothing for "card" either, so its amount of 5 counts
  // as a disagreement.
  EXPECT_EQ(resolve_counted_inputs({{"card", "counted", 5, std::nullopt}}, {}, "blind")[0].status, "disagreed");
}

// Each case passes a single entry, so the order tested is that of the checks within an entry:
// status, then amount, then note.
TEST(CountCheckTest, TheEntriesAreCheckedInOrder) {
  struct Case {
    const char* what;
    ReconciliationEntry in;
    std::optional<VeltoError> refusal;
  };
  // The entry lacking both amount and note shows which refusal comes first. The "Counted" case is
  // complete apart from its status, and its message must keep the capital even though the
  // comparison is done in lower case.
  const std::vector<Case> cases = {
      {"capitals and blanks", {"card", " Checked ", std::nullopt, std::nullopt}, std::nullopt},
      {"an unknown word", {"card", "ok", std::nullopt, std::nullopt},
       VeltoError::validation("reconciliation.status", "unknown status ok")},
      {"no word", {"card", "", std::nullopt, std::nullopt}, VeltoError::validation("reconciliation.status", "unknown status ")},
      {"counted is not a checked word", {"card", "Counted", 5, "n"},
       VeltoError::validation("reconciliation.status", "unknown status Counted")},
      {"disagreed without an amount (checked first)", {"card", "disagreed", std::nullopt, std::nullopt},
       VeltoError::validation("reconciliation.declared_amount", "RECONCILIATION_AMOUNT_REQUIRED")},
      {"disagreed with a blank note", {"card", "disagreed", 5, "   "},
       VeltoError::validation("reconciliation.note", "RECONCILIATION_NOTE_REQUIRED")},
  };
  for (const Case& c : cases) {
    auto r = check_reconciliation_inputs({c.in});
    if (c.refusal) {
      EXPECT_EQ(r.error(), *c.refusal) << c.what;
    } else {
      EXPECT_TRUE(r) << c.what;
    }
  }
  // Two entries in one call show that both are kept in order. The first has a valid note and an
  // amount above the 32-bit limit; the second has an amount and a blank note on a "checked"
  // status, and must lose both.
  const auto ok = check_reconciliation_inputs({{"card", "DISAGREED", 3'000'000'000LL, " tip jar "},
                                               {"cash", "checked", 7, " "}}).value();
  ASSERT_EQ(ok.size(), 2u);
  EXPECT_EQ(ok[0].status, "disagreed");
  EXPECT_FALSE(ok[0].declared_amount.has_value());  // beyond 32 bits: dropped
  EXPECT_EQ(ok[0].note.value(), "tip jar");
  EXPECT_FALSE(ok[1].declared_amount.has_value());  // only a disagreement keeps an amount
  EXPECT_FALSE(ok[1].note.has_value());
}

// Covers reconcile_close first without figures and then with four methods. In the first part "  qr
// " and "qr" are the same method once trimmed, so a single line appears, and it carries the first
// entry's "checked" and not the second's "disagreed".
TEST(CountCheckTest, TheLocalLines) {
  // Amount and note are assigned only when given, so that an absent value stays absent and reaches
  // the fallbacks in entry_line.
  auto input = [](std::string method, std::string status, std::optional<std::int32_t> amount,
                  std::optional<std::string> note) {
    api::ReconciliationInput in;
    in.method = std::move(method);
    in.status = std::move(status);
    if (amount) in.declared_amount = *amount;
    if (note) in.note = *note;
    return in;
  };
  using Line = till::ReconciliationLineView;
  // Without figures: the default cash line, and one line per distinct further method.
  EXPECT_EQ(reconcile_close({}, {input("  qr ", "checked", {}, {}), input("qr", "disagreed", 5, "x")}, 0, " "),
            (std::vector<Line>{{"cash", "cash", true, 0, "checked", 0, std::nullopt, false},
                               {"qr", "qr", false, 0, "checked", std::nullopt, std::nullopt, false}}));
  // Without a cash method the cash system total is 0, so a count of 1 is already a disagreement.
  EXPECT_EQ(reconcile_close({}, {}, 1, std::nullopt)[0].status, "disagreed");

  // Cash stands second here to show that its line is moved to the front. The card total of
  // 4,000,000,000 lies beyond 32 bits, so the clamp is visible in the result.
  const std::vector<CloseTillMethodView> methods = {{"card", "Card", false, 4'000'000'000LL, 2},
                                                    {"till_cash", "Cash", true, 900, 1},
                                                    {"wallet", "Wallet", false, 300, 1},
                                                    {"voucher", "Voucher", false, 50, 1}};
  // The card disagrees without an amount, "till_cash" has an entry that must give way to the
  // counted 900, "voucher" has no entry, and "gift" is unknown to the figures.
  const auto lines = reconcile_close(methods,
                                     {input("card", "disagreed", std::nullopt, std::nullopt),
                                      input("wallet", "checked", {}, "fine"), input("till_cash", "disagreed", 1, "n"),
                                      input("gift", "disagreed", 20, "g")},
                                     900, " counted twice ");
  // The card's declared amount equals its clamped total because the missing amount falls back on
  // it. "gift" comes last, with its own key as label, a system total of 0 and the 20 it declared.
  EXPECT_EQ(lines, (std::vector<Line>{
                       {"till_cash", "Cash", true, 900, "checked", 900, "counted twice", false},
                       {"card", "Card", false, 2147483647, "disagreed", 2147483647, "(no note)", false},
                       {"wallet", "Wallet", false, 300, "checked", std::nullopt, "fine", false},
                       {"voucher", "Voucher", false, 50, "unreviewed", std::nullopt, std::nullopt, false},
                       {"gift", "gift", false, 0, "disagreed", 20, "g", false},
                   }));
}

// The kind given is used when it holds text; otherwise the sign of the amount decides.
TEST(CountCheckTest, TheMovementKindFollowsTheSignWhenNoneIsGiven) {
  struct Case {
    std::optional<std::string> kind;
    std::int64_t amount;
    std::string want;
  };
  // A blank kind counts as none, so -100 becomes "pay_out", and an amount of 0 falls on the
  // "pay_in" side. " safe_drop " is trimmed and kept although its amount is negative.
  for (const Case& c : {Case{"  ", -100, "pay_out"}, Case{std::nullopt, 0, "pay_in"}, Case{" safe_drop ", -5, "safe_drop"},
                        Case{std::nullopt, -1, "pay_out"}}) {
    EXPECT_EQ(movement_kind_or_default(c.kind, c.amount), c.want) << c.amount;
  }
}

}  // namespace
}  // namespace velto::till_ops
