/*
 * Runs the token refresh and the branch profile fetch against fake HTTP servers and a real store,
 * then checks the session, the stored entries and the requests that were sent. Each test walks one
 * core through a chain of steps, so later expectations rest on what earlier steps left behind. The
 * reload of missing permissions is not exercised here.
 */
#include "core/auth/session_fetches.h"

#include <gtest/gtest.h>

#include "core/core_test_fixture.h"
#include "core/net/net_state.h"
#include "core/session/session_blob.h"
#include "core/store/store.h"
#include "testing/fake_cloud.h"

namespace velto::auth {
namespace {

using testing::Reply;

// Two servers stand for two hosts, so a test can tell what was sent to the service from what was
// sent to the logo host. The order of the members matters: the sleeper is built on the clock, and
// the core on the clock, the sleeper and the cloud's address. The destructor's body releases the
// core while all of them still exist.
class SessionFetches : public ::testing::Test {
 protected:
  testing::FakeCloud cloud;
  testing::FakeCloud cdn;
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core = velto::test::make_test_core(clock, sleeper, {.base_url = cloud.base_url()}).value();
  ~SessionFetches() { velto::test::release_core(core); }

  std::optional<std::string> kv(std::string_view key) { return core->store().kv_get(key).value(); }
  void refresh() { refresh_token_and_permissions(core->net(), core->session(), core->store()); }
};

// Walks the conditions in turn: paused without a token, a token without a pause, then both, first
// without and then with a staff credential.
TEST_F(SessionFetches, TheTokenRefreshLiftsThePauseOnlyOnSuccess) {
  core->session().set_auth_paused(true);
  refresh();  // paused without a token: only a sign-in can lift it
  EXPECT_TRUE(cloud.requests().empty());
  EXPECT_TRUE(core->session().auth_paused());
  core->session().set_auth_paused(false);

  core->net().set_token("old");
  refresh();  // not paused: nothing is asked
  EXPECT_TRUE(cloud.requests().empty());

  // The session starts with one permission, so an empty list in a reply would show up as a change
  // if the refresh kept it.
  session::SessionState state;
  state.token = "old";
  state.permissions = {{"create", true, "orders"}};
  velto::test::sign_in(*core, state);
  core->session().set_auth_paused(true);
  struct Case {
    int status;
    std::string body;
    bool lifted;
  };
  // A 200 alone is not enough: the second body lacks the permissions list and leaves the pause on.
  // The lifting case has to come last, because the pause is set once before the loop and a refresh
  // without it asks nothing.
  const std::vector<Case> by_permissions = {
      {401, R"({"error":"expired"})", false}, {200, R"({"nope":1})", false}, {200, R"({"permissions":[]})", true}};
  for (const Case& c : by_permissions) {
    SCOPED_TRACE(c.body);
    cloud.set_reply("GET", "/auth/permissions", Reply{.status = c.status, .body = c.body});
    refresh();
    EXPECT_EQ(core->session().auth_paused(), !c.lifted);
    EXPECT_EQ(core->net().token(), "old");
    EXPECT_EQ(core->session().state()->permissions, state.permissions);  // the list read is not kept
  }

  // With a staff credential the token is renewed instead, and the session adopts it.
  core->session().set_auth_paused(true);
  core->net().set_staff_device(std::string("cred"));
  cloud.set_reply("POST", "/auth/staff/refresh", Reply{.status = 500, .body = "{}"});
  refresh();
  EXPECT_TRUE(core->session().auth_paused());
  EXPECT_EQ(core->net().token(), "old");
  EXPECT_EQ(core->session().state()->token, "old");
  cloud.set_reply("POST", "/auth/staff/refresh", Reply{.body = R"({"token":"new","expires_at":"2025-03-01T12:00:00.250Z"})"});
  // Counted just before the renewal, so that one more request at the end proves no permissions
  // call went with it.
  const std::size_t permission_asks = cloud.requests().size();
  refresh();
  EXPECT_FALSE(core->session().auth_paused());
  EXPECT_EQ(core->session().state()->token, "new");
  EXPECT_EQ(core->net().token(), "new");
  // Adopting the token also rewrites the stored session, so a restart would read the new token and
  // not the old one.
  const auto blob = core->store().blob_get(session::kSessionBlobKey).value();
  ASSERT_TRUE(blob.has_value());
  EXPECT_EQ(session::decode_session_blob(std::string(blob->begin(), blob->end())).value().token, "new");
  // The expiry is stored in a normal form: the Z becomes +00:00 and the milliseconds stay.
  EXPECT_EQ(kv(session::kTokenExpiresAtKey), "2025-03-01T12:00:00.250+00:00");
  EXPECT_EQ(cloud.requests().size(), permission_asks + 1);  // the refresh only
}

// Covers the three states of an optional key (left out, null, text) for the footer, then the
// logo's address and picture.
TEST_F(SessionFetches, TheBranchProfileKeepsWhatTheRecordLeavesOutAndSendsNoTokenToTheLogoHost) {
  core->net().set_token("staff-token");
  const std::string branch_id = "1c5a7e3f-2d4b-4f60-9bac-1d2e3f4a5b6c";
  // Builds a record with the fields shared by all cases; extra goes in before the closing brace,
  // so it must be empty or start with a comma.
  const auto branch = [&](std::string extra) {
    return R"({"created_at":"2024-01-01T00:00:00Z","id":")" + branch_id +
           R"(","is_active":true,"kind":"branch","name":"Main","old_bill_hours":0,)"
           R"("org_id":"0b4f6d2e-1c3a-4e5f-8a9b-0c1d2e3f4a5b","timezone":"Africa/Cairo",)"
           R"("updated_at":"2024-01-01T00:00:00Z")" + extra + "}";
  };
  ASSERT_TRUE(core->store().kv_set("org_receipt_footer", "old footer"));
  ASSERT_TRUE(core->store().kv_set("branch_code", "OLD"));
  struct Case {
    std::string extra;
    std::optional<std::string> footer;
    std::optional<std::string> code;
  };
  // The cases share one store and run in order. The B2 written by the third is still expected in
  // the fourth, whose record has no code.
  const std::vector<Case> cases = {
      {"", "old footer", "OLD"},                                              // missing keys leave the entries
      {R"(,"code":"","org_receipt_footer":"  Thanks!  ")", "Thanks!", "OLD"},  // trimmed; an empty code is kept out
      {R"(,"code":"B2","org_receipt_footer":"   ")", std::nullopt, "B2"},       // blank deletes
      {R"(,"org_receipt_footer":null)", std::nullopt, "B2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    cloud.set_reply("GET", "/branches/" + branch_id, Reply{.body = branch(c.extra)});
    fetch_branch_profile(core->net(), core->store(), branch_id);
    EXPECT_EQ(kv("org_receipt_footer"), c.footer);
    EXPECT_EQ(kv("branch_code"), c.code);
    EXPECT_EQ(kv("branch_tz"), "Africa/Cairo");
  }
  cdn.script("GET", "/logo.png", Reply{.headers = {{"Content-Type", "image/png"}}, .body = "PNG"});
  cloud.set_reply("GET", "/branches/" + branch_id, Reply{.body = branch(R"(,"org_logo_url":")" + cdn.base_url() + "/logo.png\"")});
  fetch_branch_profile(core->net(), core->store(), branch_id);
  ASSERT_EQ(cdn.requests().size(), 1u);
  EXPECT_FALSE(cdn.requests()[0].header("authorization").has_value());
  EXPECT_EQ(cloud.requests().back().header("authorization"), "Bearer staff-token");
  auto logo = core->store().blob_get("org_logo_png").value();
  ASSERT_TRUE(logo.has_value());
  EXPECT_EQ(std::string(logo->begin(), logo->end()), "PNG");

