#include "api/models/ticket_requests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>

#include "api/models/record_test_support.h"

namespace velto::api {
namespace {

using ::testing::StartsWith;

constexpr const char* kBranch = "11111111-1111-4111-8111-111111111111";

// The two round records read from text and from a parsed value alike; written, they give the
// document Python's json.dumps(sort_keys=True, separators=(',', ':')) gives for the same object.
TEST(TicketRoundRequestTest, ReaderAndWriterTable) {
  struct Case {
    std::string text;
    std::string outcome;  // the written document, or the start of the read's error
  } open_cases[] = {
      {R"({"branch_id":")" + std::string(kBranch) + R"(","items":[]})", ""},
      {R"({"items":[],"table_id":null,"guest_count":4,"notes":"no ice","discount_value":0.25,"branch_id":")" +
           std::string(kBranch) + R"("})",
       R"({"branch_id":"11111111-1111-4111-8111-111111111111","discount_value":0.25,"guest_count":4,"items":[],)"
       R"("notes":"no ice","table_id":null})"},
      {R"({"items":[]})", "missing field `branch_id`"},
      {R"({"branch_id":")" + std::string(kBranch) + R"("})", "missing field `items`"},
      {R"({"branch_id":")" + std::string(kBranch) + R"(","items":[],"guest_count":4.0})",
       "invalid type: floating point `4.0`, expected i32"},
      {R"({"branch_id":")" + std::string(kBranch) + R"(","items":[],"guest_count":2147483648})",
       "invalid value: integer `2147483648`, expected i32"},
      {R"({"branch_id":")" + std::string(kBranch) + R"(","items":[],"table_id":"T4"})", "UUID parsing failed"},
      {R"("open")", "invalid type: string \"open\""},
  };
  for (const Case& c : open_cases) {
    SCOPED_TRACE(c.text);
    auto read = test::read_both<CreateOpenTicketRequest>(c.text);
    if (c.outcome.empty() || c.outcome.front() == '{') {
      ASSERT_TRUE(read.has_value()) << read.error().display();
      EXPECT_EQ(json::to_string(json::to_value(*read)), c.outcome.empty() ? c.text : c.outcome);
    } else {
      ASSERT_FALSE(read.has_value());
      EXPECT_THAT(read.error().message, StartsWith(c.outcome));
    }
  }
  auto twice = json::from_json<CreateOpenTicketRequest>(R"({"branch_id":")" + std::string(kBranch) +
                                                        R"(","items":[],"items":[]})");
  ASSERT_FALSE(twice.has_value());
  EXPECT_THAT(twice.error().message, StartsWith("duplicate field `items`"));

  Case round_cases[] = {
      {R"({"items":[]})", ""},
      {R"({"items":[],"idempotency_key":"33333333-3333-4333-8333-333333333333"})",
       R"({"idempotency_key":"33333333-3333-4333-8333-333333333333","items":[]})"},
      {R"({"idempotency_key":null,"items":[]})", ""},
      {R"({"round_idempotency_key":"x","items":[]})", R"({"items":[]})"},
      {R"({"idempotency_key":null})", "missing field `items`"},
  };
  for (const Case& c : round_cases) {
    SCOPED_TRACE(c.text);
    auto read = test::read_both<AddRoundRequest>(c.text);
    if (c.outcome.empty() || c.outcome.front() == '{') {
      ASSERT_TRUE(read.has_value()) << read.error().display();
      EXPECT_EQ(json::to_string(json::to_value(*read)), c.outcome.empty() ? c.text : c.outcome);
    } else {
      ASSERT_FALSE(read.has_value());
      EXPECT_THAT(read.error().message, StartsWith(c.outcome));
    }
  }
}

}  // namespace
}  // namespace velto::api
