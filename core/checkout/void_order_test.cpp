#include "core/checkout/void_order.h"

#include <gtest/gtest.h>

#include "core/checkout/order_acts_test_fixture.h"
#include "core/checkout/reason_words.h"
#include "core/checkout/refund_order.h"
#include "core/text/catalog.h"
#include "core/session/approval_use.h"

namespace velto::checkout {
namespace {

using test::approval;
using test::j;
using Names = std::vector<std::string>;

TEST(ReasonWordsTest, WordsMapByteForByteAndOtherNeedsANote) {
  struct Case {
    const char* text;
    api::VoidReason void_reason;
    api::RefundReason refund_reason;
  };
  const Case cases[] = {
      {"customer", api::VoidReason::customer_request, api::RefundReason::customer_request},
      {"mistake", api::VoidReason::wrong_order, api::RefundReason::wrong_order},
      {"quality_issue", api::VoidReason::quality_issue, api::RefundReason::quality_issue},
      {"late", api::VoidReason::other, api::RefundReason::late_or_undelivered},
      {"goodwill", api::VoidReason::other, api::RefundReason::goodwill},
      {"overcharged", api::VoidReason::other, api::RefundReason::overcharged},
      {"Customer", api::VoidReason::other, api::RefundReason::other},
      {" customer", api::VoidReason::other, api::RefundReason::other},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(parse_void_reason(c.text), c.void_reason) << c.text;
    EXPECT_EQ(parse_refund_reason(c.text), c.refund_reason) << c.text;
  }

  using Note = std::optional<std::string>;
  EXPECT_EQ(validate_reason_note("other", true, Note("  spilled \n")).value(), Note("spilled"));
  EXPECT_EQ(validate_reason_note(" Customer ", true, Note(" ")).value(), Note("Customer"));
  EXPECT_EQ(validate_reason_note("mistake", false, std::nullopt).value(), Note());
  for (const char* bare : {"other", "  other ", "", " \t"}) {
    auto r = validate_reason_note(bare, true, Note("  "));
    ASSERT_FALSE(r) << bare;
    EXPECT_EQ(r.error().display(), "invalid: note: say why: a note is required when the reason is other");
  }
}

class VoidOrderTest : public test::OrderActsFixture {
 protected:
  Result<void> void_it(std::string order_id, std::string reason = "mistake", std::optional<std::string> note = {},
                       std::optional<api::ApprovalView> given = {}) {
    return void_order(store, core->session(),
                      VoidOrderInput{std::move(order_id), std::move(reason), std::move(note), std::move(given)},
                      DateTime::from_unix_millis(1721034000000), 90, "en");
  }
};

TEST_F(VoidOrderTest, QueuesOneCommandAndMarksTheRowVoidedTogether) {
  sale("L1");
  queue("L1", "create_order", "order", "L1");  // the sale itself is still queued
  auto rx = store.store_subscribe_changes();
  ASSERT_TRUE(void_it("L1", "mistake", "  wrong table "));

  auto it = item("L1:void");
  ASSERT_TRUE(it);
  EXPECT_EQ(it->op_type, "void_order");
  EXPECT_EQ(it->idempotency_key, "L1:void");
  EXPECT_EQ(it->payload,
            R"({"order_id":"L1","request":{"note":"wrong table","reason":"wrong_order","restore_inventory":true,)"
            R"("voided_at":"2024-07-15T09:00:00Z"}})");
  EXPECT_EQ(it->event_at, "2024-07-15T09:00:00Z");
  EXPECT_EQ(it->depends_on_seq, item("L1")->seq);
  EXPECT_EQ(it->till_id, std::string(test::kActsTill));
  EXPECT_EQ(it->user_id, std::string(test::kTeller));
  EXPECT_EQ(it->clock_offset_ms, 90000);
  EXPECT_EQ(it->entity_type, "order");
  EXPECT_EQ(it->entity_id, "L1");

  const json::Value row = order_row("L1");
  EXPECT_EQ(*row.find("status"), json::Value("voided"));
  EXPECT_EQ(*row.find("void_reason"), json::Value("wrong_order"));
  EXPECT_EQ(*row.find("void_note"), json::Value("wrong table"));
  EXPECT_EQ(rx.try_recv().message, (Names{"orders", "outbox", "tills"}));
}

// The row is found by its server id as well; the command still carries the id as given.
TEST_F(VoidOrderTest, AServerIdVoidsTheRowKeptUnderItsLocalKey) {
  sale("L1");
  name_sale("L1", "S-1");
  ASSERT_TRUE(void_it("S-1", "Customer"));
  auto it = item("S-1:void");
  ASSERT_TRUE(it);
  EXPECT_EQ(it->entity_id, "L1");
  EXPECT_FALSE(it->depends_on_seq);
  EXPECT_EQ(*json::parse(it->payload).value().find("order_id"), json::Value("S-1"));
  EXPECT_EQ(*json::parse(it->payload).value().find("request")->find("note"), json::Value("Customer"));
  EXPECT_EQ(*order_row("L1").find("status"), json::Value("voided"));

  // An order this terminal does not hold, named by its server id, still queues the void; no row
  // changes.
  constexpr std::string_view kElsewhere = "66666666-6666-4666-8666-666666666666";
  ASSERT_TRUE(void_it(std::string(kElsewhere)));
  EXPECT_EQ(item(std::string(kElsewhere) + ":void")->entity_id, kElsewhere);
}

TEST_F(VoidOrderTest, RefusalsWriteNothing) {
  sale("L1");
  const std::string needs_manager = "forbidden: orders/This needs a manager's approval.";
  struct Case {
    const char* what;
    std::function<void()> arrange;
    std::string reason;
    std::optional<api::ApprovalView> given;
    std::string error;
  };
  const Case cases[] = {
      {"signed out", [this] { velto::test::sign_out(*core); }, "mistake", std::nullopt,
       "auth required: not signed in"},
      {"no right, approval or not", [this] { grant({}); }, "mistake", approval("A1", "orders.void"), needs_manager},
      {"needs a manager, none given", [this] { grant({}, {"orders.void"}); }, "mistake", std::nullopt,
       needs_manager},
      {"an approval of another act", [this] { grant({}, {"orders.void"}); }, "mistake",
       approval("A2", "refunds.create"), needs_manager},
      {"one's own approval", [this] { grant({}, {"orders.void"}); }, "mistake",
       [] {
         auto own = approval("A3", "orders.void");
         own.approver_id = std::string(test::kTeller);
         return own;
       }(),
       needs_manager},
      {"other without a note", [] {}, "other", std::nullopt,
       "invalid: note: say why: a note is required when the reason is other"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.arrange();
    auto r = void_it("L1", c.reason, std::nullopt, c.given);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), c.error);
    EXPECT_EQ(written(), 0);
    EXPECT_EQ(count("SELECT COUNT(*) FROM kv WHERE k LIKE 'approval_used:%'"), 0);
    SetUp();
  }
}

// A right limited to one's own sales of the last 30 minutes is weighed with the sale's own facts,
// as the screen weighs it before it asks anyone: the teller's own fresh sale is voided alone (it was
// refused as though it were someone else's), another teller's or an older one needs a manager.
TEST_F(VoidOrderTest, ALimitedRightVoidsTheTellersOwnRecentSaleAlone) {
  const struct {
    const char* what;
    const char* fields;
    std::string error;  // empty: voided
  } cases[] = {
      {"another teller's", R"("teller_id":"0f0f0f0f-0000-4000-8000-0000000000aa","created_at":"2024-07-15T08:50:00Z")",
       "forbidden: orders/This isn't your sale \u2014 a manager must approve."},
      {"her own, an hour old", R"("teller_id":"%t","created_at":"2024-07-15T08:00:00Z")",
       "forbidden: orders/This is over your limit \u2014 a manager must approve."},
      {"her own, 10 minutes old", R"("teller_id":"%t","created_at":"2024-07-15T08:50:00Z")", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    core->session().update([](session::SessionState& state) {
      state.authz->ask_manager = {"orders.void"};
      state.authz->limits["orders.void"] = api::Limits{.max_age_minutes = 30, .own = true};
    });
    std::string fields = c.fields;
    if (const auto at = fields.find("%t"); at != std::string::npos) fields.replace(at, 2, test::kTeller);
    sale("L1", fields);
    auto r = void_it("L1");
    if (c.error.empty()) {
      ASSERT_TRUE(r) << r.error().display();
      EXPECT_EQ(*order_row("L1").find("status"), json::Value("voided"));
    } else {
      ASSERT_FALSE(r);
      EXPECT_EQ(r.error().display(), c.error);
      EXPECT_EQ(written(), 0);
    }
    SetUp();
  }
}

// A manager's approval travels with the void and is spent on it: it lets the same void through
// again, never another order's.
TEST_F(VoidOrderTest, AnApprovalIsSpentOnItsVoidOnly) {
  sale("L1");
  sale("L2");
  grant({}, {"orders.void"});
  const api::ApprovalView ok = approved("orders.void", std::nullopt, std::nullopt, session::order_target("L1"));
  ASSERT_TRUE(void_it("L1", "mistake", std::nullopt, ok));
  EXPECT_EQ(*json::parse(item("L1:void")->payload).value().find("approval"),
            j(R"({"amount_minor":null,"approver_id":")" + ok.approver_id + R"(","capability":"orders.void",)"
              R"("id":")" + ok.id + R"(","percent_bps":null,"value_minor":null})"));
  EXPECT_EQ(store.kv_get("approval_used:" + ok.id).value(), "void:L1");

  auto again = void_it("L2", "mistake", std::nullopt, ok);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().kind, ErrorKind::forbidden);
  EXPECT_FALSE(item("L2:void"));
  EXPECT_EQ(*order_row("L2").find("status"), json::Value("completed"));

  ASSERT_TRUE(void_it("L1", "quality", std::nullopt, ok));  // the same void, retried
  EXPECT_EQ(*order_row("L1").find("void_reason"), json::Value("quality_issue"));
}

// An approval is for the sale it was asked for: unspent, it still voids no other sale, in either
// order, while the sale it names takes it by either of its ids.
TEST_F(VoidOrderTest, AnApprovalVoidsOnlyTheSaleItWasAskedFor) {
  sale("L1", R"("total_amount":1000)");
  sale("L2", R"("total_amount":50000)");
  name_sale("L1", "S-1");
  grant({}, {"orders.void"});
  const auto for_l1 = approved("orders.void", std::nullopt, std::nullopt, session::order_target("L1"));
  const auto for_l2 = approved("orders.void", std::nullopt, std::nullopt, session::order_target("L2"));
  const std::string needs_manager = "forbidden: orders/This needs a manager's approval.";
  EXPECT_EQ(void_it("L2", "mistake", std::nullopt, for_l1).error().display(), needs_manager);
  EXPECT_EQ(void_it("L1", "mistake", std::nullopt, for_l2).error().display(), needs_manager);
  EXPECT_EQ(written(), 0);
  ASSERT_TRUE(void_it("S-1", "mistake", std::nullopt, for_l1));  // its server id names the same sale
  ASSERT_TRUE(void_it("L2", "mistake", std::nullopt, for_l2));
  EXPECT_EQ(store.kv_get("approval_used:" + for_l1.id).value(), "void:S-1");
}

// A void names a sale: an id that is neither in the ledger nor a UUID voids nothing.
TEST_F(VoidOrderTest, AnUnknownSaleIsRefused) {
  for (const char* id : {"", "nope", "L9"}) {
    SCOPED_TRACE(id);
    auto r = void_it(id);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "invalid: order_id: no such sale");
  }
  EXPECT_EQ(written(), 0);
}

