// Branch settings: a feature's section of the branch's settings record.
//
// read_branch_settings prefers the synced record (sync_rows type "branch_settings", id = the
// branch id) and falls back to the section's cached copy in kv, so a feature works before the
// first pull and offline. A section present in the synced record wins even when it is null (the
// cache is then not read). A cache entry that is not JSON comes back as that text in a JSON
// string. Only the session's error (not signed in, no branch) is returned; a missing, damaged or
// unreadable record or cache entry degrades to the next source or to none. Each store read
// takes the lock by itself, so the record and the cache are read at two moments.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"
#include "base/json/json.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::session {

class SessionSlot;

struct BranchSettingsSection {
  std::string name;       // the section's field in the branch settings record
  std::string cache_key;  // kv entry holding a cached copy as JSON text
};

inline const BranchSettingsSection kStaffPoolSettings{"staff_pool", "cache:staff_pool_settings"};
inline const BranchSettingsSection kLoyaltySettings{"loyalty", "cache:loyalty_settings"};

enum class BranchSettingsSource { synced, cache };

struct BranchSettingsRead {
  std::optional<json::Value> value;
  BranchSettingsSource source = BranchSettingsSource::cache;

  bool operator==(const BranchSettingsRead&) const = default;
};

// The synced settings record of the branch as JSON; none when absent, unreadable or not JSON.
std::optional<json::Value> branch_settings_row(store::Store& store, std::string_view branch_id);

// The branch's "old_bill_hours" (the age from which an open bill counts as old) when it is a JSON
// integer in 1..168; else 3 (no record, a failed read, another value).
std::int64_t old_bill_hours(store::Store& store, std::string_view branch_id);

// The business's name the branch's settings carry ("org_name", a text with something besides white
// space, trimmed); none without a record, without the member or with another value.
std::optional<std::string> business_name(store::Store& store, std::string_view branch_id);

Result<BranchSettingsRead> read_branch_settings(store::Store& store, const SessionSlot& session,
                                                const BranchSettingsSection& section);

}  // namespace velto::session
