// Connectivity, the reconfiguration's "push now" and the push-messaging token, through the entry
// points on a core aimed at a FakeCloud.
#include <gtest/gtest.h>

#include "core/bridge/exchange_test_fixture.h"
#include "core/session/session.h"
#include "core/session/session_blob.h"

namespace velto::bridge::connectivity_test {
namespace {

using testing::decoded;
using testing::decoded_unit;
using velto::testing::Reply;

constexpr std::int32_t kClearPushToken = 81;
constexpr std::int32_t kClockSkewMinutes = 83;
constexpr std::int32_t kProbeConnectivity = 218;
constexpr std::int32_t kReconfigurePushNow = 221;
constexpr std::int32_t kReconfigureReadiness = 222;
constexpr std::int32_t kRefreshConnectivity = 230;
constexpr std::int32_t kSetPushToken = 272;
constexpr std::int32_t kStartReconfigure = 283;
constexpr std::int32_t kSyncNow = 288;
constexpr const char* kBranch = "5b2e7c10-9d4f-4a8e-b1c3-6f7a8b9c0d1e";

class ConnectivityTest : public testing::ExchangeTest {
 protected:
  void sign_in(std::string user, std::optional<std::string> branch, std::optional<std::string> token = std::nullopt,
               bool online = true) {
    session::SessionState state;
    state.snapshot.user_id = std::move(user);
    state.snapshot.branch_id = std::move(branch);
    state.snapshot.online = online;
    state.token = token;
    velto::test::sign_in(*core, std::move(state));
    core->net().begin_session_token(std::move(token));
  }
  session::ReconfigureReadinessView push_now() {
    return decoded<session::ReconfigureReadinessView>(call(kReconfigurePushNow)).value();
  }
  session::ReconfigureReadinessView readiness() {
    return decoded<session::ReconfigureReadinessView>(call(kReconfigureReadiness)).value();
  }
  static std::vector<std::string> kinds(const session::ReconfigureReadinessView& view) {
    std::vector<std::string> out;
    for (const auto& b : view.blockers) out.push_back(b.kind);
    return out;
  }
  std::size_t count(std::string_view method, std::string_view path) {
    std::size_t n = 0;
    for (const auto& r : cloud.requests()) n += r.method == method && r.path == path;
    return n;
  }
  bool online() {
    auto snapshot = core->session_snapshot();
    return snapshot && snapshot->online;
  }
  std::optional<std::string> session_blob() {
    auto blob = core->store().blob_get(session::kSessionBlobKey);
    if (!blob || !*blob) return std::nullopt;
    return std::string((*blob)->begin(), (*blob)->end());
  }
};

// A fresh terminal whose service answers: the push reaches it, nobody needs a pull, and the
// reconfiguration may start. Before, push-now recorded nothing and the start was refused.
TEST_F(ConnectivityTest, PushNowOnAFreshTerminalConfirmsAndTheReconfigurationStarts) {
  cloud.set_reply("GET", "/health", Reply{.body = "{}"});
  const auto view = push_now();
  EXPECT_EQ(count("GET", "/health"), 1u);
  EXPECT_TRUE(view.ready) << ::testing::PrintToString(kinds(view));
  EXPECT_TRUE(view.blockers.empty());
  EXPECT_EQ(decoded_unit(call(kStartReconfigure)), Result<void>{});
}

TEST_F(ConnectivityTest, PushNowKeepsWhatItMetForFiveMinutes) {
  // Nobody listening.
  cloud.set_reply("GET", "/health", Reply{.drop_connection = true});
  EXPECT_EQ(kinds(push_now()), std::vector<std::string>{"offline"});
  EXPECT_EQ(count("POST", "/sync/pull"), 0u);

  // Signed in with a branch, the service answers but the pull fails.
  cloud.set_reply("GET", "/health", Reply{.body = "{}"});
  cloud.set_reply("POST", "/sync/pull", Reply{.status = 500, .body = "{}"});
  sign_in("U1", kBranch);
  EXPECT_EQ(kinds(push_now()), std::vector<std::string>{"unconfirmed"});
  EXPECT_EQ(count("POST", "/sync/pull"), 1u);

  // Confirmed, then the check ages: fresh for 300,000 ms, stale one millisecond later.
  velto::test::sign_out(*core);
  EXPECT_TRUE(push_now().ready);
  clock.advance(std::chrono::milliseconds(300'000));
  EXPECT_TRUE(readiness().ready);
  clock.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(kinds(readiness()), std::vector<std::string>{"unconfirmed"});
  EXPECT_FALSE(decoded_unit(call(kStartReconfigure)));
}

TEST_F(ConnectivityTest, AnAnsweredProbeKeepsTheServersClockSkew) {
  // The manual clock starts at 2024-07-15T09:00:00Z; the service's clock is three days ahead.
  cloud.set_reply("GET", "/health", Reply{.headers = {{"Date", "Thu, 18 Jul 2024 09:00:00 GMT"}}, .body = "{}"});
  EXPECT_EQ(decoded<bool>(call(kProbeConnectivity)), true);
  EXPECT_EQ(kv("clock_skew_secs"), "172800");  // held at two days
  EXPECT_EQ(decoded<std::int32_t>(call(kClockSkewMinutes)), 2880);

  // No Date, or one that does not read: the skew stays, by either call.
  for (std::int32_t number : {kProbeConnectivity, kRefreshConnectivity}) {
    for (Reply reply : {Reply{.body = "{}"}, Reply{.headers = {{"Date", "yesterday"}}, .body = "{}"}}) {
      cloud.set_reply("GET", "/health", reply);
      EXPECT_EQ(decoded<bool>(call(number)), true);
      EXPECT_EQ(kv("clock_skew_secs"), "172800");
    }
  }
  cloud.set_reply("GET", "/health", Reply{.status = 500, .headers = {{"Date", "Mon, 15 Jul 2024 08:59:00 GMT"}}});
  EXPECT_EQ(decoded<bool>(call(kRefreshConnectivity)), true);  // any status is an answer
  EXPECT_EQ(kv("clock_skew_secs"), "-60");
}

// Before, the first failed probe dropped the session offline (a single lost request must not) and
// an answered probe never marked it reachable again.
TEST_F(ConnectivityTest, TwoFailedProbesInARowDropAnOnlineSessionOneDoesNot) {
  sign_in("U1", kBranch);
  cloud.set_reply("GET", "/health", Reply{.drop_connection = true});
  EXPECT_EQ(decoded<bool>(call(kRefreshConnectivity)), true);
  EXPECT_TRUE(online());
  EXPECT_EQ(decoded<bool>(call(kRefreshConnectivity)), false);
  EXPECT_FALSE(online());

  // An answered probe marks the session reachable again and starts the count again.
  cloud.set_reply("GET", "/health", Reply{.body = "{}"});
  EXPECT_EQ(decoded<bool>(call(kProbeConnectivity)), true);
  EXPECT_TRUE(online());
  EXPECT_EQ(decoded<bool>(call(kRefreshConnectivity)), true);
  EXPECT_TRUE(online());
  cloud.set_reply("GET", "/health", Reply{.drop_connection = true});
  EXPECT_EQ(decoded<bool>(call(kRefreshConnectivity)), true);
  EXPECT_TRUE(online());
  EXPECT_EQ(decoded<bool>(call(kProbeConnectivity)), false);  // the probe alone counts nothing
  EXPECT_TRUE(online());

  velto::test::sign_out(*core);
  EXPECT_EQ(decoded<bool>(call(kRefreshConnectivity)), false);
}

TEST_F(ConnectivityTest, TheFirstAnsweredRefreshLoadsMissingPermissionsOnce) {
  cloud.set_reply("GET", "/health", Reply{.body = "{}"});
  cloud.set_reply("GET", "/auth/permissions",
                  Reply{.body = R"({"permissions":[{"action":"read","granted":true,"resource":"orders"}]})"});
  const session::AuthzGrants kept{.capabilities = {"orders.void"}};
  sign_in("U1", kBranch, "bearer-1");
  ASSERT_TRUE(core->session().update([&](session::SessionState& s) { s.authz = kept; }));

  EXPECT_EQ(decoded<bool>(call(kRefreshConnectivity)), true);
  auto state = core->session().state();
  ASSERT_TRUE(state);
  EXPECT_TRUE(state->snapshot.permissions_loaded);
  EXPECT_EQ(state->permissions, (std::vector<::velto::api::UserPermissionItem>{{"read", true, "orders"}}));
  EXPECT_EQ(state->authz, kept);  // the grants' fetch failed: the old ones stay
  ASSERT_TRUE(session_blob());
  EXPECT_NE(session_blob()->find(R"("permissions_loaded":true)"), std::string::npos) << *session_blob();

  EXPECT_EQ(decoded<bool>(call(kRefreshConnectivity)), true);
  EXPECT_EQ(count("GET", "/auth/permissions"), 1u);
}

// A session change while the permissions are on their way: the answer was for the session that
// went, so the one in force keeps what it has and no blob is written.
TEST_F(ConnectivityTest, AReloadLandsOnlyInTheSessionItBeganWith) {
  cloud.set_reply("GET", "/health", Reply{.body = "{}"});
  std::function<void()> meanwhile;  // read on the server's thread while the call waits for it
  cloud.script("GET", "/auth/permissions", [&](const velto::testing::Request&) {
    meanwhile();
    return Reply{.body = R"({"permissions":[{"action":"read","granted":true,"resource":"orders"}]})"};
  });
  struct Case {
    std::string name;
    std::function<void()> meanwhile;
    std::optional<std::string> user_after;
  } cases[] = {
      {"signed out", [&] { velto::test::sign_out(*core); }, std::nullopt},
      {"another teller signed in", [&] { sign_in("U2", kBranch, "bearer-2"); }, "U2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(core->store().blob_delete(session::kSessionBlobKey));
    sign_in("U1", kBranch, "bearer-1");
    meanwhile = c.meanwhile;
    EXPECT_EQ(decoded<bool>(call(kRefreshConnectivity)), true);
    auto state = core->session().state();
    EXPECT_EQ(state ? std::optional(state->snapshot.user_id) : std::nullopt, c.user_after);
    if (state) {
      EXPECT_FALSE(state->snapshot.permissions_loaded);
    }
    EXPECT_EQ(session_blob(), std::nullopt);
  }
  EXPECT_EQ(count("GET", "/auth/permissions"), 2u);
}

// Sync now answers its report whatever the pass met; before, signed out it answered an error.
TEST_F(ConnectivityTest, SyncNowAnswersTheReportWithNobodySignedInOrOffline) {
  auto signed_out = decoded<sync::SyncStatusView>(call(kSyncNow));
  ASSERT_TRUE(signed_out) << signed_out.error().display();
  EXPECT_EQ(signed_out->last_error, "auth required: not signed in");
  EXPECT_FALSE(signed_out->online);

  sign_in("U1", kBranch);
  cloud.set_reply("POST", "/sync/pull", Reply{.drop_connection = true});
  auto offline = decoded<sync::SyncStatusView>(call(kSyncNow));
  ASSERT_TRUE(offline) << offline.error().display();
  EXPECT_EQ(offline->activity, "offline");
  EXPECT_EQ(offline->last_error_class, "offline");
}

TEST_F(ConnectivityTest, PushTokensAreSentTrimmedWithTheirLanguage) {
  cloud.set_reply("PUT", "/push/token", Reply{.body = "{}"});
  cloud.set_reply("DELETE", "/push/token", Reply{.body = "{}"});
  struct Case {
    std::string token, locale, platform, body;
  } cases[] = {
      {" t1 ", "ar-EG", "linux", R"({"app":"pos","locale":"ar","platform":"linux","token":"t1"})"},
      {"t2", "AR", "windows", R"({"app":"pos","locale":"en","platform":"windows","token":"t2"})"},
      {"\u00a0t3\u3000", "arb", "", R"({"app":"pos","locale":"ar","platform":"","token":"t3"})"},
      {"t4", "a", "ios", R"({"app":"pos","locale":"en","platform":"ios","token":"t4"})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.body);
    cloud.clear_log();
    EXPECT_EQ(decoded_unit(call(kSetPushToken, text_args({c.token, c.locale, c.platform}))), Result<void>{});
    auto sent = cloud.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, "PUT");
    EXPECT_EQ(sent[0].body, c.body);
  }

  cloud.clear_log();
  EXPECT_EQ(decoded_unit(call(kClearPushToken, text_args({" t1\n"}))), Result<void>{});
  auto withdrawn = cloud.requests();
  ASSERT_EQ(withdrawn.size(), 1u);
  EXPECT_EQ(withdrawn[0].method, "DELETE");
  EXPECT_EQ(withdrawn[0].body, R"({"app":"pos","token":"t1"})");

  // Blank tokens: the register is refused, the withdraw has nothing to do; neither sends.
  cloud.clear_log();
  for (std::string blank : {"", "   ", "\t\u2003"}) {
    EXPECT_EQ(decoded_unit(call(kSetPushToken, text_args({blank, "en", "linux"}))).error(),
              VeltoError::validation("token", "empty push token"));
    EXPECT_EQ(decoded_unit(call(kClearPushToken, text_args({blank}))), Result<void>{});
  }
  EXPECT_TRUE(cloud.requests().empty());

  // A refusal is the service's error unchanged.
  cloud.set_reply("PUT", "/push/token", Reply{.status = 403, .body = R"({"error":"not yours"})"});
  EXPECT_EQ(decoded_unit(call(kSetPushToken, text_args({"t1", "en", "linux"}))).error(),
            VeltoError::forbidden("api", "not yours"));
}

}  // namespace
}  // namespace velto::bridge::connectivity_test
