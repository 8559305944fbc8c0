// Ledger stores for the benchmarks: store files of N sales keyed by random UUIDs, as the server and
// this terminal name them, grouped in tills of a given size. Each file is made once and kept in the
// benchmarks' data folder: $VELTO_BENCH_DATA when set (scripts/bench points it into the build
// folder, so the million-sale file is made once per build folder and never committed), else a
// temporary folder of the run. A benchmark that adds rows tags them with the branch kBenchBranch
// and removes them again (remove_bench_rows), so a kept file keeps its size from run to run.
//
// Every sale carries the record a charge writes (about 3.3 KB: a three-line split sale with its
// lines, legs, tax and receipt; kSaleTemplate), with its own ids, number, reference, time, status,
// tip and the split between its cash and card legs; its two payment legs are rows too. Every tenth
// sale has a refund, every 97th is voided. Each till has till_sales / 50 cash movements. All tills
// are closed and delivered by the feed except the last, the current till: it is open, half of its
// sales are local and not yet accepted, and the first 20 of those wait in the outbox.
//
// The file names carry kSeedVersion: a store made by an older seed is never reused.
#pragma once

#include <cstdio>
#include <cstring>
#include <optional>
#include <string_view>
#include <vector>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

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

// The version of what a seeded store holds, in its file name: raised whenever the seed changes.
inline constexpr const char* kSeedVersion = "v2";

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

// The record a real charge wrote for a three-line cart (a large wrap with an add-on, a drink with a
// note, fries) paid in cash and card, taken from the ledger as the charge stored it, with its
// per-sale values replaced by @name@ marks that sale_record fills. The order reference and device
// code are not this terminal's, so a benchmark's own charges never share a reference with them.
inline constexpr std::string_view kSaleTemplate =
    R"({"amount_tendered":null,"branch_id":"@branch@","change_given":null,"created_at":"2024-07-15T12:@minute@:)"
    R"(00+03:00","customer_id":null,"customer_name":null,"delivery_fee":0,"device_code":"A3F","discount_amount")"
    R"(:0,"discount_applied_by":null,"discount_approval_id":null,"discount_id":null,"discount_kind":null,"disco)"
    R"(unt_percent_bps":null,"discount_type":null,"display_number":"A3F-@number@","id":"@id@","idempotency_key")"
    R"(:"@key@","items":[],"local_items":[{"addons":[{"addon_item_id":"952d26ac-83be-5c05-a258-c053c524f0e1","q)"
    R"(uantity":1,"unit_price":200}],"menu_item_id":"981774aa-7c08-5817-b34f-8b47ede2d136","optional_field_ids")"
    R"(:[],"quantity":2,"size_label":"Large","unit_price":1500},{"addons":[],"menu_item_id":"ac0264f3-f8ad-5027)"
    R"(-b349-5e2a1f07416a","optional_field_ids":[],"quantity":1,"unit_price":900},{"addons":[],"menu_item_id":")"
    R"(94e0518c-37cf-58df-8ac0-5c56eb5efe4c","optional_field_ids":[],"quantity":3,"unit_price":450}],"local_rec)"
    R"(eipt":{"amount_tendered_minor":0,"change_minor":0,"created_at":"2024-07-15T12:@minute@:00+03:00","custom)"
    R"(er_name":null,"customer_phone":null,"deals":[],"delivery_address":null,"delivery_channel":null,"delivery)"
    R"(_fee_minor":0,"delivery_notes":null,"delivery_ref":null,"delivery_zone":null,"discount_minor":0,"display)"
    R"(_number":"A3F-@number@","is_cash":false,"is_delivery":false,"is_voided":@voided@,"lines":[{"addons":[{"n)"
    R"(ame":"Garlic sauce","price_minor":200}],"deal_minor":0,"kind":"item","line_total_minor":3400,"name":"Chi)"
    R"(cken shawarma wrap","note":null,"optionals":[],"parts":[],"qty":2,"reward_label":null,"size_label":"Larg)"
    R"(e","staff_comp_minor":0,"staff_label":null,"unit_price_minor":1500},{"addons":[],"deal_minor":0,"kind":")"
    R"(item","line_total_minor":900,"name":"Fresh lemon mint","note":"No ice","optionals":[],"parts":[],"qty":1)"
    R"(,"reward_label":null,"size_label":null,"staff_comp_minor":0,"staff_label":null,"unit_price_minor":900},{)"
    R"("addons":[],"deal_minor":0,"kind":"item","line_total_minor":1350,"name":"Spiced fries","note":null,"opti)"
    R"(onals":[],"parts":[],"qty":3,"reward_label":null,"size_label":null,"staff_comp_minor":0,"staff_label":nu)"
    R"(ll,"unit_price_minor":450}],"local_order_id":"@key@","loyalty_notice":null,"note":null,"order_number":@n)"
    R"(umber@,"order_ref":"CAI-240715-A3F-@number@","payment_hint":null,"payment_label":"cash","payments":[{"am)"
    R"(ount_minor":@cash@,"label":"cash"},{"amount_minor":@card@,"label":"card"}],"queued_offline":true,"servic)"
    R"(e_charge_minor":0,"service_charge_waived_by_name":null,"service_charge_waived_minor":0,"service_mode":"t)"
    R"(akeaway","staff_notice":null,"subtotal_minor":5650,"tax_inclusive":false,"tax_minor":791,"tax_rate":0.14)"
    R"(,"teller_name":null,"tip_minor":@tip@,"total_minor":6441},"notes":null,"order_number":@number@,"order_re)"
    R"(f":"CAI-240715-A3F-@number@","order_type":"takeaway","payment_legs":[{"amount":@cash@,"is_cash":true,"me)"
    R"(thod":"cash"},{"amount":@card@,"is_cash":false,"method":"card"}],"payment_method":"cash","price_flagged")"
    R"(:false,"service_charge_amount":0,"shift_id":"@till@","status":"@status@","subtotal":5650,"tax_amount":79)"
    R"(1,"teller_id":"90000000-0000-4000-8000-000000000001","teller_name":"Mona","till_id":"@till@","tip_amount)"
    R"(":@tip@,"tip_is_cash":@tip_is_cash@,"tip_payment_method":null,"total_amount":6441,"verification":"unveri)"
    R"(fied"})";

