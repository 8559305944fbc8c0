// The order detail of a large fetched order: a full order of 40 lines, each with add-ons,
// optionals, translations and a deduction snapshot, and five deals. Reading it from the reply
// text into the typed record stands beside parsing the same bytes into a generic json::Value;
// writing its order-detail cache text stands beside printing that parsed value. Typed reading and
// writing should cost little more than the generic tree: the same syntax is checked and the same
// bytes come out, in records instead of a tree.
#include <benchmark/benchmark.h>

#include <string>

#include "api/models/orders.h"
#include "base/json/json.h"
#include "bench/json_baseline.h"

namespace {

namespace json = velto::json;

using velto::DateTime;
using velto::Uuid;
using namespace velto::api;

Uuid uuid_for(int n, int kind) { return Uuid::v5(Uuid{}, std::to_string(kind) + ":" + std::to_string(n)); }

json::Value translations(const std::string& en, const std::string& ar) {
  json::Object o;
  o.set("en", json::Value(en));
  o.set("ar", json::Value(ar));
  return json::Value(std::move(o));
}

OrderItemFull sample_line(int n, const Uuid& order_id) {
  OrderItemFull line;
  line.id = uuid_for(n, 20);
  line.order_id = order_id;
  line.item_name = "Iced Spanish latte " + std::to_string(n);
  line.name_translations = translations(line.item_name, "لاتيه إسباني مثلج");
  line.menu_item_id = uuid_for(n % 12, 21);
  line.quantity = 1 + n % 3;
  line.unit_price = 6500;
  line.line_total = line.quantity * 6500 + 1500;
  line.line_cost = 2100 + n;
  line.unit_cost = 700;
  line.line_kind = "item";
  line.size_label = "Large";
  line.notes = "less ice";
  if (n % 4 == 0) line.deal_minor = 500;
  json::Object snapshot;
  snapshot.set("milk_ml", json::Value(180));
  snapshot.set("espresso_g", json::Value(18.5));
  snapshot.set("ingredient_id", json::Value(uuid_for(n % 9, 22).to_string()));
  line.deductions_snapshot = json::Value(std::move(snapshot));
  for (int a = 0; a < 2; ++a) {
    OrderItemAddon addon;
    addon.id = uuid_for(n * 10 + a, 23);
    addon.order_item_id = line.id;
    addon.addon_item_id = uuid_for(a, 24);
    addon.addon_name = a == 0 ? "Extra shot" : "Vanilla syrup";
    addon.name_translations = translations(addon.addon_name, "إضافة");
    addon.quantity = 1;
    addon.unit_price = 750;
    addon.line_total = 750;
    addon.line_cost = a == 0 ? json::Maybe<std::int64_t>(220) : json::Maybe<std::int64_t>::null();
    line.addons.push_back(std::move(addon));
  }
  for (int o = 0; o < 2; ++o) {
    OrderItemOptional opt;
    opt.id = uuid_for(n * 10 + o, 25);
    opt.order_item_id = line.id;
    opt.optional_field_id = uuid_for(o, 26);
    opt.field_name = o == 0 ? "Oat milk" : "No sugar";
    opt.name_translations = translations(opt.field_name, "خيار");
    opt.ingredient_name = std::string("Oat milk");
    opt.ingredient_unit = std::string("ml");
    opt.org_ingredient_id = uuid_for(o, 27);
    opt.price = o == 0 ? 500 : 0;
    opt.quantity_deducted = 180.0;
    opt.cost = 95;
    line.optionals.push_back(std::move(opt));
  }
  return line;
}

OrderFull sample_order() {
  OrderFull o;
  o.amount_tendered = 400000;
  o.branch_id = uuid_for(1, 1);
  o.created_at = DateTime::from_unix_millis(1'721'034'000'250, 3 * 3600);
  o.customer_id = uuid_for(1, 2);
  o.customer_name = std::string("Salma Mahmoud");
  o.delivery_fee = 0;
  o.device_code = std::string("T1");
  o.device_id = uuid_for(1, 3);
  o.discount_amount = 2500;
  o.discount_value = 2500;
  o.display_number = "A41";
  o.id = uuid_for(41, 7);
  o.idempotency_key = uuid_for(41, 8);
  o.loyalty_customer_id = uuid_for(1, 9);
  o.loyalty_member_name = std::string("Salma Mahmoud");
  o.notes = std::string("Birthday table, bring the cake last.");
  o.open_ticket_id = uuid_for(41, 10);
  o.order_number = 41;
  o.order_ref = std::string("CAI-240715-T1-41");
  o.order_type = "dine_in";
  o.payment_legs = {{300000, true, "cash"}, {82000, false, "card"}};
  o.payment_method = "split";
  o.service_charge_amount = 36000;
  o.service_charge_rate_applied = 0.12;
  o.service_charge_taxable_applied = true;
  o.service_mode = "dine_in";
  o.shift_id = uuid_for(1, 12);
  o.started_by = uuid_for(2, 13);
  o.started_by_name = std::string("Omar Said");
  o.status = "completed";
  o.subtotal = 300000;
  o.tax_amount = 46000;
  o.tax_inclusive = false;
  o.tax_rate_applied = 0.14;
  o.teller_id = uuid_for(2, 14);
  o.teller_name = "Mona Adel";
  o.till_id = uuid_for(1, 15);
  o.timezone = std::string("Africa/Cairo");
  o.tip_amount = 5000;
  o.tip_payment_method = std::string("card");
  o.total_amount = 382000;
  o.verification = std::string("server");
  o.waiter_id = uuid_for(3, 16);
  o.waiter_name = std::string("Youssef Ali");
  for (int n = 0; n < 40; ++n) o.items.push_back(sample_line(n, o.id));
  o.deals.emplace();
  for (int d = 0; d < 5; ++d) {
    OrderDeal deal;
    deal.deal_rule_id = uuid_for(d, 30);
    deal.id = uuid_for(d, 31);
    deal.discount = 500;
    deal.discount_server = json::Maybe<std::int32_t>::null();
    deal.name = "Morning pair";
    deal.name_translations = translations(deal.name, "ثنائي الصباح");
    deal.times = 1;
    for (int l = 0; l < 2; ++l) deal.lines.push_back({250, o.items[static_cast<std::size_t>(d * 8 + l)].id, 1});
    o.deals->push_back(std::move(deal));
  }
  o.loyalty_redemption_refused = json::Maybe<std::string>::null();
  o.warnings = std::vector<std::string>{"price changed on 2 lines"};
  return o;
}

const OrderFull& order() {
  static const OrderFull o = sample_order();
  return o;
}

const std::string& text() {
  static const std::string t = order_full_cache_text(order());
  return t;
}

void BM_ReadOrderFull(benchmark::State& state) {
  const std::string& t = text();
  for (auto _ : state) {
    auto o = order_full_from_json(t);
    if (!o || o->items.size() != 40) state.SkipWithError("read failed");
    benchmark::DoNotOptimize(o);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * t.size()));
  state.counters["bytes"] = static_cast<double>(t.size());
}
BENCHMARK(BM_ReadOrderFull)->Unit(benchmark::kMicrosecond);

// Baseline: the same bytes into a generic tree.
void BM_ParseValue(benchmark::State& state) { velto::bench::parse_value_loop(state, text()); }
BENCHMARK(BM_ParseValue)->Unit(benchmark::kMicrosecond);

void BM_WriteCacheText(benchmark::State& state) {
  const OrderFull& o = order();
  for (auto _ : state) {
    std::string out = order_full_cache_text(o);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_WriteCacheText)->Unit(benchmark::kMicrosecond);

// Baseline: printing the parsed tree of the same text, which gives the same bytes.
void BM_PrintValue(benchmark::State& state) {
  static const json::Value v = *json::parse(text());
  if (json::to_string(v) != text()) state.SkipWithError("the cache text is not the value's print");
  for (auto _ : state) {
    std::string out = json::to_string(v);
    benchmark::DoNotOptimize(out);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text().size()));
}
BENCHMARK(BM_PrintValue)->Unit(benchmark::kMicrosecond);

}  // namespace
