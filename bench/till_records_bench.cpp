// Reading the cloud service's till and ticket records.
// - A till report of 300 cash movements, 20 reconciliation lines and 50 spot views read from text
//   into its record, beside parsing the same bytes into a generic json::Value: typed reading checks
//   the same syntax and builds records instead of a tree (goal: at most 1.5x).
// - 500 stored open tickets (the parsed "open_ticket" rows a ticket look-up walks) read into
//   records, beside copying the same parsed values: the least any reader of them must do.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "api/models/tickets.h"
#include "api/models/tills.h"
#include "base/json/json.h"

namespace {

namespace json = velto::json;
using velto::DateTime;
using velto::Uuid;
using namespace velto::api;

// Aborts the whole run, in every build type, so no time is reported for work that failed. It is
// also called inside the timed loops, where it costs one branch.
void must(bool ok, const char* what) {
  if (!ok) {
    std::fprintf(stderr, "bench setup failed: %s\n", what);
    std::abort();
  }
}

// Name-based ids, so the same pair gives the same id in every run and two records can refer to
// each other by repeating it. The colon keeps pairs apart: kind 1 with n 12 hashes "1:12", kind 11
// with n 2 hashes "11:2". The number comes first here and the kind second.
Uuid uuid_for(int n, int kind) { return Uuid::v5(Uuid{}, std::to_string(kind) + ":" + std::to_string(n)); }

// A step is 60,250 ms and not a full minute, so most times carry a fraction of a second that has
// to be written and read: at(1) is 60.25 s after at(0). The LL suffix makes the product 64-bit.
// The offset changes how the time is written, not the moment.
DateTime at(int minute, int offset_hours = 2) {
  return DateTime::from_unix_millis(1'740'816'000'000 + minute * 60'250LL, offset_hours * 3600);
}

Till sample_till() {
  Till t;
  t.branch_id = uuid_for(1, 1);
  t.branch_name = std::string("Downtown");
  t.cash_discrepancy = -50;
  t.closed_at = at(720);
  t.closed_by = uuid_for(2, 2);
  t.closing_cash_declared = 104500;
  t.closing_cash_system = 105000;
  t.device_code = std::string("T1");
  t.device_id = uuid_for(3, 3);
  t.device_label = std::string("Front counter");
  t.disagreement_count = 1;
  t.flagged_at = json::Maybe<DateTime>::null();
  t.id = uuid_for(4, 4);
  t.opened_at = at(0);
  t.opening_cash = 5000;
  t.reconciliation_status = std::string("clean");
  t.status = TillStatus::closed;
  // The same id as closed_by: the teller closed their own till.
  t.teller_id = uuid_for(2, 2);
  t.teller_name = "Mona Adel";
  t.timezone = std::string("Africa/Cairo");
  t.verification = TillVerification::server;
  return t;
}

// Builds a report whose size comes from the three loops (300, 50 and 20 rows). The totals are
// constants and not sums of those rows, so changing a loop leaves them as they are.
TillReportResponse sample_report() {
  TillReportResponse r;
  r.cash_adjustments = 200;
  r.cash_in_refunded_sales = 0;
  for (int i = 0; i < 300; ++i) {
    CashMovementSummaryRow m;
    // Every third row is money in, the others money out: i = 3 gives 2003, i = 4 gives -154.
    m.amount = i % 3 == 0 ? 2000 + i : -(150 + i);
    if (i % 10 == 9) {
      // The id of the row just before: kind 5 is used for the movements' own ids too, so row 19
      // points at row 18.
      m.corrects_id = uuid_for(i - 1, 5);
      m.corrects_kind = std::string("pay_out");
    } else {
      m.corrects_id = json::Maybe<Uuid>::null();
      m.corrects_kind = json::Maybe<std::string>::null();
    }
    m.created_at = at(i * 2);
    m.id = uuid_for(i, 5);
    // The tests run in order and the multiples of three are taken first: 3 is a pay_in, 19 a
    // correction and 20 a pay_out.
    m.kind = i % 3 == 0 ? "pay_in" : i % 10 == 9 ? "correction" : "pay_out";
    m.moved_by_name = "Mona Adel";
    m.note = "Milk and bread for the kitchen, receipt " + std::to_string(i);
    r.cash_movements.push_back(std::move(m));
  }
  r.cash_movements_in = 250000;
  // Money in less money out: 250000 - 230000.
  r.cash_movements_net = 20000;
  r.cash_movements_out = 230000;
  r.cash_tips = 1500;
  r.expected_cash = 105000;
  r.net_payments = 950000;
  r.non_cash_tips = 2500;
  // Four methods of 120 orders and 240000 each, which agrees with total_payments (960000) and with
  // the order numbers 1 to 480 below. The rows are filled by position, so they depend on the order
  // of the struct's members.
  for (const char* method : {"cash", "card", "voucher", "wallet"}) {
    r.payment_summary.push_back({std::string(method) == "cash", 120, method, 240000});
  }
  r.printed_at = at(725);
  r.refunds_issued_amount = 3000;
  r.refunds_issued_cash = 3000;
  r.refunds_issued_count = 2;
  r.refunds_issued_service_charge = 0;
  r.refunds_issued_tax = 370;
  r.safe_drops = 50000;
  r.service_charge_waived_amount = 0;
  r.service_charge_waived_count = 0;
  // The list is optional and has to exist before the loop pushes into it through the arrow.
  r.spot_views.emplace();
  for (int i = 0; i < 50; ++i) {
    TillSpotView v;
    // Alternates a value and a null, so the reader meets both forms of the field.
    v.approval_id = i % 2 == 0 ? json::Maybe<Uuid>(uuid_for(i, 6)) : json::Maybe<Uuid>::null();
    v.approved_by = uuid_for(7, 7);
    v.approved_by_name = std::string("Karim Hassan");
    v.branch_id = uuid_for(1, 1);
    v.created_at = at(i * 10, 0);
    v.device_id = uuid_for(3, 3);
    v.id = uuid_for(i, 8);
    v.printed = i % 4 == 0;
    // Uses the flag set on the line above, so a printing time is present exactly when the view was
    // printed: i = 0, 4, up to 48, 13 of the 50.
    v.printed_at = v.printed ? json::Maybe<DateTime>(at(i * 10 + 1, 0)) : json::Maybe<DateTime>::null();
    v.till_id = uuid_for(4, 4);
    v.viewed_at = at(i * 10, 0);
    v.viewed_by = uuid_for(2, 2);
    v.viewed_by_name = "Mona Adel";
    r.spot_views->push_back(std::move(v));
  }
  r.staff_drinks_count = 3;
  r.staff_drinks_overspent_count = 0;
  r.standard_float = 5000;
  r.suggested_safe_drop = 0;
  r.timezone = std::string("Africa/Cairo");
  r.total_payments = 960000;
  r.total_service_charge = 0;
  r.total_tax = 118000;
  // Cash tips and non-cash tips together: 1500 + 2500.
  r.total_tips = 4000;
  r.voided_amount = 1200;
  r.as_of_seq = 12345;
  r.held_orders_left_open = 0;
  r.held_orders_left_open_total = 0;
  r.old_bills_at_close = 0;
  r.open_bills_at_close = json::Maybe<std::int32_t>::null();
  r.order_number_range = {std::string("T1"), 1, 480};
  for (int i = 0; i < 20; ++i) {
    TillReconciliationLine l;
    l.current_system_total = 48000 + i;
    l.declared_amount = 48000 + i;
    l.is_cash = i == 0;
    l.method = "method " + std::to_string(i);
    l.note = i % 5 == 0 ? json::Maybe<std::string>(std::string("counted twice")) : json::Maybe<std::string>::null();
    l.order_count = 24;
    l.payment_method_id = uuid_for(i, 9);
    l.reconciled_at = at(721, 0);
    l.reconciled_by = uuid_for(2, 2);
    l.status = "checked";
    l.system_total = 48000 + i;
    r.reconciliation.push_back(std::move(l));
  }
  r.till = sample_till();
  return r;
}

// Written once and shared, so the typed reader and the generic parser get the same bytes. Both
// benchmarks call this before their loops, which keeps building the report out of the timing.
const std::string& report_text() {
  static const std::string text = json::to_json(sample_report());
  return text;
}

void BM_TillReport_ReadRecordFromText(benchmark::State& state) {
  const std::string& text = report_text();
  for (auto _ : state) {
    auto r = json::from_json<TillReportResponse>(text);
    must(r.has_value(), "report reads");
    benchmark::DoNotOptimize(r);
  }
  // Turns the time into bytes per second. The baseline reports the same measure over the same
  // text, so the two rates compare directly.
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
  state.counters["bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_TillReport_ReadRecordFromText);

void BM_TillReport_BaselineParseValue(benchmark::State& state) {
  const std::string& text = report_text();
  for (auto _ : state) {
    auto v = json::parse(text);
    must(v.has_value(), "report parses");
    benchmark::DoNotOptimize(v);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_TillReport_BaselineParseValue);

// ---- stored open tickets ----

OpenTicketView sample_ticket(int n) {
  OpenTicketView t;
  // Filled by position. The amounts add up: 4500 - 450 + 486 + 698 = 5234. Adding n to both the
  // subtotal and the total keeps that true for every ticket and makes the tickets differ.
  t.bill = TicketBill{450, 486, 0.12, true, 4500 + n, 698, false, 0.14, 5234 + n};
  t.booking_id = json::Maybe<Uuid>::null();
  t.branch_id = uuid_for(1, 1);
  t.customer_id = n % 2 == 0 ? json::Maybe<Uuid>(uuid_for(n, 10)) : json::Maybe<Uuid>::null();
  // The same test as for customer_id, so a ticket has both the id and the name or neither.
  t.customer_name = n % 2 == 0 ? json::Maybe<std::string>(std::string("Salma")) : json::Maybe<std::string>::null();
  t.discount_id = json::Maybe<Uuid>::null();
  t.discount_type = json::Maybe<std::string>::null();
  t.discount_value = json::Maybe<double>::null();
  t.guest_count = 2 + n % 4;
  t.id = uuid_for(n, 11);
  for (int i = 0; i < 4; ++i) {
    OpenTicketItemView item;
    // Four items in a block of ten numbers, so no two tickets share an item id: ticket 3 takes 30
    // to 33.
    item.id = uuid_for(n * 10 + i, 12);
    // The line is held as a generic JSON value inside the typed record, so reading a ticket has to
    // carry over this nested tree as well.
    auto line = json::parse(R"({"line_kind":"item","modifiers":[{"name":"Extra shot","price":500}],)"
                            R"("name":"Flat white","qty":2,"size_label":"Large"})");
    must(line.has_value(), "line parses");
    item.line = std::move(*line);
    item.line_total = 3000 + i;
    item.menu_item_id = uuid_for(i, 13);
    item.round_fired_at = at(n + i);
    // Two items per round: rounds 1, 1, 2, 2.
    item.round_number = 1 + i / 2;
    t.items.push_back(std::move(item));
  }
  t.notes = json::Maybe<std::string>::null();
  t.opened_at = at(n);
  t.opened_by = uuid_for(2, 2);
  t.opened_by_name = std::string("Omar Said");
  t.order_id = json::Maybe<Uuid>::null();
  t.ready = false;
  t.ready_at = json::Maybe<DateTime>::null();
  t.settled_at = json::Maybe<DateTime>::null();
  t.status = "open";
  t.subtotal = 4500 + n;
  // Thirty tables in turn, so tickets 0 and 30 sit at the same one.
  t.table_id = uuid_for(n % 30, 14);
  t.ticket_ref = "T" + std::to_string(n);
  t.timezone = std::string("Africa/Cairo");
  t.void_note = json::Maybe<std::string>::null();
  t.void_reason = json::Maybe<std::string>::null();
  t.voided_at = json::Maybe<DateTime>::null();
  return t;
}

// Built on the first call, which both benchmarks make before their loops. The rows are constant
// and shared, so neither benchmark can change what the other reads.
const std::vector<json::Value>& stored_tickets() {
  static const std::vector<json::Value> rows = [] {
    std::vector<json::Value> out;
    out.reserve(500);
    for (int n = 0; n < 500; ++n) out.push_back(json::to_value(sample_ticket(n)));
    return out;
  }();
  return rows;
}

void BM_OpenTickets_ReadRecordsFromValues(benchmark::State& state) {
  const auto& rows = stored_tickets();
  for (auto _ : state) {
    // The vector is made and freed within the pass, and the baseline does the same with its own,
    // so allocation weighs on both sides. Reserving first keeps regrowth out of the figures.
    std::vector<OpenTicketView> tickets;
    tickets.reserve(rows.size());
    for (const json::Value& row : rows) {
      auto t = json::from_value<OpenTicketView>(row);
      must(t.has_value(), "ticket reads");
      tickets.push_back(std::move(*t));
    }
    benchmark::DoNotOptimize(tickets);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows.size()));
}
BENCHMARK(BM_OpenTickets_ReadRecordsFromValues);

void BM_OpenTickets_BaselineCopyValues(benchmark::State& state) {
  const auto& rows = stored_tickets();
  for (auto _ : state) {
    std::vector<json::Value> copies;
    copies.reserve(rows.size());
    // `row` is a const reference, so push_back has to copy the value and cannot move it out of the
    // shared rows.
    for (const json::Value& row : rows) copies.push_back(row);
    benchmark::DoNotOptimize(copies);
  }
  // Counts tickets, 500 per pass, as the typed reader does, so the two can be compared per ticket.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * rows.size()));
}
BENCHMARK(BM_OpenTickets_BaselineCopyValues);

}  // namespace
