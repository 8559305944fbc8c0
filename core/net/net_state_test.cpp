/*
 * Drives a NetState against a scripted fake cloud and a hand-moved clock, then compares what the
 * cloud received, or what the state now holds, with exact values. Requests go through the same
 * JSON calls the core uses, so header checks cover the whole path from setter to wire. Time moves
 * only when a test advances the clock, which lets expiry and anchor checks sit exactly on a limit.
 * The last test needs no network and works on a bare session slot.
 */
#include "core/net/net_state.h"

#include <gtest/gtest.h>

#include "core/net/json_calls.h"
#include "core/net/net_test_fixture.h"
#include "core/session/session.h"

namespace velto::net {
namespace {

using namespace std::chrono_literals;
using testing::Reply;

// Names the suite; GoogleTest builds a new fixture for each test, so no token, skew or script
// carries over to the next.
class NetStateTest : public test::NetFixture {};

TEST_F(NetStateTest, EveryRequestCarriesTheTerminalsIdentity) {
  // One scripted reply serves all three calls, because a script keeps its last step.
  cloud.script("GET", "/me", Reply{.body = "{}"});
  net = make_net("dev-1", " 1.4.2 ");
  ASSERT_TRUE(send_json(*net, "GET", "/me"));
  net->set_staff_device("staff-cred");
  net->set_token("tok-1");
  ASSERT_TRUE(send_json(*net, "GET", "/me"));
  // Clearing must undo both setters: the credential goes by rebuilding the clients, the token by
  // emptying its cell. The third request proves that neither lingers.
  net->set_staff_device(std::nullopt);
  net->set_token(std::nullopt);
  ASSERT_TRUE(send_json(*net, "GET", "/me"));

  const auto log = cloud.requests();
  ASSERT_EQ(log.size(), 3u);
  for (const auto& r : log) {
    EXPECT_EQ(r.header("user-agent"), "velto-core/0.1.0");
    EXPECT_EQ(r.header("x-velto-device"), "dev-1");
    EXPECT_EQ(r.header("x-velto-client"), "pos/1.4.2 (windows)");
  }
  EXPECT_EQ(log[0].header("x-staff-device"), std::nullopt);
  EXPECT_EQ(log[0].header("authorization"), std::nullopt);
  EXPECT_EQ(log[1].header("x-staff-device"), "staff-cred");
  EXPECT_EQ(log[1].header("authorization"), "Bearer tok-1");
  EXPECT_EQ(log[2].header("x-staff-device"), std::nullopt);
  EXPECT_EQ(log[2].header("authorization"), std::nullopt);
}

TEST_F(NetStateTest, AValueThatCouldBreakAHeaderIsLeftOut) {
  cloud.script("GET", "/me", Reply{.body = "{}"});
  net = make_net("dev\n1", std::nullopt);
  // The whole value is dropped, not cut at the carriage return, and the request still goes out
  // without it.
  net->set_staff_device("cred\r\nX-Injected: 1");
  ASSERT_TRUE(send_json(*net, "GET", "/me"));
  const auto log = cloud.requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].header("x-velto-device"), std::nullopt);
  EXPECT_EQ(log[0].header("x-staff-device"), std::nullopt);
  EXPECT_EQ(log[0].header("x-injected"), std::nullopt);
  EXPECT_EQ(log[0].header("x-velto-client"), "pos/0.7.0 (windows)");

  EXPECT_EQ(x_velto_client_value("   "), "pos/0.7.0 (windows)");
  EXPECT_EQ(x_velto_client_value("2.0\t"), "pos/2.0 (windows)");
  EXPECT_TRUE(is_header_value("a\tb"));
  // The explicit length 3 keeps the zero byte; built from the literal alone, the string would end
  // at "a" and pass.
  EXPECT_FALSE(is_header_value(std::string("a\0b", 3)));
  EXPECT_FALSE(is_header_value("a\x7f"));
}

