/*
 * Reads the branch's settings from the synced record, and for feature sections falls back to a
 * copy in kv. The readers all go through branch_settings_row, which folds every failure into none,
 * so each caller picks its own fallback: a default number, no name, or the cache.
 */
#include "core/session/branch_settings.h"

#include "core/session/session.h"
#include "core/store/store.h"
#include "rules/text.h"

namespace velto::session {

std::optional<json::Value> branch_settings_row(store::Store& store, std::string_view branch_id) {
  auto locked = store.store_lock();
  // The branch id is bound once and used for both columns, so a row whose id differs from its
  // branch is not found.
  auto data = locked.conn().query_optional<std::string>(
      "SELECT data FROM sync_rows WHERE branch_id=?1 AND type='branch_settings' AND id=?1", branch_id);
  if (!data || !*data) return std::nullopt;
  auto value = json::parse(**data);
  if (!value) return std::nullopt;
  return std::move(*value);
}

std::int64_t old_bill_hours(store::Store& store, std::string_view branch_id) {
  constexpr std::int64_t kDefault = 3;
  const auto record = branch_settings_row(store, branch_id);
  if (!record) return kDefault;
  const json::Value* v = record->find("old_bill_hours");
  if (v == nullptr || !v->is_i64()) return kDefault;
  const std::optional<std::int64_t> hours = v->as_i64();
  // Both ends count: 1 and 168 are taken, while 0 and 169 give 3.
  if (!hours || *hours < 1 || *hours > 168) return kDefault;
  return *hours;
}

std::optional<std::string> business_name(store::Store& store, std::string_view branch_id) {
  const auto record = branch_settings_row(store, branch_id);
  if (!record || !record->is_object()) return std::nullopt;
  const json::Value* v = record->find("org_name");
  if (v == nullptr || !v->is_string()) return std::nullopt;
  // The trimmed view points into record, so the name is copied into a string before record goes
  // away.
  const std::string_view name = rules::trim_white_space(*v->as_string());
  if (name.empty()) return std::nullopt;
  return std::string(name);
}

Result<BranchSettingsRead> read_branch_settings(store::Store& store, const SessionSlot& session,
                                                const BranchSettingsSection& section) {
  // The session is checked before any store read, so its error comes back whatever the store
  // holds.
  auto branch = session.branch_id();
  if (!branch) return fail(std::move(branch.error()));

  if (auto record = branch_settings_row(store, *branch); record && record->is_object()) {
    if (const json::Value* v = record->find(section.name)) {
      // The source stays synced, which lets a caller tell a section set to null from one found
      // nowhere.
      if (v->is_null()) return BranchSettingsRead{std::nullopt, BranchSettingsSource::synced};
      return BranchSettingsRead{*v, BranchSettingsSource::synced};
    }
  }

  auto cached = store.kv_get(section.cache_key);
  if (!cached || !*cached) return BranchSettingsRead{std::nullopt, BranchSettingsSource::cache};
  // A cached null parses, so it comes back as a JSON null value, not as an empty optional like a
  // synced null.
  auto parsed = json::parse(**cached);
  if (parsed) return BranchSettingsRead{std::move(*parsed), BranchSettingsSource::cache};
  // The text is moved only after parsing has failed: gold tier becomes the JSON string "gold
  // tier", while a cached 7 was returned above as a number.
  return BranchSettingsRead{json::Value(std::move(**cached)), BranchSettingsSource::cache};
}

}  // namespace velto::session
