/*
 * Runs the waste calls against a test core with a store behind it, and checks both what they
 * return and what they leave in the outbox. The fixture seeds staff, a catalog and ingredient
 * rows, then signs in a cashier whose waste limit is 1000, so a test picks an outcome through the
 * entry's value alone: up to the limit it is recorded, above it an approval is needed. Prices in
 * the cases come from those seeded rows, so changing a row changes expected values in several
 * tests. The last two tests build their own cores on database files, because they close and reopen
 * the store to see what was really kept.
 */
#include "core/waste/waste.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "base/json/json.h"
#include "core/core_test_fixture.h"
#include "core/wiring/review_wiring.h"
#include "core/session/approval_test_fixture.h"
#include "core/store/outbox_queries.h"
#include "core/waste/waste_lists.h"
#include "core/menu/menu_slot.h"
#include "core/wiring/menu_wiring.h"
#include "testing/kill_child.h"
#include "testing/temp_dir.h"

namespace velto::waste {
namespace {

using test::kApprovalBranch;
using test::kCashierId;
using test::kManagerId;

// These ids are repeated inside kMenu, so an id changed in one place must be changed in the other,
// or the item is no longer found and the case fails with a "subject" error.
constexpr const char* kLatte = "11111111-0000-4000-8000-000000000001";
constexpr const char* kScone = "11111111-0000-4000-8000-000000000002";
constexpr const char* kBare = "11111111-0000-4000-8000-000000000003";

// Latte: S / M / L sizes; recipe lines for S and L only, milk twice in L, sugar for every size, a
// line without an ingredient. Scone: flour in g while the flour row is kept in kg. Bare: no
// ingredient ids at all.
constexpr const char* kMenu = R"([
 {"id":"11111111-0000-4000-8000-000000000001","name":"Latte","base_price":2500,"is_active":true,
  "sizes":[{"id":"22222222-0000-4000-8000-000000000001","label":"S","price_override":0,"is_active":true},
           {"id":"22222222-0000-4000-8000-000000000002","label":"M","price_override":0,"is_active":true},
           {"id":"22222222-0000-4000-8000-000000000003","label":"L","price_override":0,"is_active":true}],
  "recipes":[{"ingredient_name":"Milk","quantity_used":150,"ingredient_unit":"ml","size_label":"S","org_ingredient_id":"milk"},
             {"ingredient_name":"Milk","quantity_used":200,"ingredient_unit":"ml","size_label":"L","org_ingredient_id":"milk"},
             {"ingredient_name":"Milk","quantity_used":50,"ingredient_unit":"ml","size_label":"L","org_ingredient_id":"milk"},
             {"ingredient_name":"Sugar","quantity_used":1,"ingredient_unit":"pcs","org_ingredient_id":"sugar"},
             {"ingredient_name":"Love","quantity_used":1,"ingredient_unit":"pcs"}]},
 {"id":"11111111-0000-4000-8000-000000000002","name":"scone","base_price":900,"is_active":true,
  "recipes":[{"ingredient_name":"Flour","quantity_used":100,"ingredient_unit":"g","org_ingredient_id":"flour"},
             {"ingredient_name":"Salt","quantity_used":2,"ingredient_unit":"g","org_ingredient_id":"salt"}]},
 {"id":"11111111-0000-4000-8000-000000000003","name":"Bare","base_price":900,"is_active":true,
  "recipes":[{"ingredient_name":"Air","quantity_used":1,"ingredient_unit":"pcs"}]}
])";

// Grants the waste capability and nothing else, capped at `max_value` in minor units. A session
// with empty grants is the other case the tests use: there the act is denied outright, and an
// approval is not asked for.
session::AuthzGrants waste_grants(std::int64_t max_value) {
  session::AuthzGrants g;
  g.capabilities = {"inventory.waste.record"};
  api::Limits limits;
  limits.max_value = max_value;
  g.limits["inventory.waste.record"] = limits;
  return g;
}

