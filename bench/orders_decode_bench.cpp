// Decoding an order page's list of 200 server orders (about 400 KB) into typed records, beside
// parsing the same bytes into a generic json::Value. Typed decoding should cost little more
// than parsing: it checks the same syntax and builds records instead of a tree.
#include <benchmark/benchmark.h>

#include <string>

#include "base/json/json.h"
#include "bench/json_baseline.h"
#include "api/models/orders.h"

namespace {

namespace json = velto::json;

using velto::DateTime;
using velto::Uuid;
using namespace velto::api;

// Derives a v5 UUID from the text "kind:n", so the same pair gives the same id on every run, and
// fields with different kinds get different ids for the same n. The colon keeps pairs apart: kind
// 1 with n 11 gives "1:11" and kind 11 with n 1 gives "11:1", where both would otherwise read
// "111".
Uuid uuid_for(int n, int kind) {
  Uuid u = Uuid::v5(Uuid{}, std::to_string(kind) + ":" + std::to_string(n));
  return u;
}

// A busy order: nearly every field given, three payment legs.
Order sample_order(int n) {
  Order o;
  o.amount_tendered = 20000 + n;
  o.branch_id = uuid_for(1, 1);
  o.change_given = 860;
  // Orders are 61.25 s apart, so the milliseconds cycle through 0, 250, 500 and 750 and the times
  // don't all fall on whole seconds.
  o.created_at = DateTime::from_unix_millis(1'721'034'000'000 + n * 61'250LL, 3 * 3600);
  o.customer_id = uuid_for(n, 2);
  o.customer_name = std::string("Customer number ") + std::to_string(n);
  o.delivery_channel = json::Maybe<std::string>::null();
  o.delivery_lat = 30.0444 + n * 1e-4;
  o.delivery_lng = 31.2357;
  o.delivery_order_id = json::Maybe<Uuid>::null();
  o.device_code = std::string("T1");
  o.device_id = uuid_for(1, 3);
  o.discount_amount = 100;
  // The remainder makes orders share people: n = 2 and n = 7 get the same id here. teller_id also
  // uses n % 5 but another kind, so its ids differ from these.
  o.discount_applied_by = uuid_for(n % 5, 4);
  o.discount_applied_by_name = std::string("Mona Adel");
  o.discount_approval_id = uuid_for(n, 5);
  o.discount_approved_by_name = std::string("Karim Hassan");
  o.discount_id = uuid_for(n % 3, 6);
  o.discount_kind = std::string("preset");
  o.discount_percent_bps = 1000;
  o.discount_rate = 0.1;
  o.discount_type = std::string("percentage");
  o.discount_value = 1000;
  o.display_number = "A" + std::to_string(n);
  o.id = uuid_for(n, 7);
  o.idempotency_key = uuid_for(n, 8);
  o.loyalty_customer_id = uuid_for(n, 9);
  o.loyalty_member_name = std::string("Member with a longer name ") + std::to_string(n);
  o.notes = std::string("Extra napkins, no ice.");
  o.open_ticket_id = uuid_for(n, 10);
  o.order_number = n;
  o.order_ref = "CAI-240715-T1-" + std::to_string(n);
  o.order_type = "dine_in";
  // The legs add up to total_amount (10000 + 8000 + 2000 = 20000), and their flags cover true,
  // false and null.
  o.payment_legs = {{10000, true, "cash"}, {8000, false, "card"}, {2000, json::Maybe<bool>::null(), "voucher"}};
  o.payment_method = "split";
  o.price_expected_total = json::Maybe<std::int32_t>::null();
  o.price_flagged = false;
  o.service_charge_amount = 1200;
  o.service_charge_rate_applied = 0.12;
  o.service_charge_taxable_applied = true;
  o.service_charge_waived_amount = 0;
  o.service_charge_waived_at = DateTime::from_unix_millis(1'721'034'500'250, 0);
  o.service_charge_waived_by = uuid_for(n % 5, 11);
  o.service_charge_waived_by_name = std::string("Karim Hassan");
  o.service_mode = "dine_in";
  o.shift_id = uuid_for(1, 12);
  o.started_by = uuid_for(n % 5, 13);
  o.started_by_name = std::string("Omar Said");
  o.status = "completed";
  o.subtotal = 18000;
  o.tax_amount = 2520;
  o.tax_inclusive = false;
  o.tax_rate_applied = 0.14;
  o.teller_id = uuid_for(n % 5, 14);
  o.teller_name = "Mona Adel";
  o.till_id = uuid_for(1, 15);
  o.timezone = std::string("Africa/Cairo");
  o.tip_amount = 500;
  o.tip_payment_method = std::string("card");
  o.total_amount = 20000;
  o.verification = std::string("server");
  o.void_note = json::Maybe<std::string>::null();
  o.void_reason = json::Maybe<std::string>::null();
  o.voided_at = json::Maybe<DateTime>::null();
  o.voided_by = json::Maybe<Uuid>::null();
  o.waiter_id = uuid_for(n % 7, 16);
  o.waiter_name = std::string("Youssef Ali");
  // Odd n resets these four fields to their default value, not to the explicit null used above, so
  // half of the 200 orders differ in shape from the rest.
  if (n % 2 == 1) {  // walk-in: no customer, no loyalty member
    o.customer_id = {};
    o.customer_name = {};
    o.loyalty_customer_id = {};
    o.loyalty_member_name = {};
  }
  return o;
}

const std::string& page_text() {
  // Built on the first call and kept for the whole run, so both benchmarks read the same bytes.
  // Each gets the text before its loop starts, which keeps the building out of the timings.
  static const std::string text = [] {
    std::string out = "[";
    for (int n = 0; n < 200; ++n) {
      // The comma goes before every order but the first, as JSON allows none after the last
      // element.
      if (n > 0) out += ',';
      out += json::to_string(write_order_json(sample_order(n)));
    }
    out += ']';
    return out;
  }();
  return text;
}

void BM_DecodeOrderList(benchmark::State& state) {
  const std::string& text = page_text();
  for (auto _ : state) {
    auto orders = order_list_from_json(text);
    // The 200 must match the loop bound in page_text. A failed decode is caught first, so size()
    // is read only from a decoded list.
    if (!orders || orders->size() != 200) state.SkipWithError("decode failed");
    benchmark::DoNotOptimize(orders);
  }
  // Bytes over all iterations give a throughput, while the "bytes" counter below is the size of
  // one page.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_DecodeOrderList)->Unit(benchmark::kMicrosecond);

// Baseline: the same bytes into a generic tree.
void BM_ParseValue(benchmark::State& state) { velto::bench::parse_value_loop(state, page_text()); }
BENCHMARK(BM_ParseValue)->Unit(benchmark::kMicrosecond);

}  // namespace
