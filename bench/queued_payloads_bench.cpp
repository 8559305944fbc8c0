// Reading the payloads of queued commands, as the replay and the views over queued commands do:
// 1,000 payloads of a day's mix (sales with lines, add-ons and split legs; cash movements, voids,
// refunds, table and ticket commands, kitchen bumps, a till close), each read by its operation
// type's reader into its record. Baseline: json::parse of the same bytes into a value, which every
// reader must at least match in work (the readers check keys, kinds, UUIDs and times on top).
// Goal: the readers within 2x of the baseline.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "api/models/floor_commands.h"
#include "api/models/queued_commands.h"
#include "base/json/json.h"

namespace {

// One command as the benchmarks see it: op_type picks the reader in read(), and payload is the
// JSON text that reader is given.
struct Queued {
  std::string op_type;
  std::string payload;
};

// Formats n and tag as UUID text, so every run reads the same bytes. The tag lands in the third
// group and keeps ids of different things apart when they share an n; the literal 4 and 8 stand
// where a version 4 UUID has its version and variant digits. For example uuid(3, 't') is
// 00000003-0003-4074-8003-000000000015, as 't' is 0x74 and 3 * 7 is hex 15.
std::string uuid(int n, char tag) {
  // 32 hex digits, four hyphens and the terminating null: a wider format would be cut short by
  // snprintf.
  char buf[37];
  std::snprintf(buf, sizeof buf, "%08x-%04x-4%03x-8%03x-%012x", n, n & 0xffff, tag & 0xfff, n & 0xfff, n * 7);
  return buf;
}

// The amounts are the same in every sale: 17000 plus 2000 tax is 19000, the two legs of 12000 and
// 7000 add up to that, and 20000 tendered leaves 1000 change. What varies with n is the line and
// add-on ids, the idempotency key, the order number (written in both the request and the device
// block) and the order reference.
std::string sale(int n) {
  std::string items;
  for (int i = 0; i < 3; ++i) {
    if (i) items += ",";
    // n * 10 + i keeps line ids apart between sales: sale 12 uses 120 to 122 and sale 13 starts at
    // 130. More than ten lines in a sale would run into the next one's ids.
    items += R"({"addons":[{"addon_item_id":")" + uuid(n * 10 + i, 'a') + R"(","quantity":1,"unit_price":500}],)"
             R"("menu_item_id":")" + uuid(n * 10 + i, 'm') + R"(","notes":null,"quantity":)" +
             std::to_string(1 + i) + R"(,"size_label":"L","unit_price":2500})";
  }
  // This time has a fraction and an offset; other payloads use a plain Z, or an offset without a
  // fraction, so the readers parse three forms of time.
  return R"({"request":{"amount_tendered":20000,"branch_id":")" + uuid(1, 'b') + R"(","change_given":1000,)"
         R"("created_at":"2024-07-15T10:00:00.250+03:00","customer_name":"Salma","device_code":"K7Q",)"
         R"("device_id":")" + uuid(2, 'd') + R"(","discount_amount":0,"idempotency_key":")" + uuid(n, 'i') +
         R"(","items":[)" + items + R"(],"notes":"","order_number":)" + std::to_string(n) +
         R"(,"order_ref":"CAI-240715-K7Q-)" + std::to_string(n) + R"(","payment_method":"cash",)"
         R"("payment_splits":[{"amount":12000,"method":"cash"},{"amount":7000,"method":"card"}],)"
         R"("service_mode":"dine_in","subtotal":17000,"tax_amount":2000,"till_id":")" + uuid(3, 't') +
         R"(","tip_amount":0,"total_amount":19000,"verification":"server"},)"
         R"("device":{"device_id":")" + uuid(2, 'd') + R"(","device_code":"K7Q","order_number":)" +
         std::to_string(n) + R"(,"verification":"server"},"started_by":")" + uuid(4, 'u') + R"("})";
}

