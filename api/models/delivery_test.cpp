/*
 * Checks the reading of delivery orders, finalise replies and branch settings, and the writing of
 * orders and settings. Fixtures in the writer's own form let a test compare written text with the
 * input directly. Two helpers derive variants: `with` sets or removes one key, and `array_of`
 * turns an object into its array form, cut to a length. Tables of cases then pair a text with a
 * part of the expected error, while round trips compare whole records.
 */
#include "api/models/delivery.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "api/models/order_test_fixtures.h"

namespace velto::api {
namespace {

using test::outcome;
using test::parse_or_die;
using ::testing::HasSubstr;

// Every key given, in the form the writer prints (keys in byte order, "Z" for a zero offset).
constexpr std::string_view kDeliveryOrder =
    R"({"address_id":null,"address_line":"12 Nile St","branch_id":"11111111-1111-4111-8111-111111111111",)"
    R"("cancel_reason":null,"cancel_restocked":false,"cancelled_at":null,)"
    R"("cart":{"lines":[{"name":"Latte","qty":2}],"total":2280},"channel":"outside",)"
    R"("confirmed_at":"2024-05-01T10:00:00+03:00","contact_override":true,"created_at":"2024-05-01T07:00:00Z",)"
    R"("customer_id":"66666666-6666-4666-8666-666666666666","customer_lat":30.0,"customer_lng":31.25,)"
    R"("customer_name":"Salma","customer_phone":"+201000000000","delivered_at":null,"delivery_fee":2500,)"
    R"("delivery_notes":"Ring twice","delivery_ref":"D-17","delivery_zone_id":"b0b0b0b0-b0b0-4b0b-8b0b-b0b0b0b0b0b0",)"
    R"("discount_amount":100,"discount_id":null,"discount_rate":0.1,"discount_type":"percentage",)"
    R"("discount_value":3000000000,"distance_source":"road","extra_prep_minutes":10,"floor":"3",)"
    R"("id":"d0d0d0d0-d0d0-4d0d-8d0d-d0d0d0d0d0d0","landmark":"Mall gate","order_id":null,)"
    R"("org_id":"e0e0e0e0-e0e0-4e0e-8e0e-e0e0e0e0e0e0","otp_verified":true,"out_for_delivery_at":null,)"
    R"("payment_method":"cash","payment_method_hint":"cash","place_name":"Tower B",)"
    R"("preparing_at":"2024-05-01T07:00:00.500Z","ready_at":null,"receipt_printed_at":null,"rejected_at":null,)"
    R"("road_distance_meters":4200,"service_charge_amount":0,"service_charge_rate_applied":0.12,)"
    R"("status":"confirmed","subtotal":2000,"tax_amount":280,"tax_inclusive":false,"tax_rate_applied":0.14,)"
    R"("total":4780,"unit_number":"12","updated_at":"2024-05-01T07:05:00Z"})";

// The 15 required keys and nothing else. `cart` is null on purpose: the key must be there, but
// null is a valid value for it. The text is in byte order of keys, so it can be compared with the
// writer's output.
constexpr std::string_view kDeliveryRequiredOnly =
    R"({"branch_id":"11111111-1111-4111-8111-111111111111","cart":null,"channel":"in_mall",)"
    R"("created_at":"2024-05-01T07:00:00Z","customer_name":"Salma","customer_phone":"0100","delivery_fee":0,)"
    R"("extra_prep_minutes":0,"id":"d0d0d0d0-d0d0-4d0d-8d0d-d0d0d0d0d0d0","org_id":"e0e0e0e0-e0e0-4e0e-8e0e-e0e0e0e0e0e0",)"
    R"("otp_verified":false,"status":"received","subtotal":0,"total":0,"updated_at":"2024-05-01T07:00:00Z"})";

// The values of `object` in key order (= declared order), cut to `n`.
std::string array_of(std::string_view object, std::size_t n) {
  // Works only while the records declare their fields in key order. The object given must also
  // hold the leading keys without gaps, or later values slide into the wrong positions.
  const json::Value parsed = parse_or_die(object);
  json::Array a;
  for (const auto& [key, value] : *parsed.as_object()) a.push_back(value);
  // `n` must not exceed the number of keys, since resize would then add filler values instead of
  // failing.
  a.resize(n);
  return json::to_string(json::Value(std::move(a)));
}

// `object` with `key` set to the JSON `value`, or removed when `value` is empty.
std::string with(std::string_view object, std::string_view key, std::string_view value) {
  // Parsing and writing again puts a new key in its byte-order place. An object built this way
  // cannot hold a key twice, so the duplicate-key cases splice raw text instead.
  json::Value v = parse_or_die(object);
  // Empty text is not valid JSON, so it is free to mean removal. An empty JSON string is passed as
  // two quote characters.
  if (value.empty()) v.as_object()->erase(key);
  else v.set(std::string(key), parse_or_die(value));
  return json::to_string(v);
}

// Follows one order from text to record and back, first with all 53 keys and then with the
// required ones alone.
TEST(DeliveryOrderTest, ReadsBothFormsAndWritesItselfBack) {
  auto order = delivery_order_from_json(kDeliveryOrder);
  ASSERT_TRUE(order.has_value()) << outcome(order);
  EXPECT_TRUE(order->address_id.is_null());
  EXPECT_EQ(order->customer_lat, json::Maybe<double>(30.0));
  // 3000000000 is above the 32-bit limit of 2147483647, so this field must be read wider than the
  // money fields.
  EXPECT_EQ(order->discount_value, 3000000000);
  // +03:00 is kept as 10800 seconds rather than turned into UTC, which is what lets the writer
  // print the same text again.
  EXPECT_EQ(order->confirmed_at.value().offset_seconds, 3 * 3600);
  EXPECT_EQ(json::to_string(order->cart), R"({"lines":[{"name":"Latte","qty":2}],"total":2280})");
  // Exact text equality covers key order, nulls, "30.0" keeping its decimal and ".500Z" keeping
  // its three digits all at once.
  EXPECT_EQ(json::to_string(write_delivery_order_json(*order)), kDeliveryOrder);
  EXPECT_EQ(delivery_order_from_value(parse_or_die(kDeliveryOrder)).value(), *order);
  // The same 53 values without keys must give an equal record, which also proves that declared
  // order and key order agree.
  EXPECT_EQ(delivery_order_from_json(array_of(kDeliveryOrder, 53)).value(), *order);
  // A manual percentage comes back with its fraction and is written as given.
  const std::string fractional = with(kDeliveryOrder, "discount_value", "12.5");
  auto with_fraction = delivery_order_from_json(fractional);
  ASSERT_TRUE(with_fraction.has_value()) << outcome(with_fraction);
  // A whole discount compares equal to a plain integer above; one with a fraction is built by
  // with_fraction, and 12.5 must not be rounded on the way.
  EXPECT_EQ(with_fraction->discount_value, DiscountValue::with_fraction(12.5));
  EXPECT_EQ(json::to_string(write_delivery_order_json(*with_fraction)), fractional);

  // Only the required keys: the 29 three-state fields absent, the nine others none; written back
  // as themselves, `contact_override` as null.
  auto bare = delivery_order_from_json(kDeliveryRequiredOnly);
  ASSERT_TRUE(bare.has_value()) << outcome(bare);
  EXPECT_TRUE(bare->address_id.is_absent());
  EXPECT_TRUE(bare->cart.is_null());
  EXPECT_FALSE(bare->tax_inclusive.has_value());
  // `contact_override` is the one key the writer adds: it is written as null when none, while the
  // other unset fields are left out.
  EXPECT_EQ(json::to_string(write_delivery_order_json(*bare)), with(kDeliveryRequiredOnly, "contact_override", "null"));
  // The added null reads back as none, so the record is unchanged although its text grew by one
  // key.
  EXPECT_EQ(delivery_order_from_value(write_delivery_order_json(*bare)).value(), *bare);
}

TEST(DeliveryOrderTest, PresenceAndValueRules) {
  // The length named is the index of the first position that cannot be absent. For [] the two
  // address fields may be absent, so `branch_id` at index 2 fails. After three values, indexes 3
  // to 5 may be absent and `cart` at 6 fails. With 52, `updated_at` at index 52 is left. Keys
  // match by exact case, so "Status" counts as unknown and `status` is still missing. An unknown
  // status word or a negative fee passes, because only kind and range are checked.
  struct Case {
    std::string text;
    std::string_view outcome;  // "ok" or a part of the error's text
  } cases[] = {
      {"[]", "invalid length 2, expected struct DeliveryOrder with 53 elements"},
      {array_of(kDeliveryOrder, 3), "invalid length 6, expected struct DeliveryOrder with 53 elements"},
      {array_of(kDeliveryOrder, 52), "invalid length 52, expected struct DeliveryOrder with 53 elements"},
      {array_of(kDeliveryOrder, 53).insert(array_of(kDeliveryOrder, 53).size() - 1, ",0"), "trailing characters"},
      {std::string(kDeliveryRequiredOnly) + " {}", "trailing characters"},
      {"null", "invalid type: null, expected struct DeliveryOrder"},
      {with(kDeliveryRequiredOnly, "cart", ""), "missing field `cart`"},
      {with(with(kDeliveryRequiredOnly, "branch_id", ""), "updated_at", ""), "missing field `branch_id`"},
      {with(with(kDeliveryRequiredOnly, "status", ""), "Status", "\"received\""), "missing field `status`"},
      {with(kDeliveryRequiredOnly, "status", "\"lost_in_space\""), "ok"},
      {with(kDeliveryRequiredOnly, "status", "null"), "invalid type: null, expected a string"},
      {with(kDeliveryRequiredOnly, "delivery_fee", "12.5"), "invalid type: floating point `12.5`, expected i32"},
      {with(kDeliveryRequiredOnly, "delivery_fee", "2147483648"), "invalid value: integer `2147483648`, expected i32"},
      {with(kDeliveryRequiredOnly, "delivery_fee", "-5"), "ok"},
      {with(kDeliveryRequiredOnly, "discount_value", "9223372036854775807"), "ok"},
      {with(kDeliveryRequiredOnly, "discount_value", "9223372036854775808"), "expected i64"},
      {with(kDeliveryRequiredOnly, "discount_value", "12.5"), "ok"},
      {with(kDeliveryRequiredOnly, "customer_phone", "201000000000"), "invalid type: integer `201000000000`, expected a string"},
      {with(kDeliveryRequiredOnly, "zone_name", R"({"a":[1,{"b":[]}]})"), "ok"},
      {with(kDeliveryRequiredOnly, "created_at", "\"2024-05-01T08:33:51\""), "invalid date-time"},
      {"{\"id\":\"d0d0d0d0-d0d0-4d0d-8d0d-d0d0d0d0d0d0\"," + std::string(kDeliveryRequiredOnly).substr(1), "duplicate field `id`"},
  };
  for (const Case& c : cases) {
    // Gives "ok" for a record that was read, or the error's text.
    const std::string got = outcome(delivery_order_from_json(c.text));
    // Success is compared exactly, since a substring check for "ok" could also match inside an
    // error message.
    if (c.outcome == "ok") {
      EXPECT_EQ(got, "ok") << c.text;
    }
    else EXPECT_THAT(got, HasSubstr(c.outcome)) << c.text;
  }
  // Three-state fields keep null apart from absent; plain optional ones do not.
  auto read = [](const std::string& t) { return delivery_order_from_json(t).value(); };
  // A null `address_id` must differ from a missing one, so the two records are unequal.
  EXPECT_NE(read(with(kDeliveryRequiredOnly, "address_id", "null")), read(std::string(kDeliveryRequiredOnly)));
  // `tax_inclusive` is a plain optional, so null and missing both become none and the records are
  // equal.
  EXPECT_EQ(read(with(kDeliveryRequiredOnly, "tax_inclusive", "null")), read(std::string(kDeliveryRequiredOnly)));
  const DeliveryOrder shifted = read(with(kDeliveryRequiredOnly, "created_at", "\"2024-05-01T08:33:51+02:00\""));
  // 08:33:51 at +02:00 is 06:33:51 UTC. The seconds count the UTC instant, and the offset is kept
  // beside it as 2 * 3600 = 7200.
  EXPECT_EQ(shifted.created_at.unix_seconds, 1714545231);
  EXPECT_EQ(shifted.created_at.offset_seconds, 7200);
}

// Embeds the smallest delivery order in a finalise reply, then checks the optional `order_ref` and
// the errors of both the outer and the inner record.
TEST(FinalizeResponseTest, ReadsTheFinalisedOrderAndItsSale) {
  const std::string order(kDeliveryRequiredOnly);
  // Leaves `order_ref` out, so this text doubles as the reference for the null case below.
  const std::string reply = R"({"delivery_order":)" + order +
                            R"(,"order_id":"22222222-2222-4222-8222-222222222222","warnings":[]})";
  auto r = finalize_response_from_json(reply);
  ASSERT_TRUE(r.has_value()) << outcome(r);
  EXPECT_FALSE(r->order_ref.has_value());
  EXPECT_EQ(r->delivery_order.status, "received");
  // substr(1) drops the opening brace so that the new key can go in front. Null must give the same
  // record as a missing key.
  auto with_ref = finalize_response_from_json(R"({"order_ref":null,)" + reply.substr(1));
  EXPECT_EQ(with_ref.value(), *r);
  // The outer record is in array form while the order inside it is an object: each record picks
  // its form on its own.
  EXPECT_EQ(finalize_response_from_json("[" + order + R"(,"22222222-2222-4222-8222-222222222222","R-1",["late"]])")
                ->warnings,
            std::vector<std::string>{"late"});

  // Arrays of two and of three values both name 3: after two, `order_ref` at index 2 is allowed to
  // be none, so `warnings` at index 3 is the first failure either way. One value stops at
  // `order_id`, index 1. A missing `org_id` shows that an error inside the nested order fails the
  // whole reply.
  struct Case {
    std::string text;
    std::string_view outcome;
  } cases[] = {
      {R"({"delivery_order":)" + order + R"(,"order_id":"22222222-2222-4222-8222-222222222222"})",
       "missing field `warnings`"},
      {"[" + order + R"(,"22222222-2222-4222-8222-222222222222"])",
       "invalid length 3, expected struct FinalizeResponse with 4 elements"},
      {"[" + order + R"(,"22222222-2222-4222-8222-222222222222","R-1"])",
       "invalid length 3, expected struct FinalizeResponse with 4 elements"},
      {"[" + order + "]", "invalid length 1, expected struct FinalizeResponse with 4 elements"},
      {R"({"delivery_order":)" + with(order, "org_id", "") + R"(,"order_id":"22222222-2222-4222-8222-222222222222",)"
                                                              R"("warnings":[]})",
       "missing field `org_id`"},
      {reply + "x", "trailing characters"},
  };
  for (const Case& c : cases) EXPECT_THAT(outcome(finalize_response_from_json(c.text)), HasSubstr(c.outcome)) << c.text;
}

// The 15 required keys in byte order, the form the writer prints. The fee of -5 is deliberate: no
// lower bound is applied.
constexpr std::string_view kSettingsRequired =
    R"({"branch_id":"11111111-1111-4111-8111-111111111111","in_mall_enabled":true,"in_mall_fee":500,)"
    R"("in_mall_override":"auto","in_mall_require_location":false,"otp_required":true,"outside_enabled":true,)"
    R"("outside_override":"open","pickup_enabled":false,"pickup_fee":0,"pickup_override":"closed",)"
    R"("prep_time_minutes":20,"umbrella_enabled":false,"umbrella_fee":-5,"umbrella_override":"auto"})";

// Absent three-state fields must not turn up in the output, so the written text equals the input.
TEST(BranchDeliverySettingsTest, RequiredKeysAloneWriteExactlyThemselves) {
  auto s = branch_delivery_settings_from_json(kSettingsRequired);
  ASSERT_TRUE(s.has_value()) << outcome(s);
  EXPECT_TRUE(s->auto_reject_minutes.is_absent());
  EXPECT_EQ(s->umbrella_fee, -5);
  EXPECT_EQ(json::to_string(write_branch_delivery_settings_json(*s)), kSettingsRequired);
  EXPECT_EQ(write_branch_delivery_settings_json(*s).as_object()->size(), 15u);
  // Cutting to the 15 required values does not make a valid short array. The `branch_id` text
  // comes first and lands on `auto_reject_minutes`, a 32-bit integer, so the kind check fails
  // before the length matters.
  EXPECT_EQ(branch_delivery_settings_from_json(array_of(kSettingsRequired, 15)).error().message,
            "invalid type: string \"11111111-1111-4111-8111-111111111111\", expected i32");
}

// Absent, null and set must stay apart through a read and a write, with 0, -1 and "" counted as
// set values and not as missing ones.
TEST(BranchDeliverySettingsTest, ThreeStatesSurviveTheWriter) {
  // Keys out of order, a UUID in upper case, an unknown key, null and zero and empty values.
  const std::string reply =
      R"({"umbrella_open_time":"","outside_fee":700,"max_road_distance_meters":-1,"in_mall_discount_id":null,)"
      R"("outside_discount_id":"A0A0A0A0-A0A0-4A0A-8A0A-A0A0A0A0A0A0","auto_reject_minutes":0,)" +
      std::string(kSettingsRequired).substr(1);
  // `outside_fee` is not a field of the record, so it is skipped here and must not appear in the
  // written text below.
  auto s = branch_delivery_settings_from_json(reply);
  ASSERT_TRUE(s.has_value()) << outcome(s);
  const std::string written = json::to_string(write_branch_delivery_settings_json(*s));
  EXPECT_EQ(written,
            R"({"auto_reject_minutes":0,"branch_id":"11111111-1111-4111-8111-111111111111","in_mall_discount_id":null,)"
            R"("in_mall_enabled":true,"in_mall_fee":500,"in_mall_override":"auto","in_mall_require_location":false,)"
            R"("max_road_distance_meters":-1,"otp_required":true,"outside_discount_id":"a0a0a0a0-a0a0-4a0a-8a0a-a0a0a0a0a0a0",)"
            R"("outside_enabled":true,"outside_override":"open","pickup_enabled":false,"pickup_fee":0,)"
            R"("pickup_override":"closed","prep_time_minutes":20,"umbrella_enabled":false,"umbrella_fee":-5,)"
            R"("umbrella_open_time":"","umbrella_override":"auto"})");
  // The upper-case UUID was written in lower case, yet the records are equal because UUIDs are
  // compared as parsed values, not as text.
  EXPECT_EQ(branch_delivery_settings_from_json(written).value(), *s);
}

TEST(BranchDeliverySettingsTest, RefusesBadReplies) {
  // Adds two of the fourteen three-state keys to the fifteen required ones, giving 17; the loop
  // below adds the other twelve.
  const std::string every = with(with(kSettingsRequired, "auto_reject_minutes", "null"), "umbrella_open_time", "\"9\"");
  // `every` lacks some three-state keys; fill them so the array form has all 29.
  json::Value all = parse_or_die(every);
  for (std::string_view k : {"in_mall_close_time", "in_mall_discount_id", "in_mall_open_time", "max_road_distance_meters",
                             "outside_close_time", "outside_discount_id", "outside_open_time", "pickup_close_time",
                             "pickup_discount_id", "pickup_open_time", "umbrella_close_time", "umbrella_discount_id"})
    all.set(std::string(k), json::Value());
  const std::string full = json::to_string(all);
  // Guards the array cases: with a key missing, later values would shift and the cases would fail
  // for the wrong reason.
  ASSERT_EQ(all.as_object()->size(), 29u);
  // With all 29 values in place, the leading null belongs to `auto_reject_minutes` and reads as
  // null, not absent.
  auto first_null = branch_delivery_settings_from_json(array_of(full, 29));
  ASSERT_TRUE(first_null.has_value()) << outcome(first_null);
  EXPECT_TRUE(first_null->auto_reject_minutes.is_null());

  // [] names 1 because `auto_reject_minutes` at index 0 may be absent and `branch_id` may not; {}
  // names `branch_id` for the same reason. 25 values end just before `umbrella_enabled`, index 25,
  // which is required. With two required keys gone, `prep_time_minutes` is named since it is
  // declared before `umbrella_fee`. A number in quotes is refused, not converted.
  struct Case {
    std::string text;
    std::string_view outcome;
  } cases[] = {
      {"[]", "invalid length 1, expected struct BranchDeliverySettings with 29 elements at line 1 column 2"},
      {array_of(full, 25), "invalid length 25, expected struct BranchDeliverySettings with 29 elements"},
      {array_of(full, 29).insert(array_of(full, 29).size() - 1, ",0"), "trailing characters"},
      {"{}", "missing field `branch_id`"},
      {with(with(kSettingsRequired, "prep_time_minutes", ""), "umbrella_fee", ""), "missing field `prep_time_minutes`"},
      {with(kSettingsRequired, "in_mall_fee", "null"), "invalid type: null, expected i32"},
      {with(kSettingsRequired, "umbrella_fee", "1.5"), "invalid type: floating point `1.5`, expected i32"},
      {with(kSettingsRequired, "umbrella_fee", "\"15\""), "invalid type: string \"15\", expected i32"},
      {with(kSettingsRequired, "branch_id", "\"branch\""), "UUID parsing failed: "},
      {R"({"pickup_fee":1,)" + std::string(kSettingsRequired).substr(1), "duplicate field `pickup_fee`"},
      {"", "EOF while parsing a value"},
      {"null", "invalid type: null, expected struct BranchDeliverySettings"},
  };
  // Matches a part of the text because errors from reply text end with a line and column, which
  // only the first case spells out.
  for (const Case& c : cases)
    EXPECT_THAT(outcome(branch_delivery_settings_from_json(c.text)), HasSubstr(c.outcome)) << c.text;
}

}  // namespace
}  // namespace velto::api
