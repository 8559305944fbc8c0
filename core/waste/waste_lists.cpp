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

// What waste_items keeps of a menu, made once for it: the items with a costed recipe line in the
// list's order (by folded name, menu order among equals), each with its folded name and what the
// list shows of it (id, name, the sizes some recipe line names), packed in one text in that order:
// a search reads it front to back, never the menu's own items (made on another thread, their
// memory far from the screen's). A search only filters that order: a sort of the whole list,
// filtered, is the filtered list sorted.
struct WasteIndex {
  struct Listed {
    std::uint32_t folded_end;  // in `folded`, from the previous item's end
    std::uint32_t id_end;      // in `text`, from the previous item's end (labels_end)
    std::uint32_t name_end;
    std::uint32_t labels_end;  // in `label_ends`: this item's sizes end there
  };
  std::string folded;                     // the folded names, in the list's order
  std::string text;                       // each item's id, name and size labels, in the list's order
  std::vector<Listed> listed;
  std::vector<std::uint32_t> label_ends;  // each size label's end in `text`
};

// Every item's folded name, in menu order, one after the other.
struct MenuFolds {
  std::string text;
  std::vector<std::uint32_t> ends;
  std::string_view of(std::size_t item) const {
    const std::uint32_t begin = item == 0 ? 0 : ends[item - 1];
    return std::string_view(text).substr(begin, ends[item] - begin);
  }
};

// The folded names of the menus made so far, by name: a catalog change replaces the menus, and
// mostly keeps their names (and both languages' menus are made again), so a name is folded once.
// Kept in two generations of at most kGeneration names each; a name of the older one is moved into
// the newer when it is asked for again.
class NameFolds {
 public:
  MenuFolds of(const std::vector<menu::MenuItemView>& items) {
    MenuFolds folds;
    folds.ends.reserve(items.size());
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
      folds.text += it->second;
      folds.ends.push_back(static_cast<std::uint32_t>(folds.text.size()));
    }
    return folds;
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
  const MenuFolds folds = name_folds().of(menu.items);
  struct Key {
    std::uint64_t prefix;
    std::uint32_t item;
  };
  std::vector<Key> keys;
  for (std::size_t i = 0; i < menu.items.size(); ++i) {
    const auto& lines = menu.items[i].recipe_lines;
    if (std::any_of(lines.begin(), lines.end(), [](const auto& l) { return l.org_ingredient_id.has_value(); })) {
      keys.push_back(Key{order_prefix(folds.of(i)), static_cast<std::uint32_t>(i)});
    }
  }
  // By folded name, then menu order: a total order, so the sort needs not be stable.
  std::sort(keys.begin(), keys.end(), [&folds](const Key& a, const Key& b) {
    if (a.prefix != b.prefix) return a.prefix < b.prefix;
    const int c = folds.of(a.item).compare(folds.of(b.item));
    return c != 0 ? c < 0 : a.item < b.item;
  });
  auto index = std::make_shared<WasteIndex>();
  index->listed.reserve(keys.size());
  auto end_of = [](const std::string& s) { return static_cast<std::uint32_t>(s.size()); };
  for (const Key& k : keys) {
    const menu::MenuItemView& item = menu.items[k.item];
    WasteIndex::Listed l{};
    index->folded += folds.of(k.item);
    l.folded_end = end_of(index->folded);
    index->text += item.id;
    l.id_end = end_of(index->text);
    index->text += item.name;
    l.name_end = end_of(index->text);
    // The item's size labels, in catalog order, that some recipe line names.
    for (const menu::ItemSizeView& size : item.sizes) {
      for (const menu::RecipeLineView& line : item.recipe_lines) {
        if (line.size_label && *line.size_label == size.label) {
          index->text += size.label;
          index->label_ends.push_back(end_of(index->text));
          break;
        }
      }
    }
    l.labels_end = static_cast<std::uint32_t>(index->label_ends.size());
    index->listed.push_back(l);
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
  return waste_items(*menu, search);
}

std::vector<WasteItemView> waste_items(const std::shared_ptr<const menu::SharedMenu>& menu, std::string_view search) {
  const std::string key = search_key(search);
  const std::shared_ptr<const WasteIndex> index = waste_indexes().of(menu);
  const std::string_view folded = index->folded;
  const std::string_view text = index->text;
  std::vector<WasteItemView> out;
  if (key.empty()) out.reserve(index->listed.size());
  std::uint32_t folded_begin = 0;
  std::uint32_t text_begin = 0;
  std::uint32_t labels_begin = 0;
  for (const WasteIndex::Listed& l : index->listed) {
    const bool match = key.empty() || folded.substr(folded_begin, l.folded_end - folded_begin).find(key) != std::string_view::npos;
    if (match) {
      WasteItemView view{std::string(text.substr(text_begin, l.id_end - text_begin)),
                         std::string(text.substr(l.id_end, l.name_end - l.id_end)),
                         {}};
      view.sizes.reserve(l.labels_end - labels_begin);
      std::uint32_t label_begin = l.name_end;
      for (std::uint32_t p = labels_begin; p < l.labels_end; ++p) {
        view.sizes.emplace_back(text.substr(label_begin, index->label_ends[p] - label_begin));
        label_begin = index->label_ends[p];
      }
      out.push_back(std::move(view));
    }
    folded_begin = l.folded_end;
    text_begin = l.labels_end > labels_begin ? index->label_ends[l.labels_end - 1] : l.name_end;
    labels_begin = l.labels_end;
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
