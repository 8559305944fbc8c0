// The pull's page work (decode the reply, apply it in its transaction: mirror rows through
// upsert_sync_row, ledger orders through the ledger's feed application) on UUID-keyed rows.
// - pull_rows: 100,000 pulled rows in 200 pages of 500 into a fresh store, of one row kind:
//   mirror (customers of about 200 bytes), ledger (sales with their 3.3 KB record, ledger_seed.h)
//   or a half-and-half mix. Baseline: bare_inserts, the same rows inserted in transactions of 500
//   by prepared statements (the mirror row; the sale's row and its two payment legs), nothing
//   decoded. Goal: at most 2x per kind. decode_pages times the decoding of the same bodies alone,
//   shown beside them.
// - ledger_page: one page of 500 new sales applied on ledgers of 1,000 and 100,000 sales
//   (removed again between iterations). Goal: flat, the 100,000 ledger within 1.5x of the 1,000.
//   ledger_page_bare inserts the same sales bare on the same ledgers, shown beside it.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "base/uuid.h"
#include "bench/bench_store.h"
#include "bench/ledger_seed.h"
#include "core/sync/pull_apply.h"
#include "core/sync/pull_page.h"
#include "core/sync/pull_reply.h"

namespace {

using velto::bench::must;

constexpr int kRows = 100'000;
constexpr int kPageRows = 500;
enum Kind { mirror = 0, ledger = 1, mix = 2 };

struct Row {
  bool sale = false;
  std::string id, key, record;
  int number = 0;
};

// The rows [first, first + kPageRows) of a kind, with fresh UUIDs: made page by page, outside the
// timed part, so a run never holds more than one page.
std::vector<Row> page_rows(int kind, int first, const char* branch, const std::string& till) {
  std::vector<Row> rows;
  for (int i = first; i < first + kPageRows; ++i) {
    Row r;
    r.sale = kind == ledger || (kind == mix && i % 2 == 1);
    r.number = i;
    r.id = velto::Uuid::v4().to_string();
    if (r.sale) {
      r.key = velto::Uuid::v4().to_string();
      r.record = velto::bench::sale_record({.id = r.id, .key = r.key, .branch = branch, .till = till, .number = i});
    } else {
      r.record = R"({"id":")" + r.id + R"(","name":"Guest )" + std::to_string(i) +
                 R"(","phone":"+20100)" + std::to_string(1'000'000 + i) +
                 R"(","email":null,"loyalty_points":120,"notes":"Window seat","created_at":"2024-07-15T09:00:00Z"})";
    }
    rows.push_back(std::move(r));
  }
  return rows;
}

// One incremental page body of `rows`, feed sequences from `first_seq` + 1.
std::string page_body(const std::vector<Row>& rows, std::int64_t first_seq) {
  std::int64_t seq = first_seq;
  std::string body = R"({"full":false,"has_more":true,"server_time":"2024-07-15T12:00:00Z","next":)" +
                     std::to_string(seq + static_cast<std::int64_t>(rows.size())) + R"(,"changes":[)";
  for (std::size_t i = 0; i < rows.size(); ++i) {
    const Row& r = rows[i];
    if (i != 0) body += ',';
    body += R"({"type":")" + std::string(r.sale ? "order" : "customer") + R"(","id":")" + r.id + R"(","seq":)" +
            std::to_string(++seq) + R"(,"op":"upsert","data":)" + r.record + "}";
  }
  return body + "]}";
}

// Apart, so that an instruction count can take the page's work alone (the bodies are made between
// pages with the timer paused, which callgrind does not see).
[[gnu::noinline]] void apply_page(velto::store::Store& store, const std::string& body, std::string_view branch) {
  const velto::sync::OpenEntitySet held;
  auto page = velto::sync::decode_pull_response(body);
  must(page.has_value(), "decode");
  auto n = velto::sync::apply_pull_page_tx(
      store, [&](const velto::store::StoreLock& locked, std::int64_t now_ms, std::vector<std::string>& views) {
        return velto::sync::apply_pull_page(locked, now_ms, velto::sync::PageApply{branch, *page, held}, views);
      });
  must(n && *n == static_cast<std::uint32_t>(page->page.changes->size()), "apply");
}

