// Ledger stores for the benchmarks: store files of N sales keyed by random UUIDs, as the server and
// this terminal name them, grouped in tills of a given size. Each file is made once and kept in the
// benchmarks' data folder: $VELTO_BENCH_DATA when set (scripts/bench points it into the build
// folder, so the million-sale file is made once per build folder and never committed), else a
// temporary folder of the run. A benchmark that adds rows tags them with the branch kBenchBranch
// and removes them again (remove_bench_rows), so a kept file keeps its size from run to run.
//
// Every sale carries a ledger record of about 1 KB (the keys a local sale's record has), two
// payment legs (cash and card); every tenth sale has a refund, every 97th is voided. Each till has
// till_sales / 50 cash movements. All tills are closed and delivered by the feed except the last,
// the current till: it is open, half of its sales are local and not yet accepted, and the first 20
// of those wait in the outbox.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

#include "base/sqlite/connection.h"
#include "base/sqlite/transaction.h"
#include "base/time/clock.h"
#include "base/uuid.h"
#include "core/schema/migrate.h"
#include "testing/temp_dir.h"

namespace velto::bench {

inline void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench setup failed: %s\n", what);
    std::abort();
  }
}

inline const std::filesystem::path& data_dir() {
  static const std::filesystem::path dir = [] {
    if (const char* d = std::getenv("VELTO_BENCH_DATA"); d != nullptr && *d != '\0') {
      std::error_code ec;
      std::filesystem::create_directories(d, ec);
      must(!ec, "bench data folder");
      return std::filesystem::path(d);
    }
    static testing::TempDir tmp;
    return tmp.path();
  }();
  return dir;
}

// The branch of the rows a benchmark adds; the seeded rows are in branch "B1".
inline constexpr const char* kBenchBranch = "B9";

struct LedgerShape {
  int orders = 0;        // sales in the whole ledger
  int till_sales = 500;  // sales per till

  int tills() const { return (orders + till_sales - 1) / till_sales; }
};

inline std::string till_id(int index) {
  return Uuid::v5(Uuid{}, "velto-bench-till-" + std::to_string(index)).to_string();
}

// The open till of the shape: the last one.
inline std::string current_till(const LedgerShape& shape) { return till_id(shape.tills() - 1); }

// A local sale's ledger record (the keys project_local_order writes), about 1 KB.
inline std::string sale_record(const std::string& key, const std::string& id, const std::string& till,
                               const char* branch, int number, bool voided) {
  const std::string n = std::to_string(number);
  const std::string minute = std::to_string(10 + number % 50);
  const bool tip = number % 3 == 0;
  return R"({"id":")" + id + R"(","idempotency_key":")" + key + R"(","branch_id":")" + branch + R"(","till_id":")" +
         till + R"(","shift_id":")" + till + R"(","teller_id":"6f1c2a7e-3d4b-4c8e-9a0f-1b2c3d4e5f60",)"
         R"("teller_name":"Mona Adel","order_number":)" + n + R"(,"device_code":"A3F","display_number":"A3F-)" + n +
         R"(","verification":null,"order_ref":"CAI-240715-A3F-)" + n + R"(","status":")" +
         (voided ? "voided" : "completed") +
         R"(","order_type":"takeaway","service_mode":"takeaway","subtotal":4500,"discount_type":null,)"
         R"("discount_amount":0,"discount_id":null,"discount_kind":null,"discount_percent_bps":null,)"
         R"("discount_applied_by":null,"discount_approval_id":null,"tax_amount":630,"tax_rate_applied":0.14,)"
         R"("tax_inclusive":false,"service_charge_amount":250,"service_charge_rate_applied":0.05,)"
         R"("service_charge_waived_amount":0,"service_charge_waived_by":null,"delivery_fee":0,)"
         R"("total_amount":5380,"amount_tendered":null,"change_given":null,"tip_amount":)" + (tip ? "200" : "0") +
         R"(,"tip_payment_method":null,"tip_is_cash":)" + (tip ? "true" : "null") +
         R"(,"payment_method":"split","payment_legs":[{"method":"cash","amount":2380,"is_cash":true},)"
         R"({"method":"card","amount":3000,"is_cash":false}],"customer_name":null,"customer_id":null,)"
         R"("notes":null,"price_flagged":false,"created_at":"2024-07-15T12:)" + minute + R"(:00+03:00",)"
         R"("timezone":"Africa/Cairo","items":[],"local_items":[{"menu_item_id":)"
         R"("0b7e3c1d-2f4a-4b6c-8d9e-0a1b2c3d4e5f","name":"Chicken shawarma wrap","quantity":2,)"
         R"("unit_price":2250,"addons":[{"name":"Garlic sauce","price":0}],"notes":null}]})";
}

