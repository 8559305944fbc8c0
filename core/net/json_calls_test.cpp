/*
 * Runs the JSON calls against a scripted local service and checks both ends: what the caller gets
 * back and which requests arrived. A typical test scripts a path, puts a token, staff credential
 * or expiry into the shared net state, makes the call, then reads the service's request log. That
 * log grows until clear_log, so counts cover everything sent since the start of the test or the
 * last clearing. Expiry times are chosen around the fixture's clock, which stands at
 * 2024-07-15T09:00:00Z, and decide whether a refresh comes before the call or only after its 401.
 */
#include "core/net/json_calls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "core/net/net_test_fixture.h"

namespace velto::net {
namespace {

using namespace std::chrono_literals;
using testing::Reply;

// The answer that sets off a refresh after the call; it is also compared with the body that a
// failed call keeps.
constexpr const char* kExpired = R"({"code":"TOKEN_EXPIRED","error":"expired"})";

// Adds counting by method and path, because a result alone does not tell a first success from a
// successful retry.
class JsonCallsTest : public test::NetFixture {
 protected:
  // Counts requests as they arrived, refused ones included: each comparison is a bool that adds 0
  // or 1.
  std::size_t count(std::string_view method, std::string_view path) const {
    std::size_t n = 0;
    for (const auto& r : cloud.requests()) n += r.method == method && r.path == path;
    return n;
  }
  // /orders answers 200 to "Bearer new" and 401 TOKEN_EXPIRED to anything else.
  void script_orders() {
    // The answer depends on the token of each request, so a retry succeeds only if the refresh
    // stored "new" and the retry read it again.
    cloud.script("GET", "/orders", [](const testing::Request& r) {
      if (r.header("authorization") == "Bearer new") return Reply{.body = R"({"ok":true})"};
      return Reply{.status = 401, .body = kExpired};
    });
  }
};

TEST_F(JsonCallsTest, ARequestGoesToTheBaseWithItsBodyAndComesBackAsText) {
  // Echoes the body behind a prefix, so one comparison proves that the JSON arrived unchanged and
  // that the reply text came back unparsed.
  cloud.script("PUT", "/push/token", [](const testing::Request& r) { return Reply{.body = "got " + r.body}; });
  net->set_token("tok");
  auto r = send_json(*net, "PUT", "/push/token", R"({"token":"abc"})");
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*r, R"(got {"token":"abc"})");
  const auto log = cloud.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].header("content-type"), "application/json");
  EXPECT_EQ(log[0].header("authorization"), "Bearer tok");

  cloud.script("GET", "/catalog/sync", Reply{.body = "[]"});
  ASSERT_TRUE(get_json_authed(*net, "/catalog/sync", {{"branch_id", "b 1"}, {"since", "2024-01-01T00:00:00+02:00"}}));
  // Form encoding writes a space as "+", so the plus of "+02:00" must travel as %2B or the service
  // would read a space there. Colons become %3A, and the pairs keep the order they were given in.
  EXPECT_EQ(cloud.requests().back().query, "branch_id=b+1&since=2024-01-01T00%3A00%3A00%2B02%3A00");

  // A failed call keeps the body for the callers that read it.
  cloud.script("POST", "/sync/replay", Reply{.status = 409, .body = R"({"code":"ALREADY_DECIDED","error":"done"})"});
  auto failed = post_json_with_seq(*net, "/sync/replay", "{}");
  ASSERT_FALSE(failed);
  // The reply's "code" and "error" become the code and message of the server error, while the body
  // beside it stays the raw text.
  EXPECT_EQ(failed.error().error, VeltoError::server(409, "ALREADY_DECIDED", "done"));
  EXPECT_EQ(failed.error().body, R"({"code":"ALREADY_DECIDED","error":"done"})");
}

