#include "core/session/session_replace.h"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"
#include "core/session/session_blob.h"
#include "core/store/kv.h"
#include "core/store/store_tx.h"

namespace velto::session {
namespace {

std::span<const std::uint8_t> blob_bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace

bool replace_session(store::Store& store, SessionSlot& slot, std::optional<SessionState> state, bool write_active_user,
                     const std::function<bool()>& still_current) {
  const std::string bytes = state ? encode_session_blob(*state) : std::string();
  bool ran = false;
  bool in_force = true;
  (void)store::write_in_store_tx(store, [&](const store::StoreLock& locked, std::vector<std::string>&) -> Result<void> {
    ran = true;
    if (still_current && !still_current()) {
      in_force = false;
      return fail(VeltoError::validation("session", "another sign-in or sign-out came first"));
    }
    sqlite::Connection& conn = locked.conn();
    const std::string stamp = store::utc_stamp(locked.clock());
    if (state) {
      (void)store::blob_set_on(conn, kSessionBlobKey, blob_bytes_of(bytes), stamp);
      (void)store::kv_set_on(conn, kSignedInBeforeKey, "1", stamp);
      if (write_active_user) {
        const std::string& user = state->snapshot.user_id;
        (void)(user.empty() ? store::kv_delete_on(conn, kActiveUserKey) : store::kv_set_on(conn, kActiveUserKey, user, stamp));
      }
    } else {
      (void)store::blob_delete_on(conn, kSessionBlobKey);
    }
    slot.set(std::move(state));
    return {};
  });
  if (!ran) {  // the store could not begin a transaction
    in_force = !still_current || still_current();
    if (in_force) slot.set(std::move(state));
  }
  return in_force;
}

}  // namespace velto::session
