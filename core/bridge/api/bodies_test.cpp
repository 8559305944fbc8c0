// The API bodies that add something of their own to the area functions they call: the close
// preview's blind form and the order acts' facts of the sale.
#include <gtest/gtest.h>

#include "core/bridge/gen/api.h"
#include "core/core_test_fixture.h"
#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger/writer.h"
#include "core/store/store_tx.h"
#include "core/wiring/till_wiring.h"

namespace velto::bridge::bodies_test {
namespace {

// Sets up the smallest till and session these bodies need. The ids agree across the helpers: user
// U1, branch B1 and till T1, so a test that signs in after open_till acts on that till.
class ApiBodiesTest : public test::CoreFixture {
 protected:
  // Writes one ledger row inside a store transaction, using the connection and clock of the lock
  // held there. The origin is Local unless a test passes another, as for a sale the service has
  // already acknowledged.
  void put(std::string_view kind, std::string_view key, const std::string& raw,
           ledger::LedgerWriteOrigin origin = ledger::LedgerWriteOrigin::Local()) {
    auto written = store::write_in_store_tx(core->store(), [&](const store::StoreLock& locked, std::vector<std::string>&) {
      return ledger::ledger_upsert(ledger::LedgerConn{locked.conn(), locked.clock()}, kind, key, ledger::test::j(raw), origin);
    });
    ASSERT_TRUE(written);
  }

  // An open till takes three entries: the till row in the ledger, the active user, and the
  // device's entry that leads from U1 to T1.
  void open_till() {
    put(ledger::kTill, "T1",
        R"({"id":"T1","branch_id":"B1","status":"open","opened_at":"2024-07-15T08:00:00Z","teller_id":"U1",)"
        R"("teller_name":"Mona","opening_cash":400})");
    ASSERT_TRUE(core->store().kv_set("till:active_user", "U1"));
    ASSERT_TRUE(core->store().kv_set("device_till:U1", "T1"));
  }

  // Signs U1 in with just these grants. Limits are keyed by capability, so a limit counts for the
  // act of the same name. Calling it again changes what the user may do while the till stays as it
  // was.
  void sign_in_with(std::vector<std::string> capabilities, std::map<std::string, ::velto::api::Limits> limits = {}) {
    session::SessionState state;
    state.snapshot.user_id = "U1";
    state.snapshot.branch_id = "B1";
    state.authz = session::AuthzGrants{.capabilities = std::move(capabilities), .limits = std::move(limits)};
    test::sign_in(*core, std::move(state));
  }
};

// The till opened with 400 and has no sales, so 400 is the expected cash. The blind form gives 0
// and sets its flag, yet still names the till.
TEST_F(ApiBodiesTest, TheClosePreviewIsBlindWithoutTheCashSpotCheck) {
  open_till();
  sign_in_with({});
  auto blind = api::close_till_preview(*core);
  ASSERT_TRUE(blind) << blind.error().display();
  EXPECT_TRUE(blind->blind);
  EXPECT_EQ(blind->expected_cash, 0);
  EXPECT_EQ(blind->till.id, "T1");

  sign_in_with({"till.cash_spot_check"});
  auto seen = api::close_till_preview(*core);
  ASSERT_TRUE(seen) << seen.error().display();
  EXPECT_FALSE(seen->blind);
  EXPECT_EQ(seen->expected_cash, 400);
  // With the capability, the preview must equal the area function's own figures, field for field.
  EXPECT_EQ(*seen, till_close_figures(*core).value());
  auto figures = api::close_figures(*core, std::nullopt);
  ASSERT_TRUE(figures) << figures.error().display();
  EXPECT_EQ(*figures, *seen);

  // Without a till both forms fail alike.
  ASSERT_TRUE(core->store().kv_delete("device_till:U1"));
  // The row of T1 is still in the ledger; removing the device's entry is enough to leave the user
  // without a till. The blind form must not hide that error.
  sign_in_with({});
  EXPECT_EQ(api::close_till_preview(*core).error(), VeltoError::validation("till", "no open till"));
}

// The sale o1 can be asked for by its local key or by S1, the id in its row, and both must lead to
// the same facts.
TEST_F(ApiBodiesTest, AnOrderActWeighsTheSaleFoundByEitherId) {
  open_till();
  // Ten minutes old by the clock the core uses.
  const std::string created =
      DateTime::from_unix_millis(core->now_with_clock_skew().unix_millis() - 600'000).to_rfc3339();
  // Sold here, then named by the service.
  put(ledger::kOrder, "o1",
      R"({"id":"S1","idempotency_key":"o1","branch_id":"B1","till_id":"T1","status":"completed",)"
      R"("created_at":")" + created + R"(","items":[]})",
      ledger::LedgerWriteOrigin::ServerAcked());
  // Both sales are on U1's till, but this one names U2 as its teller, so being on the till does
  // not make it U1's own.
  put(ledger::kOrder, "o2",
      R"({"id":"o2","idempotency_key":"o2","branch_id":"B1","till_id":"T1","teller_id":"U2",)"
      R"("status":"completed","created_at":")" + created + R"(","items":[]})");
  ::velto::api::Limits own_within_5{.max_age_minutes = 5, .own = true};
  ::velto::api::Limits own_only{.own = true};

  sign_in_with({"orders.void"}, {{"orders.void", own_only}});
  EXPECT_EQ(api::decide_order_act(*core, "orders.void", "o1", std::nullopt).decision, "allow");
  EXPECT_EQ(api::decide_order_act(*core, "orders.void", "S1", std::nullopt).decision, "allow");
  EXPECT_NE(api::decide_order_act(*core, "orders.void", "o2", std::nullopt).decision, "allow");  // not hers
  // A sale the ledger does not hold is decided without its facts: an "own" limit is not met.
  EXPECT_NE(api::decide_order_act(*core, "orders.void", "unknown", std::nullopt).decision, "allow");

  // The sale is 600,000 ms old, which is 10 minutes, so a limit of 5 refuses it although the own
  // limit alone allowed it above.
  sign_in_with({"orders.void"}, {{"orders.void", own_within_5}});
  EXPECT_NE(api::decide_order_act(*core, "orders.void", "S1", std::nullopt).decision, "allow");  // too old

  EXPECT_EQ(api::approve_order_act(*core, "1234", "no.such.act", "o1", std::nullopt).error(),
            VeltoError::validation("capability", "unknown capability"));
}

}  // namespace
}  // namespace velto::bridge::bodies_test
