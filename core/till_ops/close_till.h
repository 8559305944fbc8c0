// Closing a till, the close's preflight and the forced close.
//
// close_preflight: the held orders that stay open after a close ("held" or "resumed" in the
// held-order list, swept first with tables::sweep_held_orders), then the walk-in cart when it has
// lines (a held order it was resumed from is listed once, as the cart); title
// "till.held_open_title" with {count}, body "till.held_open_body". Never fails: what cannot be read
// counts as empty.
// park_open_carts, under the cart lock: every table cart with lines parked back on its table
// (into the held order it was resumed from, its claim given back; else as a new held order), then
// the walk-in cart with lines parked as a held order; one transaction each. A failed park leaves
// that cart as it was (the walk-in cart is then listed as the cart). A table cart is never just
// cleared: its sale would be lost with the till.
//
// close_till, in order; every input is checked before anything is swept, parked or written:
// 1. the open till ("till" "no open till"); the counted cash must fit 32 bits ("closing_cash"
//    "amount is out of range"); the close figures (ledger_ops::till_close_figures; none when they
//    cannot be computed); blind counts resolved with "spot.blind_count_note"; the entries checked;
// 2. without leave_held_open, held orders open: "held_orders" "held orders are still open";
// 3. the close time (now with the skew, never before the till's opening), a blank cash note
//    counts as none;
// 4. the carts parked just before the transaction, the held orders left open counted (null
//    in the request when beyond 32 bits); the transaction (core/till/till_commands.h), which
//    keeps the close's own reconciliation lines (reconcile_close) for the till's report;
// 5. after commit: the opening-cash proposal is the counted cash; the beacon. A store error after
//    the commit is no failure: the close stands.
// The caller then flushes the outbox (at most 2.5 s, holding no lock; the root owns the drain) and
// asks close_outcome: `queued` and the lines, the service's kept answer when the close item has
// gone, else the local reconciliation (also when the store cannot be read).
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
#include "core/ledger_ops/till_fill.h"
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
  // The till history ask the close figures read the till's report with.
  ledger_ops::TillHistoryAsk ask;
  menu::PaymentLabelResolver label;
  // The bills the Bills list shows open, for the last till's warning; unset: none.
  std::function<std::vector<till::OpenBill>()> open_bills;
};

// A close that has committed: what its outcome is worked out from once the outbox was flushed.
struct ClosedTill {
  std::string till_id;
  std::int64_t counted_cash = 0;
  std::optional<std::string> cash_note;
  std::vector<ledger_ops::CloseTillMethodView> methods;
  std::vector<api::ReconciliationInput> reconciliation;
  std::optional<ledger_ops::LastTillWarningView> last_till_warning;
};

struct CloseTillInput {
  std::int64_t counted_cash = 0;
  std::optional<std::string> cash_note;
  std::vector<ReconciliationEntry> reconciliation;
  bool leave_held_open = false;
};

ClosePreflightView close_preflight(const TillActEnv& env, const CloseEnv& close);

void park_open_carts(const TillActEnv& env, const CloseEnv& close);

Result<ClosedTill> close_till(const TillActEnv& env, const CloseEnv& close, const CloseTillInput& input);

CloseTillOutcomeView close_outcome(const TillActEnv& env, const CloseEnv& close, const ClosedTill& closed);

// The service's forced close: POST "/tills/<id>/force-close" {"device_id"?, "reason"}.
using ForceCloseCall = std::function<Result<api::Till>(std::string_view till_id, const api::ForceCloseTillRequest& body)>;

Result<void> force_close_till(const TillActEnv& env, std::string_view till_id, std::string_view reason,
                              const ForceCloseCall& call);

}  // namespace velto::till_ops
