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

// A money sum: 128-bit while it grows, saturated to int64 when read.
class Sum {
 public:
  void add(i128 v) { v_ += v; }
  i128 wide() const { return v_; }
  std::int64_t value() const { return saturate_i64(v_); }

 private:
  i128 v_ = 0;
};

bool counted(const TillOrderFigures& o) { return o.status != "refunded" && o.status != "voided"; }
bool voided(const TillOrderFigures& o) { return o.status == "voided"; }

// The tip's method: tip_payment_method when present, else the order's payment method.
const std::string& tip_method(const TillOrderFigures& o) {
  return o.tip_payment_method ? *o.tip_payment_method : o.payment_method;
}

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

const std::string& effective_kind(const LedgerCashMovement& m) {
  if (m.kind == "correction" && m.corrects_kind) return *m.corrects_kind;
  return m.kind;
}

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

// The distinct order keys of one group of tenders, counted once at the end. The keys are views
// of the orders' own (which outlive the computation); an order's further tenders of the group,
// which come right after its first, are not gathered again.
class DistinctKeys {
 public:
  void add(std::string_view key) {
    if (keys_.empty() || keys_.back() != key) keys_.push_back(key);
  }
  std::uint64_t count() {
    std::sort(keys_.begin(), keys_.end());
    return static_cast<std::uint64_t>(std::unique(keys_.begin(), keys_.end()) - keys_.begin());
  }

 private:
  std::vector<std::string_view> keys_;
};

// One group of the method lines (orders counted by distinct key).
struct MethodGroup {
  Sum total;
  bool is_cash = false;
  DistinctKeys orders;
};

void build_method_lines(TillFigures& f, std::span<const TillOrderFigures> orders,
                        std::span<const TillRefundFigures> refunds,
                        std::span<const menu::CachedPaymentMethod> methods) {
  std::map<std::string, MethodGroup> groups;  // byte order of method
  const auto add = [&](const std::string& method, bool is_cash, i128 amount, const std::string* okey) {
    if (blank_method(method)) return;
    MethodGroup& g = groups[method];
    g.total.add(amount);
    g.is_cash = g.is_cash || is_cash;
    if (okey != nullptr) g.orders.add(*okey);
  };
  for (const TillOrderFigures& o : orders) {
    if (voided(o)) continue;
    for (const OrderTender& t : o.tenders) add(t.method, t.is_cash, t.amount, &o.okey);
    if (o.tip_amount != 0) add(tip_method(o), tip_is_cash(o), o.tip_amount, nullptr);
  }
  for (const TillRefundFigures& r : refunds) add(r.method, r.is_cash, -i128{r.amount}, nullptr);

  std::optional<std::string> cash_label;
  std::uint64_t cash_orders = 0;
  std::vector<TillMethodLine> others;
  for (auto& [method, g] : groups) {
    if (g.is_cash) {
      cash_orders += g.orders.count();
      if (!cash_label || method == "cash") cash_label = method;
      continue;
    }
    others.push_back(TillMethodLine{method, id_of_method(methods, method), g.total.value(), g.orders.count(), false});
  }

  TillMethodLine cash;
  if (cash_label) {
    cash.method = *cash_label;
    cash.payment_method_id = id_of_method(methods, *cash_label);
  } else if (const menu::CachedPaymentMethod* m = pick_cash_method(methods)) {
    cash.method = m->name;
    cash.payment_method_id = m->id.to_string();
  } else {
    cash.method = "cash";
  }
  cash.system_total = f.expected_cash;
  cash.order_count = cash_orders;
  cash.is_cash = true;

  f.method_lines.clear();
  f.method_lines.reserve(others.size() + 1);
  f.method_lines.push_back(std::move(cash));
  for (TillMethodLine& l : others) f.method_lines.push_back(std::move(l));
}

void build_payment_summary(TillFigures& f, std::span<const TillOrderFigures> orders, Sum& total_payments) {
  struct Entry {
    Sum total;
    bool is_cash = false;
    DistinctKeys orders;
  };
  std::map<std::string, Entry> entries;
  for (const TillOrderFigures& o : orders) {
    if (!counted(o)) continue;
    for (const OrderTender& t : o.tenders) {
      Entry& e = entries[t.method];
      e.total.add(t.amount);
      e.is_cash = e.is_cash || t.is_cash;
      e.orders.add(o.okey);
      total_payments.add(t.amount);
    }
  }
  f.payment_summary.clear();
  f.payment_summary.reserve(entries.size());
  for (auto& [method, e] : entries) {
    f.payment_summary.push_back(PaymentSummaryEntry{method, e.total.value(), e.orders.count(), e.is_cash});
  }
}

}  // namespace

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

