// The feeds' tests: a real SQLite file on a manual clock, a session slot, synced rows, outbox
// items in any state and kv entries written straight into their tables.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/schema/migrate.h"
#include "core/session/session.h"
#include "core/store/outbox.h"
#include "core/store/outbox_status_test_fixture.h"
#include "core/store/store.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"

namespace velto::feeds::test {

// Shared by sign_in and put_row, so rows written by a test belong to the branch its session reads.
inline constexpr std::string_view kBranch = "11111111-1111-4111-8111-111111111111";

class FeedsFixture : public ::testing::Test {
 protected:
  // The store is opened from the path and clock, and the path comes from the directory, so these
  // members must stay in this order.
  testing::ManualClock clock;
  testing::TempDir dir;
  std::string path = dir.file("store.db");
  std::shared_ptr<store::Store> store = schema::open_store(path, clock).value();
  session::SessionSlot session;

  // Lets go of the old handle before opening the same file again; a copy of the pointer kept by a
  // test would hold the old store open.
  void reopen() {
    store.reset();
    store = schema::open_store(path, clock).value();
  }

  void sign_in(double tax_rate = 0.14, double service_rate = 0.12, std::string display_name = "Mona") {
    session::SessionState state;
    state.snapshot.branch_id = std::string(kBranch);
    state.snapshot.display_name = std::move(display_name);
    state.snapshot.tax_rate = tax_rate;
    state.snapshot.service_charge_rate = service_rate;
    state.snapshot.service_charge_taxable = true;
    session.set(std::move(state));
  }

  // The data is written as it stands, so a test can store text that does not read as a record.
  // Every row gets seq 1 and the fixture's branch.
  void put_row(std::string_view type, std::string_view id, std::string_view data) {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES(?1, ?2, ?3, 1, ?4)", type, id, kBranch, data));
  }

  // Queues an item and puts it into `status`.
  void queue(std::string id, std::string op_type, std::string payload, std::string status = "pending",
             std::string event_at = "2026-03-01T12:00:00Z") {
    store::NewOutboxEntry e;
    e.id = std::move(id);
    e.op_type = std::move(op_type);
    e.idempotency_key = e.id;
    e.payload = std::move(payload);
    e.event_at = std::move(event_at);
    // One lock covers both the insert and the status change, so no other holder of the lock sees
    // the item before it has its status.
    auto locked = store->store_lock();
    const auto seq = store::outbox_insert(locked, e);
    ASSERT_TRUE(seq);
    ASSERT_TRUE(store::put_outbox_status(locked.conn(), *seq, status));
  }

  std::string kv(std::string_view key) { return store->kv_get(key).value().value_or("<none>"); }
};

}  // namespace velto::feeds::test
