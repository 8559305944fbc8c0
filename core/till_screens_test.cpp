/*
 * Runs the till report and the close preview against a real core, first with no till and then with
 * one written straight into the ledger. The same test covers both states in that order, since
 * open_till changes the fixture's store.
 */
#include "core/till_screens.h"

#include <gtest/gtest.h>

#include "core/core_test_fixture.h"
#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger/writer.h"
#include "core/store/store_tx.h"

namespace velto::till_screens_test {
namespace {

class TillScreensTest : public test::CoreFixture {
 protected:
  // `fields` is spliced in after a trailing comma, so it must hold at least one JSON member and no
  // leading comma.
  void open_till(std::string_view fields) {
    auto written = store::write_in_store_tx(core->store(), [&](const store::StoreLock& locked, std::vector<std::string>&) {
      return ledger::ledger_upsert(ledger::LedgerConn{locked.conn(), locked.clock()}, ledger::kTill, "T1",
                                   ledger::test::j(R"({"id":"T1","branch_id":"B1","status":"open",)"
                                                   R"("opened_at":"2024-07-15T08:00:00Z","teller_name":"Mona",)" +
                                                   std::string(fields) + "}"),
                                   ledger::LedgerWriteOrigin::Local());
    });
    ASSERT_TRUE(written);
    // The ledger row alone does not make T1 current: these keys name the active user and that
    // user's till.
    ASSERT_TRUE(core->store().kv_set("till:active_user", "U1"));
    ASSERT_TRUE(core->store().kv_set("device_till:U1", "T1"));
  }
};

TEST_F(TillScreensTest, TheReportOfTheCurrentTillOrNoTill) {
  auto none = till_report_local(*core);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error(), VeltoError::validation("till", "no till"));
  EXPECT_EQ(till_close_figures(*core).error(), VeltoError::validation("till", "no open till"));

  open_till(R"("opening_cash":400)");
  auto report = till_report_local(*core);
  ASSERT_TRUE(report) << report.error().display();
  EXPECT_EQ(report->teller_name, "Mona");
  // With no sales or movements, the expected cash is just the opening 400.
  EXPECT_EQ(report->expected_cash, 400);
  EXPECT_FALSE(report->from_server);

  auto preview = till_close_figures(*core);
  ASSERT_TRUE(preview) << preview.error().display();
  EXPECT_EQ(preview->expected_cash, 400);
  EXPECT_EQ(preview->last_till_warning, std::nullopt);
}

}  // namespace
}  // namespace velto::till_screens_test