// The seeded rows each stand for one costing case: a unit to convert from (milk, flour), no unit
// (sugar), a unit that the recipe's does not convert to (salt), an inactive row (old) and a cost
// that is not a number (free).
class WasteTest : public test::CoreFixture {
 protected:
  void SetUp() override {
    // Sam gets no capability here; his rights come from the session signed in below. Mona holds
    // the capability with no limit given, and the tests rely on her PIN approving even the largest
    // 64-bit value.
    test::store_approval_staff(core->store(), kApprovalBranch,
                               {{std::string(kCashierId), "Sam", "1111", ""},
                                {std::string(kManagerId), "Mona", "4321", R"("capabilities":["inventory.waste.record"])"}});
    ASSERT_TRUE(core->store().kv_set("catalog:menu_items", kMenu));
    ingredient("milk", R"({"id":"milk","name":"Milk","unit":"l","cost_per_unit":2000})");  // per litre
    ingredient("sugar", R"({"id":"sugar","name":"sugar","cost_per_unit":10})");            // no unit: pcs
    ingredient("flour", R"({"id":"flour","name":"Flour","unit":"kg","cost_per_unit":1500,"is_active":true})");
    ingredient("salt", R"({"id":"salt","name":"Salt","unit":"pcs","cost_per_unit":3})");  // g does not fit pcs
    ingredient("old", R"({"id":"old","name":"Old beans","unit":"kg","cost_per_unit":1,"is_active":false})");
    ingredient("free", R"({"id":"free","name":"Water","unit":"l","cost_per_unit":"cheap"})");
    test::sign_in(*core, test::cashier_session(waste_grants(1000)));
  }

  // Writes the synced row straight into the table, under the branch the cashier's session belongs
  // to. A failed ASSERT_TRUE leaves only this helper, so SetUp would go on without the row. The
  // store lock is held until the helper returns.
  void ingredient(const std::string& id, const std::string& data) {
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES ('ingredient', ?1, ?2, 1, ?3)", id,
        kApprovalBranch, data));
  }
  // Made anew for each call: the locale, device id and time in it are values taken at that moment,
  // while the store, session and menu slot are references that follow later changes.
  WasteEnv env() { return waste_env(*core); }
  // The unit is fixed to "pcs" and the reason is a valid one, so a case built with this fails only
  // for its id, quantity or size.
  static WasteInput item(std::string id, double q, std::optional<std::string> size = std::nullopt) {
    return WasteInput{"menu_item", std::move(id), std::move(size), q, "pcs", "spoiled", std::nullopt};
  }
  static WasteInput stock(std::string id, double q, std::string unit) {
    return WasteInput{"ingredient", std::move(id), std::nullopt, q, std::move(unit), "expired", std::nullopt};
  }
};

