/*
 * Checks that the rows of the sales metrics report read from arrays and from objects, and pins the
 * messages of the reads that fail. Sound rows come first, then the failures by row type; the
 * report itself and its calendar days are not exercised here.
 */
#include "api/models/metrics.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "api/models/record_test_support.h"

namespace velto::api {
namespace {

using test::failure;
using test::read_both;

TEST(PosMetricsRowsTest, ReadBothFormsInTheirDeclaredOrder) {
  auto hours = read_both<std::vector<PosMetricsHour>>(
      R"([[9,1500,3],{"order_count":1,"hour":24,"net_sales":-200,"label":{"x":1}},{"hour":-1,"net_sales":0,"order_count":0}])");
  ASSERT_TRUE(hours) << hours.error().display();
  // Hours 24 and -1 and negative sales pass unchanged, and the unknown `label` is skipped together
  // with its nested object.
  EXPECT_EQ(*hours, (std::vector<PosMetricsHour>{{9, 1500, 3}, {24, -200, 1}, {-1, 0, 0}}));
  auto items = read_both<std::vector<PosMetricsItem>>(
      R"([[null,"Tea",2,3000],{"item_name":"Cake","quantity":1,"revenue":-200},)"
      R"({"item_id":"34343434-3434-4434-8434-343434343434","item_name":"Tea","quantity":1,"revenue":1}])");
  ASSERT_TRUE(items) << items.error().display();
  EXPECT_TRUE((*items)[0].item_id.is_null());
  EXPECT_TRUE((*items)[1].item_id.is_absent());
  EXPECT_EQ((*items)[1].revenue, -200);
  auto tenders = read_both<std::vector<PosMetricsTender>>(R"([[1500,"cash",3],{"amount":0,"method":"x","order_count":0}])");
  ASSERT_TRUE(tenders) << tenders.error().display();
  EXPECT_EQ((*tenders)[0], (PosMetricsTender{1500, "cash", 3}));

  EXPECT_EQ(failure(read_both<std::vector<PosMetricsHour>>("[[]]")),
            "invalid length 0, expected struct PosMetricsHour with 3 elements");
  EXPECT_EQ(failure(read_both<std::vector<PosMetricsHour>>("[[9,1500]]")),
            "invalid length 2, expected struct PosMetricsHour with 3 elements");
  // The fourth value stands where the array should close, so the text reader complains of trailing
  // characters and not of a length.
  EXPECT_EQ(failure(json::from_json<std::vector<PosMetricsHour>>("[[9,1500,3,4]]")), "trailing characters");
  // A number written with a fraction is refused even when it is whole.
  EXPECT_EQ(failure(read_both<std::vector<PosMetricsHour>>(R"([{"hour":9.0}])")),
            "invalid type: floating point `9.0`, expected i32");
  // 2147483648 is 2^31, one above the largest 32-bit value.
  EXPECT_EQ(failure(read_both<std::vector<PosMetricsHour>>(R"([{"hour":2147483648}])")),
            "invalid value: integer `2147483648`, expected i32");
  EXPECT_EQ(failure(read_both<std::vector<PosMetricsHour>>("[null]")),
            "invalid type: null, expected struct PosMetricsHour");
  EXPECT_EQ(failure(read_both<std::vector<PosMetricsItem>>("[[]]")),
            "invalid length 1, expected struct PosMetricsItem with 4 elements");
  EXPECT_EQ(failure(read_both<std::vector<PosMetricsItem>>("[{}]")), "missing field `item_name`");
  // A bad value fails as it is read, before missing fields are looked for, so the absent
  // `item_name` goes unmentioned. The first 20 characters are the fixed part of the message.
  EXPECT_EQ(failure(read_both<std::vector<PosMetricsItem>>(R"([{"item_id":"x"}])")).substr(0, 20),
            "UUID parsing failed:");
  EXPECT_EQ(failure(read_both<std::vector<PosMetricsItem>>(R"([{"quantity":null}])")),
            "invalid type: null, expected i64");
  // `order_count` is missing too; the first missing field in declared order is the one named.
  EXPECT_EQ(failure(read_both<std::vector<PosMetricsTender>>(R"([{"amount":1}])")), "missing field `method`");
  EXPECT_EQ(failure(read_both<std::vector<PosMetricsTender>>("null")), "invalid type: null, expected a sequence");
  // The repeat is reported at the second `amount`, ahead of the missing `method`.
  EXPECT_EQ(json::from_json<std::vector<PosMetricsTender>>(R"([{"amount":1,"amount":1}])").error().message,
            "duplicate field `amount`");
}

}  // namespace
}  // namespace velto::api