namespace detail {

inline void seed_ledger(const std::string& path, const LedgerShape& shape) {
  {
    // The schema, exactly as the product makes it.
    auto store = schema::open_store(path, SystemClock::instance());
    must(store.has_value(), "open");
  }
  auto c = sqlite::Connection::open(path, sqlite::OpenMode::read_write);
  must(c.has_value(), "seed connection");
  // Set-up only: a large cache and no syncs make the million-sale file in a minute or so.
  must(c->exec("PRAGMA cache_size=-1048576; PRAGMA synchronous=OFF; PRAGMA foreign_keys=ON").has_value(), "pragmas");
  must(c->execute("INSERT INTO kv(k, v, updated_at) VALUES('store:auto_vacuum_migrated', '1', 'x')").has_value(), "kv");

  constexpr const char* kTill =
      "INSERT INTO ledger_tills(id, branch_id, teller_id, status, opening_cash, opened_at, closed_at, raw, srv_seq,"
      " origin, acked, complete, local_updated_at) VALUES(?1,'B1','U1',?2,50000,'2024-07-15T08:00:00Z',?3,?4,?5,"
      "'server',1,1,0)";
  constexpr const char* kOrder =
      "INSERT INTO ledger_orders(okey, server_id, order_ref, branch_id, till_id, status, payment_method, total_amount,"
      " tip_amount, tip_is_cash, created_at, order_number, device_code, raw, srv_seq, origin, acked, local_updated_at)"
      " VALUES(?1,?2,?3,'B1',?4,?5,'split',5380,?6,?7,?8,?9,'A3F',?10,?11,?12,?13,0)";
  constexpr const char* kLeg = "INSERT INTO ledger_payments(okey, idx, method, amount, is_cash) VALUES(?1,?2,?3,?4,?5)";
  constexpr const char* kRefund =
      "INSERT INTO ledger_refunds(rkey, server_id, order_id, till_id, amount, method, is_cash, issued_at, raw,"
      " srv_seq, origin, acked, local_updated_at) VALUES(?1,?2,?3,?4,1710,'cash',1,'2024-07-15T13:00:00+03:00',?5,"
      "?6,'server',1,0)";
  constexpr const char* kCash =
      "INSERT INTO ledger_cash(ckey, server_id, till_id, amount, kind, created_at, raw, srv_seq, origin, acked,"
      " local_updated_at) VALUES(?1,?1,?2,?3,?4,'2024-07-15T10:30:00Z',?5,?6,'server',1,0)";
  constexpr const char* kOutbox =
      "INSERT INTO outbox(id, op_type, idempotency_key, payload, event_at, enqueued_at, till_id, entity_type,"
      " entity_id) VALUES(?1,'create_order',?1,'{}','2024-07-15T12:00:00Z','2024-07-15T12:00:00Z',?2,'order',?3)";

  std::int64_t seq = 0;
  int queued = 0;
  const int tills = shape.tills();
  for (int t = 0; t < tills; ++t) {
    auto tx = sqlite::Transaction::begin(*c);
    must(tx.has_value(), "begin");
    const std::string till = till_id(t);
    const bool current = t == tills - 1;
    const char* status = current ? "open" : "closed";
    must(c->execute(kTill, till, status, current ? std::optional<std::string>() : "2024-07-15T23:00:00Z",
                    R"({"id":")" + till + R"(","branch_id":"B1","status":")" + status +
                        R"(","opening_cash":50000,"opened_at":"2024-07-15T08:00:00Z"})",
                    ++seq)
             .has_value(),
         "till");
    const int first = t * shape.till_sales;
    const int last = std::min(shape.orders, first + shape.till_sales);
    for (int i = first; i < last; ++i) {
      const std::string okey = Uuid::v4().to_string();
      const bool local = current && i % 2 == 0;
      const std::optional<std::string> server_id =
          local ? std::optional<std::string>() : std::optional<std::string>(Uuid::v4().to_string());
      const bool voided = i % 97 == 0;
      const bool tip = i % 3 == 0;
      must(c->execute(kOrder, okey, server_id, "CAI-240715-A3F-" + std::to_string(i), till,
                      voided ? "voided" : "completed", std::int64_t{tip ? 200 : 0},
                      tip ? std::optional<std::int64_t>(1) : std::nullopt,
                      "2024-07-15T12:" + std::to_string(10 + i % 50) + ":00+03:00", std::int64_t{i},
                      sale_record(okey, server_id.value_or(okey), till, "B1", i, voided),
                      local ? std::int64_t{0} : ++seq, local ? "local" : "server", std::int64_t{local ? 0 : 1})
               .has_value(),
           "order");
      must(c->execute(kLeg, okey, std::int64_t{0}, "cash", std::int64_t{2380}, std::int64_t{1}).has_value(), "leg");
      must(c->execute(kLeg, okey, std::int64_t{1}, "card", std::int64_t{3000}, std::int64_t{0}).has_value(), "leg");
      if (i % 10 == 5) {
        const std::string rkey = Uuid::v4().to_string();
        must(c->execute(kRefund, rkey, Uuid::v4().to_string(), server_id.value_or(okey), till,
                        R"({"client_ref":")" + rkey + R"(","order_id":")" + server_id.value_or(okey) +
                            R"(","till_id":")" + till +
                            R"(","amount":1710,"method":"cash","is_cash":true,"issued_at":"2024-07-15T13:00:00+03:00",)"
                            R"("reason":"Cold food","lines":[]})",
                        ++seq)
                 .has_value(),
             "refund");
      }
      if (local && queued < 20) {
        ++queued;
        must(c->execute(kOutbox, Uuid::v4().to_string(), till, okey).has_value(), "outbox");
      }
    }
    for (int m = 0; m < std::max(1, shape.till_sales / 50); ++m) {
      const std::string ckey = Uuid::v4().to_string();
      const char* kind = m % 4 == 3 ? "safe_drop" : m % 2 ? "pay_out" : "pay_in";
      must(c->execute(kCash, ckey, till, std::int64_t{m % 2 ? -500 : 700}, kind,
                      R"({"client_ref":")" + ckey + R"(","till_id":")" + till + R"(","kind":")" + kind +
                          R"(","amount":)" + (m % 2 ? "-500" : "700") +
                          R"(,"created_at":"2024-07-15T10:30:00Z","note":"Change for the float","moved_by_name":"Mona"})",
                      ++seq)
               .has_value(),
           "cash");
    }
    must(tx->commit().has_value(), "commit");
  }
  must(c->exec("PRAGMA wal_checkpoint(TRUNCATE)").has_value(), "checkpoint");
}

}  // namespace detail

// The path of a store of `shape`, made on first use (see the file comment).
inline std::string ledger_store(const LedgerShape& shape) {
  const std::filesystem::path path = data_dir() / ("ledger-" + std::to_string(shape.orders) + "-" +
                                                   std::to_string(shape.till_sales) + ".db");
  if (!std::filesystem::exists(path)) {
    // Made under a temporary name, so an interrupted run leaves no half-made file behind.
    const std::filesystem::path part = path.string() + ".part";
    for (const char* suffix : {"", "-wal", "-shm"}) std::filesystem::remove(part.string() + suffix);
    std::fprintf(stderr, "making %s (once)\n", path.c_str());
    detail::seed_ledger(part.string(), shape);
    std::filesystem::rename(part, path);
  }
  return path.string();
}

// Removes the rows a benchmark added to a kept store (their payment legs go with them).
inline void remove_bench_rows(sqlite::Connection& conn) {
  must(conn.execute("DELETE FROM ledger_orders WHERE branch_id=?1", kBenchBranch).has_value(), "clean up");
}

}  // namespace velto::bench
