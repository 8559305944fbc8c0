// Serving catch-up rows pages from a store whose window mixes every source: synced rows (some
// stored from a peer), the ledger's tills, orders, cash movements and refunds (some not servable:
// unconfirmed local work, another branch), and deletions, several at most feed positions.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "core/lansync/catchup.h"
#include "core/lansync/lan_log.h"
#include "core/lansync/lansync_test_fixture.h"

namespace velto::lansync {
namespace {

using test::kBranch;

constexpr std::int64_t kWindowEnd = 700;  // the serving store's completion; positions 1..kWindowEnd
constexpr std::string_view kPageTill = "till-1";

// One item the window must carry, in the order it stands at its position.
struct WindowItem {
  std::int64_t e = 0;
  int source = 0;  // synced rows, tills, orders, cash, refunds, deletions
  std::string type;
  std::string id;
  std::string data;
  bool too_big = false;
};

class RowsPageTest : public ::testing::Test {
 protected:
  velto::testing::TempDir dir;
  velto::testing::ManualClock clock;
  test::Terminal t{dir, clock, "server"};
  std::vector<WindowItem> expected;

  void SetUp() override {
    auto locked = t.store->store_lock();
    auto& c = locked.conn();
    const auto run = [&](std::string_view sql, const auto&... args) {
      ASSERT_TRUE(c.execute(sql, args...).has_value()) << sql;
    };
    const auto pad = [](std::int64_t p) {
      // Large documents in the first half of the window, so that its pages are cut by bytes there and
      // by count in the second.
      const std::size_t n = p == 352 ? 70'000 : p < 350 && p % 10 == 4 ? 30'000 : 300 + static_cast<std::size_t>(p % 7) * 60;
      return std::string(n, static_cast<char>('a' + p % 26));
    };
    constexpr const char* kOrder =
        "INSERT INTO ledger_orders(okey, branch_id, till_id, status, payment_method, created_at, raw, srv_seq, origin,"
        " peer_seq, local_updated_at) VALUES(?1, ?2, ?3, 'completed', 'cash', '2024-07-15T10:00:00Z', ?4, ?5, ?6, ?7, 0)";
    constexpr const char* kTillRow =
        "INSERT INTO ledger_tills(id, branch_id, teller_id, status, opened_at, raw, srv_seq, origin, local_updated_at)"
        " VALUES(?1, ?2, 'u1', 'open', '2024-07-15T08:00:00Z', ?3, ?4, 'server', 0)";
    constexpr const char* kCash =
        "INSERT INTO ledger_cash(ckey, till_id, amount, kind, created_at, raw, srv_seq, origin, local_updated_at)"
        " VALUES(?1, ?2, 700, 'pay_in', '2024-07-15T10:30:00Z', ?3, ?4, 'server', 0)";
    constexpr const char* kRefund =
        "INSERT INTO ledger_refunds(rkey, order_id, till_id, amount, method, is_cash, issued_at, raw, srv_seq, origin,"
        " local_updated_at)"
        " VALUES(?1, 'o2', ?2, 100, 'cash', 1, '2024-07-15T13:00:00Z', ?3, ?4, 'server', 0)";
    run(kTillRow, std::string(kPageTill), kBranch, std::string(R"({"id":"till-1"})"), std::int64_t{1});
    expected.push_back({1, 1, "till", "till-1", R"({"id":"till-1"})"});
    run(kTillRow, std::string("till-elsewhere"), std::string("other-branch"), std::string("{}"), std::int64_t{3});
    for (std::int64_t p = 1; p <= kWindowEnd; ++p) {
      const std::string n = std::to_string(p);
      if (p % 3 != 0) {
        const std::string data = R"({"name":")" + pad(p).substr(0, 200) + R"("})";
        // One in thirteen was stored from a peer: its position is the peer's.
        const bool from_peer = p % 13 == 0;
        run("INSERT INTO sync_rows(type, id, branch_id, seq, peer_seq, data) VALUES('customer', ?1, ?2, ?3, ?4, ?5)",
            "c" + n, kBranch, from_peer ? std::int64_t{0} : p, from_peer ? std::optional<std::int64_t>(p) : std::nullopt,
            data);
        expected.push_back({p, 0, "customer", "c" + n, data});
      }
      if (p % 2 == 0) {
        // A document names its row by its own text id where it has one; 6's id is a number.
        const std::string own = p == 6 ? R"("id":6,)" : p % 4 == 0 ? R"("id":"srv-)" + n + R"(",)" : "";
        const std::string data = "{" + own + R"("pad":")" + pad(p) + R"("})";
        run(kOrder, "o" + n, kBranch, std::string(kPageTill), data, p, std::string("server"), std::optional<std::int64_t>());
        expected.push_back({p, 2, "order", p % 4 == 0 ? "srv-" + n : "o" + n, data, data.size() > kMaxEntryBytes});
      } else if (p % 17 == 0) {
        const std::string data = R"({"id":"peer-)" + n + R"("})";
        run(kOrder, "po" + n, kBranch, std::string(kPageTill), data, std::int64_t{0}, std::string("peer"),
            std::optional<std::int64_t>(p));
        expected.push_back({p, 2, "order", "peer-" + n, data});
      }
      if (p % 9 == 0) {
        // Unconfirmed local sales, even one that carries a position, and another branch's sale.
        run(kOrder, "mine" + n, kBranch, std::string(kPageTill), std::string("{}"), std::int64_t{0}, std::string("local"),
            p % 2 ? std::optional<std::int64_t>(p) : std::nullopt);
        run(kOrder, "far" + n, std::string("other-branch"), std::string("till-elsewhere"), std::string("{}"), p,
            std::string("server"), std::optional<std::int64_t>());
      }
      if (p % 40 == 21) {
        const std::string data = R"({"id":"till-)" + n + R"("})";
        run(kTillRow, "till-" + n, kBranch, data, p);
        expected.push_back({p, 1, "till", "till-" + n, data});
      }
      if (p % 7 == 0) {
        const std::string data = R"({"kind":"pay_in","amount":700})";
        run(kCash, "k" + n, std::string(kPageTill), data, p);
        run(kCash, "kfar" + n, std::string("till-elsewhere"), data, p);
        expected.push_back({p, 3, "cash_movement", "k" + n, data});
      }
      if (p % 5 == 0) {
        const std::string data = R"({"amount":100,"note":")" + pad(p).substr(0, 100) + R"("})";
        run(kRefund, "r" + n, std::string(kPageTill), data, p);
        expected.push_back({p, 4, "refund", "r" + n, data});
      }
      if (p % 11 == 0) {
        run("INSERT INTO sync_tombstones(branch_id, type, id, seq, recorded_at) VALUES(?1, 'customer', ?2, ?3, 0)",
            kBranch, "gone" + n, p);
        run("INSERT INTO sync_tombstones(branch_id, type, id, seq, recorded_at) VALUES('other-branch', 'customer', ?1, ?2, 0)",
            "gone" + n, p);
        expected.push_back({p, 5, "customer", "gone" + n, {}});
      }
    }
    run("INSERT INTO kv(k, v, updated_at) VALUES(?1, ?2, 'x')", "sync:next:" + std::string(kBranch),
        std::to_string(kWindowEnd));
    std::ranges::stable_sort(expected, [](const WindowItem& a, const WindowItem& b) {
      return a.e != b.e ? a.e < b.e : a.source < b.source;
    });
  }