// First the header as it arrives with a real reply, then the parser alone on its edge values.
TEST_F(JsonCallsTest, TheSyncSequenceIsAPositiveWholeNumber) {
  cloud.script("POST", "/sync/replay", Reply{.headers = {{"x-velto-sync-seq", "+42"}}, .body = R"({"acks":[]})"});
  auto r = post_json_with_seq(*net, "/sync/replay", R"({"ops":[]})");
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, (SeqReply{R"({"acks":[]})", 42}));

  // The largest int64 is accepted, and one more gives none instead of wrapping or being cut to the
  // maximum. "0" and "-1" are numbers but not above 0, and "42a" fails because the whole text must
  // be the number. The last value is written as two literals because "\x012" would be read as one
  // hex escape.
  const std::pair<std::optional<std::string>, std::optional<std::int64_t>> cases[] = {
      {"42", 42}, {"+42", 42}, {"9223372036854775807", 9223372036854775807}, {"0", std::nullopt},
      {"-1", std::nullopt}, {"42a", std::nullopt}, {"", std::nullopt}, {"9223372036854775808", std::nullopt},
      {std::nullopt, std::nullopt}, {"4\x01" "2", std::nullopt},
  };
  for (const auto& [header, seq] : cases) EXPECT_EQ(parse_sync_seq(header), seq) << header.value_or("(none)");
}

// No expiry is set, so neither call refreshes beforehand; both learn of the expired token from
// their 401.
TEST_F(JsonCallsTest, TwoExpiredCallsMakeOneRefreshAndOneRetryEach) {
  net->set_token("old");
  net->set_staff_device("cred");
  // Both first attempts are answered only once both have arrived, so both saw the old token.
  std::mutex m;
  // Holds back the first 401 until the second request is in.
  std::condition_variable cv;
  int arrived = 0;
  cloud.script("GET", "/orders", [&](const testing::Request& r) {
    // Retries carry the new token and leave here, so they neither wait nor add to the arrivals.
    if (r.header("authorization") == "Bearer new") return Reply{.body = R"({"ok":true})"};
    std::unique_lock lock(m);
    ++arrived;
    cv.notify_all();
    // Waiting gives up the lock, which lets the other handler in to raise the count. The 5 s limit
    // turns a missing second call into a failed count instead of a hang.
    cv.wait_for(lock, 5s, [&] { return arrived >= 2; });
    return Reply{.status = 401, .body = kExpired};
  });
  // The refresh identifies itself by the staff credential alone: sending the expired token or a
  // body would fail these checks.
  cloud.script("POST", "/auth/staff/refresh", [](const testing::Request& r) {
    EXPECT_EQ(r.header("authorization"), std::nullopt);
    EXPECT_EQ(r.header("x-staff-device"), "cred");
    EXPECT_TRUE(r.body.empty());
    // The delay keeps the first refresh under way while the second caller comes to the refresh
    // lock. That caller then finds "new" where it had seen "old" and returns without a request.
    return Reply{.body = R"({"token":"new","expires_at":"2024-07-16T09:00:00Z"})", .delay = 100ms};
  });
  // Each thread writes its own result, and both are read only after the joins.
  Result<std::string> a, b;
  std::thread ta([&] { a = send_json(*net, "GET", "/orders"); });
  std::thread tb([&] { b = send_json(*net, "GET", "/orders"); });
  ta.join();
  tb.join();
  ASSERT_TRUE(a) << a.error().display();
  ASSERT_TRUE(b) << b.error().display();
  EXPECT_EQ(count("POST", "/auth/staff/refresh"), 1u);
  // Two first attempts answered with 401 and two retries with the new token.
  EXPECT_EQ(count("GET", "/orders"), 4u);
  EXPECT_EQ(net->token(), "new");
  EXPECT_EQ(net->token_expiry_ms(), DateTime::parse_rfc3339("2024-07-16T09:00:00Z")->unix_millis());
}

