#include "core/waste/waste_lists.h"

#include <algorithm>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/json/json.h"
#include "core/menu/shared_menu.h"
#include "core/text/catalog.h"
#include "core/text/list_orderings.h"
#include "core/text/unicode.h"
#include "rules/text.h"
#include "rules/units.h"

namespace velto::waste {

namespace {

constexpr std::string_view kReasonCodes[] = {"expired", "spoiled", "damaged", "overproduction", "theft", "other"};

std::string search_key(std::string_view search) { return text::folded_key(rules::trim_white_space(search)); }

bool matches(const std::string& key, std::string_view name) {
  return key.empty() || text::folded_key(name).find(key) != std::string::npos;
}

// What waste_items keeps of a menu, made once for it: every item's folded name, and the items with
// a costed recipe line in the list's order (by folded name, menu order among equals) with the
// sizes the list shows for each. A search then only filters that order: a sort of the whole list,
// filtered, is the filtered list sorted.
struct WasteIndex {
  std::string folded_text;                 // the folded names one after the other, in menu order
  std::vector<std::uint32_t> folded_ends;  // where each ends in folded_text
  std::vector<std::uint32_t> listed;       // costed items, in the list's order
  std::vector<std::uint32_t> size_ends;    // beside `listed`: where its sizes end in size_positions
  std::vector<std::uint32_t> size_positions;  // into the item's sizes, in catalog order

  std::string_view folded(std::size_t item) const {
    const std::uint32_t begin = item == 0 ? 0 : folded_ends[item - 1];
    return std::string_view(folded_text).substr(begin, folded_ends[item] - begin);
  }
};

// The folded names of the menus made so far, by name: a catalog change replaces the menus, and
// mostly keeps their names (and both languages' menus are made again), so a name is folded once.
// Kept in two generations of at most kGeneration names each; a name of the older one is moved into
// the newer when it is asked for again.
class NameFolds {
 public:
  // Appends the folded name of each of `items` to `index`'s folded_text.
  void fold_into(const std::vector<menu::MenuItemView>& items, WasteIndex& index) {
    index.folded_ends.reserve(items.size());
    std::lock_guard lock(mutex_);
    if (current_.size() + items.size() > kGeneration) {
      previous_ = std::move(current_);
      current_.clear();
    }
    for (const menu::MenuItemView& item : items) {
      auto it = current_.find(item.name);
      if (it == current_.end()) {
        auto old = previous_.find(item.name);
        it = current_.emplace(item.name, old != previous_.end() ? std::move(old->second) : text::folded_key(item.name))
                 .first;
      }
      index.folded_text += it->second;
      index.folded_ends.push_back(static_cast<std::uint32_t>(index.folded_text.size()));
    }
  }

 private:
  static constexpr std::size_t kGeneration = 16384;
  std::mutex mutex_;
  std::unordered_map<std::string, std::string> current_;   // GUARDED_BY(mutex_)
  std::unordered_map<std::string, std::string> previous_;  // GUARDED_BY(mutex_)
};

NameFolds& name_folds() {
  static NameFolds folds;
  return folds;
}

// The first eight bytes of `text` as a number that orders as the bytes do (shorter texts padded
// with zeros): the sort below compares whole texts only where these are equal.
std::uint64_t order_prefix(std::string_view text) {
  std::uint64_t p = 0;
  for (std::size_t i = 0; i < 8; ++i) p = p << 8 | (i < text.size() ? static_cast<unsigned char>(text[i]) : 0u);
  return p;
}

std::shared_ptr<const WasteIndex> make_index(const menu::SharedMenu& menu) {
  auto index = std::make_shared<WasteIndex>();
  name_folds().fold_into(menu.items, *index);
  struct Key {
    std::uint64_t prefix;
    std::uint32_t item;
  };
  std::vector<Key> keys;
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    const auto& lines = menu.items[i].recipe_lines;
    if (std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l.org_ingredient_id.has_value(); })) {
      keys.push_back(Key{order_prefix(index->folded(i)), static_cast<std::uint32_t>(i)});
    }
  }
  // By folded name, then menu order: a total order, so the sort needs not be stable.
  std::sort(keys.begin(), keys.end(), [&index = *index](const Key& a, const Key& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int c = index.folded(a.item).compare(index.folded(b.item));
    return c != 0 ? c < 0 : a.item < b.item;
  });
  index->listed.reserve(keys.size());
  index->size_ends.reserve(keys.size());
  for (const Key& k : keys) {
    index->listed.push_back(k.item);
    // The item's size labels that some recipe line names.
    const menu::MenuItemView& item = menu.items[k.item];
    for (std::size_t s = 0; s < item.sizes.size(); ++s) {
      for (const menu::RecipeLineView& line : item.recipe_lines) {
        if (line.size_label && *line.size_label == item.sizes[s].label) {
          index->size_positions.push_back(static_cast<std::uint32_t>(s));
          break;
        }
      }
    }
    index->size_ends.push_back(static_cast<std::uint32_t>(index->size_positions.size()));
  }
  return index;
}

