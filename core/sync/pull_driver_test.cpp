/*
 * Runs pull_sync against a scripted cloud and the fixture's store, then checks both ends: the
 * requests the cloud logged, and the rows, position and notes left behind. Page bodies are built
 * as raw JSON text, so a test can leave out or repeat a member at will. A position stored under
 * "sync:next:" makes a pull start incremental; without one, or with `full`, it starts as a
 * snapshot. The last test cuts one snapshot with a range of faults and compares the end state with
 * that of an uncut run.
 */
#include "core/sync/pull_driver.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ledger/ledger_test_fixture.h"
#include "core/sync/synced.h"
#include "testing/fake_cloud.h"

namespace velto::sync {
namespace {

// Both parse as UUIDs. pull_sync refuses a branch id that does not, and a device id that did not
// would be missing from the request bodies compared below.
constexpr std::string_view kDriverBranch = "7d1f8a52-3b6e-4c0a-9e2d-1a2b3c4d5e6f";
constexpr std::string_view kDriverDevice = "0c9a1e2f-4b5d-4e6f-8a7b-9c0d1e2f3a4b";

// `rest` is pasted in as ready JSON members without a leading comma, and an empty one adds no
// comma, so the object closes properly either way. A test that needs "next" has to name it there.
std::string pull_page_body(bool full, bool has_more, std::string_view rest) {
  std::string out = std::string(R"({"full":)") + (full ? "true" : "false") + R"(,"has_more":)" +
                    (has_more ? "true" : "false") + R"(,"server_time":"t")";
  if (!rest.empty()) out += "," + std::string(rest);
  return out + "}";
}

// `n` supplies the last digit of the id, whose final group has eleven digits here and needs
// twelve, so it must be a single digit: 1 ends the id in "1a21". Different values of `n` give
// different rows.
std::string pulled_customer(int n, std::int64_t seq) {
  return R"({"type":"customer","id":"0f6e2b1c-8a4d-4e2f-9b1a-3c5d7e9f1a2)" + std::to_string(n) + R"(","seq":)" +
         std::to_string(seq) + R"(,"op":"upsert","data":{"n":)" + std::to_string(n) + "}}";
}

// Only after_seq varies, which is enough to make two cursors count as different positions. The
// same text is also expected back in the next request's body, so the member order matters.
std::string cursor_member(int n) {
  return R"("snapshot_cursor":{"after_seq":)" + std::to_string(n) +
         R"(,"horizon":9,"started_at":"s","window_from":"w"})";
}

// pull() sets no menu, session or assets_dir, so the catalog, session and asset steps are skipped
// and the tests see paging, checksums and repair alone.
class PullDriverTest : public ledger::test::LedgerFixture {
 protected:
  testing::FakeCloud cloud;
  std::shared_ptr<std::atomic<std::int64_t>> skew = std::make_shared<std::atomic<std::int64_t>>(0);
  // Declared after `cloud` and `skew` because members are initialized in order and this one reads
  // both.
  std::unique_ptr<net::NetState> net =
      std::make_unique<net::NetState>(cloud.base_url(), skew, std::string("dev-1"), std::nullopt, clock);
  SyncStatusBoard board;

  Result<std::uint32_t> pull(bool full = false) {
    PullContext cx{.store = *store,
                   .net = *net,
                   .board = board,
                   .branch_id = std::string(kDriverBranch),
                   .lan_device_id = std::string(kDriverDevice)};
    return pull_sync(cx, full);
  }
  void reply(std::string body, int status = 200) {
    cloud.script("POST", "/sync/pull", testing::Reply{status, {}, body});
  }
  std::optional<std::string> kv(std::string_view key) { return store->kv_get(key).value(); }
  std::int64_t synced(std::string_view type) {
    return one<std::int64_t>("SELECT count(*) FROM sync_rows WHERE type=?1", type);
  }
};

TEST_F(PullDriverTest, AnIncrementalPullSendsItsPositionAndFollowsNextUntilTheEnd) {
  // Stored 120 gives since=120; the first page has more and names 130, which becomes the second
  // request's since; the second page ends the pull at 140. One row per page makes the count 2.
  store->kv_set("sync:next:" + std::string(kDriverBranch), "120").value();
  reply(pull_page_body(false, true, R"("next":130,"changes":[)" + pulled_customer(1, 121) + "]"));
  reply(pull_page_body(false, false, R"("next":140,"changes":[)" + pulled_customer(2, 131) + "]"));

  auto changed = pull();
  ASSERT_TRUE(changed) << changed.error().detail;
  EXPECT_EQ(*changed, 2u);
  auto sent = cloud.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].path, "/sync/pull");
  EXPECT_EQ(sent[0].query, "since=120");
  EXPECT_EQ(sent[0].body, R"({"branch_id":")" + std::string(kDriverBranch) + R"(","device_id":")" +
                              std::string(kDriverDevice) + R"("})");
  EXPECT_EQ(sent[1].query, "since=130");
  EXPECT_EQ(kv("sync:next:" + std::string(kDriverBranch)), "140");
  EXPECT_TRUE(kv("sync:last_ok_at:" + std::string(kDriverBranch)));
  // pull_sync itself writes only "pulling" and "applying"; "done" comes from note_pull_outcome,
  // which this test does not call.
  EXPECT_EQ(board.last_sync_note(), "applying");
}

