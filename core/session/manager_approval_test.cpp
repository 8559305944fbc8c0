/*
 * Runs the approval path from PIN to result against the fixture's store. Staff with PINs and
 * rights are stored, a cashier signs in, and the approve helper makes the request, while each test
 * changes the PIN, the percentage, the requester or the stored data. Most failures are compared as
 * whole errors, which pins the wording as well as the kind. Steps within a test depend on their
 * order, since the store, the session and the clock carry over from one to the next.
 */
#include "core/session/manager_approval.h"

#include <gtest/gtest.h>

#include "core/core_test_fixture.h"
#include "core/session/approval_test_fixture.h"
#include "core/session/approval_use.h"
#include "core/session/offline_pin.h"
#include "core/session/snapshot_test_fixture.h"
#include "core/store/store.h"

namespace velto::session {
namespace {

using test::kCashierId;
using test::kManagerId;
using test::kSupervisorId;

// Holds JSON members without outer braces, to be placed inside a person's row. The max_percent of
// 1000 is held against percent_bps, so both count in the same unit.
constexpr const char* kPercentManager =
    R"("capabilities":["orders.discount.manual_percent","orders.void"],)"
    R"("limits":{"orders.discount.manual_percent":{"max_percent":1000}})";

class ManagerApprovalTest : public test::CoreFixture {
 protected:
  // The staff cover the separate outcomes: Sam asks, Mona may approve up to a limit, Karim may
  // only ask a manager, and Old is inactive. Old's PIN is Mona's plus one letter, so "4321x" must
  // find nobody while "4321" still finds Mona.
  void SetUp() override {
    test::store_approval_staff(core->store(), test::kApprovalBranch,
                               {{std::string(kCashierId), "Sam", "1111", R"("capabilities":["orders.create"])"},
                                {std::string(kManagerId), "Mona", "4321", kPercentManager},
                                {std::string(kSupervisorId), "Karim", "5555", R"("ask_manager":["orders.void"])"},
                                {"aaaaaaaa-0000-4000-8000-000000000004", "Old", "4321x", "", false}});
    test::sign_in(*core, test::cashier_session(std::nullopt));
  }

