#include "core/tables/draft_switch.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/cart/cart_context.h"
#include "core/cart/cart_discount.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "core/cart/cart_test_fixture.h"
#include "core/cart/kitchen_notes.h"
#include "core/ledger_ops/floor_layout.h"
#include "core/tables/tables_test_fixture.h"

namespace velto::tables {
namespace {

using cart::test::line_of;
using test::table;
using test::test_actor;

const ParkSession kSession{"b1", "u1", "Sam"};

class ParkAndSwitch : public test::TablesFixture {
 protected:
  void SetUp() override { seed_tables({table("T1"), table("T2")}); }

  // A sale in the context: two lines, a manual discount, a note, a deal and kitchen notes.
  void fill(std::string_view context, std::string item = "latte") {
    ASSERT_TRUE(in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) -> Result<void> {
      const cart::CartConn db = cart::cart_conn(locked);
      const std::vector<cart::StoredLine> lines = {line_of(item, 500, 2), line_of("bun", 300)};
      if (auto r = cart::store_cart_lines(db, context, lines); !r) return r;
      if (auto r = cart::set_manual_discount(db, context, "manual_percent", std::nullopt, 1500); !r) return r;
      if (auto r = cart::store_cart_note(db, context, "window seat"); !r) return r;
      if (auto r = cart::store_cart_kitchen_note(db, context, "no nuts"); !r) return r;
      if (auto r = cart::set_line_kitchen_note(db, context, cart::cart_line_key(lines[0]), "extra hot"); !r) return r;
      return cart::write_entry(db, cart::cart_key("cart:deals", context),
                               R"([{"id":"a1","deal_id":"d1","name":"Lunch","times":1,"discount":100,)"
                               R"("lines":[{"key":"bun","units":1,"discount":100}]}])");
    }));
  }
  Result<bool> park(std::string_view context, std::optional<std::string> table_id) {
    return in_tx([&](const store::StoreLock& locked, std::vector<std::string>& views) {
      return park_cart_as_held_order(locked, test_actor(), kSession,
                                     ParkRequest{std::string(context), "Bill", std::nullopt, table_id}, views);
    });
  }
  Result<DraftSwitchView> switch_to(std::string_view current, std::string_view id, bool park_current,
                                    bool park_target) {
    return in_tx([&](const store::StoreLock& locked, std::vector<std::string>& views) {
      DraftSwitchRequest request{std::string(current), std::string(id), std::nullopt, std::nullopt, std::nullopt};
      if (park_current) request.park_current = HeldParkInput{"Current", std::nullopt, std::nullopt};
      if (park_target) request.park_target = HeldParkInput{"Target", std::nullopt, std::nullopt};
      return switch_cart_to_draft(locked, test_actor(), kSession, cart::FollowUpInputs{}, request, views);
    });
  }
  Result<std::vector<cart::CartLineView>> restore(std::string_view context, std::string_view id) {
    return in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) {
      return restore_cart_draft(locked, test_actor(), cart::FollowUpInputs{}, context, id);
    });
  }
  std::optional<std::string> draft_of(std::string_view context) {
    auto locked = store->store_lock();
    return cart::cart_draft_id(cart::cart_conn(locked), context);
  }
  // Every kv entry (values only) and every outbox item: what a failed call must leave alone.
  std::string everything() {
    auto locked = store->store_lock();
    std::string out;
    auto kv_rows = locked.conn().query_all<std::string>("SELECT k || '=' || v FROM kv ORDER BY k");
    for (const auto& row : kv_rows.value()) out += row + "\n";
    auto items = locked.conn().query_all<std::string>("SELECT id || ' ' || payload FROM outbox ORDER BY seq");
    for (const auto& row : items.value()) out += row + "\n";
    return out;
  }
  std::string cart_entries(std::string_view context) {
    std::string out;
    for (std::string_view base : {"cart:lines", "cart:discount_manual", "cart:note", "cart:deals", "cart:kitchen_note",
                                  "cart:kitchen_notes"})
      out += kv(cart::cart_key(base, context)) + "\n";
    return out;
  }
};