TEST_F(PullDriverTest, ASnapshotSendsEachPagesCursorWithTheNextAndAResyncRestartsFromNothing) {
  // The leading plus checks the parser as well: the request must say since=50.
  store->kv_set("sync:next:" + std::string(kDriverBranch), "+50").value();
  reply(pull_page_body(false, false, R"("resync_required":true,"changes":[)" + pulled_customer(9, 51) + "]"));
  reply(pull_page_body(true, true,
                       R"("types":["customer"],"data":{"customer":[{"id":"a","seq":1}]},)" + cursor_member(1)));
  reply(pull_page_body(true, true,
                       R"("types":["customer"],"data":{"customer":[{"id":"b","seq":2}]},)" + cursor_member(2)));
  reply(pull_page_body(true, false, R"("next":60,"types":["customer"],"data":{"customer":[{"id":"c","seq":3}]})"));

  auto changed = pull();
  ASSERT_TRUE(changed) << changed.error().detail;
  auto sent = cloud.requests();
  // One incremental request answered by the resync, then one for each of the three snapshot pages.
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].query, "since=50");
  const std::string head = R"({"branch_id":")" + std::string(kDriverBranch) + R"(","device_id":")" +
                           std::string(kDriverDevice) + R"(","ledger_page_size":5000)";
  EXPECT_EQ(sent[1].query, "");
  EXPECT_EQ(sent[1].body, head + "}");
  EXPECT_EQ(sent[2].body, head + "," + cursor_member(1) + "}");
  EXPECT_EQ(sent[3].body, head + "," + cursor_member(2) + "}");
  // The resync page wrote nothing; the later pages of one snapshot never remove each other's rows.
  EXPECT_EQ(synced("customer"), 3);
}

