#include "core/menu/menu_slot.h"

#include <algorithm>

#include "core/menu/shared_menu.h"

namespace velto::menu {

MenuSlot::Found MenuSlot::find(std::string_view locale) const {
  std::lock_guard lock(mutex_);
  for (const auto& menu : menus_) {
    if (menu->locale == locale) return {menu, generation_};
  }
  return {nullptr, generation_};
}

bool MenuSlot::store(std::shared_ptr<const SharedMenu> menu, std::uint64_t generation) {
  std::vector<std::shared_ptr<const SharedMenu>> dropped;  // released after the unlock
  std::lock_guard lock(mutex_);
  if (generation != generation_) return false;
  const auto same = std::ranges::find_if(menus_, [&](const auto& kept) { return kept->locale == menu->locale; });
  if (same != menus_.end()) {
    dropped.push_back(std::move(*same));
    menus_.erase(same);
  } else if (menus_.size() >= kLocalesKept) {
    dropped.push_back(std::move(menus_.front()));
    menus_.erase(menus_.begin());
  }
  menus_.push_back(std::move(menu));
  return true;
}

void MenuSlot::invalidate() {
  std::vector<std::shared_ptr<const SharedMenu>> dropped;
  std::lock_guard lock(mutex_);
  ++generation_;
  dropped.swap(menus_);
}

std::shared_ptr<const SharedMenu> MenuSlot::current() const {
  std::lock_guard lock(mutex_);
  return menus_.empty() ? nullptr : menus_.back();
}

void invalidate_catalog_view(MenuSlot& slot) { slot.invalidate(); }

}  // namespace velto::menu