TEST_F(ParkAndSwitch, AParkIsAllOrNothingAndARetryParksOnce) {
  fill("T1");
  const std::string before = everything();
  at_every_fault([&] { return park("T1", "T1"); }, [&] { EXPECT_EQ(everything(), before); });
  auto list = held_list();
  ASSERT_EQ(list.size(), 1u);
  EXPECT_EQ(list[0].table_id, "T1");
  EXPECT_EQ(kv(cart::cart_key("cart:lines", "T1")), "[]");
  ASSERT_EQ(outbox().size(), 1u);
  EXPECT_EQ(outbox()[0].payload, R"({"table_id":"T1","request":{}})");
  // Parked again with nothing in the cart: refused, still one held order.
  EXPECT_EQ(park("T1", "T1").error(), VeltoError::validation("cart", "cart is empty"));
  EXPECT_EQ(held_list().size(), 1u);
}

TEST_F(ParkAndSwitch, ParkingOntoATableTakesTheStaffMarksOffInTheSameTransaction) {
  // A staff latte beside a plain one of the same configuration: on a table they become one line.
  auto seed = [&](std::string_view context) {
    ASSERT_TRUE(in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) -> Result<void> {
      cart::StoredLine staff = line_of("latte", 500);
      staff.staff_drink = cart::StoredStaffMark{"s1", "break", std::nullopt, 500};
      return cart::store_cart_lines(cart::cart_conn(locked), context, {line_of("latte", 500, 2), staff});
    }));
  };
  seed("T1");
  const std::string before = everything();
  at_every_fault([&] { return park("T1", "T1"); }, [&] { EXPECT_EQ(everything(), before); });
  const auto parked = held_list();
  ASSERT_EQ(parked.size(), 1u);
  const json::Value& lines = *parked[0].cart.find("lines");
  ASSERT_EQ(lines.as_array()->size(), 1u);
  EXPECT_EQ(lines.as_array()->at(0).find("qty")->as_i64(), 3);
  EXPECT_EQ(lines.as_array()->at(0).find("staff_drink"), nullptr);
  EXPECT_EQ(kv("cart:staff_notices"), R"(["latte is no longer a staff drink: a table's bill can't carry one"])");

  // The mirror image: parked with no table, the staff drink stays in the held order.
  seed("T2");
  ASSERT_TRUE(park("T2", std::nullopt));
  const auto both = held_list();
  const json::Value& kept = *both.back().cart.find("lines");
  ASSERT_EQ(kept.as_array()->size(), 2u);
  EXPECT_NE(kept.as_array()->at(1).find("staff_drink"), nullptr);
}

TEST_F(ParkAndSwitch, AParkedSaleSurvivesARestartAndComesBackWhole) {
  fill("T1");
  const std::string sale = cart_entries("T1");
  ASSERT_TRUE(park("T1", "T1"));
  reopen();
  const std::string id = held_list()[0].id;
  auto view = switch_to("", id, false, true);
  ASSERT_TRUE(view) << view.error().display();
  EXPECT_EQ(view->table_id, "T1");
  EXPECT_EQ(view->name, "Bill");
  EXPECT_EQ(view->lines.size(), 2u);
  EXPECT_EQ(cart_entries("T1"), sale);
  EXPECT_EQ(held_list()[0].status, "resumed");
  EXPECT_EQ(held_list()[0].created_by, "u1");
}

