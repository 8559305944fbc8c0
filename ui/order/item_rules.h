// The item sheet's pure rules: where a stored add-on goes, how a sheet opens (its seeded choices),
// which option groups it shows and in what order, which groups are still open, the extras page's
// letter sections, columns and index rail, the price breakdown's rows and the recipe quantities.
// No state, no core; texts come through a look-up the caller gives (the core's catalog).
//
// | rule                   | gives                                                              |
// |------------------------|--------------------------------------------------------------------|
// | core_group_is_single   | a maximum of exactly 1, a milk/coffee legacy type, or a milk/coffee |
// |                        | option among the item's add-ons                                    |
// | place_addon            | a core addon group listing the id; else the item's slot of its     |
// |                        | type (quantity group when not milk/coffee and its maximum, 2 when  |
// |                        | unset, is above 1); else "type:" + type; unknown ids are dropped    |
// | seed                   | a pick with add-ons: exactly those, qty 1; a new line: the groups' |
// |                        | defaults, then the default milk; an edited line: its own add-ons   |
// | build_groups           | core addon groups (show-all off), else slots, then milk, coffee,   |
// |                        | extra and (show-all) the other types sorted                        |
// | order_groups_for_sheet | required first, then milk, coffee, extra, other; stable            |
// | extras_sections        | "#" first, then letters in first-seen order of the folded sort     |
// | extras_columns         | floor(width / 150) within 2..5                                     |
// | rail_layout            | rows of height / n within 14..36, centred                          |
// | step_animation_file    | a ".json" file whose real path lies in the store's "animations" or |
// |                        | "assets" folder; anything else none (the step shows its number)    |
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVariantList>

#include <functional>
#include <optional>
#include <utility>

#include "core_bridge/gen/records.h"

namespace velto::ui::order {

// A map that keeps its keys in insertion order; setting a present key keeps its place.
template <class V>
class Ordered {
 public:
  const V* find(const QString& key) const {
    for (const auto& e : entries_) {
      if (e.first == key) return &e.second;
    }
    return nullptr;
  }
  V* find(const QString& key) {
    for (auto& e : entries_) {
      if (e.first == key) return &e.second;
    }
    return nullptr;
  }
  void set(const QString& key, V value) {
    if (V* v = find(key)) {
      *v = std::move(value);
      return;
    }
    entries_.append({key, std::move(value)});
  }
  bool remove(const QString& key) {
    for (qsizetype i = 0; i < entries_.size(); ++i) {
      if (entries_[i].first == key) {
        entries_.removeAt(i);
        return true;
      }
    }
    return false;
  }
  bool contains(const QString& key) const { return find(key) != nullptr; }
  bool empty() const { return entries_.isEmpty(); }
  qsizetype size() const { return entries_.size(); }
  const QList<std::pair<QString, V>>& entries() const { return entries_; }
  bool operator==(const Ordered&) const = default;

