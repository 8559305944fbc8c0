/*
 * Closes a till on this terminal: it lists the orders still unfinished, parks carts as held
 * orders, commits the close with its outbox item and works out the result afterwards. close_till
 * checks its inputs, parks through park_open_carts, counts again with close_preflight and then
 * commits, so the counts in the command describe the state after parking. The ClosedTill it
 * returns is what close_outcome needs later, and both build the outbox item's id from the till id.
 * force_close_till takes another path: it asks the service first and then brings the local store
 * into line.
 */
#include "core/till_ops/close_till.h"

#include <tuple>
#include <utility>

#include "api/models/queued_commands.h"
#include "base/json/json.h"
#include "base/time/datetime.h"
#include "base/uuid.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_context.h"
#include "core/cart/cart_meta.h"
#include "core/cart/cart_snapshot.h"
#include "core/cart/held_orders.h"
#include "core/cart/kitchen_notes.h"
#include "core/ledger/rows.h"
#include "core/ledger/server_till.h"
#include "core/ledger_ops/branch_tills.h"
#include "core/ledger_ops/till_report_view.h"
#include "core/session/op_stamp.h"
#include "core/store/names.h"
#include "core/store/outbox_queries.h"
#include "core/tables/held_order_sweep.h"
#include "core/tables/park.h"
#include "core/text/catalog.h"
#include "core/till/current_till.h"
#include "core/till/device_tills.h"
#include "core/till/till_commands.h"
#include "core/till_ops/open_tills.h"
#include "core/till_ops/till_context.h"

