/*
 * Feeds page bodies through the decoder and apply_pull_page, then compares the stored rows,
 * tombstones, markers and ledger tables with what the page should leave. The fixture's apply()
 * commits one body per call, and the store keeps its state between calls, so the order of pages
 * within a test matters. Pages that must be refused go to apply_pull_page_tx directly, because
 * apply() expects success.
 */
#include "core/sync/pull_apply.h"

#include <gtest/gtest.h>

#include <string>

#include "core/ledger/ledger_test_fixture.h"

namespace velto::sync {
namespace {

using ledger::test::LedgerFixture;

// The two ids differ in their last character alone, which is the part rows() prints: "a" for kA
// and "b" for kB.
constexpr std::string_view kA = "0f6e2b1c-8a4d-4e2f-9b1a-3c5d7e9f1a2a";
constexpr std::string_view kB = "0f6e2b1c-8a4d-4e2f-9b1a-3c5d7e9f1a2b";

// The data is spliced in as raw JSON, not quoted, so a caller can pass null, an object with odd
// spacing or a wrongly typed field.
std::string change(std::string_view type, std::string_view id, std::int64_t seq, std::string_view data,
                   std::string_view op = "upsert") {
  return R"({"type":")" + std::string(type) + R"(","id":")" + std::string(id) + R"(","seq":)" + std::to_string(seq) +
         R"(,"op":")" + std::string(op) + R"(","data":)" + std::string(data) + "}";
}

// Gives the quoted names joined by commas but without brackets, so a caller can put further types
// in front of them.
std::string all_types_but(std::string_view left_out) {
  std::string out;
  for (auto t : kCompleteSnapshotTypes) {
    if (t == left_out) continue;
    out += (out.empty() ? "\"" : ",\"") + std::string(t) + "\"";
  }
  return out;
}

class PullApplyTest : public LedgerFixture {
 protected:
  // Passed by reference to each page a test applies, so an entity inserted once stays held until
  // the test ends.
  OpenEntitySet held;

  // Applies one page body in its own transaction; the views it named.
  std::vector<std::string> apply(const std::string& body, bool advance = true, SnapshotState* snapshot = nullptr) {
    auto page = decode_pull_response(body);
    EXPECT_TRUE(page) << page.error().detail;
    std::vector<std::string> named;
    auto applied = apply_pull_page_tx(
        *store, [&](const store::StoreLock& locked, std::int64_t now_ms, std::vector<std::string>& views) {
          auto r = apply_pull_page(locked, now_ms, PageApply{"B1", *page, held, advance, snapshot}, views);
          // Copied out inside the callback, since the vector belongs to apply_pull_page_tx and is
          // reached only through this parameter.
          named = views;
          return r;
        });
    EXPECT_TRUE(applied) << applied.error().detail;
    last_count = applied.value_or(0);
    return named;
  }
  std::uint32_t last_count = 0;

