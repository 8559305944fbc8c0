/*
 * Checks the freshness rules first on plain inputs, then through a real store. The pure tests feed
 * branch_freshness and overall_freshness directly; the StreamRowsTest cases write stream rows,
 * key-value entries and outbox items through the ledger fixture and read them back through the
 * report. Times are set against one fixed "now", so ages and the 60 s limit come out exact.
 */
#include "core/sync/sync_report.h"

#include <gtest/gtest.h>

#include "core/ledger/ledger_test_fixture.h"
#include "core/store/op_views.h"

namespace velto::sync {
namespace {

// Unix time in milliseconds, the unit of now_ms and last_ok_at.
constexpr std::int64_t kReportNow = 1'800'000'000'000;

// Each case differs from its neighbours in the input that decides the rule, so a changed rule
// order shows up by name. The last field of `want` is the hint key, which is compared too.
TEST(SyncFreshness, TheBranchVerdictTakesTheFirstRuleThatApplies) {
  struct Case {
    const char* name;
    BranchFreshnessInputs in;
    FreshnessView want;
  };
  // A negative argument puts the success after now: ok(-9'000) must give age 0 and still be fresh.
  const auto ok = [](std::int64_t ago_ms) { return StreamStatus{kReportNow - ago_ms, std::nullopt}; };
  // The row also holds a success 5 s old, well inside the 60 s window, so these cases prove that
  // an error kind beats a recent success while the age stays 5.
  const auto err = [](std::string kind) { return StreamStatus{kReportNow - 5'000, std::move(kind)}; };
  const Case cases[] = {
      {"never pulled", {.now_ms = kReportNow}, {"bootstrapping", "never_synced", std::nullopt, "sync.freshness_never_synced"}},
      {"no full pull, auth failure",
       {.row = StreamStatus{std::nullopt, "auth"}, .now_ms = kReportNow},
       {"bootstrapping", "auth_expired", std::nullopt, "sync.freshness_never_synced"}},
      {"30 s ago", {.row = ok(30'000), .has_full_pull = true, .now_ms = kReportNow}, {"fresh", std::nullopt, 30, std::nullopt}},
      {"60 s ago", {.row = ok(60'000), .has_full_pull = true, .now_ms = kReportNow}, {"fresh", std::nullopt, 60, std::nullopt}},
      {"61 s ago", {.row = ok(61'000), .has_full_pull = true, .now_ms = kReportNow}, {"stale", "offline", 61, std::nullopt}},
      {"61 s ago, stream connected",
       {.row = ok(61'000), .has_full_pull = true, .realtime_connected = true, .now_ms = kReportNow},
       {"fresh", std::nullopt, 61, std::nullopt}},
      {"server error", {.row = err("server"), .has_full_pull = true, .now_ms = kReportNow}, {"stale", "server_error", 5, "sync.freshness_stale"}},
      {"throttled", {.row = err("throttled"), .has_full_pull = true, .now_ms = kReportNow}, {"stale", "throttled", 5, std::nullopt}},
      {"decode", {.row = err("decode"), .has_full_pull = true, .now_ms = kReportNow}, {"stale", "decode", 5, "sync.freshness_stale"}},
      {"full pull, no row", {.has_full_pull = true, .now_ms = kReportNow}, {"stale", "never_synced", std::nullopt, std::nullopt}},
      {"newer build, all current",
       {.row = ok(1'000), .has_full_pull = true, .newer_build = true, .realtime_connected = true, .now_ms = kReportNow},
       {"stale", "newer_build", 1, "sync.store_newer_build"}},
      {"success in the future", {.row = ok(-9'000), .has_full_pull = true, .now_ms = kReportNow}, {"fresh", std::nullopt, 0, std::nullopt}},
  };
  for (const Case& c : cases) EXPECT_EQ(branch_freshness(c.in), c.want) << c.name;
}

// Ranks are fresh 0, stale 1, bootstrapping 2.
TEST(SyncFreshness, TheCatalogReplacesTheBranchOnlyWhenStrictlyWorse) {
  const FreshnessView fresh{"fresh", std::nullopt, 3, std::nullopt};
  const FreshnessView branch_stale{"stale", "offline", 90, std::nullopt};
  const FreshnessView catalog_stale{"stale", "decode", std::nullopt, "sync.freshness_stale"};
  const FreshnessView booting{"bootstrapping", "never_synced", std::nullopt, "sync.freshness_never_synced"};
  EXPECT_EQ(overall_freshness(fresh, catalog_stale), catalog_stale);
  // Equal ranks, 1 against 1: the branch keeps its "offline" and its age of 90.
  EXPECT_EQ(overall_freshness(branch_stale, catalog_stale), branch_stale);
  EXPECT_EQ(overall_freshness(fresh, booting), booting);
  // Here the branch is the worse one, 2 against 1, so a stale catalog does not hide that the
  // branch was never pulled.
  EXPECT_EQ(overall_freshness(booting, catalog_stale), booting);
}

class StreamRowsTest : public ledger::test::LedgerFixture {
 protected:
  // The fields follow the column order of the SELECT below; all but the state may be null.
  std::tuple<std::string, std::optional<std::int64_t>, std::optional<std::int64_t>, std::optional<std::string>,
             std::optional<std::string>>
  row(std::string_view stream) {
    return one<std::string, std::optional<std::int64_t>, std::optional<std::int64_t>, std::optional<std::string>,
               std::optional<std::string>>(
        "SELECT state, last_ok_at, last_attempt_at, last_err, last_err_kind FROM sync_streams WHERE stream=?1", stream);
  }
};

TEST_F(StreamRowsTest, ARowMovesThroughItsStatesAndKeepsItsLastSuccess) {
  const VeltoError down = VeltoError::offline("no route");
  // A failure on a stream without a row creates one: an attempt at 10 but no success, hence
  // "bootstrapping".
  record_branch_stream_status(*store, "b1", &down, 10);
  EXPECT_EQ(row("branch:b1"), std::make_tuple("bootstrapping", std::nullopt, 10, down.display(), "offline"));
  // A null error records a success: both times move to 20 and the error columns are cleared.
  record_branch_stream_status(*store, "b1", nullptr, 20);
  EXPECT_EQ(row("branch:b1"), std::make_tuple("live", 20, 20, std::nullopt, std::nullopt));
  const VeltoError slow = VeltoError::server(429, std::nullopt, "x");
  record_branch_stream_status(*store, "b1", &slow, 30);
  // Only the attempt time moves to 30. The success stays at 20, which is what lets the report give
  // an age during a failure; status 429 is stored as "throttled".
  EXPECT_EQ(row("branch:b1"), std::make_tuple("stale", 20, 30, slow.display(), "throttled"));
  EXPECT_EQ(read_stream_status(*store, "branch:b1"), (StreamStatus{20, "throttled"}));
  EXPECT_FALSE(read_stream_status(*store, "branch:other"));

  // A row the snapshot's window made (no success yet) stays bootstrapping on a failure.
  exec("INSERT INTO sync_streams(stream, scope_key, window_from) VALUES('branch:b2', 'b2', '2026-01-01T00:00:00Z')");
  // An internal error without the "decode:" prefix is stored under the kind "server"; the report
  // test below uses the prefixed form and gets "decode".
  const VeltoError db = VeltoError::internal("db: disk I/O error");
  record_branch_stream_status(*store, "b2", &db, 40);
  EXPECT_EQ(row("branch:b2"), std::make_tuple("bootstrapping", std::nullopt, 40, db.display(), "server"));
}

TEST_F(StreamRowsTest, TheReportReadsTheCursorTheOutboxAndBothStreams) {
  session::SessionSlot session;
  SyncStatusBoard board;
  // The wall clock is set in nanoseconds: 1.8e12 ms times 1e6 is 1.8e18, which still fits a signed
  // 64-bit integer.
  clock.set_wall(kReportNow * 1'000'000);
  // Reads everything anew on each call. realtime_connected stays false, so a fresh branch here
  // depends on the 60 s window alone.
  const auto report = [&] { return sync_status_report({.board = board, .session = session, .store = *store}); };

  auto empty = report();  // nobody signed in, nothing pulled
  EXPECT_EQ(empty.activity, "idle");
  EXPECT_FALSE(empty.online);
  EXPECT_EQ(empty.freshness, (FreshnessView{"bootstrapping", "never_synced", std::nullopt, "sync.freshness_never_synced"}));
  // No catalog row counts as fresh, so the bootstrapping verdict above comes from the branch.
  EXPECT_EQ(empty.catalog_freshness.status, "fresh");

  session::SessionState state;
  state.snapshot.branch_id = "b1";
  state.snapshot.online = true;
  session.set(state);
  // Shows in the report only because the session is also online.
  session.set_auth_paused(true);
  // Without this entry the branch would stay bootstrapping however recent its success.
  store->kv_set("sync:last_full_at:b1", "2026-12-18T10:00:00Z").value();
  // Two seconds old, so the branch is fresh and the failing catalog recorded next is strictly
  // worse.
  record_branch_stream_status(*store, "b1", nullptr, kReportNow - 2'000);
  const VeltoError bad = VeltoError::internal("decode: expected an object");
  record_stream_status(*store, "catalog:b1", "b1", &bad, kReportNow);
  board.set_last_sync_note("pulling");
  // One dead and one pending command for the same till: each count gets one, and the waiting close
  // is reported as blocked.
  queue("o1", "open_till", "till", "T1", "{}", "dead", "T1");
  queue("c1", "close_till", "till", "T1", "{}", "pending", "T1");

  const struct {
    std::string_view stored;
    std::optional<std::int64_t> cursor;
  } cursors[] = {{"+42", 42}, {"-", std::nullopt}, {"12a", std::nullopt}};
  // A leading plus sign is accepted; a bare sign or trailing letters give no cursor rather than a
  // partial number such as 12.
  for (const auto& c : cursors) {
    store->kv_set("sync:next:b1", std::string(c.stored)).value();
    EXPECT_EQ(report().next_cursor, c.cursor) << c.stored;
  }
  auto r = report();
  EXPECT_EQ(r.activity, "pulling");
  EXPECT_TRUE(r.online);
  EXPECT_TRUE(r.auth_paused);
  EXPECT_EQ(r.pending_count, 1u);
  EXPECT_EQ(r.dead_count, 1u);
  EXPECT_GE(r.blocked_count, 1u);
  EXPECT_TRUE(r.close_blocked);
  EXPECT_EQ(r.last_full_at, "2026-12-18T10:00:00Z");
  EXPECT_EQ(r.assets.referenced, 0u);
  // A row naming a picture: the counts follow the mirror.
  exec("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES('menu_item', 'm1', 'b1', 1, "
       "'{\"image_hash\":\"" + std::string(64, 'a') + "\"}')");
  // The reports above cached 0 and 0 for this branch. The insert moves the store's change count,
  // so the cache misses and the row is counted; no file is stored for its hash, so it is missing
  // as well.
  EXPECT_EQ(report().assets, (AssetSyncView{.referenced = 1, .missing = 1}));
  // Branch fresh, catalog stale: the catalog's verdict is the overall one.
  EXPECT_EQ(r.catalog_freshness, (FreshnessView{"stale", "decode", std::nullopt, "sync.freshness_stale"}));
  EXPECT_EQ(r.freshness, r.catalog_freshness);
}

// A command type that changes the delivery view, for the count alone (no such command is queued
// by the terminal yet); the rest as the terminal maps them.
std::optional<std::vector<std::string_view>> planted_types(std::span<const std::string_view> views) {
  // An empty optional is passed through untouched.
  auto types = store::op_types_changing(views);
  // The vector holds views, which is fine for a literal because it lives as long as the program.
  if (types && std::ranges::find(views, "delivery") != views.end()) types->push_back("delivery_note");
  return types;
}

// Open items are d1 and r1 (queued) and d2 and v1 (dead). r1 changes three of the four views in
// the second case yet adds one, not three; the "outbox" case takes in all four, giving 2 and 2.
TEST_F(StreamRowsTest, QueuedCommandsAreCountedOnceForTheViewsTheyChange) {
  session::SessionSlot session;
  SyncStatusBoard board;
  clock.set_wall(kReportNow * 1'000'000);
  session::SessionState state;
  state.snapshot.branch_id = "b1";
  session.set(state);
  const SyncReportContext cx{.board = board, .session = session, .store = *store};
  queue("d1", "delivery_note", "x", "d1", "{}", "pending", "T1");
  queue("d2", "delivery_note", "x", "d2", "{}", "dead", "T1");
  queue("r1", "refund_order", "refund", "r1", "{}", "inflight", "T1");  // refunds, orders and tills
  queue("v1", "void_order", "order", "v1", "{}", "dead", "T1");
  queue("a1", "create_order", "order", "a1", "{}", "acked", "T1");  // no longer open
  struct Case {
    std::vector<std::string_view> views;
    std::uint32_t pending, dead;
  } cases[] = {
      {{"delivery"}, 1, 1},
      {{"tills", "orders", "cash_movements", "refunds"}, 1, 1},
      {{"refunds"}, 1, 0},
      {{"kitchen"}, 0, 0},
      {{}, 0, 0},
      {{"outbox"}, 2, 2},  // every command changes the outbox
  };
  for (const Case& c : cases) {
    const SyncMetaView meta = count_queued_ops_for_types(cx, c.views, &planted_types);
    EXPECT_EQ(std::pair(meta.pending_count, meta.dead_count), std::pair(c.pending, c.dead)) << c.views.size();
    // Both entry points must reach the same verdict from the same context.
    EXPECT_EQ(meta.freshness, sync_status_report(cx).freshness);
  }
  // An outbox that cannot be read counts as empty.
  exec("DROP TABLE outbox");
  // The same views gave a dead count of 1 before the table was dropped.
  EXPECT_EQ(count_queued_ops_for_types(cx, cases[0].views, &planted_types).dead_count, 0u);
}

}  // namespace
}  // namespace velto::sync