// This service refuses the renewed token as well, so a call that refreshed on every 401 would go
// round without end.
TEST_F(JsonCallsTest, TheRetryIsFinal) {
  net->set_token("old");
  net->set_staff_device("cred");
  cloud.script("GET", "/orders", Reply{.status = 401, .body = kExpired});
  cloud.script("POST", "/auth/staff/refresh", Reply{.body = R"({"token":"fresh"})"});
  auto r = send_json_refreshing(*net, "GET", "/orders");
  ASSERT_FALSE(r);
  // The body holds both a code and a message; the unauthenticated error is made from the code.
  EXPECT_EQ(r.error().error, VeltoError::unauthenticated("TOKEN_EXPIRED"));
  EXPECT_EQ(r.error().body, kExpired);
  EXPECT_EQ(count("POST", "/auth/staff/refresh"), 1u);
  // The first attempt and a single retry; the check below shows that the retry was the last
  // request and carried the renewed token.
  EXPECT_EQ(count("GET", "/orders"), 2u);
  EXPECT_EQ(cloud.requests().back().header("authorization"), "Bearer fresh");
  EXPECT_EQ(net->token_expiry_ms(), std::nullopt);  // no expires_at: none stored
}

// The expiry is 10 s away, within the minute that normally calls for a refresh, but without a
// staff credential there is nothing to refresh with. The call goes out with the old token and its
// 401 is the result.
TEST_F(JsonCallsTest, NoRefreshWithoutTheStaffCredential) {
  net->set_token("old");
  net->set_token_expiry("2024-07-15T09:00:10Z");
  script_orders();
  auto r = send_json_refreshing(*net, "GET", "/orders");
  ASSERT_FALSE(r);
  // The status is left at its default of 0, since this variant does not fill it although the
  // service did answer.
  EXPECT_EQ(r.error(), (CallFailure{VeltoError::unauthenticated("TOKEN_EXPIRED"), kExpired}));
  EXPECT_EQ(count("POST", "/auth/staff/refresh"), 0u);
}

TEST_F(JsonCallsTest, ARefreshReplyWithoutATokenFails) {
  net->set_token("old");
  net->set_staff_device("cred");
  // A day away, so the call at the end of the test does not refresh beforehand and reaches its
  // refresh through the 401.
  net->set_token_expiry("2024-07-16T09:00:00Z");
  test::ReplySwitch refresh;
  cloud.script("POST", "/auth/staff/refresh", refresh.handler());
  // A missing token, a body that is not JSON and a token of the wrong type must all end in the
  // same error.
  for (const char* body : {"{}", "not json", R"({"token":7})"}) {
    SCOPED_TRACE(body);
    refresh.set(Reply{.body = body});
    auto r = refresh_staff_token(*net, net->token());
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), VeltoError::transient("refresh: no token"));
    // A failed refresh must not cost the teller the token and expiry already held.
    EXPECT_EQ(net->token(), "old");
    EXPECT_TRUE(net->token_expiry_ms().has_value());
  }
  // The call after a failed refresh fails with the refresh's error, without a body.
  script_orders();
  // The switch still holds the last body of the loop, so the refresh after the 401 fails too, and
  // its error takes the place of the 401.
  auto call = send_json_refreshing(*net, "GET", "/orders");
  ASSERT_FALSE(call);
  EXPECT_EQ(call.error(), (CallFailure{VeltoError::transient("refresh: no token"), std::nullopt}));
}

