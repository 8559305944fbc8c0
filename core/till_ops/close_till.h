// Closing a till, the close's preflight and the forced close.
//
// close_preflight: the held orders that stay open after a close ("held" or "resumed" in the
// held-order list, swept first), then the walk-in cart when it has lines (a held order it was
// resumed from is listed once, as the cart); title "till.held_open_title" with {count}, body
// "till.held_open_body". Never fails: what cannot be read counts as empty.
// park_open_carts: the walk-in cart with lines parked as a held order, under the cart lock, in
// one transaction; a failed park leaves the cart as it was (and it is then listed as the cart).
//
// close_till, in order; every input is checked before anything is swept, parked or written:
// 1. the open till ("till" "no open till"); the counted cash must fit 32 bits ("closing_cash"
//    "amount is out of range"); the close figures (none when they cannot be computed); blind
//    counts resolved with "spot.blind_count_note"; the entries checked;
// 2. without leave_held_open, held orders open: "held_orders" "held orders are still open";
// 3. the close time (now with the skew, never before the till's opening), a blank cash note
//    counts as none;
// 4. the carts parked just before the transaction, the held orders left open counted (null
//    in the request when beyond 32 bits); the transaction (core/till/till_commands.h);
// 5. after commit: the opening-cash proposal is the counted cash; the flush (at most 2.5 s; the
//    caller's, holding no lock); the beacon; `queued` and the lines: the service's kept answer
//    when the close item has gone, else the local reconciliation. A store error after the commit
//    is no failure: the close stands, `queued` true with the local lines.
//
// force_close_till: the service closes the till (a refusal changes nothing here); then the
// ledger's row becomes "force_closed" (the service's answer as a server row), every pointer to the
// till goes and the beacon is refreshed. Store errors after the service's close are no failure.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "api/models/tills.h"
#include "base/error.h"
#include "core/cart/cart_lock.h"
#include "core/ledger_ops/close_figures.h"
#include "core/menu/payment_methods.h"
#include "core/till_ops/open_till.h"
#include "core/till_ops/reconciliation.h"

namespace velto::till_ops {

struct HeldLeftOpenView {
  std::string id;
  std::string label;
  std::optional<std::string> started_by;
  std::int64_t item_count = 0;
  std::int64_t total_minor = 0;
  bool is_current_cart = false;

  bool operator==(const HeldLeftOpenView&) const = default;
};

struct ClosePreflightView {
  std::int64_t count = 0;
  std::int64_t total_minor = 0;
  std::vector<HeldLeftOpenView> held;
  std::string title;
  std::string body;

  bool operator==(const ClosePreflightView&) const = default;
};

struct CloseTillOutcomeView {
  bool queued = true;
  std::vector<till::ReconciliationLineView> lines;
  std::optional<ledger_ops::LastTillWarningView> last_till_warning;

  bool operator==(const CloseTillOutcomeView&) const = default;
};

// What a close takes of the core besides an act's.
struct CloseEnv {
  cart::CartLock& cart;
  std::string locale;
  // Sweeps the held-order list (tables::sweep_held_orders with the core's actor); unset: none.
  std::function<void()> sweep;
  // The close figures of the current till (ledger_ops::till_close_figures); unset: none.
  std::function<Result<ledger_ops::CloseTillPreviewView>()> figures;
  menu::PaymentLabelResolver label;
  // The bounded flush of the outbox (at most 2.5 s); unset: none.
  std::function<void()> flush_soon;
};

struct CloseTillInput {
  std::int64_t counted_cash = 0;
  std::optional<std::string> cash_note;
  std::vector<ReconciliationEntry> reconciliation;
  bool leave_held_open = false;
};

ClosePreflightView close_preflight(const TillActEnv& env, const CloseEnv& close);

void park_open_carts(const TillActEnv& env, const CloseEnv& close);

Result<CloseTillOutcomeView> close_till(const TillActEnv& env, const CloseEnv& close, const CloseTillInput& input);

// The service's forced close: POST "/tills/<id>/force-close" {"device_id"?, "reason"}.
using ForceCloseCall = std::function<Result<api::Till>(std::string_view till_id, const api::ForceCloseTillRequest& body)>;

Result<void> force_close_till(const TillActEnv& env, std::string_view till_id, std::string_view reason,
                              const ForceCloseCall& call);

}  // namespace velto::till_ops