TillFigures till_report_figures(std::int64_t opening_cash, std::optional<std::int64_t> closing_cash_system,
                                std::span<const TillOrderFigures> orders,
                                std::span<const LedgerCashMovement> movements,
                                std::span<const TillRefundFigures> refunds,
                                std::span<const menu::CachedPaymentMethod> methods) {
  TillFigures f;

  Sum drawer;  // computed_expected_cash
  drawer.add(opening_cash);
  Sum queued_cash, voided_sum, tips, cash_tips, refunded_sales_cash, tax, service_charge, waived_amount;
  std::int64_t waived_count = 0;
  for (const TillOrderFigures& o : orders) {
    if (voided(o)) {
      voided_sum.add(o.total_amount);
      continue;
    }
    const i128 cash = cash_taken(o);
    drawer.add(cash);
    if (o.pending_create) queued_cash.add(cash);
    if (o.status == "refunded") {
      refunded_sales_cash.add(cash);
      continue;
    }
    tips.add(o.tip_amount);
    if (tip_is_cash(o)) cash_tips.add(o.tip_amount);
    tax.add(i128{o.tax_amount} - o.refunded_tax);
    service_charge.add(i128{o.service_charge_amount} - o.refunded_service_charge);
    if (o.service_charge_waived) ++waived_count;
    waived_amount.add(o.service_charge_waived_amount);
  }

  Sum in, out, drops, adjustments, net;
  for (const LedgerCashMovement& m : movements) {
    net.add(m.amount);
    const std::string& kind = effective_kind(m);
    if (kind == "pay_in") {
      in.add(m.amount);
    } else if (kind == "pay_out") {
      out.add(-i128{m.amount});
    } else if (kind == "safe_drop") {
      drops.add(-i128{m.amount});
    } else if (kind == "correction") {
      adjustments.add(m.amount);
    }
  }
  drawer.add(net.wide());

  Sum refund_amount, refund_cash, refund_tax, refund_sc;
  for (const TillRefundFigures& r : refunds) {
    refund_amount.add(r.amount);
    if (r.is_cash) refund_cash.add(r.amount);
    refund_tax.add(r.tax);
    refund_sc.add(r.service_charge);
  }
  drawer.add(-refund_cash.wide());

  f.computed_expected_cash = drawer.value();
  f.expected_cash = closing_cash_system ? saturate_i64(i128{*closing_cash_system} + queued_cash.wide())
                                        : f.computed_expected_cash;

  Sum total_payments;
  build_payment_summary(f, orders, total_payments);
  f.total_payments = total_payments.value();
  f.net_payments = f.total_payments;
  f.voided_amount = voided_sum.value();
  f.total_tips = tips.value();
  f.cash_tips = cash_tips.value();
  f.non_cash_tips = saturate_i64(tips.wide() - cash_tips.wide());
  f.cash_movements_in = in.value();
  f.cash_movements_out = out.value();
  f.safe_drops = drops.value();
  f.cash_adjustments = adjustments.value();
  f.cash_movements_net = net.value();
  f.refunds_issued_count = refunds.size();
  f.refunds_issued_amount = refund_amount.value();
  f.refunds_issued_cash = refund_cash.value();
  f.refunds_issued_tax = refund_tax.value();
  f.refunds_issued_service_charge = refund_sc.value();
  f.cash_in_refunded_sales = refunded_sales_cash.value();
  f.total_tax = tax.value();
  f.total_service_charge = service_charge.value();
  f.service_charge_waived_count = waived_count;
  f.service_charge_waived_amount = waived_amount.value();

  build_method_lines(f, orders, refunds, methods);
  return f;
}

std::vector<TillOrderFigures> summarize_till_orders(std::vector<TillOrderRow> rows, TillPayments& payments) {
  std::vector<TillOrderFigures> out;
  out.reserve(rows.size());
  for (TillOrderRow& row : rows) {
    static constexpr std::string_view kKeys[] = {"service_charge_amount", "service_charge_waived_amount",
                                                 "service_charge_waived_by", "tax_amount"};
    const json::Value order = json::parse_members(row.raw, kKeys).value_or(json::Value());
    TillOrderFigures o;
    o.tax_amount = ledger::json_int(order, "tax_amount").value_or(0);
    o.service_charge_amount = ledger::json_int(order, "service_charge_amount").value_or(0);
    o.service_charge_waived_amount = ledger::json_int(order, "service_charge_waived_amount").value_or(0);
    o.service_charge_waived = ledger::json_text(order, "service_charge_waived_by").has_value();
    if (auto it = payments.find(row.okey); it != payments.end()) {
      o.tenders = std::move(it->second);
      payments.erase(it);
    }
    o.pending_create = row.acked == 0 && row.srv_seq == 0 && row.create_pending != 0;
    if (row.tip_is_cash) o.tip_is_cash = *row.tip_is_cash != 0;
    o.okey = std::move(row.okey);
    o.status = std::move(row.status);
    o.payment_method = std::move(row.payment_method);
    o.tip_payment_method = std::move(row.tip_payment_method);
    o.total_amount = row.total_amount;
    o.tip_amount = row.tip_amount;
    o.server_id = std::move(row.server_id);
    out.push_back(std::move(o));
  }
  return out;
}

std::vector<LedgerCashMovement> resolve_cash_corrections(std::span<const TillCashRow> rows) {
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
  for (const TillCashRow& r : rows) {
    LedgerCashMovement m;
    m.id = r.server_id ? *r.server_id : r.ckey;
    m.created_at = r.created_at;
    m.note = r.note;
    m.kind = r.kind;
    m.amount = r.amount;
    m.corrects_id = r.corrects_id;
    if (r.corrects_id) {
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
    before = saturate_i64(i128{before} + r.amount);
  }
  return out;
}

std::optional<std::uint32_t> narrow_count_u32(std::int64_t count) {
  if (count < 0 || count > std::int64_t{std::numeric_limits<std::uint32_t>::max()}) return std::nullopt;
  return static_cast<std::uint32_t>(count);
}

}  // namespace velto::till
