// The start rule of the branch settings the core fetches itself when the synced settings row
// lacks them (the loyalty programme, the kitchen routing mode, the delivery settings): readers
// serve the synced field, else the cached copy (read_branch_settings), and a stale answer may
// start one fetch of the setting for the life of the core.
//
// claim_settings_fetch, asked after a reader got a cached (stale) answer, is true only when all of
// these hold, tested in this order: the session's branch can be read again; the synced row still
// lacks the field; a session exists and is online; the setting's name was not yet in the core's
// SettingsFetches (it is added in the same step). A name once added stays for the life of the
// core, whether its fetch starts, succeeds or fails: a failed fetch is not tried again until the
// core is made anew. Of readers that race, only the one whose claim added the name starts a fetch.
#pragma once

#include <mutex>
#include <set>
#include <string>
#include <string_view>

#include "core/session/branch_settings.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::session {

class SessionSlot;

inline const BranchSettingsSection kRoutingModeSettings{"kitchen_routing_effective", "cache:kitchen_routing_mode"};
inline const BranchSettingsSection kDeliverySettings{"delivery", "cache:delivery_settings"};

// The names of the settings whose fetch has been started (`settings_fetches`). Thread-safe; the
// mutex is held only for one look-up or insertion.
class SettingsFetches {
 public:
  // True when `name` was not there and is now.
  bool claim(std::string_view name);
  bool contains(std::string_view name) const;

 private:
  mutable std::mutex mutex_;  // guards names_
  std::set<std::string, std::less<>> names_;  // GUARDED_BY(mutex_)
};

bool claim_settings_fetch(store::Store& store, const SessionSlot& session, SettingsFetches& fetches,
                          const BranchSettingsSection& section);

}  // namespace velto::session