// A renewal is stored only while the session it was asked for is in force: a sign-in or a
// sign-out that begins another session while the request is out keeps its own token and expiry.
TEST_F(JsonCallsTest, ARenewalAnsweringAfterTheSessionChangedIsDropped) {
  // The outer optional says whether another session began during the request; the inner one is
  // that session's token. An outer value holding none is therefore a sign-out, which differs from
  // no outer value at all.
  struct Case {
    const char* label;
    std::optional<std::optional<std::string>> meanwhile;  // the next session's token, when one began
    std::optional<std::string> cell;
  };
  // Tells the handler which case is running; it is read while the test waits inside the refresh.
  std::atomic<const Case*> current{nullptr};
  cloud.script("POST", "/auth/staff/refresh", [&](const testing::Request&) {
    // Changes the session after the refresh has read its generation and sent the request, but
    // before the reply can be stored.
    if (const Case* c = current.load(); c != nullptr && c->meanwhile) net->begin_session_token(*c->meanwhile);
    return Reply{.body = R"({"token":"fresh","expires_at":"2024-07-17T09:00:00Z"})"};
  });
  for (const Case& c : {Case{"nothing meanwhile", std::nullopt, "fresh"},
                        Case{"another sign-in", std::optional<std::string>("next"), "next"},
                        Case{"a sign-out", std::optional<std::string>(), std::nullopt}}) {
    SCOPED_TRACE(c.label);
    current = &c;
    // Each case starts from a new generation and the same expiry, because the first case stores a
    // renewed token and a later expiry.
    net->begin_session_token("old");
    net->set_staff_device("cred");
    net->set_token_expiry("2024-07-16T09:00:00Z");
    const auto expiry = net->token_expiry_ms();
    auto r = refresh_staff_token(*net, net->token());
    EXPECT_EQ(net->token(), c.cell);
    if (c.meanwhile) {
      EXPECT_EQ(r.error(), VeltoError::transient("refresh: another session began meanwhile"));
      // Beginning a session leaves the expiry as it was, so an unchanged value shows that the
      // dropped renewal stored neither its token nor its expiry.
      EXPECT_EQ(net->token_expiry_ms(), expiry);
    } else {
      EXPECT_TRUE(r.has_value());
      EXPECT_NE(net->token_expiry_ms(), expiry);
    }
  }
}

// With 30 s left the token is inside the one-minute window. The first two refreshes fail and leave
// the expiry alone, so each step starts from the same state.
TEST_F(JsonCallsTest, ATokenAboutToExpireIsRefreshedFirst) {
  net->set_token("old");
  net->set_staff_device("cred");
  net->set_token_expiry("2024-07-15T09:00:30Z");  // 30 s away
  script_orders();
  test::ReplySwitch refresh;  // what the refresh answers, changed by the steps below
  cloud.script("POST", "/auth/staff/refresh", refresh.handler());

  // A refresh that fails for another reason than authentication: the call goes on, old token.
  refresh.set(Reply{.status = 503});
  auto r = send_json_refreshing(*net, "GET", "/orders");
  ASSERT_FALSE(r);
  EXPECT_EQ(count("POST", "/auth/staff/refresh"), 2u);  // before the call, and after its 401
  // The second refresh's 503 is what the caller gets, not the 401 that led to it.
  EXPECT_EQ(r.error().error.kind, ErrorKind::transient);

  // An unauthenticated refresh stops the call before it is sent.
  cloud.clear_log();
  refresh.set(Reply{.status = 401, .body = R"({"error":"revoked"})"});
  r = send_json_refreshing(*net, "GET", "/orders");
  ASSERT_FALSE(r);
  // The refresh was answered with a body, but a failed refresh passes on only its error.
  EXPECT_EQ(r.error(), (CallFailure{VeltoError::unauthenticated("revoked"), std::nullopt}));
  EXPECT_EQ(count("GET", "/orders"), 0u);

  // A good refresh: the call goes out once, with the new token.
  cloud.clear_log();
  refresh.set(Reply{.body = R"({"token":"new","expires_at":"2024-07-16T09:00:00Z"})"});
  ASSERT_TRUE(send_json(*net, "GET", "/orders"));
  // The script refuses the old token, so a single request proves that the refresh came before the
  // call and not after a 401.
  EXPECT_EQ(count("GET", "/orders"), 1u);
}

