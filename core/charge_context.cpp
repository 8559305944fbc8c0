/*
 * Gives a charge what it needs from the core: charge_context collects the values that hold for the
 * whole charge, and charge_seams returns the callbacks the charge runs along the way. Callbacks
 * that receive a StoreLock work on the caller's lock, while the others reach the store themselves
 * and take the lock only for short reads. Several capture the core by reference, so the core must
 * outlive the seams. Cart data is found by a context string, which is the table id, or empty for a
 * sale without a table.
 */
#include "core/charge_context.h"

#include <algorithm>
#include <limits>

#include <fmt/format.h>

#include "core/cart/cart_conn.h"
#include "core/cart/cart_context.h"
#include "core/cart/cart_deals.h"
#include "core/cart/cart_discount.h"
#include "core/cart/cart_keys.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_meta.h"
#include "core/cart/cart_totals.h"
#include "core/cart/discount_acts.h"
#include "core/cart/kitchen_notes.h"
#include "core/cart/staff_drinks.h"
#include "core/cart_env.h"
#include "core/core.h"
#include "core/customers/settle_customer.h"
#include "core/held_order_calls.h"
#include "core/print/time_format.h"
#include "core/cart/reward_line_input.h"
#include "core/loyalty_calls.h"
#include "core/menu/payment_methods.h"
#include "core/session/approval_use.h"
#include "core/session/branch_settings.h"
#include "core/session/session.h"
#include "core/store/store.h"
#include "core/sync/scheduler.h"
#include "rules/business_date.h"
#include "core/tables/held_order_table.h"