// Each case breaks one rule and is otherwise valid up to that check, and the whole error is
// compared, so the field and the English text both have to match. The texts therefore depend on
// the test core's locale.
TEST_F(WasteTest, EntryCheckRefusals) {
  struct Case {
    const char* name;
    WasteInput input;
    const char* field;
    const char* text;
  };
  const char* qty = "Enter a quantity above zero";
  const char* pick = "Pick an item or an ingredient";
  // NaN has its own case because it compares false with every bound, so a test for "0 or less"
  // alone would let it through. The last case passes the first quantity check and fails later:
  // 0.0001 g is 0.0000001 kg, which is 0 at three decimals, and the quantity is checked again
  // after the conversion.
  const Case cases[] = {
      {"above the cap", stock("milk", 1'000'000.5, "l"), "quantity", qty},
      {"zero", stock("milk", 0, "l"), "quantity", qty},
      {"negative", stock("milk", -1, "l"), "quantity", qty},
      {"not a number", stock("milk", std::nan(""), "l"), "quantity", qty},
      {"a fraction of an item", item(kLatte, 2.5), "quantity", "A menu item is wasted in whole units"},
      {"an item in kg", WasteInput{"menu_item", kLatte, {}, 1, "kg", "other", {}}, "quantity",
       "A menu item is wasted in whole units"},
      {"unknown item", item("nope", 1), "subject", pick},
      {"unknown kind", WasteInput{"thing", "milk", {}, 1, "l", "other", {}}, "subject", pick},
      {"inactive ingredient", stock("old", 1, "kg"), "subject", pick},
      {"no recipe", item(kBare, 1), "subject", "This item has no recipe; waste its ingredients instead"},
      {"unit of another kind", stock("milk", 1, "kg"), "unit", "That unit does not fit this ingredient"},
      {"converts to nothing", stock("flour", 0.0001, "g"), "quantity", qty},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = check_waste_entry(env(), c.input);
    ASSERT_FALSE(r);
    EXPECT_EQ(r.error(), VeltoError::validation(c.field, c.text));
  }
  // The cap itself is still accepted; only a quantity above it is refused.
  EXPECT_TRUE(check_waste_entry(env(), stock("milk", 1'000'000, "l")));
  // The quantity is valid, so the check gets as far as asking the session for its branch, and that
  // error comes back unchanged instead of as a validation error.
  test::sign_out(*core);
  EXPECT_EQ(check_waste_entry(env(), stock("milk", 1, "l")).error().kind, ErrorKind::unauthenticated);
}

