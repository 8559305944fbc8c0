// Enrolment through the entry points on a core aimed at a FakeCloud: the activation by code
// (fn 1) and the branch list a manager binds from (fn 162).
#include <future>

#include <gtest/gtest.h>

#include "core/bridge/exchange_test_fixture.h"
#include "core/session/device_config.h"
#include "core/session/session.h"

namespace velto::bridge::enrolment_test {
namespace {

using testing::decoded;
using velto::testing::Reply;

constexpr std::int32_t kActivateDevice = 1;
constexpr std::int32_t kListBranches = 162;

// GoogleTest builds a new fixture for each test, so the core and the cloud's log start afresh
// there. Cases looped inside one test share both, and have to clear what the case before left
// behind.
class EnrolmentTest : public testing::ExchangeTest {
 protected:
  // Blocks until the reply is in, so it suits only activations that end without the test moving
  // the clock; the others use start and reply_of.
  Result<session::BranchView> activate(const std::string& code) {
    return decoded<session::BranchView>(call(kActivateDevice, text_args({code})));
  }
  // Picks the requests to one path in the order the cloud logged them, so a test can count the
  // activation posts apart from the snapshot request that may follow them.
  std::vector<velto::testing::Request> sent(std::string_view path) {
    std::vector<velto::testing::Request> out;
    for (auto& r : cloud.requests()) {
      if (r.path == path) out.push_back(r);
    }
    return out;
  }
  // Looks at both rows an activation writes, since either one left alone would be a half-made
  // enrolment.
  void expect_nothing_stored() {
    EXPECT_EQ(kv("device:credential"), std::nullopt);
    EXPECT_EQ(kv("device_config"), std::nullopt);
  }
  // Puts a session in place without any exchange with the cloud. Passing no org gives a session
  // that is signed in but has no organisation, and the token is optional apart from that.
  void sign_in(std::optional<std::string> org, std::optional<std::string> token = std::nullopt) {
    session::SessionState state;
    state.snapshot.user_id = "U1";
    state.snapshot.org_id = std::move(org);
    // Copied, not moved, because the same token is handed to core->net() below. With "bearer-1"
    // the branch request is then expected to carry "Bearer bearer-1".
    state.token = token;
    velto::test::sign_in(*core, std::move(state));
    core->net().begin_session_token(std::move(token));
  }
};

// The service's answers to a good code, each with the branch the terminal binds.
TEST_F(EnrolmentTest, ACodeWithDashesAndSpacesSendsItsDigitsAndBindsTheBranch) {
  struct Case {
    std::string name;
    std::string answer;
    bool hold_snapshot;
    session::BranchView want;
    std::optional<std::string> credential;
  } cases[] = {
      {"named branch with a token", R"({"branch_id":"b-1","branch_name":"Downtown","device_token":"tok-1"})", false,
       {"b-1", "Downtown", true, std::nullopt}, "tok-1"},
      {"no name, no token", R"({"branch_id":"b-2","extra":[1,2]})", false, {"b-2", "", true, std::nullopt},
       std::nullopt},
      {"the snapshot held 6 s", R"({"branch_id":"b-3","branch_name":"Mall","device_token":"tok-3"})", true,
       {"b-3", "Mall", true, std::nullopt}, "tok-3"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases run on one core: without this, tok-1 from the first case could still be there when
    // the second expects no credential.
    ASSERT_TRUE(core->store().kv_delete("device:credential"));
    cloud.clear_log();
    cloud.set_reply("POST", "/auth/activate-device", Reply{.body = c.answer});
    // Except in the held case the snapshot is answered with 503, and the activation must still
    // succeed: binding the branch does not depend on the snapshot.
    cloud.set_reply("GET", "/devices/me/authz-snapshot",
                    Reply{.status = c.hold_snapshot ? 200 : 503, .body = "{}",
                          .delay = c.hold_snapshot ? std::chrono::seconds(30) : std::chrono::seconds(0)});
    // Started rather than called, because the held case has to move the clock while the call is
    // still running. The dashes and the space go, and 12345678 is what must be sent.
    const std::int64_t port = start(kActivateDevice, text_args({"12-34 56-78"}));
    if (c.hold_snapshot) {
      // The second request is the snapshot, which goes out once the post has been answered with a
      // token. Moving the clock earlier could end the post instead.
      ASSERT_TRUE(cloud.wait_for_requests(2, std::chrono::seconds(10)));
      wait_for_watch(std::chrono::seconds(5));
      // Six seconds pass the 5 s watch but not the 30 s the answer is held, so the branch in the
      // reply cannot have waited for the snapshot.
      clock.advance(std::chrono::seconds(6));
    }
    EXPECT_EQ(decoded<session::BranchView>(reply_of(port)), c.want);

    auto posts = sent("/auth/activate-device");
    ASSERT_EQ(posts.size(), 1u);
    // Compared as text, so the order of the members and the explicit null count too. The device
    // code is read from the store after the call, as the activation itself makes it on a fresh
    // store.
    EXPECT_EQ(posts[0].body, R"({"code":"12345678","device_id":")" + core->lan_device_id() +
                                 R"(","device_code":")" + *kv("device_code") +
                                 R"(","platform":"windows","app_version":null})");
    EXPECT_EQ(kv("device:credential"), c.credential);
    const session::DeviceConfig config = session::device_config_load(core->store());
    EXPECT_EQ(config.branch_id, c.want.id);
    // An answer without a name gives an empty name in the reply but no name at all in the stored
    // config.
    EXPECT_EQ(config.branch_name, c.want.name.empty() ? std::nullopt : std::optional<std::string>(c.want.name));
    // The snapshot is asked for with the credential only when there is one.
    EXPECT_EQ(sent("/devices/me/authz-snapshot").size(), c.credential ? 1u : 0u);
  }
}

// A code must come to exactly eight ASCII digits once its separators are dropped: 123-4567 leaves
// seven and is refused without a request. An unknown code (404) gives the same validation error as
// a malformed one, while a good status without a usable branch_id is an internal error, whether
// the id is absent, empty or a number.
TEST_F(EnrolmentTest, ARefusedCodeOrAnswerStoresNothing) {
  const VeltoError invalid = VeltoError::validation("activation_code", "activation code not valid");
  struct Case {
    std::string name;
    std::string code;
    std::optional<Reply> answer;  // none: nothing may be sent
    VeltoError want;
  } cases[] = {
      {"seven digits", "123-4567", std::nullopt, invalid},
      {"nine digits", "1234 56789", std::nullopt, invalid},
      {"Arabic-Indic digits", "\u0661\u0662\u0663\u0664\u0665\u0666\u0667\u0668", std::nullopt, invalid},
      {"empty", "", std::nullopt, invalid},
      {"unknown code", "12345678", Reply{.status = 404, .body = R"({"error":"no such code"})"}, invalid},
      {"no branch", "12345678", Reply{.body = R"({"device_token":"tok-x"})"},
       VeltoError::internal("decode: activation answer has no branch")},
      {"empty branch", "12345678", Reply{.body = R"({"branch_id":"","device_token":"tok-x"})"},
       VeltoError::internal("decode: activation answer has no branch")},
      {"branch not a text", "12345678", Reply{.body = R"({"branch_id":7,"device_token":"tok-x"})"},
       VeltoError::internal("decode: activation answer has no branch")},
      {"not an object", "12345678", Reply{.body = R"(["b-1"])"},
       VeltoError::internal("decode: activation answer has no branch")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    cloud.clear_log();
    if (c.answer) cloud.set_reply("POST", "/auth/activate-device", *c.answer);
    EXPECT_EQ(activate(c.code).error(), c.want);
    // Counts the requests to every path: an answer that is refused must not be followed by a
    // snapshot request, even when it brought a token.
    EXPECT_EQ(cloud.requests().size(), c.answer ? 1u : 0u);
    expect_nothing_stored();
    // A code refused here does not even make the device code.
    if (!c.answer) {
      // Holds only while the unsent codes stand first in the table: a code that is sent makes the
      // device code, and that row stays in the store the cases share.
      EXPECT_EQ(kv("device_code"), std::nullopt);
    }
  }

  // Junk: the parser's position is the detail, never the bytes of the answer (a token among them).
  cloud.set_reply("POST", "/auth/activate-device", Reply{.body = R"({"device_token":"SECRET-tok)"});
  // The body breaks off inside the token's string, so an error that quoted its input would show
  // SECRET.
  auto junk = activate("12345678");
  ASSERT_FALSE(junk);
  EXPECT_EQ(junk.error().kind, ErrorKind::internal);
  EXPECT_TRUE(junk.error().detail.starts_with("decode: ")) << junk.error().display();
  EXPECT_EQ(junk.error().display().find("SECRET"), std::string::npos) << junk.error().display();
  expect_nothing_stored();
}

// The credential and the branch are written together: a failure of either write keeps neither.
TEST_F(EnrolmentTest, AFailedWriteKeepsNeitherCredentialNorBranch) {
  cloud.set_reply("POST", "/auth/activate-device",
                  Reply{.body = R"({"branch_id":"b-1","branch_name":"Downtown","device_token":"tok-1"})"});
  // Each row is refused in turn, so the test does not depend on which is written first: the one
  // that went through must be undone when the other fails.
  for (std::string refused : {"device_config", "device:credential"}) {
    SCOPED_TRACE(refused);
    {
      // Held only within this block, since activate below has to write to the store itself.
      auto locked = core->store().store_lock();
      // A TEMP trigger belongs to the SQLite connection that made it, so it acts only on writes
      // over that same connection. It stops the insert of the one key and lets the other through.
      ASSERT_TRUE(locked.conn().exec("CREATE TEMP TRIGGER refuse BEFORE INSERT ON kv WHEN NEW.k = '" + refused +
                                     "' BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    auto failed = activate("12345678");
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().kind, ErrorKind::internal) << failed.error().display();
    expect_nothing_stored();
    // Taken after the rows have been read, and let go at the end of the round, before the next
    // activation.
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().exec("DROP TRIGGER refuse"));
  }
  // With the trigger gone the same code works, so the failed attempts left nothing behind that
  // hinders another try.
  ASSERT_TRUE(activate("12345678"));
  EXPECT_EQ(kv("device:credential"), "tok-1");
  EXPECT_EQ(session::device_config_load(core->store()).branch_id, "b-1");
}

// Builds one branch as the service sends it. The logo is passed as a whole member, such as
// "org_logo_url":null, so a case can also leave it out. Nothing is escaped here: id and name must
// be plain text that JSON takes as it stands.
std::string branch_json(std::string_view id, std::string_view name, bool active, std::string_view logo_member) {
  std::string out = R"({"created_at":"2024-01-01T00:00:00Z","id":")" + std::string(id) + R"(","is_active":)" +
                    (active ? "true" : "false") + R"(,"kind":"branch","name":")" + std::string(name) +
                    R"(","old_bill_hours":12,"org_id":"6f1c2a34-5b6d-4e7f-8a9b-0c1d2e3f4a5b",)";
  // The member brings its own comma; the text before it already ends in one and "timezone"
  // follows, so the object is valid with or without it.
  if (!logo_member.empty()) out += std::string(logo_member) + ",";
  return out + R"("timezone":"Africa/Cairo","updated_at":"2024-01-02T00:00:00Z"})";
}

TEST_F(EnrolmentTest, TheBranchListKeepsTheActiveOnesInTheServersOrder) {
  sign_in("org-7", "bearer-1");
  cloud.set_reply(
      "GET", "/branches",
      Reply{.body = "[" + branch_json("0F6A1B2C-3D4E-4F50-8A9B-ABCDEF012345", "Zamalek", true, "") + "," +
                    branch_json("11111111-2222-4333-8444-555555555555", "Closed", false, R"("org_logo_url":"x")") +
                    "," +
                    branch_json("22222222-2222-4333-8444-555555555555", "Maadi", true, R"("org_logo_url":null)") +
                    "," + branch_json("33333333-2222-4333-8444-555555555555", "Dokki", true, R"("org_logo_url":"")") +
                    "," +
                    branch_json("44444444-2222-4333-8444-555555555555", "Heliopolis", true,
                                R"("org_logo_url":"https://cdn.example.test/logo.png")") +
                    "]"});
  auto list = decoded<std::vector<session::BranchView>>(call(kListBranches));
  ASSERT_TRUE(list) << list.error().display();
  // Five branches go in and four come out, as Closed is not active. The first id was sent in
  // capitals and is expected in lower case; a logo that is absent, null or empty reads as none in
  // each case.
  EXPECT_EQ(*list, (std::vector<session::BranchView>{
                       {"0f6a1b2c-3d4e-4f50-8a9b-abcdef012345", "Zamalek", true, std::nullopt},
                       {"22222222-2222-4333-8444-555555555555", "Maadi", true, std::nullopt},
                       {"33333333-2222-4333-8444-555555555555", "Dokki", true, std::nullopt},
                       {"44444444-2222-4333-8444-555555555555", "Heliopolis", true,
                        "https://cdn.example.test/logo.png"},
                   }));
  auto requests = cloud.requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].method, "GET");
  // The call has no arguments of its own, so the organisation asked for is the session's.
  EXPECT_EQ(requests[0].query, "org_id=org-7");
  EXPECT_EQ(requests[0].header("authorization"), "Bearer bearer-1");

  // An answer that is not a list of branches.
  cloud.set_reply("GET", "/branches", Reply{.body = R"({"branches":[]})"});
  // The list has to be the top-level value: one wrapped in an object is refused, not unwrapped.
  auto unreadable = decoded<std::vector<session::BranchView>>(call(kListBranches));
  ASSERT_FALSE(unreadable);
  EXPECT_TRUE(unreadable.error().detail.starts_with("decode: ")) << unreadable.error().display();
}

TEST_F(EnrolmentTest, TheBranchListNeedsASessionWithAnOrganisationAndAnAnswerInTime) {
  cloud.set_reply("GET", "/branches", Reply{.body = "[]"});
  EXPECT_EQ(decoded<std::vector<session::BranchView>>(call(kListBranches)).error(),
            VeltoError::unauthenticated("not signed in"));
  sign_in(std::nullopt);
  EXPECT_EQ(decoded<std::vector<session::BranchView>>(call(kListBranches)).error(),
            VeltoError::validation("org_id", "session has no org"));
  // Both refusals above come before anything is sent. The count of two further down relies on this
  // as well.
  EXPECT_TRUE(cloud.requests().empty());

  // No token is given, and the list is still fetched: what the call insists on is a session with
  // an organisation. An empty list is a success, not an error.
  sign_in("org-7");
  EXPECT_EQ(decoded<std::vector<session::BranchView>>(call(kListBranches)), std::vector<session::BranchView>{});

  // Held 6 s: the watch gives up at 5 s, whatever the service does later.
  cloud.set_reply("GET", "/branches", Reply{.body = "[]", .delay = std::chrono::seconds(30)});
  const std::int64_t port = start(kListBranches);
  // The log is not cleared in this test: the first request is the one that got the empty list
  // above, the second is the held one.
  ASSERT_TRUE(cloud.wait_for_requests(2, std::chrono::seconds(10)));
  wait_for_watch(std::chrono::seconds(5));
  clock.advance(std::chrono::seconds(6));
  EXPECT_EQ(decoded<std::vector<session::BranchView>>(reply_of(port)).error(),
            VeltoError::offline("the server did not answer in time"));
}

}  // namespace
}  // namespace velto::bridge::enrolment_test
