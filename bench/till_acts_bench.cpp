// The till's local commands beside their bare ledger writes:
// - opening a till (till_ops::open_till, offline: the pointer, the elsewhere decision, the records,
//   the transaction that checks again) beside ledger_append_local_till and the pointer write in one
//   bare transaction: at most 2x;
// - closing the current till of 500 sales (till_ops::close_till with the close figures) beside
//   till_close_figures and ledger_record_close_till alone, in ledgers of 1,000 and 100,000 sales
//   (copies of the seeded stores, so the shared files are never written): at most 1.5x, and flat.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "base/json/json.h"
#include "base/time/clock.h"
#include "base/uuid.h"
#include "bench/ledger_seed.h"
#include "core/cart/cart_lock.h"
#include "core/ledger/local.h"
#include "core/ledger/rows.h"
#include "core/ledger/till_close.h"
#include "core/ledger/writer.h"
#include "core/ledger_ops/close_figures.h"
#include "core/schema/migrate.h"
#include "core/session/session.h"
#include "core/store/kv.h"
#include "core/store/store_tx.h"
#include "core/till/current_till.h"
#include "core/till_ops/close_till.h"

namespace {

using velto::bench::LedgerShape;
using velto::bench::must;

const std::string kTeller = "bench-teller";

// The process id in the directory name keeps two runs at the same time off each other's files.
// Creating a directory that is already there is no error, so each call can do it.
std::filesystem::path scratch(const std::string& name) {
  const auto dir = std::filesystem::temp_directory_path() / ("velto-till-acts-" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  return dir / name;
}

// The slot is filled once, by the initializer of `signed_in` on the first call; later calls hand
// back the same slot. Its user id is the one stored under till:active_user and used for the till
// pointer key, and the three must stay the same teller.
velto::session::SessionSlot& teller_session() {
  static velto::session::SessionSlot slot;
  static const bool signed_in = [] {
    velto::session::SessionState state;
    state.snapshot.user_id = kTeller;
    state.snapshot.display_name = "Bench";
    state.snapshot.role = "teller";
    state.snapshot.branch_id = "B1";
    slot.set(state);
    return true;
  }();
  (void)signed_in;
  return slot;
}

// Reads the clock once and uses that moment for both times, so the skew here is zero. The
// benchmarks call this before their loops, so every pass of a run acts at the same moment and the
// clock read is not timed here.
velto::till_ops::TillActEnv act_env(velto::store::Store& store) {
  const velto::DateTime now = velto::DateTime::from_unix_millis(velto::SystemClock::instance().now_unix_millis());
  return velto::till_ops::TillActEnv{.store = store,
                                     .session = teller_session(),
                                     .lan_device_id = "bench-device",
                                     .now_with_skew = now,
                                     .now_utc = now};
}

// Deletes what an earlier call left under this name, so the store starts without old tills;
// removing a file that does not exist is no error. Call it only while no store is open on that
// path.
std::shared_ptr<velto::store::Store> fresh_store(const std::string& name) {
  const auto path = scratch(name);
  std::filesystem::remove(path);
  auto opened = velto::schema::open_store(path.string(), velto::SystemClock::instance());
  must(opened.has_value(), "open");
  must((*opened)->kv_set("till:active_user", kTeller).has_value(), "active user");
  return std::move(*opened);
}

void BM_open_till(benchmark::State& state) {
  auto store = fresh_store("open.db");
  const auto env = act_env(*store);
  for (auto _ : state) {
    state.PauseTiming();
    // Without this the pointer left by the previous pass would still name an open till. Only the
    // pointer goes, outside the timing; the tills opened by earlier passes are not deleted here.
    must(store->kv_delete(velto::till::device_till_key(kTeller)).has_value(), "pointer");
    state.ResumeTiming();
    auto opened = velto::till_ops::open_till(env, 5000, std::nullopt);
    // Checks that the pass really opened a till: an answer of already_open would be timing a
    // different path.
    must(opened.has_value() && !opened->already_open, "open_till");
  }
}
BENCHMARK(BM_open_till)->Unit(benchmark::kMicrosecond);

// The floor for BM_open_till. Making the id, filling the outbox entry and turning the record into
// JSON are inside the timed part, since an opening has to produce these as well.
void BM_open_till_bare_transaction(benchmark::State& state) {
  auto store = fresh_store("bare.db");
  for (auto _ : state) {
    // One new id per pass serves as outbox id, idempotency key, till id and entity id, so passes
    // do not collide on any of them.
    const std::string id = velto::Uuid::v4().to_string();
    velto::store::NewOutboxEntry item;
    item.id = id;
    item.op_type = "open_till";
    item.idempotency_key = id;
    item.payload = R"({"branch_id":"B1","request":{"opening_cash":5000}})";
    item.event_at = "2024-07-15T08:00:00+00:00";
    item.till_id = id;
    item.entity_type = "till";
    item.entity_id = id;
    velto::api::TillRecord record;
    record.id = id;
    record.branch_id = "B1";
    record.teller_id = kTeller;
    record.opening_cash = 5000;
    record.opened_at = item.event_at;
    const velto::json::Value value = velto::json::to_value(record);
    // Both writes share one transaction, and the callback returns the first error it meets, so the
    // pointer is not written when the ledger append fails.
    auto done = velto::store::write_in_store_tx(
        *store, [&](const velto::store::StoreLock& locked, std::vector<std::string>& views) -> velto::Result<void> {
          const velto::ledger::LedgerConn db{locked.conn(), locked.clock()};
          if (auto r = velto::ledger::ledger_append_local_till(db, item, value); !r) return velto::fail(std::move(r.error()));
          // The key is the same in every pass while the value is the new till's id, so this loop
          // replaces the pointer and needs no untimed delete.
          if (auto r = velto::store::kv_set_on(locked.conn(), velto::till::device_till_key(kTeller), id,
                                               velto::store::utc_stamp(locked.clock()));
              !r)
            return r;
          views.push_back("tills");
          return {};
        });
    must(done.has_value(), "bare");
  }
}
BENCHMARK(BM_open_till_bare_transaction)->Unit(benchmark::kMicrosecond);

// A copy of the seeded store with its current till held by the bench teller, and that till's row
// as seeded (put back before every close).
struct CloseStore {
  std::shared_ptr<velto::store::Store> store;
  std::string till;
  velto::json::Value row;
};

// Makes the copy on the first call for a ledger size and returns the same one afterwards, so both
// close benchmarks work on one store per size. The key is the order count alone, which is enough
// because every caller asks for 500 till sales; a second till size would need it in the key and in
// the file name.
CloseStore& close_store(const LedgerShape& shape) {
  static std::map<int, CloseStore> open;
  // operator[] adds an empty entry for a new size, and the null store marks it as not yet filled.
  // References into a std::map stay valid when other sizes are added.
  CloseStore& s = open[shape.orders];
  if (!s.store) {
    const auto path = scratch("close-" + std::to_string(shape.orders) + ".db");
    // The copy is complete before the store is opened on it, and overwriting replaces a file
    // already at that path.
    std::filesystem::copy_file(velto::bench::ledger_store(shape), path, std::filesystem::copy_options::overwrite_existing);
    auto opened = velto::schema::open_store(path.string(), velto::SystemClock::instance());
    must(opened.has_value(), "open copy");
    s.store = std::move(*opened);
    s.till = velto::bench::current_till(shape);
    must(s.store->kv_set("till:active_user", kTeller).has_value(), "active user");
    // Points the teller's device at the seeded till, which makes it the one that close_till and
    // the figures work on.
    must(s.store->kv_set(velto::till::device_till_key(kTeller), s.till).has_value(), "pointer");
    auto locked = s.store->store_lock();
    auto row = velto::ledger::ledger_get(velto::ledger::LedgerConn{locked.conn(), locked.clock()}, velto::ledger::kTill, s.till);
    // The first test is for a failed read, the second for a till that is not in the ledger.
    must(row && *row, "till row");
    // Kept before any close has touched the copy; reopen writes exactly this value back.
    s.row = (*row)->raw;
  }
  return s;
}

// The till open again, as seeded, and its close item gone.
void reopen(CloseStore& s) {
  auto done = velto::store::write_in_store_tx(
      *s.store, [&](const velto::store::StoreLock& locked, std::vector<std::string>&) -> velto::Result<void> {
        // Both benchmarks close the same till again and again, and the baseline reuses one fixed
        // outbox id, so the item of the last close has to go before the next. On the first pass
        // there may be nothing to delete, which is fine.
        if (auto r = locked.conn().exec("DELETE FROM outbox WHERE op_type='close_till'"); !r)
          return velto::fail(velto::VeltoError::internal("db"));
        const velto::ledger::LedgerConn db{locked.conn(), locked.clock()};
        if (auto r = velto::ledger::ledger_upsert(db, velto::ledger::kTill, s.till, s.row,
                                                  velto::ledger::LedgerWriteOrigin::Local());
            !r)
          return velto::fail(std::move(r.error()));
        return {};
      });
  must(done.has_value(), "reopen");
}

// The session and the fills are static, so they outlive the context that is handed back. The
// session is never filled, so the figures are asked for with nobody signed in.
velto::ledger_ops::CloseFiguresContext figures_context(velto::store::Store& store) {
  static const velto::session::SessionSlot signed_out;
  static velto::ledger_ops::TillFills fills;
  return velto::ledger_ops::CloseFiguresContext{.store = store,
                                                .ask = {.session = signed_out, .fills = fills, .start = {}},
                                                .label = [](std::string_view code) { return std::string(code); },
                                                .lan_device_id = "bench-device"};
}

// The argument is the size of the ledger; the till keeps 500 sales, so a difference between the
// two sizes comes from the ledger and not from the till.
void BM_close_till(benchmark::State& state) {
  CloseStore& s = close_store(LedgerShape{static_cast<int>(state.range(0)), 500});
  velto::cart::CartLock cart;
  const auto env = act_env(*s.store);
  const auto context = figures_context(*s.store);
  const velto::till_ops::CloseEnv close{.cart = cart,
                                        .locale = "en",
                                        .ask = context.ask,
                                        .label = [](std::string_view code) { return std::string(code); }};
  for (auto _ : state) {
    state.PauseTiming();
    // Every pass needs an open till. Putting it back is a transaction of its own and stays outside
    // the timing.
    reopen(s);
    state.ResumeTiming();
    auto closed = velto::till_ops::close_till(env, close, velto::till_ops::CloseTillInput{100, {}, {}, true});
    must(closed.has_value(), "close_till");
    // Working out the outcome is timed along with the close, and DoNotOptimize keeps the compiler
    // from dropping it.
    benchmark::DoNotOptimize(velto::till_ops::close_outcome(env, close, *closed));
  }
}
// The sizes match those of BM_close_figures_and_ledger_close, so each run has its counterpart on
// the same store copy.
BENCHMARK(BM_close_till)->ArgName("orders")->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

// The floor for BM_close_till: the figures are computed and checked, but not passed on to the
// ledger write, so this is the cost of the two parts one after the other.
void BM_close_figures_and_ledger_close(benchmark::State& state) {
  CloseStore& s = close_store(LedgerShape{static_cast<int>(state.range(0)), 500});
  const auto context = figures_context(*s.store);
  for (auto _ : state) {
    state.PauseTiming();
    reopen(s);
    state.ResumeTiming();
    auto figures = velto::ledger_ops::till_close_figures(context);
    must(figures.has_value(), "figures");
    velto::store::NewOutboxEntry item;
    // Derived from the till, so it is the same in every pass; it can be used again only because
    // reopen deletes the earlier item.
    item.id = s.till + ":close";
    item.op_type = "close_till";
    item.idempotency_key = item.id;
    item.payload = R"({"till_id":")" + s.till + R"(","request":{"closing_cash_declared":100}})";
    item.event_at = "2024-07-15T20:00:00+00:00";
    item.till_id = s.till;
    item.entity_type = "till";
    item.entity_id = s.till;
    auto done = velto::store::write_in_store_tx(
        *s.store, [&](const velto::store::StoreLock& locked, std::vector<std::string>& views) -> velto::Result<void> {
          const velto::ledger::LedgerConn db{locked.conn(), locked.clock()};
          // The time and the 100 repeat what the item carries in event_at and in its payload, so
          // change them together.
          if (auto r = velto::ledger::ledger_record_close_till(db, item, item.event_at, 100); !r)
            return velto::fail(std::move(r.error()));
          views.push_back("tills");
          return {};
        });
    must(done.has_value(), "ledger close");
  }
}
BENCHMARK(BM_close_figures_and_ledger_close)->ArgName("orders")->Arg(1'000)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace
