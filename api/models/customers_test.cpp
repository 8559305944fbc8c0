/*
 * Checks how a list of customer addresses is read from reply text. Two JSON fixtures, one with the
 * required keys alone and one with all 17, feed the cases directly, through array_of for the array
 * form, or through small text edits. The first test looks at the decoded fields, the second at the
 * error text of replies that must fail as a whole.
 */
#include "api/models/customers.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "api/models/order_test_fixtures.h"

namespace velto::api {
namespace {

using test::outcome;
using test::parse_or_die;
using ::testing::HasSubstr;

// The six required keys only, so the other eleven fields must come out absent. Edits in the
// refusal test rely on "channel" being the first key.
constexpr std::string_view kRequiredOnly =
    R"({"channel":"outside","created_at":"2024-07-15T10:00:00+03:00","customer_id":"66666666-6666-4666-8666-666666666666",)"
    R"("id":"a0a0a0a0-a0a0-4a0a-8a0a-a0a0a0a0a0a0","last_used_at":"2024-07-16T09:00:00Z","use_count":3})";

// All 17 keys, with `branch_id` and `landmark` null and `lat` written as the integer 30 to show
// that a float field takes it.
constexpr std::string_view kEveryKey =
    R"({"address_line":"12 Nile St","branch_id":null,"channel":"outside","created_at":"2024-07-15T10:00:00+03:00",)"
    R"("customer_id":"66666666-6666-4666-8666-666666666666","delivery_notes":"Ring twice",)"
    R"("delivery_zone_id":"b0b0b0b0-b0b0-4b0b-8b0b-b0b0b0b0b0b0","floor":"3","id":"a0a0a0a0-a0a0-4a0a-8a0a-a0a0a0a0a0a0",)"
    R"("label":"Home","landmark":null,"last_used_at":"2024-07-16T09:00:00Z","lat":30,"lng":31.25,)"
    R"("place_name":"Tower B","unit_number":"12","use_count":3})";

// The values of kEveryKey in declared order, cut to `n`.
std::string array_of(std::size_t n) {
  // Walking the parsed object gives key order, which matches declared order, so position i lands
  // on field i. Keep `n` at 17 or less: resize would otherwise add filler values.
  const json::Value every = parse_or_die(kEveryKey);
  json::Array a;
  for (const auto& [key, value] : *every.as_object()) a.push_back(value);
  a.resize(n);
  return json::to_string(json::Value(std::move(a)));
}

TEST(CustomerAddressTest, ReadsListsOfAddressesInBothForms) {
  // One list mixes both forms: two objects, then an array of 17 values.
  auto list = customer_addresses_from_json("[" + std::string(kRequiredOnly) + "," + std::string(kEveryKey) + "," +
                                           array_of(17) + "]");
  ASSERT_TRUE(list.has_value()) << outcome(list);
  ASSERT_EQ(list->size(), 3u);
  const CustomerAddress& bare = (*list)[0];
  EXPECT_TRUE(bare.floor.is_absent());
  EXPECT_TRUE(bare.lat.is_absent());
  EXPECT_EQ(bare.created_at.offset_seconds, 3 * 3600);
  const CustomerAddress& full = (*list)[1];
  EXPECT_TRUE(full.branch_id.is_null());
  EXPECT_TRUE(full.landmark.is_null());
  EXPECT_EQ(full.lat, json::Maybe<double>(30.0));
  EXPECT_EQ(full.floor, json::Maybe<std::string>("3"));
  // The array form must decode to the same record as the object form, nulls included.
  EXPECT_EQ((*list)[2], full);
  EXPECT_TRUE(customer_addresses_from_json(" [] ").value().empty());
}

TEST(CustomerAddressTest, RefusesBadRepliesWhole) {
  const std::string required(kRequiredOnly);
  // Swaps the first match of `from` in the required-only object and wraps the result in a list.
  // `from` must occur in the text, or replace throws.
  auto with = [&](std::string_view from, std::string_view to) {
    std::string t = required;
    return "[" + t.replace(t.find(from), from.size(), to) + "]";
  };
  // With ten values, `landmark` at index 10 may be absent, so the error comes at `last_used_at`,
  // index 11. With sixteen, only `use_count` at index 16 is left. 2147483648 is one more than a
  // 32-bit integer holds.
  struct Case {
    std::string text;
    std::string_view outcome;
  } cases[] = {
      {"[{}]", "missing field `channel`"},
      {"[" + array_of(10) + "]", "invalid length 11, expected struct CustomerAddress with 17 elements"},
      {"[" + array_of(16) + "]", "invalid length 16, expected struct CustomerAddress with 17 elements"},
      {"[" + array_of(17).insert(array_of(17).size() - 1, ",0") + "]", "trailing characters"},
      {with(R"("use_count":3)", R"("use_count":2147483648)"), "invalid value: integer `2147483648`, expected i32"},
      {with(R"("use_count":3)", R"("use_count":3.0)"), "invalid type: floating point `3.0`, expected i32"},
      {with(R"("channel")", R"("lat":"30.0","channel")"), "invalid type: string \"30.0\", expected f64"},
      {with(R"("channel")", R"("id":"a0a0a0a0-a0a0-4a0a-8a0a-a0a0a0a0a0a0","channel")"), "duplicate field `id`"},
      {"[5]", "invalid type: integer `5`, expected struct CustomerAddress"},
      {std::string(kRequiredOnly), "invalid type: map, expected a sequence"},
  };
  for (const Case& c : cases) EXPECT_THAT(outcome(customer_addresses_from_json(c.text)), HasSubstr(c.outcome)) << c.text;
  // Unknown keys are skipped; `floor` given as null is null, not absent.
  auto odd = customer_addresses_from_json(with(R"("channel")", R"("zone":{"a":[1]},"floor":null,"channel")"));
  ASSERT_TRUE(odd.has_value()) << outcome(odd);
  EXPECT_TRUE(odd->front().floor.is_null());
}

}  // namespace
}  // namespace velto::api
