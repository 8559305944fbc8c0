/*
 * Computes a till's report figures from its orders, cash movements and refunds. Rows are first
 * shaped by the summarize and resolve functions, then added one at a time to a TillFiguresFold,
 * whose finish turns the running totals into a TillFigures. The fold keeps two groupings by
 * method: lines_ for the close, with tips and refunds in it, and summary_ for payments, with
 * tenders only. Totals are clamped to int64 in finish, so a sum that passes the limit and comes
 * back is still exact. The split of refunds into tax and service charge is here too.
 */
#include "core/till/till_figures.h"

#include <limits>

#include <algorithm>
#include <map>

#include "base/json/reader.h"
#include "base/time/stamp_key.h"
#include "base/wide_int.h"
#include "core/ledger/rows.h"
#include "rules/money.h"

namespace velto::till {
namespace {

bool voided(const TillOrderFigures& o) { return o.status == "voided"; }

// The tip's method: tip_payment_method when present, else the order's payment method.
const std::string& tip_method(const TillOrderFigures& o) {
  return o.tip_payment_method ? *o.tip_payment_method : o.payment_method;
}

// An explicit flag wins over the name; without one, only a method spelled exactly "cash" counts as
// cash.
bool tip_is_cash(const TillOrderFigures& o) {
  if (o.tip_is_cash) return *o.tip_is_cash;
  return tip_method(o) == "cash";
}

// Cash tenders plus the cash tip.
i128 cash_taken(const TillOrderFigures& o) {
  i128 sum = 0;
  for (const OrderTender& t : o.tenders) {
    if (t.is_cash) sum += t.amount;
  }
  if (tip_is_cash(o)) sum += o.tip_amount;
  return sum;
}

// A correction is booked under the kind it corrects. One whose target was not found keeps
// "correction" and lands in the adjustments.
const std::string& effective_kind(const LedgerCashMovement& m) {
  if (m.kind == "correction" && m.corrects_kind) return *m.corrects_kind;
  return m.kind;
}

// Empty text and text of spaces alone are blank; a tab or other white space is not.
bool blank_method(std::string_view method) {
  return method.find_first_not_of(' ') == std::string_view::npos;
}

const menu::CachedPaymentMethod* method_named(std::span<const menu::CachedPaymentMethod> methods,
                                              std::string_view name) {
  for (const menu::CachedPaymentMethod& m : methods) {
    if (m.name == name) return &m;
  }
  return nullptr;
}

std::optional<std::string> id_of_method(std::span<const menu::CachedPaymentMethod> methods, std::string_view name) {
  const menu::CachedPaymentMethod* m = method_named(methods, name);
  if (m == nullptr) return std::nullopt;
  return m->id.to_string();
}

// Whether the order's tender at `i` is the first of its method among those `counts` admits: an
// order counts once in each method it used.
template <class Counts>
bool first_of_method(const TillOrderFigures& o, std::size_t i, Counts counts) {
  // With tenders cash, card, cash the answer is true at 0 and 1 and false at 2, so the order adds
  // one to cash and one to card. `counts` is asked about the earlier tenders only, not about the
  // one at `i`.
  for (std::size_t j = 0; j < i; ++j) {
    if (counts(o.tenders[j]) && o.tenders[j].method == o.tenders[i].method) return false;
  }
  return true;
}

template <class Map>
auto& group_of(Map& groups, const std::string& method) {
  auto it = groups.find(method);
  // A new group starts value-initialised, so callers can add to it at once.
  if (it == groups.end()) it = groups.emplace(method, typename Map::mapped_type{}).first;
  return it->second;
}

}  // namespace

// Prefers the method named "cash", then an active one, then one with a readable creation time,
// then the oldest. On a full tie the earliest in the list wins. The result points into `methods`
// and is valid only as long as that storage.
const menu::CachedPaymentMethod* pick_cash_method(std::span<const menu::CachedPaymentMethod> methods) {
  struct Candidate {
    const menu::CachedPaymentMethod* method;
    StampKey created;
  };
  std::vector<Candidate> cash;
  for (const menu::CachedPaymentMethod& m : methods) {
    if (m.is_cash) cash.push_back(Candidate{&m, m.created_at ? StampKey::of(*m.created_at) : StampKey{}});
  }
  if (cash.empty()) return nullptr;
  // Unreadable creation times go last here, unlike the report's lists.
  const auto before = [](const Candidate& a, const Candidate& b) {
    const bool a_cash = a.method->name == "cash";
    const bool b_cash = b.method->name == "cash";
    if (a_cash != b_cash) return a_cash;
    if (a.method->is_active != b.method->is_active) return a.method->is_active;
    if (bool(a.created.at) != bool(b.created.at)) return bool(a.created.at);
    return a.created < b.created;
  };
  return std::min_element(cash.begin(), cash.end(), before)->method;
}

void TillFiguresFold::add_to_line(const std::string& method, bool is_cash, i128 amount, bool counts_order) {
  // Money under a blank method gets no close line, though add_order has already counted it in the
  // drawer if it was cash.
  if (blank_method(method)) return;
  Group& g = group_of(lines_, method);
  g.total += amount;
  // One cash entry marks the whole group as cash for good, which makes finish fold it into the
  // single cash line.
  g.is_cash = g.is_cash || is_cash;
  if (counts_order) ++g.orders;
}

// An order takes one of three paths: voided adds its total to voided_ and nothing else; refunded
// adds to the drawer, cash sales and close lines but not to tips, tax, service charge or the
// summary; any other status adds to all of them.
void TillFiguresFold::add_order(const TillOrderFigures& o) {
  if (voided(o)) {
    voided_ += o.total_amount;
    return;
  }
  const i128 cash = cash_taken(o);
  drawer_ += cash;
  cash_sales_ += cash;
  // Kept apart for finish, which adds it to a given closing figure.
  if (o.pending_create) queued_cash_ += cash;
  const auto non_blank = [](const OrderTender& t) { return !blank_method(t.method); };
  for (std::size_t i = 0; i < o.tenders.size(); ++i) {
    const OrderTender& t = o.tenders[i];
    add_to_line(t.method, t.is_cash, t.amount, first_of_method(o, i, non_blank));
  }
  // The tip adds money but no order, so a method used only for tips shows a total with an order
  // count of 0.
  if (o.tip_amount != 0) add_to_line(tip_method(o), tip_is_cash(o), o.tip_amount, false);
  if (o.status == "refunded") {
    refunded_sales_cash_ += cash;
    return;
  }
  tips_ += o.tip_amount;
  if (tip_is_cash(o)) cash_tips_ += o.tip_amount;
  // Widened before subtracting, so the difference of two int64 values cannot overflow.
  tax_ += i128{o.tax_amount} - o.refunded_tax;
  service_charge_ += i128{o.service_charge_amount} - o.refunded_service_charge;
  if (o.service_charge_waived) ++waived_count_;
  waived_amount_ += o.service_charge_waived_amount;
  // Unlike the close lines, the summary keeps blank methods as a group of their own, so its
  // entries add up to total_payments_.
  const auto every = [](const OrderTender&) { return true; };
  for (std::size_t i = 0; i < o.tenders.size(); ++i) {
    const OrderTender& t = o.tenders[i];
    Group& e = group_of(summary_, t.method);
    e.total += t.amount;
    e.is_cash = e.is_cash || t.is_cash;
    if (first_of_method(o, i, every)) ++e.orders;
    total_payments_ += t.amount;
  }
}

// Lowers the same totals that add_order lowers by an order's refunded_tax and
// refunded_service_charge. A share must go through one of the two ways, or it is deducted twice.
void TillFiguresFold::take_refunded_shares(std::int64_t tax, std::int64_t service_charge) {
  tax_ -= tax;
  service_charge_ -= service_charge;
}

// The amount is signed and goes into the net and the drawer whatever its kind. Pay-outs and safe
// drops are negated to be shown as positive: a pay_out of -500 makes out_ 500, and a correction of
// +200 to it brings out_ to 300. An unknown kind touches only the net and the drawer.
void TillFiguresFold::add_movement(const LedgerCashMovement& m) {
  net_ += m.amount;
  drawer_ += m.amount;
  const std::string& kind = effective_kind(m);
  if (kind == "pay_in") {
    in_ += m.amount;
  } else if (kind == "pay_out") {
    out_ -= m.amount;
  } else if (kind == "safe_drop") {
    drops_ -= m.amount;
  } else if (kind == "correction") {
    adjustments_ += m.amount;
  }
}

// Every refund lowers its method's close line, but only a cash one lowers the drawer. The tax and
// service charge go into the refund totals here and are not taken from tax_ or service_charge_.
void TillFiguresFold::add_refund(const TillRefundFigures& r) {
  ++refund_count_;
  refund_amount_ += r.amount;
  if (r.is_cash) {
    refund_cash_ += r.amount;
    drawer_ -= r.amount;
  }
  refund_tax_ += r.tax;
  refund_sc_ += r.service_charge;
  // Widening comes before the minus sign because the lowest int64 has no positive counterpart.
  add_to_line(r.method, r.is_cash, -i128{r.amount}, false);
}

TillFigures TillFiguresFold::finish(std::int64_t opening_cash, std::optional<std::int64_t> closing_cash_system,
                                    std::span<const menu::CachedPaymentMethod> methods) const {
  TillFigures f;
  f.computed_expected_cash = saturate_i64(i128{opening_cash} + drawer_);
  // A given closing figure replaces the computed one, raised by the cash of orders still waiting
  // to be created. With opening cash 10000 and a drawer sum of 2500 the computed value is 12500;
  // given 12000 and 300 queued, expected_cash is 12300 while computed_expected_cash stays 12500.
  f.expected_cash = closing_cash_system ? saturate_i64(i128{*closing_cash_system} + queued_cash_)
                                        : f.computed_expected_cash;

  f.payment_summary.reserve(summary_.size());
  for (const auto& [method, e] : summary_) {
    f.payment_summary.push_back(PaymentSummaryEntry{method, saturate_i64(e.total), e.orders, e.is_cash});
  }
  f.total_payments = saturate_i64(total_payments_);
  f.net_payments = f.total_payments;
  f.voided_amount = saturate_i64(voided_);
  f.total_tips = saturate_i64(tips_);
  f.cash_tips = saturate_i64(cash_tips_);
  // Subtracted before clamping; the difference of two clamped values could be wrong.
  f.non_cash_tips = saturate_i64(tips_ - cash_tips_);
  f.cash_movements_in = saturate_i64(in_);
  f.cash_movements_out = saturate_i64(out_);
  f.safe_drops = saturate_i64(drops_);
  f.cash_adjustments = saturate_i64(adjustments_);
  f.cash_movements_net = saturate_i64(net_);
  f.refunds_issued_count = refund_count_;
  f.refunds_issued_amount = saturate_i64(refund_amount_);
  f.refunds_issued_cash = saturate_i64(refund_cash_);
  f.refunds_issued_tax = saturate_i64(refund_tax_);
  f.refunds_issued_service_charge = saturate_i64(refund_sc_);
  f.cash_in_refunded_sales = saturate_i64(refunded_sales_cash_);
  f.cash_sales = saturate_i64(cash_sales_);
  f.total_tax = saturate_i64(tax_);
  f.total_service_charge = saturate_i64(service_charge_);
  f.service_charge_waived_count = waived_count_;
  f.service_charge_waived_amount = saturate_i64(waived_amount_);

  // The close lines: every cash group in one line carrying expected_cash, then the others.
  std::optional<std::string> cash_label;
  std::uint64_t cash_orders = 0;
  std::vector<TillMethodLine> others;
  for (const auto& [method, g] : lines_) {
    if (g.is_cash) {
      cash_orders += g.orders;
      // The first cash group met gives the label, and a group named exactly "cash" replaces it
      // whenever it comes.
      if (!cash_label || method == "cash") cash_label = method;
      continue;
    }
    others.push_back(TillMethodLine{method, id_of_method(methods, method), saturate_i64(g.total), g.orders, false});
  }
  TillMethodLine cash;
  // With no cash group at all the label falls back to the preferred cash method, and then to plain
  // "cash" without an id, so a cash line is present even for a till with no sales.
  if (cash_label) {
    cash.method = *cash_label;
    cash.payment_method_id = id_of_method(methods, *cash_label);
  } else if (const menu::CachedPaymentMethod* m = pick_cash_method(methods)) {
    cash.method = m->name;
    cash.payment_method_id = m->id.to_string();
  } else {
    cash.method = "cash";
  }
  // The cash line shows the drawer's expected content, opening cash and movements included, not
  // the sum of the cash groups. Their totals are dropped on purpose of the single line; only their
  // order counts are added up, so an order paid under two cash methods counts twice.
  cash.system_total = f.expected_cash;
  cash.order_count = cash_orders;
  cash.is_cash = true;
  f.method_lines.reserve(others.size() + 1);
  f.method_lines.push_back(std::move(cash));
  for (TillMethodLine& l : others) f.method_lines.push_back(std::move(l));
  return f;
}

TillFigures till_report_figures(std::int64_t opening_cash, std::optional<std::int64_t> closing_cash_system,
                                std::span<const TillOrderFigures> orders,
                                std::span<const LedgerCashMovement> movements,
                                std::span<const TillRefundFigures> refunds,
                                std::span<const menu::CachedPaymentMethod> methods) {
  // The fold only adds and subtracts, so the three loops could run in any order with the same
  // result.
  TillFiguresFold fold;
  for (const TillOrderFigures& o : orders) fold.add_order(o);
  for (const LedgerCashMovement& m : movements) fold.add_movement(m);
  for (const TillRefundFigures& r : refunds) fold.add_refund(r);
  return fold.finish(opening_cash, closing_cash_system, methods);
}

TillOrderFigures summarize_till_order(TillOrderRow row, std::vector<OrderTender> tenders) {
  static constexpr std::string_view kKeys[] = {"service_charge_amount", "service_charge_waived_amount",
                                               "service_charge_waived_by", "tax_amount"};
  const json::Value order = json::parse_members(row.raw, kKeys).value_or(json::Value());
  TillOrderFigures o;
  o.tax_amount = ledger::json_int(order, "tax_amount").value_or(0);
  o.service_charge_amount = ledger::json_int(order, "service_charge_amount").value_or(0);
  o.service_charge_waived_amount = ledger::json_int(order, "service_charge_waived_amount").value_or(0);
  // The flag follows the text naming who waived the charge, not the amount, so an order can count
  // as waived with an amount of 0.
  o.service_charge_waived = ledger::json_text(order, "service_charge_waived_by").has_value();
  o.tenders = std::move(tenders);
  // All three must hold: not acknowledged, no server sequence, and a create still pending.
  o.pending_create = row.acked == 0 && row.srv_seq == 0 && row.create_pending != 0;
  if (row.tip_is_cash) o.tip_is_cash = *row.tip_is_cash != 0;
  o.okey = std::move(row.okey);
  o.status = std::move(row.status);
  o.payment_method = std::move(row.payment_method);
  o.tip_payment_method = std::move(row.tip_payment_method);
  o.total_amount = row.total_amount;
  o.tip_amount = row.tip_amount;
  o.server_id = std::move(row.server_id);
  return o;
}

std::vector<TillOrderFigures> summarize_till_orders(std::vector<TillOrderRow> rows, TillPayments& payments) {
  std::vector<TillOrderFigures> out;
  out.reserve(rows.size());
  for (TillOrderRow& row : rows) {
    std::vector<OrderTender> tenders;
    if (auto it = payments.find(row.okey); it != payments.end()) {
      tenders = std::move(it->second);
      // Tenders are handed over once. What is left in `payments` afterwards belongs to no row of
      // this list, and a second row with the same key would get no tenders.
      payments.erase(it);
    }
    out.push_back(summarize_till_order(std::move(row), std::move(tenders)));
  }
  return out;
}

std::vector<LedgerCashMovement> resolve_cash_corrections(std::span<const TillCashRow> rows) {
  // The views point into `rows`, which must outlive this map. A row is entered under both its
  // local key and its server id, since a correction may name either.
  std::unordered_map<std::string_view, std::string_view> kind_of;
  for (const TillCashRow& r : rows) {
    kind_of.insert_or_assign(r.ckey, r.kind);
    if (r.server_id) kind_of.insert_or_assign(*r.server_id, r.kind);
  }

  struct Keyed {
    StampKey at;
    LedgerCashMovement row;
  };
  std::vector<Keyed> keyed;
  keyed.reserve(rows.size());
  // Needs the finished map: a correction can stand before the row it corrects.
  for (const TillCashRow& r : rows) {
    LedgerCashMovement m;
    m.id = r.server_id ? *r.server_id : r.ckey;
    m.created_at = r.created_at;
    m.note = r.note;
    m.kind = r.kind;
    m.amount = r.amount;
    m.corrects_id = r.corrects_id;
    if (r.corrects_id) {
      // Only one step is followed, so a correction of a correction gets the kind "correction" and
      // ends in the adjustments.
      if (auto it = kind_of.find(*r.corrects_id); it != kind_of.end()) m.corrects_kind = std::string(it->second);
    }
    m.moved_by_name = r.moved_by_name;
    keyed.push_back(Keyed{StampKey::of(r.created_at), std::move(m)});
  }
  std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
    if (auto c = a.at <=> b.at; c != 0) return c < 0;
    return a.row.id < b.row.id;
  });

  std::vector<LedgerCashMovement> out;
  out.reserve(keyed.size());
  for (Keyed& k : keyed) out.push_back(std::move(k.row));
  return out;
}

