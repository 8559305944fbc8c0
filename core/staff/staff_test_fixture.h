// Tests only: the staff-drink area on the cart fixture's store file and café menu, a signed-in
// teller of branch B1 allowed to record staff drinks, the pool on for the latte, and the LAN
// notices and drain starts recorded.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "base/json/json.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_test_fixture.h"
#include "core/session/approval_use.h"
#include "core/staff/staff_env.h"
#include "core/store/kv.h"

namespace velto::staff::test {

// The signed-in person of the fixture; kManager below has to stay a different id, so that an
// approval never comes from the teller who asks for it.
inline constexpr std::string_view kTeller = "aaaaaaaa-0000-4000-8000-000000000001";
inline constexpr std::string_view kManager = "aaaaaaaa-0000-4000-8000-000000000002";

// Owns copies of what the notice callback was handed as views and references, so a test can
// inspect them after the call has returned.
struct LanSent {
  std::string topic;
  std::string event;
  json::Value data;
  json::Value op;
};

class StaffFixture : public cart::test::CartFixture {
 protected:
  // Guards `sent`, which the notice callback appends to from whichever thread records a drink.
  std::mutex sent_mutex;
  std::vector<LanSent> sent;

  StaffFixture() {
    clock.set_wall(DateTime::parse_rfc3339("2026-12-18T10:00:00Z")->unix_nanos());
    grants({"orders.staff_drink.record"}, {});
    pool(R"({"enabled":true,"daily_allowance":3,"eligible_item_ids":["latte"]})");
  }

  // Replaces the whole session state, so a second call drops the earlier grants instead of adding
  // to them. `held` goes in as the teller's own capabilities, `ask` as those that need a manager.
  void grants(std::vector<std::string> held, std::vector<std::string> ask) {
    session::SessionState state;
    state.snapshot.user_id = std::string(kTeller);
    state.snapshot.display_name = "Sam";
    state.snapshot.branch_id = "B1";
    state.authz = session::AuthzGrants{.capabilities = std::move(held), .ask_manager = std::move(ask)};
    session.set(state);
  }
  void pool(std::string_view json) { put("cache:staff_pool_settings", json); }

  // Both callbacks capture `this`, so the returned environment must not outlive the fixture. Time
  // comes from the manual clock and the skew is zero, so recorded times are exactly what the test
  // set.
  StaffEnv staff() {
    return StaffEnv{.cart = env(),
                    .now = [this] { return clock.now(); },
                    .skew_secs = 0,
                    .lan_notice =
                        [this](std::string_view topic, std::string_view event, const json::Value& data,
                               const json::Value& op) {
                          std::lock_guard held(sent_mutex);
                          sent.push_back({std::string(topic), std::string(event), data, op});
                        }};
  }

  // An approval of `capability` the manager gave on this terminal.
  api::ApprovalView issued(std::string capability, std::string id = "apr-1") {
    api::ApprovalView a{.id = std::move(id), .capability = std::move(capability), .approver_id = std::string(kManager),
                        .approver_name = "Mona"};
    // The approval is written to the store as well as returned, so code that looks it up by id
    // finds the same one.
    auto locked = store->store_lock();
    EXPECT_TRUE(session::record_approval_issued(locked.conn(), a, store::utc_stamp(clock)));
    return a;
  }

  std::int64_t count(const std::string& sql) {
    auto locked = store->store_lock();
    return locked.conn().query_one<std::int64_t>(sql).value();
  }
  std::string text(const std::string& sql) {
    auto locked = store->store_lock();
    // The query becomes a scalar subquery cast to text, so a count of 3 reads as "3". It must
    // therefore be one SELECT of one column, without a closing semicolon.
    return locked.conn().query_one<std::string>("SELECT CAST((" + sql + ") AS TEXT)").value();
  }
};

}  // namespace velto::staff::test
