/*
 * Pins down the reconciliation entry and the white space trimming it relies on. A table runs one
 * method with fixed figures against varying statements; the other tests cover a method id with a
 * space, figures beyond 32 bits, the status words and the text helpers.
 */
#include "rules/reconcile.h"

#include <gtest/gtest.h>

#include <vector>

#include "rules/text.h"

namespace velto::rules {
namespace {

// An amount left out is absent, which is not the same as a stated 0: only the absent one falls
// back to the system total.
ReconciliationInput stmt(std::string id, std::string status, std::optional<std::int32_t> declared = std::nullopt,
                         std::optional<std::string> note = std::nullopt) {
  return ReconciliationInput{std::move(id), std::move(status), declared, std::move(note)};
}

TEST(ReconcileTest, StatusTable) {
  struct Case {
    const char* name;
    std::vector<ReconciliationInput> statements;
    ReconciliationStatus status;
    std::optional<std::int32_t> declared;
    std::optional<std::string> note;
  };
  // Each case is resolved for the id card with a system total of 1500, so a declared 1500 shows
  // that the fallback was taken, while 0 and 7 come from the statement. Where two statements name
  // card, taking the second would change status, amount and note alike.
  const Case cases[] = {
      {"no statement", {}, ReconciliationStatus::unreviewed, std::nullopt, std::nullopt},
      {"other method only", {stmt("visa", "checked")}, ReconciliationStatus::unreviewed, std::nullopt, std::nullopt},
      {"checked drops the amount", {stmt("card", "checked", 900, "  fine ")}, ReconciliationStatus::checked,
       std::nullopt, "fine"},
      {"status trimmed", {stmt("card", " \tchecked\u3000")}, ReconciliationStatus::checked, std::nullopt,
       std::nullopt},
      {"status case matters", {stmt("card", "Checked")}, ReconciliationStatus::unreviewed, std::nullopt, std::nullopt},
      {"unreviewed word", {stmt("card", "unreviewed", 5, "x")}, ReconciliationStatus::unreviewed, std::nullopt,
       std::nullopt},
      {"disagreed bare", {stmt("card", "disagreed")}, ReconciliationStatus::disagreed, 1500, "(no note)"},
      {"disagreed blank note", {stmt("card", "disagreed", std::nullopt, " \u00A0")}, ReconciliationStatus::disagreed,
       1500, "(no note)"},
      {"disagreed zero kept", {stmt("card", "disagreed", 0, "short")}, ReconciliationStatus::disagreed, 0, "short"},
      {"first statement wins",
       {stmt("card", "checked"), stmt("card", "disagreed", 1, "second")},
       ReconciliationStatus::checked,
       std::nullopt,
       std::nullopt},
      {"statement id trimmed", {stmt("  card\n", "disagreed", 7)}, ReconciliationStatus::disagreed, 7, "(no note)"},
  };
  for (const auto& c : cases) {
    const ReconciliationEntry e = build_reconciliation_entry(c.statements, "card", "Card", 1500, 3);
    EXPECT_EQ(e.status, c.status) << c.name;
    EXPECT_EQ(e.declared_amount, c.declared) << c.name;
    EXPECT_EQ(e.note, c.note) << c.name;
    EXPECT_EQ(e.payment_method_id, "card") << c.name;
    EXPECT_EQ(e.method, "Card") << c.name;
    EXPECT_FALSE(e.is_cash) << c.name;
    EXPECT_EQ(e.system_total, 1500) << c.name;
    EXPECT_EQ(e.order_count, 3) << c.name;
  }
}

TEST(ReconcileTest, MethodIdGivenWithSpacesIsComparedAsGiven) {
  // The given id keeps its leading space and the trimmed statement id has none, so they differ.
  // The entry stays unreviewed yet repeats the id as passed.
  const std::vector<ReconciliationInput> statements{stmt("card", "checked")};
  const ReconciliationEntry e = build_reconciliation_entry(statements, " card", std::nullopt, 0, 0);
  EXPECT_EQ(e.status, ReconciliationStatus::unreviewed);
  EXPECT_EQ(e.payment_method_id, " card");
  EXPECT_EQ(e.method, std::nullopt);
}

TEST(ReconcileTest, FiguresHeldToInt32) {
  const std::vector<ReconciliationInput> statements{stmt("card", "disagreed")};
  const ReconciliationEntry e =
      build_reconciliation_entry(statements, "card", std::nullopt, 3'000'000'000, -5'000'000'000);
  // The total lies above the range and the order count below it, so both ends of the clamp are
  // exercised.
  EXPECT_EQ(e.system_total, 2147483647);
  EXPECT_EQ(e.order_count, -2147483648);
  EXPECT_EQ(e.declared_amount, 2147483647);  // the clamped system total stands in
  EXPECT_EQ(clamp_to_i32(INT64_MIN), INT32_MIN);
  EXPECT_EQ(clamp_to_i32(-42), -42);
}

TEST(ReconcileTest, StatusWords) {
  EXPECT_EQ(reconciliation_status_word(ReconciliationStatus::unreviewed), "unreviewed");
  EXPECT_EQ(reconciliation_status_word(ReconciliationStatus::checked), "checked");
  EXPECT_EQ(reconciliation_status_word(ReconciliationStatus::disagreed), "disagreed");
}

TEST(TextTest, TrimUnicodeWhiteSpace) {
  EXPECT_EQ(trim_white_space("\t\n\v\f\r x y \u0085\u00A0\u1680\u2000\u200A\u2028\u2029\u202F\u205F\u3000"), "x y");
  EXPECT_EQ(trim_white_space(" \u200B "), "\u200B");  // zero width space is not white space
  EXPECT_EQ(trim_white_space("   "), "");
  // A lone FF byte is not valid UTF-8. It must be kept, and must not stop the space after it from
  // being trimmed.
  EXPECT_EQ(trim_white_space("\xFF "), "\xFF");
  EXPECT_EQ(opt_text_owned(std::nullopt), std::nullopt);
  // Text that trims to nothing becomes absent, which lets a blank note turn into "(no note)".
  EXPECT_EQ(opt_text_owned(" \u2003 "), std::nullopt);
  EXPECT_EQ(opt_text_owned("  note "), "note");
}

}  // namespace
}  // namespace velto::rules
