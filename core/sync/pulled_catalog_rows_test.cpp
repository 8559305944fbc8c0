#include "core/sync/pulled_catalog_rows.h"

#include <gtest/gtest.h>

#include <tuple>

#include "core/menu/item_alone.h"
#include "core/menu/menu_slot.h"
#include "core/schema/migrate.h"
#include "core/session/session.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/tables/floor_commands.h"
#include "core/tables/floor_plan.h"
#include "core/tables/transfer_wire.h"
#include "core/tables/transfers.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"

namespace velto::sync {
namespace {

const std::string kPullBranch = "B1";
constexpr std::string_view kNow = "2025-03-01T12:00:00Z";

class PulledRowsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    session::SessionState state;
    state.snapshot.user_id = "U1";
    state.snapshot.branch_id = kPullBranch;
    session.set(std::move(state));
  }

  void exec(const std::string& sql) {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().exec(sql)) << sql;
  }
  void row(std::string_view type, std::string_view id, std::string_view data) {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().execute("INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES(?1, ?2, ?3, ?4, ?5)",
                                      type, id, kPullBranch, ++seq, data));
  }
  void full_pull(std::string_view types) {
    ASSERT_TRUE(store->kv_set("sync:last_full_at:" + kPullBranch, "2025-03-01T10:00:00Z"));
    ASSERT_TRUE(store->kv_set("sync:types:" + kPullBranch, types));
  }
  void set(std::string_view key, std::string_view value) { ASSERT_TRUE(store->kv_set(key, value)); }
  std::optional<std::string> kv(std::string_view key) { return store->kv_get(key).value(); }
  void apply() { apply_pulled_catalog_rows(*store, slot, &session, kPullBranch, kNow); }
  // The signed-in person's teller row, with one permission: a pass that refreshed the session from
  // the row leaves it in the session's permissions. refreshed() tells and takes it away again.
  void teller_row() { row("teller", "U1", R"({"id":"U1","permissions":["orders:create"]})"); }
  bool refreshed() {
    const bool was = !session.state()->permissions.empty();
    session.update([](session::SessionState& state) { state.permissions.clear(); });
    return was;
  }
  // The session's tax policy: rate, inclusive, service charge rate, taxable, table required.
  std::tuple<double, bool, double, bool, bool> policy() const {
    const session::SessionSnapshot s = *session.snapshot();
    return {s.tax_rate, s.tax_inclusive, s.service_charge_rate, s.service_charge_taxable, s.require_table_for_orders};
  }
  // How often the pass dropped the shared menu: each drop moves the slot to its next generation.
  int invalidated() const { return static_cast<int>(slot.find("en").generation); }

  testing::TempDir dir;
  testing::ManualClock clock;
  std::shared_ptr<store::Store> store = schema::open_store(dir.file("velto.db"), clock).value();
  std::int64_t seq = 0;
  menu::MenuSlot slot;
  session::SessionSlot session;
};

TEST_F(PulledRowsTest, NothingHappensBeforeTheBranchsFirstFullPull) {
  row("payment_method", "p1", R"({"id":"p1"})");
  row("branch_settings", kPullBranch, R"({"id":"B1","delivery_prep_minutes":15})");
  teller_row();
  set("sync:types:" + kPullBranch, R"(["discount","addon_item","deal_rule","menu_item"])");
  apply();
  EXPECT_EQ(kv("catalog:payment_methods"), std::nullopt);
  EXPECT_EQ(kv("cache:delivery_prep_minutes"), std::nullopt);
  EXPECT_EQ(kv("transfers:cursor"), std::nullopt);
  EXPECT_EQ(invalidated(), 0);
  EXPECT_FALSE(refreshed());
  EXPECT_EQ(kv("floor:tables"), std::nullopt);
}