  // A record without a logo URL keeps the stored URL and picture; a URL whose download fails is
  // stored, and the picture before it stays.
  cdn.script("GET", "/gone.png", Reply{.status = 404, .body = "{}"});
  const std::string kept = cdn.base_url() + "/logo.png";
  const std::string gone = cdn.base_url() + "/gone.png";
  struct LogoCase {
    std::string extra;
    std::string url;
  };
  // The three records without a usable URL come first, since the last one replaces the stored URL
  // that they expect to find.
  for (const LogoCase& c : std::vector<LogoCase>{{"", kept},
                                                 {R"(,"org_logo_url":null)", kept},
                                                 {R"(,"org_logo_url":"")", kept},
                                                 {R"(,"org_logo_url":")" + gone + "\"", gone}}) {
    SCOPED_TRACE(c.extra);
    cloud.set_reply("GET", "/branches/" + branch_id, Reply{.body = branch(c.extra)});
    fetch_branch_profile(core->net(), core->store(), branch_id);
    EXPECT_EQ(kv("org_logo_url"), c.url);
    logo = core->store().blob_get("org_logo_png").value();
    ASSERT_TRUE(logo.has_value());
    EXPECT_EQ(std::string(logo->begin(), logo->end()), "PNG");
  }
  EXPECT_EQ(cdn.requests().size(), 2u);  // the logo once, the missing picture once
}

}  // namespace
}  // namespace velto::auth