// The index of each of the last two menus asked (a terminal's two languages, as the menu slot keeps
// them): the waste sheet's search is typed key by key over one menu, so each key folds only itself.
// An index is made once: a search that meets its menu's index being made (by the thread that made
// the menu, where the menu's memory is still at hand) waits for it rather than make it again.
class WasteIndexes {
 public:
  std::shared_ptr<const WasteIndex> of(const std::shared_ptr<const menu::SharedMenu>& menu) {
    std::unique_lock lock(mutex_);
    for (;;) {
      const Kept* k = find(menu);
      if (k == nullptr) break;
      if (k->index != nullptr) return k->index;
      made_.wait(lock);  // being made
    }
    const std::uint64_t ticket = ++tickets_;
    const std::size_t at = next_;
    kept_[at] = Kept{menu, nullptr, ticket};
    next_ = (next_ + 1) % std::size(kept_);
    lock.unlock();
    made_.notify_all();  // a search waiting for the menu this place held makes its own
    std::shared_ptr<const WasteIndex> index;
    try {
      index = make_index(*menu);
    } catch (...) {
      lock.lock();
      if (kept_[at].ticket == ticket) kept_[at] = Kept{};
      made_.notify_all();
      throw;
    }
    lock.lock();
    if (kept_[at].ticket == ticket) kept_[at].index = index;  // else another menu took the place meanwhile
    made_.notify_all();
    return index;
  }

 private:
  struct Kept {
    std::weak_ptr<const menu::SharedMenu> menu;
    std::shared_ptr<const WasteIndex> index;  // null while it is being made
    std::uint64_t ticket = 0;                 // 0: none
  };
  const Kept* find(const std::shared_ptr<const menu::SharedMenu>& menu) const {
    for (const Kept& k : kept_) {
      if (k.ticket != 0 && !k.menu.owner_before(menu) && !menu.owner_before(k.menu) && !k.menu.expired()) return &k;
    }
    return nullptr;
  }
  std::mutex mutex_;
  std::condition_variable made_;
  Kept kept_[2];             // GUARDED_BY(mutex_)
  std::size_t next_ = 0;     // GUARDED_BY(mutex_): the one replaced next
  std::uint64_t tickets_ = 0;  // GUARDED_BY(mutex_)
};

WasteIndexes& waste_indexes() {
  static WasteIndexes kept;
  return kept;
}

}  // namespace

Result<std::vector<WasteItemView>> waste_items(const WasteEnv& env, std::string_view search) {
  auto menu = menu::load_menu_items(env.menu, env.locale, env.menu_sources);
  if (!menu) return fail(std::move(menu.error()));
  const std::string key = search_key(search);
  const std::shared_ptr<const WasteIndex> index = waste_indexes().of(*menu);
  const std::vector<menu::MenuItemView>& items = (*menu)->items;
  std::vector<WasteItemView> out;
  if (key.empty()) out.reserve(index->listed.size());
  for (std::size_t k = 0; k < index->listed.size(); ++k) {
    const std::size_t i = index->listed[k];
    if (!key.empty() && index->folded(i).find(key) == std::string_view::npos) continue;
    const menu::MenuItemView& item = items[i];
    WasteItemView view{item.id, item.name, {}};
    const std::uint32_t begin = k == 0 ? 0 : index->size_ends[k - 1];
    view.sizes.reserve(index->size_ends[k] - begin);
    for (std::uint32_t p = begin; p < index->size_ends[k]; ++p) view.sizes.push_back(item.sizes[index->size_positions[p]].label);
    out.push_back(std::move(view));
  }
  return out;
}

Result<std::vector<WasteIngredientView>> waste_ingredients(const WasteEnv& env, std::string_view search) {
  auto branch = env.session.branch_id();
  if (!branch) return fail(std::move(branch.error()));
  const std::string key = search_key(search);
  std::vector<WasteIngredientView> out;
  for (const json::Value& row : branch_ingredient_rows(env.store, *branch)) {
    const json::Value* id = row.find("id");
    const json::Value* name = row.find("name");
    if (id == nullptr || !id->is_string() || name == nullptr || !name->is_string()) continue;
    if (!matches(key, *name->as_string())) continue;
    const json::Value* unit = row.find("unit");
    std::string u = unit != nullptr && unit->is_string() ? *unit->as_string() : std::string("pcs");
    std::vector<std::string> units = rules::units_of_same_kind(u);
    out.push_back(WasteIngredientView{*id->as_string(), *name->as_string(), std::move(u), std::move(units)});
  }
  text::sort_by_folded_name(out);
  return out;
}

void fold_item_names(const std::shared_ptr<const menu::SharedMenu>& menu) { (void)waste_indexes().of(menu); }

std::vector<WasteReasonView> waste_reasons(std::string_view locale) {
  std::vector<WasteReasonView> out;
  for (std::string_view code : kReasonCodes) {
    out.push_back(WasteReasonView{std::string(code), text::catalog_lookup(locale, "waste.reason_" + std::string(code))});
  }
  return out;
}

}  // namespace velto::waste