  // Prints each row as the last character of its id, "@", its seq and its data: an id ending in
  // "1a" at seq 5 with {"n":5} reads a@5{"n":5}. Other branches are left out.
  std::vector<std::string> rows(std::string_view type) {
    std::vector<std::string> out;
    auto locked = store->store_lock();
    auto all = locked.conn()
                   .query_all<std::string, std::int64_t, std::string>(
                       "SELECT id, seq, data FROM sync_rows WHERE branch_id='B1' AND type=?1 ORDER BY id", type)
                   .value();
    for (auto& [id, seq, data] : all) out.push_back(id.substr(id.size() - 1) + "@" + std::to_string(seq) + data);
    return out;
  }
  std::optional<std::string> kv(std::string_view key) { return store->kv_get(key).value(); }
  // Gives -1 when the id has no tombstone, and otherwise the highest seq over all types and
  // branches.
  std::int64_t tombstone_seq(std::string_view id) {
    return one<std::int64_t>("SELECT coalesce(max(seq), -1) FROM sync_tombstones WHERE id=?1", id);
  }
};

TEST_F(PullApplyTest, IncrementalChangesWriteRemoveAndHoldRowsAndMoveTheCursor) {
  // The customer row gives the null change at seq 6 something to remove, and the ticket row is the
  // local copy that the hold must preserve.
  exec(R"(INSERT INTO sync_rows(type,id,branch_id,seq,data) VALUES
      ('customer','0f6e2b1c-8a4d-4e2f-9b1a-3c5d7e9f1a2b','B1',1,'{"n":"local"}'),
      ('open_ticket','0f6e2b1c-8a4d-4e2f-9b1a-3c5d7e9f1a2a','B1',1,'{"n":"local"}'))");
  held.insert("open_ticket", kA);
  auto views =
      apply(R"({"full":false,"has_more":false,"server_time":"t","next":40,"changes":[)" +
            change("customer", kA, 5, R"({ "n" : 5, "a":[1, {"z":1,"b":"\u00e9"}] })") + "," + change("customer", kA, 4, R"({"n":4})") + "," +
            change("customer", kB, 6, "null", "upsert") + "," + change("open_ticket", kA, 7, R"({"n":"server"})") +
            "," + change("open_ticket", kA, 8, "{}", "delete") + "]}");
  // 5 then 4: the older one is dropped, and the row is kept in canonical form; null data removes;
  // the held ticket keeps its data and stays.
  EXPECT_EQ(rows("customer"), (std::vector<std::string>{"a@5{\"a\":[1,{\"b\":\"\u00e9\",\"z\":1}],\"n\":5}"}));
  // The sequence has moved to 7 while the data is still the local one, and the deletion at 8 has
  // not removed the row.
  EXPECT_EQ(rows("open_ticket"), (std::vector<std::string>{R"(a@7{"n":"local"})"}));
  EXPECT_EQ(tombstone_seq(kB), 6);
  // The held ticket's deletion still leaves its tombstone.
  EXPECT_EQ(tombstone_seq(kA), 8);
  // Two rows count: kA written at seq 5 and kB removed. The stale copy at 4 and both changes to
  // the held ticket add nothing, which is also why "catalog" is the only view, once for each
  // counted row.
  EXPECT_EQ(last_count, 2u);
  EXPECT_EQ(views, (std::vector<std::string>{"catalog", "catalog"}));
  EXPECT_EQ(kv("sync:next:B1"), "40");

  // The repair pass re-applies without moving the cursor.
  apply(R"({"full":false,"has_more":false,"server_time":"t","next":99,"changes":[]})", false);
  // The page names 99 but is applied with advance off, so the 40 of the earlier page stays.
  EXPECT_EQ(kv("sync:next:B1"), "40");
}

TEST_F(PullApplyTest, AFullPageRemovesWhatItNoLongerListsAndCompletesOnlyWithEveryType) {
  // One row for each reason to go or stay: C is unlisted and goes, H is held, S is a staff drink,
  // and X belongs to another branch.
  exec(R"(INSERT INTO sync_rows(type,id,branch_id,seq,data) VALUES
      ('customer','C','B1',1,'{}'), ('customer','H','B1',1,'{}'), ('staff_drink','S','B1',1,'{}'),
      ('customer','X','B2',1,'{}'))");
  held.insert("customer", "H");
  // The last row has no id, so it is skipped and must not appear among the stored rows.
  const std::string rows_part = R"("data":{"customer":[{"id":"A","seq":3},{"id":"B","seq":4},{"seq":9}]})";

  // A type missing from the announced list: rows applied, no markers.
  apply(R"({"full":true,"has_more":false,"server_time":"t","next":50,"types":["customer","staff_drink",)" +
        all_types_but("refund") + "]," + rows_part + "}");
  EXPECT_EQ(rows("customer"),
            (std::vector<std::string>{R"(A@3{"id":"A","seq":3})", R"(B@4{"id":"B","seq":4})", "H@1{}"}));
  EXPECT_EQ(rows("staff_drink"), (std::vector<std::string>{"S@1{}"}));
  // C has no deletion sequence of its own, so its tombstone takes the page's next.
  EXPECT_EQ(tombstone_seq("C"), 50);
  EXPECT_EQ(one<std::int64_t>("SELECT count(*) FROM sync_rows WHERE branch_id='B2'"), 1);
  // The page names next 50 and advance is on; the missing refund type alone keeps the markers
  // back.
  EXPECT_FALSE(kv("sync:next:B1"));
  EXPECT_FALSE(kv("sync:last_full_at:B1"));

  // Every type, but the repair pass: still no markers.
  const std::string complete = R"({"full":true,"has_more":false,"server_time":"t","next":60,)"
                               R"("ledger_window":{"from":"2026-12-01T00:00:00Z"},"types":[)" +
                               all_types_but("") + "]}";
  auto views = apply(complete, false);
  EXPECT_FALSE(kv("sync:types:B1"));
  EXPECT_EQ(std::find(views.begin(), views.end(), "sync"), views.end());
  // A type the page does not list is left as it is.
  EXPECT_EQ(rows("customer").size(), 3u);

  // The same body as before, now with advance on, so the markers seen below come from that flag
  // and not from a difference in the page.
  views = apply(complete);
  EXPECT_EQ(kv("sync:next:B1"), "60");
  EXPECT_TRUE(kv("sync:last_full_at:B1"));
  EXPECT_TRUE(kv("sync:types:B1")->find(R"("refund")") != std::string::npos);
  EXPECT_EQ(one<std::string>("SELECT window_from FROM sync_streams WHERE stream='branch:B1'"), "2026-12-01T00:00:00Z");
  EXPECT_NE(std::find(views.begin(), views.end(), "sync"), views.end());
  // "till" is walked first whatever the order received.
  EXPECT_EQ(views.front(), "tills");
}

TEST_F(PullApplyTest, APagedSnapshotWritesItsMarkersAtItsLastPageOnly) {
  // Shared by both pages; it carries the first page's types over to the second.
  SnapshotState state;
  apply(R"({"full":true,"has_more":true,"server_time":"t","next":70,"types":[)" + all_types_but("refund") + "]}", true,
        &state);
  // The first page already names next 70, but has_more is true and refund is still missing.
  EXPECT_FALSE(kv("sync:last_full_at:B1"));
  // This page lists refund alone, so it completes the snapshot only together with the types
  // gathered from the first page.
  apply(R"({"full":true,"has_more":false,"server_time":"t","next":70,"types":["refund"]})", true, &state);
  EXPECT_EQ(kv("sync:next:B1"), "70");
  EXPECT_TRUE(kv("sync:last_full_at:B1"));
}

TEST_F(PullApplyTest, ARowThatDoesNotParseRefusesThePageWhole) {
  auto page = decode_pull_response(
      R"({"full":true,"has_more":false,"server_time":"t","types":["customer"],"data":{"customer":[{"id":"A"}]}})");
  ASSERT_TRUE(page);
  // A raw row is a span of the body; a cut one stands for a row the reader could not take.
  page->rows->at("customer").push_back(R"({"id":)");
  // Row A comes before the cut one and is walked first, so the empty table at the end shows that
  // the transaction was rolled back and not merely that nothing had been tried.
  auto applied = apply_pull_page_tx(
      *store, [&](const store::StoreLock& locked, std::int64_t now_ms, std::vector<std::string>& views) {
        return apply_pull_page(locked, now_ms, PageApply{"B1", *page, held, true, nullptr}, views);
      });
  ASSERT_FALSE(applied);
  EXPECT_TRUE(applied.error().detail.starts_with("decode: ")) << applied.error().detail;
  EXPECT_TRUE(rows("customer").empty());
}

// A page's sales go in by the statements the page holds for its rows: a page that fails at its last
// sale writes none of them, and the next pages write each sale and its legs, a sale again too.
TEST_F(PullApplyTest, ASalesPageThatFailsAtItsLastSaleWritesNoneAndTheNextPagesWriteEach) {
  constexpr std::string_view kC = "0f6e2b1c-8a4d-4e2f-9b1a-3c5d7e9f1a2c";
  // The two legs add up to 300: cash 100 gives a card leg of 200. The total is raw JSON text, so a
  // caller can pass it as a number or as a quoted string.
  const auto sale = [](std::string_view key, int cash, std::string_view total) {
    return R"({"branch_id":"B1","created_at":"2024-07-15T05:55:00Z","id":"S)" + std::string(key) +
           R"(","idempotency_key":")" + std::string(key) + R"(","payment_legs":[{"amount":)" + std::to_string(cash) +
           R"(,"is_cash":true,"method":"cash"},{"amount":)" + std::to_string(300 - cash) +
           R"(,"is_cash":false,"method":"card"}],"status":"completed","till_id":"T","total_amount":)" +
           std::string(total) + "}";
  };
  const auto page = [](const std::string& changes) {
    return R"({"full":false,"has_more":false,"server_time":"t","changes":[)" + changes + "]}";
  };
  // One entry per leg as okey:idx:method:amount, ordered by sale and leg. coalesce turns the NULL
  // that group_concat gives over no rows into empty text.
  const auto legs = [&] {
    return one<std::string>(
        "SELECT coalesce(group_concat(okey || ':' || idx || ':' || method || ':' || amount, ' '), '') FROM"
        " (SELECT * FROM ledger_payments ORDER BY okey, idx)");
  };

  // The first two sales are well formed; the third carries its total as a string, which makes the
  // apply fail after the other two have been taken.
  auto failing = decode_pull_response(page(change("order", kA, 1, sale("K1", 100, "300")) + "," +
                                           change("order", kB, 2, sale("K2", 200, "300")) + "," +
                                           change("order", kC, 3, sale("K3", 50, R"("300")"))));
  ASSERT_TRUE(failing) << failing.error().detail;
  auto refused = apply_pull_page_tx(
      *store, [&](const store::StoreLock& locked, std::int64_t now_ms, std::vector<std::string>& views) {
        return apply_pull_page(locked, now_ms, PageApply{"B1", *failing, held, true, nullptr}, views);
      });
  ASSERT_FALSE(refused);
  EXPECT_EQ(count("SELECT COUNT(*) FROM ledger_orders"), 0);
  EXPECT_EQ(legs(), "");

  // The same three ids and sequences again, now with a numeric total: nothing of the refused page
  // may stand in their way.
  apply(page(change("order", kA, 1, sale("K1", 100, "300")) + "," + change("order", kB, 2, sale("K2", 200, "300")) +
             "," + change("order", kC, 3, sale("K3", 50, "300"))));
  EXPECT_EQ(last_count, 3u);
  // The stored server sequence is the one on the change, since the sale's own JSON carries no seq.
  EXPECT_EQ(one<std::string>("SELECT group_concat(okey || '@' || srv_seq, ' ') FROM (SELECT * FROM ledger_orders"
                             " ORDER BY okey)"),
            "K1@1 K2@2 K3@3");
  EXPECT_EQ(legs(), "K1:0:cash:100 K1:1:card:200 K2:0:cash:200 K2:1:card:100 K3:0:cash:50 K3:1:card:250");

  // A newer version of a stored sale with other legs: its legs are written again.
  apply(page(change("order", kA, 4, sale("K1", 250, "300"))));
  // One sale counts as one row, however many legs are written with it.
  EXPECT_EQ(last_count, 1u);
  // Cash 250 leaves 50 for the card, and the legs of K2 and K3 are as they were.
  EXPECT_EQ(legs(), "K1:0:cash:250 K1:1:card:50 K2:0:cash:200 K2:1:card:100 K3:0:cash:50 K3:1:card:250");
}

// A customer deleted at seq 10 and a copy of it at seq 8 or 12, in either order of arrival, in one
// page or two, incremental or in a snapshot: the row is there at the end only when the copy is newer.
TEST_F(PullApplyTest, AStaleCopyAfterADeletionLeavesTheRowDeleted) {
  const std::string del = change("customer", kA, 10, "{}", "delete");
  const auto copy = [](std::int64_t seq) { return change("customer", kA, seq, R"({"n":1})"); };
  const auto page = [](const std::string& changes) {
    return R"({"full":false,"has_more":false,"server_time":"t","changes":[)" + changes + "]}";
  };
  // Names no next and lists a single type, so it moves no markers, and the stored data is the
  // whole row with its id and seq, unlike the {"n":1} of an incremental copy.
  const auto snapshot = [](std::int64_t seq) {
    return R"({"full":true,"has_more":false,"server_time":"t","types":["customer"],"data":{"customer":[{"id":")" +
           std::string(kA) + R"(","seq":)" + std::to_string(seq) + "}]}}";
  };
  // The pages are applied in the order given, and after holds what rows("customer") must print at
  // the end.
  struct Case {
    const char* name;
    std::vector<std::string> pages;
    std::vector<std::string> after;
  };
  // With the deletion at 10, a stored copy at 8 falls under its seq <= 10 condition and goes,
  // while one at 12 does not and stays. When the deletion comes first no row is left to compare
  // with, so its tombstone has to decide.
  const Case cases[] = {
      {"deletion, then a stale copy", {page(del), page(copy(8))}, {}},
      {"stale copy, then the deletion", {page(copy(8)), page(del)}, {}},
      {"both in one page", {page(del + "," + copy(8))}, {}},
      {"deletion, then a newer copy", {page(del), page(copy(12))}, {R"(a@12{"n":1})"}},
      {"newer copy, then the deletion", {page(copy(12)), page(del)}, {R"(a@12{"n":1})"}},
      {"deletion, then a stale snapshot", {page(del), snapshot(8)}, {}},
      {"deletion, then a newer snapshot", {page(del), snapshot(12)}, {"a@12{\"id\":\"" + std::string(kA) + "\",\"seq\":12}"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The tombstones must go as well as the rows: one left at seq 10 by an earlier case would
    // still count against the copies of the next.
    exec("DELETE FROM sync_rows; DELETE FROM sync_tombstones");
    for (const auto& body : c.pages) apply(body);
    EXPECT_EQ(rows("customer"), c.after);
  }
}

}  // namespace
}  // namespace velto::sync
