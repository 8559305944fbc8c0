/*
 * Turns a staff drink into a ledger row and a queued command, and turns a queued command back into
 * the body the server takes. Both entry points pass the same gate first, which yields the approval
 * to keep, and then load the branch and the pool settings. record_staff_drink counts, judges and
 * writes inside one store transaction and sends the LAN notice only after the commit.
 * mark_staff_drink collects the day's figures and leaves the marking to the cart. The drink's id
 * ties together the row, the outbox item and the spent approval.
 */
#include "core/staff/staff_drink_record.h"

#include <algorithm>
#include <limits>

#include "api/models/field_writers.h"
#include "base/uuid.h"
#include "core/cart/cart_lines.h"
#include "core/cart/staff_drinks.h"
#include "core/ledger/staff_drink.h"
#include "core/menu/shared_menu.h"
#include "core/session/approval_use.h"
#include "core/session/op_stamp.h"
#include "core/session/session_decision.h"
#include "core/store/names.h"
#include "core/store/op_views.h"
#include "core/store/store_tx.h"
#include "core/text/catalog.h"
#include "core/till/current_till.h"
#include "rules/text.h"

namespace velto::staff {

namespace {

constexpr std::int64_t kMaxDrinkUnits = std::numeric_limits<std::int32_t>::max();

// An absent value becomes JSON null, not a missing key, so the request has the same keys with or
// without an order, a size or a till.
json::Value opt_text(const std::optional<std::string>& v) { return v ? json::Value(*v) : json::Value(); }

// The policy's gate on a staff drink: the approval to keep (none for allow), or forbidden
// "approval" when one is needed and the given one does not serve, else "staff_drink".
Result<std::optional<api::ApprovalView>> gate_staff_drink(const StaffEnv& env, std::string act_key,
                                                          const std::optional<api::ApprovalView>& given) {
  const session::ApprovedAct act{
      session::named_capability_request(kStaffDrinkCapability, std::nullopt, std::nullopt, std::nullopt),
      std::move(act_key)};
  const session::GrantOutcome outcome = session::decide_for_session(env.cart.session, act.request);
  const auto actor = env.cart.session.snapshot();
  // The name follows from the policy's decision alone, before the given approval is looked at, so
  // an approval that does not fit is refused under the same name as a missing one.
  const std::string_view resource = outcome.decision == session::Decision::needs_approval ? "approval" : "staff_drink";
  return session::pass_act(env.cart.store, outcome, act, actor ? actor->user_id : std::string(), given, resource,
                           env.cart.locale);
}

// A linear search by id. A menu that fails to load, an empty result and an unknown item all give
// "", so a drink can still be recorded without its name.
std::string menu_item_name(const StaffEnv& env, std::string_view item_id) {
  auto menu = menu::load_menu_items(env.cart.menu, env.cart.locale, env.cart.menu_sources);
  if (!menu || !*menu) return {};
  for (const menu::MenuItemView& item : (*menu)->items) {
    if (item.id == item_id) return item.name;
  }
  return {};
}

std::optional<std::string> open_till_id(store::Store& store) {
  auto till = till::current_till(store);
  if (!till || !*till || !(*till)->is_open) return std::nullopt;
  return (*till)->id;
}

}  // namespace

// Joined by hand because a json::Object writes its keys in byte order, which would put "approval"
// before "request".
std::string write_command_payload(const json::Value& request, const json::Value& approval) {
  std::string out = "{\"request\":";
  out += json::to_string(request);
  out += ",\"approval\":";
  out += json::to_string(approval);
  out += '}';
  return out;
}

// Works on a copy of the request and changes nothing in it but "recorded_at". With a shift of
// -1500, "2026-12-18T10:00:00Z" becomes "2026-12-18T09:59:58.500Z"; a shift of 0 leaves the text
// exactly as it was queued.
std::expected<json::Value, std::string> build_staff_drink_request(std::string_view payload,
                                                                  std::string_view teller_id, std::int64_t shift_ms) {
  auto parsed = json::parse(payload);
  if (!parsed) return std::unexpected(parsed.error().display());
  const json::Value* found = parsed->find("request");
  if (found == nullptr) return std::unexpected(std::string("no request"));
  json::Value request = *found;
  if (shift_ms != 0) {
    // A request that is no object, or one whose time is missing or no string, is passed on as it
    // stands and is not an error.
    json::Value* at = request.as_object() ? request.as_object()->find("recorded_at") : nullptr;
    const std::string* text = at ? at->as_string() : nullptr;
    if (text) {
      if (auto t = DateTime::parse_rfc3339(*text)) {
        // Saturating: the drain hands over a skew change that may itself have saturated.
        std::int64_t ns = 0;
        // Milliseconds times 1,000,000 can leave the 64-bit range, and so can the sum with the
        // recorded time. Either way the sign of the shift picks the end to stop at, which replaces
        // the wrapped value in `ns`.
        if (__builtin_mul_overflow(shift_ms, std::int64_t{1'000'000}, &ns) ||
            __builtin_add_overflow(t->unix_nanos(), ns, &ns)) {
          ns = shift_ms < 0 ? std::numeric_limits<std::int64_t>::min() : std::numeric_limits<std::int64_t>::max();
        }
        const DateTime moved = DateTime::from_unix_nanos(ns, t->offset_seconds);
        // A zero offset goes back as it came: "Z" or "+00:00".
        const bool z = !text->empty() && (text->back() == 'Z' || text->back() == 'z');
        *at = json::Value(moved.to_rfc3339(z ? UtcStyle::z : UtcStyle::plus_zero));
      }
    }
  }
  json::Value body{json::Object{}};
  body.set("op", json::Value(store::op::record_staff_drink));
  body.set("teller_id", json::Value(teller_id));
  body.set("request", std::move(request));
  if (const json::Value* approval = parsed->find("approval"); approval && !approval->is_null()) {
    body.set("approval", *approval);
  }
  return body;
}

// The steps that can refuse without a count come first, so the store transaction is not opened for
// a drink that the policy, the branch or the settings already rule out.
Result<StaffDrinkRecordedView> record_staff_drink(const StaffEnv& env, const StaffDrinkInput& input,
                                                  const std::optional<api::ApprovalView>& approval) {
  const std::string& locale = env.cart.locale;
  // A new id on each call gives a new act key, so an approval spent on one drink does not pass the
  // gate for the next one.
  const std::string id = Uuid::v4().to_string();
  const std::string act_key = std::string(kStaffDrinkItemPrefix) + id;
  auto kept = gate_staff_drink(env, act_key, approval);
  if (!kept) return fail(std::move(kept.error()));
  auto branch = env.cart.session.branch_id();
  if (!branch) return fail(std::move(branch.error()));
  auto settings = load_staff_pool_settings(env.cart.store, env.cart.session);
  if (!settings) return fail(std::move(settings.error()));

  // The clock is read once, so the business date and "recorded_at" come from the same instant even
  // when the call runs across the change of day.
  const DateTime now = env.now();
  const std::string date = business_date_of(env.cart.store, now);
  // The cast to 32 bits comes before the clamp: 0 is recorded as 1 unit, 5 stays 5, and 4294967295
  // reads as -1 and so becomes 1 as well.
  const std::int64_t quantity = std::clamp<std::int64_t>(static_cast<std::int32_t>(input.quantity), 1, kMaxDrinkUnits);
  const std::string device_id = env.cart.device_id();
  const std::optional<std::string> till_id = open_till_id(env.cart.store);
  const std::string item_name = menu_item_name(env, input.menu_item_id);
  const std::string recorded_at = now.to_rfc3339(UtcStyle::plus_zero);
  const session::OpStamp stamp = session::op_stamp(env.cart.session, env.skew_secs);
  const json::Value approval_value = api::live_approval_to_value(
      *kept ? json::Maybe<api::ApprovalView>(**kept) : json::Maybe<api::ApprovalView>());

  // These three are filled inside the transaction and read after it: the notice needs the row and
  // the payload, and the view needs the decision.
  rules::StaffDrinkDecision decision;
  json::Value row;
  std::string payload;
  auto written = store::write_in_store_tx(
      env.cart.store, [&](const store::StoreLock& locked, std::vector<std::string>& views) -> Result<void> {
        // The count is read under the same lock that the row is written with. With an allowance of
        // 3, four single drinks recorded at once see 0, 1, 2 and 3 units used, and only the last
        // is marked overspent.
        auto used = staff_drinks_used_on(locked.conn(), *branch, date);
        if (!used) return fail(std::move(used.error()));
        decision = judge_staff_units(*settings, date, input.menu_item_id, input.note, *used, quantity);
        // Going over the allowance is no refusal: the drink is still recorded, with "overspent"
        // true. A refusal returns an error from the transaction, so nothing is stored.
        if (decision.refusal) {
          const bool no_note = *decision.refusal == rules::StaffDrinkRefusal::noteRequired;
          return fail(VeltoError::validation(no_note ? "note" : "item", refusal_text(*decision.refusal, locale)));
        }
        json::Value request{json::Object{}};
        request.set("allowance_at_record", json::Value(std::int64_t{settings->daily_allowance}));
        request.set("branch_id", json::Value(*branch));
        request.set("device_id", json::Value(device_id));
        request.set("id", json::Value(id));
        request.set("item_name", json::Value(item_name));
        request.set("menu_item_id", json::Value(input.menu_item_id));
        request.set("note", json::Value(rules::trim_white_space(input.note)));
        request.set("order_id", opt_text(input.order_id));
        request.set("overspent", json::Value(decision.over_allowance));
        request.set("quantity", json::Value(quantity));
        request.set("recorded_at", json::Value(recorded_at));
        request.set("size_label", opt_text(input.size_label));
        request.set("till_id", opt_text(till_id));
        request.set("used_before", json::Value(std::int64_t{*used}));
        payload = write_command_payload(request, approval_value);
        // The row is a copy, so the two keys added to it reach the ledger and the notice but not
        // the server's request.
        row = request;
        row.set("business_date", json::Value(date));
        row.set("overspent_on_replay", json::Value(false));

        store::NewOutboxEntry item;
        item.id = act_key;
        item.op_type = std::string(store::op::record_staff_drink);
        item.idempotency_key = act_key;
        item.payload = payload;
        item.event_at = recorded_at;
        session::stamp_entry(item, stamp);
        item.till_id = till_id;
        item.device_id = device_id;
        item.entity_type = std::string(store::op::record_staff_drink);
        // The bare id, without the prefix: drink_item_open finds a drink's command by entity type
        // and this value.
        item.entity_id = id;
        const ledger::LedgerConn db{locked.conn(), locked.clock()};
        if (auto queued = ledger::queue_staff_drink_op(db, item, row); !queued) return fail(std::move(queued.error()));
        // Spent in the same transaction as the row and the item, so an error here undoes both, and
        // an approval is not used up by a drink that was not stored.
        if (*kept) {
          if (auto spent = session::record_approval_use(locked.conn(), **kept, act_key, locked.clock(), "approval", locale);
              !spent)
            return spent;
        }
        views = store::views_for_op_type(store::op::record_staff_drink);
        return {};
      });
  if (!written) return fail(std::move(written.error()));

  // The drink is stored by now, so a body that cannot be built only drops the notice; the call
  // still succeeds.
  if (env.lan_notice) {
    if (auto op = build_staff_drink_request(payload, stamp.user_id.value_or(""), 0); op && !op->is_null()) {
      env.lan_notice("orders", "staff_drink.recorded", row, *op);
    }
  }

  StaffDrinkRecordedView view;
  view.id = id;
  view.item_name = item_name;
  // The clamp above holds the quantity between 1 and 2147483647, so this narrowing loses nothing.
  view.quantity = static_cast<std::int32_t>(quantity);
  view.overspent = decision.over_allowance;
  view.day = decision.day;
  view.message = text::catalog_lookup(locale, "staff_pool.recorded");
  return view;
}

Result<std::vector<cart::CartLineView>> mark_staff_drink(const StaffEnv& env, const std::optional<std::string>& table_id,
                                                         std::string_view line_key, std::string_view note,
                                                         const std::optional<api::ApprovalView>& approval) {
  if (table_id) {
    return fail(VeltoError::validation("table", text::catalog_lookup(env.cart.locale, "staff_pool.refused.table")));
  }
  // The key the approval is spent on names the mark: the line's own when it is marked already.
  std::string mark_id;
  // When the cart does not load or the line carries no mark yet, `mark_id` stays empty and the
  // gate is asked with the bare prefix as its key.
  if (auto lines = cart::load_cart_lines(env.cart.store, "")) {
    for (const cart::StoredLine& line : *lines) {
      if (line.staff_drink && cart::cart_line_key(line) == line_key) mark_id = line.staff_drink->id;
    }
  }
  auto kept = gate_staff_drink(env, std::string(kStaffDrinkItemPrefix) + mark_id, approval);
  if (!kept) return fail(std::move(kept.error()));
  auto branch = env.cart.session.branch_id();
  if (!branch) return fail(std::move(branch.error()));
  auto settings = load_staff_pool_settings(env.cart.store, env.cart.session);
  if (!settings) return fail(std::move(settings.error()));
  // The date, the units used on it and the settings travel together, so the cart judges the mark
  // by one set of figures.
  cart::StaffMarkPool pool;
  pool.business_date = business_date_of(env.cart.store, env.now());
  auto used = staff_drinks_used_on(env.cart.store, *branch, pool.business_date);
  if (!used) return fail(std::move(used.error()));
  pool.used = *used;
  pool.settings = std::move(*settings);
  return cart::mark_staff_drink(env.cart, line_key, note, *kept, pool);
}

}  // namespace velto::staff
