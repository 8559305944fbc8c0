/*
 * Keeps finished menus behind one mutex and coordinates who builds the next one. A generation
 * number ties the steps together: find() hands it out, and begin_build(), store() and end_build()
 * take it back, so work begun before invalidate() can't pass for current. Claims in building_ and
 * requests in requested_ are separate lists, both matched by locale and generation. Each change
 * that can release a waiter is followed by a notify on built_.
 */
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
  // Declared before the lock because locals are destroyed in reverse order; if this was the last
  // handle, the menu's destructor then runs without holding up other threads.
  std::vector<std::shared_ptr<const SharedMenu>> dropped;  // released after the unlock
  std::lock_guard lock(mutex_);
  if (generation != generation_) return false;
  // A locale stored again moves to the back: with [en, de] kept, storing en gives [de, en], and
  // storing fr after that drops de.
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
  {
    std::lock_guard lock(mutex_);
    // Raised in the same locked section that empties the list, so no store() of the older
    // generation can slip in between.
    ++generation_;
    dropped.swap(menus_);
  }
  built_.notify_all();  // a reader waiting on a build of the older generation builds afresh
}

std::shared_ptr<const SharedMenu> MenuSlot::current() const {
  std::lock_guard lock(mutex_);
  return menus_.empty() ? nullptr : menus_.back();
}

namespace {

template <class Builds>
auto find_build(Builds& builds, std::string_view locale, std::uint64_t generation) {
  return std::ranges::find_if(builds, [&](const auto& b) { return b.generation == generation && b.locale == locale; });
}

}  // namespace

bool MenuSlot::begin_build(std::string_view locale, std::uint64_t generation, bool task) {
  std::lock_guard lock(mutex_);
  if (generation != generation_) return false;
  // A reader's build holds back every other; the task's only another task's.
  for (const Build& b : building_) {
    // For a reader (`task` false) only entries with b.task false block; for the task every entry
    // does. A reader's and the task's claim can therefore stand side by side, which is why
    // end_build() matches the flag too.
    if (b.generation == generation && b.locale == locale && (task || !b.task)) return false;
  }
  std::erase_if(building_, [&](const Build& b) { return b.generation != generation_; });
  building_.push_back({std::string(locale), generation, task});
  return true;
}

void MenuSlot::end_build(std::string_view locale, std::uint64_t generation, bool task) {
  {
    std::lock_guard lock(mutex_);
    const auto at = std::ranges::find_if(
        building_, [&](const Build& b) { return b.generation == generation && b.locale == locale && b.task == task; });
    // The entry may already be gone, since begin_build() clears claims of older generations.
    if (at != building_.end()) building_.erase(at);
  }
  built_.notify_all();
}

void MenuSlot::wait_build(std::string_view locale, std::uint64_t generation, bool task) const {
  std::unique_lock lock(mutex_);
  built_.wait(lock, [&] {
    if (generation != generation_) return true;
    return std::ranges::none_of(building_, [&](const Build& b) {
      // The same condition as in begin_build(); if the two differed, a caller could be refused a
      // claim and yet find nothing to wait for.
      return b.generation == generation && b.locale == locale && (task || !b.task);
    });
  });
}

bool MenuSlot::superseded(std::uint64_t generation) const {
  std::lock_guard lock(mutex_);
  return generation != generation_;
}

std::optional<std::uint64_t> MenuSlot::request_build(std::string_view locale) {
  std::lock_guard lock(mutex_);
  std::erase_if(requested_, [&](const Build& b) { return b.generation != generation_; });
  if (find_build(requested_, locale, generation_) != requested_.end()) return std::nullopt;
  requested_.push_back({std::string(locale), generation_});
  return generation_;
}

void MenuSlot::request_done(std::string_view locale, std::uint64_t generation) {
  std::lock_guard lock(mutex_);
  // Matching the generation keeps a late call for an older one from clearing the current request
  // of the same locale.
  if (auto at = find_build(requested_, locale, generation); at != requested_.end()) requested_.erase(at);
}

void invalidate_catalog_view(MenuSlot& slot) { slot.invalidate(); }

}  // namespace velto::menu
