/*
 * Covers the bill discount in three steps: a table of choices and tickets with the figures
 * expected of them, the capability requests those figures turn into, and the decision and approval
 * on a core with a stored manager. The first two steps share one preset list, which goes through
 * the catalog's own JSON parser and is built so that picking the wrong row or field changes the
 * result. Most amounts are taken of a 2000 bill, so 15 percent is 300.
 */
#include "core/checkout/bill_discount.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "core/core.h"
#include "core/core_test_fixture.h"
#include "core/menu/discount_presets.h"
#include "core/session/approval_test_fixture.h"

namespace velto::checkout {
namespace bill_discount_test {

constexpr std::string_view kPct15 = "aaaaaaaa-0000-4000-8000-000000000001";
// Stores the same 15 percent as kPct15 in another scale, 1500 instead of 15; both must resolve to
// 1500 basis points.
constexpr std::string_view kPct1500 = "aaaaaaaa-0000-4000-8000-000000000002";
// Its value of 99 contradicts its rate of 0.2, so the expected 400 of 2000 shows that the rate was
// used.
constexpr std::string_view kRate = "aaaaaaaa-0000-4000-8000-000000000003";
constexpr std::string_view kFixed = "aaaaaaaa-0000-4000-8000-000000000004";
// Exists only as an inactive preset worth 100, so an expected amount of 0 proves that it was
// passed over.
constexpr std::string_view kGone = "aaaaaaaa-0000-4000-8000-000000000005";

// The rate is pasted in as raw JSON without quotes, so "null" becomes a JSON null and "0.2" a
// number.
std::string preset(std::string_view id, std::string_view dtype, int value, bool active, std::string_view rate = "null") {
  return R"({"created_at":"2025-01-01T00:00:00Z","dtype":")" + std::string(dtype) + R"(","id":")" + std::string(id) +
         R"(","is_active":)" + (active ? "true" : "false") +
         R"(,"name":"n","name_translations":null,"org_id":"bbbbbbbb-0000-4000-8000-000000000000",)"
         R"("updated_at":"2025-01-01T00:00:00Z","value":)" +
         std::to_string(value) + R"(,"value_rate":)" + std::string(rate) + "}";
}

std::vector<api::Discount> presets() {
  // The inactive copy of kFixed comes first and is passed over.
  const std::string text = "[" + preset(kPct15, "percentage", 15, true) + "," + preset(kPct1500, "percentage", 1500, true) +
                           "," + preset(kRate, "percentage", 99, true, "0.2") + "," + preset(kFixed, "fixed", 9999, false) +
                           "," + preset(kFixed, "fixed", 700, true) + "," + preset(kGone, "fixed", 100, false) + "]";
  auto parsed = menu::parse_catalog_discounts(text);
  // EXPECT is used because gtest's ASSERT macros work only in functions that return void. After a
  // failed parse the empty list lets the tests go on without reading a missing value.
  EXPECT_TRUE(parsed.has_value());
  return parsed.value_or(std::vector<api::Discount>{});
}

using K = rules::DiscountKind;
using std::nullopt;

struct Expect {
  // When this is empty, the amount and basis points beside it are not compared.
  std::optional<K> kind;  // none: no discount
  std::int64_t amount = 0;
  std::optional<std::int64_t> bps;
};