// The remainder n % 20 sets the shares: of 1,000 payloads 550 are sales, 100 cash movements and 50
// each of the six operations in cases 13 to 18. The last 50 are one till close and 49 ticket
// voids. An operation type added here also needs its branch in read().
std::vector<Queued> mix() {
  std::vector<Queued> out;
  const std::string till = uuid(3, 't');
  for (int n = 0; n < 1000; ++n) {
    switch (n % 20) {
      case 0: case 1: case 2: case 3: case 4: case 5: case 6: case 7: case 8: case 9: case 10:
        out.push_back({"create_order", sale(n)});
        break;
      case 11: case 12:
        out.push_back({"cash_movement", R"({"till_id":")" + till + R"(","device_id":"D1","request":{"amount":-2500,)"
                                        R"("client_ref":")" + uuid(n, 'c') + R"(","created_at":"2024-07-15T10:05:00Z",)"
                                        R"("kind":"pay_out","note":"milk"}})"});
        break;
      case 13:
        out.push_back({"void_order", R"({"order_id":")" + uuid(n, 'o') + R"(","request":{"live_approval":{"id":"a1",)"
                                     R"("capability":"orders.void","approver_id":"m1","approver_name":"Mona",)"
                                     R"("amount_minor":null,"value_minor":null,"percent_bps":null},"note":"wrong",)"
                                     R"("reason":"customer_request","restore_inventory":true,)"
                                     R"("voided_at":"2024-07-15T10:06:00+03:00"},"approval":{"id":"a1"}})"});
        break;
      case 14:
        out.push_back({"refund_order", R"({"request":{"amount":2500,"client_ref":")" + uuid(n, 'r') +
                                       R"(","issued_at":"2024-07-15T11:00:00Z","lines":[{"amount":2500,"order_item_id":")" +
                                       uuid(n, 'l') + R"(","quantity":1}],"method":"cash","order_id":")" + uuid(n, 'o') +
                                       R"(","reason":"wrong_order","till_id":")" + till + R"("}})"});
        break;
      case 15:
        out.push_back({"settle_open_ticket", R"({"ticket_id":")" + uuid(n, 'k') + R"(","request":{"amount_tendered":5000,)"
                                             R"("payment_method":"cash","settled_at":"2024-07-15T12:00:00Z","till_id":")" +
                                             till + R"(","total_amount":4800}})"});
        break;
      case 16:
        out.push_back({"ticket_add_round", R"({"ticket_id":")" + uuid(n, 'k') + R"(","round_id":")" + uuid(n, 'q') +
                                           R"(","request":{"idempotency_key":")" + uuid(n, 'q') +
                                           R"(","items":[{"menu_item_id":")" + uuid(n, 'm') + R"(","quantity":2}]}})"});
        break;
      case 17:
        out.push_back({"hold_table", R"({"table_id":")" + uuid(n, 'T') +
                                     R"(","request":{"party_size":4,"seated_at":"2024-07-15T12:00:00Z"}})"});
        break;
      case 18:
        out.push_back({"bump_kitchen", R"({"item_id":")" + uuid(n, 'K') + R"("})"});
        break;
      default:
        // The default case is reached at 19, 39, 59 and so on up to 999; testing n itself, not its
        // remainder, makes the first of these the only till close.
        out.push_back(n == 19 ? Queued{"close_till", R"({"till_id":")" + till + R"(","device_id":null,"request":{)"
                                                     R"("cash_note":null,"closed_at":"2024-07-15T23:00:00Z",)"
                                                     R"("closing_cash_declared":150000,"reconciliation":[{)"
                                                     R"("declared_amount":150000,"method":"cash","status":"matched"}]}})"}
                              : Queued{"void_ticket", R"({"ticket_id":")" + uuid(n, 'k') +
                                                      R"(","request":{"note":null,"reason":"wrong_order"}})"});
    }
  }
  return out;
}

// Built on the first call and then shared, so both benchmarks work on identical bytes. Each calls
// it before its timed loop, which keeps the building out of the measurement.
const std::vector<Queued>& payloads() {
  static const std::vector<Queued> p = mix();
  return p;
}

// Tells only whether the payload decoded; the record is dropped before returning, so its
// destruction is timed as well. The comparisons are timed too: a sale matches at the first, a
// ticket void at the tenth. An unlisted type gives false, which stops the benchmark at its first
// check.
bool read(const Queued& q) {
  using namespace velto::api;
  const std::string& op = q.op_type;
  const std::string_view t = q.payload;
  if (op == "create_order") return decode_create_order_payload(t).has_value();
  if (op == "cash_movement") return decode_cash_movement_payload(t).has_value();
  if (op == "void_order") return decode_void_order_payload(t).has_value();
  if (op == "refund_order") return decode_approved_payload(t).has_value();
  if (op == "settle_open_ticket") return decode_settle_ticket_payload(t).has_value();
  if (op == "ticket_add_round") return decode_round_op_payload(t).has_value();
  if (op == "hold_table") return decode_table_op_payload(t).has_value();
  if (op == "bump_kitchen") return decode_item_command(t).has_value();
  if (op == "close_till") return decode_close_till_payload(t).has_value();
  if (op == "void_ticket") return decode_void_ticket_payload(t).has_value();
  return false;
}

void BM_read_queued_payloads(benchmark::State& state) {
  const auto& all = payloads();
  // The timed loop ignores what read() returns, so a payload rejected early would pass for a fast
  // read. This untimed pass aborts on the first such payload and prints it.
  for (const Queued& q : all) {
    if (!read(q)) {
      std::fprintf(stderr, "does not read: %s %s\n", q.op_type.c_str(), q.payload.c_str());
      std::abort();
    }
  }
  std::size_t bytes = 0;
  for (const Queued& q : all) bytes += q.payload.size();
  for (auto _ : state) {
    // One iteration is the whole mix, so the reported time is for 1,000 payloads, not for one.
    for (const Queued& q : all) benchmark::DoNotOptimize(read(q));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

// Baseline: the same bytes parsed into values.
void BM_parse_same_bytes(benchmark::State& state) {
  const auto& all = payloads();
  std::size_t bytes = 0;
  for (const Queued& q : all) bytes += q.payload.size();
  for (auto _ : state) {
    // The parsed value is a temporary that dies within this statement, so freeing it counts here
    // as it does in read().
    for (const Queued& q : all) benchmark::DoNotOptimize(velto::json::parse(q.payload).has_value());
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

BENCHMARK(BM_read_queued_payloads);
BENCHMARK(BM_parse_same_bytes);

}  // namespace
