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
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(*r, c.want);
  }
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
  EXPECT_EQ(failure(json::from_json<RoutingModeResponse>(R"({"effective":"x"}})")), "trailing characters");
  EXPECT_EQ(failure(json::from_json<RoutingModeResponse>(R"(["a",null,1])")), "trailing characters");
  EXPECT_EQ(failure(json::from_json<RoutingModeResponse>(R"({"mode":"a","mode":"b","effective":"x"})")),
            "duplicate field `mode`");
}

}  // namespace
}  // namespace velto::api
