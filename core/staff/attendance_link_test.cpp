/*
 * Drives the module list, the people list and the PIN punch against a scripted cloud, checking
 * both the returned value and what is left in the kv store. The signed-in branch "branch 1/a" and
 * org "org 1" hold a space and a slash, so the scripted paths also pin how ids are escaped:
 * "branch+1%2Fa", "org+1". Later replies replace earlier ones within a test, so what was kept by
 * one answer is the starting state of the next step.
 */
#include "core/staff/attendance_link.h"

#include <gtest/gtest.h>

#include "base/json/json.h"
#include "core/staff/attendance_test_fixture.h"
#include "core/store/store.h"

namespace velto::staff::attendance_link_test {

using testing::Reply;
using testing::Request;

class AttendanceLinkTest : public test::AttendanceFixture {
 protected:
  // value() unwraps the store's own result; the optional left over is empty when the key has no
  // row.
  std::optional<std::string> kv(std::string_view key) { return core->store().kv_get(key).value(); }
};

TEST_F(AttendanceLinkTest, ModuleSwitchKeepsTheNamesAndOnlyAnExactWenraSwitchesItOn) {
  EXPECT_FALSE(has_cached_org_modules(*core));
  // The members that are not strings are dropped: ["wenra",5,null,"pos"] is kept as
  // ["wenra","pos"].
  cloud.script("GET", "/orgs/org+1/modules", Reply{.body = R"({"modules":["wenra",5,null,"pos"]})"});
  refresh_org_modules(*core, "org 1");
  EXPECT_EQ(kv(kOrgModulesKey), R"(["wenra","pos"])");
  EXPECT_TRUE(till_wenra_on(*core));
  // Still one request after till_wenra_on, so the switch is read from the kept list and not from
  // the cloud.
  ASSERT_EQ(cloud.requests().size(), 1u);
  EXPECT_EQ(cloud.requests()[0].header("authorization"), "Bearer tok");

  // No "modules", a refusal, or no answer: the list kept before stays.
  for (const Reply& reply :
       {Reply{.body = R"({"mods":[]})"}, Reply{.status = 500, .body = "{}"}, Reply{.drop_connection = true}}) {
    cloud.set_reply("GET", "/orgs/org+1/modules", reply);
    refresh_org_modules(*core, "org 1");
    EXPECT_EQ(kv(kOrgModulesKey), R"(["wenra","pos"])");
  }
  // An empty list, a name in another case or with a space, a list with one non-string member and
  // plain garbage all count as cached, yet none switches Wenra on.
  for (const char* kept : {R"([])", R"(["Wenra"," wenra"])", R"(["wenra",1])", "not json"}) {
    ASSERT_TRUE(core->store().kv_set(kOrgModulesKey, kept));
    EXPECT_FALSE(till_wenra_on(*core)) << kept;
    EXPECT_TRUE(has_cached_org_modules(*core));
  }
}

TEST_F(AttendanceLinkTest, BranchPeopleReadTheAliasAndComeFromTheKeptListOffline) {
  // Both row shapes in one body: an object using the alias "user_id" with an extra member, and a
  // bare [id, name] pair.
  const std::string people = R"([{"user_id":"E1","name":"Mona","role":"x"},["E2","Ali"]])";
  cloud.script("GET", "/staff/branches/branch+1%2Fa/people", Reply{.body = people});
  const std::vector<BranchPersonView> want{{"E1", "Mona"}, {"E2", "Ali"}};
  EXPECT_EQ(branch_people(*core).value(), want);
  // The body is kept as it came, extra "role" included, not re-encoded from the parsed people.
  EXPECT_EQ(kv(kBranchPeopleKey), people);

  // A body that does not read as people keeps the list of the last good answer.
  for (const char* bad : {R"({"people":[]})", R"([{"user_id":"E1","employee_id":"E1","name":"Mona"}])", R"([["E1"]])",
                          R"([["E1","Mona","x"]])", R"([{"user_id":"E1","name":"Mona"}] x)"}) {
    // In turn: an object instead of a list, the id given under both of its names, a row too short,
    // a row too long, and text after the list.
    cloud.set_reply("GET", "/staff/branches/branch+1%2Fa/people", Reply{.body = bad});
    auto r = branch_people(*core);
    ASSERT_FALSE(r) << bad;
    EXPECT_EQ(r.error().kind, ErrorKind::internal);
    EXPECT_TRUE(r.error().detail.starts_with("decode: ")) << r.error().detail;
    EXPECT_EQ(kv(kBranchPeopleKey), people);
  }
  // Offline: the kept list; a refusal is the refusal.
  cloud.set_reply("GET", "/staff/branches/branch+1%2Fa/people", Reply{.drop_connection = true});
  EXPECT_EQ(branch_people(*core).value(), want);
  // The kept list still exists here, but it stands in only for a missing answer, never for this
  // 403.
  cloud.set_reply("GET", "/staff/branches/branch+1%2Fa/people", Reply{.status = 403, .body = R"({"error":"no"})"});
  EXPECT_EQ(branch_people(*core).error().kind, ErrorKind::forbidden);
}

TEST_F(AttendanceLinkTest, BranchPeopleOfflineWithoutAKeptListIsOfflineAndNeedsABranch) {
  cloud.script("GET", "/staff/branches/branch+1%2Fa/people", Reply{.drop_connection = true});
  EXPECT_EQ(branch_people(*core).error().kind, ErrorKind::offline);
  // Signing out takes the branch away, so the error changes from offline to unauthenticated.
  velto::test::sign_out(*core);
  EXPECT_EQ(branch_people(*core).error(), VeltoError::unauthenticated("not signed in"));
}

TEST_F(AttendanceLinkTest, PunchSendsTheTrimmedPinOnceAndWordsTheAnswerInTheBranchZone) {
  // Cairo is two hours ahead of UTC in January, so 17:05Z is worded as 07:05 PM.
  ASSERT_TRUE(core->store().kv_set("branch_tz", "Africa/Cairo"));
  ASSERT_TRUE(core->store().kv_set("device:credential", "dev-cred"));
  cloud.script("POST", "/staff/attendance/till-punch",
               Reply{.body = R"({"name":"Mona","punched":"out","record":{"check_out_at":"2025-01-15T17:05:00Z"}})"});
  auto punch = till_punch(*core, " \u00A01234 \t");
  ASSERT_TRUE(punch) << punch.error().display();
  EXPECT_EQ(punch.value(), (TillPunchView{"Mona", "out", "Mona clocked out at 07:05 PM"}));
  const auto sent = cloud.requests();
  ASSERT_EQ(sent.size(), 1u);
  EXPECT_EQ(sent[0].body, R"({"branch_id":"branch 1/a","pin":"1234"})");
  EXPECT_EQ(sent[0].header("x-velto-device-token"), "dev-cred");
  EXPECT_EQ(sent[0].header("authorization"), "Bearer tok");

  core->set_locale("ar");
  // The single scripted reply answers this second punch too; only the wording follows the locale,
  // the zone does not change.
  EXPECT_EQ(till_punch(*core, "1234").value().message, "Mona سجّل انصراف الساعة 07:05 م");
}

TEST_F(AttendanceLinkTest, PunchAnswersWithoutMembersAndOtherDirections) {
  cloud.script("POST", "/staff/attendance/till-punch", Reply{.body = "{}"});
  // Missing members fall back to an empty name, direction "in" and an empty time, which leaves
  // only the template's own words and spaces.
  EXPECT_EQ(till_punch(*core, "1").value(), (TillPunchView{"", "in", " clocked in at "}));
  cloud.set_reply("POST", "/staff/attendance/till-punch",
                  Reply{.body = R"({"name":"Ali","punched":"OUT","record":{"check_in_at":"2025-01-15T06:00:00Z",
                                    "check_out_at":"2025-01-15T17:05:00Z"}})"});
  // "OUT" is handed back unchanged but is not the exact "out", so the text uses the clock-in
  // wording and check_in_at: 06:00Z becomes 08:00 AM.
  EXPECT_EQ(till_punch(*core, "1").value(), (TillPunchView{"Ali", "OUT", "Ali clocked in at 08:00 AM"}));
  cloud.set_reply("POST", "/staff/attendance/till-punch", Reply{.body = "not json"});
  EXPECT_EQ(till_punch(*core, "1").value().message, " clocked in at ");
}

