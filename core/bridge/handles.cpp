/*
 * Keeps a mutex-guarded map from ids to counted bridges. An entry starts with the one reference
 * add gives it, and the release or take that brings the count to zero erases it. The bridge itself
 * is shared, so whoever got it from take can go on using it after the id is gone.
 */
#include "core/bridge/handles.h"

#include "core/core.h"

namespace velto::bridge {

HandleTable& HandleTable::instance() {
  // Never destroyed: calls may still finish on pool threads while the process exits.
  static auto* table = new HandleTable();
  return *table;
}

std::uint64_t HandleTable::add(std::shared_ptr<Core> core) {
  auto bridge = std::make_shared<Bridge>(std::move(core));
  std::lock_guard lock(mutex_);
  // Ids start at 1, so 0 can stand for no handle.
  std::uint64_t id = next_id_++;
  entries_.emplace(id, Entry{std::move(bridge), 1});
  return id;
}

bool HandleTable::retain(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return false;
  ++it->second.refs;
  return true;
}

void HandleTable::release(std::uint64_t id) {
  std::shared_ptr<Bridge> last;  // dropped outside the lock: it may end the core
  {
    std::lock_guard lock(mutex_);
    auto it = entries_.find(id);
    if (it == entries_.end()) return;
    if (--it->second.refs <= 0) {
      last = std::move(it->second.bridge);
      entries_.erase(it);
    }
  }
}

std::shared_ptr<Bridge> HandleTable::take(std::uint64_t id) {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  if (it == entries_.end()) return nullptr;
  std::shared_ptr<Bridge> bridge = it->second.bridge;
  // The copy above outlives the erase, so the core cannot end here while the mutex is held.
  if (--it->second.refs <= 0) entries_.erase(it);
  return bridge;
}

std::vector<std::shared_ptr<Bridge>> HandleTable::take_all() {
  std::vector<std::shared_ptr<Bridge>> out;
  std::lock_guard lock(mutex_);
  out.reserve(entries_.size());
  for (auto& [id, entry] : entries_) out.push_back(std::move(entry.bridge));
  entries_.clear();
  return out;
}

std::int64_t HandleTable::references(std::uint64_t id) const {
  std::lock_guard lock(mutex_);
  auto it = entries_.find(id);
  return it == entries_.end() ? 0 : it->second.refs;
}

}  // namespace velto::bridge