TEST_F(PulledRowsTest, ListsFollowTheirRowsOnlyForTheTypesTheStreamNames) {
  full_pull(R"(["addon_item","deal_rule"])");
  set("catalog:discounts", R"(["kept"])");
  row("discount", "d1", R"({"id":"d1"})");
  row("addon_item", "a1", R"({"id":"a1","is_available":false,"seq":4})");
  row("addon_item", "a2", R"({"id":"a2","is_available":"no","seq":5,"price":3})");
  row("addon_item", "a3", R"(["array","row"])");
  row("deal_rule", "r1", R"({"id":"r1","seq":9,"kind":"buy_get"})");
  apply();
  EXPECT_EQ(kv("catalog:payment_methods"), "[]");
  EXPECT_EQ(kv("catalog:discounts"), R"(["kept"])");
  EXPECT_EQ(kv("catalog:addons"), R"([{"id":"a2","price":3},["array","row"]])");
  EXPECT_EQ(kv("catalog:deals"), R"([{"id":"r1","kind":"buy_get"}])");
  EXPECT_EQ(invalidated(), 3);
  // The new add-on list is indexed for one-item reads on the pass's thread.
  const auto addons_index = slot.item_indexes().get(1);
  ASSERT_NE(addons_index, nullptr);
  EXPECT_EQ(addons_index->text, kv("catalog:addons"));

  // The same rows again: nothing rewritten, the shared menu and the index kept.
  apply();
  EXPECT_EQ(invalidated(), 3);
  EXPECT_EQ(slot.item_indexes().get(1), addons_index);
  row("payment_method", "p1", R"({"id":"p1","name":"cash"})");
  apply();
  EXPECT_EQ(kv("catalog:payment_methods"), R"([{"id":"p1","name":"cash"}])");
  EXPECT_EQ(invalidated(), 4);
}

TEST_F(PulledRowsTest, MenuItemRowsMergeTheirGroupsIntoTheUnifiedDocument) {
  full_pull(R"(["menu_item"])");
  set("catalog:payment_methods", "[]");  // unchanged: only the document drops the menu
  row("menu_item", "m1", R"({"id":"m1","seq":3,"modifier_groups":[{"id":"g","options":[{"id":"o","recipe":[1]}]}]})");
  row("menu_item", "x", R"({"id":7,"modifier_groups":[]})");
  apply();
  EXPECT_EQ(kv("catalog:unified"),
            R"({"catalog_revision":-1,"items":[{"id":"m1","modifier_groups":[{"id":"g","options":[{"id":"o","recipe":[1]}]}]}]})");
  EXPECT_EQ(invalidated(), 1);

  struct Case {
    std::string name;
    std::string stored;
    std::string row;
    std::string after;  // empty: not rewritten
  };
  const std::vector<Case> cases = {
      {"only a recipe differs", R"({"catalog_revision":5,"items":[{"id":"m1","modifier_groups":[{"options":[{"recipe":[1]}]}]}]})",
       R"({"id":"m1","modifier_groups":[{"options":[{"recipe":[2]}]}]})", ""},
      {"groups differ, name not applied",
       R"({"catalog_revision":5,"items":[{"id":"m1","name":"Old","modifier_groups":[{"max":5}]}]})",
       R"({"id":"m1","name":"New","modifier_groups":[{"max":5.0}]})",
       R"({"catalog_revision":5,"items":[{"id":"m1","modifier_groups":[{"max":5.0}],"name":"Old"}]})"},
      {"row without groups empties them", R"({"catalog_revision":5,"items":[{"id":"m1","modifier_groups":[{}]}]})",
       R"({"id":"m1"})", R"({"catalog_revision":5,"items":[{"id":"m1","modifier_groups":[]}]})"},
      {"item without the key gets the groups", R"({"catalog_revision":5,"items":[{"id":"m1"}]})", R"({"id":"m1"})",
       R"({"catalog_revision":5,"items":[{"id":"m1","modifier_groups":[]}]})"},
      {"items not an array", R"({"catalog_revision":5,"items":{}})", R"({"id":"m2","seq":1})",
       R"({"catalog_revision":5,"items":[{"id":"m2"}]})"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    exec("DELETE FROM sync_rows");
    row("menu_item", "m", c.row);
    set("catalog:unified", c.stored);
    const int before = invalidated();
    apply();
    EXPECT_EQ(kv("catalog:unified"), c.after.empty() ? c.stored : c.after);
    EXPECT_EQ(invalidated() - before, c.after.empty() ? 0 : 1);
  }

  // Two rows of one new id: the first is appended, the second compared with it.
  exec("DELETE FROM sync_rows");
  set("catalog:unified", R"({"catalog_revision":1,"items":[]})");
  row("menu_item", "a", R"({"id":"n","modifier_groups":[1]})");
  row("menu_item", "b", R"({"id":"n","modifier_groups":[2]})");
  apply();
  EXPECT_EQ(kv("catalog:unified"), R"({"catalog_revision":1,"items":[{"id":"n","modifier_groups":[2]}]})");
}

TEST_F(PulledRowsTest, TransfersKeepQueuedOnesAddWaitingOnesAndWriteTheCursor) {
  full_pull("[]");
  const auto transfer = [](std::string id, std::string status, std::string created) {
    return R"({"id":")" + id + R"(","branch_id":"B1","occupant_kind":"ticket","occupant_id":"k","status":")" + status +
           R"(","created_at":")" + created + R"("})";
  };
  row("table_transfer", "1", transfer("T1", "waiting", "2025-03-01T10:05:00Z"));
  row("table_transfer", "2", transfer("T2", "fulfilled", "2025-03-01T10:00:00Z"));
  row("table_transfer", "3", transfer("T3", "waiting", "2025-03-01T09:00:00Z"));
  row("table_transfer", "4", R"({"id":"T5"})");
  set("transfers:mirror", "[" + transfer("T3", "cancelling", "2025-03-01T10:09:00Z") + "," +
                              transfer("T4", "waiting", "2025-03-01T08:00:00Z") + "]");
  const tables::FloorActor actor{"dev-a", "2025-03-01T10:10:00Z", std::string("u1"), 0};
  ASSERT_TRUE(tables::cancel_table_transfer(*store, actor, "T3"));  // queued here, not yet sent
  set("sync:next:" + kPullBranch, "+42");
  apply();
  const auto mirror = tables::load_transfer_mirror(*store).value();
  ASSERT_EQ(mirror.size(), 2u);
  EXPECT_EQ(mirror[0].id, "T1");  // by created_at
  EXPECT_EQ(mirror[1].id, "T3");
  EXPECT_EQ(mirror[1].status, "cancelling");  // the listed one, not the pulled one
  EXPECT_EQ(kv("transfers:cursor"), "seq:42");

  for (const auto& [next, cursor] : std::vector<std::pair<std::optional<std::string>, std::string>>{
           {"12a", "seq:0"}, {"-7", "seq:-7"}, {std::nullopt, "seq:0"}}) {
    if (next) set("sync:next:" + kPullBranch, *next);
    else ASSERT_TRUE(store->kv_delete("sync:next:" + kPullBranch));
    apply();
    EXPECT_EQ(kv("transfers:cursor"), cursor);
  }
}

