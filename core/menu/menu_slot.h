// MenuSlot: the one stored shared menu of a core (an area object Core owns), and
// invalidate_catalog_view, which drops it.
//
// Guarantees:
//   - The mutex is held only to look at or replace the stored handle, never while a menu is built.
//   - A menu handed out lives as long as a holder keeps it; dropping it from the slot ends nothing.
//   - A build that began before an invalidation is not stored: find() hands out the slot's
//     generation, store() keeps the menu only while that generation is still current, and
//     invalidate() moves to the next one. Such a build is still returned to its caller.
// Thread-safe.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>

#include "core/menu/item_alone.h"

namespace velto::menu {

struct SharedMenu;

class MenuSlot {
 public:
  struct Found {
    std::shared_ptr<const SharedMenu> menu;  // null unless a menu of the asked locale is stored
    std::uint64_t generation = 0;            // hand back to store()
  };

  // The stored menu when it was built for `locale` (byte for byte), and the slot's generation.
  Found find(std::string_view locale) const;
  // Puts `menu` in place of the stored one unless the slot was invalidated since `generation` was
  // handed out; true when stored.
  bool store(std::shared_ptr<const SharedMenu> menu, std::uint64_t generation);
  // Drops the stored menu (holders keep theirs); the next find() misses.
  void invalidate();
  // The stored menu, whatever its locale; null when empty.
  std::shared_ptr<const SharedMenu> current() const;
  // What reads of one item without a menu found of the cached lists (item_alone.h). Kept with the
  // exact texts it was found in, so invalidate() has nothing to drop there.
  ItemAloneIndexes& item_indexes() { return item_indexes_; }

 private:
  mutable std::mutex mutex_;  // guards menu_ and generation_
  std::shared_ptr<const SharedMenu> menu_;  // GUARDED_BY(mutex_)
  std::uint64_t generation_ = 0;  // GUARDED_BY(mutex_)
  ItemAloneIndexes item_indexes_;
};

// Empties the slot so that the next load_menu_items builds again: after the catalog refresh has
// stored new entries, after pulled catalog rows were applied, after the asset bundle changed and
// when the terminal is reconfigured. Never fails.
void invalidate_catalog_view(MenuSlot& slot);

}  // namespace velto::menu