std::vector<std::pair<std::string, RefundSplit>> collect_refund_rows(std::int64_t total_amount,
                                                                     std::int64_t tax_amount,
                                                                     std::int64_t service_charge_amount,
                                                                     std::span<const RefundShareInput> refunds) {
  std::vector<std::pair<std::string, RefundSplit>> out;
  out.reserve(refunds.size());
  // Sum of the refund amounts ahead of the current one. For an order of 1000 with tax 150 and
  // service charge 100, two refunds of 800 get 120 and 80, then 30 and 20, because only 200 is
  // left for the second.
  std::int64_t before = 0;
  for (const RefundShareInput& r : refunds) {
    RefundSplit split;
    if (r.stated) {
      split = *r.stated;
    } else {
      const auto shares = rules::pro_rata_minor(total_amount, tax_amount, service_charge_amount, before, r.amount);
      split = RefundSplit{shares.share_a, shares.share_b};
    }
    out.emplace_back(r.rkey, split);
    // Stated refunds advance the sum as well, so later computed shares start behind them. Clamping
    // keeps extreme amounts from wrapping round.
    before = saturate_i64(i128{before} + r.amount);
  }
  return out;
}

std::optional<std::uint32_t> narrow_count_u32(std::int64_t count) {
  // 4294967295 passes, while 4294967296 and -1 give none instead of a wrapped count.
  if (count < 0 || count > std::int64_t{std::numeric_limits<std::uint32_t>::max()}) return std::nullopt;
  return static_cast<std::uint32_t>(count);
}

}  // namespace velto::till