// The bill of kSaleTemplate; a sale's cash leg is kCashLeg + (number % 5) * 500, its card leg the rest.
inline constexpr std::int64_t kSaleTotal = 6441;
inline constexpr std::int64_t kCashLeg = 2441;

inline std::int64_t cash_leg(int number) { return kCashLeg + (number % 5) * 500; }

// A sale's minute past noon: its number spreads the sales over fifty minutes.
inline std::string sale_minute(int number) { return std::to_string(10 + number % 50); }

// A sale's "created_at", as its record gives it (and the ledger's row keeps it).
inline std::string sale_created_at(int number) { return "2024-07-15T12:" + sale_minute(number) + ":00+03:00"; }

struct SaleValues {
  std::string_view id, key, branch, till;
  int number = 0;
  bool voided = false;
};

// A sale's record: kSaleTemplate with its marks filled.
inline std::string sale_record(const SaleValues& sale) {
  // The template cut at its marks once: text, mark, text, mark, ..., text.
  static const std::vector<std::string_view> pieces = [] {
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (true) {
      const std::size_t open = kSaleTemplate.find('@', at);
      if (open == std::string_view::npos) break;
      const std::size_t close = kSaleTemplate.find('@', open + 1);
      out.push_back(kSaleTemplate.substr(at, open - at));
      out.push_back(kSaleTemplate.substr(open + 1, close - open - 1));
      at = close + 1;
    }
    out.push_back(kSaleTemplate.substr(at));
    return out;
  }();
  const bool tip = sale.number % 3 == 0;
  const std::string number = std::to_string(sale.number);
  const std::string minute = sale_minute(sale.number);
  const std::string cash = std::to_string(cash_leg(sale.number));
  const std::string card = std::to_string(kSaleTotal - cash_leg(sale.number));
  std::string out;
  out.reserve(kSaleTemplate.size() + 64);
  for (std::size_t i = 0; i < pieces.size(); ++i) {
    if (i % 2 == 0) {
      out += pieces[i];
      continue;
    }
    const std::string_view mark = pieces[i];
    if (mark == "id") out += sale.id;
    else if (mark == "key") out += sale.key;
    else if (mark == "branch") out += sale.branch;
    else if (mark == "till") out += sale.till;
    else if (mark == "number") out += number;
    else if (mark == "minute") out += minute;
    else if (mark == "status") out += sale.voided ? "voided" : "completed";
    else if (mark == "voided") out += sale.voided ? "true" : "false";
    else if (mark == "tip") out += tip ? "200" : "0";
    else if (mark == "tip_is_cash") out += tip ? "true" : "null";
    else if (mark == "cash") out += cash;
    else if (mark == "card") out += card;
    else must(false, "sale template mark");
  }
  return out;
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
      " VALUES(?1,?2,?3,'B1',?4,?5,'cash',?14,?6,?7,?8,?9,'A3F',?10,?11,?12,?13,0)";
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

  // One pass, committed every 50,000 sales or so: big transactions keep the million-sale file's
  // making to a few minutes.
  constexpr int kSalesPerCommit = 50'000;
  std::int64_t seq = 0;
  int queued = 0;
  int uncommitted = 0;
  const int tills = shape.tills();
  std::optional<sqlite::Transaction> tx;
  const auto begin = [&] {
    auto begun = sqlite::Transaction::begin(*c);
    must(begun.has_value(), "begin");
    tx.emplace(std::move(*begun));
  };
  begin();
  for (int t = 0; t < tills; ++t) {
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
                      sale_created_at(i), std::int64_t{i},
                      sale_record({.id = server_id.value_or(okey), .key = okey, .branch = "B1", .till = till,
                                   .number = i, .voided = voided}),
                      local ? std::int64_t{0} : ++seq, local ? "local" : "server", std::int64_t{local ? 0 : 1},
                      kSaleTotal)
               .has_value(),
           "order");
      must(c->execute(kLeg, okey, std::int64_t{0}, "cash", cash_leg(i), std::int64_t{1}).has_value(), "leg");
      must(c->execute(kLeg, okey, std::int64_t{1}, "card", kSaleTotal - cash_leg(i), std::int64_t{0}).has_value(), "leg");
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
    uncommitted += last - first;
    if (uncommitted >= kSalesPerCommit || t == tills - 1) {
      must(tx->commit().has_value(), "commit");
      uncommitted = 0;
      tx.reset();
      if (t != tills - 1) begin();
    }
  }
  must(c->exec("PRAGMA wal_checkpoint(TRUNCATE)").has_value(), "checkpoint");
}

}  // namespace detail

// Where the store of `shape` is kept, whether it has been made or not.
inline std::filesystem::path ledger_store_path(const LedgerShape& shape) {
  return data_dir() / ("ledger-" + std::string(kSeedVersion) + "-" + std::to_string(shape.orders) + "-" +
                       std::to_string(shape.till_sales) + ".db");
}

// The path of a store of `shape`, made on first use (see the file comment).
inline std::string ledger_store(const LedgerShape& shape) {
  const std::filesystem::path path = ledger_store_path(shape);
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
