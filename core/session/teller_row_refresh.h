// session_refresh_from_teller_row: the signed-in person's permissions and grants from the
// branch's synced "teller" row, then from the stored verified permission snapshot when that is at
// least as new as the row's "authz_epoch". Runs after each pull that applied rows and right after
// an offline sign-in (which gets its permissions here).
//
// 1. nobody signed in: nothing is read;
// 2. the first teller row (row-id order) whose "id" is the user id: when its "permissions" is an
//    array, the session's permissions become its "resource:action" texts (split at the first
//    colon; other elements skipped), its grants (read_authz_limits) replace the session's when it
//    has any, permissions_loaded becomes true;
// 3. the verified snapshot of the branch, when its org_epoch >= the row's authz_epoch (or there
//    is no row or no usable epoch), gives the person's grants when it lists the person as active.
// Each change is made only while the same person is still signed in, and "session:blob" is
// stored after the lock is released. Nothing is reported.
#pragma once

#include <string_view>
#include <vector>

#include "api/models/staff.h"
#include "base/json/value.h"

namespace velto::store {
class Store;
}  // namespace velto::store

namespace velto::session {

class SessionSlot;

std::vector<api::UserPermissionItem> permission_entries_from_texts(const json::Value& list);

void session_refresh_from_teller_row(SessionSlot& session, store::Store& store, std::string_view branch_id);

}  // namespace velto::session
