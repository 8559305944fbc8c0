/*
 * Binds the checkout settle to a running core by building a bundle of callbacks, handing it to
 * checkout::settle_ticket and giving that code a way to push the outbox. The callbacks that need
 * the ticket share one memo, so the checks, the discount and the bill work from the same loaded
 * copy. The discount callback gates the teller's choice, and a separate one records the approval's
 * use under the same key. The callbacks hold the core by reference, so the bundle must not outlive
 * it.
 */
#include "core/settle_call.h"

#include <algorithm>
#include <memory>
#include <stop_token>
#include <utility>
#include <vector>

#include "core/charge_context.h"
#include "core/checkout/bill_discount.h"
#include "core/checkout/bill_with_rewards.h"
#include "core/checkout/load_open_ticket.h"
#include "core/core.h"
#include "core/loyalty_calls.h"
#include "core/menu/discount_presets.h"
#include "core/menu/payment_methods.h"
#include "core/session/approval_use.h"
#include "core/session/session.h"
#include "core/sync/scheduler.h"

namespace velto {

namespace {

constexpr std::string_view kSettleDiscountResource = "discount";

// Names the act an approval is good for. The gate and the recording of its use both build the key
// here, so they agree: ticket "T7" gives "bill_discount:T7" in both places.
std::string settle_discount_key(std::string_view ticket_id) { return "bill_discount:" + std::string(ticket_id); }

// The ticket a settle works on, loaded on first need and kept for the rest of that settle.
class SettleTicketMemo {
 public:
  explicit SettleTicketMemo(Core& core) : core_(core) {}

  // A failed load is returned but not kept, so the next caller tries again; a ticket that is not
  // held is a successful load and is kept. The caller gets a copy, which it may move from without
  // emptying the memo.
  Result<std::optional<checkout::LoadedOpenTicket>> get(std::string_view ticket_id) {
    if (!loaded_) {
      auto ticket = checkout::load_open_ticket(core_.store(), core_.session(), ticket_id);
      if (!ticket) return fail(std::move(ticket.error()));
      loaded_ = std::move(*ticket);
    }
    return *loaded_;
  }

 private:
  Core& core_;
  // The outer optional says whether a load has succeeded, the inner one whether a ticket was
  // found. With a single level, an absent ticket would look unloaded and be looked up again on
  // each call.
  std::optional<std::optional<checkout::LoadedOpenTicket>> loaded_;
};

}  // namespace

checkout::SettlePieces settle_pieces(Core& core) {
  // Shared ownership lets copies of the callbacks use one memo. It is made here so that a new
  // bundle starts empty; reusing a bundle for a second ticket would return the first one.
  auto memo = std::make_shared<SettleTicketMemo>(core);
  checkout::SettlePieces p;
  p.check_redemptions = [&core, memo](const checkout::SettleTicketInput& input) -> Result<void> {
    auto ticket = memo->get(input.ticket_id);
    if (!ticket) return fail(std::move(ticket.error()));
    // A ticket that is not held gives an empty line list, and the redemptions are still checked
    // against it.
    const std::vector<cart::RewardLineInput> lines =
        *ticket ? checkout::reward_candidate_lines_from_bill((*ticket)->ticket.lines) : std::vector<cart::RewardLineInput>{};
    return check_sale_redemptions(core, input.loyalty_member_id, lines, input.redemptions);
  };
  p.branch_method_ids = [&core] { return menu::offered_payment_method_ids(core.store(), payment_scope_ids(core)); };
  p.bill_discount = [&core, memo](const checkout::SettleTicketInput& input)
      -> Result<std::optional<checkout::SettleDiscount>> {
    auto ticket = memo->get(input.ticket_id);
    if (!ticket) return fail(std::move(ticket.error()));
    const std::vector<api::Discount> presets = menu::cached_discount_presets(core.store());
    const std::optional<checkout::ResolvedBillDiscount> resolved = checkout::resolve_bill_discount(
        checkout::BillDiscountChoice{input.discount_id, input.discount_kind, input.discount_value},
        checkout::ticket_discount_facts(*ticket), presets);
    // With no discount resolved the act is not gated at all, so the settle goes on without needing
    // an approval.
    if (!resolved) return std::optional<checkout::SettleDiscount>{};
    auto approval =
        session::gate_act(core.session(), core.store(),
                          session::ApprovedAct{resolved->request, settle_discount_key(input.ticket_id)}, input.approval,
                          kSettleDiscountResource, core.current_locale());
    if (!approval) return fail(std::move(approval.error()));
    return std::optional(checkout::SettleDiscount{std::string(rules::discount_kind_word(resolved->kind)),
                                                  resolved->amount_minor, resolved->percent_bps, std::move(*approval)});
  };
  // Works through the connection and clock of the lock the caller already holds, so the approval's
  // use is written together with the settle.
  p.record_discount_approval = [&core](const store::StoreLock& locked, const checkout::SettleTicketInput& input,
                                       const api::ApprovalView& approval) {
    return session::record_approval_use(locked.conn(), approval, settle_discount_key(input.ticket_id), locked.clock(),
                                        kSettleDiscountResource, core.current_locale());
  };
  p.price_bill = [memo](const checkout::SettleTicketInput& input) -> Result<std::optional<ledger::TicketBillView>> {
    auto ticket = memo->get(input.ticket_id);
    if (!ticket) return fail(std::move(ticket.error()));
    if (!*ticket) return std::optional<ledger::TicketBillView>{};
    return std::optional(checkout::bill_with_reward_lines((*ticket)->ticket, input.redemptions, input.discount_kind,
                                                          input.discount_value, input.waive_service_charge));
  };
  p.fallback_bill = [&core, memo](const checkout::SettleTicketInput& input) {
    auto ticket = memo->get(input.ticket_id);
    // A load error and an absent ticket both become an empty value, so this callback still
    // produces a bill where price_bill would return the error.
    const std::optional<checkout::LoadedOpenTicket> held = ticket ? std::move(*ticket) : std::nullopt;
    return checkout::ticket_bill_without_rewards(held, core.session_snapshot(),
                                                 input.discount_kind, input.discount_value,
                                                 input.waive_service_charge);
  };
  p.flush = [&core](std::string_view) { flush_outbox_soon(core); };
  return p;
}

Result<std::optional<std::string>> settle_open_ticket(Core& core, const checkout::SettleTicketInput& input) {
  return checkout::settle_ticket(core.store(), core.session(), settle_pieces(core), input, core.now_with_clock_skew(),
                                 core.clock_skew()->load());
}

void flush_outbox_soon(Core& core, std::chrono::nanoseconds limit) {
  const std::optional<session::SessionSnapshot> session = core.session_snapshot();
  if (session && session->online) {
    std::function<void()> drain = core.scheduler().sync_tasks().flush_outbox;
    // Used the other way round from usual: the task requests the stop when the drain has ended,
    // which is the caller's signal to stop sleeping. It is shared because the task may still be
    // running after the caller has left at the limit.
    auto done = std::make_shared<std::stop_source>();
    const bool started = core.spawn_task("velto-flush", [drain = std::move(drain), done](std::stop_token) {
      if (drain) drain();
      done->request_stop();
    });
    // If the task did not start, nothing would signal the end and the caller would sleep out the
    // whole limit, so the wait is skipped.
    if (started) (void)core.sleeper().sleep_for(limit, done->get_token());
  }
  // Reached on every path, also when signed out, offline or past the limit.
  core.scheduler().request_sync_soon();
}

}  // namespace velto