// A sale with refunds is not voided (its whole cash would leave the till's takings while its
// refunds still come off the expected cash): what is left is refunded instead. The refund first
// refuses the void, in the teller's language; the void first refuses the refund.
TEST_F(VoidOrderTest, ASaleWithRefundsIsNotVoided) {
  constexpr std::string_view kSale = "22222222-2222-4222-8222-222222222222";
  sale("L1");
  name_sale("L1", kSale);
  ASSERT_TRUE(refund_order(store, core->session(), core->net(),
                           RefundOrderInput{"L1", 300, "cash", "customer", std::nullopt, {}, std::nullopt},
                           DateTime::from_unix_millis(1721034000000), 0, "en"));
  const std::int64_t before = written();
  for (const std::string& id : {std::string("L1"), std::string(kSale)}) {
    auto r = void_it(id);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error().display(), "invalid: order_id: This sale has refunds; refund what is left instead of voiding it.");
  }
  auto ar = void_order(store, core->session(), VoidOrderInput{"L1", "mistake", std::nullopt, std::nullopt},
                       DateTime::from_unix_millis(1721034000000), 0, "ar");
  ASSERT_FALSE(ar);
  EXPECT_EQ(ar.error().display(), "invalid: order_id: " + text::catalog_lookup("ar", "history.void_cannot_refunded"));
  EXPECT_NE(text::catalog_lookup("ar", "history.void_cannot_refunded"),
            text::catalog_lookup("en", "history.void_cannot_refunded"));
  EXPECT_EQ(written(), before);
  EXPECT_EQ(*order_row("L1").find("status"), json::Value("completed"));

  // The other order of arrival.
  sale("L2");
  name_sale("L2", "33333333-3333-4333-8333-333333333333");
  ASSERT_TRUE(void_it("L2"));
  auto refund = refund_order(store, core->session(), core->net(),
                             RefundOrderInput{"L2", 300, "cash", "customer", std::nullopt, {}, std::nullopt},
                             DateTime::from_unix_millis(1721034000000), 0, "en");
  ASSERT_FALSE(refund);
  EXPECT_EQ(refund.error().display(), "invalid: order_id: This sale is already voided.");
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_refunds"), 1);
}