std::shared_ptr<velto::store::Store> fresh_store(int round) {
  const std::string path = velto::bench::bench_file("pulled-" + std::to_string(round) + ".db");
  for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(path + suffix);
  return velto::bench::open_bench_store(path);
}

void BM_pull_rows(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const std::string till = velto::Uuid::v4().to_string();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto store = fresh_store(++round);
    for (int at = 0; at < kRows; at += kPageRows) {
      const std::string body = page_body(page_rows(kind, at, "B1", till), at);
      state.ResumeTiming();
      apply_page(*store, body, "B1");
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_pull_rows)->ArgName("kind")->Arg(mirror)->Arg(ledger)->Arg(mix)->Iterations(1)->Unit(benchmark::kMillisecond);

// A pulled sale inserted bare: its order row and its two payment legs, nothing looked up. Its till
// id and its time are the ones its record names, as the pull writes them: a one-letter till id
// would make the till's index smaller than the pull's, and one time for every sale would add each
// row at the end of the three indexes that order by time (the till's, the branch's, the newest),
// where the record's own times add it beside the other sales of its minute, fifty places in each;
// either would make the floor cheaper than fair.
void insert_sale_bare(velto::sqlite::Connection& c, const Row& r, std::string_view branch, std::int64_t seq,
                      std::string_view till) {
  must(c.execute("INSERT INTO ledger_orders(okey, server_id, order_ref, branch_id, till_id, status,"
                 " payment_method, total_amount, tip_amount, tip_is_cash, created_at, order_number, device_code,"
                 " raw, srv_seq, origin, acked, local_updated_at) VALUES(?1,?2,?3,?7,?8,'completed','cash',"
                 "6441,0,NULL,?9,?4,'A3F',?5,?6,'server',1,0)",
                 r.key, r.id, "CAI-240715-A3F-" + std::to_string(r.number), std::int64_t{r.number}, r.record, seq,
                 branch, till, velto::bench::sale_created_at(r.number))
           .has_value(),
       "order");
  for (int leg = 0; leg < 2; ++leg) {
    must(c.execute("INSERT INTO ledger_payments(okey, idx, method, amount, is_cash) VALUES(?1,?2,?3,?4,?5)", r.key,
                   std::int64_t{leg}, leg == 0 ? "cash" : "card", std::int64_t{3000}, std::int64_t{leg == 0})
             .has_value(),
         "leg");
  }
}

// One page of rows inserted bare in its transaction; returns the last feed sequence used.
[[gnu::noinline]] std::int64_t insert_page_bare(velto::store::Store& store, const std::vector<Row>& rows,
                                                std::int64_t seq, std::string_view till) {
  auto locked = store.store_lock();
  auto& c = locked.conn();
  auto tx = velto::sqlite::Transaction::begin(c, velto::sqlite::Transaction::Kind::deferred);
  must(tx.has_value(), "begin");
  for (const Row& r : rows) {
    ++seq;
    if (!r.sale) {
      must(c.execute("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES('customer',?1,'B1',?2,?3)", r.id,
                     seq, r.record)
               .has_value(),
           "row");
      continue;
    }
    insert_sale_bare(c, r, "B1", seq, till);
  }
  must(tx->commit().has_value(), "commit");
  return seq;
}

void BM_bare_inserts(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const std::string till = velto::Uuid::v4().to_string();
  int round = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto store = fresh_store(++round);
    std::int64_t seq = 0;
    for (int at = 0; at < kRows; at += kPageRows) {
      const std::vector<Row> rows = page_rows(kind, at, "B1", till);
      state.ResumeTiming();
      seq = insert_page_bare(*store, rows, seq, till);
      state.PauseTiming();
    }
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_bare_inserts)->ArgName("kind")->Arg(mirror)->Arg(ledger)->Arg(mix)->Iterations(1)->Unit(benchmark::kMillisecond);

// What the bare inserts leave out and the pull cannot: decoding the same page bodies (shown beside
// the two above, no goal of its own).
void BM_decode_pages(benchmark::State& state) {
  const int kind = static_cast<int>(state.range(0));
  const std::string till = velto::Uuid::v4().to_string();
  for (auto _ : state) {
    for (int at = 0; at < kRows; at += kPageRows) {
      state.PauseTiming();
      const std::string body = page_body(page_rows(kind, at, "B1", till), at);
      state.ResumeTiming();
      auto page = velto::sync::decode_pull_response(body);
      must(page.has_value() && page->page.changes && page->page.changes->size() == kPageRows, "decode");
      benchmark::DoNotOptimize(page);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_decode_pages)->ArgName("kind")->Arg(mirror)->Arg(ledger)->Arg(mix)->Iterations(1)->Unit(benchmark::kMillisecond);

// The order numbers (and so the order references) of the page's new sales: past every seeded
// sale's, as a later sale's are, so no stored sale shares a reference with one of them.
constexpr int kNewNumbers = 10'000'000;

// The kept ledger of `orders` sales, opened once for the program (a store file opens only once).
velto::store::Store& ledger_bench_store(int orders) {
  static std::map<int, std::shared_ptr<velto::store::Store>> open;
  auto& store = open[orders];
  if (!store) {
    auto opened = velto::schema::open_store(velto::bench::ledger_store({orders, 500}), velto::SystemClock::instance());
    must(opened.has_value(), "open");
    store = std::move(*opened);
  }
  return *store;
}

void BM_ledger_page(benchmark::State& state) {
  velto::store::Store* store = &ledger_bench_store(static_cast<int>(state.range(0)));
  // Far past the seeded sequences, so every page is news to the ledger.
  const std::string body =
      page_body(page_rows(ledger, kNewNumbers, velto::bench::kBenchBranch, velto::Uuid::v4().to_string()), 10'000'000);
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto locked = store->store_lock();
      velto::bench::remove_bench_rows(locked.conn());
    }
    state.ResumeTiming();
    apply_page(*store, body, velto::bench::kBenchBranch);
  }
  // The kept ledger file holds only its seeded rows again.
  auto locked = store->store_lock();
  velto::bench::remove_bench_rows(locked.conn());
  must(locked.conn().execute("DELETE FROM kv WHERE k LIKE 'sync:%' AND k LIKE '%:' || ?1", velto::bench::kBenchBranch)
           .has_value(),
       "clean up");
  must(locked.conn().execute("DELETE FROM sync_streams WHERE stream='branch:' || ?1", velto::bench::kBenchBranch)
           .has_value(),
       "clean up");
}
BENCHMARK(BM_ledger_page)->ArgName("orders")->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The floor of the flat goal: the same 500 sales inserted bare on the same ledgers (the row and its
// two payment legs by prepared statements, nothing decoded or looked up). Their keys are random
// UUIDs, so on the larger ledger each commit dirties a leaf of each key index for nearly every
// sale, where the small ledger's indexes have a few leaves in all: shown beside BM_ledger_page.
void BM_ledger_page_bare(benchmark::State& state) {
  velto::store::Store* store = &ledger_bench_store(static_cast<int>(state.range(0)));
  const std::string till = velto::Uuid::v4().to_string();
  const std::vector<Row> rows = page_rows(ledger, kNewNumbers, velto::bench::kBenchBranch, till);
  for (auto _ : state) {
    state.PauseTiming();
    {
      auto locked = store->store_lock();
      velto::bench::remove_bench_rows(locked.conn());
    }
    state.ResumeTiming();
    auto locked = store->store_lock();
    auto& c = locked.conn();
    auto tx = velto::sqlite::Transaction::begin(c, velto::sqlite::Transaction::Kind::immediate);
    must(tx.has_value(), "begin");
    std::int64_t seq = 10'000'000;
    for (const Row& r : rows) {
      insert_sale_bare(c, r, velto::bench::kBenchBranch, ++seq, till);
    }
    must(tx->commit().has_value(), "commit");
  }
  auto locked = store->store_lock();
  velto::bench::remove_bench_rows(locked.conn());
}
BENCHMARK(BM_ledger_page_bare)->ArgName("orders")->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