TEST_F(WasteTest, Costing) {
  struct Case {
    const char* name;
    WasteInput input;
    std::vector<WasteLineView> lines;
    std::optional<std::int64_t> value;
    bool partial;
  };
  // Flour: 500 g is 0.5 kg, times 1500 gives 750. Latte without a size takes S, the first size a
  // recipe line names: 2 x 150 ml is 0.3 l, times 2000 gives 600, plus 2 sugar at 10 gives 620.
  // Size L adds its two milk lines to 250 ml, 500, plus 10 for sugar. M has no line of its own, so
  // only the sugar line without a size counts. Scone: 0.2 kg of flour gives 300, and salt in g has
  // no price against a row in pcs, so the value is partial.
  const Case cases[] = {
      {"500 g of a kg ingredient", stock("flour", 500, "g"), {{"Flour", 0.5, "kg"}}, 750, false},
      {"no unit: pcs", stock("sugar", 3, "pcs"), {{"sugar", 3, "pcs"}}, 30, false},
      {"cost not a number", stock("free", 2, "l"), {{"Water", 2, "l"}}, std::nullopt, true},
      // Recipe lines in ml priced per litre, and g of a pcs row left uncosted.
      {"default size", item(kLatte, 2), {{"Milk", 300, "ml"}, {"Sugar", 2, "pcs"}}, 620, false},
      {"merged lines of a size", item(kLatte, 1, "L"), {{"Milk", 250, "ml"}, {"Sugar", 1, "pcs"}}, 510, false},
      {"a size without lines", item(kLatte, 1, "M"), {{"Sugar", 1, "pcs"}}, 10, false},
      {"units converted, else uncosted", item(kScone, 2), {{"Flour", 200, "g"}, {"Salt", 4, "g"}}, 300, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = check_waste_entry(env(), c.input);
    ASSERT_TRUE(r) << r.error().display();
    // Asserted rather than expected, since the loop below indexes both lists by the expected count
    // and would read past the end of a shorter result.
    ASSERT_EQ(r->lines.size(), c.lines.size());
    for (std::size_t i = 0; i < c.lines.size(); ++i) {
      EXPECT_EQ(r->lines[i].name, c.lines[i].name);
      EXPECT_DOUBLE_EQ(r->lines[i].quantity, c.lines[i].quantity);
      EXPECT_EQ(r->lines[i].unit, c.lines[i].unit);
    }
    EXPECT_EQ(r->value_minor, c.value);
    EXPECT_EQ(r->value_partial, c.partial);
  }
}

TEST_F(WasteTest, CostInputs) {
  // The id "a" appears twice, first with its cost as text, to show that the search for a row stops
  // at the first match and does not go on to one with a usable cost.
  const std::vector<json::Value> rows = {json::parse(R"({"id":"a","cost_per_unit":"5"})").value(),
                                         json::parse(R"({"id":"a","cost_per_unit":5})").value(),
                                         json::parse(R"({"id":"b","cost_per_unit":7})").value()};
  EXPECT_TRUE(waste_cost_inputs(2, {}, rows).empty());
  const std::vector<WasteRecipeLine> lines = {{"a", "A", "pcs", 1}, {"b", "B", "pcs", 3}, {"c", "C", "pcs", 1}};
  // Line "b" gives 0.5 x 3 = 1.5 at 7 per unit, while "c" has no row at all. Lines without a cost
  // keep their place in the result, so inputs and recipe lines stay matched by index.
  const auto inputs = waste_cost_inputs(0.5, lines, rows);
  ASSERT_EQ(inputs.size(), 3u);
  EXPECT_FALSE(inputs[0].has_cost);  // the first row of the id decides, though a later one has a cost
  EXPECT_EQ(inputs[1], (WasteCostInput{1.5, true, 7}));
  EXPECT_FALSE(inputs[2].has_cost);
}

TEST_F(WasteTest, RecordQueuesOneCommandWithoutAnApprovalWhenAllowed) {
  // Subscribed before the record, so that the broadcast it makes is there to be read at the end of
  // the test.
  auto changes = core->store().store_subscribe_changes();
  // An approval with a fitting capability and ample value, given although the entry's 750 is
  // within the limit. The payload below must still carry a null approval.
  const api::ApprovalView stray{"ap-x", "inventory.waste.record", std::string(kManagerId), "Mona", {}, 99999, {}};
  WasteInput in = stock("flour", 500, "g");
  in.note = "  dropped  ";
  auto r = record_waste(*core, in, stray);
  ASSERT_TRUE(r) << r.error().display();
  EXPECT_EQ(r->name, "Flour");
  // The result repeats the quantity and unit as entered, 500 g, although pricing worked with 0.5
  // kg; the queued request does the same.
  EXPECT_EQ(r->quantity, 500);
  EXPECT_EQ(r->unit, "g");
  EXPECT_EQ(r->value_minor, 750);

  auto items = store::outbox_list_open(core->store()).value();
  ASSERT_EQ(items.size(), 1u);
  const store::OutboxEntry& item = items[0];
  // Must equal the time stamped inside record_waste, so the clock may not move between that call
  // and this line.
  const std::string at = core->now_with_clock_skew().to_rfc3339(UtcStyle::plus_zero);
  EXPECT_EQ(item.id, "waste:" + r->id);
  EXPECT_EQ(item.idempotency_key, item.id);
  EXPECT_EQ(item.op_type, "record_waste");
  EXPECT_EQ(item.entity_type, "waste");
  EXPECT_EQ(item.entity_id, r->id);
  EXPECT_EQ(item.event_at, at);
  EXPECT_EQ(item.till_id, std::nullopt);
  EXPECT_EQ(item.depends_on_seq, std::nullopt);
  EXPECT_EQ(item.user_id, std::string(kCashierId));
  // Compared as exact text, which pins the key order, the explicit nulls, the trimmed note and the
  // quantity written as a double (500.0). The computed value is not part of the request.
  EXPECT_EQ(item.payload, R"({"approval":null,"request":{"branch_id":")" + std::string(kApprovalBranch) +
                              R"(","device_id":")" + core->lan_device_id() + R"(","id":")" + r->id +
                              R"(","note":"dropped","occurred_at":")" + at +
                              R"(","quantity":500.0,"reason":"expired","size_label":null,"subject_id":"flour",)"
                              R"("subject_kind":"ingredient","till_id":null,"unit":"g"}})");
  EXPECT_EQ(changes.try_recv().message, (store::ChangeMessage{"outbox"}));

  // The reason is checked first.
  in.reason = "lost";
  // A second mistake in the same entry: with both the reason and the quantity wrong, the error
  // shows which check runs first.
  in.quantity = -1;
  EXPECT_EQ(record_waste(*core, in, std::nullopt).error(), VeltoError::validation("reason", "Pick a reason"));
}