// A held order on T1, resumed into its table and parked again: the floor this terminal shows (and
// tells its peers) has the tables as the queued commands leave them at the service.
TEST_F(ParkAndSwitch, ParkingAResumedOrderAgainMovesTheTablesOnThisFloorToo) {
  struct Case {
    std::string name;
    std::optional<std::string> table;
    std::string t1, t2;
    std::vector<std::string> queued;  // the outbox items the second park adds
  };
  const std::vector<Case> cases = {
      {"no table", std::nullopt, "free", "free", {R"(release_table {"table_id":"T1","request":{"bus":false}})"}},
      {"another table",
       "T2",
       "free",
       "seated",
       {R"(release_table {"table_id":"T1","request":{"bus":false}})", R"(hold_table {"table_id":"T2","request":{}})"}},
      {"its own table", "T1", "seated", "free", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    seed_tables({table("T1"), table("T2")});
    seed_held({});
    fill("T1");
    ASSERT_TRUE(park("T1", "T1"));
    const std::string id = held_list()[0].id;
    ASSERT_TRUE(restore("T1", id));
    const std::size_t before = outbox().size();
    auto parked = park("T1", c.table);
    ASSERT_TRUE(parked) << parked.error().display();
    EXPECT_FALSE(*parked);
    EXPECT_EQ(held_list()[0].table_id, c.table);

    auto floor = ledger_ops::floor_layout_view(*store, "dev-a");
    ASSERT_TRUE(floor) << floor.error().display();
    ASSERT_EQ(floor->tables.size(), 2u);
    EXPECT_EQ(floor->tables[0].status, c.t1);
    EXPECT_EQ(floor->tables[1].status, c.t2);
    std::vector<std::string> queued;
    const auto items = outbox();
    for (std::size_t i = before; i < items.size(); ++i) queued.push_back(items[i].op_type + " " + items[i].payload);
    EXPECT_EQ(queued, c.queued);
  }
}

TEST_F(ParkAndSwitch, ASwitchIsAllOrNothing) {
  fill("T1");
  ASSERT_TRUE(park("T1", "T1"));
  const std::string id = held_list()[0].id;
  fill("", "tea");  // the walk-in cart in hand, parked by the switch
  const std::string before = everything();
  at_every_fault([&] { return switch_to("", id, true, true); }, [&] { EXPECT_EQ(everything(), before); });
  EXPECT_EQ(held_list().size(), 2u);
  EXPECT_EQ(kv(cart::cart_key("cart:lines", "")), "[]");
}

TEST_F(ParkAndSwitch, AnUnsavedSaleOnTheTargetTableIsNeverOverwritten) {
  fill("T1");
  ASSERT_TRUE(park("T1", "T1"));
  const std::string id = held_list()[0].id;
  fill("T1", "tea");  // another sale started on the table meanwhile
  const std::string before = everything();
  EXPECT_EQ(switch_to("", id, false, false).error(),
            VeltoError::validation("draft", "that table's cart still holds a sale"));
  EXPECT_EQ(everything(), before);
  // Asked to park it, the switch keeps that sale as a held order of its own.
  auto view = switch_to("", id, false, true);
  ASSERT_TRUE(view) << view.error().display();
  EXPECT_TRUE(view->table_taken);  // its table is the switched order's
  EXPECT_EQ(held_list().size(), 2u);
  // Its own cart resumed already: switching again needs no park and succeeds.
  ASSERT_TRUE(switch_to("", id, false, false));
  EXPECT_EQ(held_list()[0].revision, 3);
}

TEST_F(ParkAndSwitch, SwitchAndRestoreRefusals) {
  seed_held({test::held("h1", "resumed", std::nullopt, "dev-b"), test::held("h2", "discarded")});
  struct Case {
    std::string id;
    std::string detail;
  };
  for (const auto& c : std::vector<Case>{{"nope", "held order not found"},
                                         {"h1", "held order is being edited on another till"},
                                         {"h2", "held order is already discarded"}}) {
    SCOPED_TRACE(c.id);
    const std::string before = everything();
    EXPECT_EQ(switch_to("", c.id, true, true).error(), VeltoError::validation("draft", c.detail));
    EXPECT_EQ(restore("T1", c.id).error(), VeltoError::validation("draft", c.detail));
    EXPECT_EQ(everything(), before);
  }
}

// A held order parked on T1, resumed into its own table, the other table and the walk-in cart.
class RestoreDraft : public ParkAndSwitch, public ::testing::WithParamInterface<std::string> {};

TEST_P(RestoreDraft, ARestoreIsAllOrNothingAndTheCartNamesTheOrder) {
  const std::string context = GetParam();
  fill("T1");
  const std::string sale = cart_entries("T1");
  ASSERT_TRUE(park("T1", "T1"));
  const std::string id = held_list()[0].id;
  const std::string before = everything();
  at_every_fault([&] { return restore(context, id); }, [&] { EXPECT_EQ(everything(), before); });
  // What the file holds after the restart.
  EXPECT_EQ(cart_entries(context), sale);
  EXPECT_EQ(draft_of(context), id);
  const cart::HeldWire h = held_list()[0];
  EXPECT_EQ(h.status, "resumed");
  EXPECT_EQ(h.claimed_by_device, "dev-a");
  EXPECT_EQ(h.table_id, "T1");  // the order keeps its table until it is completed
  EXPECT_EQ(outbox().size(), 1u);  // the park's hold only: a restore queues nothing
  auto owner = cart::load_cart_owner(cart::cart_conn(store->store_lock()), context).value();
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->user_id, "u1");
  // Restored again into the cart that names it: the stored sale is read back once more.
  auto lines = restore(context, id);
  ASSERT_TRUE(lines) << lines.error().display();
  ASSERT_EQ(lines->size(), 2u);
  EXPECT_EQ((*lines)[0].kitchen_note, "extra hot");
  EXPECT_EQ(held_list()[0].revision, 3);
}

