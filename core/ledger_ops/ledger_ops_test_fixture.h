// Test support for the ledger reads that may ask the service: a core on the manual clock aimed at
// a FakeCloud on 127.0.0.1, sign-in online or offline, and ledger rows and outbox items written
// straight into their tables (ledger_rows_test_support.h).
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/core_test_fixture.h"
#include "core/ledger_ops/ledger_rows_test_support.h"
#include "core/session/session.h"
#include "core/store/outbox.h"
#include "core/store/outbox_status_test_fixture.h"
#include "core/store/store.h"
#include "testing/fake_cloud.h"

namespace velto::ledger_ops::test {

// Members are built in the order they stand, so the cloud, clock and sleeper must come before the
// core that is made from them, and `store` after `core`, whose store it refers to.
class LedgerOpsFixture : public ::testing::Test {
 protected:
  velto::testing::FakeCloud cloud;
  velto::testing::ManualClock clock;
  velto::testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core = velto::test::make_test_core(clock, sleeper, {.base_url = cloud.base_url()}).value();
  // The destructor body runs before the members are destroyed, so the core is released while the
  // cloud, clock and sleeper still exist.
  ~LedgerOpsFixture() { velto::test::release_core(core); }
  store::Store& store = core->store();

  void sign_in(bool online, std::string display_name = "Mona") {
    session::SessionState state;
    state.snapshot.branch_id = "11111111-1111-4111-8111-111111111111";
    state.snapshot.display_name = std::move(display_name);
    state.snapshot.online = online;
    velto::test::sign_in(*core, std::move(state));
  }

  void exec(std::string_view sql) {
    auto locked = store.store_lock();
    // A failed statement ends only this helper: the failure is recorded and the calling test goes
    // on.
    ASSERT_TRUE(locked.conn().exec(sql)) << sql;
  }

  void put_order(std::string_view okey, std::string_view till, std::string_view raw,
                 std::optional<std::string> server_id = std::nullopt) {
    // The `test::` is needed because inside the class the bare name finds this method, which hides
    // the free function.
    test::put_order(store, okey, till, raw, std::move(server_id));
  }
  void put_refund(std::string_view rkey, std::string_view order_id, std::string_view till, std::string_view raw,
                  std::optional<std::string> server_id = std::nullopt) {
    test::put_refund(store, rkey, order_id, till, raw, std::move(server_id));
  }

  // Queues an item and puts it into `status`.
  void queue(std::string id, std::string op_type, std::optional<std::string> entity_type,
             std::optional<std::string> entity_id, std::string payload = "{}", std::string status = "pending",
             std::string event_at = "2024-07-15T08:59:00Z") {
    store::NewOutboxEntry e;
    e.id = std::move(id);
    e.op_type = std::move(op_type);
    // Taken from `e.id`, since `id` itself has been moved from by now; items with distinct ids
    // thus get distinct keys.
    e.idempotency_key = e.id;
    e.payload = std::move(payload);
    e.event_at = std::move(event_at);
    e.entity_type = std::move(entity_type);
    e.entity_id = std::move(entity_id);
    // One lock spans the insert and the status change, so no other holder of the store lock meets
    // the item before it has `status`.
    auto locked = store.store_lock();
    const auto seq = store::outbox_insert(locked, e);
    ASSERT_TRUE(seq);
    ASSERT_TRUE(store::put_outbox_status(locked.conn(), *seq, status));
  }
};

}  // namespace velto::ledger_ops::test
