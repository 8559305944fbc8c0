// JSON reading and writing on a realistic reply: 500 orders (about 1 MB) with UUIDs, RFC 3339
// times, nested lines in English and Arabic, add-ons, money integers, a few floats and nulls.
// Baselines: nlohmann::json (a general DOM library) and simdjson (the upper limit for DOM parsing).
#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>
#include <simdjson.h>

#include "base/json/canonical.h"
#include "testing/xorshift.h"
#include "base/json/json.h"

namespace velto {

// make_orders casts a number from 0 to 3 to this type, so the values must stay contiguous from 0,
// and a new status needs that bound raised as well as a new word below.
enum class OrderStatus { open, paid, voided, refunded };

template <>
struct json::EnumWords<OrderStatus> {
  // The words stand in the order of the enumerators, and the array's size is fixed at their
  // number.
  static constexpr std::array<std::string_view, 4> words{"open", "paid", "voided", "refunded"};
};

namespace {

using json::field;

// The field list is a template so that its body is compiled only when used, by which time the
// struct is complete. The alias R is there for VELTO_FIELD; nothing else in the body mentions it.
struct Addon {
  Uuid id;
  std::string name;
  std::string name_ar;
  std::int32_t price = 0;
  static constexpr std::string_view json_name = "Addon";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Addon;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(name), VELTO_FIELD(name_ar), VELTO_FIELD(price));
  }
};

// Two fields depart from the default presence: `note` is listed as required_nullable and `addons`
// as defaulted. A member left out of the list would be neither read nor written.
struct OrderLine {
  Uuid id;
  Uuid item_id;
  std::string name;
  std::string name_ar;
  std::int32_t quantity = 0;
  std::int32_t unit_price = 0;
  std::int32_t total = 0;
  double discount_rate = 0;
  std::optional<std::string> note;
  std::vector<Addon> addons;
  static constexpr std::string_view json_name = "OrderLine";
  template <class = void>
  static constexpr auto json_fields() {
    using R = OrderLine;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(item_id), VELTO_FIELD(name), VELTO_FIELD(name_ar),
                           VELTO_FIELD(quantity), VELTO_FIELD(unit_price), VELTO_FIELD(total),
                           VELTO_FIELD(discount_rate), VELTO_FIELD(note, json::Presence::required_nullable),
                           VELTO_FIELD(addons, json::Presence::defaulted));
  }
};

// The sums are 64-bit while the line amounts are 32-bit. With the generated data a line is at most
// 4 * 10,499 = 41,996 and an order has at most 8 of them, so neither comes near its limit.
struct Order {
  Uuid id;
  Uuid branch_id;
  std::string number;
  OrderStatus status = OrderStatus::open;
  DateTime created_at;
  std::optional<DateTime> closed_at;
  std::optional<std::string> customer_name;
  std::optional<std::string> customer_phone;
  std::int64_t subtotal = 0;
  std::int64_t tax = 0;
  std::int64_t total = 0;
  double tax_rate = 0;
  bool synced = false;
  std::vector<OrderLine> lines;
  std::optional<std::string> notes;
  static constexpr std::string_view json_name = "Order";
  template <class = void>
  static constexpr auto json_fields() {
    using R = Order;
    using json::Presence;
    return std::make_tuple(VELTO_FIELD(id), VELTO_FIELD(branch_id), VELTO_FIELD(number), VELTO_FIELD(status),
                           VELTO_FIELD(created_at), VELTO_FIELD(closed_at, Presence::required_nullable),
                           VELTO_FIELD(customer_name, Presence::required_nullable),
                           VELTO_FIELD(customer_phone, Presence::required_nullable), VELTO_FIELD(subtotal),
                           VELTO_FIELD(tax), VELTO_FIELD(total), VELTO_FIELD(tax_rate), VELTO_FIELD(synced),
                           VELTO_FIELD(lines), VELTO_FIELD(notes, Presence::required_nullable));
  }
};

struct Rng : velto::testing::XorShift64 {
  Uuid uuid() {
    Uuid u;
    // Two 64-bit draws fill the 16 bytes, lowest byte first: the first draw gives bytes 0 to 7,
    // the second 8 to 15.
    for (int i = 0; i < 2; ++i) {
      const std::uint64_t x = next();
      for (int b = 0; b < 8; ++b) u.bytes[i * 8 + b] = static_cast<std::uint8_t>(x >> (8 * b));
    }
    // These two lines stamp the random bytes as a version 4 UUID. The upper half of byte 6 becomes
    // 4 (0xAB turns into 0x4B), and the top two bits of byte 8 become binary 10 (0xFF turns into
    // 0xBF).
    u.bytes[6] = (u.bytes[6] & 0x0F) | 0x40;
    u.bytes[8] = (u.bytes[8] & 0x3F) | 0x80;
    return u;
  }
};

