#include "api/models/create_order_body.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "base/json/writer.h"

namespace velto::api {
namespace create_order_body_test {

const std::string kSale = R"({"branch_id":"11111111-1111-4111-8111-111111111111","items":[],"payment_method":"cash",)"
                          R"("till_id":"55555555-5555-4555-8555-555555555555")";

CheckoutCommand decoded(const std::string& payload) {
  auto command = decode_create_order_payload(payload);
  EXPECT_TRUE(command.has_value()) << payload;
  return command.value_or(CheckoutCommand{});
}

std::string body(const std::string& payload) {
  return json::to_string(write_create_order_body(decoded(payload), "teller-1", "dev-own"));
}

TEST(CreateOrderBodyTest, TheBodyAroundTheRequest) {
  struct Case {
    std::string payload;
    std::string body;
  } cases[] = {
      // The smallest request: only the required members, the terminal's own device id added.
      {R"({"request":)" + kSale + "}}",
       R"({"device_code":null,"device_id":"dev-own","op":"create_order","request":{"branch_id":"11111111-1111-4111-)"
       R"(8111-111111111111","device_id":"dev-own","items":[],"payment_method":"cash","till_id":"55555555-5555-4555-)"
       R"(8555-555555555555"},"teller_id":"teller-1"})"},
      // A stamp replaces the request's own four members (an order number past 32 bits stays whole);
      // started_by replaces the request's; the approval is copied whatever JSON it is.
      {R"({"request":)" + kSale +
           R"(,"device_code":"OLD","device_id":null,"order_number":3,"verification":"x","notes":null,)"
           R"("started_by":"99999999-9999-4999-8999-999999999999"},"device":{"device_id":"d-1","device_code":"K7Q",)"
           R"("order_number":4294967296,"verification":"lan"},"started_by":"s-2","approval":[1,"a"]})",
       R"({"approval":[1,"a"],"device_code":"K7Q","device_id":"d-1","op":"create_order","request":{"branch_id":)"
       R"("11111111-1111-4111-8111-111111111111","device_code":"K7Q","device_id":"d-1","items":[],"notes":null,)"
       R"("order_number":4294967296,"payment_method":"cash","started_by":"s-2","till_id":"55555555-5555-4555-8555-)"
       R"(555555555555","verification":"lan"},"teller_id":"teller-1"})"},
      // Without a stamp only device_id is replaced: the request's own code and number stay.
      {R"({"request":)" + kSale + R"(,"device_code":"OLD","order_number":3},"approval":"text"})",
       R"({"approval":"text","device_code":null,"device_id":"dev-own","op":"create_order","request":{"branch_id":)"
       R"("11111111-1111-4111-8111-111111111111","device_code":"OLD","device_id":"dev-own","items":[],"order_number":3,)"
       R"("payment_method":"cash","till_id":"55555555-5555-4555-8555-555555555555"},"teller_id":"teller-1"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.payload);
    EXPECT_EQ(body(c.payload), c.body);
  }
}

TEST(CreateOrderBodyTest, MemberStatesAndForms) {
  // deals: [] stays an empty list; payment_splits null stays null; a non-finite discount value is
  // null; a zero-offset time ends in "Z" with the fraction only when it is not zero.
  CheckoutCommand command = decoded(R"({"request":)" + kSale +
                                    R"(,"deals":[],"payment_splits":null,"created_at":"2025-01-05T10:15:01.5+00:00"}})");
  command.request.discount_value = json::Maybe<double>(std::numeric_limits<double>::infinity());
  const json::Value out = write_create_order_body(command, "t", "d");
  const json::Value& request = *out.as_object()->find("request");
  EXPECT_EQ(json::to_string(*request.as_object()->find("deals")), "[]");
  EXPECT_EQ(json::to_string(*request.as_object()->find("payment_splits")), "null");
  EXPECT_EQ(json::to_string(*request.as_object()->find("discount_value")), "null");
  EXPECT_EQ(json::to_string(*request.as_object()->find("created_at")), R"("2025-01-05T10:15:01.500Z")");

  // "loyalty_redemptions": null reads as absent and is not written.
  EXPECT_EQ(body(R"({"request":)" + kSale + R"(,"loyalty_redemptions":null}})").find("loyalty_redemptions"),
            std::string::npos);
}

}  // namespace create_order_body_test
}  // namespace velto::api
