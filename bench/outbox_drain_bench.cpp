// The outbox drain: 10,000 queued commands over 40 tills (openings, sales waiting for them, cash
// movements, refunds, voids, closes) drained to FakeCloud's replay stand-in on 127.0.0.1, in one
// pass. Beside it the floor of any durable drain: a bare http::Client loop POSTing the same
// bodies with the same headers to the same stand-in, each answer followed by one bare IMMEDIATE transaction that marks
// its outbox row acked; and that POST loop alone (the drain's store time per item is the drain
// less the POST loop, over 10,000).
//
// The same floor with the drain's own shape: one transaction marks each 32 answers acked (the
// drain commits a batch of up to 32 answers together).
//
// That batched floor with the ledger's rows of each answer: in the batch's transaction, beside the
// item's acked mark, bare writes of the rows an answer changes in the ledger (a sale's order row,
// its payment legs and its details; a till's row at its opening and close; a cash movement's and a
// refund's row; the order row a void or refund changes), each row once, with the values it holds
// once the answer is folded in. Those rows and values are learnt before the timed loop from a
// model: the same commands on a store of their own, each answer folded by the ledger's own code
// while an update hook notes the rows it changes, then each row read back. The timed loop runs
// bare prepared statements alone: an INSERT of a new row, an UPDATE of the columns that changed in
// a row that stands, a DELETE. What the drain
// does beyond this is its own: reading the answers, the records merged as JSON, the inflight marks
// committed before the requests, the gates, the bodies built, the ids and order numbers the
// answers leave.
//
// The empty drain: a pass over an outbox of 1,000 and of 100,000 acknowledged items with nothing
// due (its housekeeping and the due list); flat.
//
// The pass while the service refuses: 100 and 10,000 sales of one till waiting, the address
// refusing every connection. Each pass finds every sale due (the one the previous pass deferred
// is made due again with the timer paused), marks a batch inflight, meets the refusal at its
// first sale and puts the batch back; flat. Beside it the pass between two of those, when the
// till's first sale waits out its deferral and every later one waits behind it: nothing goes.
#include <benchmark/benchmark.h>
#include <sqlite3.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "api/service_client.h"
#include "base/http/client.h"
#include "base/json/json.h"
#include "bench/bench_core.h"
#include "bench/bench_store.h"
#include "core/core.h"
#include "core/ledger/fold.h"
#include "core/menu/payment_methods.h"
#include "core/net/json_calls.h"
#include "core/net/net_state.h"
#include "core/store/outbox_queries.h"
#include "core/sync/outbox_drain.h"
#include "core/sync/replay_body.h"
#include "core/sync/replay_workload_test_fixture.h"
#include "core/wiring/outbox_wiring.h"
#include "testing/fake_cloud.h"
#include "testing/replay_standin.h"

namespace {

constexpr int kTills = 40;
constexpr int kPerTill = 250;

void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench setup failed: %s\n", what);
    std::abort();
  }
}

// A fresh service and a fresh store of the day's 10,000 commands, for one run.
struct Run {
  velto::testing::FakeCloud cloud;
  std::shared_ptr<velto::testing::ReplayStandIn> standin = std::make_shared<velto::testing::ReplayStandIn>();
  std::shared_ptr<velto::Core> core;
  std::vector<velto::test::WorkloadItem> items;

  Run() {
    static int runs = 0;  // every run its own file
    standin->install(cloud);
    const std::string file = "drain-" + std::to_string(++runs) + ".db";
    core = velto::bench::open_signed_in_core(file, cloud.base_url());
    items = velto::test::queue_workload(core->store(), kTills, kPerTill, 7);
  }
  ~Run() { core.reset(); }
};