TEST_F(PullDriverTest, APositionThatDoesNotMoveOrAResyncOnASnapshotFailsThePull) {
  struct Case {
    const char* name;
    std::vector<std::string> pages;
    std::string_view detail;
  };
  // "same next" fails after one request: the pull asked from 120, is sent to 120 again and stops
  // before asking. "same cursor" needs both pages: the first request has no cursor, the second
  // sends after_seq 1, and only the second reply leads back to a position just asked from.
  const Case cases[] = {
      {"same next",
       {pull_page_body(false, true, R"("next":120)"), pull_page_body(false, true, R"("next":120)")},
       "sync pull: the feed position did not advance"},
      {"same cursor",
       {pull_page_body(true, true, cursor_member(1)), pull_page_body(true, true, cursor_member(1))},
       "sync pull: the feed position did not advance"},
      {"resync on snapshot",
       {pull_page_body(true, false, R"("resync_required":true)")},
       "sync pull: resync_required on a full snapshot"},
      {"more without cursor", {pull_page_body(true, true, "")}, "sync pull: a full page has more but no cursor"},
      {"bad body", {"{}"}, "decode: missing field `full`"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from 120 again, whatever position the case before it left.
    store->kv_set("sync:next:" + std::string(kDriverBranch), "120").value();
    cloud.set_reply("POST", "/sync/pull", testing::Reply{});
    for (std::size_t i = 0; i < c.pages.size(); ++i) {
      if (i == 0)
        cloud.set_reply("POST", "/sync/pull", testing::Reply{200, {}, c.pages[0]});
      else
        reply(c.pages[i]);
    }
    // The cases about snapshots are run with `full`, picked by the start of their names, so
    // renaming one can change how it is pulled. "same next" and "bad body" start from the stored
    // position.
    auto failed = pull(std::string(c.name).starts_with("same c") || std::string(c.name).starts_with("resync") ||
                       std::string(c.name).starts_with("more"));
    ASSERT_FALSE(failed);
    EXPECT_TRUE(failed.error().detail.starts_with(c.detail)) << failed.error().detail;
  }
  // The time of the last good pull is written only after the paging loop and the checksum step, so
  // none of the failed cases may leave one.
  EXPECT_FALSE(kv("sync:last_ok_at:" + std::string(kDriverBranch)));
}

TEST_F(PullDriverTest, AFailedPageLeavesTheEarlierOnesAndTheNextPullCarriesOnFromThem) {
  store->kv_set("sync:next:" + std::string(kDriverBranch), "120").value();
  reply(pull_page_body(false, true, R"("next":130,"changes":[)" + pulled_customer(1, 121) + "]"));
  reply(R"({"error":"boom"})", 500);
  ASSERT_FALSE(pull());
  // The first page was committed with its own position before the second request failed, so 130
  // stays, not 120.
  EXPECT_EQ(kv("sync:next:" + std::string(kDriverBranch)), "130");
  EXPECT_EQ(synced("customer"), 1);

  // Empties the request log, so that the request at index 0 below is the second pull's first.
  cloud.clear_log();
  cloud.set_reply(
      "POST", "/sync/pull",
      testing::Reply{
          200, {}, pull_page_body(false, false, R"("next":140,"changes":[)" + pulled_customer(2, 131) + "]")});
  ASSERT_TRUE(pull());
  EXPECT_EQ(cloud.requests().at(0).query, "since=130");
  EXPECT_EQ(synced("customer"), 2);
  EXPECT_EQ(kv("sync:next:" + std::string(kDriverBranch)), "140");
}

TEST_F(PullDriverTest, MismatchedTypesAreFetchedAgainByName) {
  store->kv_set("sync:next:" + std::string(kDriverBranch), "120").value();
  // The checksum of a single row "a" with sequence 1, used as the server's sum for both repairable
  // types.
  const ChecksumRow rows[] = {{"a", 1}};
  const std::string good = rows_checksum(rows);
  const std::string sums = R"("checksums":{"category":{"checksum":")" + good +
                           R"(","count":1},"menu_item":{"checksum":")" + good +
                           R"(","count":1},"order":{"checksum":"x","count":7}})";
  // This page brings sums but no changes. The "order" entry has a checksum and a count of 7 as
  // well, yet the repair request below must not name it.
  reply(pull_page_body(false, false, R"("next":121,)" + sums));
  // The repair brings both types; "menu_item" comes back with another sequence and stays wrong.
  reply(pull_page_body(
      false, false,
      R"("changes":[{"type":"category","id":"00000000-0000-4000-8000-00000000000a","seq":1,"op":"upsert","data":{}}],)" +
          sums));
  auto changed = pull();
  ASSERT_TRUE(changed) << changed.error().detail;
  auto sent = cloud.requests();
  // Two requests and no third: the repair is tried once even though a type still disagrees
  // afterwards, and the pull counts as successful.
  ASSERT_EQ(sent.size(), 2u);
  // The repair sends no since although a position is stored; it asks for whole types, not for
  // changes after a point.
  EXPECT_EQ(sent[1].query, "");
  EXPECT_EQ(sent[1].body, R"({"branch_id":")" + std::string(kDriverBranch) + R"(","device_id":")" +
                              std::string(kDriverDevice) + R"(","types":["category","menu_item"]})");
  auto note = board.pull_note();
  EXPECT_EQ(note.repaired_types, (std::vector<std::string>{"category", "menu_item"}));
  EXPECT_EQ(note.last_error_kind, "checksum_mismatch");
  // The repair leaves the position alone.
  EXPECT_EQ(kv("sync:next:" + std::string(kDriverBranch)), "121");
}

TEST(ChecksumRepairReport, NamesTheRebuiltTypesAndWhetherTheyStillDisagree) {
  EXPECT_EQ(checksum_repair_report({"category", "menu_item"}, false), "rebuilt 2 from the server (category,menu_item)");
  EXPECT_EQ(checksum_repair_report({"category", "menu_item"}, true),
            "rebuilt 2 from the server (category,menu_item) \u2014 STILL mismatched");
}