namespace velto {

checkout::ChargeContext charge_context(Core& core) {
  std::int64_t offset_ms = 0;
  const std::int64_t skew_secs = core.clock_skew()->load();
  // Signed overflow is undefined in C++, so the product is checked and held at the limit on the
  // side of the skew's sign. A skew of 5 seconds gives 5000, while 10^16 seconds would need 10^19,
  // above the 64-bit maximum of about 9.2 x 10^18, and gives that maximum. A skew of 0 cannot
  // overflow, so testing for > 0 covers both sides.
  if (__builtin_mul_overflow(skew_secs, std::int64_t{1000}, &offset_ms)) {
    offset_ms = skew_secs > 0 ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
  }
  // The sync request may be called when the core is already gone. A weak pointer makes it do
  // nothing then, and does not keep the core alive; while the request runs, the locked pointer
  // holds the core.
  std::weak_ptr<Core> weak = core.self_ref();
  return checkout::ChargeContext{
      .store = core.store(),
      .cart_lock = core.cart(),
      .session = core.session_snapshot(),
      .locale = core.current_locale(),
      .created_at = core.now_with_clock_skew().to_rfc3339(),
      .lan_device_id = core.lan_device_id(),
      .clock_offset_ms = offset_ms,
      .request_sync =
          [weak] {
            if (auto alive = weak.lock()) alive->scheduler().request_sync_soon();
          },
  };
}

menu::PaymentScopeIds payment_scope_ids(Core& core) {
  menu::PaymentScopeIds ids;
  // Signed out, the branch and user ids keep their defaults and the device id is still set. A
  // session without a branch gives an empty branch id.
  if (const std::optional<session::SessionSnapshot> session = core.session_snapshot()) {
    ids.branch_id = session->branch_id.value_or("");
    ids.user_id = session->user_id;
  }
  ids.device_id = core.lan_device_id();
  return ids;
}

namespace {

// The view points into the TableId's own string, so it must not be kept longer than that id.
std::string_view context_of(const checkout::TableId& table) { return table ? std::string_view(*table) : ""; }

// Reads the whole cart over one connection, under the lock the caller holds. A failed read returns
// its error at once, so the caller does not get a half-filled cart from it.
Result<checkout::CartForSale> read_cart_for_sale(const cart::CartConn& db, std::string_view table) {
  auto lines = cart::load_cart_lines(db, table);
  if (!lines) return fail(std::move(lines.error()));
  auto views = cart::cart_lines_with_notes(db, table);
  if (!views) return fail(std::move(views.error()));
  checkout::CartForSale out;
  out.lines = std::move(*views);
  for (const cart::StoredLine& line : *lines) {
    // The first staff drink that has an approval supplies the one for the whole sale; later lines
    // are not looked at.
    if (line.staff_drink && line.staff_drink->approval) {
      out.staff_approval = line.staff_drink->approval;
      break;
    }
  }
  for (const cart::StoredLine& line : *lines) {
    // Totals are taken for one line at a time, so bill_rows holds one entry per stored line, in
    // the order of the lines. A single call over all the lines would lose that split.
    auto rows = cart::cart_line_totals(std::span(&line, 1), {});
    if (!rows) return fail(std::move(rows.error()));
    out.bill_rows.push_back(std::move(*rows));
  }
  auto note = cart::load_cart_note(db, table);
  if (!note) return fail(std::move(note.error()));
  out.note = std::move(*note);
  out.deals = cart::load_cart_deals(db, table);
  auto discount = cart::effective_cart_discount(db, table);
  if (!discount) return fail(std::move(discount.error()));
  auto preset = cart::load_cart_discount_id(db, table);
  if (!preset) return fail(std::move(preset.error()));
  auto kind = cart::cart_discount_kind(db, table);
  if (!kind) return fail(std::move(kind.error()));
  // A cart that records no discount kind is passed on as "preset".
  out.discount = checkout::CartDiscount{cart::discount_kind_byte(discount->kind), cart::decimal_to_f64(discount->value),
                                        std::move(*preset), kind->value_or("preset")};
  return out;
}

// The redemption check (the cart's reward lines as they stand, read under the store lock only:
// the cart lock is taken after this wait) and the branch's narrowing of the payment methods.
void bind_loyalty_and_methods(Core& core, checkout::ChargeSeams& s) {
  s.check_rewards = [&core](const checkout::CheckoutInput& input, const checkout::TableId& table) -> Result<void> {
    // The inner lambda limits the store lock to the read: the lock is released when it returns,
    // before check_sale_redemptions runs on the lines it gave back.
    auto views = [&] {
      auto locked = core.store().store_lock();
      return cart::cart_lines_with_notes(cart::cart_conn(locked), context_of(table));
    }();
    if (!views) return fail(std::move(views.error()));
    const std::vector<cart::RewardLineInput> lines = cart::reward_candidate_lines(*views);
    return check_sale_redemptions(core, input.loyalty_member_id, lines, input.redemptions);
  };
  s.offered_here = [&core](std::string_view method_id) -> Result<bool> {
    // The scope ids are built anew at each call, so the answer follows the session of that moment.
    // A failed read is returned as an error, not as "not offered".
    auto offered = menu::offered_payment_method_ids(core.store(), payment_scope_ids(core));
    if (!offered) return fail(std::move(offered.error()));
    return std::ranges::find(*offered, method_id) != offered->end();
  };
}

}  // namespace

checkout::ChargeSeams charge_seams(Core& core) {
  checkout::ChargeSeams s;
  s.read_cart = [](const store::StoreLock& locked, const checkout::TableId& table) {
    return read_cart_for_sale(cart::cart_conn(locked), context_of(table));
  };
  s.clear_cart = [](const store::StoreLock& locked, const checkout::TableId& table, std::vector<std::string>&) {
    return cart::clear_cart_state(cart::cart_conn(locked), context_of(table));
  };
  // The init capture runs floor_actor when the seams are built. The callback itself runs under the
  // store lock and uses only the actor kept here.
  s.complete_held_order = [actor = floor_actor(core)](const store::StoreLock& locked, const checkout::TableId& table,
                                                      std::vector<std::string>& views) {
    return tables::complete_charged_held_order(locked, actor, table, views);
  };
  s.check_discount = [&core](const checkout::TableId& table,
                             const rules::CapabilityRequest& request) -> Result<std::optional<api::ApprovalView>> {
    std::optional<api::ApprovalView> given;
    auto text = core.store().kv_get(cart::cart_key(cart::entry::discount_approval, context_of(table)));
    if (!text) return fail(std::move(text.error()));
    // No stored text, an empty text and text that does not parse all leave `given` empty, so the
    // gate then decides without an approval. Only a failed read of the store is an error.
    if (*text && !(*text)->empty()) {
      if (auto approval = json::from_json<api::ApprovalView>(**text)) given = std::move(*approval);
    }
    // The lock covers the sale id's read alone and is gone before gate_act, which is handed the
    // store itself.
    auto sale = [&] {
      auto locked = core.store().store_lock();
      return cart::load_cart_sale_id(cart::cart_conn(locked), context_of(table));
    }();
    if (!sale) return fail(std::move(sale.error()));
    // The act key joins the cart's context with its sale id. record_discount_approval builds its
    // key in the same way, and the two must stay alike so that the approval is spent on the act
    // that was checked here.
    return session::gate_act(core.session(), core.store(),
                             session::ApprovedAct{request, cart::discount_act_key(context_of(table), *sale)}, given,
                             "discount", core.current_locale());
  };
  // Runs inside the caller's lock, so it writes through that lock's connection and clock instead
  // of going back to core.store().
  s.record_discount_approval = [&core](const store::StoreLock& locked, const checkout::TableId& table,
                                       const api::ApprovalView& approval) -> Result<void> {
    auto sale = cart::load_cart_sale_id(cart::cart_conn(locked), context_of(table));
    if (!sale) return fail(std::move(sale.error()));
    return session::record_approval_use(locked.conn(), approval, cart::discount_act_key(context_of(table), *sale),
                                        locked.clock(), "discount", core.current_locale());
  };
  s.reconcile_customer = [&core](const std::optional<std::string>& customer, const std::optional<std::string>& member)
      -> Result<std::pair<std::optional<std::string>, std::optional<std::string>>> {
    customers::SaleCustomer sale = customers::reconcile_sale_customer(core.store(), core.session(), customer, member);
    return std::pair(std::move(sale.customer_id), std::move(sale.member_id));
  };
  s.cart_owner_stamp = [&core](const store::StoreLock& locked, const checkout::TableId& table)
      -> Result<std::optional<std::pair<std::string, std::optional<api::ApprovalView>>>> {
    auto owner = cart::load_cart_owner(cart::cart_conn(locked), context_of(table));
    if (!owner) return fail(std::move(owner.error()));
    const std::optional<session::SessionSnapshot> session = core.session_snapshot();
    // A stamp is needed only when the cart belongs to someone other than the signed-in user. With
    // no session, any recorded owner counts as another user.
    if (!*owner || (session && (*owner)->user_id == session->user_id)) {
      // The empty optional is a success meaning "no stamp"; its type is spelled out so that it
      // becomes the value of the Result.
      return std::optional<std::pair<std::string, std::optional<api::ApprovalView>>>{};
    }
    return std::optional(std::pair((*owner)->user_id, (*owner)->approval));
  };
  s.reprice_staff_drinks = [&core](const checkout::TableId& table) -> Result<std::optional<std::string>> {
    // The re-pricing covers the cart's context, but only the first notice is handed back. No
    // notices means nothing to tell, which is not a failure.
    std::vector<std::string> notices = cart::recompute_staff_drink_comps(cart_env(core), context_of(table));
    if (notices.empty()) return std::optional<std::string>();
    return std::optional(std::move(notices.front()));
  };
  s.staff_pool = [&core]() -> Result<checkout::StaffPoolFacts> {
    auto read = session::read_branch_settings(core.store(), core.session(), session::kStaffPoolSettings);
    if (!read) return fail(std::move(read.error()));
    checkout::StaffPoolFacts facts;
    // A branch without stored pool settings keeps the default facts and still gets its business
    // date.
    if (read->value) facts.settings = cart::parse_staff_pool_settings(*read->value);
    const rules::LocalDate day = rules::local_date_in(print::branch_tz(core.store()), core.now_with_clock_skew());
    // Zero padding keeps the date at a fixed width: year 2025, month 4, day 1 gives "2025-04-01".
    facts.business_date = fmt::format("{:04}-{:02}-{:02}", day.year, day.month, day.day);
    return facts;
  };
  bind_loyalty_and_methods(core, s);
  return s;
}

}  // namespace velto