TEST_F(JsonCallsTest, TheHealthProbeTakesAnyAnswerAndReadsTheServerClock) {
  test::ReplySwitch health;
  // Three days ahead is 259,200 s, more than the clock offset may be, so the probe answers with
  // the limit of two days, 172,800 s. The status 500 shows that any answer counts as reachable.
  health.set(Reply{.status = 500, .headers = {{"Date", date_in(3 * 86'400)}}});
  cloud.script("GET", "/health", health.handler());
  auto r = probe_health(*net);
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(*r, 172'800);
  EXPECT_EQ(net->clock_skew(), 0);  // the probe stores nothing

  // Without a Date the service is still reachable; the result then holds no offset, which is not
  // an error.
  health.set(Reply{.status = 404});
  r = probe_health(*net);
  ASSERT_TRUE(r);
  EXPECT_EQ(*r, std::nullopt);
  EXPECT_EQ(cloud.requests().back().header("authorization"), std::nullopt);
}

TEST_F(JsonCallsTest, DownloadsNeverCarryCredentialsToAnotherOrigin) {
  // A second service with its own base URL, hence another origin for the client.
  testing::FakeCloud cdn;
  net->set_token("tok");
  net->set_staff_device("cred");
  // The explicit length keeps the zero byte and what follows it; built from the bare literal, the
  // string would end after "RIFF".
  cdn.script("GET", "/img/a.webp", Reply{.headers = {{"Content-Type", "image/webp"}}, .body = std::string("RIFF\0\x01", 6)});
  // The redirects cross the boundary in both directions: this one leads from the other origin to
  // the service, "/moved" leads away from it.
  cdn.script("GET", "/back", Reply{.status = 302, .headers = {{"Location", cloud.base_url() + "/logo.png"}}});
  cloud.script("GET", "/logo.png", Reply{.headers = {{"Content-Type", "image/png"}}, .body = "png"});
  cloud.script("GET", "/moved", Reply{.status = 301, .headers = {{"Location", cdn.base_url() + "/img/a.webp"}}});
  cloud.script("GET", "/missing.png", Reply{.status = 404, .body = R"({"error":"gone"})"});

  auto a = get_bytes(*net, cdn.base_url() + "/img/a.webp");
  ASSERT_TRUE(a) << a.error().display();
  EXPECT_EQ(*a, std::string("RIFF\0\x01", 6));
  auto moved = get_bytes(*net, cloud.base_url() + "/moved");
  ASSERT_TRUE(moved) << moved.error().display();
  EXPECT_EQ(*moved, *a);
  auto back = get_bytes(*net, cdn.base_url() + "/back");
  ASSERT_TRUE(back);
  EXPECT_EQ(*back, "png");

  for (const auto& r : cdn.requests()) {
    EXPECT_EQ(r.header("authorization"), std::nullopt) << r.path;
    EXPECT_EQ(r.header("x-staff-device"), std::nullopt) << r.path;
    EXPECT_EQ(r.header("x-velto-device"), std::nullopt) << r.path;
    EXPECT_EQ(r.header("user-agent"), "velto-core/0.1.0");
  }
  // The direct download, the target of "/moved" and "/back"; the count also shows that the loop
  // above had requests to check.
  EXPECT_EQ(cdn.requests().size(), 3u);
  // The service's own origin gets the identity headers, never the token.
  for (const auto& r : cloud.requests()) {
    // "/logo.png" was reached through the other origin and still gets the credential, because each
    // hop is judged by its own address.
    EXPECT_EQ(r.header("x-staff-device"), "cred") << r.path;
    EXPECT_EQ(r.header("authorization"), std::nullopt) << r.path;
  }

  // A failed download is told by its status alone.
  auto missing = get_bytes(*net, cloud.base_url() + "/missing.png");
  ASSERT_FALSE(missing);
  // The body's "gone" is not used: code and message both come from the status.
  EXPECT_EQ(missing.error(), VeltoError::server(404, "Not Found", "Not Found"));
  auto bad = get_bytes(*net, "not a url");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error().kind, ErrorKind::transient);
}

// A token is held on purpose, so its absence from the request is the call's doing and not an empty
// state.
TEST_F(JsonCallsTest, RequestsWithTheirOwnHeadersCarryNoToken) {
  cloud.script("GET", "/devices/me/authz-snapshot", Reply{.body = R"({"snapshot":1})"});
  net->set_token("tok");
  auto r = request_with_headers(*net, "/devices/me/authz-snapshot", {{"X-Velto-Device-Token", "dt"}});
  ASSERT_TRUE(r);
  const auto log = cloud.requests();
  // The lookup by a lower-case name finds the header that was sent in mixed case.
  EXPECT_EQ(log.back().header("x-velto-device-token"), "dt");
  EXPECT_EQ(log.back().header("authorization"), std::nullopt);
}

}  // namespace
}  // namespace velto::net