TEST_F(AttendanceLinkTest, PunchRefusalsReachTheTellerInTheTillsWordsAndNeverHoldThePin) {
  cloud.script("POST", "/staff/attendance/till-punch", Reply{.status = 200, .body = "{}"});
  // Spaces and a tab trim to nothing, and the empty PIN is refused before a request is made, as
  // the next check shows.
  EXPECT_EQ(till_punch(*core, " \t ").error(), VeltoError::validation("pin", "enter your PIN"));
  EXPECT_TRUE(cloud.requests().empty());

  struct Case {
    Reply reply;
    VeltoError want;
  };
  // Known codes become the till's own sentence; SHIFT_ENDED lacks the value its sentence needs and
  // falls back to the service's text, and the 503 stays transient instead of turning into a
  // validation error.
  const Case cases[] = {
      {Reply{.status = 401, .body = R"({"error":"TOKEN_EXPIRED"})"},
       VeltoError::validation("", "That PIN isn't right.")},
      {Reply{.status = 403, .body = R"({"code":"TILL_ONLY","error":"till only"})"},
       VeltoError::validation("", "PIN punches are made on the branch's own till.")},
      {Reply{.status = 403, .body = R"({"code":"NO_TILL_SESSION","error":"open"})"},
       VeltoError::validation("", "Open the till first, then punch with your PIN.")},
      {Reply{.status = 409, .body = R"({"code":"MODULE_OFF","error":"off"})"},
       VeltoError::validation("", "Till punches need both POS and Wenra switched on.")},
      {Reply{.status = 422, .body = R"({"code":"SHIFT_ENDED","error":"Shift over"})"},
       VeltoError::validation("", "Shift over")},  // {shift} missing: the module's message
      {Reply{.status = 503, .body = R"({"error":"busy"})"}, VeltoError::transient("busy")},
  };
  for (const Case& c : cases) {
    cloud.set_reply("POST", "/staff/attendance/till-punch", c.reply);
    auto r = till_punch(*core, "987654");
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), c.want) << c.reply.body;
    // Looks through the error's text and the event log's messages; the PIN does travel in the
    // request body.
    expect_nowhere("987654", r.error().display());
  }
  // One send each: no token refresh, no retry.
  EXPECT_EQ(cloud.requests().size(), std::size(cases));
}

}  // namespace velto::staff::attendance_link_test