TEST(BillDiscountTest, ChoiceKindAndFigures) {
  const TicketDiscountFacts plain{.subtotal_minor = 2000};
  // 0.1 is read as a fraction: 1000 basis points, or 200 of the 2000 bill.
  const TicketDiscountFacts carries_pct{nullopt, "percentage", 0.1, 2000};
  // The ticket's own value of 0.5 would take 1000. The case expects 300, the preset's 15 percent,
  // so the id has to win over the type and value.
  const TicketDiscountFacts carries_preset{std::string(kPct15), "percentage", 0.5, 2000};
  struct Case {
    std::string name;
    BillDiscountChoice choice;
    TicketDiscountFacts ticket;
    // The fixed values 2.5 and 3.5 are a pair: only half to even gives 2 and 4, since rounding
    // half up gives 3 and 4 and cutting off gives 2 and 3. For percentages, 2001 x 1500 / 10000 is
    // 300.15 and becomes 300, while 2010 gives 301.5 and becomes 302. Cases without a subtotal
    // show the two kinds parting: the fixed 5000 stays whole, while the percentage keeps its 5000
    // basis points but takes 0.
    Expect expect;
  } cases[] = {
      {"none wins over an id", {std::string(kPct15), "none", nullopt}, carries_pct, {}},
      {"ticket's own percentage", {}, carries_pct, {K::manual_percent, 200, 1000}},
      {"ticket's own preset", {}, carries_preset, {K::preset, 300, 1500}},
      {"a value alone is no discount", {nullopt, nullopt, 5.0}, carries_pct, {}},
      {"kind is case-sensitive", {nullopt, "Fixed", 5.0}, plain, {}},
      {"blank kind with a value chose nothing usable", {nullopt, "  ", 5.0}, carries_pct, {}},
      {"15 percent of 2000", {nullopt, "percentage", 15.0}, plain, {K::manual_percent, 300, 1500}},
      {"300.15 rounds down", {nullopt, "percentage", 15.0}, {.subtotal_minor = 2001}, {K::manual_percent, 300, 1500}},
      {"301.5 rounds away", {nullopt, "percentage", 15.0}, {.subtotal_minor = 2010}, {K::manual_percent, 302, 1500}},
      {"2.5 half to even", {nullopt, "fixed", 2.5}, plain, {K::manual_amount, 2, nullopt}},
      {"3.5 half to even", {nullopt, "fixed", 3.5}, plain, {K::manual_amount, 4, nullopt}},
      {"held at the subtotal", {nullopt, "fixed", 5000.0}, {.subtotal_minor = 3000}, {K::manual_amount, 3000, nullopt}},
      {"fixed without a bill is not held", {nullopt, "fixed", 5000.0}, {}, {K::manual_amount, 5000, nullopt}},
      {"percentage without a bill takes nothing", {nullopt, "percentage", 0.5}, {}, {K::manual_percent, 0, 5000}},
      {"percentage of a zero bill takes nothing", {nullopt, "percentage", 0.5}, {.subtotal_minor = 0},
       {K::manual_percent, 0, 5000}},
      {"preset value 15", {std::string(kPct15), nullopt, nullopt}, plain, {K::preset, 300, 1500}},
      {"preset value 1500", {std::string(kPct1500), nullopt, nullopt}, plain, {K::preset, 300, 1500}},
      {"preset rate wins", {std::string(kRate), nullopt, nullopt}, plain, {K::preset, 400, 2000}},
      {"active fixed preset", {std::string(kFixed), nullopt, nullopt}, plain, {K::preset, 700, nullopt}},
      {"fixed preset held", {std::string(kFixed), nullopt, nullopt}, {.subtotal_minor = 500}, {K::preset, 500, nullopt}},
      {"inactive preset is missing", {std::string(kGone), nullopt, nullopt}, plain, {K::preset, 0, nullopt}},
  };
  const std::vector<api::Discount> list = presets();
  for (const Case& c : cases) {
    // Adds the case's name to any failure inside the loop, where the line number would be the same
    // for all of them.
    SCOPED_TRACE(c.name);
    const auto got = resolve_bill_discount(c.choice, c.ticket, list);
    // This has to be an ASSERT: the checks below read through both optionals, and a mismatch would
    // leave one of them empty.
    ASSERT_EQ(got.has_value(), c.expect.kind.has_value());
    if (!got) {
      // No discount must also preview as the default: empty kind, no id, amount 0 and no
      // percentage.
      EXPECT_EQ(bill_discount_preview_of(got), BillDiscountPreview{});
      continue;
    }
    EXPECT_EQ(got->kind, *c.expect.kind);
    EXPECT_EQ(got->amount_minor, c.expect.amount);
    EXPECT_EQ(got->percent_bps, c.expect.bps);
    EXPECT_EQ(got->request.capability, rules::discount_capability(*c.expect.kind));
  }
}

