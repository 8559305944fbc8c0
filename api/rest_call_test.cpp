/*
 * Checks the call frame in two ways: the pure helpers are called directly with inputs and exact
 * expected results, and whole calls run through `GetOrder` and `ListOrders` against the fixture's
 * `cloud`. For the latter, a reply is set first, then the operation runs on a configuration, and
 * last the test reads either the requests `cloud` recorded or the failure returned. A test that
 * looks at the requests throws the results away, so their error status does not matter.
 */
#include "api/rest_call.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "api/orders_api.h"
#include "api/rest_test_fixture.h"

namespace velto::api {
namespace {

using ::testing::HasSubstr;
using testing::Reply;

// The kind hangs on the exact lower-case prefix: "applicationjson" passes without a slash, since
// "json" may stand anywhere, while bare "application" has no "json" and falls through to
// unsupported.
TEST(RestFrameTest, ContentTypesAreToldApartCaseSensitively) {
  struct Case {
    std::string_view text;
    ContentTypeKind kind;
  } cases[] = {
      {"application/json", ContentTypeKind::json},
      {"application/json; charset=utf-8", ContentTypeKind::json},
      {"application/problem+json", ContentTypeKind::json},
      {"applicationjson", ContentTypeKind::json},
      {"application", ContentTypeKind::unsupported},
      {"Application/JSON", ContentTypeKind::unsupported},
      {"text/plain", ContentTypeKind::text},
      {"text/plain; charset=utf-8", ContentTypeKind::text},
      {"text/html", ContentTypeKind::unsupported},
      {"application/octet-stream", ContentTypeKind::unsupported},
      {"", ContentTypeKind::unsupported},
  };
  for (const auto& c : cases) {
    const ContentType t = content_type_from(c.text);
    EXPECT_EQ(t.kind, c.kind) << c.text;
    EXPECT_EQ(t.received, c.kind == ContentTypeKind::unsupported ? std::string(c.text) : "") << c.text;
  }
}

TEST(RestFrameTest, EncodesPathSegmentsQueriesAndQueryTimes) {
  EXPECT_EQ(urlencode("a b/c"), "a+b%2Fc");
  EXPECT_EQ(urlencode("ord 7/a"), "ord+7%2Fa");
  // "~" is escaped although RFC 3986 calls it unreserved, and "é" gives two escapes, one for each
  // UTF-8 byte.
  EXPECT_EQ(urlencode("*-._~é"), "*-._%7E%C3%A9");

  struct Case {
    std::string_view rfc3339;
    std::string_view query;
  } times[] = {
      {"2025-01-05T10:15:30.250+02:00", "2025-01-05 10:15:30.250 +02:00"},
      {"2025-03-01T00:00:00+02:00", "2025-03-01 00:00:00 +02:00"},
      {"2025-03-01T00:00:00Z", "2025-03-01 00:00:00 +00:00"},
      {"2025-03-01T23:59:59.000001-05:30", "2025-03-01 23:59:59.000001 -05:30"},
      {"2025-03-01T23:59:59.123456789+00:00", "2025-03-01 23:59:59.123456789 +00:00"},
  };
  // Each text here must parse, as the result is dereferenced unchecked. The fraction keeps its 3,
  // 6 or 9 digits and "Z" comes out as "+00:00".
  for (const auto& c : times) EXPECT_EQ(query_date_time(*DateTime::parse_rfc3339(c.rfc3339)), c.query) << c.rfc3339;

  // Instants RFC 3339 text cannot carry: an offset with seconds (either side of UTC) and years
  // beyond four digits, each a different instant if written short.
  struct Instant {
    // Given as seconds since 1970 in UTC first and the offset in seconds last: 7215 = 2 * 3600 +
    // 15 moves second 0 to 02:00:15 local time, and 253402300799 + 1 crosses from year 9999 into
    // 10000.
    DateTime at;
    std::string_view query;
  } instants[] = {
      {DateTime{0, 0, 7215}, "1970-01-01 02:00:15 +02:00:15"},
      {DateTime{0, 0, -7215}, "1969-12-31 21:59:45 -02:00:15"},
      {DateTime{253402300799, 0, 0}, "9999-12-31 23:59:59 +00:00"},
      {DateTime{253402300800, 0, 0}, "+10000-01-01 00:00:00 +00:00"},
      {DateTime{-62198755200, 0, 0}, "-0001-01-01 00:00:00 +00:00"},
  };
  for (const auto& c : instants) EXPECT_EQ(query_date_time(c.at), c.query) << c.query;

  // The values carry explicit types to pick an `add` overload, as a bare literal would fit more
  // than one. The absent "skipped" must leave no name and no doubled "&", while `false` is a
  // present value and is sent.
  Query q;
  EXPECT_EQ(q.text(), "");
  q.add("a b", std::string("x&y=z"));
  q.add("skipped", std::optional<std::string>());
  q.add("n", std::optional<std::int64_t>(-3));
  q.add("flag", std::optional<bool>(false));
  EXPECT_EQ(q.text(), "?a+b=x%26y%3Dz&n=-3&flag=false");
}

TEST(RestFrameTest, ErrorEntitiesTryTheErrorBodyThenAnyJson) {
  auto body = decode_error_entity(R"({"code":"NOPE","error":"no"})");
  ASSERT_TRUE(body);
  ASSERT_TRUE(std::holds_alternative<ErrorBody>(body->body));
  EXPECT_EQ(std::get<ErrorBody>(body->body).code, "NOPE");

  // This object does not read as an `ErrorBody`, so the parsed value itself is kept, equal to a
  // fresh parse of the same text.
  auto other = decode_error_entity(R"({"message":"no"})");
  ASSERT_TRUE(other);
  EXPECT_EQ(std::get<json::Value>(other->body), *json::parse(R"({"message":"no"})"));

  // The same text that gave an `ErrorBody` above stays plain JSON here, as `value_only` skips that
  // attempt.
  auto value_only = decode_error_entity(R"({"code":"NOPE","error":"no"})", ErrorShapes::value_only);
  ASSERT_TRUE(value_only);
  EXPECT_TRUE(std::holds_alternative<json::Value>(value_only->body));

  // A key given twice is no error body: the reply is kept as the JSON it is.
  for (std::string_view twice : {R"({"error":"a","error":"b"})", R"({"code":"X","error":"no","code":"Y"})"}) {
    auto repeated = decode_error_entity(twice);
    ASSERT_TRUE(repeated) << twice;
    EXPECT_TRUE(std::holds_alternative<json::Value>(repeated->body)) << twice;
  }

  // Text that is not JSON, the empty text included, gives no entity at all rather than an empty
  // one.
  EXPECT_FALSE(decode_error_entity("<html>Not Found</html>"));
  EXPECT_FALSE(decode_error_entity(""));
}

class RestCallTest : public test::RestFixture {};

// `value()` throws on a text that does not parse, so a mistyped time fails the test instead of
// sending a wrong filter.
DateTime at(std::string_view rfc3339) { return DateTime::parse_rfc3339(rfc3339).value(); }

TEST_F(RestCallTest, SendsTheEncodedPathTheHeadersAndNoAuthorizationWithoutAToken) {
  // The 404 is only there to end each call; the test reads what was sent.
  cloud.script("GET", "/api/orders/*", Reply{.status = 404, .body = "{}"});
  (void)GetOrder(config, "ord 7/a");
  // A second configuration on the same `cloud`, so both requests land in one log in call order.
  auto tokenless = test::configuration_for(cloud, std::nullopt);
  (void)GetOrder(tokenless, "x");

  const auto sent = cloud.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].method, "GET");
  EXPECT_EQ(sent[0].path, "/api/orders/ord+7%2Fa");
  EXPECT_EQ(sent[0].query, "");
  EXPECT_EQ(sent[0].header("user-agent"), "velto-core/0.1.0");
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok");
  EXPECT_EQ(sent[1].header("authorization"), std::nullopt);
}

