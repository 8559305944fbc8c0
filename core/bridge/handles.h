// The counted handles through which the UI holds the one core object.
//
// A handle is an id in a table, never an address, and never reused: a stale or forged id finds
// nothing. Each id counts its references: `new` gives the UI its first, the UI adds one for each
// call it makes (core_bridge_retain) and the call consumes it; when the count reaches zero the id
// is gone, while calls still running keep the core alive through their own shared reference.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <vector>

namespace velto {
class Core;
}  // namespace velto

namespace velto::bridge {

// The API object behind a handle: the core and the bridge lock that every call body takes shared
// (no call takes it exclusively yet).
struct Bridge {
  explicit Bridge(std::shared_ptr<Core> c) : core(std::move(c)) {}
  std::shared_ptr<Core> core;
  std::shared_mutex lock;
};

class HandleTable {
 public:
  // The process's one table.
  static HandleTable& instance();

  // A new id for `core` holding one reference.
  std::uint64_t add(std::shared_ptr<Core> core);
  // One more reference; false for an unknown or released id.
  bool retain(std::uint64_t id);
  // One reference fewer; the id goes with its last. Unknown ids are ignored.
  void release(std::uint64_t id);
  // Consumes the reference lent to a call and hands the call its bridge; null for an unknown or
  // released id.
  std::shared_ptr<Bridge> take(std::uint64_t id);
  // Forgets every id, whatever its references, and hands over their bridges: a reference released
  // later finds nothing.
  std::vector<std::shared_ptr<Bridge>> take_all();
  // The number of references `id` holds (0 when gone).
  std::int64_t references(std::uint64_t id) const;

 private:
  struct Entry {
    std::shared_ptr<Bridge> bridge;
    std::int64_t refs = 0;
  };
  mutable std::mutex mutex_;
  std::uint64_t next_id_ = 1;                            // GUARDED_BY(mutex_)
  std::unordered_map<std::uint64_t, Entry> entries_;     // GUARDED_BY(mutex_)
};

}  // namespace velto::bridge
