/*
 * Prices a discount against the cart's lines, has the session judge it, and writes or reads back
 * what the cart keeps. The paths that give a discount first build a capability request from a read
 * of the cart. decide_discount only reports the verdict on it, approve_discount turns it into an
 * approval, and apply_discount takes that approval back, gates the request with it and then
 * writes. The approval and the later write are tied together by the cart's sale id.
 */
#include "core/cart/discount_acts.h"

#include "base/wide_int.h"
#include "core/cart/cart_context.h"
#include "core/cart/cart_discount.h"
#include "core/cart/cart_lines.h"
#include "core/cart/cart_totals.h"
#include "core/session/approval_use.h"
#include "core/session/manager_approval.h"
#include "core/session/session_decision.h"
#include "rules/discount.h"
#include "rules/money.h"

namespace velto::cart {

namespace {

// Sums in 128 bits and clamps at the end, so very large lines cannot wrap the total. A line
// without a total counts as 0 and the others still add up. Two lattes at 3000 give 6000, and a
// manual amount of 99999 is then held to 6000.
std::int64_t lines_base_minor(const CartConn& db, std::string_view table_id) {
  auto lines = load_cart_lines(db, table_id);
  if (!lines) return 0;
  i128 sum = 0;
  for (const StoredLine& line : *lines) sum += stored_line_total_minor(line).value_or(0);
  return saturate_i64(sum);
}

// The percentage figure is a fraction: value 10 becomes 0.1. The division is done on the double,
// since whole-number division would give 0. A value_rate is taken as it stands, even for a
// percentage, so it must not be divided again.
rules::PresetValue preset_value(const api::Discount& preset) {
  double figure = static_cast<double>(preset.value);
  if (preset.value_rate) {
    figure = *preset.value_rate;
  } else if (preset.dtype == "percentage") {
    figure /= 100;
  }
  return rules::PresetValue{preset.dtype, rules::decimal_from_f64(figure)};
}

// prepare_discount in a read of the cart.
Result<rules::CapabilityRequest> read_discount_request(const CartEnv& env, std::string_view table_id,
                                                       std::string_view kind,
                                                       const std::optional<std::string>& preset_id,
                                                       std::optional<std::int64_t> amount_minor,
                                                       std::optional<std::int64_t> percent_bps) {
  return read_cart(env.store, [&](const CartConn& db) {
    return prepare_discount(db, table_id, kind, preset_id, amount_minor, percent_bps);
  });
}

}  // namespace

// Sale "s1" gives "discount:sale:s1". Without a sale id, table "T1" gives "discount:T1" and the
// walk-in cart, whose table id is empty, gives "discount:".
std::string discount_act_key(std::string_view table_id, const std::optional<std::string>& sale_id) {
  std::string key = "discount:";
  if (sale_id) {
    key += "sale:";
    key += *sale_id;
  } else {
    key += table_id;
  }
  return key;
}

Result<rules::CapabilityRequest> prepare_discount(const CartConn& db, std::string_view table_id, std::string_view kind,
                                                  const std::optional<std::string>& preset_id,
                                                  std::optional<std::int64_t> amount_minor,
                                                  std::optional<std::int64_t> percent_bps) {
  std::optional<rules::PresetValue> preset;
  // Only this kind looks at preset_id; for the manual kinds it is ignored. A missing id and an id
  // not in the catalog end in the same error.
  if (kind == "preset") {
    const auto found = preset_id ? find_catalog_discount(db, *preset_id) : std::nullopt;
    if (!found) return fail(VeltoError::validation("discount_id", "unknown discount"));
    preset = preset_value(*found);
  }
  const auto figures =
      rules::discount_amount_minor(kind, preset, amount_minor, percent_bps, lines_base_minor(db, table_id));
  // When no figures come back, both go in empty and the kind alone decides. An unknown kind such
  // as "coupon" is refused here.
  auto request = rules::parse_discount_kind(kind, figures ? figures->amount_minor : std::nullopt,
                                            figures ? figures->percent_bps : std::nullopt);
  if (!request) return fail(VeltoError::validation("kind", "unknown discount kind"));
  return *request;
}

session::ActDecisionView decide_discount(const CartEnv& env, std::string_view table_id, std::string_view kind,
                                         const std::optional<std::string>& preset_id,
                                         std::optional<std::int64_t> amount_minor,
                                         std::optional<std::int64_t> percent_bps) {
  const std::string locale = env.locale;
  auto request = read_discount_request(env, table_id, kind, preset_id, amount_minor, percent_bps);
  // A request that cannot be prepared, be it an unknown kind, an unknown preset or a failed read,
  // is answered as a plain deny, so the caller has one kind of result to handle.
  if (!request) return session::decision_view({session::Decision::deny, session::Reason::not_held}, locale);
  return session::decide_prepared_capability(env.session, locale, *request);
}

Result<api::ApprovalView> approve_discount(const CartEnv& env, std::string_view pin, std::string_view table_id,
                                           std::string_view kind, const std::optional<std::string>& preset_id,
                                           std::optional<std::int64_t> amount_minor,
                                           std::optional<std::int64_t> percent_bps) {
  auto request = read_discount_request(env, table_id, kind, preset_id, amount_minor, percent_bps);
  if (!request) return fail(request.error());
  // The approval is for this cart's current sale: it is given its id now when it has none.
  std::string sale;
  // Runs after the request is known to be good, so an unknown preset gives the cart no sale id. It
  // finishes before the PIN is looked at, so the id stays on the cart when the approval is
  // refused, and a later attempt finds it there.
  auto given = change_cart(env.lock, env.store, [&](const CartConn& db) -> Result<void> {
    auto id = ensure_cart_sale_id(db, table_id);
    if (!id) return fail(id.error());
    sale = std::move(*id);
    return {};
  });
  if (!given) return fail(given.error());
  return session::authorize_manager_approval(env.session, env.store, env.locale, pin, *request, std::nullopt,
                                             session::cart_sale_target(sale));
}

session::ApprovedAct discount_act(const rules::CapabilityRequest& request, std::string_view table_id,
                                  const std::optional<std::string>& sale_id) {
  return session::ApprovedAct{request, discount_act_key(table_id, sale_id),
                              session::cart_sale_target(sale_id.value_or(""))};
}

Result<std::optional<api::ApprovalView>> check_discount_capability(const CartEnv& env, std::string_view table_id,
                                                                   const rules::CapabilityRequest& request,
                                                                   const std::optional<api::ApprovalView>& approval) {
  // Loads the id without creating one, so a refused act leaves the cart as it was. A failed read
  // is an error, while a sale with no id yet goes on as an empty optional.
  auto sale = read_cart(env.store, [&](const CartConn& db) { return load_cart_sale_id(db, table_id); });
  if (!sale) return fail(sale.error());
  return session::gate_act(env.session, env.store, discount_act(request, table_id, *sale), approval, "discount",
                           env.locale);
}

Result<void> apply_discount(const CartEnv& env, std::string_view table_id, std::string_view kind,
                            const std::optional<std::string>& preset_id, std::optional<std::int64_t> amount_minor,
                            std::optional<std::int64_t> percent_bps, const std::optional<api::ApprovalView>& approval) {
  auto request = read_discount_request(env, table_id, kind, preset_id, amount_minor, percent_bps);
  if (!request) return fail(request.error());
  // Must come before the write: a refusal returns here with the cart untouched.
  auto kept = check_discount_capability(env, table_id, *request, approval);
  if (!kept) return fail(kept.error());
  const std::string locale = env.locale;
  return change_cart(env.lock, env.store, [&](const CartConn& db) -> Result<void> {
    // The empty fallback would take the discount off, but a preset without an id has already been
    // refused while the request was prepared.
    const Result<void> set = kind == "preset" ? set_cart_discount_preset(db, table_id, preset_id.value_or(""))
                                              : set_manual_discount(db, table_id, kind, amount_minor, percent_bps);
    if (!set) return set;
    if (auto stored = store_discount_approval(db, table_id, *kept); !stored) return stored;
    // When the session allows the act by itself there is no approval to spend, so no sale id is
    // made for it.
    if (!*kept) return {};
    auto sale = ensure_cart_sale_id(db, table_id);
    if (!sale) return fail(sale.error());
    // The use is recorded in the same transaction as the discount, so a refusal here also undoes
    // the writes above. Using the approval again on the same sale is accepted: approved for 500
    // basis points, it can serve 500 and then 400.
    return session::record_approval_use(db.conn, **kept, discount_act(*request, table_id, *sale), db.stamp,
                                        "discount", locale);
  });
}

Result<void> cart_set_discount(const CartEnv& env, std::string_view table_id, std::string_view id) {
  if (id.empty()) {
    return change_cart(env.lock, env.store, [&](const CartConn& db) { return set_cart_discount_preset(db, table_id, ""); });
  }
  return apply_discount(env, table_id, "preset", std::string(id), std::nullopt, std::nullopt, std::nullopt);
}

Result<CartDiscountView> cart_discount(const CartEnv& env, std::string_view table_id) {
  auto kind = read_cart(env.store, [&](const CartConn& db) { return cart_discount_kind(db, table_id); });
  if (!kind) return fail(kind.error());
  CartDiscountView view;
  if (!*kind) return view;
  view.kind = **kind;
  // This is the amount really taken off, not the figure typed: 500 basis points on lines worth
  // 6000 show 300.
  auto totals = session_cart_totals(env, table_id);
  if (!totals) return fail(totals.error());
  view.discount_minor = totals->discount_minor;
  auto filled = read_cart(env.store, [&](const CartConn& db) -> Result<void> {
    auto approval = load_discount_approval(db, table_id);
    if (!approval) return fail(approval.error());
    if (*approval) view.approved_by_name = (*approval)->approver_name;
    auto manual = load_manual_discount(db, table_id);
    if (!manual) return fail(manual.error());
    // A manual discount ends the look-up here, leaving discount_id empty.
    if (*manual) {
      view.amount_minor = (*manual)->amount_minor;
      view.percent_bps = (*manual)->percent_bps;
      return {};
    }
    auto id = load_cart_discount_id(db, table_id);
    if (!id) return fail(id.error());
    view.discount_id = *id;
    if (*id) {
      // For a preset amount_minor stays empty, and percent_bps is filled only if the catalog
      // look-up and the percentage filter leave one. The id is shown either way.
      if (const auto preset = keep_percentage_preset(find_catalog_discount(db, **id))) {
        view.percent_bps = preset_percent_bps(*preset);
      }
    }
    return {};
  });
  if (!filled) return fail(filled.error());
  return view;
}

// No request is built and the session is not asked, so taking a discount off needs no capability.
Result<void> cart_clear_discount(const CartEnv& env, std::string_view table_id) {
  return change_cart(env.lock, env.store, [&](const CartConn& db) { return clear_cart_discount(db, table_id); });
}

}  // namespace velto::cart
