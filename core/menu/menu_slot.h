// MenuSlot: the stored shared menus of a core (an area object Core owns), one per display locale
// built since the catalog last changed, and invalidate_catalog_view, which drops them.
//
// Guarantees:
//   - The mutex is held only to look at or replace the stored handles, never while a menu is built.
//   - A menu handed out lives as long as a holder keeps it; dropping it from the slot ends nothing.
//   - At most kLocalesKept menus are kept: storing one of another locale beyond them drops the one
//     stored longest ago (a terminal moves between its two languages; each is kept, so a switch
//     back builds nothing).
//   - A build that began before an invalidation is not stored: find() hands out the slot's
//     generation, store() keeps the menu only while that generation is still current, and
//     invalidate() moves to the next one. Such a build is still returned to its caller.
//   - At most one reader's build of a locale runs for one generation, and one of the core's task:
//     begin_build() claims it, a second reader waits in wait_build() until end_build() and then
//     finds its menu (or builds in turn when that build failed or came too late to be stored).
//     The task's build runs at a lowered priority, so a reader never waits on it: a reader who
//     finds only the task's build under way builds hers at her own priority (both store the same
//     menu); the task waits on a reader's build as on its own. request_build() lets callers that
//     never build themselves ask for one build, until the one who started it says request_done().
// Thread-safe.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/menu/item_alone.h"

namespace velto::menu {

struct SharedMenu;

class MenuSlot {
 public:
  struct Found {
    std::shared_ptr<const SharedMenu> menu;  // null unless a menu of the asked locale is stored
    std::uint64_t generation = 0;            // hand back to store()
  };

  static constexpr std::size_t kLocalesKept = 2;

  // The stored menu built for `locale` (byte for byte), and the slot's generation.
  Found find(std::string_view locale) const;
  // Puts `menu` in place of the stored one of its locale unless the slot was invalidated since
  // `generation` was handed out; true when stored.
  bool store(std::shared_ptr<const SharedMenu> menu, std::uint64_t generation);
  // Drops every stored menu (holders keep theirs); the next find() of any locale misses.
  void invalidate();
  // The menu stored last, whatever its locale; null when empty.
  std::shared_ptr<const SharedMenu> current() const;
  // Claims the build of `locale` for `generation`, a reader's or (`task`) the core's task's: false
  // when one it would wait on is under way for them (a reader's, or for the task any), or when the
  // slot has moved past `generation`.
  bool begin_build(std::string_view locale, std::uint64_t generation, bool task = false);
  // Ends a claimed build (stored or not) and wakes its waiters.
  void end_build(std::string_view locale, std::uint64_t generation, bool task = false);
  // Waits while a build of `locale` claimed for `generation` that the caller waits on is under way
  // (returns at once when none is, or when the slot moved past `generation`).
  void wait_build(std::string_view locale, std::uint64_t generation, bool task = false) const;
  // Whether the slot has moved past `generation` (an invalidation since it was handed out).
  bool superseded(std::uint64_t generation) const;
  // The current generation for the first asking of a build of `locale` in it, until
  // request_done() of that generation: the one caller to start it; none for every other asking.
  std::optional<std::uint64_t> request_build(std::string_view locale);
  void request_done(std::string_view locale, std::uint64_t generation);
  // What reads of one item without a menu found of the cached lists (item_alone.h). Kept with the
  // exact texts it was found in, so invalidate() has nothing to drop there.
  ItemAloneIndexes& item_indexes() { return item_indexes_; }

 private:
  mutable std::mutex mutex_;  // guards menus_ and generation_
  std::vector<std::shared_ptr<const SharedMenu>> menus_;  // GUARDED_BY(mutex_); stored last at the back
  std::uint64_t generation_ = 0;  // GUARDED_BY(mutex_)
  struct Build {
    std::string locale;
    std::uint64_t generation = 0;
    bool task = false;  // the core's task's build, at its lowered priority
  };
  std::vector<Build> building_;   // GUARDED_BY(mutex_)
  std::vector<Build> requested_;  // GUARDED_BY(mutex_)
  mutable std::condition_variable built_;
  ItemAloneIndexes item_indexes_;
};

// Empties the slot (every locale's menu) so that the next load_menu_items builds again: after the catalog refresh has
// stored new entries, after pulled catalog rows were applied, after the asset bundle changed and
// when the terminal is reconfigured. Never fails.
void invalidate_catalog_view(MenuSlot& slot);

}  // namespace velto::menu
