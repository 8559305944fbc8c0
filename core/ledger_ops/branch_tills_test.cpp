/*
 * Runs the till fetch and the list against the fixture's store, with a scripted cloud in place of
 * the server, and checks the rows, the stored flag and the number of requests sent. The fixture's
 * fetches object stands for one process: passing it again stays in that process, while a fresh
 * BranchHistoryFetches plays a restart over the same store. The list and name tests call no fetch
 * and set up their rows directly.
 */
#include "core/ledger_ops/branch_tills.h"

#include <gtest/gtest.h>

#include <memory>

#include "core/net/net_state.h"
#include "core/net/net_test_fixture.h"
#include "core/till/till_test_fixture.h"
#include "testing/fake_cloud.h"

namespace velto::ledger_ops {
namespace {

using testing::Reply;

constexpr std::string_view kBranch = "11111111-1111-4111-8111-111111111111";

// The extra text follows the last member, so it must be empty or start with a comma. One time is
// in UTC and the other has an offset and half a second, for the checks on time text.
std::string server_till(std::string_view id, std::string_view extra = "") {
  return R"({"branch_id":"11111111-1111-4111-8111-111111111111","disagreement_count":2,"id":")" + std::string(id) +
         R"(","opened_at":"2025-03-01T08:00:00Z","opened_while_another_open":false,"opening_cash":500,)"
         R"("opening_cash_was_edited":false,"status":"closed","closed_at":"2025-03-01T18:00:00.5+02:00",)"
         R"("teller_id":"44444444-4444-4444-8444-444444444444","teller_name":"Mona","verification":"legacy")" +
         std::string(extra) + "}";
}

std::string page(std::vector<std::string> tills) {
  std::string data;
  for (const auto& t : tills) data += (data.empty() ? "" : ",") + t;
  return R"({"data":[)" + data + R"(],"page":1,"per_page":50,"total":1,"total_pages":1})";
}

class BranchTillsTest : public till::test::TillFixture {
 protected:
  testing::FakeCloud cloud;
  std::unique_ptr<net::NetState> net = std::make_unique<net::NetState>(
      cloud.base_url(), std::make_shared<std::atomic<std::int64_t>>(0), std::string("dev-1"), std::nullopt, clock);
  BranchHistoryFetches fetches;
  const std::string path = "/tills/branches/" + std::string(kBranch);
  const std::string flag_key = std::string(kHistoryBackfilledKeyPrefix) + std::string(kBranch);

  net::test::ReplySwitch reply;  // a FakeCloud script keeps its last step: one handler, changed by the tests

  void SetUp() override { cloud.script("GET", path, reply.handler()); }
  void TearDown() override { net.reset(); }
  void fetch(BranchHistoryFetches& set) { fetch_branch_tills(*store, *net, set, kBranch); }
  // Counts the requests since the test began, so an unchanged number after a fetch means it
  // stopped before asking.
  std::size_t asked() { return cloud.requests().size(); }
};

TEST(TillRecordFromServerTest, KeepsTheSharedFieldsWithAbsentAndNullBothNone) {
  // The first text gives both members as null, the second leaves them out, and the record must
  // come out the same.
  for (const std::string& extra : {std::string(R"(,"branch_name":null,"device_id":null)"), std::string()}) {
    auto t = json::from_json<api::Till>(server_till("55555555-5555-4555-8555-555555555555", extra));
    ASSERT_TRUE(t) << t.error().display();
    const api::TillRecord r = till_record_from_server(*t);
    EXPECT_EQ(r.branch_name, std::nullopt);
    EXPECT_EQ(r.device_id, std::nullopt);
    EXPECT_EQ(r.status, "closed");
    EXPECT_EQ(r.verification, "legacy");
    EXPECT_EQ(r.opened_at, "2025-03-01T08:00:00+00:00");
    EXPECT_EQ(r.closed_at, "2025-03-01T18:00:00.500+02:00");
    EXPECT_EQ(r.disagreement_count, 2);
    const json::Value v = json::to_value(r);
    // A field without a value is still written, as null, which is why all 27 are there in both
    // rounds.
    EXPECT_EQ(v.as_object()->size(), 27u);
    EXPECT_TRUE(v.find("branch_name")->is_null());
  }
}

TEST_F(BranchTillsTest, WritesTheTillsItLacksOnceAndMarksTheBranchFetched) {
  till("55555555-5555-4555-8555-555555555555", R"("opening_cash":77)");  // held already: left as it is
  reply.set(Reply{.body = page({server_till("55555555-5555-4555-8555-555555555555"),
                                server_till("66666666-6666-4666-8666-666666666666")})});
  fetch(fetches);
  EXPECT_EQ(asked(), 1u);
  // The server's answer says 500 for this till, so 77 shows that the held row was not overwritten.
  EXPECT_EQ(one<std::int64_t>("SELECT opening_cash FROM ledger_tills WHERE id LIKE '5555%'"), 77);
  EXPECT_EQ(one<std::string>("SELECT origin FROM ledger_tills WHERE id LIKE '6666%'"), "server");
  const auto flag = store->kv_get(flag_key).value();
  ASSERT_TRUE(flag);
  EXPECT_TRUE(flag->ends_with("+00:00"));

  // An empty set lets the claim through, so only the stored flag can stop this fetch.
  BranchHistoryFetches after_restart;
  fetch(after_restart);
  EXPECT_EQ(asked(), 1u);
}