 private:
  QList<std::pair<QString, V>> entries_;
};

using Quantities = Ordered<qint64>;   // option id -> quantity
using Singles = Ordered<QString>;     // group key -> option id
using Multis = Ordered<Quantities>;   // group key -> its chosen options

// What one sheet opens with: the item, what the core said it allows, and what it configures (a
// combo pick, an edited cart line, or neither for a new line).
struct ItemInputs {
  std::optional<core_bridge::ComboPickInput> pick;
  std::optional<QString> table_id;
  core_bridge::MenuItemView item;
  QList<core_bridge::ItemAddonView> addons;
  QList<core_bridge::ModifierGroupView> groups;
  std::optional<core_bridge::CartLineView> line;
};

// The choices of one sheet.
struct ConfigState {
  std::optional<QString> size;
  Singles single;
  Multis multi;
  QStringList optionals;
  qint64 qty = 1;
  bool show_all = false;
  bool show_recipe = false;
  bool committing = false;
  QList<core_bridge::ComputedRecipeLineView> recipe_lines;
  std::optional<core_bridge::LinePreviewView> price;
};

// What every core call receives: the single choices first, then each quantity group's options,
// all in insertion order.
QList<core_bridge::AddonSelection> selected_addons(const ConfigState& state);

// One group as the sheet shows it.
struct AddonGroup {
  QString key;
  QString label;
  QList<core_bridge::ItemAddonView> addons;
  bool multi = false;
  std::optional<int> max;
  bool required = false;
  int min = 0;
  QString addon_type() const { return addons.isEmpty() ? QString() : addons.front().addon_type; }
};

using TextOf = std::function<QString(const QString& key)>;

bool is_swap_family(const QString& addon_type);
bool core_group_is_single(const core_bridge::ModifierGroupView& group, const QList<core_bridge::ItemAddonView>& addons);
// The milk or coffee family of an option: the item's add-on of that id, else `group`'s option.
std::optional<QString> family_of(const ItemInputs& in, const QString& option_id, const AddonGroup* group = nullptr);

void place_addon(const ItemInputs& in, const QString& option_id, qint64 qty, Singles& single, Multis& multi);
void seed_swap_defaults(const QList<core_bridge::ModifierGroupView>& groups, Singles& single);
void seed_default_milk(const ItemInputs& in, Singles& single);
ConfigState seed(const ItemInputs& in);
// The choices of the item's last configuration (size, single, multi, optionals; the rest kept).
ConfigState apply_last(const ItemInputs& in, const core_bridge::LastItemConfig& last, ConfigState state);

QString type_label(const TextOf& text, const QString& addon_type);
QList<AddonGroup> from_core_groups(const ItemInputs& in, const TextOf& text);
QList<AddonGroup> build_groups(const ItemInputs& in, bool show_all, const TextOf& text);
int group_rank(const AddonGroup& group);
QList<AddonGroup> order_groups_for_sheet(QList<AddonGroup> groups);
bool show_all_offered(const ItemInputs& in);

bool has_size_choice(const QList<core_bridge::ItemSizeView>& sizes);
qint64 charged(const ItemInputs& in, const QString& option_id);
int chosen_count(const AddonGroup& group, const ConfigState& state);
QList<AddonGroup> unanswered(const QList<AddonGroup>& groups, const ConfigState& state);
bool size_open(const ItemInputs& in, const ConfigState& state);
QString primary_label(const ItemInputs& in, const ConfigState& state, const QList<AddonGroup>& open, const TextOf& text);

// The extras page.
QString extras_sort_key(const QString& name);
QString extras_index_letter(const QString& name);
struct ExtrasSection {
  QString letter;
  QList<core_bridge::ItemAddonView> options;
};
QList<ExtrasSection> extras_sections(const QList<core_bridge::ItemAddonView>& options);
inline bool extras_show_rail(qsizetype sections) { return sections > 3; }
int extras_columns(double width);
double extras_cell_width(double width);
struct RailLayout {
  double row = 0;  // one letter's height
  double top = 0;  // the gap above the first letter
};
RailLayout rail_layout(double height, int letters);
int rail_hit(double y, double height, int letters);
// Whether an option stays in a group card under its search text: the text trimmed and lower-cased
// in the lower-cased name, or the option is chosen; an empty text keeps every option.
bool option_shown(const QString& search, const QString& name, bool chosen);
// "name, name ×2" of the chosen options in the group's order, or `none` when nothing is chosen.
QString chosen_summary(const AddonGroup& group, const Quantities& chosen, const QString& none);

// The price breakdown: base, the size's change, each priced row (signed), then each and times.
struct BreakdownRow {
  QString label;
  qint64 amount = 0;
  bool signed_ = false;
  bool strong = false;
  bool rule_before = false;
};
QList<BreakdownRow> breakdown_rows(const core_bridge::LinePreviewView& preview, const TextOf& text);

// A recipe quantity: whole numbers without decimals, others in the shortest form that reads back.
QString fmt_qty(double quantity);

// The file a step's animation may be played from, or none.
std::optional<QString> step_animation_file(const std::optional<QString>& path, const QString& store_folder);

// A sheet's cards by place, each with a number that changes only when its own row did: a card
// reads its row again only then, so a change to one card leaves the others' bindings alone.
class RowRevisions {
 public:
  // Takes the rows as they are now; whether the count or any row changed.
  bool update(QVariantList rows);
  QVariantList revisions() const { return revisions_; }
  QVariant at(qsizetype index) const { return index >= 0 && index < rows_.size() ? rows_[index] : QVariant(); }

 private:
  QVariantList rows_;
  QVariantList revisions_;
  int revision_ = 0;
};

}  // namespace velto::ui::order