TEST_F(PulledRowsTest, FloorTablesGoByFoldedLabelAndAnUnreadableTableWritesNothing) {
  full_pull("[]");
  row("floor_section", "s", R"({"id":"s","name":"Main"})");
  for (const char* t : {R"({"id":"1","label":"b"})", R"({"id":"2","label":"A"})", R"({"id":"3","label":"c"})",
                        R"({"id":"4","label":""})"})
    row("floor_table", std::string("t") + t[7], t);
  apply();
  const auto ids = [&] {
    std::vector<std::string> out;
    const auto floor = tables::load_floor_tables(*store).value();
    for (const auto& t : floor) out.push_back(t.id);
    return out;
  };
  ASSERT_EQ(tables::load_floor_sections(*store).value().size(), 1u);
  EXPECT_EQ(ids(), (std::vector<std::string>{"4", "2", "1", "3"}));
  // A table row that does not read as a table: the plan stays as it was.
  row("floor_table", "t5", R"({"id":"5"})");
  apply();
  EXPECT_EQ(ids(), (std::vector<std::string>{"4", "2", "1", "3"}));
}

// The pass writes the pulled plan with the floor commands still queued here laid over it, so a
// pull never undoes a seating or a clearing the service has not heard of yet; a command it refused
// (dead) is not laid over again and the pulled status stands.
TEST_F(PulledRowsTest, APulledFloorPlanKeepsTheQueuedFloorCommandsOverIt) {
  full_pull("[]");
  row("floor_section", "s", R"({"id":"s","name":"Main"})");
  row("floor_table", "T1", R"({"id":"T1","section_id":"s","label":"1","status":"free"})");
  row("floor_table", "T2", R"({"id":"T2","section_id":"s","label":"2","status":"seated"})");
  row("floor_table", "T3", R"({"id":"T3","section_id":"s","label":"3","status":"free"})");
  apply();  // the plan as the last pull left it; then commands given here, then the next pull
  const tables::FloorActor actor{"dev-a", "2025-03-01T11:00:00Z", std::string("u1"), 0};
  ASSERT_TRUE(tables::seat_table(*store, actor, "T1", 2));
  ASSERT_TRUE(tables::clear_table(*store, actor, "T2"));
  ASSERT_TRUE(tables::seat_table(*store, actor, "T3", std::nullopt));
  {
    auto items = store::outbox_list_open(*store).value();
    ASSERT_EQ(items.size(), 3u);
    ASSERT_TRUE(store::outbox_mark_dead(*store, items.back().seq, "refused"));
  }
  apply();
  const auto floor = tables::load_floor_tables(*store).value();
  ASSERT_EQ(floor.size(), 3u);
  EXPECT_EQ(floor[0].status, "seated");  // the queued hold, at its own seating time
  EXPECT_EQ(floor[0].seated_at, "2025-03-01T11:00:00Z");
  EXPECT_EQ(floor[1].status, "free");  // the queued clear over the pulled seating
  EXPECT_EQ(floor[2].status, "free");  // the refused hold is not laid over
}

