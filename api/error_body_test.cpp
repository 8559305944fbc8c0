/*
 * Checks the decoding of error bodies from both sides: bodies that must be read and texts that
 * must fail.
 */
#include "api/error_body.h"

#include <gtest/gtest.h>

namespace velto::api {
namespace {

TEST(ErrorBodyTest, DecodesTheServicesErrorBody) {
  // `extra` is no field of ErrorBody and must be skipped; `error_ar` and `till` are missing and
  // must come out as nullopt.
  auto body = decode_server_error_body(
      R"({"vars":{"n":1},"retry_after_seconds":90,"error":"wait","code":"PIN_THROTTLED","extra":[1],"feature":"pin"})");
  ASSERT_TRUE(body) << body.error().display();
  EXPECT_EQ(body->code, "PIN_THROTTLED");
  EXPECT_EQ(body->error, "wait");
  EXPECT_EQ(body->error_ar, std::nullopt);
  EXPECT_EQ(body->retry_after_seconds, 90);
  EXPECT_EQ(body->feature, json::Value("pin"));
  EXPECT_EQ(body->till, std::nullopt);
  ASSERT_TRUE(body->vars);
  EXPECT_EQ(json::to_json(*body->vars), R"({"n":1})");
  // An explicit null must be accepted like a missing key.
  EXPECT_TRUE(decode_server_error_body(R"({"error":"x","code":null,"till":null})"));
}

TEST(ErrorBodyTest, AnotherShapeIsADecodingFailure) {
  // In order: no `error`, a key given twice, a fraction, 2^63 (one above the int64 maximum), no
  // JSON, empty text, invalid UTF-8.
  for (const char* text : {R"({"code":"X"})", R"({"error":"a","error":"b"})", R"({"error":"a","retry_after_seconds":2.5})",
                           R"({"error":"a","retry_after_seconds":9223372036854775808})", "<html>", "",
                           "{\"error\":\"\xff\"}"}) {
    auto body = decode_server_error_body(text);
    ASSERT_FALSE(body) << text;
    EXPECT_EQ(body.error().kind, ErrorKind::internal);
    EXPECT_TRUE(body.error().detail.starts_with("decode: ")) << body.error().detail;
  }
}

}  // namespace
}  // namespace velto::api