  Rows page(std::int64_t since) {
    auto locked = t.store->store_lock();
    auto served = serve_rows_page(locked.conn(), kBranch, RowsWant{0, since, kWindowEnd + 50});
    EXPECT_TRUE(served.has_value());
    EXPECT_TRUE(served && served->has_value());
    return served && *served ? **served : Rows{};
  }
};

// From every start in the window, a page carries exactly the items of (since, next_since] in feed
// order (at one position: synced rows, tills, orders, cash, refunds; deletions apart), without the
// row too big to send, and it is as full as its limits allow: the next position's items would pass
// 200 items or the rows' byte budget.
TEST_F(RowsPageTest, EveryPageHoldsItsWholeRangeInFeedOrderAndIsCutOnlyByItsLimits) {
  int cut_by_count = 0;
  int cut_by_bytes = 0;
  for (std::int64_t since = 0; since < kWindowEnd; ++since) {
    SCOPED_TRACE("since " + std::to_string(since));
    const Rows got = page(since);
    ASSERT_EQ(got.until, kWindowEnd);
    ASSERT_GT(got.next_since, since);
    ASSERT_EQ(got.done, got.next_since == kWindowEnd);
    std::vector<PeerRow> rows;
    std::vector<Tombstone> gone;
    std::size_t items = 0;
    std::size_t bytes = 0;
    auto it = std::ranges::find_if(expected, [&](const WindowItem& x) { return x.e > since; });
    for (; it != expected.end() && it->e <= got.next_since; ++it) {
      ++items;
      if (it->source == 5) {
        gone.push_back({it->type, it->id, it->e});
      } else if (!it->too_big) {
        rows.push_back({it->type, it->id, it->e, it->data});
        bytes += it->data.size() + 96;
      }
    }
    ASSERT_EQ(got.rows, rows);
    ASSERT_EQ(got.tombstones, gone);
    ASSERT_LE(items, 200u);
    if (got.done) continue;
    // The next position's items, which the page left out.
    const std::int64_t next = it->e;
    for (; it != expected.end() && it->e == next; ++it) {
      ++items;
      if (it->source != 5 && !it->too_big) bytes += it->data.size() + 96;
    }
    const bool count_full = items > 200;
    const bool bytes_full = bytes > 160'000;
    ASSERT_TRUE(count_full || bytes_full) << items << " items, " << bytes << " bytes";
    cut_by_count += count_full && !bytes_full;
    cut_by_bytes += bytes_full && !count_full;
  }
  // The window exercises both limits.
  EXPECT_GT(cut_by_count, 0);
  EXPECT_GT(cut_by_bytes, 0);
}

// Walking the window by next_since brings every item once, the too-big row's position passed.
TEST_F(RowsPageTest, FollowingNextSinceBringsEveryItemOnce) {
  std::vector<std::string> seen;
  std::int64_t since = 0;
  int pages = 0;
  for (bool done = false; !done && pages < 100; ++pages) {
    const Rows got = page(since);
    for (const PeerRow& r : got.rows) seen.push_back(r.type + "/" + r.id);
    for (const Tombstone& d : got.tombstones) seen.push_back("gone/" + d.id);
    since = got.next_since;
    done = got.done;
  }
  std::vector<std::string> all;
  for (const WindowItem& x : expected) {
    if (x.too_big) continue;
    all.push_back((x.source == 5 ? std::string("gone") : x.type) + "/" + x.id);
  }
  std::ranges::sort(seen);
  std::ranges::sort(all);
  EXPECT_EQ(seen, all);
  EXPECT_GT(pages, 4);
}

// A ledger document names its row by its first member keyed byte for byte "id" when that is text,
// as SQLite's JSON functions read it; the key names it otherwise. Each case's id is checked
// against SQLite's own reading of the same text.
TEST(RowsPageIds, ALedgerRowIsNamedByItsDocumentsTextIdAsSqliteReadsIt) {
  velto::testing::TempDir dir;
  velto::testing::ManualClock clock;
  test::Terminal t{dir, clock, "server"};
  struct Case {
    std::string doc;
    std::optional<std::string> id;  // the row's key "k<n>" when none
  };
  const std::vector<Case> cases = {
      {R"({"id":"S1","total":5})", "S1"},
      {R"(  {"total":5, "id" : "S2"}  )", "S2"},
      {R"({"id":"first","id":"second"})", "first"},
      {R"({"id":6,"id":"later"})", std::nullopt},
      {R"({"id":null})", std::nullopt},
      {R"({"id":""})", ""},
      {R"({"nested":{"id":"inner"},"list":[{"id":"x"}]})", std::nullopt},
      {R"({"\u0069d":"escaped-key"})", std::nullopt},
      {R"({"id":"caf\u00e9 \"q\""})", "caf\u00e9 \"q\""},
      {R"({"big":1e999,"id":"past-a-double"})", "past-a-double"},
      {R"({"id":"lone","s":"\ud800"})", "lone"},
      {R"(["id","S3"])", std::nullopt},
      {R"("id")", std::nullopt},
      {R"({"id":"cut")", std::nullopt},
      {R"({"id":"S4"} {"id":"S5"})", std::nullopt},
      {"", std::nullopt},
      {"{\"id\":\"bad\xff\"}", "bad\xff"},
  };
  {
    auto locked = t.store->store_lock();
    std::int64_t p = 0;
    for (const Case& c : cases) {
      ++p;
      ASSERT_TRUE(locked.conn()
                      .execute("INSERT INTO ledger_orders(okey, branch_id, till_id, status, payment_method, created_at,"
                               " raw, srv_seq, origin, local_updated_at) VALUES(?1, ?2, 't', 'completed', 'cash',"
                               " '2024-07-15T10:00:00Z', ?3, ?4, 'server', 0)",
                               "k" + std::to_string(p), kBranch, c.doc, p)
                      .has_value());
    }
    ASSERT_TRUE(locked.conn()
                    .execute("INSERT INTO kv(k, v, updated_at) VALUES(?1, ?2, 'x')", "sync:next:" + std::string(kBranch),
                             std::to_string(cases.size()))
                    .has_value());
  }
  auto locked = t.store->store_lock();
  auto served = serve_rows_page(locked.conn(), kBranch, RowsWant{0, 0, 1000});
  ASSERT_TRUE(served && *served);
  ASSERT_EQ((*served)->rows.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    SCOPED_TRACE(cases[i].doc);
    const std::string key = "k" + std::to_string(i + 1);
    auto sqlite_reads = locked.conn().query_one<std::optional<std::string>>(
        "SELECT CASE WHEN json_valid(?1) AND json_type(?1, '$.id') = 'text' THEN json_extract(?1, '$.id') END",
        cases[i].doc);
    ASSERT_TRUE(sqlite_reads.has_value());
    EXPECT_EQ((*served)->rows[i].id, sqlite_reads->value_or(key));
    EXPECT_EQ((*served)->rows[i].id, cases[i].id.value_or(key));
  }
}

}  // namespace
}  // namespace velto::lansync
