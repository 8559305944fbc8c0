// Tests only: the staff a manager's approval is checked against. store_approval_staff writes
// the offline staff bundle (kv "offline_auth_bundle", each PIN an Argon2id hash made now) and one
// synced "teller" row per person of the branch with the person's grants.
//
//   store_approval_staff(store, kBranch, {{kManagerId, "Mona", "4321", R"("capabilities":["orders.void"])"}});
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"
#include "core/session/offline_pin.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "testing/argon2_phc.h"

namespace velto::test {

inline constexpr std::string_view kApprovalBranch = "11111111-1111-4111-8111-111111111111";
inline constexpr std::string_view kCashierId = "aaaaaaaa-0000-4000-8000-000000000001";
inline constexpr std::string_view kManagerId = "aaaaaaaa-0000-4000-8000-000000000002";
inline constexpr std::string_view kSupervisorId = "aaaaaaaa-0000-4000-8000-000000000003";

struct StaffMember {
  std::string id;
  std::string name;
  std::string pin;     // empty: no offline PIN
  std::string grants;  // members of the teller row besides "id", e.g. R"("capabilities":["orders.void"])"
  bool active = true;
};

inline void store_approval_staff(store::Store& store, std::string_view branch_id,
                                 const std::vector<StaffMember>& staff) {
  json::Array tellers;
  for (const StaffMember& m : staff) {
    json::Object person;
    person.set("is_active", m.active);
    person.set("name", m.name);
    if (!m.pin.empty()) person.set("offline_pin_hash", testing::argon2id_phc(m.pin));
    person.set("role", "teller");
    person.set("user_id", m.id);
    tellers.emplace_back(std::move(person));
    std::string row = R"({"id":")" + m.id + "\"" + (m.grants.empty() ? "" : "," + m.grants) + "}";
    auto locked = store.store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT OR REPLACE INTO sync_rows(type, id, branch_id, seq, data) VALUES ('teller', ?1, ?2, 1, ?3)", m.id,
        branch_id, row));
  }
  json::Object bundle;
  bundle.set("generated_at", "2026-01-01T00:00:00Z");
  bundle.set("lan_secret", "lan");
  bundle.set("org_id", "99999999-9999-4999-8999-999999999999");
  bundle.set("tellers", std::move(tellers));
  ASSERT_TRUE(store.kv_set(session::kOfflineBundleKey, json::to_string(json::Value(std::move(bundle)))));
}

// A signed-in cashier of the approval branch with these grants (none: no grants at all).
inline session::SessionState cashier_session(std::optional<session::AuthzGrants> grants,
                                             std::string_view user_id = kCashierId) {
  session::SessionState state;
  state.snapshot.user_id = user_id;
  state.snapshot.display_name = "Sam";
  state.snapshot.role = "teller";
  state.snapshot.branch_id = std::string(kApprovalBranch);
  state.authz = std::move(grants);
  return state;
}

}  // namespace velto::test