// The English and Arabic lists are read with the same index, so they must keep the same order and
// length. make_orders draws that index with a literal 8 here and a literal 5 for the add-ons,
// which have to follow any change in length.
const char* kNames[] = {"Flat white", "Chicken shawarma wrap", "Falafel plate", "Fresh orange juice",
                        "Hummus with pita", "Grilled halloumi salad", "Mint lemonade", "Cheesecake slice"};
const char* kNamesAr[] = {"قهوة بالحليب", "شاورما دجاج", "طبق فلافل", "عصير برتقال طازج",
                          "حمص مع خبز", "سلطة حلوم مشوي", "ليموناضة بالنعناع", "قطعة تشيز كيك"};
const char* kAddons[] = {"Extra shot", "Oat milk", "Garlic sauce", "No onions", "Extra cheese"};
const char* kAddonsAr[] = {"جرعة إضافية", "حليب الشوفان", "صلصة الثوم", "بدون بصل", "جبنة إضافية"};

// All values come from one generator in sequence. Adding, removing or moving a single draw changes
// everything after it, and with that the document's size and the figures measured on it.
std::vector<Order> make_orders(std::size_t count) {
  Rng rng;
  std::vector<Order> orders;
  const Uuid branch = rng.uuid();
  for (std::size_t i = 0; i < count; ++i) {
    Order o;
    o.id = rng.uuid();
    o.branch_id = branch;
    o.number = "A-" + std::to_string(10000 + i);
    o.status = static_cast<OrderStatus>(rng.below(4));
    o.created_at = DateTime::from_unix_millis(1'720'000'000'000 + static_cast<std::int64_t>(i) * 61'250, 3 * 3600);
    // An open order has no closing time. The others close 900,000 ms after creation at i = 0, and
    // the gap shrinks by 250 ms per order because the steps are 61,000 and 61,250. At i = 499 it
    // is still 775,250 ms, so no order closes before it was created.
    if (o.status != OrderStatus::open) o.closed_at = DateTime::from_unix_millis(1'720'000'900'000 + static_cast<std::int64_t>(i) * 61'000);
    if (rng.below(2)) o.customer_name = i % 3 ? "Layla Haddad" : "محمد العلي";
    if (rng.below(3) == 0) o.customer_phone = "+201001234567";
    // This gives 4 to 8 lines per order.
    const std::uint32_t lines = 4 + rng.below(5);
    for (std::uint32_t l = 0; l < lines; ++l) {
      OrderLine line;
      const std::uint32_t k = rng.below(8);
      line.id = rng.uuid();
      line.item_id = rng.uuid();
      line.name = kNames[k];
      line.name_ar = kNamesAr[k];
      line.quantity = 1 + static_cast<std::int32_t>(rng.below(4));
      line.unit_price = 1500 + static_cast<std::int32_t>(rng.below(9000));
      // The second draw happens only when the first gives 0, and may itself be 0, so fewer than a
      // quarter of the lines carry a rate of 0.1 to 0.3.
      line.discount_rate = rng.below(4) == 0 ? 0.1 * rng.below(4) : 0;
      // The quotes and the line break force escapes in the JSON, so readers and writers cannot
      // simply copy each string through.
      if (rng.below(4) == 0) line.note = "Please make it \"extra hot\"\nand quick";
      const std::uint32_t addons = rng.below(3);
      for (std::uint32_t a = 0; a < addons; ++a) {
        const std::uint32_t j = rng.below(5);
        // Braces evaluate their elements from left to right, so the id is always drawn before the
        // price. The price is 250, 500, 750 or 1000.
        line.addons.push_back(Addon{rng.uuid(), kAddons[j], kAddonsAr[j], 250 * static_cast<std::int32_t>(1 + rng.below(4))});
      }
      line.total = line.quantity * line.unit_price;
      // The total is added before the line is moved into the order on the next step.
      o.subtotal += line.total;
      o.lines.push_back(std::move(line));
    }
    o.tax_rate = 0.14;
    // Multiplying first keeps the rate from vanishing, since 14 / 100 alone is 0 in integers. The
    // division drops the fraction: a subtotal of 12,345 gives 172,830 / 100 = 1,728.
    o.tax = o.subtotal * 14 / 100;
    o.total = o.subtotal + o.tax;
    o.synced = rng.below(2) == 0;
    orders.push_back(std::move(o));
  }
  return orders;
}

// The text is built on the first call and kept. The benchmarks first ask for it before their
// loops, so generating the orders is not timed.
const std::string& document() {
  static const std::string doc = json::to_json(make_orders(500));
  return doc;
}

// Each arm over the whole document is credited with its text size per iteration, even those that
// start from a parsed value, so their throughput figures can be compared directly. It is called
// after the loop, when the iteration count is final.
void set_bytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * document().size()));
  state.counters["doc_bytes"] = static_cast<double>(document().size());
}

