// Cash spot checks: a look, mid-shift, at a till's live drawer figures, guarded by the capability
// "till.cash_spot_check". A person without it counts blind; someone who holds it can unlock one
// look for them with their PIN (a one-time approval). Every look and every print is recorded: a
// ledger_spot_views row and one queued "spot_report_view" command, in one transaction.
//
// One-time approval: approve_cash_spot checks the approver's PIN for the capability
// (approve_capability) and keeps the approval in kv "cash_spot:approval:" + its id, written whole
// (id, capability, approver_id, approver_name, amount_minor, value_minor, percent_bps). The look
// that rests on it takes the entry (DELETE ... RETURNING) inside its own transaction and accepts it
// only when its capability is the cash spot's and its approver is the given approval's; so a look
// that fails to record rolls the entry back with it, an entry that does not fit stays, and of two
// callers presenting one approval exactly one gets the look. A holder of the capability needs no
// approval and leaves any given one in place.
//
// record_cash_spot_look, after the caller gathered the open till's figures: the gate above, then
// the row {approval_id, approval_wire, approved_by, approved_by_name, branch_id, device_id, id,
// printed:false, till_id, viewed_at, viewed_by, viewed_by_name} (keys in byte order; viewed_at the
// clock plus the server skew, UTC written "+00:00") and the command {"till_id", "device_id",
// "request": {device_id, id, printed:false, viewed_at}, "approval"} (the approval in the service's
// form, api::live_approval_to_value, or null), item id = idempotency key = the view id, behind the
// till's open item while that is queued; then the till's spot views.
//
// record_cash_spot_print: only the person who took the look may print it, and a look taken without
// an approval only a holder of the capability; the row gets printed:true and printed_at, and the
// print is queued with the request {device_id, id, printed:true, printed_at, viewed_at}. While this
// look's last print item is still unsent (pending or dead) it takes the new print; once that item
// went out, the print is queued anew as "<view>:print:" + a new UUID, so the service learns of every
// print. The first print's item is "<view>:print".
//
// Refusals are forbidden "till" with the text of "spot.needs_pin" or "spot.blind" in the locale.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/order_requests.h"
#include "base/error.h"
#include "base/time/datetime.h"
#include "core/session/capability_decision.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/till/current_till.h"
#include "core/till/till_records.h"
#include "core/store/names.h"

namespace velto::till {

inline constexpr std::string_view kCashSpotCapability = "till.cash_spot_check";
inline constexpr std::string_view kCashSpotApprovalPrefix = "cash_spot:approval:";
inline constexpr std::string_view kSpotViewOp = store::op::spot_report_view;

// What a look or a print reads of the core when it begins.
struct SpotEnv {
  store::Store& store;
  const session::SessionSlot& session;
  std::string locale;
  std::string lan_device_id;
  DateTime now_with_skew;
  std::int64_t clock_skew_secs = 0;
};

bool can_cash_spot_check(const session::SessionSlot& session);
// The named decision, except that a signed-in person is always offered someone else's PIN.
session::ActDecisionView cash_spot_access(const session::SessionSlot& session, std::string_view locale);

VeltoError spot_needs_pin_refusal(std::string_view locale);
VeltoError spot_blind_refusal(std::string_view locale);

Result<api::ApprovalView> approve_cash_spot(const session::SessionSlot& session, store::Store& store,
                                            std::string_view locale, std::string_view pin);

// The gate on its own (the close figures): passes a holder of the capability, else takes the
// approval's entry as above, in a transaction of its own.
Result<void> consume_cash_spot_approval(const session::SessionSlot& session, store::Store& store,
                                        std::string_view locale, const std::optional<api::ApprovalView>& approval);

// The gate decided without spending anything: passes a holder of the capability, else an
// approval whose kv entry is there and fits (as above); the entry stays. A look checks again when
// it takes the entry, so of two callers presenting one approval only one still gets the look.
Result<void> cash_spot_access_fits(const session::SessionSlot& session, store::Store& store, std::string_view locale,
                                   const std::optional<api::ApprovalView>& approval);
// Refuses a report of a till that is still open to someone without the capability.
Result<void> blind_report_refusal(const session::SessionSlot& session, std::string_view locale, bool till_is_open);

struct SpotLook {
  std::string view_id;
  std::vector<SpotViewLineView> views;  // the till's spot views after the look

  bool operator==(const SpotLook&) const = default;
};

Result<SpotLook> record_cash_spot_look(const SpotEnv& env, const TillView& till,
                                       const std::optional<api::ApprovalView>& approval);

Result<SpotViewLineView> record_cash_spot_print(const SpotEnv& env, std::string_view view_id);

// The till's spot views under the store lock.
Result<std::vector<SpotViewLineView>> list_spot_views_locked(store::Store& store, std::string_view till_id);

}  // namespace velto::till
