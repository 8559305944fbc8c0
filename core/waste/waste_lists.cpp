#include "core/waste/waste_lists.h"

#include <cstddef>
#include <functional>
#include <iterator>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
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

// The folded key of each item's name, in menu order, kept for the last two menus asked (a
// terminal's two languages, as the menu slot keeps them): the waste sheet's search is typed key by
// key over one menu, so each key folds only itself. A new menu (a catalog arrived, a language not
// kept) folds its names once.
class FoldedNames {
 public:
  std::shared_ptr<const std::vector<std::string>> of(const std::shared_ptr<const menu::SharedMenu>& menu) {
    {
      std::lock_guard lock(mutex_);
      for (const Kept& k : kept_) {
        if (k.names != nullptr && !k.menu.owner_before(menu) && !menu.owner_before(k.menu) && !k.menu.expired()) {
          return k.names;
        }
      }
    }
    auto names = std::make_shared<std::vector<std::string>>();
    names->reserve(menu->items.size());
    for (const menu::MenuItemView& item : menu->items) names->push_back(text::folded_key(item.name));
    std::lock_guard lock(mutex_);
    kept_[next_] = Kept{menu, names};
    next_ = (next_ + 1) % std::size(kept_);
    return names;
  }

 private:
  struct Kept {
    std::weak_ptr<const menu::SharedMenu> menu;
    std::shared_ptr<const std::vector<std::string>> names;
  };
  std::mutex mutex_;
  Kept kept_[2];          // GUARDED_BY(mutex_)
  std::size_t next_ = 0;  // GUARDED_BY(mutex_): the one replaced next
};

FoldedNames& folded_names() {
  static FoldedNames kept;
  return kept;
}

}  // namespace

Result<std::vector<WasteItemView>> waste_items(const WasteEnv& env, std::string_view search) {
  auto menu = menu::load_menu_items(env.menu, env.locale, env.menu_sources);
  if (!menu) return fail(std::move(menu.error()));
  const std::string key = search_key(search);
  const std::shared_ptr<const std::vector<std::string>> kept = folded_names().of(*menu);
  const std::vector<std::string>& folded = *kept;
  std::vector<WasteItemView> out;
  std::vector<std::string_view> keys;
  for (std::size_t i = 0; i < (*menu)->items.size(); ++i) {
    const menu::MenuItemView& item = (*menu)->items[i];
    bool costed = false;
    for (const menu::RecipeLineView& line : item.recipe_lines) costed = costed || line.org_ingredient_id.has_value();
    if (!costed || (!key.empty() && folded[i].find(key) == std::string::npos)) continue;
    WasteItemView view{item.id, item.name, {}};
    for (const menu::ItemSizeView& size : item.sizes) {
      for (const menu::RecipeLineView& line : item.recipe_lines) {
        if (line.size_label && *line.size_label == size.label) {
          view.sizes.push_back(size.label);
          break;
        }
      }
    }
    out.push_back(std::move(view));
    keys.push_back(folded[i]);
  }
  text::stable_sort_by_keys(out, std::move(keys), std::less<>());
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

void fold_item_names(const std::shared_ptr<const menu::SharedMenu>& menu) { (void)folded_names().of(menu); }

std::vector<WasteReasonView> waste_reasons(std::string_view locale) {
  std::vector<WasteReasonView> out;
  for (std::string_view code : kReasonCodes) {
    out.push_back(WasteReasonView{std::string(code), text::catalog_lookup(locale, "waste.reason_" + std::string(code))});
  }
  return out;
}

}  // namespace velto::waste