// ---- reading ----

void BM_Read_Value(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    auto v = json::parse(doc);
    if (!v) state.SkipWithError(v.error().display().c_str());
    benchmark::DoNotOptimize(v);
  }
  set_bytes(state);
}
BENCHMARK(BM_Read_Value);

void BM_Read_Typed(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    auto v = json::from_json<std::vector<Order>>(doc);
    if (!v) state.SkipWithError(v.error().display().c_str());
    benchmark::DoNotOptimize(v);
  }
  set_bytes(state);
}
BENCHMARK(BM_Read_Typed);

void BM_Read_TypedFromValue(benchmark::State& state) {
  // Parsing once outside the loop leaves only the step from Value to structs in the timing. The
  // result is unwrapped unchecked, on the strength of the text coming from json::to_json.
  const json::Value value = *json::parse(document());
  for (auto _ : state) {
    auto v = json::from_value<std::vector<Order>>(value);
    benchmark::DoNotOptimize(v);
  }
  set_bytes(state);
}
BENCHMARK(BM_Read_TypedFromValue);

void BM_Read_Nlohmann(benchmark::State& state) {
  const std::string& doc = document();
  for (auto _ : state) {
    // nlohmann throws on malformed text by default, so there is no result to test here.
    auto v = nlohmann::json::parse(doc);
    benchmark::DoNotOptimize(v);
  }
  set_bytes(state);
}
BENCHMARK(BM_Read_Nlohmann);

void BM_Read_SimdjsonDom(benchmark::State& state) {
  // simdjson reads past the end of its input and needs spare bytes there. padded_string makes a
  // copy that has them, once, outside the loop.
  const simdjson::padded_string doc(document());
  // The parser is kept across iterations so that its buffers are reused. An element points into
  // them and holds only until the next parse.
  simdjson::dom::parser parser;
  for (auto _ : state) {
    simdjson::dom::element e;
    if (parser.parse(doc).get(e)) state.SkipWithError("simdjson failed");
    benchmark::DoNotOptimize(e);
  }
  set_bytes(state);
}
BENCHMARK(BM_Read_SimdjsonDom);

// The on-demand reader decodes a value only when asked, so without this walk the loop would time
// almost nothing. It visits the document in order, consumes each value once, and adds lengths and
// numbers to `acc` so that the work has a result.
void walk(simdjson::ondemand::value v, std::size_t& acc) {
  switch (v.type()) {
    case simdjson::ondemand::json_type::array:
      for (auto e : v.get_array()) walk(e.value(), acc);
      break;
    case simdjson::ondemand::json_type::object:
      for (auto f : v.get_object()) {
        // The key has to be read before the value: the reader moves forward only, and walking the
        // value would leave the key behind.
        acc += std::string_view(f.unescaped_key()).size();
        walk(f.value(), acc);
      }
      break;
    // The cast to an unsigned type relies on the numbers not being negative, which holds for the
    // amounts, counts and rates made by make_orders.
    case simdjson::ondemand::json_type::number: acc += static_cast<std::size_t>(double(v.get_double())); break;
    case simdjson::ondemand::json_type::string: acc += std::string_view(v.get_string()).size(); break;
    case simdjson::ondemand::json_type::boolean: acc += bool(v.get_bool()); break;
    case simdjson::ondemand::json_type::null: acc += v.is_null(); break;
  }
}

void BM_Read_SimdjsonOndemandWalk(benchmark::State& state) {
  const simdjson::padded_string doc(document());
  simdjson::ondemand::parser parser;
  for (auto _ : state) {
    std::size_t acc = 0;
    auto d = parser.iterate(doc);
    walk(d.get_value(), acc);
    benchmark::DoNotOptimize(acc);
  }
  set_bytes(state);
}
BENCHMARK(BM_Read_SimdjsonOndemandWalk);

// ---- writing ----

void BM_Write_Value(benchmark::State& state) {
  const json::Value value = *json::parse(document());
  for (auto _ : state) {
    std::string s = json::to_string(value);
    benchmark::DoNotOptimize(s);
  }
  set_bytes(state);
}
BENCHMARK(BM_Write_Value);

void BM_Write_Typed(benchmark::State& state) {
  // The orders are decoded from the document rather than generated again, so this arm writes the
  // same content as the others.
  const auto orders = *json::from_json<std::vector<Order>>(document());
  for (auto _ : state) {
    std::string s = json::to_json(orders);
    benchmark::DoNotOptimize(s);
  }
  set_bytes(state);
}
BENCHMARK(BM_Write_Typed);

void BM_Write_NlohmannDump(benchmark::State& state) {
  const auto value = nlohmann::json::parse(document());
  for (auto _ : state) {
    std::string s = value.dump();
    benchmark::DoNotOptimize(s);
  }
  set_bytes(state);
}
BENCHMARK(BM_Write_NlohmannDump);

