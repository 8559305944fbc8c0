// The till lock: whether the signed-in user may work this terminal's till screens, and why not.
// Computed afresh on every call from the session, the device settings, the pointers and the
// branch's till rows; reads no network and never fails. First matching row wins:
// | nobody signed in; no branch in the device settings or reconfiguring; kitchen or waiter
// |   role kind                                          -> unlocked, teller_mode false
// | the user's own till open here                        -> unlocked, teller_mode true
// | permission data without "till.open"                  -> "not_permitted"
// | the user's till open on another terminal (ledger)    -> "open_elsewhere" with the till
// | an online sign-in of at most kPullWaitSecs ago named -> "checking": the shell waits for the
// |   an open till of the user, and the branch has not     pull (neither the opening form nor a
// |   had its first full pull                              lone till tab); can_open false
// | otherwise                                            -> "no_till", can_open
// Texts in the core's locale: "till.lock_title"/"till.lock_body", "till.lock_elsewhere_title"/
// "till.lock_elsewhere_body", "till.lock_not_permitted_title"/"till.lock_not_permitted_body" + " " +
// "till.lock_switch_hint"; "chrome.syncing"/"sync.freshness_never_synced" while checking. A fresh
// terminal cannot take the till up before its first pull (the sign-in's word lacks the till's
// figures), and once the pull is in the till's refresh adopts it; "checking" ends at the pull or
// after kPullWaitSecs, whichever comes first (then the opening form, whose check asks the service
// again and takes the till up, so nothing is opened twice).
//
// Three queries of the same screens, none failing:
// - session_capabilities: every catalogue key the signed-in session holds (session_can), in the
//   catalogue's order; empty when nobody is signed in;
// - session_has_permission: grants_allow of the pair; false when nobody is signed in.
// (The environment name is the core's configuration: the root answers it.)
//
// till_has_queued_op: whether the till has an open outbox item (not dead) of either type; a failed
// read counts as none.
// reconcile_current_till: the refresh of the pointer (adopt / keep / forget) with the opening-cash
// proposal; a failed read of the branch's tills keeps the pointer as it is.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/tills.h"
#include "base/error.h"
#include "base/time/datetime.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/till/current_till.h"
#include "core/till_ops/elsewhere.h"

namespace velto::till_ops {

// As long as a slow link's pull may take; a pull that never comes costs no more than this.
inline constexpr std::int64_t kPullWaitSecs = 30;

struct TillLockView {
  bool locked = false;
  std::string reason;
  std::string title;
  std::string body;
  bool can_open = false;
  bool teller_mode = false;
  std::optional<TillElsewhereView> elsewhere;

  bool operator==(const TillLockView&) const = default;
};

TillLockView till_lock(store::Store& store, const session::SessionSlot& session, std::string_view device_id,
                       std::string_view locale, const DateTime& now_utc);

std::vector<std::string> session_capabilities(const session::SessionSlot& session);
bool session_has_permission(const session::SessionSlot& session, std::string_view resource, std::string_view action);

bool till_has_queued_op(store::Store& store, const std::optional<std::string>& till_id, std::string_view op_a,
                        std::string_view op_b);

struct Adopt {
  api::TillRecord record;
};
struct Keep {};
struct Forget {};
using TillPick = std::variant<Adopt, Keep, Forget>;

TillPick pick_current_till(const std::vector<api::TillRecord>& records, std::string_view user_id,
                           std::string_view device_id, const std::optional<till::TillView>& current, bool open_queued,
                           bool close_queued);

std::optional<std::int64_t> last_declared_close(const std::vector<api::TillRecord>& records, std::string_view device_id);

Result<std::optional<till::TillView>> reconcile_current_till(store::Store& store, const session::SessionSlot& session,
                                                             std::string_view device_id,
                                                             lan::LanTills* lan);

}  // namespace velto::till_ops
