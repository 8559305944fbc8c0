// The till lock: whether the signed-in user may work this terminal's till screens, and why not.
// Computed afresh on every call from the session, the device settings, the pointers and the
// branch's till rows; reads no network and never fails. First matching row wins:
// | nobody signed in; no branch in the device settings or reconfiguring; kitchen or waiter
// |   role kind                                          -> unlocked, teller_mode false
// | the user's own till open here                        -> unlocked, teller_mode true
// | permission data without "till.open"                  -> "not_permitted"
// | the user's till open on another terminal (ledger)    -> "open_elsewhere" with the till
// | otherwise                                            -> "no_till", can_open
// Texts in the core's locale: "till.lock_title"/"till.lock_body", "till.lock_elsewhere_title"/
// "till.lock_elsewhere_body", "till.lock_not_permitted_title"/"till.lock_not_permitted_body" + " " +
// "till.lock_switch_hint".
//
// till_has_queued_op: whether the till has an open outbox item (not dead) of either type; a failed
// read counts as none.
// reconcile_current_till: the refresh of the pointer (adopt / keep / forget) with the opening-cash
// proposal; a failed read of the branch's tills keeps the pointer as it is.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/tills.h"
#include "base/error.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/till/current_till.h"
#include "core/till_ops/elsewhere.h"

namespace velto::till_ops {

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
                       std::string_view locale);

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
                                                             const std::function<void()>& advertise);

}  // namespace velto::till_ops