// Only an approval the PIN check gave out, within 30 days, lets a void through: a hand-made one
// with the right capability and another approver voids nothing, nor does an old one.
TEST_F(VoidOrderTest, AHandMadeOrOldApprovalVoidsNothing) {
  sale("L1");
  grant({}, {"orders.void"});
  const std::string needs_manager = "forbidden: orders/This needs a manager's approval.";
  const api::ApprovalView old = approved("orders.void", std::nullopt, std::nullopt, session::order_target("L1"));
  EXPECT_EQ(void_it("L1", "mistake", std::nullopt, approval("A1", "orders.void")).error().display(), needs_manager);
  clock.advance(std::chrono::days(30) + std::chrono::milliseconds(1));
  EXPECT_EQ(void_it("L1", "mistake", std::nullopt, old).error().display(), needs_manager);
  EXPECT_EQ(written(), 0);
  EXPECT_EQ(count("SELECT COUNT(*) FROM kv WHERE k LIKE 'approval_used:%'"), 0);
  ASSERT_TRUE(void_it("L1", "mistake", std::nullopt, approved("orders.void", std::nullopt, std::nullopt, session::order_target("L1"))));  // a fresh one
}

// Voiding again rewrites the command and the row while the command waits; once it is on its way,
// neither changes, so the row never shows a reason the server was not sent.
TEST_F(VoidOrderTest, AgainRewritesCommandAndRowOnlyWhileUnsent) {
  sale("L1");
  ASSERT_TRUE(void_it("L1", "mistake"));
  const std::int64_t seq = item("L1:void")->seq;
  ASSERT_TRUE(void_it("L1", "quality"));
  EXPECT_EQ(item("L1:void")->seq, seq);
  EXPECT_NE(item("L1:void")->payload.find("quality_issue"), std::string::npos);
  EXPECT_EQ(*order_row("L1").find("void_reason"), json::Value("quality_issue"));
  EXPECT_EQ(count("SELECT COUNT(*) FROM outbox"), 1);

  exec("UPDATE outbox SET status='pending'");  // every item on its way
  exec("INSERT OR IGNORE INTO temp.outbox_flying(seq) SELECT seq FROM outbox");
  ASSERT_TRUE(void_it("L1", "customer"));
  EXPECT_NE(item("L1:void")->payload.find("quality_issue"), std::string::npos);
  EXPECT_EQ(*order_row("L1").find("void_reason"), json::Value("quality_issue"));
}

}  // namespace
}  // namespace velto::checkout