// ---- canonical text ----
// Each of the 500 orders as its own record, as the pull keeps each pulled sale: the canonical text
// judged as it is, and a copy with the keys of every object shuffled made canonical; beside both,
// the same record parsed into a Value and printed.

void append_shuffled(std::string& out, const json::Value& v, Rng& rng) {
  // `members` holds pointers into `v`, so nothing is copied, and `v` must stay unchanged until the
  // call returns.
  if (const json::Object* o = v.as_object()) {
    std::vector<const json::Object::Member*> members;
    for (const auto& m : *o) members.push_back(&m);
    // A Fisher-Yates shuffle. With three keys, slot 2 is swapped with one of slots 0 to 2, then
    // slot 1 with slot 0 or 1. An object with no key or a single one draws nothing, and a small
    // object can come out in its old order.
    for (std::size_t i = members.size(); i > 1; --i) std::swap(members[i - 1], members[rng.below(static_cast<std::uint32_t>(i))]);
    out.push_back('{');
    for (std::size_t i = 0; i < members.size(); ++i) {
      if (i > 0) out.push_back(',');
      json::append_quoted(out, members[i]->first);
      out.push_back(':');
      append_shuffled(out, members[i]->second, rng);
    }
    out.push_back('}');
  } else if (const json::Array* a = v.as_array()) {
    out.push_back('[');
    for (std::size_t i = 0; i < a->size(); ++i) {
      if (i > 0) out.push_back(',');
      append_shuffled(out, (*a)[i], rng);
    }
    out.push_back(']');
  } else {
    // Scalars go through the same printer as the canonical text, so the two versions of a record
    // differ in key order alone.
    out += json::to_string(v);
  }
}

// The two lists run in parallel, with entry i of each holding the same order. `bytes` adds up the
// canonical texts and serves as the size for both.
struct OrderRecords {
  std::vector<std::string> canonical;
  std::vector<std::string> shuffled;
  std::size_t bytes = 0;
};

const OrderRecords& order_records() {
  // Built on first use from the shared document. The benchmarks fetch the records before their
  // loops, so neither the parsing nor the shuffling is timed.
  static const OrderRecords records = [] {
    OrderRecords r;
    Rng rng;
    const json::Value all = *json::parse(document());
    for (const json::Value& order : *all.as_array()) {
      r.canonical.push_back(json::to_string(order));
      std::string s;
      append_shuffled(s, order, rng);
      r.shuffled.push_back(std::move(s));
      r.bytes += r.canonical.back().size();
    }
    return r;
  }();
  return records;
}

void set_record_bytes(benchmark::State& state) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * order_records().bytes));
}

// One iteration covers all 500 records, so the reported time is for the whole set, not for one
// order.
void parse_and_print(benchmark::State& state, const std::vector<std::string>& texts) {
  for (auto _ : state) {
    for (const std::string& t : texts) {
      auto v = json::parse(t);
      if (!v) state.SkipWithError(v.error().display().c_str());
      std::string s = json::to_string(*v);
      benchmark::DoNotOptimize(s);
    }
  }
  set_record_bytes(state);
}

// The figure to hold against BM_IsCanonical_Orders, which reads the same texts.
void BM_ParsePrint_Orders(benchmark::State& state) { parse_and_print(state, order_records().canonical); }
BENCHMARK(BM_ParsePrint_Orders);

// The counterpart of BM_Canonicalize_Orders, over the same shuffled texts.
void BM_ParsePrint_ShuffledOrders(benchmark::State& state) { parse_and_print(state, order_records().shuffled); }
BENCHMARK(BM_ParsePrint_ShuffledOrders);

void BM_IsCanonical_Orders(benchmark::State& state) {
  const auto& texts = order_records().canonical;
  for (auto _ : state) {
    for (const std::string& t : texts) {
      // These texts were printed by json::to_string from a parsed Value, so a negative answer is
      // an error, not a case to measure.
      if (!json::is_canonical(t)) state.SkipWithError("a canonical record was not judged canonical");
    }
  }
  set_record_bytes(state);
}
BENCHMARK(BM_IsCanonical_Orders);

void BM_Canonicalize_Orders(benchmark::State& state) {
  const auto& texts = order_records().shuffled;
  for (auto _ : state) {
    for (const std::string& t : texts) {
      // canonicalize can decline a text instead of returning one. None of these records should be
      // declined, since they are valid JSON with only their keys moved.
      auto s = json::canonicalize(t);
      if (!s) state.SkipWithError("a shuffled record was declined");
      benchmark::DoNotOptimize(s);
    }
  }
  set_record_bytes(state);
}
BENCHMARK(BM_Canonicalize_Orders);

}  // namespace
}  // namespace velto
