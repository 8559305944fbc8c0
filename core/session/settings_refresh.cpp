#include "core/session/settings_refresh.h"

#include "core/session/session.h"

namespace velto::session {

bool SettingsFetches::claim(std::string_view name) {
  std::lock_guard lock(mutex_);
  return names_.emplace(name).second;
}

bool SettingsFetches::contains(std::string_view name) const {
  std::lock_guard lock(mutex_);
  return names_.contains(name);
}

bool claim_settings_fetch(store::Store& store, const SessionSlot& session, SettingsFetches& fetches,
                          const BranchSettingsSection& section) {
  auto branch = session.branch_id();
  if (!branch) return false;
  if (auto record = branch_settings_row(store, *branch); record && record->is_object()) {
    if (record->find(section.name) != nullptr) return false;
  }
  const auto snapshot = session.snapshot();
  if (!snapshot || !snapshot->online) return false;
  return fetches.claim(section.name);
}

}  // namespace velto::session