// A three-page snapshot cut at each page in turn, then pulled again, ends as an uncut one does.
TEST_F(PullDriverTest, ASnapshotCutAtAnyPageEndsAsAnUncutOneOncePulledAgain) {
  const std::string pages[] = {
      pull_page_body(true, true, R"("types":["customer"],"data":{"customer":[{"id":"a","seq":1}]},)" + cursor_member(1)),
      pull_page_body(true, true, R"("types":["customer"],"data":{"customer":[{"id":"b","seq":2}]},)" + cursor_member(2)),
      pull_page_body(true, false, R"("next":60,"types":["customer"],"data":{"customer":[{"id":"c","seq":3}]})"),
  };
  // Chooses the page from the cursor in the request instead of counting requests, so a client's
  // retry or a repeated pull gets the right one. A new pull starts without a cursor, which
  // pull_sync does not keep between calls, and so begins at page 0 again.
  const auto page_of = [](const testing::Request& r) {
    if (r.body.find(R"("after_seq":2)") != std::string::npos) return 2;
    if (r.body.find(R"("after_seq":1)") != std::string::npos) return 1;
    return 0;
  };
  struct Fault {
    const char* name;
    testing::Reply reply;
    int times = 1;  // a dropped kept connection is tried once more by the client
    bool store_fault = false;  // the page comes whole; the store fails while applying it
  };
  // A client that gives up on a reply after 300 ms, for the time-out.
  net = std::make_unique<net::NetState>(cloud.base_url(), skew, std::string("dev-1"), std::nullopt, clock,
                                        net::NetOptions{.api = {.total = std::chrono::milliseconds(300)}});
  // The faults cover the transport, the status, the decoding and the store. "cut body" and
  // "time-out" carry the first page's text whichever page is cut, which does no harm since that
  // reply never arrives whole or in time.
  const Fault faults[] = {
      {"5xx", testing::Reply{503, {}, R"({"error":"busy"})"}},
      {"cut body", testing::Reply{.status = 200, .body = pages[0], .cut_body = true}},
      {"dropped", testing::Reply{.drop_connection = true}, 2},
      {"not a page", testing::Reply{200, {}, R"({"full":true})"}},
      {"time-out", testing::Reply{.status = 200, .body = pages[0], .delay = std::chrono::seconds(2)}},
      {"store fault", testing::Reply{}, 1, true},
  };
  // Sets up the cloud for one run: the page numbered `cut` gets the fault as many times as it asks
  // for, and other requests get their real page. With a null fault, `cut` is -1, which matches no
  // page, so the pointer is not read.
  const auto serve = [&](const Fault* fault, int cut) {
    // Shared because the handler is kept by the cloud after serve returns and has to go on
    // counting across requests.
    auto armed = std::make_shared<std::atomic<int>>(fault != nullptr ? fault->times : 0);
    cloud.set_reply("POST", "/sync/pull", testing::Reply{});
    cloud.script("POST", "/sync/pull", [&pages, page_of, fault, armed, cut, this](const testing::Request& r) {
      const int page = page_of(r);
      // The count drops only when the cut page is asked for. With `times` 2 it reads 2, then 1,
      // and both fail; the third request reads 0 and gets the page, so the pull after the fault
      // can finish.
      if (page == cut && armed->fetch_sub(1) > 0) {
        if (!fault->store_fault) return fault->reply;
        // Every statement from the next lock on fails: the apply of this page.
        store->arm_fault(store::StoreFaultMode::interrupt, 0);
      }
      return testing::Reply{200, {}, pages[page]};
    });
    // set_reply leaves its own step first: that request fails to decode and the handler answers the rest.
    (void)pull();
  };
  // What two runs must agree on: the number of customers, the rows as text, and the stored
  // position and types. The inner ORDER BY makes the text independent of insertion order; the
  // three pages give "a@1,b@2,c@3".
  const auto state = [&] {
    return std::make_tuple(count("SELECT count(*) FROM sync_rows WHERE type='customer'"),
                           one<std::string>("SELECT group_concat(id || '@' || seq, ',') FROM "
                                            "(SELECT id, seq FROM sync_rows ORDER BY id)"),
                           kv("sync:next:" + std::string(kDriverBranch)), kv("sync:types:" + std::string(kDriverBranch)));
  };
  // The stored position has to go along with the rows; if it stayed, the next pull would be
  // incremental and would not ask for the snapshot.
  const auto reset = [&] {
    exec("DELETE FROM sync_rows");
    exec("DELETE FROM kv WHERE k LIKE 'sync:%'");
  };
  serve(nullptr, -1);
  ASSERT_TRUE(pull());
  const auto uncut = state();
  EXPECT_EQ(std::get<0>(uncut), 3);
  // Six faults at three pages make 18 runs, each from an emptied state.
  for (const Fault& fault : faults) {
    for (int cut = 0; cut < 3; ++cut) {
      SCOPED_TRACE(std::string(fault.name) + " at page " + std::to_string(cut + 1));
      reset();
      serve(&fault, cut);
      ASSERT_FALSE(pull()) << "the fault did not hit";
      // Lifts the store fault before the second pull, which would otherwise fail too; the network
      // faults have used up their count by now.
      store->arm_fault(store::StoreFaultMode::none, 0);
      auto again = pull();
      ASSERT_TRUE(again) << again.error().display();
      EXPECT_EQ(state(), uncut);
    }
  }
}

}  // namespace
}  // namespace velto::sync
