#include "core/session/teller_row_refresh.h"

#include <optional>
#include <string>

#include "core/session/authz_snapshot_check.h"
#include "core/session/session.h"
#include "core/session/session_blob.h"
#include "core/session/staff_grants.h"
#include "core/store/names.h"
#include "core/store/store.h"
#include "core/store/sync_rows.h"

namespace velto::session {
namespace {

// Changes the session of `user_id` and stores it; nothing when somebody else (or nobody) is in.
template <class F>
void change_for(SessionSlot& session, store::Store& store, const std::string& user_id, F&& change) {
  std::optional<SessionState> copy;
  session.update([&](SessionState& state) {
    if (state.snapshot.user_id != user_id) return;
    change(state);
    state.snapshot.permissions_loaded = true;
    copy = state;
  });
  if (copy) store_session_blob(store, *copy);
}

}  // namespace

std::vector<api::UserPermissionItem> permission_entries_from_texts(const json::Value& list) {
  std::vector<api::UserPermissionItem> out;
  const json::Array* items = list.as_array();
  if (items == nullptr) return out;
  for (const json::Value& item : *items) {
    const std::string* text = item.as_string();
    if (text == nullptr) continue;
    const std::size_t colon = text->find(':');
    if (colon == std::string::npos) continue;
    out.push_back({text->substr(colon + 1), true, text->substr(0, colon)});
  }
  return out;
}

void session_refresh_from_teller_row(SessionSlot& session, store::Store& store, std::string_view branch_id) {
  const auto snap = session.snapshot();
  if (!snap) return;
  const std::string user_id = snap->user_id;

  std::optional<std::int64_t> row_epoch;
  for (const json::Value& row : store::sync_rows_read_type(store, branch_id, store::row::teller)) {
    const json::Value* id = row.find("id");
    if (id == nullptr || id->as_string() == nullptr || *id->as_string() != user_id) continue;
    if (const json::Value* epoch = row.find("authz_epoch"); epoch != nullptr && epoch->is_i64()) {
      row_epoch = epoch->as_i64();
    }
    if (const json::Value* permissions = row.find("permissions"); permissions != nullptr && permissions->as_array()) {
      auto entries = permission_entries_from_texts(*permissions);
      auto grants = read_authz_limits(row);
      change_for(session, store, user_id, [&](SessionState& state) {
        state.permissions = std::move(entries);
        if (grants) state.authz = std::move(grants);
      });
    }
    break;
  }

  const auto body = load_verified_snapshot(store, branch_id);
  if (!body || (row_epoch && body->org_epoch < *row_epoch)) return;
  auto grants = snapshot_user_grants(*body, user_id);
  if (!grants) return;
  change_for(session, store, user_id, [&](SessionState& state) { state.authz = std::move(grants); });
}

}  // namespace velto::session
