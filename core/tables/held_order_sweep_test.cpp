#include "core/tables/held_order_sweep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/cart/cart_context.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "core/cart/cart_test_fixture.h"
#include "core/store/names.h"
#include "core/tables/tables_test_fixture.h"

namespace velto::tables {
namespace {

using cart::test::line_of;
using test::held;
using test::table;
using test::test_actor;

constexpr std::string_view kSweepNow = "2026-03-01T12:00:00Z";  // test_actor's time
constexpr std::string_view kSweepLines =
    R"({"lines":[{"item_id":"A","name":"A","unit_price_minor":150,"qty":2},)"
    R"({"item_id":"B","name":"B","unit_price_minor":200,"qty":1}]})";

class HeldOrderSweep : public test::TablesFixture {
 protected:
  cart::CartLock lock;

  // This terminal ("dev-a") holds "active" in its walk-in cart and nothing else; T9's cart is
  // empty but still names a held order.
  void seed() {
    seed_tables({table("T1", "seated"), table("T2", "seated"), table("T3")});
    cart::HeldWire orphan = held("orphan", "resumed", "T1", "dev-a");
    orphan.cart = json::parse(kSweepLines).value();
    orphan.created_by_name = "Sara";
    orphan.updated_at = "2026-03-01T11:00:00Z";
    cart::HeldWire theirs = held("theirs", "resumed", "T3", "dev-b");
    theirs.device_id = "dev-b";
    seed_held({orphan, held("active", "resumed", "T2", "dev-a"), held("loose", "resumed"),
               held("off-floor", "resumed", std::nullopt, "dev-a"), theirs, held("parked", "held"),
               held("done", "completed")});
    ASSERT_TRUE(in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) -> Result<void> {
      const cart::CartConn db = cart::cart_conn(locked);
      if (auto r = cart::store_cart_lines(db, "", {line_of("A", 150)}); !r) return r;
      cart::CartMeta meta;
      meta.draft_id = "active";
      if (auto r = cart::store_cart_meta(db, "", meta); !r) return r;
      if (auto r = cart::register_cart_context(db, "T9"); !r) return r;
      meta.draft_id = "loose";
      return cart::store_cart_meta(db, "T9", meta);
    }));
  }
  void sweep() { sweep_held_orders(lock, *store, test_actor()); }
  static cart::HeldWire entry(const std::vector<cart::HeldWire>& list, std::string_view id) {
    for (const auto& h : list)
      if (h.id == id) return h;
    ADD_FAILURE() << "no held order " << id;
    return {};
  }
  std::string state() {
    std::string out = kv("held:mirror") + "\n" + kv("held:cleanup_log") + "\n" + kv("floor:tables") + "\n" +
                      kv(cart::cart_key("cart:meta", "T9")) + "\n";
    for (const auto& item : outbox()) out += item.op_type + " " + item.payload + "\n";
    return out;
  }
};

TEST_F(HeldOrderSweep, DiscardsWhatNoCartHoldsReleasesItsTableAndLogsIt) {
  seed();
  sweep();
  const auto list = held_list();
  ASSERT_EQ(list.size(), 7u);  // other terminals' orders stay: the floor shows them as open elsewhere

  const cart::HeldWire orphan = entry(list, "orphan");
  EXPECT_EQ(orphan.status, "discarded");
  EXPECT_EQ(orphan.table_id, std::nullopt);
  EXPECT_EQ(orphan.claimed_by_device, std::nullopt);
  EXPECT_EQ(entry(list, "off-floor").status, "discarded");
  EXPECT_EQ(tables()[0].status, "free");
  const auto items = outbox();
  ASSERT_EQ(items.size(), 1u);  // the table of the order off the floor needs no release
  EXPECT_EQ(items[0].op_type, store::op::release_table);
  EXPECT_EQ(items[0].payload, R"({"table_id":"T1","request":{"bus":false}})");
  EXPECT_EQ(kv("held:cleanup_log"),
            R"([{"cleared_at":"2026-03-01T12:00:00Z","held_id":"orphan","parked_at":"2026-03-01T10:00:00Z",)"
            R"("resumed_at":"2026-03-01T11:00:00Z","started_by":"Sara","total_minor":500},)"
            R"({"cleared_at":"2026-03-01T12:00:00Z","held_id":"off-floor","parked_at":"2026-03-01T10:00:00Z",)"
            R"("resumed_at":"2026-03-01T10:00:00Z","started_by":null,"total_minor":0}])");

  // Held by the walk-in cart: untouched. Resumed with no claim and held by no cart with lines
  // (T9's cart is empty and forgets it): given back.
  EXPECT_EQ(entry(list, "active"), held("active", "resumed", "T2", "dev-a"));
  const cart::HeldWire loose = entry(list, "loose");
  EXPECT_EQ(loose.status, "held");
  EXPECT_EQ(loose.revision, 2);
  EXPECT_EQ(loose.updated_at, kSweepNow);
  EXPECT_EQ(cart::load_cart_meta(*store, "T9").value().draft_id, std::nullopt);
  EXPECT_EQ(cart::load_cart_meta(*store, "").value().draft_id, "active");
  EXPECT_EQ(entry(list, "theirs").status, "resumed");
  EXPECT_EQ(entry(list, "done").status, "completed");

  // A second run finds nothing to do and writes nothing.
  const std::string after = state();
  sweep();
  EXPECT_EQ(state(), after);
}

