/*
 * Works out, from an item's inputs and the current choices, what a sheet shows, what it starts
 * with and what it sends, without keeping state except in RowRevisions. Seeding places the add-ons
 * of a combo pick, cart line or last configuration into single and quantity maps keyed by group;
 * build_groups() makes the groups to show, and selected_addons() flattens the maps again for the
 * core. The keys must agree between placing and building, or a stored choice would not appear in
 * its group. The rest covers labels, the sorted extras list with its letter rail, price rows,
 * number text and animation files.
 */
#include "order/item_rules.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <system_error>

#include "order/sell_controller.h"

namespace velto::ui::order {

namespace {

using core_bridge::CoreEnums::ModifierGroupKind;

// Returns a pointer into `in.addons`, valid while the inputs live and are unchanged; null for an
// id the item does not have.
const core_bridge::ItemAddonView* item_addon(const ItemInputs& in, const QString& id) {
  for (const auto& a : in.addons) {
    if (a.addon_item_id == id) return &a;
  }
  return nullptr;
}

bool lists_option(const core_bridge::ModifierGroupView& g, const QString& id) {
  return std::any_of(g.options.begin(), g.options.end(), [&](const auto& o) { return o.id == id; });
}

// The type names also form group keys such as "type:milk_type" and text keys such as
// "order.addon_milk_type", so changing one changes those too.
const QString kMilk = QStringLiteral("milk_type");
const QString kCoffee = QStringLiteral("coffee_type");
const QString kExtra = QStringLiteral("extra");

}  // namespace

// A single choice always counts as one. The order is fixed, singles before quantities, and matters
// beyond display: the meal offer's key compares these lists element by element.
QList<core_bridge::AddonSelection> selected_addons(const ConfigState& state) {
  QList<core_bridge::AddonSelection> out;
  for (const auto& [key, id] : state.single.entries()) out.append({id, 1});
  for (const auto& [key, options] : state.multi.entries()) {
    for (const auto& [id, qty] : options.entries()) out.append({id, qty});
  }
  return out;
}

// Types whose options replace one another instead of adding up, so their groups take one choice
// whatever maximum is given.
bool is_swap_family(const QString& addon_type) { return addon_type == kMilk || addon_type == kCoffee; }

// Single by its maximum, by its type, or by listing any milk or coffee. A group of soy and decaf
// with a maximum of 2 and no type is single by the last rule.
bool core_group_is_single(const core_bridge::ModifierGroupView& group, const QList<core_bridge::ItemAddonView>& addons) {
  if (group.max_selections == 1) return true;
  if (group.addon_type && is_swap_family(*group.addon_type)) return true;
  // The options are looked up among the swap-family add-ons alone (most items have none), not
  // among every add-on for each option: a sheet of many groups and add-ons asks this per group.
  QSet<QString> swaps;
  for (const auto& a : addons) {
    if (is_swap_family(a.addon_type)) swaps.insert(a.addon_item_id);
  }
  if (swaps.isEmpty()) return false;
  return std::any_of(group.options.begin(), group.options.end(), [&](const auto& o) { return swaps.contains(o.id); });
}

// The type in the item's add-ons wins; the group's own options are consulted only when the id is
// not there. An id found in neither has no family.
std::optional<QString> family_of(const ItemInputs& in, const QString& option_id, const AddonGroup* group) {
  QString type;
  if (const auto* a = item_addon(in, option_id)) {
    type = a->addon_type;
  } else if (group) {
    for (const auto& o : group->addons) {
      if (o.addon_item_id == option_id) type = o.addon_type;
    }
  }
  if (is_swap_family(type)) return type;
  return std::nullopt;
}

// The first add-on group that lists the option takes it: soy, listed by "milk" and then "blend",
// goes to "milk". With no such group it goes under its slot or type, and an id unknown to the item
// is dropped.
void place_addon(const ItemInputs& in, const QString& option_id, qint64 qty, Singles& single, Multis& multi) {
  for (const auto& g : in.groups) {
    if (g.kind != ModifierGroupKind::Addon || !lists_option(g, option_id)) continue;
    if (core_group_is_single(g, in.addons)) {
      // The quantity is not kept here, and a later add-on for the same group replaces the earlier
      // one.
      single.set(g.id, option_id);
    } else {
      Quantities options = multi.find(g.id) ? *multi.find(g.id) : Quantities{};
      options.set(option_id, qty);
      multi.set(g.id, options);
    }
    return;
  }
  const auto* addon = item_addon(in, option_id);
  if (!addon) return;
  const QString& type = addon->addon_type;
  const core_bridge::AddonSlotView* slot = nullptr;
  for (const auto& s : in.item.addon_slots) {
    if (s.addon_type == type) {
      slot = &s;
      break;
    }
  }
  // These are the keys build_groups() gives its groups: the slot's id, or "type:extra" for an
  // extra without a slot.
  const QString key = slot ? slot->id : QStringLiteral("type:") + type;
  // A slot without a maximum counts as 2, which makes it a quantity group; build_groups() uses the
  // same default and the two must stay alike.
  const bool quantity_group = !is_swap_family(type) && (!slot || slot->max_selections.value_or(2) > 1);
  if (quantity_group) {
    Quantities options = multi.find(key) ? *multi.find(key) : Quantities{};
    options.set(option_id, qty);
    multi.set(key, options);
  } else {
    single.set(key, option_id);
  }
}

// Required groups and those with a minimum are left open so that the teller answers them. A group
// already in `single` keeps its choice, which lets apply_last() call this after placing the stored
// add-ons.
void seed_swap_defaults(const QList<core_bridge::ModifierGroupView>& groups, Singles& single) {
  for (const auto& g : groups) {
    if (!g.default_option_id || g.is_required || g.min_selections > 0 || single.contains(g.id)) continue;
    // A default that is no longer among the group's options is ignored.
    if (lists_option(g, *g.default_option_id)) single.set(g.id, *g.default_option_id);
  }
}

// Looks first for a group that lists the milk, then for one of the milk type. seed() runs this
// after the group defaults, so the item's own milk replaces a default set there.
void seed_default_milk(const ItemInputs& in, Singles& single) {
  if (!in.item.default_milk_addon_id) return;
  const QString& milk = *in.item.default_milk_addon_id;
  const core_bridge::ModifierGroupView* target = nullptr;
  for (const auto& g : in.groups) {
    if (g.kind == ModifierGroupKind::Addon && lists_option(g, milk)) {
      target = &g;
      break;
    }
  }
  if (!target) {
    for (const auto& g : in.groups) {
      if (g.kind == ModifierGroupKind::Addon && g.addon_type == kMilk) {
        target = &g;
        break;
      }
    }
  }
  // Finding a group ends the search even when it is required and nothing is set.
  if (target) {
    if (!target->is_required && target->min_selections < 1) single.set(target->id, milk);
    return;
  }
  // Slots and the type key serve only items without core groups; where groups exist but none takes
  // milk, no milk is chosen.
  if (!in.groups.isEmpty()) return;
  for (const auto& s : in.item.addon_slots) {
    if (s.addon_type != kMilk) continue;
    if (!s.is_required) single.set(s.id, milk);
    return;
  }
  // No milk slot either: the choice goes under "type:milk_type", the key of the group built for
  // milk without a slot.
  single.set(QStringLiteral("type:") + kMilk, milk);
}

// A pick with add-ons is taken as it stands, an edited line brings its own add-ons and quantity,
// and a new line gets the defaults.
ConfigState seed(const ItemInputs& in) {
  ConfigState state;
  // Left empty when the teller must choose; otherwise the base size.
  state.size = size_must_be_picked(in.item) ? std::nullopt : base_size_label(in.item);
  if (in.pick && !in.pick->addons.isEmpty()) {
    state.size = in.pick->size_label ? in.pick->size_label : base_size_label(in.item);
    for (const auto& a : in.pick->addons) place_addon(in, a.addon_item_id, a.qty, state.single, state.multi);
    state.optionals = in.pick->optional_field_ids;
    state.qty = 1;
    return state;
  }
  // A pick without add-ons does not return early: it takes the pick's size here and, unless there
  // is a line, the default choices below.
  if (in.pick) state.size = in.pick->size_label ? in.pick->size_label : base_size_label(in.item);
  if (!in.line) {
    seed_swap_defaults(in.groups, state.single);
    seed_default_milk(in, state.single);
    state.qty = 1;
  } else {
    state.size = in.line->size_label ? in.line->size_label : base_size_label(in.item);
    // No defaults are added to an edited line, so a milk that was left out of it does not come
    // back.
    for (const auto& a : in.line->addons) place_addon(in, a.addon_item_id, a.qty, state.single, state.multi);
    // A line quantity below 1, such as 0, becomes 1.
    state.qty = std::max<qint64>(in.line->qty, 1);
  }
  if (in.pick) {
    state.optionals = in.pick->optional_field_ids;
  } else if (in.line) {
    for (const auto& o : in.line->optionals) state.optionals.append(o.optional_field_id);
  }
  return state;
}

// Builds both maps from scratch, so earlier choices do not mix with the stored ones. The state
// comes in by value and its quantity and display flags pass through unchanged.
ConfigState apply_last(const ItemInputs& in, const core_bridge::LastItemConfig& last, ConfigState state) {
  Singles single;
  Multis multi;
  for (const auto& a : last.addons) place_addon(in, a.addon_item_id, a.qty, single, multi);
  // Runs after the stored add-ons are placed, so a default fills only groups they left unanswered.
  seed_swap_defaults(in.groups, single);
  if (last.size_label) {
    state.size = last.size_label;
  } else {
    state.size = size_must_be_picked(in.item) ? std::nullopt : base_size_label(in.item);
  }
  state.single = std::move(single);
  state.multi = std::move(multi);
  state.optionals = last.optional_field_ids;
  return state;
}

QString type_label(const TextOf& text, const QString& addon_type) {
  if (addon_type == kMilk || addon_type == kCoffee || addon_type == kExtra) {
    return text(QStringLiteral("order.addon_") + addon_type);
  }
  const QString key = QStringLiteral("order.addon_") + addon_type;
  const QString own = text(key);
  // A text equal to its key means there is none, so an unknown type is shown under the general
  // "other" label.
  return own == key ? text(QStringLiteral("order.addon_other")) : own;
}

// Groups of another kind or without options are skipped. The core's order is kept; sorting happens
// later in order_groups_for_sheet().
QList<AddonGroup> from_core_groups(const ItemInputs& in, const TextOf& text) {
  QList<AddonGroup> out;
  for (const auto& g : in.groups) {
    if (g.kind != ModifierGroupKind::Addon || g.options.isEmpty()) continue;
    AddonGroup group;
    group.key = g.id;
    if (!g.addon_type) {
      group.label = g.name;
    } else {
      // A group named after its raw type, or with a "type:" id, gets the translated label: a name
      // of "milk_type" would otherwise reach the screen.
      group.label = (g.id.startsWith(QStringLiteral("type:")) || g.name == *g.addon_type) ? type_label(text, *g.addon_type)
                                                                                           : g.name;
    }
    for (const auto& o : g.options) group.addons.append({o.id, o.name, g.addon_type.value_or(QString()), o.price_minor});
    group.multi = !core_group_is_single(g, in.addons);
    // A single group gets 1 even where the core allows more, so the soy and decaf blend goes from
    // 2 to 1.
    group.max = group.multi ? g.max_selections : std::optional<int>(1);
    group.required = g.is_required;
    group.min = g.min_selections;
    out.append(group);
  }
  return out;
}

// The core's groups are used as they are unless everything is to be shown; then, or when there are
// none, groups are made from the slots first and the remaining types after.
QList<AddonGroup> build_groups(const ItemInputs& in, bool show_all, const TextOf& text) {
  if (!show_all && !in.groups.isEmpty()) return from_core_groups(in, text);
  auto of_type = [&](const QString& type) {
    QList<core_bridge::ItemAddonView> out;
    for (const auto& a : in.addons) {
      if (a.addon_type == type) out.append(a);
    }
    return out;
  };
  QList<AddonGroup> out;
  QStringList slotted;
  for (const auto& s : in.item.addon_slots) {
    // Noted before the check for options, so a type that has a slot never gets a second group of
    // its own below.
    slotted.append(s.addon_type);
    auto options = of_type(s.addon_type);
    if (options.isEmpty()) continue;
    AddonGroup g;
    g.key = s.id;
    g.label = s.label ? *s.label : type_label(text, s.addon_type);
    g.addons = options;
    g.multi = !is_swap_family(s.addon_type) && s.max_selections.value_or(2) > 1;
    g.max = s.max_selections;
    g.required = s.is_required;
    g.min = s.min_selections;
    out.append(g);
  }
  QStringList types{kMilk, kCoffee, kExtra};
  if (show_all) {
    QStringList others;
    for (const auto& a : in.addons) {
      if (!types.contains(a.addon_type) && !others.contains(a.addon_type)) others.append(a.addon_type);
    }
    // Sorted so that the further types come in the same order however the add-ons are listed.
    std::sort(others.begin(), others.end());
    types.append(others);
  }
  for (const QString& type : types) {
    if (slotted.contains(type)) continue;
    auto options = of_type(type);
    // The allowed list narrows only the groups made by type, and only while not showing all; an
    // empty list allows everything.
    if (!show_all && !in.item.allowed_addon_ids.isEmpty()) {
      options.removeIf([&](const auto& a) { return !in.item.allowed_addon_ids.contains(a.addon_item_id); });
    }
    if (options.isEmpty()) continue;
    AddonGroup g;
    g.key = QStringLiteral("type:") + type;
    g.label = type_label(text, type);
    g.addons = options;
    g.multi = !is_swap_family(type);
    out.append(g);
  }
  return out;
}

int group_rank(const AddonGroup& group) {
  const QString type = group.addon_type();
  if (type == kMilk) return 0;
  if (type == kCoffee) return 1;
  if (type == kExtra) return 2;
  return 3;
}

// Required groups come first whatever their type, so a required extra precedes an optional milk.
// The stable sort keeps the incoming order among equals.
QList<AddonGroup> order_groups_for_sheet(QList<AddonGroup> groups) {
  std::stable_sort(groups.begin(), groups.end(), [](const AddonGroup& a, const AddonGroup& b) {
    if (a.required != b.required) return a.required;
    return group_rank(a) < group_rank(b);
  });
  return groups;
}

// True when an allowed list may be hiding add-ons, or when some add-on has a type outside milk,
// coffee and extra and no slot, which would otherwise have no group built from slots and types.
bool show_all_offered(const ItemInputs& in) {
  if (!in.item.allowed_addon_ids.isEmpty()) return true;
  for (const auto& a : in.addons) {
    if (a.addon_type == kMilk || a.addon_type == kCoffee || a.addon_type == kExtra) continue;
    const bool slotted = std::any_of(in.item.addon_slots.begin(), in.item.addon_slots.end(),
                                     [&](const auto& s) { return s.addon_type == a.addon_type; });
    if (!slotted) return true;
  }
  return false;
}

// A lone size still counts as a choice unless it is a placeholder: "One Size" becomes "one_size"
// and gives false, while a lone "Large" gives true.
bool has_size_choice(const QList<core_bridge::ItemSizeView>& sizes) {
  if (sizes.size() > 1) return true;
  if (sizes.isEmpty()) return false;
  return sizes.front().label.toLower().replace(QLatin1Char(' '), QLatin1Char('_')) != QStringLiteral("one_size");
}

qint64 charged(const ItemInputs& in, const QString& option_id) {
  const auto* a = item_addon(in, option_id);
  return a ? a->price_minor : 0;
}

// Counts distinct options, not quantities: shot three times and cream once is 2.
int chosen_count(const AddonGroup& group, const ConfigState& state) {
  if (group.multi) {
    const Quantities* options = state.multi.find(group.key);
    return options ? static_cast<int>(options->size()) : 0;
  }
  return state.single.contains(group.key) ? 1 : 0;
}

QList<AddonGroup> unanswered(const QList<AddonGroup>& groups, const ConfigState& state) {
  QList<AddonGroup> out;
  for (const auto& g : groups) {
    // A required group needs at least one choice even if its minimum is 0; with a minimum of 2 and
    // one chosen it is still open.
    if (g.required && chosen_count(g, state) < std::max(g.min, 1)) out.append(g);
  }
  return out;
}

bool size_open(const ItemInputs& in, const ConfigState& state) {
  return !in.pick && !state.size && size_must_be_picked(in.item);
}

// Names the first thing still to do: the size, then the first open group in the order given. Only
// when nothing is open does it name the action, which differs for a pick, an edited line and a new
// one.
QString primary_label(const ItemInputs& in, const ConfigState& state, const QList<AddonGroup>& open, const TextOf& text) {
  const QString prefix = text(QStringLiteral("order.select_prefix"));
  if (size_open(in, state)) return prefix + QLatin1Char(' ') + text(QStringLiteral("order.size"));
  if (!open.isEmpty()) return prefix + QLatin1Char(' ') + open.front().label;
  if (in.pick) return text(QStringLiteral("combo.done"));
  return text(in.line ? QStringLiteral("order.update_item") : QStringLiteral("order.add_to_cart"));
}

// Folds the alef variants into the plain letter and drops the stretching mark, so spellings of a
// name that differ only in these sort together. " Oat " gives "oat".
QString extras_sort_key(const QString& name) {
  QString key = name.trimmed().toLower();
  for (QChar& c : key) {
    const char16_t u = c.unicode();
    if (u == 0x0623 || u == 0x0625 || u == 0x0622 || u == 0x0671) c = QChar(0x0627);
  }
  key.remove(QChar(0x0640));
  return key;
}

QString extras_index_letter(const QString& name) {
  const QString trimmed = name.trimmed();
  if (trimmed.isEmpty()) return QStringLiteral("#");
  // Taken as a whole code point, so a character stored as two UTF-16 units is not cut in half.
  const char32_t first = trimmed.toUcs4().front();
  if (first == 0x0623 || first == 0x0625 || first == 0x0622 || first == 0x0671) return QString(QChar(0x0627));
  const char32_t upper = QChar::toUpper(first);
  // "oat" gives O; a digit or an accented Latin letter is outside both ranges and ends under "#".
  if (upper >= U'A' && upper <= U'Z') return QString(QChar(static_cast<char16_t>(upper)));
  if (first >= 0x0621 && first <= 0x064A) return QString(QChar(static_cast<char16_t>(first)));
  return QStringLiteral("#");
}

QList<ExtrasSection> extras_sections(const QList<core_bridge::ItemAddonView>& options) {
  QList<std::pair<QString, core_bridge::ItemAddonView>> sorted;
  for (const auto& o : options) sorted.append({extras_sort_key(o.name), o});
  std::stable_sort(sorted.begin(), sorted.end(), [](const auto& a, const auto& b) {
    if (a.first != b.first) return a.first < b.first;  // code-unit order
    // Equal names are ordered by id, so the list does not depend on the order the options came in.
    return a.second.addon_item_id < b.second.addon_item_id;
  });
  QList<ExtrasSection> out;
  for (const auto& [key, o] : sorted) {
    const QString letter = extras_index_letter(o.name);
    // Searches all sections, not just the last, because "#" names need not be adjacent: "2 shots"
    // sorts before "oat" and "éclair" after it, yet both belong together.
    auto it = std::find_if(out.begin(), out.end(), [&](const auto& s) { return s.letter == letter; });
    if (it == out.end()) {
      out.append({letter, {}});
      // Appending may move the list's storage, so the iterator is taken anew.
      it = out.end() - 1;
    }
    it->options.append(o);
  }
  // Moves "#" to the front and keeps the other letters in their order.
  std::stable_partition(out.begin(), out.end(), [](const auto& s) { return s.letter == QStringLiteral("#"); });
  return out;
}

// One column per 150 of width, between 2 and 5: 700 gives 4, 1200 would give 8 and is held to 5.
int extras_columns(double width) { return std::clamp(static_cast<int>(std::floor(width / 150)), 2, 5); }

double extras_cell_width(double width) {
  const int columns = extras_columns(width);
  // Takes the gaps of 8 between columns off first: 700 wide with 4 columns gives (700 - 24) / 4 =
  // 169.
  return (width - (columns - 1) * 8.0) / columns;
}

RailLayout rail_layout(double height, int letters) {
  if (letters <= 0) return {};
  // Ten letters in a height of 600 would get 60 each and are held to 36; the 360 they fill is then
  // centred, starting at 120.
  const double row = std::clamp(height / letters, 14.0, 36.0);
  return {row, (height - row * letters) / 2};
}

int rail_hit(double y, double height, int letters) {
  if (letters <= 0) return -1;
  const RailLayout r = rail_layout(height, letters);
  // In that layout y = 200 gives (200 - 120) / 36, row 2. Points above or below the letters go to
  // the first or last one, so -1 means only that there are no letters.
  return std::clamp(static_cast<int>(std::floor((y - r.top) / r.row)), 0, letters - 1);
}

// A chosen option stays visible whatever is typed, so a search cannot hide what will be charged.
bool option_shown(const QString& search, const QString& name, bool chosen) {
  const QString text = search.trimmed().toLower();
  return chosen || text.isEmpty() || name.toLower().contains(text);
}

// Follows the group's order, not the order of tapping, and shows a quantity from 2 up: "Shot ×3,
// Cream".
QString chosen_summary(const AddonGroup& group, const Quantities& chosen, const QString& none) {
  QStringList parts;
  for (const auto& o : group.addons) {
    const qint64* qty = chosen.find(o.addon_item_id);
    if (!qty) continue;
    parts.append(*qty >= 2 ? o.name + QStringLiteral(" ×") + QString::number(*qty) : o.name);
  }
  return parts.isEmpty() ? none : parts.join(QStringLiteral(", "));
}

// The amounts are the core's and are not added up here. A size that costs nothing extra gets no
// row of its own; the last row carries the line total, with the quantity put into its text.
QList<BreakdownRow> breakdown_rows(const core_bridge::LinePreviewView& preview, const TextOf& text) {
  QList<BreakdownRow> out;
  out.append({text(QStringLiteral("order.price_base")), preview.base_price_minor});
  if (preview.size_label && preview.size_delta_minor != 0) out.append({*preview.size_label, preview.size_delta_minor, true});
  for (const auto& row : preview.price_rows) out.append({row.label, row.amount_minor, true});
  out.append({text(QStringLiteral("order.price_each")), preview.unit_price_minor, false, true, true});
  out.append({text(QStringLiteral("order.price_times")).replace(QStringLiteral("{count}"), QString::number(preview.qty)),
              preview.line_total_minor, false, true});
  return out;
}

QString fmt_qty(double quantity) {
  // Whole amounts lose their decimals, 200.0 giving "200". The bound keeps the cast to an integer
  // within range, and the finite check keeps NaN and infinity away from it.
  if (std::isfinite(quantity) && quantity == std::trunc(quantity) && std::fabs(quantity) < 1e15) {
    return QString::number(static_cast<qint64>(quantity));
  }
  char buffer[64];
  // Gives the shortest digits that read back as the same value, independent of locale: 0.25 stays
  // "0.25". The buffer is not terminated, so the length is passed on.
  const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, quantity);
  if (ec != std::errc()) return QString::number(quantity);
  return QString::fromLatin1(buffer, static_cast<qsizetype>(end - buffer));
}

