/*
 * Turns a refund request into a queued command and a matching local ledger row. The cheap checks
 * run first, then the sale's lines are loaded if some were picked, then the approval gate decides,
 * and only then is the outbox item built. The last step is one store transaction that repeats the
 * check on what is left, links the item to the sale's open queue entry, appends item and row, and
 * spends the approval. One client reference and one issue time run through request, row, item and
 * approval, so all of them name the same refund.
 */
#include "core/checkout/refund_order.h"

#include <algorithm>
#include <span>

#include "api/models/field_writers.h"
#include "api/models/queued_commands.h"
#include "core/checkout/reason_words.h"
#include "core/ledger/local.h"
#include "core/ledger/rows.h"
#include "core/ledger_ops/order_act_context.h"
#include "core/ledger_ops/order_refunds.h"
#include "core/ledger_ops/refundable_lines.h"
#include "core/menu/payment_methods.h"
#include "core/session/approval_use.h"
#include "core/session/op_stamp.h"
#include "core/store/names.h"
#include "core/store/op_views.h"
#include "core/store/outbox_queries.h"
#include "core/store/store_tx.h"
#include "core/till/current_till.h"

namespace velto::checkout {

namespace {

constexpr std::string_view kRefundResource = "refunds";
constexpr std::string_view kOidNamespace = "6ba7b812-9dad-11d1-80b4-00c04fd430c8";

VeltoError line_error(std::string detail) { return VeltoError::validation("line", std::move(detail)); }

// The server id to send for the sale: the ledger row's, when this terminal holds the sale (none
// yet: refused); else the given id, which must then be a UUID.
Result<Uuid> sale_server_id(store::Store& store, std::string_view order_id) {
  // Shared by two cases that look alike to the user: a held sale whose server id is still null,
  // and an id that does not parse as a UUID.
  const auto not_synced = [] {
    return VeltoError::validation("order_id", "a refund names a SYNCED sale; a queued one has no server id yet");
  };
  // The lock lives only inside this lambda, so it is released before the id is parsed.
  auto row = [&] {
    auto locked = store.store_lock();
    return sqlite::to_result(locked.conn().query_optional<std::optional<std::string>>(
        "SELECT server_id FROM ledger_orders WHERE okey=?1 OR server_id=?1 LIMIT 1", order_id));
  }();
  if (!row) return fail(std::move(row.error()));
  std::string_view id = order_id;
  // Two optionals are nested here: the outer one is empty when no row matches, the inner one when
  // the row has no server id. With no row, the id as given is used.
  if (*row) {
    if (!**row) return fail(not_synced());
    id = ***row;
  }
  auto uuid = Uuid::parse(id);
  if (!uuid) return fail(not_synced());
  return *uuid;
}

// The service is the final judge of a refund; this terminal refuses what it already knows is
// wrong: a sale voided here or on the service, or more than the sale's total less the refunds it
// holds (queued here or from the service). A sale it does not hold is left to the service.
Result<void> refuse_beyond_known(ledger::LedgerConn db, std::string_view order_id, std::int64_t amount) {
  auto known = ledger_ops::known_refundable(db, order_id);
  if (!known) return fail(std::move(known.error()));
  if (!*known) return {};
  if ((*known)->order_status == "voided") {
    return fail(VeltoError::validation("order_id", "This sale is already voided."));
  }
  // An unknown remainder lets the amount pass here, since there is nothing to compare it with.
  if ((*known)->remaining && amount > *(*known)->remaining) {
    return fail(VeltoError::validation("amount", "That is more than is left to refund."));
  }
  return {};
}

// The same lines in two forms, filled together and in the same order: `request` goes to the
// service, `row` into the local ledger record.
struct PickedLines {
  std::vector<api::RefundLineInput> request;
  json::Array row;
};

// The picked lines with their shares of the amount (the checks of the file comment).
Result<PickedLines> picked_lines(std::span<const ledger_ops::RefundableLineView> sale,
                                 std::span<const RefundLinePick> picks, std::int64_t amount) {
  // Points into the caller's `sale`, which must outlive this call's loops. Entry i here, in
  // `weights`, in `shares` and in `picks` belongs to the same pick.
  std::vector<const ledger_ops::RefundableLineView*> lines;
  std::vector<std::int64_t> weights;
  for (const RefundLinePick& pick : picks) {
    const auto* line = [&]() -> const ledger_ops::RefundableLineView* {
      for (const auto& l : sale)
        if (l.order_item_id == pick.order_item_id) return &l;
      return nullptr;
    }();
    if (!line) return fail(line_error("that item is not on this sale"));
    // The clamp comes before the cast because a negative count would turn into a huge unsigned
    // one: -1 would become 4294967295 and let nearly any quantity pass.
    if (pick.quantity > static_cast<std::uint32_t>(std::max(line->refundable_quantity, 0))) {
      return fail(line_error("fewer of that item are left to refund"));
    }
    lines.push_back(line);
    weights.push_back(ledger_ops::refund_value(*line, pick.quantity));
  }
  // Picked lines give back at most what the guest paid for them.
  __int128 worth = 0;
  // The sum is 128 bits wide so that large weights cannot overflow it, and a negative weight
  // counts as 0 instead of lowering what the other lines are worth. Weights of 700, -50 and 300
  // allow up to 1000.
  for (std::int64_t w : weights) worth += std::max<std::int64_t>(w, 0);
  if (amount > worth) return fail(VeltoError::validation("amount", "That is more than is left to refund."));
  const std::vector<std::int64_t> shares = allocate_refund_amount(amount, weights);
  PickedLines out;
  for (std::size_t i = 0; i < lines.size(); ++i) {
    auto id = Uuid::parse(lines[i]->order_item_id);
    if (!id) return fail(line_error("the sale's line has no server id"));
    auto share = api::to_minor32(shares[i], "line");
    if (!share) return fail(std::move(share.error()));
    // Cannot overflow: the check above held the quantity to the line's refundable count, which is
    // an int.
    const auto quantity = static_cast<std::int32_t>(picks[i].quantity);
    out.request.push_back(api::RefundLineInput{*share, *id, quantity});
    json::Object line;
    line.set("order_item_id", lines[i]->order_item_id);
    line.set("item_name", lines[i]->item_name);
    line.set("quantity", quantity);
    line.set("amount", shares[i]);
    line.set("restock", true);
    out.row.emplace_back(std::move(line));
  }
  return out;
}

}  // namespace

// Depends on nothing but its four arguments, so equal arguments give the same reference, and a
// change to any of them, or to the order they are joined in, gives another.
Uuid refund_client_ref(std::string_view order_id, std::int64_t amount, std::string_view method,
                       std::string_view issued_at) {
  static const Uuid oid = Uuid::parse(kOidNamespace).value();
  std::string name = "refund:";
  name.append(order_id).append(":").append(std::to_string(amount)).append(":").append(method).append(":");
  name.append(issued_at);
  return Uuid::v5(oid, name);
}

// Everything up to the final transaction only reads or prepares, so an early return leaves no
// command and no refund row behind.
Result<void> refund_order(store::Store& store, const session::SessionSlot& session, const net::NetState& net,
                          const RefundOrderInput& input, const DateTime& now,
                          std::int64_t skew_secs, std::string_view locale) {
  const auto snapshot = session.snapshot();
  // Kept for the whole call: the user weighed at the gate and the name written on the row come
  // from this one snapshot.
  if (!snapshot) return fail(VeltoError::unauthenticated("not signed in"));
  if (input.amount < 1) return fail(VeltoError::validation("amount", "a refund gives back at least 1"));
  auto amount32 = api::to_minor32(input.amount, "amount");
  if (!amount32) return fail(std::move(amount32.error()));
  auto server_id = sale_server_id(store, input.order_id);
  if (!server_id) return fail(std::move(server_id.error()));
  // Checked before a manager is asked to approve; again in the transaction, where no other refund
  // of the sale can come between.
  if (auto r = [&] {
        // The lock ends with the lambda, before the till is read and before a possible network
        // wait for the sale's lines.
        auto locked = store.store_lock();
        return refuse_beyond_known(ledger::ledger_conn(locked), input.order_id, input.amount);
      }();
      !r)
    return fail(std::move(r.error()));

  auto till = till::current_till(store);
  if (!till) return fail(std::move(till.error()));
  // A current till may exist and already be closed, so both its presence and its state are tested.
  if (!*till || !(*till)->is_open) {
    return fail(VeltoError::validation("shift", "a refund is cash leaving a drawer; open a shift first"));
  }

  // Formatted once and reused as text, because the client reference is computed from this very
  // string and the request, the row and the item carry it too.
  const std::string issued_at = now.to_rfc3339();
  const Uuid client_ref = refund_client_ref(input.order_id, input.amount, input.method, issued_at);
  const std::string ref_text = client_ref.to_string();
  const api::RefundReason reason = parse_refund_reason(input.reason);

  api::RefundOrderCommand command;
  api::CreateRefundRequest& request = command.request;
  request.amount = *amount32;
  request.client_ref = json::Maybe<Uuid>(client_ref);
  request.method = input.method;
  request.order_id = *server_id;
  request.reason = reason;

  // Picks of quantity 0 are dropped, so a form that sends every line with 0 is handled as a refund
  // of an amount only, without loading the sale.
  std::vector<RefundLinePick> picks;
  for (const RefundLinePick& p : input.picks)
    if (p.quantity > 0) picks.push_back(p);
  PickedLines lines;
  if (!picks.empty()) {
    // Loads by the server id found above, not by the id as given, which may be a local key.
    auto sale = ledger_ops::order_for_refund(store, session, net, server_id->to_string(), locale);
    if (!sale) return fail(std::move(sale.error()));
    auto picked = picked_lines(*sale, picks, input.amount);
    if (!picked) return fail(std::move(picked.error()));
    lines = std::move(*picked);
    // Copies the request lines; the row lines stay in `lines` and are moved into the ledger row
    // further down.
    request.lines = json::Maybe<std::vector<api::RefundLineInput>>(lines.request);
  }

  // An absent note leaves the request's field unset, while the local row below stores an explicit
  // null.
  auto note = validate_reason_note(input.reason, reason == api::RefundReason::other, input.note);
  if (!note) return fail(std::move(note.error()));
  if (*note) request.note = json::Maybe<std::string>(**note);
  request.issued_at = json::Maybe<std::string>(issued_at);
  auto till_uuid = Uuid::parse((*till)->id);
  if (!till_uuid) return fail(VeltoError::validation("till_id", "the open shift has no server id"));
  request.till_id = json::Maybe<Uuid>(*till_uuid);

  auto sale_key = ledger::find_ledger_order_key(store, input.order_id);
  if (!sale_key) return fail(std::move(sale_key.error()));
  // Weighed as the sale panel weighs it: the amount, whether it is the user's own sale and how old.
  const ledger_ops::OrderActContext facts = ledger_ops::order_act_context(store, input.order_id, snapshot->user_id, now);
  // The act describes this one refund: amount, age and ownership for the decision, then the use it
  // is spent on and the sale it must have been issued for. The same object goes to the gate and to
  // the recording of the approval, so both judge identical facts.
  const session::ApprovedAct act{rules::CapabilityRequest{.capability = std::string(kRefundCapability),
                                                          .amount_minor = input.amount,
                                                          .age_minutes = facts.age_minutes,
                                                          .own = facts.own},
                                 "refund:" + ref_text, session::order_target(sale_key->value_or(input.order_id))};
  auto kept = session::gate_act(session, store, act, input.approval, kRefundResource, locale);
  if (!kept) return fail(std::move(kept.error()));
  // When the gate hands back an approval, the command carries it too, so this must happen before
  // the command is turned into the payload.
  if (*kept) command.approval = api::live_approval_to_value(json::Maybe<api::ApprovalView>(**kept));

  const auto methods = menu::cached_payment_methods(store);
  json::Object row;
  // The row's own id and its client reference are the same text, which is also the item's entity
  // id and idempotency key.
  row.set("id", ref_text);
  row.set("client_ref", ref_text);
  row.set("order_id", input.order_id);
  row.set("branch_id", (*till)->branch_id);
  row.set("till_id", (*till)->id);
  row.set("amount", input.amount);
  row.set("method", input.method);
  // Decided now from the cached catalog and stored, so the row keeps its answer even if the method
  // is edited later.
  row.set("is_cash", menu::method_is_cash(methods, input.method));
  row.set("reason", std::string(json::enum_word(reason)));
  row.set("note", *note ? json::Value(**note) : json::Value());
  row.set("issued_by_name", snapshot->display_name);
  row.set("issued_at", issued_at);
  row.set("created_at", issued_at);
  row.set("lines", std::move(lines.row));
  const json::Value record(std::move(row));

  const session::OpStamp stamp = session::op_stamp(session, skew_secs);
  store::NewOutboxEntry item;
  // The id as given leads the item id: a sale "A1" gives "A1:refund:" followed by the reference.
  item.id = input.order_id + ":refund:" + ref_text;
  item.op_type = std::string(store::op::refund_order);
  item.idempotency_key = ref_text;
  // Serialized here, so the request and its approval must be complete by now; a later change to
  // `command` would not reach the queue.
  item.payload = json::to_json(command);
  item.event_at = issued_at;
  item.user_id = stamp.user_id;
  item.clock_offset_ms = stamp.clock_offset_ms;
  item.till_id = (*till)->id;
  item.entity_type = std::string(ledger::kRefund);
  item.entity_id = ref_text;

  return store::write_in_store_tx(
      store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<void> {
        const ledger::LedgerConn db{locked.conn(), locked.clock()};
        // The remainder may have shrunk since the first check, during the line loading or the
        // gate. If 500 was left and another refund took 300 meanwhile, a refund of 400 is refused
        // here.
        if (auto r = refuse_beyond_known(db, input.order_id, input.amount); !r) return r;
        auto depends = store::outbox_open_seq_of(locked, input.order_id);
        if (!depends) return fail(std::move(depends.error()));
        // Set before the append, because the item is handed over there with its link to the sale's
        // open entry.
        item.depends_on_seq = *depends;
        if (auto r = ledger::ledger_append_local_refund(db, item, record); !r) return fail(std::move(r.error()));
        // Spent last but inside the transaction: if the approval can no longer be used, the
        // returned error also undoes the refund just appended.
        if (*kept) {
          if (auto spent = session::record_approval_use(locked.conn(), **kept, act, locked.clock(), kRefundResource, locale);
              !spent)
            return spent;
        }
        views = store::views_for_op_type(item.op_type);
        return {};
      });
}

}  // namespace velto::checkout