TEST_F(WasteTest, AnApprovalCoversOneEntryOfItsValue) {
  const WasteInput big = stock("flour", 2, "kg");  // 3000 over the cashier's 1000
  auto preview = preview_waste(env(), big);
  ASSERT_TRUE(preview);
  EXPECT_EQ(preview->decision.decision, "needs_approval");
  EXPECT_EQ(record_waste(*core, big, std::nullopt).error().resource(), "approval");

  // The approval is priced from the same entry, 2 kg x 1500 = 3000, so it covers exactly the value
  // that record_waste works out again for itself.
  auto approval = approve_waste(env(), "4321", big);
  ASSERT_TRUE(approval) << approval.error().display();
  EXPECT_EQ(approval->value_minor, 3000);
  auto r = record_waste(*core, big, *approval);
  ASSERT_TRUE(r) << r.error().display();
  const auto payload = json::parse(store::outbox_list_open(core->store()).value().at(0).payload).value();
  // The queued form leaves out the approver's name, and limits the approval does not use are
  // written as null.
  EXPECT_EQ(json::to_string(*payload.find("approval")),
            R"({"amount_minor":null,"approver_id":")" + std::string(kManagerId) +
                R"(","capability":"inventory.waste.record","id":")" + approval->id +
                R"(","percent_bps":null,"value_minor":3000})");

  // Spent: the same approval covers no second entry; a smaller value or another capability
  // covers nothing; an unknown value needs an approval of the largest value.
  auto again = record_waste(*core, big, *approval);
  // The input is the same, but a second call is a new entry with its own id, and the approval is
  // already spent on the first one.
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error().resource(), "approval");
  // 1 kg is worth 1500, so this approval is valid and unspent but falls short of the 3000 it is
  // offered for.
  auto small = approve_waste(env(), "4321", stock("flour", 1, "kg")).value();
  EXPECT_EQ(record_waste(*core, big, small).error().resource(), "approval");
  // A fresh approval of the right value with only its capability changed, so nothing but the
  // capability can cause the refusal.
  api::ApprovalView other = *approve_waste(env(), "4321", big);
  other.capability = "orders.void";
  EXPECT_EQ(record_waste(*core, big, other).error().resource(), "approval");
  // The row's cost is text, so the value is unknown and is judged as the largest 64-bit number,
  // which is over the limit of 1000 however little is wasted.
  auto unknown = preview_waste(env(), stock("free", 1, "l"));
  EXPECT_EQ(unknown->decision.decision, "needs_approval");
  EXPECT_EQ(approve_waste(env(), "4321", stock("free", 1, "l"))->value_minor,
            std::numeric_limits<std::int64_t>::max());
  // Still the one item from the first record: none of the refused attempts queued anything.
  EXPECT_EQ(store::outbox_list_open(core->store()).value().size(), 1u);

  // Without the capability at all: denied as "waste", and the screen is not offered.
  test::sign_in(*core, test::cashier_session(session::AuthzGrants{}));
  // One sugar is worth 10, far below the limits used here, so the refusal comes from the missing
  // capability, and its resource is "waste" rather than "approval".
  EXPECT_EQ(record_waste(*core, stock("sugar", 1, "pcs"), std::nullopt).error().resource(), "waste");
  EXPECT_FALSE(can_record_waste(core->session(), "en"));
  test::sign_in(*core, test::cashier_session(waste_grants(1000)));
  EXPECT_TRUE(can_record_waste(core->session(), "en"));
}