TEST_F(NetStateTest, TheServerDateSetsTheSkewWithinTwoDays) {
  struct Case {
    std::string date;
    std::int64_t skew;
  };
  // Order matters, since the skew persists between cases: the last two expect the -42 left by the
  // fourth. Both name a moment 10 s ahead, so accepting either would show 10. Three days is
  // 259,200 s, which clamps to 172,800.
  const Case cases[] = {
      {date_in(10), 10},
      {date_in(3 * 86'400), 172'800},
      {date_in(-3 * 86'400), -172'800},
      {"  " + date_in(-42) + " ", -42},
      {"2024-07-15T09:00:10Z", -42},           // not an HTTP date: unchanged
      {"Monday, 15-Jul-24 09:00:10 GMT", -42},  // an older form: unchanged
  };
  // The fake answers with the Date the request asks for; a failed call is noted too.
  cloud.script("GET", "/t", [](const testing::Request& r) {
    return Reply{.status = 500, .headers = {{"Date", r.header("x-date").value_or("")}}};
  });
  for (const auto& c : cases) {
    EXPECT_FALSE(request_with_headers(*net, "/t", {{"X-Date", c.date}}));
    EXPECT_EQ(net->clock_skew(), c.skew) << c.date;
  }
}

TEST_F(NetStateTest, TheAttendanceAnchorKeepsTheHeaderAndTheLocalClocks) {
  cloud.script("GET", "/a", Reply{.headers = {{"x-wenra-time", "2024-07-15T11:00:00+02:00"}}, .body = "{}"});
  cloud.script("GET", "/b", Reply{.headers = {{"x-wenra-time", "caf\xc3\xa9"}}, .body = "{}"});
  // Moves both local clocks off their start, so the anchor must hold 1500 ms of monotonic time and
  // the start plus 1500 ms of wall time.
  clock.advance(1500ms);
  ASSERT_TRUE(send_json(*net, "GET", "/a"));
  const ServerTimeAnchor expected{"2024-07-15T11:00:00+02:00", 1500, testing::kManualClockStartUnixNanos / 1'000'000 + 1500};
  EXPECT_EQ(net->wenra_time_anchor(), expected);
  ASSERT_TRUE(send_json(*net, "GET", "/b"));  // not visible ASCII: the anchor stays
  EXPECT_EQ(net->wenra_time_anchor(), expected);
}

TEST_F(NetStateTest, ATokenExpiresSoonOnlyWhenItCanBeRefreshed) {
  net->set_token("t");
  net->set_token_expiry("2024-07-15T09:00:10Z");  // 10 s from now
  EXPECT_FALSE(net->token_expires_soon());       // no staff credential: no refresh possible
  net->set_staff_device("cred");
  EXPECT_TRUE(net->token_expires_soon());
  net->set_token_expiry("2024-07-15T09:01:01Z");  // 61 s
  EXPECT_FALSE(net->token_expires_soon());
  // Leaves exactly 60,000 ms, so the limit itself counts as soon.
  clock.advance(1s);
  EXPECT_TRUE(net->token_expires_soon());
  // Now 601 s after the start, 540 s past the expiry.
  clock.advance(10min);
  EXPECT_TRUE(net->token_expires_soon());  // and stays so after the expiry
  net->set_token_expiry("next week");
  EXPECT_EQ(net->token_expiry_ms(), std::nullopt);
  EXPECT_FALSE(net->token_expires_soon());
}

TEST_F(NetStateTest, AConfigurationIsACopyOfTheMomentItWasBuilt) {
  net->set_token("before");
  const api::ApiConfiguration config = net->api_configuration();
  net->set_token("after");
  net->set_staff_device("cred");  // new clients; the configuration keeps its own
  EXPECT_EQ(config.base_path, cloud.base_url());
  EXPECT_EQ(config.user_agent, "velto-core/0.1.0");
  EXPECT_EQ(config.bearer_access_token, "before");
  // Compares pointers: the credential change put a new client in place, while the configuration
  // still holds the old one.
  EXPECT_NE(config.api_client, net->http_client());
  EXPECT_EQ(config.api_client->identity_headers().size(), 2u);  // device and client, no credential
  EXPECT_EQ(net->http_client()->identity_headers().size(), 3u);

  const RealtimeConnectionParts parts = net->realtime_connection_parts();
  net->set_token("later");
  EXPECT_EQ(parts.bearer_token->get(), "later");  // the cell is shared, not copied
  EXPECT_EQ(parts.stream_client->limits().idle, 60s);
  // Zero stands for no overall limit, so a long-lived stream ends on silence and not on age.
  EXPECT_EQ(parts.stream_client->limits().total, 0ms);
  EXPECT_EQ(net->http_client()->limits().total, 20s);
}

TEST(SessionOnlineTest, OnlyAnOnlineSessionIsOnline) {
  session::SessionSlot slot;
  EXPECT_FALSE(session_is_online(slot));
  // A session in the slot is not enough: its online flag starts false.
  slot.set(session::SessionState{});
  EXPECT_FALSE(session_is_online(slot));
  slot.update([](session::SessionState& s) { s.snapshot.online = true; });
  EXPECT_TRUE(session_is_online(slot));
}

}  // namespace
}  // namespace velto::net
