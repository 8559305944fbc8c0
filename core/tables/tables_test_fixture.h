// The tables area's tests: a store in memory on a manual clock, the floor and held-order lists
// seeded as raw kv text, a held-lock transaction runner, and the open outbox items.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/cart/held_orders.h"
#include "core/schema/migrate.h"
#include "core/store/outbox_queries.h"
#include "core/store/store_tx.h"
#include "core/tables/floor_plan.h"
#include "core/tables/table_hold.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"

namespace velto::tables::test {

inline FloorActor test_actor(std::string device_id = "dev-a") {
  return FloorActor{std::move(device_id), "2026-03-01T12:00:00Z", std::string("u1"), 0};
}

inline cart::HeldWire held(std::string id, std::string status, std::optional<std::string> table = std::nullopt,
                           std::optional<std::string> claimed_by = std::nullopt) {
  cart::HeldWire h;
  h.id = std::move(id);
  h.branch_id = "b1";
  h.table_id = std::move(table);
  h.name = "Bill " + h.id;
  h.cart = json::Object{};
  h.status = std::move(status);
  h.device_id = "dev-a";
  h.claimed_by_device = std::move(claimed_by);
  h.revision = 1;
  h.created_at = "2026-03-01T10:00:00Z";
  h.updated_at = h.created_at;
  return h;
}

inline TableWire table(std::string id, std::string status = "free") {
  TableWire t;
  t.id = id;
  t.label = "Table " + id;
  t.status = std::move(status);
  return t;
}

class TablesFixture : public ::testing::Test {
 protected:
  testing::ManualClock clock;
  testing::TempDir dir;
  std::string path = dir.file("store.db");
  std::shared_ptr<store::Store> store = schema::open_store(path, clock).value();

  void reopen() {
    store.reset();
    store = schema::open_store(path, clock).value();
  }

  // Runs `op` with the store failing at each statement in turn (the interrupt fault's budget),
  // until it succeeds; after each failure the store is opened again and `check` runs on what
  // the file holds.
  template <class Op, class Check>
  void at_every_fault(Op&& op, Check&& check) {
    for (std::uint32_t budget = 0;; ++budget) {
      SCOPED_TRACE("budget " + std::to_string(budget));
      store->arm_fault(store::StoreFaultMode::interrupt, 0, budget);
      auto r = op();
      reopen();
      if (r) return;
      check();
      ASSERT_LT(budget, 100000u);
    }
  }

  void seed_tables(const std::vector<TableWire>& tables) {
    ASSERT_TRUE(store->kv_set("floor:tables", json::to_json(tables)));
  }
  void seed_held(const std::vector<cart::HeldWire>& list) {
    ASSERT_TRUE(store->kv_set("held:mirror", json::to_json(list)));
  }
  std::vector<cart::HeldWire> held_list() { return cart::load_held_mirror(*store).value(); }
  std::vector<TableWire> tables() { return load_floor_tables(*store).value(); }
  std::vector<store::OutboxEntry> outbox() { return store::outbox_list_open(*store).value(); }
  std::string kv(std::string_view key) { return store->kv_get(key).value().value_or("<none>"); }

  // Runs `body` on the held lock in one transaction; the views it collected are returned in
  // `views` (published by the transaction after commit).
  template <class Body>
  auto in_tx(Body&& body, std::vector<std::string>* views = nullptr) {
    return store::write_in_store_tx(*store, [&](const store::StoreLock& locked, std::vector<std::string>& v) {
      auto r = body(locked, v);
      if (views) *views = v;
      return r;
    });
  }
};

}  // namespace velto::tables::test