TEST_F(WasteTest, ReplayBodyShiftsTheTimeAndKeepsItsOffset) {
  struct Case {
    const char* at;
    std::int64_t shift;
    const char* sent;
  };
  // Shifts are in milliseconds. In the second case 12:00:00.5 less 1.5 s is 11:59:59 exactly, so
  // no fraction is written, and +02:00 stays instead of becoming UTC. "Z" and "+00:00" name the
  // same offset but each keeps its spelling. A text that is not a time goes out untouched.
  const Case cases[] = {
      {"2026-12-18T10:00:00+00:00", 3000, "2026-12-18T10:00:03+00:00"},
      {"2026-12-18T12:00:00.5+02:00", -1500, "2026-12-18T11:59:59+02:00"},
      {"2026-12-18T10:00:00Z", 3000, "2026-12-18T10:00:03Z"},
      {"yesterday", 3000, "yesterday"},
      {"2026-12-18T10:00:00+00:00", 0, "2026-12-18T10:00:00+00:00"},
  };
  for (const Case& c : cases) {
    // The queued approval is null here, and the expected body has no approval key at all; the case
    // after the loop shows one that is kept.
    const std::string payload = R"({"approval":null,"request":{"occurred_at":")" + std::string(c.at) + "\"}}";
    auto body = waste_replay_body(payload, "u-1", c.shift);
    ASSERT_TRUE(body);
    EXPECT_EQ(json::to_string(*body),
              R"({"op":"record_waste","request":{"occurred_at":")" + std::string(c.sent) + R"("},"teller_id":"u-1"})");
  }
  EXPECT_EQ(json::to_string(*waste_replay_body(R"({"approval":{"id":"a"},"request":{}})", "u", 0)),
            R"({"approval":{"id":"a"},"op":"record_waste","request":{},"teller_id":"u"})");
  // Valid JSON without a request gets a fixed error text; for malformed JSON, below, only the
  // failure itself is checked.
  EXPECT_EQ(waste_replay_body(R"({"approval":null})", "u", 0).error(), "no request");
  EXPECT_FALSE(waste_replay_body("{", "u", 0));
}

TEST_F(WasteTest, Lists) {
  auto items = waste_items(env(), "  ").value();
  ASSERT_EQ(items.size(), 2u);  // Bare names no ingredient; sorted by the lower-cased name
  // M is missing because no recipe line names it, even though the sugar line applies to every
  // size.
  EXPECT_EQ(items[0], (WasteItemView{kLatte, "Latte", {"S", "L"}}));
  EXPECT_EQ(items[1], (WasteItemView{kScone, "scone", {}}));
  EXPECT_EQ(waste_items(env(), " SCON").value().size(), 1u);
  EXPECT_TRUE(waste_items(env(), "11111111").value().empty());  // ids are not searched

  auto ingredients = waste_ingredients(env(), "").value();
  std::vector<std::string> names;
  for (const auto& i : ingredients) names.push_back(i.name);
  // The inactive "Old beans" is left out, and "sugar" stands before "Water" only because names are
  // compared lower-cased; by plain bytes it would come last.
  EXPECT_EQ(names, (std::vector<std::string>{"Flour", "Milk", "Salt", "sugar", "Water"}));
  EXPECT_EQ(ingredients[0].units, (std::vector<std::string>{"g", "kg"}));
  EXPECT_EQ(ingredients[3].unit, "pcs");
  EXPECT_EQ(waste_ingredients(env(), "SUG").value().at(0).id, "sugar");
  test::sign_out(*core);
  EXPECT_FALSE(waste_ingredients(env(), ""));

  // Runs after the sign-out on purpose or not, it needs no session: the labels depend on the
  // locale passed in, and their order is that of kReasonCodes.
  auto reasons = waste_reasons("ar");
  ASSERT_EQ(reasons.size(), 6u);
  EXPECT_EQ(reasons[0], (WasteReasonView{"expired", "منتهي الصلاحية"}));
  EXPECT_EQ(reasons[3], (WasteReasonView{"overproduction", "إنتاج زايد"}));
  EXPECT_EQ(waste_reasons("en")[5], (WasteReasonView{"other", "Other"}));
}