TEST(BillDiscountTest, RequestsCarryTheFiguresOfTheirKind) {
  const std::vector<api::Discount> list = presets();
  const TicketDiscountFacts bill{.subtotal_minor = 2000};
  const auto pct = resolve_bill_discount({nullopt, "percentage", 15.0}, bill, list);
  // The resolved amount is 300, yet the request carries only the 1500 basis points.
  EXPECT_EQ(pct->request, (rules::CapabilityRequest{"orders.discount.manual_percent", nullopt, 1500}));
  const auto amount = resolve_bill_discount({nullopt, "fixed", 250.0}, bill, list);
  EXPECT_EQ(amount->request, (rules::CapabilityRequest{"orders.discount.manual_amount", 250, nullopt}));
  const auto missing = resolve_bill_discount({std::string(kGone), nullopt, nullopt}, bill, list);
  // The preset is unknown, so neither figure is sent, but the id is kept and the preview can still
  // name it.
  EXPECT_EQ(missing->request, (rules::CapabilityRequest{"orders.discount.preset", nullopt, nullopt}));
  EXPECT_EQ(missing->discount_id, std::string(kGone));
  EXPECT_EQ(bill_discount_preview_of(missing), (BillDiscountPreview{"preset", std::string(kGone), 0, nullopt}));
}

class BillDiscountApprovalTest : public velto::test::CoreFixture {};

TEST_F(BillDiscountApprovalTest, NoDiscountIsAllowedAndCannotBeApproved) {
  // The manager holds both manual discount capabilities and the PIN 4321, which the approvals
  // below use while a cashier is signed in.
  velto::test::store_approval_staff(
      core->store(), velto::test::kApprovalBranch,
      {{std::string(velto::test::kManagerId), "Mona", "4321",
        R"("capabilities":["orders.discount.manual_percent","orders.discount.manual_amount"])"}});
  velto::test::sign_in(*core, velto::test::cashier_session(std::nullopt));
  // The empty preset list does not matter: "none" returns before any lookup, and the manual kinds
  // further down never search it.
  const auto none = resolve_bill_discount({std::string(kPct15), "none", nullopt}, {.subtotal_minor = 2000}, {});
  EXPECT_EQ(decide_bill_discount(core->session(), "en", none), (session::ActDecisionView{"allow", ""}));
  // The PIN is the right one, so the refusal can only come from the missing discount.
  EXPECT_EQ(approve_bill_discount(core->session(), core->store(), "en", "4321", "T1", none).error(),
            VeltoError::validation("discount", "this bill carries no discount"));

  // A manual percentage is approved by its basis points alone, a manual amount by its amount alone.
  const auto pct = resolve_bill_discount({nullopt, "percentage", 15.0}, {.subtotal_minor = 2000}, {});
  const api::ApprovalView by_bps = approve_bill_discount(core->session(), core->store(), "en", "4321", "T1", pct).value();
  EXPECT_EQ(by_bps.percent_bps, 1500);
  // The discount itself resolved to 300, but the approval is bound to the rate and not to that
  // sum.
  EXPECT_EQ(by_bps.amount_minor, nullopt);
  const auto amount = resolve_bill_discount({nullopt, "fixed", 250.0}, {.subtotal_minor = 2000}, {});
  const api::ApprovalView by_amount = approve_bill_discount(core->session(), core->store(), "en", "4321", "T1", amount).value();
  EXPECT_EQ(by_amount.amount_minor, 250);
  EXPECT_EQ(by_amount.percent_bps, nullopt);
}

}  // namespace bill_discount_test
}  // namespace velto::checkout
