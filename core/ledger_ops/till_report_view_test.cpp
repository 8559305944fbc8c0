/*
 * Checks that ledger records and server responses come out as the expected till report views. The
 * ledger tests write a till, its orders and cash movements through the fixture, ask for the view
 * and compare fields, including defaults for missing or badly typed ones. The reconciliation test
 * walks through the sources in order of precedence by changing the record and the kept kv texts
 * step by step, so its steps depend on each other. The server tests parse a JSON response and
 * convert it without a store.
 */
#include "core/ledger_ops/till_report_view.h"

#include <gtest/gtest.h>

#include "core/till/till_commands.h"
#include "core/till/till_test_fixture.h"

namespace velto::ledger_ops {
namespace {

// The prefix shows that a label came through the look-up and is not just the bare method code.
const menu::PaymentLabelResolver kLabel = [](std::string_view code) { return "L:" + std::string(code); };

// One complete line as JSON. Members such as order_count and reconciled_at are there for the
// parser and have no place in the view.
const std::string kLine =
    R"({"changed_after_close":false,"current_system_total":0,"declared_amount":900,"is_cash":true,"method":"cash",)"
    R"("note":"short","order_count":2,"reconciled_at":"2024-07-15T18:00:00Z","status":"disagreed","system_total":1000})";

class TillReportViewTest : public till::test::TillFixture {
 protected:
  // An error or a missing report is recorded as a failure and an empty view returned, so a test
  // can go on without dereferencing nothing.
  till::TillReportView view(std::string_view till_id = "T1") {
    auto v = ledger_till_report_view(*store, till_id, kLabel);
    EXPECT_TRUE(v.has_value()) << (v ? "" : v.error().display());
    EXPECT_TRUE(v && *v);
    return v && *v ? **v : till::TillReportView{};
  }
};

TEST_F(TillReportViewTest, NoTillRowGivesNoReport) {
  // An unknown till is a successful answer holding no view, not an error.
  EXPECT_EQ(ledger_till_report_view(*store, "T9", kLabel).value(), std::nullopt);
}

TEST_F(TillReportViewTest, ALocalReportFillsTheRecordFieldsFiguresAndOrderRange) {
  // The closing time and device code are present but empty, and open_bills_at_close is left out,
  // to tell these cases apart below.
  till("T1",
       R"("teller_name":"Mona","opening_cash":500,"opening_cash_was_edited":true,"opening_cash_original":450,)"
       R"("opening_cash_edit_reason":"float","closed_at":"","old_bills_at_close":2,"held_orders_left_open":1,)"
       R"("held_orders_left_open_total":1200,"opened_while_another_open":true,"device_code":"")");
  sale("o1", "T1",
       R"("total_amount":1500,"order_number":7,"device_code":"A","payment_legs":[{"method":"cash","amount":1500,"is_cash":true}])");
  // A voided order still counts for the number range and the device code, so 9 and "B" must show
  // up although it brings no takings.
  sale("o2", "T1", R"("total_amount":500,"order_number":9,"device_code":"B","status":"voided")");
  movement("c1", "T1", "pay_in", 300, "2024-07-15T10:00:00Z", R"("note":"float top-up","moved_by_name":"Sam")");

  const till::TillReportView v = view();
  EXPECT_EQ(v.teller_name, "Mona");
  EXPECT_EQ(v.opened_at, "2024-07-15T08:00:00Z");
  EXPECT_EQ(v.closed_at, std::nullopt);  // an empty text is no close
  EXPECT_TRUE(v.is_open);
  EXPECT_EQ(v.opening_cash, 500);
  EXPECT_TRUE(v.opening_cash_was_edited);
  EXPECT_EQ(v.opening_cash_original, 450);
  EXPECT_EQ(v.opening_cash_edit_reason, "float");
  // Opening cash, the cash sale and the pay-in make 2300; the voided order's 500 adds nothing.
  EXPECT_EQ(v.expected_cash, 500 + 1500 + 300);
  EXPECT_EQ(v.voided, 500);
  EXPECT_EQ(v.cash_in, 300);
  ASSERT_EQ(v.cash_movements.size(), 1u);
  EXPECT_EQ(v.cash_movements[0], (till::TillReportCashLine{300, "float top-up", "Sam", "2024-07-15T10:00:00Z"}));
  ASSERT_EQ(v.payments.size(), 1u);
  // Count 1 and amount 1500 come from o1 alone.
  EXPECT_EQ(v.payments[0], (till::TillReportPaymentLine{"cash", true, 1, 1500}));
  EXPECT_FALSE(v.from_server);
  EXPECT_EQ(v.device_code, "B");  // the record's is empty: the largest of its orders
  EXPECT_EQ(v.order_number_first, 7);
  EXPECT_EQ(v.order_number_last, 9);
  EXPECT_EQ(v.old_bills_count, 2);
  // A key missing from the record gives none and not 0.
  EXPECT_EQ(v.open_bills_count, std::nullopt);
  EXPECT_EQ(v.held_orders_left_open, 1);
  EXPECT_EQ(v.held_orders_left_open_total_minor, 1200);
  EXPECT_TRUE(v.opened_while_another_open);
  EXPECT_EQ(v.verification, "legacy");
  // The generation time comes from the store's clock, which the fixture holds, so it can be
  // compared exactly.
  EXPECT_EQ(v.generated_at, clock.now().to_rfc3339(UtcStyle::plus_zero));
  EXPECT_TRUE(v.generated_at.ends_with("+00:00"));
}

// The range spans the numbers this till's terminals gave their sales: a settled bill's sale, which
// the service numbered and which has no device code, stands outside it; a till of bills alone has
// none.
TEST_F(TillReportViewTest, TheOrderRangeLeavesOutTheServicesNumbers) {
  till("T1", R"("teller_name":"Mona")");
  // This sale has no device code, so the range query matches no order and both ends are none.
  sale("b1", "T1", R"("total_amount":9520,"order_number":53)");
  EXPECT_EQ(view().order_number_first, std::nullopt) << "a bill's sale alone";
  EXPECT_EQ(view().order_number_last, std::nullopt);
  sale("o1", "T1", R"("total_amount":1500,"order_number":1,"device_code":"D49")");
  sale("o2", "T1", R"("total_amount":500,"order_number":2,"device_code":"D49")");
  // An empty device code is excluded like a missing one; otherwise 138 would become the last
  // number.
  sale("b2", "T1", R"("total_amount":5040,"order_number":138,"device_code":"")");
  const till::TillReportView v = view();
  EXPECT_EQ(v.order_number_first, 1);
  EXPECT_EQ(v.order_number_last, 2);
  EXPECT_EQ(v.device_code, "D49");
}

// A blind count's note is written in the close's language; a report reads it in its reader's.
TEST(ReconciliationNotesTest, ABlindCountsNoteReadsInTheReadersLanguage) {
  // The first two cases cross from one language to the other, the second also with white space
  // around the note. A note that is already in the reader's language, a teller's own words and an
  // absent note must come through unchanged.
  struct Case {
    std::optional<std::string> note;
    const char* locale;
    std::optional<std::string> shown;
  } cases[] = {
      {"\u0639\u062f\u0651 \u0645\u0646 \u063a\u064a\u0631 \u0623\u0631\u0642\u0627\u0645", "en", "Blind count"},
      {" Blind count ", "ar", "\u0639\u062f\u0651 \u0645\u0646 \u063a\u064a\u0631 \u0623\u0631\u0642\u0627\u0645"},
      {"Blind count", "en", "Blind count"},
      {"card machine was down", "ar", "card machine was down"},
      {std::nullopt, "ar", std::nullopt},
  };
  for (const Case& c : cases) {
    std::vector<till::ReconciliationLineView> lines(1);
    lines[0].note = c.note;
    // The lines are changed in place, so the check reads the same list.
    notes_in_language(lines, c.locale);
    EXPECT_EQ(lines[0].note, c.shown) << c.note.value_or("(none)") << " in " << c.locale;
  }
}

TEST_F(TillReportViewTest, RecordFieldsOfTheWrongTypeTakeTheirDefaults) {
  struct Case {
    std::string fields;
    std::string status_sql;  // sets or removes "status" in the stored record
    std::int64_t opening_cash;
    bool is_open;
    std::string verification;
  };
  // A fraction and a text both give opening cash 0, while -40 is a valid integer and is kept. The
  // status "raw" leaves the record as the fixture wrote it, which is open; removing the status
  // makes the till not open.
  const Case cases[] = {
      {R"("opening_cash":12.5)", "json_set(raw,'$.status','closed')", 0, false, "legacy"},
      {R"("opening_cash":"abc","verification":"")", "json_set(raw,'$.status','force_closed')", 0, false, "legacy"},
      {R"("opening_cash":-40,"verification":"lan")", "raw", -40, true, "lan"},
      {R"("opening_cash":7)", "json_remove(raw,'$.status')", 7, false, "legacy"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fields);
    // The previous case's row is removed first, so the UPDATE without a WHERE clause touches this
    // case's till alone.
    exec("DELETE FROM ledger_tills");
    till("T1", c.fields);
    exec("UPDATE ledger_tills SET raw=" + c.status_sql);
    const till::TillReportView v = view();
    EXPECT_EQ(v.opening_cash, c.opening_cash);
    EXPECT_EQ(v.is_open, c.is_open);
    EXPECT_EQ(v.verification, c.verification);
    // No orders were written, so the range ends are none, as is the device code.
    EXPECT_EQ(v.order_number_first, std::nullopt);
    EXPECT_EQ(v.device_code, std::nullopt);
  }
}

TEST_F(TillReportViewTest, ReconciliationComesFromTheRecordElseFromTheKeptCloseAnswer) {
  till("T1", R"("reconciliation":[)" + kLine + "]");
  auto lines = view().reconciliation;
  ASSERT_EQ(lines.size(), 1u);
  // The view keeps the declared 900 beside the system total of 1000, and its label comes from the
  // look-up.
  EXPECT_EQ(lines[0], (till::ReconciliationLineView{"cash", "L:cash", true, 1000, "disagreed", 900, "short", false}));

  const std::string kept_key = std::string(kCloseResultKeyPrefix) + "T1";
  // A till with the members needed for the close answer to parse, so that the lines beside it can
  // be used.
  const std::string till_json =
      R"({"branch_id":"11111111-1111-4111-8111-111111111111","disagreement_count":0,)"
      R"("id":"55555555-5555-4555-8555-555555555555","opened_at":"2024-07-15T08:00:00Z","opened_while_another_open":false,)"
      R"("opening_cash":0,"opening_cash_was_edited":false,"status":"closed",)"
      R"("teller_id":"44444444-4444-4444-8444-444444444444","teller_name":"Mona","verification":"server"})";
  // An empty list and a value of the wrong type must both send the search on to the kept answer.
  for (const std::string record : {R"("reconciliation":[])", R"("reconciliation":"x")"}) {
    SCOPED_TRACE(record);
    exec("DELETE FROM ledger_tills");
    till("T1", record);
    // Clears the answer the previous pass left, so the next check sees a till with no source of
    // lines at all.
    ASSERT_TRUE(store->kv_delete(kept_key));
    EXPECT_TRUE(view().reconciliation.empty());
    // Unreadable kept text gives no lines instead of an error.
    ASSERT_TRUE(store->kv_set(kept_key, "{not json"));
    EXPECT_TRUE(view().reconciliation.empty());
    ASSERT_TRUE(store->kv_set(kept_key, R"({"reconciliation":[)" + kLine + "]}"));  // no "till"
    EXPECT_TRUE(view().reconciliation.empty());
    // With a till beside the lines the answer parses, and its one line is used.
    ASSERT_TRUE(store->kv_set(kept_key, R"({"reconciliation":[)" + kLine + R"(],"till":)" + till_json + "}"));
    EXPECT_EQ(view().reconciliation.size(), 1u);
  }

  // The close this terminal kept answers while the service's answer has no lines, or is not here.
  const std::string own_key = till::close_lines_key("T1");
  // A card line, unlike the cash line of the service's answer, so the method tells which source
  // was used.
  const std::string own_line =
      R"({"changed_after_close":false,"current_system_total":11500,"declared_amount":11000,"is_cash":false,)"
      R"("method":"card","note":"slip lost","order_count":0,"reconciled_at":"2024-07-15T18:00:00Z","status":"disagreed",)"
      R"("system_total":11500})";
  // This key holds a bare list, not an object with a till. The loop's last pass left the service's
  // answer in place, so both sources exist at this point.
  ASSERT_TRUE(store->kv_set(own_key, "[" + own_line + "]"));
  EXPECT_EQ(view().reconciliation.size(), 1u) << "the service's lines come first";
  EXPECT_EQ(view().reconciliation[0].method, "cash");
  // The answer still parses but has no lines, so this terminal's own close is used.
  ASSERT_TRUE(store->kv_set(kept_key, R"({"reconciliation":[],"till":)" + till_json + "}"));
  const auto own = view().reconciliation;
  ASSERT_EQ(own.size(), 1u);
  EXPECT_EQ(own[0], (till::ReconciliationLineView{"card", "L:card", false, 11500, "disagreed", 11000, "slip lost", false}));
  // With the service's answer gone altogether, the result must be the same as with an empty one.
  ASSERT_TRUE(store->kv_delete(kept_key));
  EXPECT_EQ(view().reconciliation, own);
}

TEST_F(TillReportViewTest, OnlyACompleteTillHasAReportForThePull) {
  // The last argument stores the till as not complete; its row exists, so only completeness can
  // withhold the report.
  till("T1", R"("opening_cash":0)", false);
  EXPECT_EQ(ledger_till_report_view_if_complete(*store, "T1", kLabel).value(), std::nullopt);
  exec("UPDATE ledger_tills SET complete=1");
  EXPECT_NE(ledger_till_report_view_if_complete(*store, "T1", kLabel).value(), std::nullopt);
}

// Both arguments are spliced into the JSON text as they stand, so a non-empty one must end with a
// comma. A text that does not parse is recorded as a failure and an empty response returned.
api::TillReportResponse server_report(std::string_view extra_members = "", std::string_view till_members = "") {
  const std::string text =
      R"({"cash_adjustments":0,"cash_movements":[{"amount":-200,"created_at":"2024-07-15T12:00:00Z",)"
      R"("id":"66666666-6666-4666-8666-666666666666","kind":"pay_out","moved_by_name":"Sam","note":"ice"}],)"
      R"("cash_movements_in":0,"cash_movements_net":-200,"cash_movements_out":200,"cash_tips":0,"expected_cash":1300,)"
      R"("net_payments":1500,"non_cash_tips":0,"payment_summary":[{"is_cash":true,"order_count":3,"payment_method":"cash","total":1500}],)"
      R"("printed_at":"2024-07-15T20:00:00+03:00","safe_drops":0,"total_payments":1500,"total_tips":0,"voided_amount":0,)"
      R"("order_number_range":{"device_code":"R","first":3,"last":8},"reconciliation":[)" +
      kLine + R"(],)" + std::string(extra_members) +
      R"("till":{"branch_id":"11111111-1111-4111-8111-111111111111","disagreement_count":0,)"
      R"("id":"55555555-5555-4555-8555-555555555555","opened_at":"2024-07-15T08:00:00Z",)"
      R"("opened_while_another_open":false,"opening_cash":0,"opening_cash_was_edited":false,)" +
      std::string(till_members) +
      R"("teller_id":"44444444-4444-4444-8444-444444444444","teller_name":"Mona","verification":"lan"}})";
  auto r = json::from_json<api::TillReportResponse>(text);
  EXPECT_TRUE(r.has_value()) << (r ? "" : r.error().display());
  return r ? *r : api::TillReportResponse{};
}

TEST(ServerTillReportViewTest, ConvertsTheServersFiguresAsTheyAre) {
  const till::TillReportView v =
      server_till_report_view(server_report("", R"("status":"force_closed","opening_cash_edit_reason":"",)"), 0, kLabel);
  EXPECT_TRUE(v.from_server);
  EXPECT_FALSE(v.is_open);
  // A UTC time given with Z is written with +00:00, while the print time below keeps its own
  // +03:00 offset.
  EXPECT_EQ(v.opened_at, "2024-07-15T08:00:00+00:00");
  EXPECT_EQ(v.generated_at, "2024-07-15T20:00:00+03:00");
  // An empty reason in the response counts as no reason.
  EXPECT_EQ(v.opening_cash_edit_reason, std::nullopt);
  EXPECT_EQ(v.refunds_count, 0);  // absent is 0, not none
  EXPECT_EQ(v.expected_cash, 1300);
  EXPECT_EQ(v.device_code, "R");  // the till has none: the range's
  EXPECT_EQ(v.order_number_first, 3);
  EXPECT_EQ(v.verification, "lan");
  ASSERT_EQ(v.cash_movements.size(), 1u);
  EXPECT_EQ(v.cash_movements[0], (till::TillReportCashLine{-200, "ice", "Sam", "2024-07-15T12:00:00+00:00"}));
  EXPECT_EQ(v.payments.at(0), (till::TillReportPaymentLine{"cash", true, 3, 1500}));
  ASSERT_EQ(v.reconciliation.size(), 1u);
  EXPECT_EQ(v.reconciliation[0].label, "L:cash");
  EXPECT_TRUE(v.spot_views.empty());

  // An extra amount moves the expected cash and nothing else.
  till::TillReportView raised = server_till_report_view(
      server_report("", R"("status":"force_closed","opening_cash_edit_reason":"",)"), 250, kLabel);
  // 1300 from the report and the extra 250 make 1550.
  EXPECT_EQ(raised.expected_cash, 1550);
  // Putting the expected cash back lets one comparison of the whole views show that no other field
  // moved.
  raised.expected_cash = v.expected_cash;
  EXPECT_EQ(raised, v);

  // Here the till carries its own device code, which must win over the "R" of the number range.
  const till::TillReportView own = server_till_report_view(
      server_report(R"("refunds_issued_count":2,)", R"("status":"open","device_code":"D",)"), 0, kLabel);
  EXPECT_TRUE(own.is_open);
  EXPECT_EQ(own.device_code, "D");
  EXPECT_EQ(own.refunds_count, 2);
}

}  // namespace
}  // namespace velto::ledger_ops
