#include "core/session/teller_row_refresh.h"

#include <gtest/gtest.h>

#include "core/core_test_fixture.h"
#include "core/session/approval_test_fixture.h"
#include "core/session/session_blob.h"
#include "core/session/snapshot_test_fixture.h"

namespace velto::session {
namespace {

constexpr std::uint16_t kOrdersVoid = 64;

class TellerRowRefresh : public velto::test::CoreFixture {
 protected:
  void row(std::string_view id, std::string_view members) {
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT OR REPLACE INTO sync_rows(type, id, branch_id, seq, data) VALUES ('teller', ?1, ?2, 1, ?3)", id,
        velto::test::kApprovalBranch, R"({"id":")" + std::string(id) + "\"," + std::string(members) + "}"));
  }
  void snapshot_with_epoch(std::int64_t org_epoch) {
    velto::test::SnapshotSigner signer;
    auto body = velto::test::snapshot_body(core->lan_device_id(), std::string(velto::test::kApprovalBranch),
                                    clock.now_unix_millis() / 1000 + 3600,
                                    {velto::test::snapshot_user(std::string(velto::test::kCashierId), {kOrdersVoid})});
    body.org_epoch = org_epoch;
    ASSERT_TRUE(core->store().kv_set("authz:keys", signer.keys()));
    ASSERT_TRUE(core->store().kv_set("authz:snapshot", signer.envelope(body)));
  }
  void refresh() { session_refresh_from_teller_row(core->session(), core->store(), velto::test::kApprovalBranch); }
};

TEST_F(TellerRowRefresh, PermissionTextsSplitAtTheirFirstColon) {
  auto entries = permission_entries_from_texts(
      json::parse(R"(["orders:create","nocolon",7,"reports:view:all","till:"])").value());
  const std::vector<api::UserPermissionItem> expected = {
      {"create", true, "orders"}, {"view:all", true, "reports"}, {"", true, "till"}};
  EXPECT_EQ(entries, expected);
}

TEST_F(TellerRowRefresh, TheSnapshotWinsOnlyWhenAtLeastAsNewAsTheRow) {
  struct Case {
    std::int64_t org_epoch;
    std::vector<std::string> capabilities;
  };
  // The row grants orders.create at authz_epoch 12; the snapshot grants orders.void.
  const std::vector<Case> cases = {{11, {"orders.create"}}, {12, {"orders.void"}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.org_epoch);
    velto::test::sign_in(*core, velto::test::cashier_session(std::nullopt));
    row(velto::test::kCashierId, R"("authz_epoch":12,"permissions":["orders:create"],"capabilities":["orders.create"])");
    snapshot_with_epoch(c.org_epoch);
    refresh();
    const auto state = core->session().state();
    ASSERT_TRUE(state && state->authz);
    EXPECT_EQ(state->authz->capabilities, c.capabilities);
    EXPECT_EQ(state->permissions, (std::vector<api::UserPermissionItem>{{"create", true, "orders"}}));
    EXPECT_TRUE(state->snapshot.permissions_loaded);
    auto stored = core->store().blob_get(kSessionBlobKey);
    ASSERT_TRUE(stored && *stored);
    EXPECT_EQ(std::string((*stored)->begin(), (*stored)->end()), encode_session_blob(*state));
  }
}

TEST_F(TellerRowRefresh, ARowWithoutCapabilitiesKeepsTheGrantsAndNobodySignedInChangesNothing) {
  row(velto::test::kCashierId, R"("permissions":["orders:create"])");
  refresh();
  EXPECT_FALSE(core->store().blob_get(kSessionBlobKey).value().has_value());

  velto::test::sign_in(*core, velto::test::cashier_session(AuthzGrants{{"orders.void"}, {}, {}, false}));
  refresh();
  const auto state = core->session().state();
  EXPECT_EQ(state->authz->capabilities, std::vector<std::string>{"orders.void"});
  EXPECT_EQ(state->permissions.size(), 1u);
}

}  // namespace
}  // namespace velto::session
