#include "api/models/ticket_requests.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

#include "api/models/record_test_support.h"

namespace velto::api {
namespace {

using ::testing::StartsWith;

constexpr const char* kTicketBranch = "11111111-1111-4111-8111-111111111111";

// `text` read as a T by both roads and written back compact, or the read's error.
template <class T>
json::JsonResult<std::string> ticket_request_written(std::string_view text) {
  auto read = test::read_both<T>(text);
  if (!read) return std::unexpected(std::move(read.error()));
  return json::to_string(json::to_value(*read));
}

// The two round records read from text and from a parsed value alike; written, they give the
// document Python's json.dumps(sort_keys=True, separators=(',', ':')) gives for the same object.
TEST(TicketRoundRequestTest, ReaderAndWriterTable) {
  constexpr auto open = &ticket_request_written<CreateOpenTicketRequest>;
  constexpr auto round = &ticket_request_written<AddRoundRequest>;
  struct Case {
    json::JsonResult<std::string> (*read)(std::string_view);
    std::string text;
    std::string outcome;  // the written document, or the start of the read's error
  } cases[] = {
      {open, R"({"branch_id":")" + std::string(kTicketBranch) + R"(","items":[]})", ""},
      {open,
       R"({"items":[],"table_id":null,"guest_count":4,"notes":"no ice","discount_value":0.25,"branch_id":")" +
           std::string(kTicketBranch) + R"("})",
       R"({"branch_id":"11111111-1111-4111-8111-111111111111","discount_value":0.25,"guest_count":4,"items":[],)"
       R"("notes":"no ice","table_id":null})"},
      {open, R"({"items":[]})", "missing field `branch_id`"},
      {open, R"({"branch_id":")" + std::string(kTicketBranch) + R"("})", "missing field `items`"},
      {open, R"({"branch_id":")" + std::string(kTicketBranch) + R"(","items":[],"guest_count":4.0})",
       "invalid type: floating point `4.0`, expected i32"},
      {open, R"({"branch_id":")" + std::string(kTicketBranch) + R"(","items":[],"guest_count":2147483648})",
       "invalid value: integer `2147483648`, expected i32"},
      {open, R"({"branch_id":")" + std::string(kTicketBranch) + R"(","items":[],"table_id":"T4"})", "UUID parsing failed"},
      {open, R"("open")", "invalid type: string \"open\""},
      {round, R"({"items":[]})", ""},
      {round, R"({"items":[],"idempotency_key":"33333333-3333-4333-8333-333333333333"})",
       R"({"idempotency_key":"33333333-3333-4333-8333-333333333333","items":[]})"},
      {round, R"({"idempotency_key":null,"items":[]})", ""},
      {round, R"({"round_idempotency_key":"x","items":[]})", R"({"items":[]})"},
      {round, R"({"idempotency_key":null})", "missing field `items`"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    auto written = c.read(c.text);
    if (c.outcome.empty() || c.outcome.front() == '{') {
      ASSERT_TRUE(written.has_value()) << written.error().display();
      EXPECT_EQ(*written, c.outcome.empty() ? c.text : c.outcome);
    } else {
      ASSERT_FALSE(written.has_value());
      EXPECT_THAT(written.error().message, StartsWith(c.outcome));
    }
  }
  auto twice = json::from_json<CreateOpenTicketRequest>(R"({"branch_id":")" + std::string(kTicketBranch) +
                                                        R"(","items":[],"items":[]})");
  ASSERT_FALSE(twice.has_value());
  EXPECT_THAT(twice.error().message, StartsWith("duplicate field `items`"));
}

}  // namespace
}  // namespace velto::api
