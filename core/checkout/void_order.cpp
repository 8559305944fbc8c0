#include "core/checkout/void_order.h"

#include "api/models/field_writers.h"
#include "api/models/queued_commands.h"
#include "base/uuid.h"
#include "core/checkout/reason_words.h"
#include "core/ledger/overlay.h"
#include "core/ledger/rows.h"
#include "core/ledger_ops/order_act_context.h"
#include "core/ledger_ops/order_refunds.h"
#include "core/session/approval_use.h"
#include "core/store/names.h"
#include "core/store/op_views.h"
#include "core/store/outbox.h"
#include "core/store/outbox_queries.h"
#include "core/store/store_tx.h"
#include "core/text/catalog.h"
#include "core/till/current_till.h"

namespace velto::checkout {

namespace {

constexpr std::string_view kVoidResource = "orders";

// The sale's key in the ledger (none: a sale only the service holds, named by its server id), or
// the refusal of a void this terminal knows to be wrong: an id that names no sale, or a sale that
// has refunds (voiding it would take its whole cash off the till while its refunds still count).
Result<std::optional<std::string>> voidable_sale(ledger::LedgerConn db, std::string_view order_id,
                                                 std::string_view locale) {
  auto key = ledger::ledger_order_okey(db, order_id);
  if (!key) return fail(std::move(key.error()));
  if (!*key) {
    if (!Uuid::parse(order_id)) return fail(VeltoError::validation("order_id", "no such sale"));
    return key;
  }
  auto known = ledger_ops::known_refundable(db, order_id);
  if (!known) return fail(std::move(known.error()));
  if (*known && ((*known)->refunds > 0 || (*known)->order_status == "refunded")) {
    return fail(VeltoError::validation("order_id", text::catalog_lookup(locale, "history.void_cannot_refunded")));
  }
  return key;
}

}  // namespace

Result<void> void_order(store::Store& store, const session::SessionSlot& session, const VoidOrderInput& input,
                        const DateTime& now, std::int64_t skew_secs, std::string_view locale) {
  if (!session.is_signed_in()) return fail(VeltoError::unauthenticated("not signed in"));
  const api::VoidReason reason = parse_void_reason(input.reason);
  auto note = validate_reason_note(input.reason, reason == api::VoidReason::other, input.note);
  if (!note) return fail(std::move(note.error()));

  // Checked before a manager is asked to approve; again in the transaction, where no refund of
  // the sale can come between.
  auto sale = [&] {
    auto locked = store.store_lock();
    return voidable_sale(ledger::ledger_conn(locked), input.order_id, locale);
  }();
  if (!sale) return fail(std::move(sale.error()));

  // Weighed as the sale panel weighs it: whether it is the user's own sale and how old it is.
  const auto signed_in = session.snapshot();
  const ledger_ops::OrderActContext facts =
      ledger_ops::order_act_context(store, input.order_id, signed_in ? signed_in->user_id : std::string(), now);
  const session::ApprovedAct act{rules::CapabilityRequest{.capability = std::string(kVoidCapability),
                                                          .age_minutes = facts.age_minutes,
                                                          .own = facts.own},
                                 "void:" + input.order_id, session::order_target(sale->value_or(input.order_id))};
  auto kept = session::gate_act(session, store, act, input.approval, kVoidResource, locale);
  if (!kept) return fail(std::move(kept.error()));

  api::VoidOrderCommand command;
  command.order_id = input.order_id;
  command.request.reason = std::string(json::enum_word(reason));
  if (*note) command.request.note = json::Maybe<std::string>(**note);
  command.request.restore_inventory = json::Maybe<bool>(true);
  command.request.voided_at = json::Maybe<DateTime>(now);
  if (*kept) command.approval = api::live_approval_to_value(json::Maybe<api::ApprovalView>(**kept));

  auto till = till::current_till(store);
  if (!till) return fail(std::move(till.error()));

  const session::OpStamp stamp = session::op_stamp(session, skew_secs);
  store::NewOutboxEntry item;
  item.id = input.order_id + ":void";
  item.op_type = std::string(store::op::void_order);
  item.idempotency_key = item.id;
  item.payload = json::to_json(command);
  item.event_at = now.to_rfc3339();
  item.user_id = stamp.user_id;
  item.clock_offset_ms = stamp.clock_offset_ms;
  if (*till) item.till_id = (*till)->id;
  item.entity_type = std::string(ledger::kOrder);

  const ledger::VoidChange change{item.event_at, command.request.reason, *note};
  return store::write_in_store_tx(
      store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<void> {
        const ledger::LedgerConn db{locked.conn(), locked.clock()};
        auto key = voidable_sale(db, input.order_id, locale);
        if (!key) return fail(std::move(key.error()));
        item.entity_id = key->value_or(input.order_id);
        auto depends = store::outbox_open_seq_of(locked, input.order_id);
        if (!depends) return fail(std::move(depends.error()));
        item.depends_on_seq = *depends;

        auto queued = store::outbox_insert_or_repend(locked, item);
        if (!queued) return fail(std::move(queued.error()));
        if (queued->outcome == store::Repend::unchanged) return {};  // already on its way as it was
        if (*kept) {
          if (auto spent = session::record_approval_use(locked.conn(), **kept, act, locked.clock(), kVoidResource, locale);
              !spent)
            return spent;
        }
        if (*key) {
          if (auto r = ledger::rewrite_with_local_intent(db, ledger::kOrder, **key, change); !r)
            return fail(std::move(r.error()));
        }
        views = store::views_for_op_type(item.op_type);
        return {};
      });
}

}  // namespace velto::checkout
