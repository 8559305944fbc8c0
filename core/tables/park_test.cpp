/*
 * Runs the held-order writes against a seeded store and compares what is stored afterwards. Each
 * test fills the held list, and the floor cache where a table matters, then makes its writes
 * inside transactions and reads the list back. The upsert helper fixes the branch, name, cart and
 * stamp, so its callers vary only the id, the table and the device. Whole entries are compared, so
 * a field that changes when it should be kept fails the test.
 */
#include "core/tables/park.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/tables/tables_test_fixture.h"

namespace velto::tables {
namespace {

using cart::HeldWire;
using test::held;
using test::table;

class ParkHeldOrder : public test::TablesFixture {
 protected:
  Result<UpsertedHeldOrder> upsert(std::string id, std::optional<std::string> table_id, std::string device = "dev-a") {
    return in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) {
      return upsert_held_order(locked, HeldOrderInput{id, "b1", "Window", json::Object::from_members({{"lines", json::Array{1}}}),
                                                      table_id, device, "2026-03-01T12:00:00Z"});
    });
  }
};

TEST_F(ParkHeldOrder, ANewOrderIsAppendedAndSeatsAFreeTable) {
  seed_tables({table("T1"), table("T2")});
  // h0 occupies T2, which is what makes the second case lose its table; T1 has no order until the
  // last case.
  seed_held({held("h0", "held", "T2")});
  struct Case {
    std::string name;
    std::optional<std::string> table;
    std::optional<std::string> kept;
    bool not_kept;
  };
  const std::vector<Case> cases = {
      {"no table", std::nullopt, std::nullopt, false},
      {"a table taken by another order", "T2", std::nullopt, true},
      {"a table not in the cache", "T9", std::nullopt, true},
      {"a free table", "T1", "T1", false},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Ids run from n0 to n3, so each case takes the append path. A repeated id would find the
    // entry the earlier case left "held" and update it, giving revision 2 where 1 is expected.
    const std::string id = "n" + std::to_string(n++);
    auto r = upsert(id, c.table);
    ASSERT_TRUE(r) << r.error().display();
    EXPECT_EQ(r->table_not_kept, c.not_kept);
    HeldWire want;
    want.id = id;
    want.branch_id = "b1";
    want.table_id = c.kept;
    // The label belongs to the table that was kept: T1 gives "Table T1", while a refused table
    // must leave neither id nor label behind.
    if (c.kept) want.table_label = "Table " + *c.kept;
    want.name = "Window";
    want.cart = json::Object::from_members({{"lines", json::Array{1}}});
    want.status = "held";
    want.device_id = "dev-a";
    want.revision = 1;
    want.created_at = want.updated_at = "2026-03-01T12:00:00Z";
    EXPECT_EQ(r->held, want);
    EXPECT_EQ(held_list().back(), want);
  }
  EXPECT_EQ(tables()[0].status, "seated");
  EXPECT_EQ(tables()[0].seated_at, "2026-03-01T12:00:00Z");
}

TEST_F(ParkHeldOrder, AnOrderResumedHereIsUpdatedInPlaceAndOthersAreRefused) {
  HeldWire mine = held("h1", "resumed", "T1", "dev-a");
  // A creator is seeded so that the whole-entry comparison below also proves that an update leaves
  // it alone.
  mine.created_by = "u0";
  seed_tables({table("T1", "seated")});
  seed_held({mine});
  auto r = upsert("h1", std::nullopt);
  ASSERT_TRUE(r);
  // Leaving T1 by asking for no table is not a refusal, so the flag stays false.
  EXPECT_FALSE(r->table_not_kept);
  HeldWire want = mine;
  want.name = "Window";
  want.cart = json::Object::from_members({{"lines", json::Array{1}}});
  want.table_id.reset();
  want.status = "held";
  want.claimed_by_device.reset();
  want.revision = 2;
  want.updated_at = "2026-03-01T12:00:00Z";
  EXPECT_EQ(held_list(), std::vector<HeldWire>{want});

  for (const auto& [entry, detail] :
       std::vector<std::pair<HeldWire, std::string>>{{held("h1", "resumed", std::nullopt, "dev-b"),
                                                      "held order is being edited on another till"},
                                                     {held("h1", "discarded"), "held order is already discarded"}}) {
    seed_held({entry});
    // The raw stored text is kept, not the parsed list, so a refusal that changed the stored text
    // at all would show.
    const std::string before = kv("held:mirror");
    EXPECT_EQ(upsert("h1", std::nullopt).error(), VeltoError::validation("draft", detail));
    EXPECT_EQ(kv("held:mirror"), before);
  }
}

TEST_F(ParkHeldOrder, TheCreatorIsSetOnceAndABlankNameIsNone) {
  seed_held({held("h1", "held")});
  auto set = [&](std::string_view user, std::string_view name) {
    ASSERT_TRUE(in_tx([&](const store::StoreLock& locked, std::vector<std::string>&) {
      return set_held_order_creator(locked, "h1", user, name);
    }));
  };
  set("", "Nobody");
  EXPECT_EQ(held_list()[0].created_by, std::nullopt);
  set("u1", " \u00a0 ");
  // The text holds a no-break space between plain ones. Trimming only ASCII blanks would leave it
  // standing as a name.
  EXPECT_EQ(held_list()[0].created_by, "u1");
  EXPECT_EQ(held_list()[0].created_by_name, std::nullopt);
  set("u2", "Mona");
  EXPECT_EQ(held_list()[0].created_by, "u1");
  // A missing name has to be left out of the stored JSON altogether; a null under that key would
  // fail here.
  EXPECT_EQ(kv("held:mirror").find("created_by_name"), std::string::npos);
}

}  // namespace
}  // namespace velto::tables
