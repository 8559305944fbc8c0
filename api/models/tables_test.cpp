#include "api/models/tables.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/models/record_test_support.h"

namespace velto::api {
namespace {

using test::array_form;
using test::failure;
using test::read_both;

const std::string kSitting =
    R"({"closed_at":"2025-03-01T21:00:00+02:00","customer_id":null,"customer_name":"Salma","guest_count":4,)"
    R"("minutes":95,"open_ticket_id":"abababab-abab-4bab-8bab-abababababab","opened_at":"2025-03-01T19:25:00+02:00",)"
    R"("order_id":"22222222-2222-4222-8222-222222222222","order_number":57,"seated_at":"2025-03-01T19:25:00+02:00",)"
    R"("status":"settled","ticket_ref":"T7","total_amount":-300})";

const std::string kOpen = R"({"minutes":0,"open_ticket_id":"abababab-abab-4bab-8bab-abababababac",)"
                          R"("opened_at":"2025-03-01T19:25:00Z","seated_at":"2025-03-01T19:25:00Z","status":"open",)"
                          R"("guest_count":null,"closed_at":null})";

TEST(TableSittingTest, ReadsTheSittingsList) {
  auto list = read_both<std::vector<TableSitting>>("[" + kSitting + "," + kOpen + "," +
                                                   array_form<TableSitting>(kSitting) + "]");
  ASSERT_TRUE(list) << list.error().display();
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0], (*list)[2]);
  EXPECT_EQ((*list)[0].total_amount, json::Maybe<std::int32_t>(-300));
  EXPECT_TRUE((*list)[1].guest_count.is_null());
  EXPECT_TRUE((*list)[1].total_amount.is_absent());
  EXPECT_EQ(read_both<std::vector<TableSitting>>("[]").value(), std::vector<TableSitting>{});

  const std::string wrong_length = ", expected struct TableSitting with 13 elements";
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"null", "invalid type: null, expected a sequence"},
      {"{}", "invalid type: map, expected a sequence"},
      {"[null]", "invalid type: null, expected struct TableSitting"},
      {"[{}]", "missing field `minutes`"},
      {R"([{"minutes":1,"open_ticket_id":"abababab-abab-4bab-8bab-abababababab","opened_at":"2025-03-01T19:25:00Z"}])",
       "missing field `seated_at`"},
      {R"([{"minutes":null}])", "invalid type: null, expected i64"},
      {R"([{"minutes":9223372036854775808}])", "invalid value: integer `9223372036854775808`, expected i64"},
      {R"([{"total_amount":2147483648}])", "invalid value: integer `2147483648`, expected i32"},
      {R"([{"total_amount":1250.0}])", "invalid type: floating point `1250.0`, expected i32"},
      {R"([{"total_amount":"1250"}])", "invalid type: string \"1250\", expected i32"},
      {"[[]]", "invalid length 4" + wrong_length},
      {"[" + array_form<TableSitting>(kSitting, 6) + "]", "invalid length 6" + wrong_length},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(failure(read_both<std::vector<TableSitting>>(c.text)), c.message);
  }
  EXPECT_EQ(json::from_json<std::vector<TableSitting>>(R"([{"status":"a","status":"b"}])").error().message,
            "duplicate field `status`");
  EXPECT_EQ(failure(json::from_json<std::vector<TableSitting>>("[" + kOpen + ",]")), "trailing comma");
}

}  // namespace
}  // namespace velto::api