// The list is kept per menu and its folded names across menus: after a catalog change that renames
// an item, the item is listed, sorted and searched by its new name, and a name folding to another's
// keeps menu order.
TEST_F(WasteTest, ListsFollowACatalogChange) {
  // Goes through the overload that loads the menu from the slot, so a stale menu or a stale index
  // would show up here. Id and name are joined so that one comparison covers order, identity and
  // name.
  auto listed = [&](std::string_view search) {
    const std::vector<WasteItemView> items = waste_items(env(), search).value();
    std::vector<std::string> out;
    for (const auto& i : items) out.push_back(i.id + " " + i.name);
    return out;
  };
  const std::string latte = std::string(kLatte) + " Latte";
  const std::string scone = std::string(kScone) + " scone";
  ASSERT_EQ(listed(""), (std::vector<std::string>{latte, scone}));
  fold_item_names(load_menu_items(*core).value());  // as the thread that made the menu does

  std::string renamed = kMenu;
  // The 7 is the length of the searched text with its quotes, not of the replacement. The search
  // is case-sensitive, so the later one for "SCONE" finds the renamed latte and not the item named
  // "scone".
  renamed.replace(renamed.find("\"Latte\""), 7, "\"SCONE\"");
  ASSERT_TRUE(core->store().kv_set("catalog:menu_items", renamed));
  // Has the next search load a menu from the new text. Indexes are found by the identity of the
  // menu object, so the new menu gets an index of its own while its unchanged names can reuse
  // their folds.
  menu::invalidate_catalog_view(core->menu());
  const std::string renamed_latte = std::string(kLatte) + " SCONE";
  EXPECT_EQ(listed(""), (std::vector<std::string>{renamed_latte, scone}));  // equal folds: menu order
  EXPECT_EQ(listed("scon"), (std::vector<std::string>{renamed_latte, scone}));
  EXPECT_TRUE(listed("latte").empty());

  renamed.replace(renamed.find("\"SCONE\""), 7, "\"Tea\"");
  ASSERT_TRUE(core->store().kv_set("catalog:menu_items", renamed));
  menu::invalidate_catalog_view(core->menu());
  // "scone" sorts before "tea", so the renamed item moves from first to last place although its
  // position in the catalog is unchanged.
  EXPECT_EQ(listed(""), (std::vector<std::string>{scone, std::string(kLatte) + " Tea"}));
  EXPECT_EQ(listed("TE"), (std::vector<std::string>{std::string(kLatte) + " Tea"}));
}