// Gives the resolved path of an existing .json file under the store's "animations" or "assets"
// folder, and nothing in every other case.
std::optional<QString> step_animation_file(const std::optional<QString>& path, const QString& store_folder) {
  if (!path || path->isEmpty() || store_folder.isEmpty()) return std::nullopt;
  const QDir store(store_folder);
  // A relative path is read against the store's folder, never the working directory.
  const QFileInfo file(QDir::isRelativePath(*path) ? store.filePath(*path) : *path);
  const QString real = file.canonicalFilePath();  // empty when missing; links resolved
  if (real.isEmpty() || !file.isFile() || !real.endsWith(QStringLiteral(".json"))) return std::nullopt;
  for (const char* name : {"animations", "assets"}) {
    // The root is resolved as well, since the file's path has its links resolved and the two could
    // not match if the store folder were itself a link.
    const QString root = QFileInfo(store.filePath(QString::fromLatin1(name))).canonicalFilePath();
    // The added slash stops a sibling such as "animations_old" from matching, and the empty check
    // stops a missing folder from turning the prefix into "/", which every absolute Unix path
    // begins with.
    if (!root.isEmpty() && real.startsWith(root + QLatin1Char('/'))) return real;
  }
  return std::nullopt;
}

// Gives each row a number that changes only when its content does, so a reader can compare numbers
// instead of rows. Returns whether anything changed.
bool RowRevisions::update(QVariantList rows) {
  bool moved = rows.size() != rows_.size();
  QVariantList revisions;
  revisions.reserve(rows.size());
  for (qsizetype i = 0; i < rows.size(); ++i) {
    // Rows are compared by position. With revisions 4 and 5 and the counter at 5, changing the
    // second row gives 4 and 6; a row inserted at the front renumbers those after it wherever the
    // content at a position differs.
    const bool same = i < rows_.size() && rows_[i] == rows[i];
    revisions.append(same ? revisions_[i] : QVariant(++revision_));
    moved = moved || !same;
  }
  // A shorter list counts as a change even when the remaining rows are the same, because the sizes
  // were compared at the start.
  if (!moved) return false;
  rows_ = std::move(rows);
  revisions_ = std::move(revisions);
  return true;
}

}  // namespace velto::ui::order
