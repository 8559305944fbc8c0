// Tills and reports: the tills opened and closed (a close keeps the count and the time the terminal
// sent, and the service's own expected cash at that moment), cash movements, a forced close, the
// branch's tills a page at a time, a till's report computed from the stand-in's own tills, sales,
// refunds and cash movements, and the branch's sales figures.
#include <algorithm>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "api/models/metrics.h"
#include "api/models/till_requests.h"
#include "api/models/tills.h"
#include "base/time/civil.h"
#include "base/uuid.h"
#include "base/time/zone.h"
#include "core/store/names.h"
#include "devcloud/standin.h"
#include "rules/capability_request.h"
#include "rules/reconcile.h"
#include "rules/text.h"

namespace velto::devcloud::standin {

namespace tills_area {

// ---- a till's figures, from the versions of its rows up to one point of the feed ----

// The latest version, at or before `as_of`, of every row of a type that names the till.
std::vector<json::Value> till_rows(Standin& s, std::string_view type, const std::string& till_id, std::int64_t as_of) {
  std::vector<json::Value> out;
  auto rows = s.state->query_all<std::string>(
      "SELECT data FROM feed f WHERE type = ? AND seq = (SELECT MAX(seq) FROM feed g WHERE g.type = f.type AND "
      "g.id = f.id AND g.seq <= ?) AND COALESCE(json_extract(data, '$.till_id'), json_extract(data, '$.shift_id')) = ? "
      "ORDER BY seq",
      std::string(type), as_of, till_id);
  if (!rows) return out;
  for (const std::string& data : *rows) {
    if (auto v = json::from_json<json::Value>(data); v && v->is_object()) out.push_back(std::move(*v));
  }
  return out;
}

// What one payment method took: its total, whether it is cash, and the sales it took part in.
struct MethodTake {
  std::int64_t total = 0;
  bool is_cash = false;
  std::set<std::string> orders;
};

// The figures of one till as the service reports them. A counted sale is one neither "refunded"
// nor "voided"; the cash a sale took is its cash legs and its tip when the tip's method (its own,
// else the sale's) is cash; a correction counts with the kind of the movement it corrects.
struct Figures {
  std::int64_t expected_cash = 0;  // opening + the cash of every sale not voided + movements - cash refunds
  std::int64_t total_payments = 0, voided = 0, tips = 0, cash_tips = 0;
  std::int64_t in = 0, out = 0, drops = 0, adjustments = 0, net = 0;
  std::int64_t refund_count = 0, refund_amount = 0, refund_cash = 0, refund_tax = 0, refund_service_charge = 0;
  std::int64_t cash_in_refunded_sales = 0, tax = 0, service_charge = 0, waived_count = 0, waived_amount = 0;
  std::map<std::string, MethodTake> summary;  // the counted sales' legs, by method
  std::map<std::string, MethodTake> methods;  // the sales not voided (legs and tips) less the refunds, by method
  api::OrderNumberRange range;
  std::vector<api::CashMovementSummaryRow> movements;
};

bool is_cash_of(const json::Value& row) {
  const json::Value* flag = row.find("is_cash");
  return flag != nullptr && flag->as_bool() == std::optional<bool>(true);
}

void add_to(MethodTake& method, std::int64_t amount, bool is_cash, const std::string* order) {
  method.total += amount;
  method.is_cash = method.is_cash || is_cash;
  if (order != nullptr) method.orders.insert(*order);
}

// One sale of the till: its number in the range; a voided one its total only; any other its
// cash (legs and a cash tip), its legs and tip by method; a counted one its payments, tips, tax
// and service charge, less what its refunds (`back`: tax, service charge) gave back.
void add_sale(const Standin& s, Figures& f, const json::Value& o, std::pair<std::int64_t, std::int64_t> back) {
  const std::string id = text_member(o, "id");
  const std::string status = text_member(o, "status");
  // The range spans the numbers a terminal gave its sales (a settled bill's sale has no device code).
  if (const std::int64_t number = number_member(o, "order_number"); number > 0 && !text_member(o, "device_code").empty()) {
    f.range.first = held_i32(f.range.first.has_value() ? std::min<std::int64_t>(f.range.first.value(), number) : number);
    f.range.last = held_i32(f.range.last.has_value() ? std::max<std::int64_t>(f.range.last.value(), number) : number);
  }
  if (!f.range.device_code.has_value() && !text_member(o, "device_code").empty()) f.range.device_code = text_member(o, "device_code");
  if (status == "voided") {
    f.voided += number_member(o, "total_amount");
    return;
  }
  const bool counted = status != "refunded";
  std::int64_t cash = 0;
  if (const json::Value* legs = o.find("payment_legs"); legs != nullptr && legs->as_array() != nullptr) {
    for (const json::Value& leg : *legs->as_array()) {
      const std::string method = text_member(leg, "method");
      const std::int64_t amount = number_member(leg, "amount");
      const bool is_cash = is_cash_of(leg);
      if (is_cash) cash += amount;
      add_to(f.methods[method], amount, is_cash, &id);
      if (!counted) continue;
      add_to(f.summary[method], amount, is_cash, &id);
      f.total_payments += amount;
    }
  }
  const std::int64_t tip = number_member(o, "tip_amount");
  const std::string tip_method = text_member(o, "tip_payment_method").empty() ? text_member(o, "payment_method")
                                                                               : text_member(o, "tip_payment_method");
  const json::Maybe<bool> tip_cash = s.cash_flag(tip_method);
  const bool tip_is_cash = tip_cash.has_value() && tip_cash.value();
  if (tip != 0) add_to(f.methods[tip_method], tip, tip_is_cash, nullptr);
  if (tip_is_cash) cash += tip;
  f.expected_cash += cash;
  if (!counted) {
    f.cash_in_refunded_sales += cash;
    return;
  }
  f.tips += tip;
  if (tip_is_cash) f.cash_tips += tip;
  f.tax += number_member(o, "tax_amount") - back.first;
  f.service_charge += number_member(o, "service_charge_amount") - back.second;
  if (number_member(o, "service_charge_waived_amount") > 0) {
    ++f.waived_count;
    f.waived_amount += number_member(o, "service_charge_waived_amount");
  }
}

void add_refund(Figures& f, const json::Value& r) {
  const std::int64_t amount = number_member(r, "amount");
  const bool is_cash = is_cash_of(r);
  ++f.refund_count;
  f.refund_amount += amount;
  f.refund_tax += number_member(r, "tax_amount");
  f.refund_service_charge += number_member(r, "service_charge_amount");
  if (is_cash) {
    f.refund_cash += amount;
    f.expected_cash -= amount;
  }
  add_to(f.methods[text_member(r, "method")], -amount, is_cash, nullptr);
}

// The till's cash movements, each counted by its effective kind (a correction by the kind of the
// movement it corrects, which it names by the service's id or the terminal's own).
void add_movements(Figures& f, const std::vector<json::Value>& movements) {
  std::map<std::string, std::string> kind_of;
  for (const json::Value& m : movements) {
    kind_of[text_member(m, "id")] = text_member(m, "kind");
    if (!text_member(m, "client_ref").empty()) kind_of[text_member(m, "client_ref")] = text_member(m, "kind");
  }
  for (const json::Value& m : movements) {
    api::CashMovementSummaryRow row;
    row.amount = held_i32(number_member(m, "amount"));
    row.created_at = DateTime::parse_rfc3339(text_member(m, "created_at")).value_or(DateTime{});
    row.id = Uuid::parse(text_member(m, "id")).value_or(Uuid{});
    row.kind = text_member(m, "kind");
    row.moved_by_name = text_member(m, "moved_by_name");
    row.note = text_member(m, "note");
    std::string effective = row.kind;
    if (auto corrects = Uuid::parse(text_member(m, "corrects_id"))) {
      row.corrects_id = *corrects;
      if (auto kind = kind_of.find(corrects->to_string()); kind != kind_of.end()) {
        row.corrects_kind = kind->second;
        if (row.kind == "correction") effective = kind->second;
      }
    }
    const std::int64_t amount = number_member(m, "amount");
    f.net += amount;
    f.expected_cash += amount;
    if (effective == "pay_in") f.in += amount;
    if (effective == "pay_out") f.out -= amount;
    if (effective == "safe_drop") f.drops -= amount;
    if (effective == "correction") f.adjustments += amount;
    f.movements.push_back(std::move(row));
  }
}

Figures figures_of(Standin& s, const api::TillRecord& till, std::int64_t as_of) {
  Figures f;
  f.expected_cash = till.opening_cash;
  // What the refunds gave back of each sale's tax and service charge (its refunds of any till).
  std::map<std::string, std::pair<std::int64_t, std::int64_t>> given_back;
  for (const json::Value& r : s.latest_rows("refund")) {
    auto& [tax, charge] = given_back[text_member(r, "order_id")];
    tax += number_member(r, "tax_amount");
    charge += number_member(r, "service_charge_amount");
  }
  for (const json::Value& o : till_rows(s, "order", till.id, as_of)) add_sale(s, f, o, given_back[text_member(o, "id")]);
  for (const json::Value& r : till_rows(s, "refund", till.id, as_of)) add_refund(f, r);
  add_movements(f, till_rows(s, std::string(store::row::cash_movement), till.id, as_of));
  return f;
}

// The till's latest version, under its id and the branch's names.
api::TillRecord till_version(Standin& s, const std::string& id) {
  api::TillRecord record;
  if (auto last = s.latest_row("till", id)) {
    if (auto read = json::from_json<api::TillRecord>(*last)) record = std::move(*read);
  }
  record.id = id;
  record.branch_id = s.org.branch.id.to_string();
  record.branch_name = s.org.branch.name;
  return record;
}

// The till's next row: its last one (`before`, with what the service keeps beside the ledger's
// record of it: who closed it, the forced close's reason, the held orders left open), the record
// over it, and `extra` over both.
std::string till_row(const std::optional<std::string>& before, const api::TillRecord& record, const json::Value& extra) {
  json::Value row = before ? json::from_json<json::Value>(*before).value_or(json::Value{json::Object{}}) : json::Value{json::Object{}};
  if (!row.is_object()) row = json::Value{json::Object{}};
  const json::Value fields = json::to_value(record);
  for (const json::Value* over : {&fields, &extra}) {
    if (const json::Object* members = over->as_object()) {
      for (const auto& [key, value] : *members) row.set(key, value);
    }
  }
  return json::to_json(row);
}

// The service's till record of a row: its ledger form with the service's own members.
std::optional<api::Till> till_of(const std::string& row) {
  auto value = json::from_json<json::Value>(row);
  if (!value || !value->is_object()) return std::nullopt;
  if (!value->find("verification") || !value->find("verification")->is_string()) value->set("verification", json::Value("server"));
  auto till = json::from_value<api::Till>(*value);
  return till ? std::optional<api::Till>(std::move(*till)) : std::nullopt;
}

// The open bills at the branch now, and those of them opened more than the branch's old-bill
// hours ago.
std::pair<std::int32_t, std::int32_t> open_bills(Standin& s) {
  const std::int64_t old_after = std::int64_t{s.org.branch.old_bill_hours > 0 ? s.org.branch.old_bill_hours : 12} * 3600 * 1000;
  std::int32_t open = 0, old = 0;
  for (const json::Value& t : s.latest_rows(store::row::open_ticket)) {
    if (text_member(t, "status") != "open") continue;
    ++open;
    auto opened = DateTime::parse_rfc3339(text_member(t, "opened_at"));
    if (opened && now_time().unix_millis() - opened->unix_millis() > old_after) ++old;
  }
  return {open, old};
}

// The reconciliation of a closed till: the cash line (the drawer's expected cash against the
// count) and a line per other method with its statement at the close, the system totals as they
// stood at the close (`at_close`) and as they stand now (`now`).
std::vector<api::TillReconciliationLine> reconciliation(Standin& s, const api::TillRecord& till, const Figures& at_close,
                                                        const Figures& now, const json::Value& close) {
  std::vector<api::TillReconciliationLine> lines;
  if (till.status == "open") return lines;
  const DateTime at = DateTime::parse_rfc3339(till.closed_at.value_or(till.force_closed_at.value_or(""))).value_or(now_time());
  const json::Value* closer = close.find("teller_id");
  const json::Value* request = close.find("request");
  const api::CloseTillRequest asked =
      request != nullptr ? json::from_value<api::CloseTillRequest>(*request).value_or(api::CloseTillRequest{}) : api::CloseTillRequest{};
  std::vector<rules::ReconciliationInput> statements;
  const std::vector<api::ReconciliationInput> stated =
      asked.reconciliation.has_value() ? asked.reconciliation.value() : std::vector<api::ReconciliationInput>{};
  for (const api::ReconciliationInput& in : stated) {
    const api::OrgPaymentMethod* m = s.payment_method(std::string(rules::trim_white_space(in.method)));
    statements.push_back({m != nullptr ? m->id.to_string() : in.method, in.status, opt_of(in.declared_amount), opt_of(in.note)});
  }
  const auto line_of = [&](const std::string& method, bool is_cash, std::int64_t system, std::int64_t current,
                           std::int64_t orders) {
    api::TillReconciliationLine line;
    const api::OrgPaymentMethod* m = s.payment_method(method);
    line.method = m != nullptr ? m->name : method;
    if (m != nullptr) line.payment_method_id = m->id;
    line.is_cash = is_cash;
    line.system_total = held_i32(system);
    line.current_system_total = held_i32(current);
    line.changed_after_close = system != current;
    line.order_count = held_i32(orders);
    line.reconciled_at = at;
    if (closer != nullptr && closer->as_string() != nullptr) {
      if (auto id = Uuid::parse(*closer->as_string())) line.reconciled_by = *id;
    }
    return line;
  };
  std::int64_t cash_orders = 0;
  std::string cash_method = "cash";
  for (const auto& [method, take] : at_close.methods) {
    if (!take.is_cash) continue;
    cash_orders += static_cast<std::int64_t>(take.orders.size());
    cash_method = method;
  }
  api::TillReconciliationLine cash = line_of(cash_method, true, at_close.expected_cash, now.expected_cash, cash_orders);
  if (till.closing_cash_declared) {
    cash.declared_amount = held_i32(*till.closing_cash_declared);
    cash.status = *till.closing_cash_declared == at_close.expected_cash ? "checked" : "disagreed";
  } else {
    cash.status = "unreviewed";
  }
  if (asked.cash_note.has_value()) cash.note = asked.cash_note.value();
  lines.push_back(std::move(cash));
  for (const auto& [method, take] : at_close.methods) {
    if (take.is_cash || rules::trim_white_space(method).empty()) continue;
    const auto current = now.methods.find(method);
    const std::int64_t current_total = current != now.methods.end() ? current->second.total : 0;
    api::TillReconciliationLine line = line_of(method, false, take.total, current_total,
                                               static_cast<std::int64_t>(take.orders.size()));
    const std::string id = line.payment_method_id.has_value() ? line.payment_method_id.value().to_string() : method;
    const rules::ReconciliationEntry entry =
        rules::build_reconciliation_entry(statements, id, line.method, take.total, line.order_count);
    line.status = std::string(rules::reconciliation_status_word(entry.status));
    if (entry.declared_amount) line.declared_amount = *entry.declared_amount;
    if (entry.note) line.note = *entry.note;
    lines.push_back(std::move(line));
  }
  return lines;
}

// The applied close of a till (its command's body and sequence), or none.
std::optional<std::pair<json::Value, std::int64_t>> applied_close(Standin& s, const std::string& till_id) {
  auto row = s.state->query_optional<std::string, std::int64_t>(
      "SELECT request, seq FROM applied WHERE op = ? AND entity = ? ORDER BY seq DESC LIMIT 1",
      std::string(store::op::close_till), till_id);
  if (!row || !*row) return std::nullopt;
  auto body = json::from_json<json::Value>(std::get<0>(**row));
  if (!body || !body->is_object()) return std::nullopt;
  return std::pair{std::move(*body), std::get<1>(**row)};
}

// Whether the request may see an open till's figures: the bearer holds the cash spot check, or
// the request carries a manager's approval of it (X-Velto-Approval, as the terminal sends it after
// a manager's PIN, with its device's credential) that serves as a replayed command's would
// (approval_refusal). Under `mu`.
bool sees_open_till(Standin& s, const Call& call) {
  constexpr std::string_view kSpotCheck = "till.cash_spot_check";
  if (s.holds(*call.who, kSpotCheck)) return true;
  const auto header = call.request.header("X-Velto-Approval");
  if (!header) return false;
  const auto approval = json::from_json<json::Value>(*header);
  if (!approval) return false;
  rules::CapabilityRequest act;
  act.capability = std::string(kSpotCheck);
  return !approval_refusal(s, call.request, &*approval, act, *call.who);
}

// GET /tills/{till}/report: the report of a till the stand-in holds, as of its feed's last row,
// for someone of the branch's tills ("till.read": not the kitchen's account); an open till's only
// with the cash spot check or a manager's approval of it (sees_open_till), since its teller counts
// blind until the close.
Reply till_report(Standin& s, const Call& call) {
  const std::string& id = call.param("till");
  if (!s.holds(*call.who, "till.read")) return forbidden("till", "you can't read till reports");
  std::lock_guard lock(s.mu);
  auto row = s.latest_row("till", id);
  if (!row) return record_not_found("no till " + id);
  auto record = json::from_json<api::TillRecord>(*row);
  std::optional<api::Till> till = till_of(*row);
  if (!record || !till) return error_reply(500, "STATE", "state: the till's row");
  if (record->status == "open" && !sees_open_till(s, call)) {
    return forbidden("till", "The drawer figures stay hidden until the till is closed.");
  }
  const std::int64_t position = s.feed_position();
  const Figures now = figures_of(s, *record, position);
  const auto close = applied_close(s, id);
  const Figures at_close = close ? figures_of(s, *record, close->second) : now;
  api::TillReportResponse r;
  r.as_of_seq = position;
  r.printed_at = now_time();
  r.timezone = s.org.branch.timezone;
  if (s.org.branch.standard_float.has_value()) r.standard_float = s.org.branch.standard_float.value();
  r.expected_cash = now.expected_cash;
  r.total_payments = r.net_payments = now.total_payments;
  r.voided_amount = now.voided;
  r.total_tips = now.tips;
  r.cash_tips = now.cash_tips;
  r.non_cash_tips = now.tips - now.cash_tips;
  r.cash_movements_in = now.in;
  r.cash_movements_out = now.out;
  r.safe_drops = now.drops;
  r.cash_adjustments = now.adjustments;
  r.cash_movements_net = now.net;
  r.cash_movements = now.movements;
  r.refunds_issued_count = now.refund_count;
  r.refunds_issued_amount = now.refund_amount;
  r.refunds_issued_cash = now.refund_cash;
  r.refunds_issued_tax = now.refund_tax;
  r.refunds_issued_service_charge = now.refund_service_charge;
  r.cash_in_refunded_sales = now.cash_in_refunded_sales;
  r.total_tax = now.tax;
  r.total_service_charge = now.service_charge;
  r.service_charge_waived_count = now.waived_count;
  r.service_charge_waived_amount = now.waived_amount;
  for (const auto& [method, take] : now.summary) {
    r.payment_summary.push_back({take.is_cash, static_cast<std::int64_t>(take.orders.size()), method, take.total});
  }
  r.order_number_range = now.range;
  if (record->device_code) r.order_number_range.device_code = *record->device_code;
  r.reconciliation = reconciliation(s, *record, at_close, now, close ? close->first : json::Value{json::Object{}});
  r.held_orders_left_open = till->held_orders_left_open;
  r.held_orders_left_open_total = till->held_orders_left_open_total;
  r.open_bills_at_close = till->open_bills_at_close;
  r.old_bills_at_close = till->old_bills_at_close;
  r.till = std::move(*till);
  return json_reply(json::to_json(r));
}

// GET /tills/branches/{branch}: the branch's tills, newest opening first, a page at a time, by
// status, teller, device and opening window.
Reply branch_tills(Standin& s, const Call& call) {
  if (!s.own_branch(call.param("branch"))) return record_not_found("no such branch");
  const auto q = [&](std::string_view name) { return percent_decoded(query_value(call.request.query, name)); };
  std::optional<DateTime> from, to;
  for (auto [name, slot] : {std::pair{"from", &from}, std::pair{"to", &to}}) {
    if (q(name).empty()) continue;
    *slot = query_time(query_value(call.request.query, name));
    if (!*slot) return error_reply(422, "VALIDATION", std::string(name) + " is not a date and time");
  }
  const std::int64_t page = std::max<std::int64_t>(1, std::atoll(q("page").c_str()));
  const std::int64_t asked = std::atoll(q("per_page").c_str());
  const std::int64_t per_page = asked <= 0 ? 20 : std::min<std::int64_t>(asked, 100);
  std::vector<api::Till> tills;
  {
    std::lock_guard lock(s.mu);
    for (const json::Value& row : s.latest_rows("till")) {
      std::optional<api::Till> till = till_of(json::to_json(row));
      if (!till) continue;
      if (!q("status").empty() && json::enum_word(till->status) != q("status")) continue;
      if (!q("teller_id").empty() && till->teller_id.to_string() != q("teller_id")) continue;
      if (!q("device_id").empty() && (!till->device_id.has_value() || till->device_id.value().to_string() != q("device_id"))) continue;
      if (!q("flagged").empty() && till->flagged_at.has_value() != (q("flagged") == "true")) continue;
      if (from && till->opened_at.unix_millis() < from->unix_millis()) continue;
      if (to && till->opened_at.unix_millis() >= to->unix_millis()) continue;
      tills.push_back(std::move(*till));
    }
  }
  std::stable_sort(tills.begin(), tills.end(),
                   [](const api::Till& a, const api::Till& b) { return a.opened_at.unix_millis() > b.opened_at.unix_millis(); });
  api::PaginatedTills out;
  out.page = page;
  out.per_page = per_page;
  out.total = static_cast<std::int64_t>(tills.size());
  out.total_pages = (out.total + per_page - 1) / per_page;
  const std::size_t first = static_cast<std::size_t>(std::min<std::int64_t>(out.total, (page - 1) * per_page));
  const std::size_t last = static_cast<std::size_t>(std::min<std::int64_t>(out.total, page * per_page));
  out.data.assign(tills.begin() + static_cast<std::ptrdiff_t>(first), tills.begin() + static_cast<std::ptrdiff_t>(last));
  return json_reply(json::to_json(out));
}

// POST /tills/{till}/force-close {"device_id"?, "reason"}: a till closed for someone else by one
// who holds "till.force_close", its expected cash kept as the system's figure; answered with the
// till.
Reply force_close(Standin& s, const Call& call) {
  const std::string& id = call.param("till");
  auto body = json::from_json<api::ForceCloseTillRequest>(call.request.body);
  if (!body) return error_reply(422, "VALIDATION", "force close: " + body.error().display());
  const std::string reason(rules::trim_white_space(body->reason.value_or("")));
  if (reason.empty()) return error_reply(422, "VALIDATION", "say why the till was closed for someone else");
  if (!s.holds(*call.who, "till.force_close")) return forbidden("tills", "closing another's till is not among your rights");
  std::lock_guard lock(s.mu);
  auto row = s.latest_row("till", id);
  if (!row) return error_reply(404, "NOT_FOUND", "no till " + id);
  api::TillRecord record = till_version(s, id);
  if (record.status != "open") return error_reply(409, "CONFLICT", "the till is " + record.status);
  record.status = "force_closed";
  record.force_closed_at = now_text();
  record.closing_cash_system = figures_of(s, record, s.feed_position()).expected_cash;
  json::Value extra{json::Object{}};
  extra.set("force_closed_by", json::Value(call.who->id.to_string()));
  extra.set("force_close_reason", json::Value(reason));
  const std::string data = till_row(row, record, extra);
  auto seq = s.publish_all({{"till", id, data}});
  if (!seq) return error_reply(500, "STATE", seq.error().display());
  s.events.publish("tills", "till.closed", event_data(id, json::Value{json::Object{}}, call.request), *seq);
  std::optional<api::Till> till = till_of(data);
  if (!till) return error_reply(500, "STATE", "state: the till's row");
  return json_reply(json::to_json(*till));
}

// GET /tills/branches/{branch}/current: the teller's open till (the seed's, unless started
// without it) and the float the branch suggests.
Reply current_till(Standin& s, const Call& call) {
  if (!s.own_branch(call.param("branch"))) return record_not_found("no such branch");
  api::TillPreFill fill;
  fill.suggested_opening_cash = static_cast<std::int32_t>(s.org.branch.standard_float.has_value() ? s.org.branch.standard_float.value() : 0);
  if (s.till && s.till_open()) {
    const SeedPerson* teller = s.person(s.till->teller.to_string());
    api::TillBrief brief;
    brief.branch_id = s.org.branch.id;
    brief.id = s.till->id;
    brief.opened_at = s.till->opened_at;
    brief.teller_id = s.till->teller;
    brief.teller_name = teller ? teller->name : "";
    fill.open_at_branch = std::vector<api::TillBrief>{brief};
  }
  return json_reply(json::to_json(fill));
}

// The first instant of the day `add_days` after `day` in the zone (its first hour that exists).
DateTime day_start(const TimeZone& zone, const api::CalendarDay& day, int add_days) {
  const civil::Date d = civil::civil_from_days(civil::days_from_civil(day.year, day.month, day.day) + add_days);
  for (std::uint32_t hour = 0; hour < 24; ++hour) {
    auto at = zone.instants_of(LocalDateTime{static_cast<std::int32_t>(d.year), d.month, d.day, hour, 0, 0, 0});
    if (!at.empty()) return at.front();
  }
  return DateTime::from_unix_millis(0);
}

// A counted sale's tenders by its legs (a sale counted once per method) and its items by its
// lines (a combo by its head line).
void count_lines(const json::Value& sale, std::map<std::string, api::PosMetricsTender>& tenders,
                 std::map<std::pair<std::string, std::string>, api::PosMetricsItem>& items) {
  std::set<std::string> methods;
  if (const json::Value* legs = sale.find("payment_legs"); legs != nullptr && legs->as_array() != nullptr) {
    for (const json::Value& leg : *legs->as_array()) {
      const std::string method = text_member(leg, "method");
      api::PosMetricsTender& tender = tenders[method];
      tender.method = method;
      tender.amount += number_member(leg, "amount");
      if (methods.insert(method).second) ++tender.order_count;
    }
  }
  if (const json::Value* lines = sale.find("items"); lines != nullptr && lines->as_array() != nullptr) {
    // A combo's head line is at 0 and its parts hold the price: the parts count into their head.
    std::map<std::string, std::int64_t> parts_of_head;
    for (const json::Value& line : *lines->as_array()) {
      if (text_member(line, "line_kind") == "combo_part") parts_of_head[text_member(line, "combo_line_id")] += number_member(line, "line_total");
    }
    for (const json::Value& line : *lines->as_array()) {
      if (text_member(line, "line_kind") == "combo_part") continue;
      const std::string id = text_member(line, "menu_item_id");
      const std::string name = text_member(line, "item_name");
      api::PosMetricsItem& item = items[{id, name}];
      if (auto uuid = Uuid::parse(id)) item.item_id = *uuid;
      item.item_name = name;
      item.quantity += number_member(line, "quantity");
      item.revenue += number_member(line, "line_total");
      if (const auto parts = parts_of_head.find(text_member(line, "id")); parts != parts_of_head.end()) item.revenue += parts->second;
    }
  }
}

// The branch's sales figures over a window of days in its time zone, counted as the terminal
// counts its own: a voided sale counts as voided, a refunded one as refunded, every other one
// with its refunds taken off; tenders by the sale's legs, items by its lines, hours in branch
// time.
Reply pos_metrics(Standin& s, const Call& call) {
  if (!s.own_branch(call.param("branch"))) return record_not_found("no such branch");
  const Request& r = call.request;
  auto from = api::CalendarDay::parse(query_value(r.query, "from"));
  auto to = api::CalendarDay::parse(query_value(r.query, "to"));
  if (!from || !to) return error_reply(422, "VALIDATION", "from and to are days (YYYY-MM-DD)");
  if (*to < *from) return error_reply(422, "VALIDATION", "to is before from");
  auto zone = TimeZone::locate(s.org.branch.timezone);
  if (!zone) return error_reply(500, "STATE", "the branch's time zone " + s.org.branch.timezone + " is unknown");
  const DateTime window_from = day_start(*zone, *from, 0);
  const DateTime window_to = day_start(*zone, *to, 1);
  const auto in_window = [&](const std::string& text) {
    auto t = DateTime::parse_rfc3339(text);
    return t && t->unix_millis() >= window_from.unix_millis() && t->unix_millis() < window_to.unix_millis();
  };
  std::vector<json::Value> sales, refunds;
  {
    std::lock_guard lock(s.mu);
    sales = s.latest_rows("order");
    refunds = s.latest_rows("refund");
  }
  api::PosMetricsReport m;
  m.branch_id = s.org.branch.id;
  m.from = *from;
  m.to = *to;
  m.timezone = s.org.branch.timezone;
  m.window_from = zone->at(window_from);
  m.window_to = zone->at(window_to);
  std::map<std::string, std::int64_t> refunded_of;
  for (const json::Value& refund : refunds) {
    const std::int64_t amount = number_member(refund, "amount");
    refunded_of[text_member(refund, "order_id")] += amount;
    if (in_window(text_member(refund, "issued_at"))) {
      ++m.refunds_issued_count;
      m.refunds_issued_amount += amount;
    }
  }
  std::vector<api::PosMetricsHour> hours(24);
  for (std::int32_t h = 0; h < 24; ++h) hours[static_cast<std::size_t>(h)].hour = h;
  std::map<std::string, api::PosMetricsTender> tenders;
  std::map<std::pair<std::string, std::string>, api::PosMetricsItem> items;
  for (const json::Value& sale : sales) {
    const std::string created = text_member(sale, "created_at");
    if (!in_window(created)) continue;
    const std::string status = text_member(sale, "status");
    const std::int64_t total = number_member(sale, "total_amount");
    if (status == "refunded") {
      ++m.refunded_orders_count;
      continue;
    }
    if (status == "voided") {
      ++m.voided_count;
      m.voided_amount += total;
      continue;
    }
    const auto refunded = refunded_of.find(text_member(sale, "id"));
    const std::int64_t back = refunded != refunded_of.end() ? refunded->second : 0;
    ++m.order_count;
    m.refunded_amount += back;
    m.gross_sales += total;
    m.net_sales += total - back;
    const LocalDateTime local = zone->local_of(*DateTime::parse_rfc3339(created));
    api::PosMetricsHour& hour = hours[local.hour];
    ++hour.order_count;
    hour.net_sales += total - back;
    count_lines(sale, tenders, items);
  }
  m.average_ticket = m.order_count <= 0 ? 0 : (2 * m.net_sales + m.order_count) / (2 * m.order_count);
  for (auto& [method, tender] : tenders) m.tenders.push_back(tender);
  std::stable_sort(m.tenders.begin(), m.tenders.end(), [](const auto& a, const auto& b) { return a.amount > b.amount; });
  for (auto& [key, item] : items) m.top_items.push_back(item);
  std::sort(m.top_items.begin(), m.top_items.end(), [](const auto& a, const auto& b) {
    return std::tie(b.quantity, b.revenue, a.item_name) < std::tie(a.quantity, a.revenue, b.item_name);
  });
  if (m.top_items.size() > 10) m.top_items.resize(10);
  for (const api::PosMetricsHour& h : hours) {
    if (h.order_count > 0) m.hourly.push_back(h);
  }
  return json_reply(json::to_json(m));
}

// ---- the replayed till commands ----

// An opening as read: its request (a float not below zero), the till under the id the terminal
// gave it in the request, else one of the service's own.
std::optional<Reply> read_open_till(Standin&, Command& c) {
  api::OpenTillRequest request;
  if (auto bad = read_request(c, "open till", request)) return bad;
  if (request.opening_cash < 0) return error_reply(422, "VALIDATION", "open till: an opening float can't be below zero");
  c.subject = request.id.has_value() ? request.id.value().to_string() : Uuid::v4().to_string();
  return std::nullopt;
}

// A close, a cash movement or a look at a till's cash as read: the till it names (`till_id`, or
// `shift_id` in its place), one the stand-in holds (else 404), and its request.
template <class R>
std::optional<Reply> read_till_command(Standin& s, Command& c, std::string_view what, R& request) {
  if (auto bad = read_subject(c, what, "till_id", "shift_id")) return bad;
  if (auto bad = read_request(c, what, request)) return bad;
  if (!s.latest_row("till", c.subject)) return record_not_found("no till " + c.subject);
  return std::nullopt;
}

std::optional<Reply> read_close_till(Standin& s, Command& c) {
  api::CloseTillRequest request;
  if (auto bad = read_till_command(s, c, "close till", request)) return bad;
  if (request.closing_cash_declared < 0) return error_reply(422, "VALIDATION", "close till: a counted drawer can't hold less than nothing");
  return std::nullopt;
}

std::optional<Reply> read_cash_movement(Standin& s, Command& c) {
  api::CashMovementRequest request;
  if (auto bad = read_till_command(s, c, "cash movement", request)) return bad;
  if (request.amount == 0) return error_reply(422, "VALIDATION", "cash movement: a movement moves some money");
  return std::nullopt;
}

// A look's request is the terminal's own record of what it showed, kept as it came.
std::optional<Reply> read_spot_view(Standin& s, Command& c) {
  if (auto bad = read_subject(c, "spot view", "till_id")) return bad;
  if (!s.latest_row("till", c.subject)) return record_not_found("no till " + c.subject);
  return std::nullopt;
}

// A till opened: under the id the terminal gave it, for the one who opens it (the caller, whoever
// the body names); a till the stand-in holds already is not opened again under another key (409).
std::optional<Reply> apply_open_till(Standin& s, Command& c) {
  c.entity = c.subject;
  if (s.latest_row("till", c.entity)) return error_reply(409, "CONFLICT", "the till " + c.entity + " is open already");
  c.out.set("id", json::Value(c.entity));
  c.out.set("status", json::Value("open"));
  api::TillRecord record = till_version(s, c.entity);
  record.teller_id = c.caller->id.to_string();
  record.teller_name = c.caller->name;
  record.status = "open";
  record.opening_cash = number_member(c.req(), "opening_cash");
  record.opened_at = text_member(c.req(), "opened_at").empty() ? now_text() : text_member(c.req(), "opened_at");
  if (!c.text("device_id").empty()) record.device_id = c.text("device_id");
  if (!c.text("device_code").empty()) record.device_code = c.text("device_code");
  record.timezone = s.org.branch.timezone;
  record.verification = "server";
  c.rows.push_back({"till", c.entity, json::to_json(record)});
  return std::nullopt;
}

// A till closed: it keeps the count and the close time the terminal sent, and the service's own
// expected cash at this moment as the system's figure, the count's difference from it, the bills
// still open and the held orders the terminal says it left open.
std::optional<Reply> apply_close_till(Standin& s, Command& c) {
  c.entity = c.subject;
  c.out.set("id", json::Value(c.entity));
  c.out.set("till_id", json::Value(c.entity));
  c.out.set("status", json::Value("closed"));
  api::TillRecord record = till_version(s, c.entity);
  record.status = "closed";
  record.closed_at = text_member(c.req(), "closed_at").empty() ? now_text() : text_member(c.req(), "closed_at");
  const Figures figures = figures_of(s, record, s.feed_position());
  record.closing_cash_system = figures.expected_cash;
  const json::Value* counted = c.req().find("closing_cash_declared");
  if (counted && counted->as_i64()) {
    record.closing_cash_declared = static_cast<std::int32_t>(*counted->as_i64());
    record.cash_discrepancy = *record.closing_cash_declared - figures.expected_cash;
  }
  const auto [open, old] = open_bills(s);
  record.open_bills_at_close = open;
  record.old_bills_at_close = old;
  json::Value extra{json::Object{}};
  if (c.caller != nullptr) extra.set("closed_by", json::Value(c.caller->id.to_string()));
  for (const char* held : {"held_orders_left_open", "held_orders_left_open_total"}) {
    if (const json::Value* v = c.req().find(held); v != nullptr && v->as_i64()) extra.set(held, *v);
  }
  c.rows.push_back({"till", c.entity, till_row(s.latest_row("till", c.entity), record, extra)});
  return std::nullopt;
}

// A cash movement as the service records it: the request's under the movement's own id, with its
// till, its time, its kind (by its sign when the terminal sent none) and who moved it.
std::optional<Reply> apply_cash_movement(Standin&, Command& c) {
  c.entity = Uuid::v4().to_string();
  const std::string& till_id = c.subject;
  json::Value& record = c.out;
  record.set("id", json::Value(c.entity));
  record.set("till_id", json::Value(till_id));
  const json::Value* created = record.find("created_at");
  if (created == nullptr || !created->is_string()) record.set("created_at", json::Value(now_text()));
  if (const json::Value* kind = record.find("kind"); kind == nullptr || !kind->is_string()) {
    record.set("kind", json::Value(number_member(record, "amount") < 0 ? "pay_out" : "pay_in"));
  }
  if (c.caller != nullptr) {
    record.set("moved_by", json::Value(c.caller->id.to_string()));
    record.set("moved_by_name", json::Value(c.caller->name));
  }
  c.rows.push_back({std::string(store::row::cash_movement), c.entity, json::to_json(record)});
  return std::nullopt;
}

// The seed's open till, once (a till closed since stays closed).
Result<void> feed_seed(Standin& s) {
  if (!s.till) return {};
  api::TillRecord r;
  r.id = s.till->id.to_string();
  r.branch_id = s.org.branch.id.to_string();
  r.branch_name = s.org.branch.name;
  r.teller_id = s.till->teller.to_string();
  const SeedPerson* teller = s.person(r.teller_id);
  r.teller_name = teller ? teller->name : "";
  r.status = "open";
  r.opening_cash = s.till->opening_cash;
  r.opened_at = s.till->opened_at.to_rfc3339();
  r.timezone = s.org.branch.timezone;
  r.verification = "server";
  return s.publish_once("till", r.id, json::to_json(r));
}

constexpr Access kStaff = Access::staff;

constexpr Route kRoutes[] = {
    {"GET", "/tills/branches/{branch}/current", kStaff, &current_till},
    {"GET", "/tills/branches/{branch}", kStaff, &branch_tills},
    {"GET", "/tills/{till}/report", kStaff, &till_report},
    {"POST", "/tills/{till}/force-close", kStaff, &force_close},
    {"GET", "/reports/branches/{branch}/pos-metrics", kStaff, &pos_metrics},
};

constexpr Operation kOperations[] = {
    {store::op::open_till, &apply_open_till, &read_open_till},
    {store::op::close_till, &apply_close_till, &read_close_till},
    {store::op::cash_movement, &apply_cash_movement, &read_cash_movement},
    // A look at the drawer's cash: recorded by its key; the terminal pulls nothing of it.
    {store::op::spot_report_view, &apply_recorded, &read_spot_view},
};

}  // namespace tills_area

const Family& tills_reports() {
  static const Family family{.name = "tills and reports", .routes = tills_area::kRoutes, .operations = tills_area::kOperations, .feed_seed = &tills_area::feed_seed};
  return family;
}

}  // namespace velto::devcloud::standin