TEST_F(RestCallTest, ListOrdersSendsPresentFiltersInTheirOrder) {
  cloud.script("GET", "/api/orders", Reply{.status = 500, .body = ""});
  (void)ListOrders(config, {});
  (void)ListOrders(config, ListOrdersQuery{.branch_id = "b-1", .page = 1, .per_page = 50, .include_items = false});
  (void)ListOrders(config, ListOrdersQuery{.updated_after = at("2025-01-05T10:15:30.250+02:00")});
  (void)ListOrders(config, ListOrdersQuery{.branch_id = "b",
                                           .till_id = "t",
                                           .updated_after = at("2025-01-05T00:00:00Z"),
                                           .page = 2,
                                           .per_page = 10,
                                           .teller_name = "Mona S",
                                           .waiter_name = "w",
                                           .payment_method = "cash",
                                           .status = "voided",
                                           .from = at("2025-01-01T00:00:00Z"),
                                           .to = at("2025-01-02T00:00:00Z"),
                                           .order_type = "dine_in",
                                           .channel = "pos",
                                           .include_items = true,
                                           .exclude_items = "x"});
  const auto sent = cloud.requests();
  ASSERT_EQ(sent.size(), 4u);
  EXPECT_EQ(sent[0].path, "/api/orders");
  EXPECT_EQ(sent[0].query, "");
  // `include_items=false` is sent: presence decides, not the value.
  EXPECT_EQ(sent[1].query, "branch_id=b-1&page=1&per_page=50&include_items=false");
  // The query time is form-encoded once more: blanks become "+", so the offset's own "+" has to be
  // "%2B" to stay distinct.
  EXPECT_EQ(sent[2].query, "updated_after=2025-01-05+10%3A15%3A30.250+%2B02%3A00");
  EXPECT_EQ(sent[3].query,
            "branch_id=b&till_id=t&updated_after=2025-01-05+00%3A00%3A00+%2B00%3A00&page=2&per_page=10&"
            "teller_name=Mona+S&waiter_name=w&payment_method=cash&status=voided&"
            "from=2025-01-01+00%3A00%3A00+%2B00%3A00&to=2025-01-02+00%3A00%3A00+%2B00%3A00&order_type=dine_in&"
            "channel=pos&include_items=true&exclude_items=x");
}