namespace velto::till_ops {

namespace {

constexpr std::string_view kWalkIn = "";

// The close's own reconciliation lines as the service's records write them, kept with the close.
std::string close_lines_text(const std::vector<till::ReconciliationLineView>& lines, const DateTime& closed_at) {
  // The totals below are narrowed without a check, so the lines must already fit 32 bits, as the
  // clamped ones from reconcile_close do. A missing declared amount or note stays missing, which
  // keeps "not counted" apart from a count of zero.
  std::vector<api::TillReconciliationLine> out;
  out.reserve(lines.size());
  for (const till::ReconciliationLineView& l : lines) {
    api::TillReconciliationLine line;
    line.method = l.method;
    line.is_cash = l.is_cash;
    line.status = l.status;
    line.system_total = static_cast<std::int32_t>(l.system_total);
    line.current_system_total = line.system_total;
    if (l.declared_amount) line.declared_amount = static_cast<std::int32_t>(*l.declared_amount);
    if (l.note) line.note = *l.note;
    line.reconciled_at = closed_at;
    out.push_back(std::move(line));
  }
  return json::to_json(out);
}

// Blank means empty, or made up of spaces and the control characters from tab to carriage return.
// Any other byte counts as text, so a name made of non-ASCII spaces is not blank.
bool ascii_blank(std::string_view s) {
  for (char c : s) {
    if (c != ' ' && (c < '\t' || c > '\r')) return false;
  }
  return true;
}

// The search resumes behind the inserted digits, so replaced text is not scanned again. With count
// 12, "{count} open" becomes "12 open" and the next search starts at offset 2; 7 is the length of
// "{count}".
std::string replace_count(std::string text, std::int64_t count) {
  const std::string n = std::to_string(count);
  for (std::size_t at = text.find("{count}"); at != std::string::npos; at = text.find("{count}", at + n.size())) {
    text.replace(at, 7, n);
  }
  return text;
}

tables::FloorActor floor_actor(const TillActEnv& env) {
  auto snapshot = env.session.snapshot();
  return tables::FloorActor{env.lan_device_id, env.now_with_skew.to_rfc3339(),
                            snapshot ? std::optional(snapshot->user_id) : std::nullopt, session::skew_ms(env.clock_skew_secs)};
}

struct WalkInCart {
  std::vector<cart::CartLineView> lines;
  cart::CartMeta meta;
  std::optional<cart::CartOwner> owner;
};

// All three parts are read inside one read_cart call. Each part that fails keeps its empty default
// without stopping the others, so a caller can't tell an unreadable cart from an empty one.
WalkInCart read_walk_in(store::Store& store) {
  WalkInCart out;
  (void)cart::read_cart(store, [&](const cart::CartConn& db) -> Result<void> {
    if (auto lines = cart::cart_lines_with_notes(db, kWalkIn)) out.lines = std::move(*lines);
    if (auto meta = cart::load_cart_meta(db, kWalkIn)) out.meta = std::move(*meta);
    if (auto owner = cart::load_cart_owner(db, kWalkIn); owner && *owner) out.owner = std::move(**owner);
    return {};
  });
  return out;
}

}  // namespace

// The sweep comes before the mirror is read, so the list reflects its result. Example: orders A
// (300) and B (500) are held and the walk-in cart, resumed from B, now totals 650. B is skipped, A
// and the cart are listed, and the view has count 2 and total 950.
ClosePreflightView close_preflight(const TillActEnv& env, const CloseEnv& close) {
  tables::sweep_held_orders(close.cart, env.store, floor_actor(env));
  const std::string fallback = text::catalog_lookup(close.locale, "drafts.this_order");
  const auto [me, my_name] = session_actor(env.session);
  const WalkInCart walk_in = read_walk_in(env.store);
  // The draft id counts only while the cart has lines. An empty cart gets no entry of its own, so
  // skipping its held order would drop that order from the list altogether.
  const std::optional<std::string> draft = walk_in.lines.empty() ? std::nullopt : walk_in.meta.draft_id;
  const auto held = cart::load_held_mirror(env.store).value_or(std::vector<cart::HeldWire>{});

  ClosePreflightView view;
  for (const cart::HeldWire& h : held) {
    if (h.status != "held" && h.status != "resumed") continue;
    if (draft && h.id == *draft) continue;
    HeldLeftOpenView entry;
    entry.id = h.id;
    entry.label = !ascii_blank(h.name) ? h.name : (h.table_label && !ascii_blank(*h.table_label)) ? *h.table_label : fallback;
    // The starter is named only when both the creator and the signed-in user are known and differ;
    // one's own orders carry no name.
    if (h.created_by && !h.created_by->empty() && !me.empty() && *h.created_by != me) entry.started_by = h.created_by_name;
    std::tie(entry.item_count, entry.total_minor) = cart::cart_snapshot_total_minor(h.cart);
    view.held.push_back(std::move(entry));
  }
  if (!walk_in.lines.empty()) {
    HeldLeftOpenView entry;
    entry.id = walk_in.meta.draft_id.value_or("");
    entry.label = !ascii_blank(walk_in.meta.name) ? walk_in.meta.name : fallback;
    // A cart without an owner counts as the signed-in user's. The next line therefore reads
    // walk_in.owner only when it is set, because without an owner the two ids are equal.
    const std::string owner_id = walk_in.owner ? walk_in.owner->user_id : me;
    if (owner_id != me) entry.started_by = walk_in.owner->name;
    for (const auto& line : walk_in.lines) {
      // Quantities are added up, not lines: two lines of 2 and 3 give an item count of 5.
      entry.item_count += line.qty;
      entry.total_minor += line.line_total_minor;
    }
    entry.is_current_cart = true;
    view.held.push_back(std::move(entry));
  }
  view.count = static_cast<std::int64_t>(view.held.size());
  for (const auto& e : view.held) view.total_minor += e.total_minor;
  // The count is used twice, to choose the plural form and to fill its placeholder.
  view.title = replace_count(text::catalog_lookup_plural(close.locale, "till.held_open_title", view.count), view.count);
  view.body = text::catalog_lookup(close.locale, "till.held_open_body");
  return view;
}

void park_open_carts(const TillActEnv& env, const CloseEnv& close) {
  // Held until the function returns, so it covers reading the carts as well as every park.
  auto held = close.cart.lock();
  auto snapshot = env.session.snapshot();
  const tables::FloorActor actor = floor_actor(env);
  const tables::ParkSession park{snapshot && snapshot->branch_id ? *snapshot->branch_id : std::string(),
                                 snapshot ? snapshot->user_id : std::string(),
                                 snapshot ? snapshot->display_name : std::string(), close.locale};
  // The result is dropped on purpose: each call has a transaction of its own, so one failure
  // neither undoes earlier parks nor stops later ones.
  auto park_one = [&](const tables::ParkRequest& request) {
    (void)store::write_in_store_tx(env.store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<bool> {
      return tables::park_cart_as_held_order(locked, actor, park, request, views);
    });
  };
  // A table's cart goes back onto its table as a held order: into the order it was resumed from
  // (claim given back), else a new one, so no table's sale is lost with the till. One transaction
  // each; a table that fails keeps its cart and the next follows.
  const std::vector<std::string> tables_with_lines = cart::table_carts_with_lines(env.store).value_or(std::vector<std::string>{});
  for (const std::string& table : tables_with_lines) {
    const cart::CartMeta meta = cart::load_cart_meta(env.store, table).value_or(cart::CartMeta{});
    // The table is given both as the cart to park and as the table the order belongs to. The
    // walk-in request below passes no table.
    park_one(tables::ParkRequest{table, meta.name, meta.started_at, table});
  }
  const WalkInCart walk_in = read_walk_in(env.store);
  if (walk_in.lines.empty()) return;
  park_one(tables::ParkRequest{std::string(kWalkIn), walk_in.meta.name, walk_in.meta.started_at, std::nullopt});
}

// A refusal returns before any cart is parked. After parking, only the commit can still fail, and
// the carts then stay parked because their transactions are already complete.
Result<ClosedTill> close_till(const TillActEnv& env, const CloseEnv& close, const CloseTillInput& input) {
  auto till = till::require_open_till(env.store);
  if (!till) return fail(std::move(till.error()));
  auto counted32 = checked_amount_i32(input.counted_cash, "closing_cash");
  if (!counted32) return fail(std::move(counted32.error()));

  std::optional<ledger_ops::CloseTillPreviewView> figures;
  std::function<std::vector<std::string>()> lan_open_tills;
  if (env.lan != nullptr) {
    lan_open_tills = [lan = env.lan] {
      std::vector<std::string> ids;
      for (const lan::PeerTill& t : lan->live_peer_tills()) ids.push_back(t.till_id);
      return ids;
    };
  }
  const ledger_ops::CloseFiguresContext figures_context{env.store, close.ask, close.label, env.lan_device_id,
                                                        std::move(lan_open_tills), close.open_bills};
  // Figures for a till other than the one being closed are discarded. The close then goes on as if
  // none could be computed, with no methods and no expected cash.
  if (auto f = ledger_ops::till_close_figures(figures_context); f && f->till.id == till->id) figures = std::move(*f);
  const std::vector<ledger_ops::CloseTillMethodView> methods =
      figures ? figures->methods : std::vector<ledger_ops::CloseTillMethodView>{};
  const std::string blind_note = text::catalog_lookup(close.locale, "spot.blind_count_note");
  // Blind entries are resolved against the methods first, so the check sees the resolved counts.
  auto checked = check_reconciliation_inputs(resolve_counted_inputs(input.reconciliation, methods, blind_note));
  if (!checked) return fail(std::move(checked.error()));
  // Every input is accepted before the held-order list is swept.
  if (!input.leave_held_open && close_preflight(env, close).count > 0) {
    return fail(VeltoError::validation("held_orders", "held orders are still open"));
  }

  DateTime closed_at = env.now_with_skew.with_offset(0);
  // A clock set back must not date the close before the opening: opened at 10:05 with the clock at
  // 10:02, the till closes at 10:05. An opening time that can't be parsed leaves the clock's time
  // as it is.
  if (auto opened = DateTime::parse_rfc3339(till->opened_at); opened && closed_at < *opened) closed_at = opened->with_offset(0);
  const std::optional<std::string> cash_note =
      input.cash_note && !ascii_blank(*input.cash_note) ? input.cash_note : std::nullopt;

  api::CloseTillCommand command;
  command.till_id = till->id;
  command.device_id = env.lan_device_id;
  if (cash_note) command.request.cash_note = *cash_note;
  command.request.closed_at = closed_at;
  command.request.closing_cash_declared = *counted32;
  // The request takes the terminal id only when it parses as a UUID; the command and the outbox
  // item carry the text either way.
  if (auto uuid = Uuid::parse(env.lan_device_id)) command.request.device_id = *uuid;
  command.request.reconciliation = *checked;

  // Parked just before the transaction, once every input has been accepted.
  park_open_carts(env, close);
  // Counted again because parking changes the list: a parked walk-in cart now appears as a held
  // order. This runs with leave_held_open set as well, so the command reports what stays open.
  const ClosePreflightView left = close_preflight(env, close);
  // A value beyond 32 bits is sent as null instead of wrapping: 3,000,000,000 exceeds
  // 2,147,483,647 and becomes null.
  auto to32 = [](std::int64_t v) {
    return std::in_range<std::int32_t>(v) ? json::Maybe<std::int32_t>(static_cast<std::int32_t>(v))
                                          : json::Maybe<std::int32_t>::null();
  };
  command.request.held_orders_left_open = to32(left.count);
  command.request.held_orders_left_open_total = to32(left.total_minor);

  const std::string closed_text = closed_at.to_rfc3339(UtcStyle::plus_zero);
  store::NewOutboxEntry item;
  // close_outcome builds the same text to find this item, so the ":close" suffix must change in
  // both places. For till "T1" the id and the idempotency key are both "T1:close".
  item.id = till->id + ":close";
  item.op_type = std::string(store::op::close_till);
  item.idempotency_key = item.id;
  // Serialized only now, because the held-order counts are the last fields set on the command.
  item.payload = json::to_json(command);
  item.event_at = closed_text;
  session::stamp_entry(item, session::op_stamp(env.session, env.clock_skew_secs));
  item.till_id = till->id;
  item.device_id = env.lan_device_id;
  item.entity_type = std::string(ledger::kTill);
  item.entity_id = till->id;
  // A blind preview carries no figures: its close keeps no difference until the service answers.
  const std::optional<std::int64_t> expected =
      figures && !figures->blind ? std::optional<std::int64_t>(figures->expected_cash) : std::nullopt;
  // What was counted for each method, against the figures of the close (clamped to 32 bits).
  const std::string lines = close_lines_text(reconcile_close(methods, *checked, input.counted_cash, cash_note), closed_at);
  if (auto r = till::commit_close_till(env.store, std::move(item), closed_text, input.counted_cash, expected, lines); !r) {
    return fail(std::move(r.error()));
  }

  // The close stands from here on: later store trouble only falls back to the local answer.
  (void)till::store_suggested_opening_cash(env.store, input.counted_cash);
  advertise_open_tills(env.store, env.lan.get());
  // The methods and checked entries travel with the result, so close_outcome can reconcile without
  // computing the figures again.
  return ClosedTill{till->id,
                    input.counted_cash,
                    cash_note,
                    methods,
                    std::move(*checked),
                    figures ? figures->last_till_warning : std::nullopt};
}

CloseTillOutcomeView close_outcome(const TillActEnv& env, const CloseEnv& close, const ClosedTill& closed) {
  CloseTillOutcomeView outcome;
  outcome.last_till_warning = closed.last_till_warning;
  auto open_seq = store::outbox_open_seq_of(env.store, closed.till_id + ":close");
  // The lookup has three results: a failed read and a sequence number that was found both count as
  // queued, and only a successful read that finds nothing means the item has gone.
  outcome.queued = !open_seq || open_seq->has_value();
  if (!outcome.queued) {
    auto kept = env.store.kv_get(till::close_result_key(closed.till_id));
    if (kept && *kept) {
      if (auto answer = ledger_ops::read_close_till_response(**kept)) {
        outcome.lines = ledger_ops::reconciliation_lines_to_views(answer->reconciliation, close.label);
        return outcome;
      }
    }
  }
  // Reached while the item is queued, and also when the kept answer is missing or unreadable. The
  // inputs are the ones the close's stored lines were made from.
  outcome.lines = reconcile_close(closed.methods, closed.reconciliation, closed.counted_cash, closed.cash_note);
  return outcome;
}

// A missing session or a refusal by the service returns before the local store is touched.
Result<void> force_close_till(const TillActEnv& env, std::string_view till_id, std::string_view reason,
                              const ForceCloseCall& call_service) {
  auto context = till_session_context(env.session);
  if (!context) return fail(std::move(context.error()));
  api::ForceCloseTillRequest body;
  if (auto uuid = Uuid::parse(env.lan_device_id)) body.device_id = *uuid;
  body.reason = std::string(reason);
  auto closed = call_service(till_id, body);
  if (!closed) return fail(std::move(closed.error()));
  // The service has closed the till: local trouble from here on is mended by the next refresh.
  if (till::load_ledger_till(env.store, till_id)) {
    api::TillRecord record = ledger_ops::till_record_from_server(*closed);
    // Set whatever status the answer carries, so the ledger row shows a forced close.
    record.status = "force_closed";
    // An answer without the time of the close is dated by the act: the ledger dates a closed
    // till by its close.
    if (!record.closed_at && !record.force_closed_at)
      record.force_closed_at = env.now_with_skew.with_offset(0).to_rfc3339(UtcStyle::plus_zero);
    (void)ledger::ledger_apply_server_till(env.store, json::to_value(record));
  }
  (void)till::forget_till_pointers(env.store, till_id);
  // Comes after the pointers are forgotten, so the beacon is built from a store that no longer
  // points at this till.
  advertise_open_tills(env.store, env.lan.get());
  return {};
}

}  // namespace velto::till_ops
