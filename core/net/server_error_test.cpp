/*
 * Checks how a status and body, or a transport failure, become a VeltoError, and what the
 * predicates then say of such errors. The classification runs through a table of literal inputs,
 * each compared with a whole expected error, while one test makes requests with the HTTP client to
 * get transport errors of its own. The tests share no state, so each can run alone.
 */
#include "core/net/server_error.h"

#include <gtest/gtest.h>

#include "base/http/client.h"
#include "testing/fake_cloud.h"

namespace velto::net {
namespace {

TEST(ServerErrorTest, ClassifiesEveryKindOfAnswer) {
  // Named because it is both input and expected detail: an attendance code must hand back the body
  // byte for byte, "vars" included.
  const std::string shift_ended = R"({"code":"SHIFT_ENDED","error":"the shift is over","vars":{"at":"18:00"}})";
  struct Case {
    int status;
    std::string body;
    VeltoError expected;
  };
  // Many rows sit on the border between two rules. The two TOKEN_EXPIRED rows differ in status
  // alone and give unauthenticated and forbidden; PIN_THROTTLED at 400 is an ordinary validation
  // error; 90.0 is no integer and falls back to 1 second. When a rule is added, a row that a later
  // rule would match as well pins the order.
  const Case cases[] = {
      // Answers without the service's error body.
      {401, "", VeltoError::offline("captive portal or proxy returned 401 without a backend error body: Unauthorized")},
      {403, "<html>blocked</html>", VeltoError::offline("blocked before reaching the Velto server (403 without a Velto answer)")},
      {503, "", VeltoError::transient("Service Unavailable")},
      {599, "", VeltoError::transient("error")},
      {404, "", VeltoError::server(404, "Not Found", "Not Found")},
      {418, "", VeltoError::server(418, "error", "error")},
      {422, "", VeltoError::validation("", "Unprocessable Content")},
      // Session codes.
      {401, R"({"code":"TOKEN_EXPIRED","error":"expired"})", VeltoError::unauthenticated("TOKEN_EXPIRED")},
      {403, R"({"code":"TOKEN_EXPIRED","error":"expired"})", VeltoError::forbidden("TOKEN_EXPIRED", "expired")},
      {409, R"({"code":"DEVICE_REVOKED"})", VeltoError::forbidden("DEVICE_REVOKED", "")},
      // PIN throttling: whole seconds, at least 1.
      {429, R"({"code":"PIN_THROTTLED","retry_after_seconds":90})", VeltoError::server(429, "PIN_THROTTLED", "90")},
      {429, R"({"code":"PIN_THROTTLED","retry_after_seconds":0})", VeltoError::server(429, "PIN_THROTTLED", "1")},
      {429, R"({"code":"PIN_THROTTLED","retry_after_seconds":-5})", VeltoError::server(429, "PIN_THROTTLED", "1")},
      {429, R"({"code":"PIN_THROTTLED","retry_after_seconds":2.5})", VeltoError::server(429, "PIN_THROTTLED", "1")},
      {429, R"({"code":"PIN_THROTTLED","retry_after_seconds":90.0})", VeltoError::server(429, "PIN_THROTTLED", "1")},
      {429, R"({"code":"PIN_THROTTLED","retry_after_seconds":null})", VeltoError::server(429, "PIN_THROTTLED", "1")},
      {429, R"({"code":"PIN_THROTTLED"})", VeltoError::server(429, "PIN_THROTTLED", "1")},
      {429, R"({"error":"slow down"})", VeltoError::server(429, "Too Many Requests", "slow down")},
      {400, R"({"code":"PIN_THROTTLED","error":"wait"})", VeltoError::validation("", "wait")},
      // Payment method, at any status.
      {409, R"({"code":"PAYMENT_METHOD_UNAVAILABLE"})",
       VeltoError::validation("payment_method", "payment method not available here")},
      {400, R"({"code":"PAYMENT_METHOD_UNAVAILABLE","error":"x"})",
       VeltoError::validation("payment_method", "payment method not available here")},
      // Messages: "error" first, then "message", then "detail".
      {422, R"({"message":"name is too long"})", VeltoError::validation("", "name is too long")},
      {422, R"({"detail":"d","error":"e"})", VeltoError::validation("", "e")},
      {401, R"({"detail":"signed out elsewhere"})", VeltoError::unauthenticated("signed out elsewhere")},
      {403, R"({"code":"PIN_WRONG_BRANCH","error":"other branch"})", VeltoError::forbidden("PIN_WRONG_BRANCH", "other branch")},
      {403, R"({"code":"SOMETHING","error":"no"})", VeltoError::forbidden("api", "no")},
      {500, R"({"error":"db down"})", VeltoError::transient("db down")},
      // Decision and attendance codes; an unlisted code is told by its status alone.
      {409, R"({"code":"ALREADY_DECIDED","error":"decided"})", VeltoError::server(409, "ALREADY_DECIDED", "decided")},
      {409, R"({"code":"FLAG_HANDLED"})", VeltoError::server(409, "FLAG_HANDLED", "Conflict")},
      {409, shift_ended, VeltoError::server(409, "SHIFT_ENDED", shift_ended)},
      {409, R"({"code":"NEW_THING","error":"x"})", VeltoError::server(409, "Conflict", "x")},
      // Not one complete JSON document: no code, no message.
      {401, R"({"error":"x"} trailing)",
       VeltoError::offline("captive portal or proxy returned 401 without a backend error body: Unauthorized")},
  };
  for (const auto& c : cases) {
    // Names the row in a failure, since all rows share one EXPECT.
    SCOPED_TRACE(std::to_string(c.status) + " " + c.body);
    const VeltoError e = classify_api_error(static_cast<std::uint16_t>(c.status), c.body);
    EXPECT_EQ(e, c.expected) << e.display();
  }
  // Ties the two functions together: -5 becomes the detail "1", which is_pin_throttled can parse.
  EXPECT_TRUE(is_pin_throttled(classify_api_error(429, R"({"code":"PIN_THROTTLED","retry_after_seconds":-5})")));
}

TEST(ServerErrorTest, PinThrottlingNeedsAWholeNumberOfSeconds) {
  EXPECT_TRUE(is_pin_throttled(VeltoError::server(429, "PIN_THROTTLED", "+7")));
  // This is the smallest int64, while 9223372036854775808 in the list below is one above the
  // largest. A lone sign or a leading space fails too, so the text must be a number from end to
  // end.
  EXPECT_TRUE(is_pin_throttled(VeltoError::server(429, "PIN_THROTTLED", "-9223372036854775808")));
  for (const char* detail : {"", "+", "1.5", "9223372036854775808", " 7"}) {
    EXPECT_FALSE(is_pin_throttled(VeltoError::server(429, "PIN_THROTTLED", detail))) << detail;
  }
  // The detail is good in both of these, but first the status and then the code is off; all three
  // must fit.
  EXPECT_FALSE(is_pin_throttled(VeltoError::server(428, "PIN_THROTTLED", "7")));
  EXPECT_FALSE(is_pin_throttled(VeltoError::server(429, "Too Many Requests", "7")));
}

TEST(ServerErrorTest, TellsWhichFailuresMeanKeepTheWork) {
  // The internal error here and the one in the second list differ in whether the detail starts
  // with "decode:", and the server errors in their status.
  for (const VeltoError& e : {VeltoError::offline("x"), VeltoError::transient("x"), VeltoError::server(407, "a", "b"),
                              VeltoError::server(408, "a", "b"), VeltoError::server(511, "a", "b"),
                              VeltoError::internal("decode: missing field")}) {
    EXPECT_TRUE(net_error_is_offline(e)) << e.display();
  }
  for (const VeltoError& e : {VeltoError::server(404, "a", "b"), VeltoError::internal("http client: x"),
                              VeltoError::unauthenticated("x"), VeltoError::validation("f", "d")}) {
    EXPECT_FALSE(net_error_is_offline(e)) << e.display();
  }
}

TEST(ServerErrorTest, AServerThatIsNotThereIsOffline) {
  int closed_port = 0;
  {
    // The fake cloud gives up its port when the block ends, so the request below goes to a port
    // that was just released and finds no server. A fixed number might be in use on the machine.
    testing::FakeCloud gone;
    closed_port = gone.port();
  }
  http::Client client;
  auto r = client.send({.url = "http://127.0.0.1:" + std::to_string(closed_port) + "/health"});
  ASSERT_FALSE(r);
  EXPECT_EQ(map_transport_error(r.error()).kind, ErrorKind::offline);
  EXPECT_EQ(map_transport_error(r.error()).detail, r.error().detail);

  // The bracket of the IPv6 address is not closed. A bad URL is none of the connection kinds, so
  // the default case makes it transient.
  auto malformed = client.send({.url = "http://[::1/x"});
  ASSERT_FALSE(malformed);
  EXPECT_EQ(map_transport_error(malformed.error()).kind, ErrorKind::transient);
  // These two errors are built by hand, as no server here sends an oversized body or a bad
  // certificate.
  EXPECT_EQ(map_transport_error({http::TransportErrorKind::too_large, "big"}), VeltoError::transient("big"));
  EXPECT_EQ(map_transport_error({http::TransportErrorKind::tls, "bad certificate"}), VeltoError::offline("bad certificate"));
}

TEST(ServerErrorTest, ReasonsAreTheRegisteredPhrases) {
  // The phrases reach callers as code or detail, so the exact spelling matters. 99 and 1000 lie
  // outside the three-digit codes and take the default.
  EXPECT_EQ(status_reason(401), "Unauthorized");
  EXPECT_EQ(status_reason(413), "Content Too Large");
  EXPECT_EQ(status_reason(511), "Network Authentication Required");
  EXPECT_EQ(status_reason(99), "error");
  EXPECT_EQ(status_reason(1000), "error");
}

}  // namespace
}  // namespace velto::net
