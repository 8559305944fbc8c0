#include "core/menu/menu_slot.h"

#include "core/menu/shared_menu.h"

namespace velto::menu {

MenuSlot::Found MenuSlot::find(std::string_view locale) const {
  std::lock_guard lock(mutex_);
  if (menu_ && menu_->locale == locale) return {menu_, generation_};
  return {nullptr, generation_};
}

bool MenuSlot::store(std::shared_ptr<const SharedMenu> menu, std::uint64_t generation) {
  std::shared_ptr<const SharedMenu> dropped;  // released after the unlock
  std::lock_guard lock(mutex_);
  if (generation != generation_) return false;
  dropped = std::exchange(menu_, std::move(menu));
  return true;
}

void MenuSlot::invalidate() {
  std::shared_ptr<const SharedMenu> dropped;
  std::lock_guard lock(mutex_);
  ++generation_;
  dropped = std::move(menu_);
  menu_ = nullptr;
}

std::shared_ptr<const SharedMenu> MenuSlot::current() const {
  std::lock_guard lock(mutex_);
  return menu_;
}

void invalidate_catalog_view(MenuSlot& slot) { slot.invalidate(); }

}  // namespace velto::menu