void BM_drain_10000(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<Run>();
    state.ResumeTiming();
    must(velto::flush_outbox(*run->core).has_value(), "flush");
    state.PauseTiming();
    must(velto::store::outbox_pending_count(run->core->store()).value() == 0, "everything acked in one pass");
    run.reset();
    state.ResumeTiming();
  }
  state.counters["per_item_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTills * kPerTill,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_drain_10000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// The bodies the drain sends, built beforehand (building them is the drain's work, not the floor's),
// each beside its item.
struct Sent {
  velto::store::OutboxEntry item;
  std::string body;
};

std::vector<Sent> bodies(Run& run) {
  velto::store::Store& store = run.core->store();
  const velto::sync::ReplayBodyEnv env{store, 0, "D1", "K7Q",
                                       velto::DateTime::from_unix_millis(velto::SystemClock::instance().now_unix_millis())};
  std::vector<Sent> out;
  auto due = velto::store::outbox_due_for_user(store, INT64_MAX, std::nullopt).value();
  for (auto& e : due) {
    auto built = velto::sync::build_replay_body(env, e);
    if (!built) std::fprintf(stderr, "%s: %s\n", e.op_type.c_str(), built.error().c_str());
    must(built.has_value(), "replay body");
    std::string body = velto::json::to_string(built->body);
    out.push_back(Sent{std::move(e), std::move(body)});
  }
  return out;
}

// One value of a row as SQLite gives it.
struct Cell {
  int type = SQLITE_NULL;
  sqlite3_int64 integer = 0;
  double real = 0;
  std::string bytes;
};

// A row the fold of one answer changed, as the fold left it: an INSERT of every column (the rowid
// too), an UPDATE of the columns that changed, or a DELETE; each a statement prepared before the
// timed loop.
struct RowWrite {
  sqlite3_stmt* statement = nullptr;
  sqlite3_int64 rowid = 0;
  std::vector<Cell> cells;  // bound from 1 in order; the rowid after them (an UPDATE's, a DELETE's) or first
};

// The ledger's rows of each answered item, learnt from a model run, and the statements that write
// them again on another store of the same commands.
class LedgerRows {
 public:
  // The items of `model` (the same commands as the runs the floor times) posted to its stand-in
  // and folded one by one, each in its own transaction with its acked mark, as the drain folds
  // them; the rows each fold changed, with their values after it.
  explicit LedgerRows(Run& model) {
    const std::vector<Sent> sent = bodies(model);
    velto::http::Client client;
    const std::string url = model.cloud.base_url() + "/sync/replay";
    velto::http::HeaderList headers = model.core->net().http_client()->identity_headers();
    headers.emplace_back("Authorization", "Bearer tok");
    headers.emplace_back("Content-Type", "application/json");
    const auto methods = velto::menu::cached_payment_methods(model.core->store());
    auto locked = model.core->store().store_lock();
    auto& conn = locked.conn();
    sqlite3* db = conn.raw();
    sqlite3_update_hook(db, &LedgerRows::noted, this);
    for (const Sent& s : sent) {
      auto r = client.send({.method = "POST", .url = url, .headers = headers, .body = s.body});
      must(r && r->status == 200, "model POST");
      auto answer = velto::json::parse(r->body);
      must(answer.has_value(), "model answer");
      must(conn.execute("BEGIN IMMEDIATE").has_value(), "model begin");
      must(conn.execute("UPDATE outbox SET status='acked', synced_at=?1 WHERE seq=?2", locked.clock().now_unix_millis(),
                        s.item.seq)
               .has_value(),
           "model mark");
      changed_.clear();
      const velto::ledger::LedgerConn ledger{conn, locked.clock()};
      const auto ack_seq = velto::net::parse_sync_seq(r->header("x-velto-sync-seq"));
      must(velto::ledger::fold_acked_op(ledger, s.item, *answer, methods, ack_seq.value_or(0)).has_value(),
           "model fold");
      per_item_[s.item.seq] = writes_of(db);
      must(conn.execute("COMMIT").has_value(), "model commit");
    }
    sqlite3_update_hook(db, nullptr, nullptr);
  }
  LedgerRows(const LedgerRows&) = delete;
  LedgerRows& operator=(const LedgerRows&) = delete;
  ~LedgerRows() { release(); }

  // Prepares every statement on `db` (the store of a run the floor times) before its loop.
  void prepare_on(sqlite3* db) {
    for (auto& [sql, st] : statements_) {
      sqlite3_finalize(st);
      must(sqlite3_prepare_v3(db, sql.c_str(), -1, SQLITE_PREPARE_PERSISTENT, &st, nullptr) == SQLITE_OK,
           "prepare a row write");
    }
    for (auto& [seq, writes] : per_item_) {
      for (Planned& w : writes) w.write.statement = statements_.at(w.sql);
    }
  }

  // Finalizes the statements (before their run's store closes).
  void release() {
    for (auto& [sql, st] : statements_) {
      sqlite3_finalize(st);
      st = nullptr;
    }
  }

  // The bare writes of the rows the answer of item `seq` changed.
  void write(sqlite3_int64 seq) const {
    const auto it = per_item_.find(seq);
    if (it == per_item_.end()) return;
    for (const Planned& p : it->second) {
      const RowWrite& w = p.write;
      int at = 1;
      if (p.rowid_first) sqlite3_bind_int64(w.statement, at++, w.rowid);
      for (const Cell& c : w.cells) {
        switch (c.type) {
          case SQLITE_INTEGER: sqlite3_bind_int64(w.statement, at, c.integer); break;
          case SQLITE_FLOAT: sqlite3_bind_double(w.statement, at, c.real); break;
          case SQLITE_TEXT:
            sqlite3_bind_text(w.statement, at, c.bytes.data(), static_cast<int>(c.bytes.size()), SQLITE_STATIC);
            break;
          case SQLITE_BLOB:
            sqlite3_bind_blob(w.statement, at, c.bytes.data(), static_cast<int>(c.bytes.size()), SQLITE_STATIC);
            break;
          default: sqlite3_bind_null(w.statement, at);
        }
        ++at;
      }
      if (!p.rowid_first) sqlite3_bind_int64(w.statement, at, w.rowid);
      must(sqlite3_step(w.statement) == SQLITE_DONE, "row write");
      sqlite3_reset(w.statement);
    }
  }

  std::size_t rows() const {
    std::size_t n = 0;
    for (const auto& [seq, writes] : per_item_) n += writes.size();
    return n;
  }

 private:
  struct Planned {
    std::string sql;
    bool rowid_first = false;
    RowWrite write;
  };
  struct Table {
    std::vector<std::string> columns;
  };

  static void noted(void* self, int op, const char*, const char* table, sqlite3_int64 rowid) {
    auto* rows = static_cast<LedgerRows*>(self);
    const std::string name(table);
    if (name.rfind("ledger_", 0) != 0 && name != "order_details") return;
    for (auto& c : rows->changed_) {
      if (c.table == name && c.rowid == rowid) {
        if (op == SQLITE_DELETE) c.op = c.op == SQLITE_INSERT ? 0 : SQLITE_DELETE;  // an insert undone is nothing
        return;
      }
    }
    rows->changed_.push_back({op, name, rowid});
  }

  const Table& table(sqlite3* db, const std::string& name) {
    auto it = tables_.find(name);
    if (it != tables_.end()) return it->second;
    Table t;
    sqlite3_stmt* st = nullptr;
    must(sqlite3_prepare_v2(db, ("SELECT name FROM pragma_table_info('" + name + "')").c_str(), -1, &st, nullptr) ==
             SQLITE_OK,
         "columns");
    while (sqlite3_step(st) == SQLITE_ROW) t.columns.emplace_back(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
    sqlite3_finalize(st);
    return tables_.emplace(name, std::move(t)).first->second;
  }

  // The row's values now; none when it is gone.
  static std::optional<std::vector<Cell>> row_now(sqlite3* db, const std::string& table, sqlite3_int64 rowid) {
    sqlite3_stmt* st = nullptr;
    must(sqlite3_prepare_v2(db, ("SELECT * FROM " + table + " WHERE rowid=?1").c_str(), -1, &st, nullptr) == SQLITE_OK,
         "row");
    sqlite3_bind_int64(st, 1, rowid);
    std::optional<std::vector<Cell>> out;
    if (sqlite3_step(st) == SQLITE_ROW) {
      out.emplace();
      for (int i = 0; i < sqlite3_column_count(st); ++i) {
        Cell c;
        c.type = sqlite3_column_type(st, i);
        if (c.type == SQLITE_INTEGER) c.integer = sqlite3_column_int64(st, i);
        if (c.type == SQLITE_FLOAT) c.real = sqlite3_column_double(st, i);
        if (c.type == SQLITE_TEXT || c.type == SQLITE_BLOB) {
          const void* bytes = sqlite3_column_blob(st, i);
          c.bytes.assign(static_cast<const char*>(bytes), static_cast<std::size_t>(sqlite3_column_bytes(st, i)));
        }
        out->push_back(std::move(c));
      }
    }
    sqlite3_finalize(st);
    return out;
  }

  static bool same(const Cell& a, const Cell& b) {
    return a.type == b.type && a.integer == b.integer && a.real == b.real && a.bytes == b.bytes;
  }

  std::vector<Planned> writes_of(sqlite3* db) {
    std::vector<Planned> out;
    for (const Change& c : changed_) {
      if (c.op == 0) continue;
      const Table& t = table(db, c.table);
      const auto key = std::make_pair(c.table, c.rowid);
      auto now = row_now(db, c.table, c.rowid);
      Planned p;
      p.write.rowid = c.rowid;
      if (!now) {
        must(c.op == SQLITE_DELETE, "a row gone");
        p.sql = "DELETE FROM " + c.table + " WHERE rowid=?1";
        last_.erase(key);
      } else if (const auto before = last_.find(key); before == last_.end()) {
        std::string columns = "rowid";
        std::string places = "?1";
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
          columns += "," + t.columns[i];
          places += ",?" + std::to_string(i + 2);
        }
        p.sql = "INSERT INTO " + c.table + "(" + columns + ") VALUES(" + places + ")";
        p.rowid_first = true;
        p.write.cells = *now;
      } else {
        std::string set;
        for (std::size_t i = 0; i < t.columns.size(); ++i) {
          if (same(before->second[i], (*now)[i])) continue;
          set += (set.empty() ? "" : ",") + t.columns[i] + "=?" + std::to_string(p.write.cells.size() + 1);
          p.write.cells.push_back((*now)[i]);
        }
        if (set.empty()) continue;
        p.sql = "UPDATE " + c.table + " SET " + set + " WHERE rowid=?" + std::to_string(p.write.cells.size() + 1);
      }
      if (now) last_[key] = std::move(*now);
      statements_.emplace(p.sql, nullptr);
      out.push_back(std::move(p));
    }
    return out;
  }

  struct Change {
    int op;
    std::string table;
    sqlite3_int64 rowid;
  };
  std::vector<Change> changed_;
  std::map<std::string, Table> tables_;
  std::map<std::pair<std::string, sqlite3_int64>, std::vector<Cell>> last_;
  std::map<std::string, sqlite3_stmt*> statements_;
  std::map<sqlite3_int64, std::vector<Planned>> per_item_;
};

// The ledger's rows, learnt once per program from a model run of its own.
LedgerRows& ledger_rows() {
  static LedgerRows* rows = [] {
    Run model;
    auto* made = new LedgerRows(model);
    return made;
  }();
  return *rows;
}

// The floor's timed work, a function of its own so that callgrind can count it alone
// (--toggle-collect=*post_each_body*). With `rows`, each answer's ledger rows are written beside
// its mark.
[[gnu::noinline]] void post_each_body(Run& run, const velto::http::Client& client, const std::string& url,
                                      const velto::http::HeaderList& headers, const std::vector<Sent>& sent,
                                      std::size_t mark, const LedgerRows* rows) {
  std::vector<const Sent*> answered;
  for (std::size_t i = 0; i < sent.size(); ++i) {
    auto r = client.send({.method = "POST", .url = url, .headers = headers, .body = sent[i].body});
    must(r && r->status == 200, "POST");
    if (mark == 0) continue;
    answered.push_back(&sent[i]);
    if (answered.size() < mark && i + 1 < sent.size()) continue;
    auto locked = run.core->store().store_lock();
    auto& conn = locked.conn();
    must(conn.execute("BEGIN IMMEDIATE").has_value(), "begin");
    for (const Sent* s : answered) {
      must(conn.execute("UPDATE outbox SET status='acked', synced_at=?1 WHERE seq=?2",
                        locked.clock().now_unix_millis(), s->item.seq)
               .has_value(),
           "mark");
      if (rows != nullptr) rows->write(s->item.seq);
    }
    must(conn.execute("COMMIT").has_value(), "commit");
    answered.clear();
  }
}

// Each POST, and one commit of the acknowledgements after each `mark` answers (none with 0), with
// the answers' ledger rows when `with_rows`.
void post_loop(benchmark::State& state, std::size_t mark, bool with_rows = false) {
  LedgerRows* rows = with_rows ? &ledger_rows() : nullptr;
  for (auto _ : state) {
    state.PauseTiming();
    auto run = std::make_unique<Run>();
    const auto sent = bodies(*run);
    velto::http::Client client;
    const std::string url = run->cloud.base_url() + "/sync/replay";
    // The headers the drain's requests carry: the terminal's identity, the token, the body's type.
    velto::http::HeaderList headers = run->core->net().http_client()->identity_headers();
    headers.emplace_back("Authorization", "Bearer tok");
    headers.emplace_back("Content-Type", "application/json");
    if (rows != nullptr) rows->prepare_on(run->core->store().store_lock().conn().raw());
    state.ResumeTiming();
    post_each_body(*run, client, url, headers, sent, mark, rows);
    state.PauseTiming();
    if (rows != nullptr) rows->release();
    run.reset();
    state.ResumeTiming();
  }
  state.counters["per_item_us"] = benchmark::Counter(static_cast<double>(state.iterations()) * kTills * kPerTill,
                                                     benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  if (rows != nullptr) state.counters["ledger_rows"] = static_cast<double>(rows->rows());
}

void BM_post_and_mark_floor(benchmark::State& state) { post_loop(state, 1); }
BENCHMARK(BM_post_and_mark_floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_post_and_mark_batched_floor(benchmark::State& state) { post_loop(state, 32); }
BENCHMARK(BM_post_and_mark_batched_floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_post_rows_and_mark_batched_floor(benchmark::State& state) { post_loop(state, 32, true); }
BENCHMARK(BM_post_rows_and_mark_batched_floor)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

void BM_post_loop(benchmark::State& state) { post_loop(state, 0); }
BENCHMARK(BM_post_loop)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(1);

// A pass with nothing due over `acked` acknowledged items (acknowledged now: none is purged).
void BM_empty_drain(benchmark::State& state) {
  const int acked = static_cast<int>(state.range(0));
  velto::testing::FakeCloud cloud;
  auto core = velto::bench::open_signed_in_core("empty-" + std::to_string(acked) + ".db", cloud.base_url());
  velto::bench::seed_outbox(core->store(), acked, 0, velto::SystemClock::instance().now_unix_millis(),
                            [](int i, bool, velto::store::NewOutboxEntry& e) {
                              e.op_type = "cash_movement";
                              e.payload = "{}";
                              e.till_id = "T" + std::to_string(i % 40);
                              e.user_id = "U1";
                            });
  for (auto _ : state) {
    must(velto::flush_outbox(*core).has_value(), "flush");
  }
  must(cloud.requests().empty(), "nothing sent");
  core.reset();
}
BENCHMARK(BM_empty_drain)->ArgName("acked")->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

// `pending` sales of one till, queued in one transaction, on a core whose service refuses.
std::shared_ptr<velto::Core> refusing_core(const char* name, int pending) {
  auto core = velto::bench::open_signed_in_core(std::string(name) + "-" + std::to_string(pending) + ".db",
                                                "http://127.0.0.1:1");
  velto::bench::seed_outbox(core->store(), pending, pending, 0, [](int i, bool, velto::store::NewOutboxEntry& e) {
    e.op_type = "create_order";
    // A sale's idempotency key is a UUID: one with the sale's number in its last group.
    char key[37];
    std::snprintf(key, sizeof key, "00000000-0000-4000-8000-%012d", i);
    e.payload = R"({"request":{"branch_id":"11111111-1111-4111-8111-111111111111","idempotency_key":")" +
                std::string(key) + R"(","items":[],"payment_method":"cash","till_id":"55555555-5555-4555-8555-555555555555"}})";
    e.till_id = "T1";
    e.user_id = "U1";
  });
  return core;
}