INSTANTIATE_TEST_SUITE_P(Contexts, RestoreDraft, ::testing::Values("T1", "T2", ""),
                         [](const auto& info) { return info.param.empty() ? std::string("WalkIn") : info.param; });

TEST_F(ParkAndSwitch, ARestoreNeverOverwritesAnotherSale) {
  fill("T1");
  ASSERT_TRUE(park("T1", "T1"));
  const std::string id = held_list()[0].id;
  fill("", "tea");
  fill("T2", "tea");
  const std::string before = everything();
  EXPECT_EQ(restore("", id).error(), VeltoError::validation("draft", "the cart still holds a sale"));
  EXPECT_EQ(restore("T2", id).error(), VeltoError::validation("draft", "that table's cart still holds a sale"));
  EXPECT_EQ(everything(), before);
}

// One held order resumed into two carts would be charged twice: whichever cart takes it first
// (the walk-in cart or a table), a restore or a switch into another cart is refused.
TEST_F(ParkAndSwitch, AnOrderOpenInOneCartOpensInNoOther) {
  const VeltoError open_elsewhere = VeltoError::validation("draft", "that held order is open in another cart");
  for (const auto& [first, second] : {std::pair<std::string, std::string>{"", "T2"}, {"T2", ""}}) {
    SCOPED_TRACE("first " + first + ", then " + second);
    fill("T1");
    ASSERT_TRUE(park("T1", "T1"));
    const std::string id = held_list().back().id;
    ASSERT_TRUE(restore(first, id));
    const std::string before = everything();
    EXPECT_EQ(restore(second, id).error(), open_elsewhere);
    // The switch loads the order into its own table, T1: from either cart, or from the other.
    EXPECT_EQ(switch_to(first, id, true, true).error(), open_elsewhere);
    EXPECT_EQ(switch_to(second, id, true, true).error(), open_elsewhere);
    EXPECT_EQ(everything(), before);
    // Into the cart that holds it, it is read back as before.
    ASSERT_TRUE(restore(first, id));
    ASSERT_TRUE(in_tx([&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<void> {
      for (const std::string& context : {first, second}) {
        if (auto r = cart::clear_cart_state(cart::cart_conn(locked), context); !r) return r;
      }
      return discard_cart_draft(locked, test_actor(), id, views);  // T1 free for the next round
    }));
  }
}

TEST_F(ParkAndSwitch, AnEmptiedCartThatStillNamesTheOrderLetsItGo) {
  fill("T1");
  ASSERT_TRUE(park("T1", "T1"));
  const std::string id = held_list()[0].id;
  ASSERT_TRUE(restore("", id));
  ASSERT_TRUE(in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) {
    return cart::store_cart_lines(cart::cart_conn(locked), "", {});
  }));
  ASSERT_TRUE(restore("T2", id));
  EXPECT_EQ(draft_of("T2"), id);
  EXPECT_EQ(draft_of(""), std::nullopt);  // a sale started there later does not complete this order
  EXPECT_EQ(held_list()[0].status, "resumed");
}

TEST_F(ParkAndSwitch, AnEmptiedCartGivesItsOrderBackWhenAnotherIsRestored) {
  fill("T1");
  ASSERT_TRUE(park("T1", "T1"));
  fill("T2", "tea");
  ASSERT_TRUE(park("T2", "T2"));
  const std::string first = held_list()[0].id;
  const std::string second = held_list()[1].id;
  ASSERT_TRUE(restore("", first));
  ASSERT_TRUE(in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) {
    return cart::store_cart_lines(cart::cart_conn(locked), "", {});
  }));
  ASSERT_TRUE(restore("", second));
  EXPECT_EQ(draft_of(""), second);
  EXPECT_EQ(held_list()[0].status, "held");
  EXPECT_EQ(held_list()[0].claimed_by_device, std::nullopt);
  EXPECT_EQ(held_list()[1].status, "resumed");
}

}  // namespace
}  // namespace velto::tables
