/*
 * Reads routing-mode replies and kitchen station lists from literal JSON and compares the outcome
 * with tables of cases. The routing-mode test checks the record produced and the exact error text,
 * in object and array form. The station test builds its lists from one base text by adding,
 * cutting or replacing members, and checks just whether the whole list reads.
 */
#include "api/models/kitchen.h"

#include <gtest/gtest.h>

#include <string>

#include "api/models/record_test_support.h"

namespace velto::api {
namespace {

using test::failure;
using test::read_both;

TEST(RoutingModeResponseTest, ReadsAWholeBody) {
  const RoutingModeResponse effective_only{"stations", std::nullopt};
  // Array values follow the field table, `effective` before `mode`, so ["single","stations"] gives
  // effective "single" and mode "stations". Unknown keys are skipped whatever their value's shape.
  struct Case {
    const char* text;
    RoutingModeResponse want;
  } reads[] = {
      {R"({"effective":"stations"})", effective_only},
      {R"({"mode":null,"effective":"stations"})", effective_only},
      {R"({"effective":"stations","other":[1,{"a":{}}]})", effective_only},
      {R"(["stations"])", effective_only},
      {R"(["stations",null])", effective_only},
      {R"(["single","stations"])", {"single", std::string("stations")}},
      {"{\"effective\":\"stations\"}\n", effective_only},
  };
  for (const auto& c : reads) {
    SCOPED_TRACE(c.text);
    auto r = read_both<RoutingModeResponse>(c.text);
    // Stops the test here on a failed read, because the next line dereferences the result.
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, c.want);
  }
  // Keys match by case, so "Effective" counts as unknown and the required field is still missing.
  // A null is accepted for `mode` but not for `effective`.
  struct Failure {
    const char* text;
    const char* message;
  } failures[] = {
      {R"({"mode":"single"})", "missing field `effective`"},
      {R"({"Effective":"x"})", "missing field `effective`"},
      {"[]", "invalid length 0, expected struct RoutingModeResponse with 2 elements"},
      {R"({"effective":null})", "invalid type: null, expected a string"},
      {R"({"effective":"x","mode":1})", "invalid type: integer `1`, expected a string"},
      {"null", "invalid type: null, expected struct RoutingModeResponse"},
      {"", "EOF while parsing a value"},
      {"  ", "EOF while parsing a value"},
  };
  for (const auto& c : failures) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(failure(read_both<RoutingModeResponse>(c.text)), c.message);
  }
  // A value beyond the two fields of the array form is reported as trailing characters, just like
  // a second closing brace. A repeated key fails even though both of its values are valid.
  EXPECT_EQ(failure(json::from_json<RoutingModeResponse>(R"({"effective":"x"}})")), "trailing characters");
  EXPECT_EQ(failure(json::from_json<RoutingModeResponse>(R"(["a",null,1])")), "trailing characters");
  EXPECT_EQ(failure(json::from_json<RoutingModeResponse>(R"({"mode":"a","mode":"b","effective":"x"})")),
            "duplicate field `mode`");
}

}  // namespace
}  // namespace velto::api

namespace velto::api {
namespace {

// A station list as GET /kitchen/stations gives it: one bad station fails the whole list.
TEST(KitchenStationTest, ListReadingCases) {
  // Left without its closing brace so that `station` can append members. It holds the ten required
  // fields and none of the three printer fields.
  const std::string base =
      R"({"branch_id":"11111111-1111-4111-8111-111111111111","created_at":"2026-01-01T00:00:00Z",)"
      R"("id":"22222222-2222-4222-8222-222222222222","is_active":true,"is_default":false,"name":"Grill",)"
      R"("name_translations":{"ar":"شواية"},"org_id":"33333333-3333-4333-8333-333333333333",)"
      R"("sort_order":1,"updated_at":"2026-01-01T00:00:00Z")";
  auto station = [&](std::string extra = "") { return base + extra + "}"; };
  // Cuts from the member's opening quote through the comma before the next key, so
  // `"sort_order":1,"updated_at"` becomes `"updated_at"`. The member must be present and have
  // another one after it, and its value must not contain a comma followed by a quote.
  auto without = [&](std::string_view member) {
    std::string s = station();
    const std::size_t at = s.find("\"" + std::string(member) + "\"");
    const std::size_t end = s.find(",\"", at + 1);
    s.erase(at, end - at + 1);
    return s;
  };
  std::string with_null_names = station();
  const std::string names = R"({"ar":"شواية"})";
  // Replaces the value and keeps the key, which tests a given null apart from the missing key that
  // `without` produces.
  with_null_names.replace(with_null_names.find(names), names.size(), "null");
  struct Case {
    const char* what;
    std::string text;
    bool reads;
  } cases[] = {
      {"empty list", "[]", true},
      {"an object", station(), false},
      {"no printer fields", "[" + station() + "]", true},
      {"printer fields null", "[" + station(R"(,"printer_brand":null,"printer_ip":null,"printer_port":null)") + "]",
       true},
      {"brand star, port 9100", "[" + station(R"(,"printer_brand":"star","printer_port":9100)") + "]", true},
      {"brand Star", "[" + station(R"(,"printer_brand":"Star")") + "]", false},
      {"port 9100.0", "[" + station(R"(,"printer_port":9100.0)") + "]", false},
      {"no name_translations", "[" + without("name_translations") + "]", false},
      {"name_translations null", "[" + with_null_names + "]", true},
      {"an extra key", "[" + station(R"(,"colour":"red")") + "]", true},
      {"id twice", "[" + station(R"(,"id":"22222222-2222-4222-8222-222222222222")") + "]", false},
      {"the second lacks sort_order", "[" + station() + "," + without("sort_order") + "]", false},
  };
  for (const Case& c : cases) {
    auto list = json::from_json<std::vector<KitchenStation>>(c.text);
    // A mismatch does not end the loop, so the remaining cases still run; `what` tells which one
    // differed.
    EXPECT_EQ(list.has_value(), c.reads) << c.what << ": " << c.text;
  }
}

}  // namespace
}  // namespace velto::api