TEST_F(PulledRowsTest, BranchSettingsGiveThePrepTimeAndTheTaxPolicy) {
  full_pull("[]");
  struct Case {
    std::string minutes;  // the JSON value, or empty for none
    std::optional<std::string> written;
  };
  const std::vector<Case> cases = {{"15", "15"}, {"-3", "-3"}, {"15.5", std::nullopt}, {"\"15\"", std::nullopt},
                                   {"", std::nullopt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.minutes);
    exec("DELETE FROM sync_rows");
    ASSERT_TRUE(store->kv_delete("cache:delivery_prep_minutes"));
    teller_row();
    row("branch_settings", kPullBranch,
        R"({"id":"B1",)" + (c.minutes.empty() ? "" : R"("delivery_prep_minutes":)" + c.minutes + ",") +
            R"("tax_policy":{"tax_rate":14,"tax_inclusive":true,"service_charge_rate":0.12,"service_charge_taxable":false}})");
    apply();
    EXPECT_EQ(kv("cache:delivery_prep_minutes"), c.written);
    EXPECT_TRUE(refreshed());  // every pass refreshes the session from the teller row
  }
  EXPECT_EQ(policy(), std::make_tuple(14.0, true, 0.12, false, false));

  // A policy missing one of its four values is not applied: the session keeps the one it has.
  exec("DELETE FROM sync_rows");
  row("branch_settings", kPullBranch, R"({"id":"B1","org_require_table_for_orders":true,"tax_policy":{"tax_rate":14,)"
                                  R"("tax_inclusive":true,"service_charge_rate":0}})");
  apply();
  EXPECT_EQ(policy(), std::make_tuple(14.0, true, 0.12, false, false));
}

// Rows that cannot be read are not "no rows": every entry their step writes stays as it was,
// while the steps that need no rows still run.
TEST_F(PulledRowsTest, UnreadableRowsLeaveEveryEntryOfTheirStepIntact) {
  full_pull(R"(["discount","addon_item","deal_rule","menu_item"])");
  const std::vector<std::string> keys = {"catalog:payment_methods", "catalog:discounts", "catalog:addons",
                                         "catalog:deals",           "catalog:unified",   "transfers:mirror",
                                         "transfers:cursor",        "cache:delivery_prep_minutes"};
  for (const auto& key : keys) set(key, R"(["old"])");
  teller_row();
  exec("ALTER TABLE sync_rows RENAME TO gone");
  apply();
  for (const auto& key : keys) EXPECT_EQ(kv(key), R"(["old"])") << key;
  EXPECT_EQ(invalidated(), 0);
  EXPECT_EQ(kv("floor:tables"), std::nullopt);
  EXPECT_FALSE(refreshed());  // the session step ran, but its teller row could not be read either

  // The same store readable again: the steps write.
  exec("ALTER TABLE gone RENAME TO sync_rows");
  apply();
  EXPECT_TRUE(refreshed());
  EXPECT_EQ(kv("catalog:payment_methods"), "[]");
  EXPECT_EQ(kv("catalog:unified"), R"(["old"])");  // no menu rows: nothing to merge, nothing written
}

}  // namespace
}  // namespace velto::sync