  // Fixes the capability and the language. Amount and value stay unset, so approvals come back
  // without them, and leaving out the requester means the signed-in cashier asks.
  Result<api::ApprovalView> approve(std::string_view pin, std::optional<std::int64_t> percent,
                                    std::optional<std::string_view> requester = std::nullopt) {
    rules::CapabilityRequest r;
    r.capability = "orders.discount.manual_percent";
    r.percent_bps = percent;
    return authorize_manager_approval(core->session(), core->store(), "en", pin, r, requester);
  }
};

// The request sits exactly on Mona's limit of 1000, which shows that the limit itself is still
// allowed.
TEST_F(ManagerApprovalTest, AManagerApprovesWithinTheirOwnLimit) {
  auto a = approve("  4321\t", 1000);  // the PIN is trimmed
  ASSERT_TRUE(a) << a.error().display();
  EXPECT_EQ(a->capability, "orders.discount.manual_percent");
  EXPECT_EQ(a->approver_id, kManagerId);
  EXPECT_EQ(a->approver_name, "Mona");
  EXPECT_EQ(a->percent_bps, 1000);
  EXPECT_EQ(a->amount_minor, std::nullopt);
  EXPECT_EQ(a->value_minor, std::nullopt);
  EXPECT_EQ(a->id.size(), 36u);
  // In UUID text the version digit follows eight digits, a hyphen, four digits and a hyphen, which
  // puts it at index 14.
  EXPECT_EQ(a->id[14], '4');
  EXPECT_NE(approve("4321", 1000)->id, a->id);  // every approval is new
}

TEST_F(ManagerApprovalTest, Refusals) {
  struct Case {
    const char* name;
    std::string pin;
    std::optional<std::int64_t> percent;
    std::optional<std::string_view> requester;
    VeltoError expected;
  };
  // A percentage of 0 keeps the limit out of the cases that test something else. Sam holds no
  // discount right, yet gets the answer about one's own request, so that answer outranks the
  // missing right. The two unmatched PINs stand last because each counts towards the PIN wait.
  const std::vector<Case> cases = {
      {"over the manager's limit", "4321", 1500, std::nullopt,
       VeltoError::forbidden("approval", "This is over your limit \u2014 a manager must approve.")},
      {"one's own PIN", "1111", 0, std::nullopt,
       VeltoError::forbidden("approval", "You can't approve your own request.")},
      {"the author under review is the approver", "4321", 0, kManagerId,
       VeltoError::forbidden("approval", "You can't approve your own request.")},
      {"approver may only ask a manager", "5555", 0, std::nullopt,
       VeltoError::forbidden("approval", "This needs a manager's approval.")},
      {"unknown PIN", "9999", 0, std::nullopt, VeltoError::unauthenticated("PIN not recognized.")},
      {"an inactive person's PIN", "4321x", 0, std::nullopt, VeltoError::unauthenticated("PIN not recognized.")},
  };
  for (const Case& c : cases) {
    auto a = approve(c.pin, c.percent, c.requester);
    // Must stop the test when an approval is given, because the next line reads an error that
    // exists only on a failed result.
    ASSERT_FALSE(a) << c.name;
    EXPECT_EQ(a.error(), c.expected) << c.name << ": " << a.error().display();
  }
}

TEST_F(ManagerApprovalTest, ApproverWithoutGrantsOrUnknownCapabilityOrSignedOut) {
  // A teller row without "capabilities" gives no grants at all.
  test::store_approval_staff(core->store(), test::kApprovalBranch,
                             {{std::string(kManagerId), "Mona", "4321", R"("ask_manager":[])"}});
  // The text is the same as for Karim, who may only ask, but here it is reached without
  // decide_capability, because there are no grants to decide on.
  EXPECT_EQ(approve("4321", 0).error(), VeltoError::forbidden("approval", "This needs a manager's approval."));

  rules::CapabilityRequest fly;
  fly.capability = "orders.fly";
  // Mona's PIN is right here, so the capability alone causes the failure.
  EXPECT_EQ(authorize_manager_approval(core->session(), core->store(), "en", "4321", fly).error(),
            VeltoError::validation("capability", "unknown capability"));
  EXPECT_EQ(approve_capability(core->session(), core->store(), "en", "4321", "orders.fly", 1, 1, true).error(),
            VeltoError::validation("capability", "unknown capability"));
  // Comes last because the steps above need the session. The PIN is still a valid one, so only the
  // missing session can explain the error.
  test::sign_out(*core);
  EXPECT_EQ(approve("4321", 0).error(), VeltoError::unauthenticated("not signed in"));
}

TEST_F(ManagerApprovalTest, OfflinePinCheck) {
  // Two people sharing a PIN: refused rather than guessed.
  test::store_approval_staff(core->store(), test::kApprovalBranch,
                             {{std::string(kManagerId), "Mona", "2468", ""},
                              {std::string(kSupervisorId), "Karim", "2468", ""},
                              {std::string(kCashierId), "Sam", "", ""}});
  EXPECT_EQ(offline_verify_pin(core->store(), "2468").error(),
            VeltoError::unauthenticated("this PIN belongs to more than one person"));
  EXPECT_EQ(offline_verify_pin(core->store(), "").error(), VeltoError::unauthenticated("PIN not recognized."));
  // This is valid JSON but lacks fields of the bundle record, so the strict reader refuses it and
  // the error is internal, before any PIN is compared.
  ASSERT_TRUE(core->store().kv_set(kOfflineBundleKey, R"({"tellers":[]})"));
  EXPECT_EQ(offline_verify_pin(core->store(), "2468").error().kind, ErrorKind::internal);
  // With the entry gone the same call reports a missing bundle, which is unauthenticated and not
  // internal.
  ASSERT_TRUE(core->store().kv_delete(kOfflineBundleKey));
  EXPECT_EQ(offline_verify_pin(core->store(), "2468").error(),
            VeltoError::unauthenticated("no offline bundle cached \u2014 sign in online once first"));
}

// With a verified snapshot of the branch, its grants decide and the teller rows are not asked:
// Mona's row allows the act but the snapshot only lets her ask a manager; Karim's row only asks,
// the snapshot grants it. The actor's own PIN stays refused whatever the grants.
TEST_F(ManagerApprovalTest, TheSnapshotsGrantsComeBeforeTheTellerRows) {
  // The snapshot identifies the capability by number, where the teller rows use its text key.
  constexpr std::uint16_t kManualPercent = 206;
  test::SnapshotSigner signer;
  // Nanoseconds are cut down to whole seconds and one hour is added. Advancing the clock by 3600
  // seconds below therefore just reaches the expiry, so a snapshot no longer counts at that
  // second.
  const std::int64_t expires = clock.now_unix_nanos() / 1'000'000'000 + 3600;
  auto body = test::snapshot_body(core->lan_device_id(), std::string(test::kApprovalBranch), expires,
                                  {test::snapshot_user(std::string(kManagerId), {}, {kManualPercent}),
                                   test::snapshot_user(std::string(kSupervisorId), {kManualPercent}),
                                   test::snapshot_user(std::string(kCashierId), {kManualPercent})});
  ASSERT_TRUE(core->store().kv_set("authz:keys", signer.keys()));
  ASSERT_TRUE(core->store().kv_set("authz:snapshot", signer.envelope(body)));

  EXPECT_EQ(approve("4321", 0).error(), VeltoError::forbidden("approval", "This needs a manager's approval."));
  // 5000 would be far over the limit of 1000 in Mona's row. It passes because the snapshot grants
  // Karim the capability without a limit.
  auto by_karim = approve("5555", 5000);  // no limit in the snapshot
  ASSERT_TRUE(by_karim) << by_karim.error().display();
  EXPECT_EQ(by_karim->approver_id, kSupervisorId);
  EXPECT_EQ(approve("1111", 0).error(), VeltoError::forbidden("approval", "You can't approve your own request."));

  // A snapshot that no longer verifies (expired) leaves the teller rows to decide.
  clock.advance(std::chrono::seconds(3600));
  // Both answers turn round once the rows decide again: Mona is within her limit and Karim may
  // only ask.
  EXPECT_TRUE(approve("4321", 1000));
  EXPECT_FALSE(approve("5555", 0));
}

}  // namespace
}  // namespace velto::session