// Status comes before content type. A 204 is no error status, so its JSON type leads to decoding,
// where the empty body gives "EOF"; `[1]` under 599 is valid JSON but no error body, so it still
// yields an entity.
TEST_F(RestCallTest, ClassifiesRepliesByStatusAndContentType) {
  struct Case {
    std::string name;
    Reply reply;
    std::string decode;  // the decode failure's message, or "" for a status failure
    int status = 0;
    bool entity = false;
  } cases[] = {
      {"text/plain 200", Reply{.headers = {{"Content-Type", "text/plain"}}, .body = "{}"},
       "Received `text/plain` content type response that cannot be converted to `models::PaginatedOrders`"},
      {"html 200", Reply{.headers = {{"Content-Type", "text/html"}}, .body = "<p>"},
       "Received `text/html` content type response that cannot be converted to `models::PaginatedOrders`"},
      {"no content type", Reply{.headers = {{"Content-Type", ""}}, .body = ""},
       "Received `application/octet-stream` content type response that cannot be converted to "
       "`models::PaginatedOrders`"},
      {"204 JSON, empty", Reply{.status = 204, .headers = {{"Content-Type", "application/json"}}}, "EOF"},
      {"404 html", Reply{.status = 404, .headers = {{"Content-Type", "text/html"}}, .body = "<h1>Not Found</h1>"}, "",
       404, false},
      {"401 error body", Reply{.status = 401, .body = R"({"code":"TOKEN_EXPIRED","error":"expired"})"}, "", 401, true},
      {"599 JSON", Reply{.status = 599, .body = R"([1])"}, "", 599, true},
  };
  for (const auto& c : cases) {
    cloud.set_reply("GET", "/api/orders", c.reply);
    auto r = ListOrders(config, {});
    ASSERT_FALSE(r) << c.name;
    if (!c.decode.empty()) {
      ASSERT_TRUE(r.error().decode()) << c.name << ": " << test::describe(r.error());
      EXPECT_THAT(r.error().decode()->message, HasSubstr(c.decode)) << c.name;
    } else {
      ASSERT_TRUE(r.error().status()) << c.name << ": " << test::describe(r.error());
      EXPECT_EQ(r.error().status()->status, c.status) << c.name;
      EXPECT_EQ(r.error().status()->content, c.reply.body) << c.name;
      EXPECT_EQ(r.error().status()->entity.has_value(), c.entity) << c.name;
    }
  }
}

TEST_F(RestCallTest, NoResponseIsATransportFailure) {
  cloud.script("GET", "/api/orders", Reply{.drop_connection = true});
  // The dropped connection yields no status and no body, so the failure can be neither a status
  // nor a decode one.
  auto r = ListOrders(config, {});
  ASSERT_FALSE(r);
  EXPECT_TRUE(r.error().transport());
}

}  // namespace
}  // namespace velto::api
