/*
 * Pins the exact text of the projection, because the ledger takes its columns and payment rows
 * from these keys. Payload strings pass through decode_create_order_payload and then
 * project_local_order, so a change in decoding shows here too. Two golden tests fix the whole
 * object, for a full sale and a bare one, and a table then varies the request and compares only
 * the keys that the change decides. The last two tests call method_is_cash and the decoder
 * directly, since the projection leans on both.
 */
#include "core/ledger/projection.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.h"

namespace velto::ledger {
namespace {

// Differs from the idempotency_key in the first golden payload, so that test shows which of the
// two gets stored.
constexpr std::string_view kOrderId = "cccccccc-cccc-4ccc-8ccc-cccccccccccc";

// Entries are active unless a case says otherwise; the cash test ignores that flag, as the
// inactive wallet case below shows.
menu::CachedPaymentMethod method(std::string name, bool is_cash, bool is_active = true) {
  menu::CachedPaymentMethod m;
  m.name = std::move(name);
  m.is_cash = is_cash;
  m.is_active = is_active;
  return m;
}

api::CheckoutCommand command(std::string_view payload) {
  auto c = api::decode_create_order_payload(payload);
  // EXPECT and not ASSERT, because a fatal assertion needs a function that returns void. The error
  // is read only when decoding failed, as a result that holds a value has none.
  EXPECT_TRUE(c.has_value()) << payload << ": " << (c ? "" : c.error().display());
  // After a failed decode the test carries on with a default command, having already been marked
  // as failed.
  return c ? std::move(*c) : api::CheckoutCommand{};
}

// A payload whose request is the required members plus `extra` (JSON members with a leading comma
// when not empty), and `tail` after the request (",\"device\":{...}").
std::string payload(std::string_view extra, std::string_view tail = "") {
  // The request object is left open here, so extra lands inside it and tail lands beside it in the
  // outer object. Extra should not repeat one of these four members, as the key would then appear
  // twice.
  std::string p = R"({"request":{"branch_id":"11111111-1111-4111-8111-111111111111","items":[],)"
                  R"("payment_method":"cash","till_id":"55555555-5555-4555-8555-555555555555")";
  p += extra;
  p += "}";
  p += tail;
  p += "}";
  return p;
}

// Without cached methods the cash flags rest on the name alone: exactly "cash" is cash and any
// other code is not.
std::string project(std::string_view payload_text, const std::vector<menu::CachedPaymentMethod>& methods = {}) {
  return json::to_string(project_local_order(command(payload_text), kOrderId, "", "", methods));
}

TEST(LocalOrderProjectionTest, StampedSaleWithSplitsAndTipIsTheGoldenText) {
  // The request carries values that must lose: number 99, code REQ and verification req give way
  // to the stamp, and its idempotency_key to the local order id. Members such as deals,
  // service_mode, started_by and approval must leave no key of their own. The money is consistent:
  // 3000 - 300 + 378 = 3078, the splits 3000 + 78 make the same total, and 5000 - 3078 leaves 1922
  // change, with the card tip of 200 outside all of it.
  const std::string p =
      R"({"request":{"amount_tendered":5000,"branch_id":"11111111-1111-4111-8111-111111111111","change_given":1922,)"
      R"("created_at":"2024-07-15T10:15:00+03:00","customer_id":"66666666-6666-4666-8666-666666666666",)"
      R"("customer_name":"","deals":[],"device_code":"REQ","device_id":"77777777-7777-4777-8777-777777777777",)"
      R"("discount_amount":300,"discount_applied_by":"44444444-4444-4444-8444-444444444444",)"
      R"("discount_approval_id":null,"discount_id":"88888888-8888-4888-8888-888888888888",)"
      R"("discount_kind":"preset","discount_percent_bps":1000,"discount_type":"percentage",)"
      R"("idempotency_key":"99999999-9999-4999-8999-999999999999",)"
      R"("items":[{"addons":[{"addon_item_id":"BBBBBBBB-BBBB-4BBB-8BBB-BBBBBBBBBBBB","quantity":1}],)"
      R"("menu_item_id":"AAAAAAAA-AAAA-4AAA-8AAA-AAAAAAAAAAAA","notes":null,"quantity":2,"unit_price":1500}],)"
      R"("notes":"no ice","order_number":99,"order_ref":"CAI-240715-K-41","payment_method":"cash",)"
      R"("payment_splits":[{"amount":3000,"method":"cash","reference":"r1"},{"amount":78,"method":"card"}],)"
      R"("service_mode":"dine_in","subtotal":3000,"tax_amount":378,"till_id":"55555555-5555-4555-8555-555555555555",)"
      R"("tip_amount":200,"tip_payment_method":"card","total_amount":3078,"verification":"req"},)"
      R"("approval":{"id":"x"},"started_by":"someone",)"
      R"("device":{"device_id":"dev-1","device_code":"K","order_number":41,"verification":"lan"}})";
  // Opposite flags for the two methods, so the legs show that each split is looked up by its own
  // method, and tip_is_cash that the tip follows card and not the sale's payment method.
  const std::vector<menu::CachedPaymentMethod> methods{method("card", false), method("cash", true)};
  const json::Value projected =
      project_local_order(command(p), kOrderId, "44444444-4444-4444-8444-444444444444", "Mona", methods);
  // Compared as text, so key order and number format count as well as values. The item UUIDs go in
  // as upper case and must come out as lower case, while the null notes of the item stay in place.
  EXPECT_EQ(json::to_string(projected),
            R"({"amount_tendered":5000,"branch_id":"11111111-1111-4111-8111-111111111111","change_given":1922,)"
            R"("created_at":"2024-07-15T10:15:00+03:00","customer_id":"66666666-6666-4666-8666-666666666666",)"
            R"("customer_name":"","delivery_fee":0,"device_code":"K","discount_amount":300,)"
            R"("discount_applied_by":"44444444-4444-4444-8444-444444444444","discount_approval_id":null,)"
            R"("discount_id":"88888888-8888-4888-8888-888888888888","discount_kind":"preset",)"
            R"("discount_percent_bps":1000,"discount_type":"percentage","display_number":"K-41",)"
            R"("id":"cccccccc-cccc-4ccc-8ccc-cccccccccccc","idempotency_key":"cccccccc-cccc-4ccc-8ccc-cccccccccccc",)"
            R"("items":[],"local_items":[{"addons":[{"addon_item_id":"bbbbbbbb-bbbb-4bbb-8bbb-bbbbbbbbbbbb",)"
            R"("quantity":1}],"menu_item_id":"aaaaaaaa-aaaa-4aaa-8aaa-aaaaaaaaaaaa","notes":null,"quantity":2,)"
            R"("unit_price":1500}],"notes":"no ice","order_number":41,"order_ref":"CAI-240715-K-41",)"
            R"("order_type":"takeaway","payment_legs":[{"amount":3000,"is_cash":true,"method":"cash"},)"
            R"({"amount":78,"is_cash":false,"method":"card"}],"payment_method":"cash","price_flagged":false,)"
            R"("service_charge_amount":0,"shift_id":"55555555-5555-4555-8555-555555555555","status":"completed",)"
            R"("subtotal":3000,"tax_amount":378,"teller_id":"44444444-4444-4444-8444-444444444444",)"
            R"("teller_name":"Mona","till_id":"55555555-5555-4555-8555-555555555555","tip_amount":200,)"
            R"("tip_is_cash":false,"tip_payment_method":"card","total_amount":3078,"verification":"lan"})");
  // The bare sale below expects the same count, so a key that is dropped when its value is missing
  // would be noticed.
  EXPECT_EQ(projected.as_object()->size(), 40u);
}

TEST(LocalOrderProjectionTest, BareSaleWithoutStampIsTheGoldenText) {
  const json::Value projected = project_local_order(command(payload("")), kOrderId, "", "", {});
  // With no split list there is still one leg, of amount 0 because the request has no total. It is
  // flagged as cash by its name, as no methods are cached, whereas tip_is_cash is null because
  // there is no positive tip.
  EXPECT_EQ(json::to_string(projected),
            R"({"amount_tendered":null,"branch_id":"11111111-1111-4111-8111-111111111111","change_given":null,)"
            R"("created_at":null,"customer_id":null,"customer_name":null,"delivery_fee":0,"device_code":null,)"
            R"("discount_amount":0,"discount_applied_by":null,"discount_approval_id":null,"discount_id":null,)"
            R"("discount_kind":null,"discount_percent_bps":null,"discount_type":null,"display_number":"",)"
            R"("id":"cccccccc-cccc-4ccc-8ccc-cccccccccccc","idempotency_key":"cccccccc-cccc-4ccc-8ccc-cccccccccccc",)"
            R"("items":[],"local_items":[],"notes":null,"order_number":null,"order_ref":null,)"
            R"("order_type":"takeaway","payment_legs":[{"amount":0,"is_cash":true,"method":"cash"}],)"
            R"("payment_method":"cash","price_flagged":false,"service_charge_amount":0,)"
            R"("shift_id":"55555555-5555-4555-8555-555555555555","status":"completed","subtotal":0,"tax_amount":0,)"
            R"("teller_id":"","teller_name":"","till_id":"55555555-5555-4555-8555-555555555555","tip_amount":0,)"
            R"("tip_is_cash":null,"tip_payment_method":null,"total_amount":0,"verification":null})");
  EXPECT_EQ(projected.as_object()->size(), 40u);
}

// The keys that one request change decides, as compact JSON of those keys only.
std::string keys_of(const std::string& projected_text, const std::vector<std::string_view>& keys) {
  const json::Value v = json::parse(projected_text).value();
  // The object keeps its keys in byte order, so the wanted text has to list them sorted, whatever
  // the order in keys.
  json::Object picked;
  // The result of find is dereferenced without a check, so keys may name only members that the
  // projection writes.
  for (std::string_view k : keys) picked.set(std::string(k), *v.find(k));
  return json::to_string(json::Value(std::move(picked)));
}

TEST(LocalOrderProjectionTest, LegsTipFlagStampAndTimeFollowTheRequest) {
  // An entry that contradicts its own name, used to show that the cached flag outranks the rule
  // for the bare code "cash".
  const std::vector<menu::CachedPaymentMethod> cash_is_not_cash{method("cash", false)};
  struct Case {
    std::string name;
    std::string payload;
    std::vector<menu::CachedPaymentMethod> methods;
    std::vector<std::string_view> keys;
    std::string want;
  };
  // Names are compared by case, so "Cash" is not cash when nothing is cached, and a negative split
  // stays a leg with its sign. A tip of 50 without a method borrows the flag of the payment
  // method, but one of 0 or -5 has no flag at all. The stamp numbered 7 beats the request's number
  // 3, and without a device code the display number is a plain "7" with no hyphen. Fractions of a
  // second print as three digits when whole milliseconds suffice (.5 becomes .500) and as six for
  // a single microsecond.
  const std::vector<Case> cases = {
      {"empty split list gives no leg", payload(R"(,"payment_splits":[],"total_amount":900)"), {},
       {"payment_legs", "total_amount"}, R"({"payment_legs":[],"total_amount":900})"},
      {"null split list gives the one leg", payload(R"(,"payment_splits":null,"total_amount":900)"), {},
       {"payment_legs"}, R"({"payment_legs":[{"amount":900,"is_cash":true,"method":"cash"}]})"},
      {"uncached codes: only exactly cash is cash",
       payload(R"(,"payment_splits":[{"amount":3000,"method":"cash"},{"amount":2000,"method":"Cash"},)"
               R"({"amount":-5,"method":"card"}])"),
       {}, {"payment_legs"},
       R"({"payment_legs":[{"amount":3000,"is_cash":true,"method":"cash"},)"
       R"({"amount":2000,"is_cash":false,"method":"Cash"},{"amount":-5,"is_cash":false,"method":"card"}]})"},
      {"a cached cash entry that is not cash", payload(R"(,"total_amount":100)"), cash_is_not_cash,
       {"payment_legs"}, R"({"payment_legs":[{"amount":100,"is_cash":false,"method":"cash"}]})"},
      {"tip 0 with a method", payload(R"(,"tip_amount":0,"tip_payment_method":"card")"), {},
       {"tip_amount", "tip_is_cash", "tip_payment_method"},
       R"({"tip_amount":0,"tip_is_cash":null,"tip_payment_method":"card"})"},
      {"negative tip", payload(R"(,"tip_amount":-5,"tip_payment_method":"cash")"), {},
       {"tip_amount", "tip_is_cash"}, R"({"tip_amount":-5,"tip_is_cash":null})"},
      {"positive tip takes the payment method's flag", payload(R"(,"tip_amount":50)"), {},
       {"tip_is_cash", "tip_payment_method"}, R"({"tip_is_cash":true,"tip_payment_method":null})"},
      {"positive tip with its own method", payload(R"(,"tip_amount":50,"tip_payment_method":"card")"), {},
       {"tip_is_cash"}, R"({"tip_is_cash":false})"},
      {"stamp with an empty device code",
       payload(R"(,"order_number":3,"device_code":"REQ","verification":"req")",
               R"(,"device":{"device_id":"d","device_code":"","order_number":7,"verification":null})"),
       {}, {"device_code", "display_number", "order_number", "verification"},
       R"({"device_code":"","display_number":"7","order_number":7,"verification":null})"},
      {"no stamp keeps the request's number only", payload(R"(,"order_number":12,"device_code":"REQ")"), {},
       {"device_code", "display_number", "order_number"},
       R"({"device_code":null,"display_number":"","order_number":12})"},
      {"a fraction of 500 ms", payload(R"(,"created_at":"2024-07-15T10:15:00.5+03:00")"), {}, {"created_at"},
       R"({"created_at":"2024-07-15T10:15:00.500+03:00"})"},
      {"a fraction of 1 us", payload(R"(,"created_at":"2024-07-15T10:15:00.000001+03:00")"), {}, {"created_at"},
       R"({"created_at":"2024-07-15T10:15:00.000001+03:00"})"},
      {"a zero offset is +00:00", payload(R"(,"created_at":"2024-07-15T07:15:00Z")"), {}, {"created_at"},
       R"({"created_at":"2024-07-15T07:15:00+00:00"})"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(keys_of(project(c.payload, c.methods), c.keys), c.want) << c.name;
  }
}

TEST(LocalOrderProjectionTest, OlderTillKeyOfAQueuedRequestNamesTheTill) {
  // Written out by hand, because payload() always includes till_id and this request must name its
  // till by shift_id alone.
  const std::string p =
      R"({"request":{"branch_id":"11111111-1111-4111-8111-111111111111","items":[],"payment_method":"cash",)"
      R"("shift_id":"55555555-5555-4555-8555-555555555555"}})";
  // The decoder reads the older key into the request's till, and the projection then writes that
  // one till under both keys.
  EXPECT_EQ(keys_of(project(p), {"shift_id", "till_id"}),
            R"({"shift_id":"55555555-5555-4555-8555-555555555555","till_id":"55555555-5555-4555-8555-555555555555"})");
}

TEST(MethodIsCashTest, FirstEntryOfTheNameDecidesElseOnlyExactlyCash) {
  struct Case {
    std::vector<menu::CachedPaymentMethod> methods;
    std::string_view code;
    bool want;
  };
  // An exact name match decides first, active or not, and of two entries with the same name the
  // earlier one wins, as the two x rows show from both sides. Only when no entry matches does the
  // code itself decide: a cached "Cash" is no match for "cash", which is then cash by its own
  // name, and a cached card says nothing about it either.
  const Case cases[] = {
      {{}, "cash", true},
      {{}, "CASH", false},
      {{}, "", false},
      {{method("card", false)}, "cash", true},
      {{method("cash", false)}, "cash", false},
      {{method("wallet", true)}, "wallet", true},
      {{method("wallet", true, /*is_active=*/false)}, "wallet", true},
      {{method("Cash", true)}, "cash", true},  // no entry of that exact name
      {{method("Cash", true)}, "Cash", true},
      {{method("x", false), method("x", true)}, "x", false},
      {{method("x", true), method("x", false)}, "x", true},
  };
  for (const Case& c : cases) EXPECT_EQ(menu::method_is_cash(c.methods, c.code), c.want) << c.code;
}

TEST(CheckoutCommandTest, DecodesPayloadsAndRefusesBrokenOnes) {
  // A complete object with its closing brace, so it can be placed both as a member's value and as
  // an array element.
  const std::string request = R"({"branch_id":"11111111-1111-4111-8111-111111111111","items":[],)"
                              R"("payment_method":"cash","till_id":"55555555-5555-4555-8555-555555555555"})";
  auto bare = api::decode_create_order_payload(R"({"request":)" + request + "}");
  auto null_approval = api::decode_create_order_payload(R"({"request":)" + request + R"(,"approval":null,"device":null})");
  // Both results are dereferenced below, so a failed decode has to stop the test here.
  ASSERT_TRUE(bare.has_value());
  ASSERT_TRUE(null_approval.has_value());
  // Explicit nulls must decode to the same command as absent members, so later code needs to tell
  // only two states apart for the stamp and the approval.
  EXPECT_EQ(*bare, *null_approval);
  EXPECT_FALSE(bare->device.has_value());
  EXPECT_FALSE(bare->approval.has_value());

  // The same command in array form, told apart by position: the request comes first, then the
  // device as an array of its own with the order number third, then the starter.
  auto positional = api::decode_create_order_payload(
      "[" + request + R"(,["d","K",41,"lan"],"starter",{"ok":true}])");
  // The streamed error is evaluated only when the assertion fails, so error() is not called on a
  // result that holds a value.
  ASSERT_TRUE(positional.has_value()) << positional.error().display();
  EXPECT_EQ(positional->device->order_number, 41);
  EXPECT_EQ(positional->started_by, "starter");

  struct Bad {
    std::string payload;
    std::string_view message;
  };
  // The decoder is stricter than the settle helpers, where a fractional amount reads 0: an order
  // number of 1.5 refuses the whole payload. The stamp's verification must be present even when it
  // is null; the stamped case above decodes with null, while leaving the key out is an error.
  const Bad bad[] = {
      {R"({"approval":{}})", "missing field `request`"},
      {"not json", ""},
      {R"({"request":)" + request + R"(,"device":{"device_id":"d","device_code":"K","order_number":1.5,"verification":null}})",
       "expected i64"},
      {R"({"request":)" + request + R"(,"device":{"device_id":"d","device_code":"K","order_number":1}})",
       "missing field `verification`"},
  };
  for (const Bad& b : bad) {
    auto r = api::decode_create_order_payload(b.payload);
    ASSERT_FALSE(r.has_value()) << b.payload;
    // Looks for a fragment and not the whole text, so the decoder may add context around the
    // message.
    EXPECT_NE(r.error().message.find(b.message), std::string::npos) << r.error().message;
  }
}

}  // namespace
}  // namespace velto::ledger