TEST(WasteKillTest, KilledInsideOrRightAfterARecordLeavesTheItemWholeOrAbsent) {
  testing::TempDir dir;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  std::shared_ptr<Core> core;
  // Opens the same file every time, so each core sees what the one before it left behind. The
  // session is signed in again on each opening.
  const auto open = [&] {
    core = test::make_test_core(clock, sleeper, {.db_path = dir.file("w.db")}).value();
    test::sign_in(*core, test::cashier_session(waste_grants(1000)));
  };
  open();
  {
    // The inner block ends the lock's life before the core that owns the store is released.
    auto locked = core->store().store_lock();
    ASSERT_TRUE(locked.conn().execute(
        "INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES ('ingredient', 'salt', ?1, 1, ?2)",
        kApprovalBranch, R"({"id":"salt","name":"Salt","cost_per_unit":3})"));
  }
  // Released before the child runs, so that the child opens the file for itself rather than
  // sharing this core's connection.
  test::release_core(core);
  const auto count = [&] {
    return core->store().store_lock().conn().query_one<std::int64_t>("SELECT count(*) FROM outbox").value();
  };
  // Worth 2 x 3 = 6, within the limit, so no approval or staff rows are needed and the record
  // makes its one queue item.
  const WasteInput salt{"ingredient", "salt", {}, 2, "pcs", "damaged", {}};
  // The order matters: the kill inside the transaction comes first and must leave no row, so the
  // second pass starts from an empty outbox and can expect exactly 1.
  for (const bool inside : {true, false}) {
    SCOPED_TRACE(inside);
    ASSERT_TRUE(test::run_child_and_kill(
        [&] {
          open();
          return core->store().store_lock().conn().raw();
        },
        "outbox", inside, [&] { return record_waste(*core, salt, std::nullopt).has_value(); }));
    core.reset();
    open();
    EXPECT_EQ(count(), inside ? 0 : 1);
    if (!inside) {
      const auto payload = json::parse(store::outbox_list_open(core->store()).value().at(0).payload).value();
      EXPECT_EQ(json::to_string(*payload.find("request")->find("quantity")), "2.0");
    }
    test::release_core(core);
  }
}

TEST(WasteFaultTest, AStoreFailureAtAnyAcquisitionLeavesTheEntryAndItsApprovalWholeOrAbsent) {
  testing::TempDir dir;
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  // The value has to be over 1000, since only then does recording write two things that must stay
  // together: the queue item and the mark that the approval is spent.
  const WasteInput salt{"ingredient", "salt", {}, 400, "pcs", "damaged", {}};  // 1200 over the limit
  // Each round moves the fault to a later store acquisition, until it lies beyond those the record
  // makes and the call succeeds.
  for (std::uint32_t countdown = 0;; ++countdown) {
    SCOPED_TRACE(countdown);
    // A new file per round, so the counts below start from zero and nothing from an earlier round
    // can hide a partial write.
    const std::string file = dir.file("f" + std::to_string(countdown) + ".db");
    auto core = test::make_test_core(clock, sleeper, {.db_path = file}).value();
    test::store_approval_staff(core->store(), kApprovalBranch,
                               {{std::string(kManagerId), "Mona", "4321", R"("capabilities":["inventory.waste.record"])"}});
    {
      auto locked = core->store().store_lock();
      ASSERT_TRUE(locked.conn().execute(
          "INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES ('ingredient', 'salt', ?1, 1, ?2)",
          kApprovalBranch, R"({"id":"salt","name":"Salt","cost_per_unit":3})"));
    }
    test::sign_in(*core, test::cashier_session(waste_grants(1000)));
    // Issued before the fault is armed, so that the countdown counts only acquisitions made while
    // recording.
    const api::ApprovalView approval = approve_waste(waste_env(*core), "4321", salt).value();
    core->store().arm_fault(store::StoreFaultMode::interrupt, countdown);
    const bool recorded = record_waste(*core, salt, approval).has_value();
    test::release_core(core);

    // Reopened from the file so that the counts show what was committed, read through a store with
    // no fault armed.
    core = test::make_test_core(clock, sleeper, {.db_path = file}).value();
    auto locked = core->store().store_lock();
    const auto items = locked.conn().query_one<std::int64_t>("SELECT count(*) FROM outbox").value();
    const auto spent = locked.conn()
                           .query_one<std::int64_t>("SELECT count(*) FROM kv WHERE k=?1",
                                                    "approval_used:" + approval.id)
                           .value();
    EXPECT_EQ(items, recorded ? 1 : 0);
    // Tied to the item count and not just to `recorded`: a spent approval without an entry, or an
    // entry whose approval could be used again, both fail here.
    EXPECT_EQ(spent, items);
    // The first success ends the search, after the checks above have also run for it; the bound of
    // 40 keeps the loop finite if no round succeeds.
    if (recorded || countdown > 40) break;
  }
}

}  // namespace
}  // namespace velto::waste