TEST_F(BranchTillsTest, AFailedRequestIsNotRepeatedInTheProcessButAfterARestart) {
  // Without total_pages the answer does not read as a page, so the fetch ends before it writes
  // anything.
  reply.set(Reply{.body = R"({"data":[],"page":1,"per_page":50,"total":0})"});  // no total_pages
  fetch(fetches);
  // No flag is stored at this point: the claim from the first fetch is what stops this one.
  fetch(fetches);
  EXPECT_EQ(asked(), 1u);
  EXPECT_FALSE(store->kv_get(flag_key).value());

  BranchHistoryFetches after_restart;
  reply.set(Reply{.body = page({})});
  fetch(after_restart);
  EXPECT_EQ(asked(), 2u);
  EXPECT_TRUE(store->kv_get(flag_key).value());  // an empty page commits and marks the branch
}

// A write that rolled back stored nothing: the branch is not marked, so the next process fetches
// it again; the same answer with a working store marks it.
TEST_F(BranchTillsTest, AWriteThatRollsBackLeavesTheBranchUnmarked) {
  reply.set(Reply{.body = page({server_till("66666666-6666-4666-8666-666666666666")})});
  // The trigger makes the insert fail inside the transaction, so the request succeeds and only the
  // write is undone.
  exec("CREATE TRIGGER refuse BEFORE INSERT ON ledger_tills BEGIN SELECT RAISE(ABORT, 'refused'); END");
  fetch(fetches);
  EXPECT_FALSE(store->kv_get(flag_key).value());
  EXPECT_EQ(one<std::int64_t>("SELECT count(*) FROM ledger_tills"), 0);

  exec("DROP TRIGGER refuse");
  BranchHistoryFetches after_restart;
  fetch(after_restart);
  EXPECT_TRUE(store->kv_get(flag_key).value());
  EXPECT_EQ(one<std::int64_t>("SELECT count(*) FROM ledger_tills"), 1);
}

TEST_F(BranchTillsTest, ListsTheBranchsTillsNewestFirstWithUnreadableTimesLast) {
  const auto put_till = [&](std::string_view id, std::string_view branch, std::string_view fields) {
    put(ledger::kTill, id,
        ledger::test::j(R"({"id":")" + std::string(id) + R"(","branch_id":")" + std::string(branch) + R"(",)" +
                        std::string(fields) + "}"));
  };
  // 10:00 at +02:00 is 08:00 UTC, the same instant as b and c, so the id decides among the three.
  put_till("a", "B1", R"("opened_at":"2025-03-01T10:00:00+02:00","status":"open","teller_name":"")");
  put_till("b", "B1", R"("opened_at":"2025-03-01T08:00:00Z","status":"force_closed","verification":"lan")");
  put_till("c", "B1", R"("opened_at":"2025-03-01T08:00:00Z","status":"closed")");
  // A till with an empty branch belongs to the list of B1 as well; "soon" is no time, which puts d
  // last.
  put_till("d", "", R"("opened_at":"soon")");
  put_till("e", "B2", R"("opened_at":"2025-03-02T08:00:00Z")");
  // By its time, 09:00 UTC, f would come first, but opening_cash as text keeps the record from
  // being read, so the row is left out.
  put_till("f", "B1", R"("opened_at":"2025-03-01T09:00:00Z","opening_cash":"x")");  // not a TillRecord

  const auto rows = branch_tills_local(*store, "B1").value();
  std::string order;
  for (const auto& r : rows) order += r.id;
  EXPECT_EQ(order, "cbad");  // a, b and c opened at one instant: greatest id first
  EXPECT_EQ(rows[0].verification, "legacy");
  EXPECT_EQ(rows[1].verification, "lan");
  EXPECT_FALSE(rows[1].is_open);
  EXPECT_TRUE(rows[2].is_open);
  EXPECT_EQ(rows[2].teller_name, std::nullopt);
}

TEST_F(BranchTillsTest, TheBranchNameComesFromItsSettingsRowElseTheDeviceSettings) {
  EXPECT_EQ(branch_display_name(*store, "B1"), std::nullopt);
  ASSERT_TRUE(store->kv_set("device_config", R"({"branch_id":"B9","branch_name":"Device name"})"));
  EXPECT_EQ(branch_display_name(*store, "B1"), "Device name");  // whatever branch it names
  exec(R"(INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES ('branch_settings', 'B1', 'B1', 1, '{"id":"B1","name":" Downtown"}'))");
  // The leading space stays: the name is tested for being blank but not trimmed.
  EXPECT_EQ(branch_display_name(*store, "B1"), " Downtown");
  exec(R"(UPDATE sync_rows SET data='{"id":"B1","name":"   "}')");
  EXPECT_EQ(branch_display_name(*store, "B1"), std::nullopt);  // blank: the device's is not asked
}

}  // namespace
}  // namespace velto::ledger_ops