TEST_F(HeldOrderSweep, TheLogKeepsTheLast200AndStartsAgainOverDamagedText) {
  struct Case {
    const char* name;
    std::string log;
    std::size_t size;
    std::string first;
  };
  std::string full = "[";
  for (int i = 0; i < 200; ++i) full += (i ? "," : "") + std::to_string(i);
  full += "]";
  const std::vector<Case> cases = {{"full", full, 200, "1"}, {"not an array", R"({"a":1})", 1, ""}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    seed_held({held("orphan", "resumed", std::nullopt, "dev-a")});
    ASSERT_TRUE(store->kv_set("held:cleanup_log", c.log));
    sweep();
    const json::Value log = json::parse(kv("held:cleanup_log")).value();
    ASSERT_EQ(log.as_array()->size(), c.size);
    if (!c.first.empty()) {
      EXPECT_EQ(json::to_string(log.as_array()->front()), c.first);
    }
    EXPECT_EQ(*log.as_array()->back().find("held_id")->as_string(), "orphan");
  }
}

TEST_F(HeldOrderSweep, ADiscardCommitsWithItsReleaseAndLogEntryOrNotAtAll) {
  seed();
  const std::string before = state();
  for (std::uint32_t budget = 0;; ++budget) {
    SCOPED_TRACE("budget " + std::to_string(budget));
    store->arm_fault(store::StoreFaultMode::interrupt, 0, budget);
    sweep();  // reports nothing, whatever failed
    reopen();
    const auto list = held_list();
    const cart::HeldWire orphan = entry(list, "orphan");
    const bool released = outbox().size() == 1;
    EXPECT_EQ(orphan.status == "discarded", released);
    EXPECT_EQ(tables()[0].status == "free", released);
    const std::string log = kv("held:cleanup_log");
    EXPECT_EQ(log.find(R"("held_id":"orphan")") != std::string::npos, released);
    // A discard that did not commit never leaves the order claimed by nobody's cart: it stays
    // resumed (the give-back failed too) or comes back as "held".
    if (!released) {
      EXPECT_TRUE(orphan.status == "resumed" || orphan.status == "held") << orphan.status;
    }
    if (entry(list, "off-floor").status == "discarded" && released && entry(list, "loose").status == "held") break;
    // Back to the seed for the next budget.
    ASSERT_TRUE(store->store_lock().conn().execute("DELETE FROM outbox"));
    ASSERT_TRUE(store->store_lock().conn().execute("DELETE FROM kv WHERE k = 'held:cleanup_log'"));
    seed();
    ASSERT_EQ(state(), before);
    ASSERT_LT(budget, 100000u);
  }
}

TEST_F(HeldOrderSweep, ACartWhoseLinesCannotBeReadKeepsItsOrderFromTheDiscard) {
  // T1's cart names the orphan and holds lines the store cannot read back (a blob, not text).
  seed();
  ASSERT_TRUE(in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) -> Result<void> {
    const cart::CartConn db = cart::cart_conn(locked);
    if (auto r = cart::register_cart_context(db, "T1"); !r) return r;
    cart::CartMeta meta;
    meta.draft_id = "orphan";
    if (auto r = cart::store_cart_meta(db, "T1", meta); !r) return r;
    auto w = locked.conn().execute("INSERT OR REPLACE INTO kv(k, v, updated_at) VALUES('cart:lines@table:T1', x'00', '')");
    if (!w) return fail(VeltoError::internal(w.error().message));
    return {};
  }));
  sweep();
  auto list = held_list();
  EXPECT_EQ(entry(list, "orphan").status, "resumed");
  EXPECT_EQ(entry(list, "off-floor").status, "resumed");  // no discard at all in such a run
  EXPECT_EQ(entry(list, "loose").status, "held");         // a claim of nobody still goes back
  EXPECT_EQ(tables()[0].status, "seated");
  EXPECT_TRUE(outbox().empty());

  // Mirror image: once the lines read again, the same run discards the orphan.
  ASSERT_TRUE(store->kv_set("cart:lines@table:T1", "[]"));
  sweep();
  EXPECT_EQ(entry(held_list(), "orphan").status, "discarded");
}

TEST_F(HeldOrderSweep, AnUnreadableListIsKeptAsideBeforeTheFirstSaveOverIt) {
  const std::string damaged = R"([{"id":"H1","branch_id":"b1","status":"held","revision":1.5}])";
  ASSERT_TRUE(store->kv_set("held:mirror", damaged));
  EXPECT_TRUE(held_list().empty());
  ASSERT_TRUE(in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) {
    return cart::save_held_mirror(cart::cart_conn(locked), {held("NEW", "held")});
  }));
  auto kept = store->kv_scan_prefix("held:mirror:unreadable:").value();
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(kept[0].second, damaged);
  EXPECT_EQ(held_list().size(), 1u);
  // A readable list is replaced without a copy.
  ASSERT_TRUE(in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) {
    return cart::save_held_mirror(cart::cart_conn(locked), {});
  }));
  EXPECT_EQ(store->kv_scan_prefix("held:mirror:unreadable:").value().size(), 1u);
}

}  // namespace
}  // namespace velto::tables
