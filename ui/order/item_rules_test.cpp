/*
 * Pins down the item sheet's rules with small hand-built records and compares the results with
 * expected values. Short builder functions fill just the fields a rule looks at, a look-up that
 * wraps known keys in angle brackets plays the catalog, and the ordered choice maps are flattened
 * to strings, so one list comparison checks content and order together. Most tests walk a table of
 * cases and print the case on failure. The step animation test works on real files in a temporary
 * folder, while the last test drives one object through a sequence of updates in which each step
 * builds on the one before.
 */
#include "order/item_rules.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace velto::ui::order {
namespace {

using core_bridge::CoreEnums::ModifierGroupKind;

// Without a name the id doubles as the name, so tests that care only about identity can leave it
// out. The record is filled by position: id, name, type, price.
core_bridge::ItemAddonView addon(const QString& id, const QString& type, qint64 price = 0, const QString& name = {}) {
  return {id, name.isEmpty() ? id : name, type, price};
}

// Builds a group of kind Addon; a test that needs another kind sets it afterwards. Name and id are
// equal, and an omitted maximum stays unset, which is a different case from a maximum of 1.
core_bridge::ModifierGroupView group_of(const QString& id, const QStringList& options, std::optional<int> max = {},
                                        std::optional<QString> type = {}, bool required = false, int min = 0) {
  core_bridge::ModifierGroupView g;
  g.id = id;
  g.name = id;
  g.kind = ModifierGroupKind::Addon;
  g.addon_type = type;
  g.is_required = required;
  g.min_selections = min;
  g.max_selections = max;
  for (const auto& o : options) g.options.append({o, o, 100});
  return g;
}

// An omitted maximum stays unset rather than zero, so the rule that reads an unset slot maximum as
// 2 can be exercised.
core_bridge::AddonSlotView slot_of(const QString& id, const QString& type, std::optional<int> max = {},
                                   bool required = false) {
  core_bridge::AddonSlotView s;
  s.id = id;
  s.addon_type = type;
  s.max_selections = max;
  s.is_required = required;
  return s;
}

core_bridge::ItemSizeView size_of(const QString& label, bool active = true) { return {label, label, 0, active}; }

// An unknown key comes back unchanged, which is how a rule can tell that a text is missing.
// "order.addon_syrup" returns in brackets, while the sweetener type has no entry here and its
// group is expected under the "order.addon_other" label.
QString text_of(const QString& key) {
  // A catalog that knows the three family labels and "order.addon_syrup" only.
  static const QStringList known{"order.addon_milk_type", "order.addon_coffee_type", "order.addon_extra",
                                 "order.addon_other", "order.addon_syrup"};
  return known.contains(key) ? QStringLiteral("<") + key + QStringLiteral(">") : key;
}

// Entries come out in insertion order, so comparing the result also checks the order in which
// groups were filled.
QStringList pairs(const Singles& s) {
  QStringList out;
  for (const auto& [k, v] : s.entries()) out.append(k + "=" + v);
  return out;
}
// Gives one string per chosen option, such as "toppings=sprinklesx3". A group key with no options
// adds nothing and so looks the same as an absent key.
QStringList pairs(const Multis& m) {
  QStringList out;
  for (const auto& [k, options] : m.entries()) {
    for (const auto& [id, qty] : options.entries()) out.append(k + "=" + id + "x" + QString::number(qty));
  }
  return out;
}

// Each table row isolates one reason for a single choice: the exact maximum, the group's own type,
// or a milk among the item's add-ons. The group holding "shot" and "oat" is single despite its
// maximum of 3, because "oat" is listed in the item as a milk.
TEST(ItemRules, CoreGroupIsSingle) {
  const QList<core_bridge::ItemAddonView> addons{addon("oat", "milk_type"), addon("shot", "extra")};
  struct Case {
    core_bridge::ModifierGroupView group;
    bool single;
  } cases[] = {
      {group_of("g", {"a", "b"}, 1), true},
      {group_of("g", {"a", "b"}, 2), false},
      {group_of("g", {"a", "b"}), false},
      {group_of("g", {"a"}, 3, "coffee_type"), true},
      {group_of("g", {"shot", "oat"}, 3), true},  // a milk among the item's add-ons
      {group_of("g", {"shot"}, 3, "extra"), false},
  };
  // A failure prints the group's maximum, with -1 standing for an unset one.
  for (const auto& c : cases) EXPECT_EQ(core_group_is_single(c.group, addons), c.single) << c.group.max_selections.value_or(-1);
  // An item none of whose add-ons is a milk or a coffee.
  EXPECT_FALSE(core_group_is_single(group_of("g", {"shot", "syrup"}, 3), {addon("shot", "extra"), addon("syrup", "extra")}));
  // A maximum of 1 is enough by itself: neither option is a milk or coffee here, and "syrup" is
  // not even among the item's add-ons.
  EXPECT_TRUE(core_group_is_single(group_of("g", {"shot", "syrup"}, 1), {addon("shot", "extra")}));
}

// "cup" and "sprinkles" appear only in core groups, not among the item's add-ons, so those two
// cases can succeed only through the group look-up. The other known ids are in no core group and
// fall through to a slot or to a key made from their type.
TEST(ItemRules, PlaceAddonFindsItsGroup) {
  ItemInputs in;
  in.addons = {addon("oat", "milk_type"), addon("shot", "extra"), addon("vanilla", "syrup"), addon("caramel", "syrup"),
               addon("decaf", "coffee_type")};
  in.item.addon_slots = {slot_of("syrups", "syrup", 1)};
  in.groups = {group_of("sizes", {"cup"}, 1), group_of("toppings", {"sprinkles"}, 4)};
  struct Case {
    QString id;
    qint64 qty;
    QStringList single, multi;
  } cases[] = {
      {"cup", 3, {"sizes=cup"}, {}},                       // a one-choice core group: the quantity is not kept
      {"sprinkles", 3, {}, {"toppings=sprinklesx3"}},      // a quantity core group
      {"oat", 2, {"type:milk_type=oat"}, {}},              // a family without a slot
      {"shot", 2, {}, {"type:extra=shotx2"}},              // no slot: a quantity group
      {"vanilla", 2, {"syrups=vanilla"}, {}},              // a slot of maximum 1
      {"gone", 1, {}, {}},                                 // unknown: dropped
  };
  // The maps are new for each case, so an id placed earlier cannot show up in a later result.
  for (const auto& c : cases) {
    Singles single;
    Multis multi;
    place_addon(in, c.id, c.qty, single, multi);
    EXPECT_EQ(pairs(single), c.single) << c.id.toStdString();
    EXPECT_EQ(pairs(multi), c.multi) << c.id.toStdString();
  }
  // A slot without a maximum takes two.
  in.item.addon_slots = {slot_of("syrups", "syrup")};
  // Both syrups go into the same slot and both must remain. Had the slot counted as a single
  // choice, setting its key again would have replaced vanilla with caramel.
  Singles single;
  Multis multi;
  place_addon(in, "vanilla", 1, single, multi);
  place_addon(in, "caramel", 2, single, multi);
  EXPECT_EQ(pairs(multi), (QStringList{"syrups=vanillax1", "syrups=caramelx2"}));
}

// Every case starts from the same latte and changes only what its name mentions. The item's
// default milk is "oat", so "oat" in a result means the default was applied, and its absence means
// a rule held it back.
TEST(ItemRules, Seeding) {
  auto milk_item = [] {
    ItemInputs in;
    in.item.id = "latte";
    in.item.sizes = {size_of("S"), size_of("L")};
    in.item.default_milk_addon_id = QStringLiteral("oat");
    in.addons = {addon("oat", "milk_type"), addon("soy", "milk_type"), addon("shot", "extra")};
    return in;
  };
  struct Case {
    const char* name;
    std::function<void(ItemInputs&)> edit;
    std::optional<QString> size;
    QStringList single, multi;
    qint64 qty;
  };
  // The group's default, "whole", differs from the item's default milk on purpose: the result then
  // shows which of the two won. The optional group expects "milk=oat", so the item's default
  // replaces the group's.
  auto milk_group = [](bool required, int min) {
    auto g = group_of("milk", {"oat", "soy", "whole"}, 1, "milk_type", required, min);
    g.default_option_id = QStringLiteral("whole");
    return g;
  };
  const QList<Case> cases{
      {"two active sizes: none chosen; no groups, no slot: milk under its type", [](ItemInputs&) {}, std::nullopt,
       {"type:milk_type=oat"}, {}, 1},
      {"one active size: its label", [](ItemInputs& in) { in.item.sizes = {size_of("S", false), size_of("M")}; }, "M", {"type:milk_type=oat"}, {}, 1},
      {"no active size: the first", [](ItemInputs& in) { in.item.sizes = {size_of("S", false), size_of("M", false)}; }, "S", {"type:milk_type=oat"}, {}, 1},
      {"an optional milk group: the default milk over the group's default",
       [&](ItemInputs& in) { in.groups = {milk_group(false, 0)}; }, std::nullopt, {"milk=oat"}, {}, 1},
      {"a required milk group: nothing", [&](ItemInputs& in) { in.groups = {milk_group(true, 0)}; }, std::nullopt, {}, {}, 1},
      {"a milk group of minimum 1: nothing", [&](ItemInputs& in) { in.groups = {milk_group(false, 1)}; }, std::nullopt, {}, {}, 1},
      {"groups without a milk group: no milk",
       [](ItemInputs& in) { in.groups = {group_of("top", {"a"}, 2)}; }, std::nullopt, {}, {}, 1},
      {"a required milk slot: nothing",
       [](ItemInputs& in) { in.item.addon_slots = {slot_of("m", "milk_type", 1, true)}; }, std::nullopt, {}, {}, 1},
      {"an optional milk slot: under the slot",
       [](ItemInputs& in) { in.item.addon_slots = {slot_of("m", "milk_type", 1)}; }, std::nullopt, {"m=oat"}, {}, 1},
      {"an edited line: its own add-ons, no defaults, quantity at least 1",
       [](ItemInputs& in) {
         // The quantity of 0 is raised to 1. "shot" keeps its own quantity of 2 under its type,
         // and "gone" is dropped because neither a group nor the item knows it. No milk is added,
         // although the item has a default one: the line's own add-ons stand as they are.
         core_bridge::CartLineView line;
         line.key = "L1";
         line.qty = 0;
         line.addons = {{"shot", "shot", 2, 0}, {"gone", "gone", 1, 0}};
         in.line = line;
       },
       "S", {}, {"type:extra=shotx2"}, 1},
      {"a pick with add-ons: exactly those, quantity 1",
       [](ItemInputs& in) {
         // The pick's quantity of 3 does not reach the sheet, which opens at 1. "soy" stands
         // alone, since a pick that brings add-ons takes no default milk.
         core_bridge::ComboPickInput pick;
         pick.size_label = QStringLiteral("L");
         pick.addons = {{"soy", 1}};
         pick.quantity = 3;
         in.pick = pick;
       },
       "L", {"type:milk_type=soy"}, {}, 1},
      {"a pick without add-ons: its size and the defaults",
       [](ItemInputs& in) {
         // With no size label in the pick, the first size "S" is chosen, whereas a new line with
         // the same two active sizes opens with none. An empty add-on list counts as nothing
         // picked yet, so the default milk is seeded.
         core_bridge::ComboPickInput pick;
         in.pick = pick;
       },
       "S", {"type:milk_type=oat"}, {}, 1},
  };
  for (const auto& c : cases) {
    ItemInputs in = milk_item();
    c.edit(in);
    const ConfigState s = seed(in);
    EXPECT_EQ(s.size, c.size) << c.name;
    EXPECT_EQ(pairs(s.single), c.single) << c.name;
    EXPECT_EQ(pairs(s.multi), c.multi) << c.name;
    EXPECT_EQ(s.qty, c.qty) << c.name;
    // Seeding leaves the price empty, whichever way the sheet opens.
    EXPECT_FALSE(s.price.has_value()) << c.name;
  }
}

// The quantity group is filled before the single ones, so the expected order cannot come from the
// order of the calls. Single choices carry no quantity of their own and are sent as 1.
TEST(ItemRules, SelectedAddonsSinglesFirstThenQuantitiesInInsertionOrder) {
  ConfigState s;
  Quantities extras;
  extras.set("shot", 2);
  extras.set("cream", 1);
  s.multi.set("type:extra", extras);
  s.single.set("size", "cup");
  s.single.set("milk", "oat");
  QStringList got;
  for (const auto& a : selected_addons(s)) got.append(a.addon_item_id + "x" + QString::number(a.qty));
  EXPECT_EQ(got, (QStringList{"cupx1", "oatx1", "shotx2", "creamx1"}));
}

// The add-ons are listed in a mixed order, with the extra first, so the expected family order must
// come from the rule and not from the item.
TEST(ItemRules, GroupBuildingAndOrder) {
  ItemInputs in;
  in.addons = {addon("shot", "extra"), addon("oat", "milk_type"), addon("vanilla", "syrup"), addon("ice", "zz_other"),
               addon("decaf", "coffee_type"), addon("honey", "sweetener")};
  in.item.addon_slots = {slot_of("syrups", "syrup", 3)};
  // A trailing "*" marks a group that takes quantities, so key, label and kind are compared in one
  // string.
  auto keys = [](const QList<AddonGroup>& groups) {
    QStringList out;
    for (const auto& g : groups) out.append(g.key + ":" + g.label + (g.multi ? "*" : ""));
    return out;
  };
  // Slots, then milk, coffee, extra; the other types only with show-all, sorted.
  EXPECT_EQ(keys(build_groups(in, false, text_of)),
            (QStringList{"syrups:<order.addon_syrup>*", "type:milk_type:<order.addon_milk_type>",
                         "type:coffee_type:<order.addon_coffee_type>", "type:extra:<order.addon_extra>*"}));
  // The first four groups are the ones already checked above; only what show-all adds behind them
  // is compared.
  EXPECT_EQ(keys(build_groups(in, true, text_of)).mid(4),
            (QStringList{"type:sweetener:<order.addon_other>*", "type:zz_other:<order.addon_other>*"}));
  // Allowed ids filter the types without a slot, never a slot's.
  in.item.allowed_addon_ids = {"shot"};
  // "vanilla" is not an allowed id, yet its slot stays with its group. Milk and coffee vanish
  // because none of their options is allowed.
  EXPECT_EQ(keys(build_groups(in, false, text_of)),
            (QStringList{"syrups:<order.addon_syrup>*", "type:extra:<order.addon_extra>*"}));
  EXPECT_TRUE(show_all_offered(in));

  // Core groups win while show-all is off; kind optional and empty groups are not shown.
  auto milk = group_of("g-milk", {"oat"}, 1, "milk_type");
  // A group named after its raw type gets the catalog's label for that type, while a proper name
  // such as "Extra shots" is shown as written.
  milk.name = "milk_type";
  auto named = group_of("g-named", {"shot"}, 2, "extra");
  named.name = "Extra shots";
  auto optional = group_of("g-opt", {"x"});
  optional.kind = ModifierGroupKind::Optional;
  // The required group is put last so that the sheet's ordering has to move it to the front.
  // Building alone keeps the core's order, as the first comparison expects.
  in.groups = {named, group_of("g-empty", {}), optional, milk, group_of("g-req", {"a"}, 1, {}, true)};
  const auto core = build_groups(in, false, text_of);
  EXPECT_EQ(keys(core), (QStringList{"g-named:Extra shots*", "g-milk:<order.addon_milk_type>", "g-req:g-req"}));
  EXPECT_EQ(keys(order_groups_for_sheet(core)),
            (QStringList{"g-req:g-req", "g-milk:<order.addon_milk_type>", "g-named:Extra shots*"}));
  EXPECT_EQ(core[0].max, 2);
  EXPECT_EQ(core[1].max, 1);
  // Show-all switches to slots and types.
  EXPECT_EQ(build_groups(in, true, text_of).size(), 6);
}

TEST(ItemRules, OpenGroupsAndPrimaryLabel) {
  ItemInputs in;
  in.item.sizes = {size_of("S"), size_of("L")};
  // The trailing values are multi, maximum, required and minimum. A required group with a minimum
  // of 0 still needs one choice, which is why picking "oat" closes this one.
  AddonGroup milk{"milk", "Milk", {addon("oat", "milk_type")}, false, 1, true, 0};
  AddonGroup sides{"sides", "Sides", {addon("a", "extra"), addon("b", "extra")}, true, 3, true, 2};
  AddonGroup two{"two", "Two", {addon("c", "x")}, false, 1, true, 2};
  ConfigState s;
  auto labels = [](const QList<AddonGroup>& groups) {
    QStringList out;
    for (const auto& g : groups) out.append(g.key);
    return out;
  };
  // The size comes before anything else on the button: even with an empty list of open groups, the
  // label asks for it.
  EXPECT_EQ(primary_label(in, s, {}, text_of), "order.select_prefix order.size");
  s.size = QStringLiteral("S");
  s.single.set("milk", "oat");
  s.single.set("two", "c");
  Quantities one;
  one.set("a", 5);  // quantities do not count: one option of two
  s.multi.set("sides", one);
  const auto open = unanswered({milk, sides, two}, s);
  EXPECT_EQ(labels(open), (QStringList{"sides", "two"}));  // a single group of minimum 2 stays open
  // The button names just the first open group, so "Two" waits until "Sides" is answered.
  EXPECT_EQ(primary_label(in, s, open, text_of), "order.select_prefix Sides");
  EXPECT_EQ(primary_label(in, s, {}, text_of), "order.add_to_cart");
  in.line = core_bridge::CartLineView{};
  EXPECT_EQ(primary_label(in, s, {}, text_of), "order.update_item");
  // The edited line is still set here, so the label shows that a combo pick takes precedence over
  // it. A missing size does not hold a pick back either.
  in.pick = core_bridge::ComboPickInput{};
  s.size.reset();
  EXPECT_FALSE(size_open(in, s));
  EXPECT_EQ(primary_label(in, s, {}, text_of), "combo.done");
}

// A lone size named "One Size" offers no choice, whatever its letter case and whether a space or
// an underscore joins the words. Any other lone name is shown, and so is a "One Size" that has a
// second size beside it.
TEST(ItemRules, SizeChoice) {
  struct Case {
    QList<core_bridge::ItemSizeView> sizes;
    bool shown;
  } cases[] = {{{}, false},
               {{size_of("One Size")}, false},
               {{size_of("one_size")}, false},
               {{size_of("ONE SIZE")}, false},
               {{size_of("Regular")}, true},
               {{size_of("One Size"), size_of("L")}, true}};
  for (const auto& c : cases) EXPECT_EQ(has_size_choice(c.sizes), c.shown) << c.sizes.size();
}

// Upper and lower case share a letter, and the alef forms share the bare alef. Names that begin
// with a digit or are blank go under "#". Inside a section the folded text decides, so "ahmad"
// precedes "Apple".
TEST(ItemRules, ExtrasSections) {
  const QStringList names{"ahmad", "Apple", "أرز", "آيس", "١٢٣", "Zest", "  "};
  QList<core_bridge::ItemAddonView> options;
  for (int i = 0; i < names.size(); ++i) options.append(addon(QString::number(i), "extra", 0, names[i]));
  QStringList got;
  for (const auto& s : extras_sections(options)) {
    QStringList in;
    for (const auto& o : s.options) in.append(o.name);
    got.append(s.letter + ":" + in.join(","));
  }
  EXPECT_EQ(got, (QStringList{"#:  ,١٢٣", "A:ahmad,Apple", "Z:Zest", "ا:أرز,آيس"}));
  EXPECT_EQ(extras_index_letter("ٱلف"), "ا");
  // The sort key drops the outer spaces and the stretching stroke inside the word, and reduces the
  // alef with hamza to a plain one.
  EXPECT_EQ(extras_sort_key(" أـرز "), "ارز");
  EXPECT_FALSE(extras_show_rail(3));
  EXPECT_TRUE(extras_show_rail(4));
}

TEST(ItemRules, ExtrasColumnsAndRail) {
  // 299 / 150 gives 1 and is raised to 2, 600 / 150 gives exactly 4, and 1000 / 150 gives 6 and is
  // cut to 5.
  struct Col {
    double width;
    int columns;
  } cols[] = {{299, 2}, {600, 4}, {1000, 5}, {100, 2}};
  for (const auto& c : cols) EXPECT_EQ(extras_columns(c.width), c.columns) << c.width;
  // Four columns leave three gaps of 8 between them, so each cell is (600 - 24) / 4 = 144 wide.
  EXPECT_DOUBLE_EQ(extras_cell_width(600), (600 - 3 * 8) / 4.0);

  // 300 / 20 = 15 lies within the limits, so the rows fill the height and no gap remains above
  // them. With two letters, 150 is cut to 36; the rows take 72 and half of the remaining 228 is
  // the top gap of 114.
  EXPECT_DOUBLE_EQ(rail_layout(300, 20).row, 15);
  EXPECT_DOUBLE_EQ(rail_layout(300, 20).top, 0);
  EXPECT_DOUBLE_EQ(rail_layout(300, 2).row, 36);
  EXPECT_DOUBLE_EQ(rail_layout(300, 2).top, 114);
  // With two letters the rows start at 114, so 150 is the first point of the second row. Positions
  // above or below the letters stick to the nearest one, which keeps a drag past the ends on a
  // valid index. With twenty letters, 29.9 / 15 still falls in row 1 and 400 is held at 19.
  struct Hit {
    double y;
    int letters, index;
  } hits[] = {{0, 2, 0}, {-50, 2, 0}, {113, 2, 0}, {150, 2, 1}, {299, 2, 1}, {29.9, 20, 1}, {400, 20, 19}};
  for (const auto& h : hits) EXPECT_EQ(rail_hit(h.y, 300, h.letters), h.index) << h.y;
}

TEST(ItemRules, ChosenSummary) {
  AddonGroup g{"x", "X", {addon("a", "extra", 0, "Oreo"), addon("b", "extra", 0, "Nuts")}, true, {}, false, 0};
  // The options are chosen in the reverse of the group's order, so the expected text shows that
  // the group decides the sequence. A quantity of 1 is left unmarked.
  Quantities chosen;
  chosen.set("b", 1);
  chosen.set("a", 2);
  EXPECT_EQ(chosen_summary(g, chosen, "none"), "Oreo ×2, Nuts");
  EXPECT_EQ(chosen_summary(g, {}, "none"), "none");
}

TEST(ItemRules, OptionShownUnderASearch) {
  // Three spaces trim to an empty text, so "Nuts" stays although it neither matches nor is chosen.
  struct Case {
    const char* search;
    const char* name;
    bool chosen, shown;
  } cases[] = {
      {"", "Oat milk", false, true},     {"  MILK ", "Oat milk", false, true}, {"soy", "Oat milk", false, false},
      {"soy", "Oat milk", true, true},   {"حليب", "حليب الشوفان", false, true}, {"   ", "Nuts", false, true},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(option_shown(QString::fromUtf8(c.search), QString::fromUtf8(c.name), c.chosen), c.shown) << c.search << " / " << c.name;
  }
}

TEST(ItemRules, BreakdownRows) {
  // The figures agree with each other: 4000 + 500 + 700 - 300 = 4900 for one, and three of them
  // make 14700.
  core_bridge::LinePreviewView p;
  p.base_price_minor = 4000;
  p.size_label = QStringLiteral("Large");
  p.size_delta_minor = 500;
  p.price_rows = {{"Oat milk", 700}, {"Promo", -300}};
  p.unit_price_minor = 4900;
  p.qty = 3;
  p.line_total_minor = 14700;
  // "±" marks a row shown with its sign and "!" a strong one. The flag for a rule before the row
  // is not part of this string.
  auto shown = [](const QList<BreakdownRow>& rows) {
    QStringList out;
    for (const auto& r : rows) {
      out.append(QString("%1|%2%3%4").arg(r.label).arg(r.amount).arg(r.signed_ ? "±" : "").arg(r.strong ? "!" : ""));
    }
    return out;
  };
  // The look-up returns a pattern for the times row, and the rule itself must put the quantity in
  // place of "{count}", giving "× 3".
  EXPECT_EQ(shown(breakdown_rows(p, [](const QString& k) { return k == "order.price_times" ? "× {count}" : k; })),
            (QStringList{"order.price_base|4000", "Large|500±", "Oat milk|700±", "Promo|-300±", "order.price_each|4900!",
                         "× 3|14700!"}));
  // Zero drops the size row even though the size label is still set, leaving five of the six rows.
  p.size_delta_minor = 0;  // no change for the size: no size row
  EXPECT_EQ(breakdown_rows(p, text_of).size(), 5);
}

// One third needs sixteen digits to read back as the same double, while 0.1 needs only one. A
// whole number loses its decimal point.
TEST(ItemRules, RecipeQuantity) {
  struct Case {
    double q;
    const char* text;
  } cases[] = {{1.0, "1"}, {0.25, "0.25"}, {2, "2"}, {12.75, "12.75"}, {0.1, "0.1"}, {1.0 / 3, "0.3333333333333333"}};
  for (const auto& c : cases) EXPECT_EQ(fmt_qty(c.q), c.text) << c.q;
}

// A step's animation comes from catalog data: only a ".json" file really inside the store's
// animations or assets folder is played.
TEST(ItemRules, StepAnimationStaysInTheStoreFolders) {
  QTemporaryDir dir;
  // Everything below is created in this folder, so the test stops here if it could not be made.
  ASSERT_TRUE(dir.isValid());
  const QDir root(dir.path());
  ASSERT_TRUE(root.mkpath("store/animations") && root.mkpath("store/assets/b") && root.mkpath("outside"));
  // A failed assertion inside this lambda leaves only the lambda: the test is marked as failed but
  // carries on with the next call.
  auto touch = [&](const QString& rel) {
    QFile f(root.filePath(rel));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("{}");
  };
  touch("store/animations/pour.json");
  touch("store/assets/b/stir.json");
  touch("store/animations/pour.png");
  touch("outside/evil.json");
  touch("store/velto.json");
  ASSERT_TRUE(QFile::link(root.filePath("outside/evil.json"), root.filePath("store/animations/link.json")));
  ASSERT_TRUE(QFile::link(root.filePath("store/animations/pour.json"), root.filePath("outside/in.json")));
  const QString store = root.filePath("store");
  // Paths are judged by where they lead, not by how they are spelled.
  // "store/animations/../../outside/evil.json" begins with the right folder but resolves outside
  // it. A missing file and the folder itself give none as well.
  struct Case {
    std::optional<QString> path;
    bool played;
  } cases[] = {
      {root.filePath("store/animations/pour.json"), true},
      {root.filePath("store/assets/b/stir.json"), true},
      {QStringLiteral("animations/pour.json"), true},  // relative to the store, not the working folder
      {root.filePath("outside/in.json"), true},        // a link whose real file is inside
      {root.filePath("store/animations/link.json"), false},  // a link inside whose real file is outside
      {root.filePath("store/animations/../../outside/evil.json"), false},
      {QStringLiteral("animations/../../outside/evil.json"), false},
      {root.filePath("store/animations/pour.png"), false},
      {root.filePath("store/velto.json"), false},  // beside the store, not in its folders
      {root.filePath("store/animations/missing.json"), false},
      {root.filePath("store/animations"), false},
      {std::nullopt, false},
      {QString(), false},
  };
  for (const auto& c : cases) {
    const auto got = step_animation_file(c.path, store);
    EXPECT_EQ(got.has_value(), c.played) << c.path.value_or("<none>").toStdString();
  }
  // Without a store folder there is nothing to be inside of, so even a file accepted above gives
  // none.
  EXPECT_FALSE(step_animation_file(root.filePath("store/animations/pour.json"), QString()).has_value());
}

// A card's number changes only with its own row; a new count renumbers the rows that moved.
TEST(RowRevisionsTest, ACardsNumberChangesOnlyWithItsOwnRow) {
  RowRevisions cards;
  const QVariantMap milk{{"key", "milk"}, {"chosen", 0}};
  const QVariantMap size{{"key", "size"}, {"chosen", 1}};
  EXPECT_TRUE(cards.update({milk, size}));
  // Kept as the baseline: later steps compare against these numbers to see which cards would be
  // read again.
  const QVariantList first = cards.revisions();
  ASSERT_EQ(first.size(), 2);
  EXPECT_NE(first[0], first[1]);
  EXPECT_FALSE(cards.update({milk, size}));  // the same rows: nothing to read again
  EXPECT_EQ(cards.revisions(), first);

  // The key stays "milk" and only the chosen count differs, so the whole row has to be compared,
  // not just its key.
  QVariantMap oat = milk;
  oat["chosen"] = 1;
  EXPECT_TRUE(cards.update({oat, size}));
  EXPECT_NE(cards.revisions()[0], first[0]);
  EXPECT_EQ(cards.revisions()[1], first[1]);
  EXPECT_EQ(cards.at(0).toMap().value("chosen").toInt(), 1);

  // Rows are compared by position. The size row has the same content as before but moves from
  // index 1 to 0, where the milk row stood, so it must get a number different from the one it had.
  EXPECT_TRUE(cards.update({size}));  // a row gone: the one now first is another row
  ASSERT_EQ(cards.revisions().size(), 1);
  EXPECT_NE(cards.revisions()[0], first[1]);
  EXPECT_EQ(cards.at(0).toMap().value("key").toString(), QStringLiteral("size"));
  // Indexes past the end or below zero give an invalid value, so a card that outlives its row for
  // a moment can still ask for it.
  EXPECT_FALSE(cards.at(1).isValid());
  EXPECT_FALSE(cards.at(-1).isValid());
}

}  // namespace
}  // namespace velto::ui::order
