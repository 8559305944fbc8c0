/*
 * Drives ItemConfig against a scripted core whose answers can be set, made to fail, or held back
 * and released in a chosen order. The tests open a sheet on the latte, change choices through the
 * public calls, settle, and then compare the state or the calls the core received. They cover
 * which late answers are kept, the rules of single and quantity groups, what a commit sends and
 * when its flag clears, and how often the core is asked for recipe, last configuration and meal
 * offer. The fixture owns the inputs object that the opened config points to.
 */
#include "order/item_config.h"

#include "core_bridge/gen/api_functions.h"
#include "order/item_args_config.h"
#include "order/order_test_support.h"

namespace velto::ui::order {
namespace {

using namespace testing;  // NOLINT
using core_bridge::CoreEnums::ModifierGroupKind;


// The id doubles as the name, so a toast that quotes the group's label reads "extras".
core_bridge::ModifierGroupView cfg_group(const QString& id, const QStringList& options, std::optional<int> max,
                                        std::optional<QString> type = {}, bool required = false) {
  core_bridge::ModifierGroupView g;
  g.id = id;
  g.name = id;
  g.kind = ModifierGroupKind::Addon;
  g.addon_type = type;
  g.is_required = required;
  g.max_selections = max;
  for (const auto& o : options) g.options.append({o, o, 100});
  return g;
}

// A latte: a required cup group, a milk group, extras of up to 2 options, a blend of up to 2 that
// lists a milk (so it takes one choice) and an optional sweetener.
ItemInputs latte() {
  ItemInputs in;
  in.item.id = QStringLiteral("latte");
  in.item.name = QStringLiteral("Latte");
  in.item.base_price_minor = 4000;
  // small, big, sugar and honey are left out of the add-ons, so they belong to no family; soy and
  // decaf are in, which is what makes the blend group single despite its maximum of 2.
  in.addons = {{"oat", "Oat", "milk_type", 700}, {"soy", "Soy", "milk_type", 600}, {"shot", "Shot", "extra", 500},
               {"cream", "Cream", "extra", 300}, {"syrup", "Syrup", "extra", 200}, {"decaf", "Decaf", "coffee_type", 0}};
  in.groups = {cfg_group("cup", {"small", "big"}, 1, {}, true), cfg_group("milk", {"oat", "soy"}, 1, "milk_type"),
               cfg_group("extras", {"shot", "cream", "syrup"}, 2, "extra"), cfg_group("blend", {"soy", "decaf"}, 2),
               cfg_group("sweet", {"sugar", "honey"}, 1)};
  return in;
}

// The quantity serves as the mark of an answer: a test tells from `price->qty` which preview was
// kept.
core_bridge::LinePreviewView preview_of(qint64 qty) {
  core_bridge::LinePreviewView p;
  p.qty = qty;
  p.unit_price_minor = 4000;
  p.line_total_minor = 4000 * qty;
  return p;
}

// Writes the choices as "shotx3", in the order they would be sent: single groups first, then
// quantity groups.
QStringList chosen_of(const ConfigState& s) {
  QStringList out;
  for (const auto& a : selected_addons(s)) out.append(a.addon_item_id + "x" + QString::number(a.qty));
  return out;
}

class ItemConfigTest : public OrderTest {
 protected:
  std::unique_ptr<ItemConfig> open(ItemInputs in) {
    // The config only points to its args, so the fixture keeps them alive. Opening again destroys
    // the earlier ones, after which an older config must not be asked for its inputs.
    args = std::make_unique<ItemArgsConfig>(std::move(in));
    return std::make_unique<ItemConfig>(args.get(), order.get());
  }
  AddonGroup shown(const ItemConfig& config, const QString& key) const { return *config.group(key); }
  std::unique_ptr<ItemArgsConfig> args;
};

// Runs twice: answers released oldest first, then in reverse on the other round, with the quantity
// 4 expected both times.
TEST_F(ItemConfigTest, OnlyTheNewestPreviewIsShownWhicheverOrderTheAnswersCome) {
  for (bool newest_last : {false, true}) {
    auto config = open(latte());
    scripted.late(core_bridge::fn::preview_configured_line);
    config->setQty(2);
    settle();
    EXPECT_TRUE(pending_of(core_bridge::fn::preview_configured_line).isEmpty()) << "no price before the sheet starts pricing";
    config->startPricing();
    config->setQty(3);
    config->setQty(4);
    settle();
    const QList<int> calls = pending_of(core_bridge::fn::preview_configured_line);
    // startPricing asks with the quantity 2 set earlier, then 3 and 4 ask once each.
    ASSERT_EQ(calls.size(), 3);
    QList<int> order_of_release = newest_last ? QList<int>{calls[0], calls[1], calls[2]}
                                              : QList<int>{calls[2], calls[1], calls[0]};
    for (int call : order_of_release) {
      // The answer echoes the quantity the call was made with, so a stale one would show as 2 or
      // 3.
      const qint64 qty = scripted.log()[call].arg(QStringLiteral("qty")).toLongLong();
      scripted.release(call, ok(preview_of(qty)));
      settle();
    }
    ASSERT_TRUE(config->state().price.has_value());
    EXPECT_EQ(config->state().price->qty, 4);
    // Stops holding answers back, so the next round starts from the same script.
    scripted.late(core_bridge::fn::preview_configured_line, false);
  }
}

TEST_F(ItemConfigTest, AFailedPreviewKeepsTheLastPriceAndAClosedSheetTakesNoAnswer) {
  auto config = open(latte());
  scripted.answer(core_bridge::fn::preview_configured_line, preview_of(1));
  config->startPricing();
  settle();
  ASSERT_TRUE(config->state().price);
  // The failed request must leave the preview of quantity 1 in place and raise no toast.
  scripted.fail(core_bridge::fn::preview_configured_line, core_bridge::VeltoError::validation(QStringLiteral("item"), QStringLiteral("gone")));
  config->setQty(2);
  settle();
  EXPECT_EQ(config->state().price->qty, 1);
  EXPECT_TRUE(toasts().isEmpty());

  // An answer still on its way when the sheet closes is dropped; the same answer before is kept.
  for (bool close_first : {true, false}) {
    scripted.answer(core_bridge::fn::preview_configured_line, preview_of(7));
    scripted.late(core_bridge::fn::preview_configured_line);
    config->setQty(7);
    settle();
    if (close_first) config->close();
    scripted.release(pending_of(core_bridge::fn::preview_configured_line).front());
    settle();
    // The closed sheet still holds the preview of quantity 1, although the answer for 7 was
    // released.
    EXPECT_EQ(config->state().price->qty, close_first ? 1 : 7);
    scripted.late(core_bridge::fn::preview_configured_line, false);
    if (close_first) config = open(latte()), config->startPricing(), settle();
  }
}

// Both ends of the range are tried from outside, 0 and -3 giving 1 and 150 giving 99, and 42 shows
// that a value inside is left alone.
TEST_F(ItemConfigTest, QuantityStaysWithinOneToNinetyNine) {
  auto config = open(latte());
  for (auto [in, out] : {std::pair{0, 1}, {150, 99}, {-3, 1}, {42, 42}}) {
    config->setQty(in);
    EXPECT_EQ(config->qty(), out) << in;
  }
}

// Neither sweet nor milk is required; what differs is that honey has no family and clears, while
// oat is a milk_type and stays.
TEST_F(ItemConfigTest, SingleGroups) {
  auto config = open(latte());
  // A required group keeps its choice when tapped again; an optional one clears.
  config->toggleSingle("cup", "small");
  config->toggleSingle("cup", "small");
  config->toggleSingle("sweet", "honey");
  EXPECT_EQ(chosen_of(config->state()), (QStringList{"smallx1", "honeyx1"}));
  config->toggleSingle("sweet", "honey");
  EXPECT_EQ(chosen_of(config->state()), QStringList{"smallx1"});
  // A chosen milk stays even in an optional group.
  config->toggleSingle("milk", "oat");
  config->toggleSingle("milk", "oat");
  EXPECT_EQ(chosen_of(config->state()), (QStringList{"smallx1", "oatx1"}));
}

TEST_F(ItemConfigTest, AMilkInOneGroupClearsMilkElsewhere) {
  // The blend lists a milk, so it takes one choice; both orders of the two groups.
  for (bool milk_first : {true, false}) {
    auto config = open(latte());
    config->toggleSingle("cup", "big");
    if (milk_first) config->toggleSingle("milk", "oat");
    config->toggleSingle("blend", "soy");
    if (!milk_first) config->toggleSingle("milk", "oat");
    // Whichever of the two is tapped last wins: soy after oat leaves soy, oat after soy leaves
    // oat. The cup has no family and is untouched.
    EXPECT_EQ(chosen_of(config->state()), (QStringList{"bigx1", milk_first ? "soyx1" : "oatx1"})) << milk_first;
  }
  // A quantity group (as a combo's slot card builds one) that loses its last option leaves the map.
  auto config = open(latte());
  // Built by hand with soy among its options and no maximum, so a milk can sit in a quantity
  // group.
  const AddonGroup extras{"extras", "Extras", {{"soy", "Soy", "milk_type", 600}, {"shot", "Shot", "extra", 500}}, true, {}, false, 0};
  config->toggle_multi(extras, "soy");
  config->toggle_multi(extras, "shot");
  // Takes soy out of the hand-built group but leaves shot, which has no family.
  config->toggleSingle("milk", "oat");
  EXPECT_EQ(chosen_of(config->state()), (QStringList{"oatx1", "shotx1"}));
  // Removing shot empties the group, and the next tap puts soy back alone, so choosing a milk
  // elsewhere then removes its last option.
  config->toggle_multi(extras, "shot");
  config->toggle_multi(extras, "soy");
  config->toggleSingle("milk", "soy");
  EXPECT_FALSE(config->state().multi.contains("extras"));
  EXPECT_EQ(chosen_of(config->state()), QStringList{"soyx1"});
}

TEST_F(ItemConfigTest, QuantityGroupsStopAtTheirMaximumOfDistinctOptions) {
  auto config = open(latte());
  config->toggleMulti("extras", "shot");
  config->toggleMulti("extras", "cream");
  config->toggleMulti("extras", "syrup");
  EXPECT_EQ(chosen_of(config->state()), (QStringList{"shotx1", "creamx1"}));
  // The texts come back as their keys here, so there is no {count} in them to fill in.
  EXPECT_EQ(toasts(), QStringList{"extras: order.max_reached · order.at_most"});
  // Raising shot to 3 is accepted although the group already holds its 2 distinct options.
  config->incMulti("extras", "shot");
  config->incMulti("extras", "shot");
  EXPECT_EQ(chosen_of(config->state()), (QStringList{"shotx3", "creamx1"}));
  // Taking cream off makes room, so syrup, refused before, now goes in.
  config->toggleMulti("extras", "cream");
  config->toggleMulti("extras", "syrup");
  config->decMulti("extras", "shot");
  EXPECT_EQ(chosen_of(config->state()), (QStringList{"shotx2", "syrupx1"}));
  // Syrup stands at 1, so lowering it removes it.
  config->decMulti("extras", "syrup");
  config->decMulti("extras", "cream");  // absent: nothing
  EXPECT_EQ(chosen_of(config->state()), (QStringList{"shotx2"}));
}

TEST_F(ItemConfigTest, CommitSendsSinglesFirstAndReplacesAnEditedLineByKey) {
  CartNotifier* cart = loaded_cart(std::nullopt, {});
  (void)cart;
  auto config = open(latte());
  // The quantity group is filled first on purpose, to show that sending puts the single choices
  // ahead of it.
  config->toggleMulti("extras", "shot");
  config->toggleSingle("milk", "soy");
  config->toggleSingle("cup", "big");
  scripted.answer(fn::cart_change, view_of({}));
  scripted.late(fn::cart_change);
  std::optional<bool> first, second;
  config->commit(QStringLiteral("hot"), false, [&](bool ok) { first = ok; });
  config->commit(std::nullopt, false, [&](bool ok) { second = ok; });
  // Checked before settle(): the refusal comes within the call, not with the core's answer.
  EXPECT_EQ(second, false) << "a commit while one is in flight";
  EXPECT_TRUE(config->committing());
  settle();
  scripted.release(pending_of(fn::cart_change).front());
  settle();
  EXPECT_EQ(first, true);
  EXPECT_TRUE(config->committing()) << "a plain success keeps the flag: the sheet closes";
  const QVariantMap call = scripted.last(fn::cart_change).arg(QStringLiteral("change")).toMap();
  QStringList sent;
  for (const auto& a : call.value(QStringLiteral("addons")).toList()) {
    sent.append(a.toMap().value("addon_item_id").toString() + "x" + a.toMap().value("qty").toString());
  }
  // Soy precedes big because the milk was chosen before the cup; shot comes last although it was
  // tapped first.
  EXPECT_EQ(sent, (QStringList{"soyx1", "bigx1", "shotx1"}));
  EXPECT_EQ(call.value(QStringLiteral("notes")).toString(), QStringLiteral("hot"));
  scripted.late(fn::cart_change, false);

  // An edited line: replaced by its key; with stay the flag clears after success.
  ItemInputs in = latte();
  core_bridge::CartLineView line = line_of(QStringLiteral("L9"), QStringLiteral("latte"), 2);
  line.addons = {{"oat", "Oat", 1, 700}};
  in.line = line;
  auto edit = open(in);
  // The quantity comes from the edited line, not from the default of 1.
  EXPECT_EQ(edit->qty(), 2);
  // No callback is given: commit must work without one.
  edit->commit(std::nullopt, true);
  settle();
  const QVariantMap replaced = scripted.last(fn::cart_change).arg(QStringLiteral("change")).toMap();
  EXPECT_EQ(replaced.value(QStringLiteral("kind")).toInt(),
            static_cast<int>(core_bridge::CoreEnums::CartChangeKind::ReplaceConfigured));
  EXPECT_EQ(replaced.value(QStringLiteral("line_key")).toString(), QStringLiteral("L9"));
  EXPECT_FALSE(edit->committing());

  // A refusal clears the flag and keeps every choice.
  scripted.fail(fn::cart_change, core_bridge::VeltoError::validation(QStringLiteral("item"), QStringLiteral("no")));
  std::optional<bool> refused;
  edit->commit(std::nullopt, false, [&](bool ok) { refused = ok; });
  settle();
  EXPECT_EQ(refused, false);
  EXPECT_FALSE(edit->committing());
  // The oat milk came from the edited line's add-ons and is still chosen after the refusal.
  EXPECT_EQ(chosen_of(edit->state()), QStringList{"oatx1"});
}

TEST_F(ItemConfigTest, RecipeOnlyWhileShownAndLastConfigurationReadOnce) {
  auto config = open(latte());
  scripted.answer(core_bridge::fn::compute_recipe, QList<core_bridge::ComputedRecipeLineView>{{"Milk", "ml", 200, "base", true}});
  config->toggleMulti("extras", "shot");
  settle();
  // The recipe is not shown yet, so adding shot must not have fetched any lines.
  EXPECT_TRUE(config->state().recipe_lines.isEmpty());
  config->toggleRecipe();
  settle();
  EXPECT_EQ(config->state().recipe_lines.size(), 1);

  core_bridge::LastItemConfig last;
  last.size_label = QStringLiteral("L");
  last.addons = {{"cream", 2}, {"soy", 1}};
  last.label = QStringLiteral("L · Soy");
  scripted.answer(core_bridge::fn::last_item_config, std::optional<core_bridge::LastItemConfig>(last));
  const int from = next_index();
  config->setQty(3);
  config->applyLast();
  config->applyLast();
  // Two applies lead to one read; the second uses the stored configuration.
  EXPECT_EQ(calls_since(from, {159}).size(), 1);
  EXPECT_EQ(config->state().size, QStringLiteral("L"));
  // Applying the last configuration replaces size, add-ons and optionals but leaves the quantity
  // set before.
  EXPECT_EQ(config->qty(), 3);
  // Soy is listed by both milk and blend and goes to milk, the first of them; cream keeps its
  // quantity of 2 in extras.
  EXPECT_EQ(chosen_of(config->state()), (QStringList{"soyx1", "creamx2"}));

  // The meal offer is asked again only when the choices changed.
  scripted.answer(core_bridge::fn::meal_offer_for, std::optional<core_bridge::MealOffer>{});
  const int meal_from = next_index();
  config->meal_offer();
  config->meal_offer();
  config->setQty(4);
  config->meal_offer();
  config->toggleMulti("extras", "shot");
  config->meal_offer();
  // The first call asks, and so does the one after shot is added; the repeat and the change to
  // quantity 4 reuse the answer, even though it was "no offer".
  EXPECT_EQ(calls_since(meal_from, {194}).size(), 2);
}

}  // namespace
}  // namespace velto::ui::order
