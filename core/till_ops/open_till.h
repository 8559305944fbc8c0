// Opening a till: a local command (the till's ledger row, its "open_till" item and the teller's
// pointer in one transaction, core/till/till_commands.h) after the check that the teller holds no
// open till here or elsewhere.
//
// open_till, in order; a refusal writes nothing:
// 1. the till context (till_session_context); a kitchen or waiter role kind, or permission data
//    without "till.open", is forbidden "tills" (the till lock's own rules);
// 2. the opening cash must fit 32 bits (validation "opening_cash" "amount is out of range");
// 3. the current till open: that till, already_open, nothing written;
// 4. the service's word: online, the branch's current-till pre-fill; when that fails, the sign-in's
//    remembered answer (login_open_prefill); offline none. Without a word the LAN is asked;
// 5. pick_other_open_till: Elsewhere answers the view; Resume adopts the service's till here
//    (adopt_till_on_device), advertises, already_open and sync_due;
// 6. Clear: a new till (v4 id, opened now with the clock skew, "+00:00"), an edit reason kept when
//    not blank after trimming (stored with its blanks), the device code, the verification of the
//    decision; the transaction (which answers the till a racing opening already wrote); then the
//    beacon, and sync_due.
// sync_due tells the caller (the root, which owns the sync) to start the till-open sync for the
// answered till; an opening that found the till already open starts none.
//
// login_open_prefill: "till:login_open:" + user, used only when its `at` lies within 300 s of
// now either way (a clock stepped back makes a future entry no fresher); a named open till of
// another terminal becomes `open_elsewhere`, one of this terminal (or of none) that the ledger
// holds becomes `open_till`; a null or not-open till gives an empty word.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "api/models/tills.h"
#include "base/error.h"
#include "base/time/datetime.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/till/current_till.h"
#include "core/lan/lan_tills.h"
#include "core/till_ops/elsewhere.h"

namespace velto::till_ops {

struct OpenTillOutcome {
  std::optional<till::TillView> till;
  std::string verification;
  std::optional<TillElsewhereView> elsewhere;
  bool already_open = false;
  bool sync_due = false;  // opened or taken up here by this act

  bool operator==(const OpenTillOutcome&) const = default;
};

// What an opening takes of the core.
struct TillActEnv {
  store::Store& store;
  const session::SessionSlot& session;
  std::string lan_device_id;
  DateTime now_with_skew;          // the act's time
  DateTime now_utc;                // the clock without skew
  std::int64_t clock_skew_secs = 0;
  // The branch's current-till pre-fill from the service; unset: no network here.
  std::function<Result<api::TillPreFill>(std::string_view branch_id)> prefill;
  // The LAN seam: peers' tills and this terminal's beacon, held for the act; null: no LAN.
  std::shared_ptr<lan::LanTills> lan;
};

std::optional<api::TillPreFill> login_open_prefill(store::Store& store, std::string_view user_id,
                                                   std::string_view device_id, const DateTime& now_utc);

Result<OpenTillOutcome> open_till(const TillActEnv& env, std::int64_t opening_cash,
                                  const std::optional<std::string>& edit_reason);

// Forbidden "tills" unless the signed-in role may work a till (kitchen and waiter role kinds never;
// with permission data, only holding "till.open").
Result<void> check_may_open_till(const session::SessionSlot& session);

}  // namespace velto::till_ops