void make_all_due(velto::Core& core) {
  auto locked = core.store().store_lock();
  must(locked.conn().execute("UPDATE outbox SET next_attempt_at=0 WHERE status='pending' AND next_attempt_at>0")
           .has_value(),
       "due again");
}

void BM_refused_pass(benchmark::State& state) {
  const int pending = static_cast<int>(state.range(0));
  auto core = refusing_core("refused", pending);
  must(velto::flush_outbox(*core).has_value(), "first pass");  // the hourly housekeeping, untimed
  for (auto _ : state) {
    state.PauseTiming();
    make_all_due(*core);
    state.ResumeTiming();
    must(velto::flush_outbox(*core).has_value(), "flush");
  }
  must(velto::store::outbox_pending_count(core->store()).value() == static_cast<std::uint32_t>(pending), "kept");
  core.reset();
}
BENCHMARK(BM_refused_pass)->ArgName("pending")->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

void BM_waiting_pass(benchmark::State& state) {
  const int pending = static_cast<int>(state.range(0));
  auto core = refusing_core("waiting", pending);
  must(velto::flush_outbox(*core).has_value(), "first pass");  // the first sale deferred
  for (auto _ : state) must(velto::flush_outbox(*core).has_value(), "flush");
  core.reset();
}
BENCHMARK(BM_waiting_pass)->ArgName("pending")->Arg(100)->Arg(10000)->Unit(benchmark::kMicrosecond);

}  // namespace
