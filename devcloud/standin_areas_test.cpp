// The stand-in's areas that answer what the terminal reads of a till, a floor and a manager's
// review: a till's report from the service's own rows, its close and a forced one; the waitlist
// and the bookings; the review flags; and the smaller calls (push tokens, the kitchen's routing,
// the assets).
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "api/models/bookings.h"
#include "api/models/refunds.h"
#include "api/models/tills.h"
#include "core/assets/asset_store.h"
#include "core/feeds/arrivals.h"
#include "core/session/device_settings.h"
#include "core/store/names.h"
#include "core/tables/floor_plan.h"
#include "core/wiring/floor_wiring.h"
#include "core/wiring/pull_wiring.h"
#include "core/wiring/review_wiring.h"
#include "base/sqlite/connection.h"
#include "base/time/datetime.h"
#include "base/time/zone.h"
#include "base/uuid.h"
#include "devcloud/standin_test_support.h"
#include "testing/stream_socket.h"
#include "testing/temp_dir.h"

namespace velto::devcloud {
namespace {

const std::string kCash = "1b2097c1-98e7-583c-b516-ea1dbfa4e722";
const std::string kCard = "55cbef53-26e9-5554-93ae-e885626f6816";
const std::string kEspresso = "d684ee2a-c550-5d76-8476-18f9409ef91d";
const std::string kT1 = "b1e9d8cb-a6c9-5783-871c-9c58c232039a";
const std::string kT5 = "f403ea93-08a3-524e-9c73-5fc23b175c5f";
const std::string kT6 = "3f1440fd-7315-540e-85fd-a675d1becaff";
const std::string kBooking = "034c46aa-8410-5e9e-ad07-243e0b959bb8";
const std::string kWaiting = "21c7dc37-0418-5acd-ae67-6a34d46ca3a7";

// The stand-in with a staff token for a PIN: its replays and its reads.
struct Standing {
  Running running;
  std::string base = running.cloud->base_url();
  std::string branch = text_of(*seed_value("org.json").find("branch"), "id");
  std::string till = text_of(seed_value("till.json"), "id");

  http::Response replay(const http::HeaderList& who, const std::string& command) {
    return send("POST", base + "/sync/replay", command, who);
  }
  http::Response get(const http::HeaderList& who, const std::string& path) { return send("GET", base + path, {}, who); }
  json::Value get_value(const http::HeaderList& who, const std::string& path) {
    const http::Response r = get(who, path);
    EXPECT_EQ(r.status, 200) << path << ": " << r.body;
    return json::from_json<json::Value>(r.body).value_or(json::Value());
  }
  // A sale on the seed's till: its legs (method, amount), its tax, tip and number.
  std::string sale(const http::HeaderList& who, const std::string& key, std::int64_t total,
                   const std::vector<std::pair<std::string, std::int64_t>>& legs, std::int64_t tax,
                   std::int64_t tip = 0, const std::string& tip_method = "cash", int number = 0) {
    std::string splits;
    for (const auto& [method, amount] : legs) {
      splits += (splits.empty() ? "" : ",") + (R"({"amount":)" + std::to_string(amount) + R"(,"method":")" + method + "\"}");
    }
    const http::Response r = replay(
        who, R"({"op":")" + std::string(store::op::create_order) + R"(","idempotency_key":")" + key + R"(","request":{"branch_id":")" +
                 branch + R"(","device_code":"T-1","items":[{"menu_item_id":")" + kEspresso + R"(","quantity":1,"unit_price":)" +
                 std::to_string(total) + R"(}],"order_number":)" + std::to_string(number) + R"(,"payment_method":")" +
                 legs.front().first + R"(","payment_splits":[)" + splits + R"(],"subtotal":)" + std::to_string(total) +
                 R"(,"tax_amount":)" + std::to_string(tax) + R"(,"till_id":")" + till + R"(","tip_amount":)" + std::to_string(tip) +
                 R"(,"tip_payment_method":")" + tip_method + R"(","total_amount":)" + std::to_string(total) + "}}");
    EXPECT_EQ(r.status, 200) << r.body;
    return text_of(json::from_json<json::Value>(r.body).value_or(json::Value{json::Object{}}), "id");
  }
  http::Response refund(const http::HeaderList& who, const std::string& ref, const std::string& order, std::int64_t amount,
                        const std::string& method) {
    return replay(who, R"({"op":")" + std::string(store::op::refund_order) + R"(","request":{"amount":)" + std::to_string(amount) +
                           R"(,"client_ref":")" + ref + R"(","method":")" + method + R"(","order_id":")" + order +
                           R"(","reason":"customer_request","till_id":")" + till + R"("}})");
  }
  http::Response movement(const http::HeaderList& who, const std::string& ref, std::int64_t amount, const std::string& kind,
                          const std::string& corrects = {}) {
    return replay(who, R"({"op":")" + std::string(store::op::cash_movement) + R"(","till_id":")" + till +
                           R"(","request":{"amount":)" + std::to_string(amount) + R"(,"client_ref":")" + ref +
                           (corrects.empty() ? std::string() : R"(","corrects_id":")" + corrects) + R"(","kind":")" + kind +
                           R"(","note":")" + kind + "\"}}");
  }
  api::TillReportResponse report(const http::HeaderList& who) {
    const http::Response r = get(who, "/tills/" + till + "/report");
    EXPECT_EQ(r.status, 200) << r.body;
    auto read = json::from_json<api::TillReportResponse>(r.body);
    EXPECT_TRUE(read.has_value()) << (read ? "" : read.error().display()) << "\n" << r.body;
    return read.value_or(api::TillReportResponse{});
  }
};

// A till's day at the service and its report, every figure the service's own: the opening float
// of 500.00; a cash sale of 90.00 (tax 10.00) half refunded in cash; a sale of 90.00 split 30.00
// cash and 60.00 card with a 10.00 cash tip; a cash sale of 45.00 voided; 20.00 paid in, 15.00
// paid out and 5.00 of that pay-out corrected back. Then the close on a count 5.00 short with the
// card checked, and a card refund after it, which the close's card line shows as changed.
TEST(DevCloudTills, ATillsReportIsComputedFromTheServicesOwnRowsAndItsCloseReconciles) {
  Standing s;
  const http::HeaderList mona = bearer_of(s.base, "1234");
  const std::string a = s.sale(mona, "sale-a", 9000, {{"cash", 9000}}, 1000, 0, "cash", 101);
  const std::string b = s.sale(mona, "sale-b", 9000, {{"cash", 3000}, {"card", 6000}}, 0, 1000, "cash", 102);
  const std::string c = s.sale(mona, "sale-c", 4500, {{"cash", 4500}}, 0, 0, "cash", 103);
  ASSERT_EQ(s.replay(mona, R"({"op":")" + std::string(store::op::void_order) + R"(","order_id":")" + c +
                               R"(","request":{"reason":"mistake"}})")
                .status,
            200);
  ASSERT_EQ(s.refund(mona, Uuid::v4().to_string(), a, 4500, "cash").status, 200);
  ASSERT_EQ(s.movement(mona, Uuid::v4().to_string(), 2000, "pay_in").status, 200);
  const std::string pay_out = Uuid::v4().to_string();
  ASSERT_EQ(s.movement(mona, pay_out, -1500, "pay_out").status, 200);
  ASSERT_EQ(s.movement(mona, Uuid::v4().to_string(), 500, "correction", pay_out).status, 200);

  // The open till's figures for the manager, who holds the cash spot check (its teller counts blind).
  api::TillReportResponse r = s.report(bearer_of(s.base, "5678"));
  EXPECT_EQ(r.expected_cash, 50000 + 9000 + 3000 + 1000 + 2000 - 1500 + 500 - 4500);
  EXPECT_EQ(r.total_payments, 18000);
  EXPECT_EQ(r.net_payments, 18000);
  EXPECT_EQ(r.voided_amount, 4500);
  EXPECT_EQ(r.total_tips, 1000);
  EXPECT_EQ(r.cash_tips, 1000);
  EXPECT_EQ(r.non_cash_tips, 0);
  EXPECT_EQ(r.cash_movements_in, 2000);
  EXPECT_EQ(r.cash_movements_out, 1000) << "the correction counts with the pay-out it corrects";
  EXPECT_EQ(r.cash_adjustments, 0);
  EXPECT_EQ(r.cash_movements_net, 1000);
  ASSERT_EQ(r.cash_movements.size(), 3u);
  EXPECT_EQ(r.cash_movements[2].corrects_kind, json::Maybe<std::string>(std::string("pay_out")));
  EXPECT_EQ(r.refunds_issued_count, std::optional<std::int64_t>(1));
  EXPECT_EQ(r.refunds_issued_cash, std::optional<std::int64_t>(4500));
  EXPECT_EQ(r.refunds_issued_tax, std::optional<std::int64_t>(500)) << "half the sale given back, half its tax";
  EXPECT_EQ(r.total_tax, std::optional<std::int64_t>(500));
  ASSERT_EQ(r.payment_summary.size(), 2u);
  EXPECT_EQ(r.payment_summary[0], (api::PaymentSummaryRow{false, 1, "card", 6000}));
  EXPECT_EQ(r.payment_summary[1], (api::PaymentSummaryRow{true, 2, "cash", 12000}));
  EXPECT_EQ(r.order_number_range.first, json::Maybe<std::int32_t>(101));
  EXPECT_EQ(r.order_number_range.last, json::Maybe<std::int32_t>(103));
  EXPECT_EQ(r.order_number_range.device_code, json::Maybe<std::string>(std::string("T-1")));
  EXPECT_TRUE(r.reconciliation.empty()) << "an open till has no close to reconcile";
  EXPECT_EQ(r.till.status, api::TillStatus::open);
  EXPECT_GT(r.as_of_seq.value_or(0), 0);
  // The sale's refunds as the service holds them.
  const http::Response refunds_reply = s.get(mona, "/refunds/order/" + a);
  auto refunds = json::from_json<api::OrderRefunds>(refunds_reply.body);
  ASSERT_TRUE(refunds.has_value()) << (refunds ? "" : refunds.error().display()) << "\n" << refunds_reply.body;
  EXPECT_EQ(refunds->refund_count, 1);
  EXPECT_EQ(refunds->refunded_cash, 4500);
  EXPECT_EQ(refunds->refundable_remaining, 4500);
  EXPECT_EQ(refunds->order_status, "partially_refunded");
  EXPECT_EQ(refunds->refunds.at(0).tax_amount, std::optional<std::int32_t>(500));
  EXPECT_EQ(s.get(mona, "/refunds/order/" + Uuid::v4().to_string()).status, 404);

  // The close: the count 5.00 short, the card checked.
  ASSERT_EQ(s.replay(mona, R"({"op":")" + std::string(store::op::close_till) + R"(","till_id":")" + s.till +
                               R"(","teller_id":"b35d2c1c-91c5-5abc-be22-88ceafdbc6d1","request":{"cash_note":"short",)"
                               R"("closed_at":"2026-01-01T18:00:00Z","closing_cash_declared":59000,)"
                               R"("reconciliation":[{"declared_amount":null,"method":")" + kCard + R"(","note":null,"status":"checked"}]}})")
                .status,
            200);
  ASSERT_EQ(s.refund(mona, Uuid::v4().to_string(), b, 2000, "card").status, 200);
  r = s.report(mona);
  EXPECT_EQ(r.till.status, api::TillStatus::closed);
  EXPECT_EQ(r.till.closing_cash_system, json::Maybe<std::int32_t>(59500));
  EXPECT_EQ(r.till.cash_discrepancy, json::Maybe<std::int32_t>(-500));
  ASSERT_EQ(r.reconciliation.size(), 2u);
  const api::TillReconciliationLine& cash = r.reconciliation[0];
  EXPECT_TRUE(cash.is_cash);
  EXPECT_EQ(cash.system_total, 59500);
  EXPECT_EQ(cash.declared_amount, json::Maybe<std::int32_t>(59000));
  EXPECT_EQ(cash.status, "disagreed");
  EXPECT_EQ(cash.note, json::Maybe<std::string>(std::string("short")));
  EXPECT_FALSE(cash.changed_after_close);
  const api::TillReconciliationLine& card = r.reconciliation[1];
  EXPECT_EQ(card.method, "Card");
  EXPECT_EQ(card.payment_method_id.value().to_string(), kCard);
  EXPECT_EQ(card.status, "checked");
  EXPECT_EQ(card.system_total, 6000);
  EXPECT_EQ(card.current_system_total, 4000);
  EXPECT_TRUE(card.changed_after_close) << "the card refund after the close";
  // The branch's closed tills list it; an unknown till has no report.
  auto closed = json::from_json<api::PaginatedTills>(s.get(mona, "/tills/branches/" + s.branch + "?status=closed").body);
  ASSERT_TRUE(closed.has_value());
  ASSERT_EQ(closed->data.size(), 1u);
  EXPECT_EQ(closed->data[0].id.to_string(), s.till);
  EXPECT_EQ(s.get(mona, "/tills/" + Uuid::v4().to_string() + "/report").status, 404);
}

// The stand-in refuses what the service refuses, tried over HTTP as another staff member, another
// device and with no token:
// - an open till's report (its expected cash) only for one who holds the cash spot check or with a
//   manager's approval of it, the header as the terminal sends it; never for the kitchen's account;
// - a push token withdrawn only by the person it is kept for;
// - a device's snapshot only for that device's own credential;
// - the event stream only for a staff token;
// - a sale on a till the stand-in does not hold, or below zero, is refused and nothing recorded;
// - a record not found says so in its own words, apart from a path no route has.
TEST(DevCloudDoors, EachDoorOpensOnlyForTheOneItIsFor) {
  Standing s;
  const http::HeaderList none;
  const http::HeaderList mona = bearer_of(s.base, "1234");
  const http::HeaderList karim = bearer_of(s.base, "5678");
  const http::HeaderList youssef = bearer_of(s.base, "2468");
  const http::HeaderList kitchen = bearer_of(s.base, "1357");
  const http::HeaderList stranger = {{"Authorization", "Bearer not-a-token-of-this-service"}};
  const std::string unknown = Uuid::v4().to_string();
  const json::Value staff = seed_value("staff.json");
  std::string manager_id, teller_id;
  for (const json::Value& p : *staff.as_array()) {
    if (text_of(p, "role") == "branch_manager") manager_id = text_of(p, "id");
    if (text_of(p, "role") == "teller") teller_id = text_of(p, "id");
  }
  ASSERT_FALSE(manager_id.empty());
  ASSERT_FALSE(teller_id.empty());
  // Two terminals enrolled, each with its credential.
  std::map<std::string, std::string> credential;
  for (const std::string device : {"device-a", "device-b"}) {
    const http::Response r = send("POST", s.base + "/auth/activate-device",
                                  R"({"app_version":null,"code":"12345678","device_code":"T-)" + device.substr(7) +
                                      R"(","device_id":")" + device + R"(","platform":"windows"})");
    ASSERT_EQ(r.status, 200) << r.body;
    credential[device] = text_of(json::from_json<json::Value>(r.body).value(), "device_token");
  }
  // The approval header as the terminal sends it, from the terminal `device` with the credential
  // `with` beside it (none: a hand-written header, nothing to show a terminal checked a PIN).
  const auto approved = [&](const http::HeaderList& who, const std::string& approver, const std::string& capability,
                            const std::string& device = "device-a", const std::optional<std::string>& with = std::nullopt) {
    http::HeaderList h = who;
    h.emplace_back("X-Velto-Approval", R"({"amount_minor":null,"approver_id":")" + approver + R"(","capability":")" +
                                           capability + R"(","id":")" + Uuid::v4().to_string() +
                                           R"(","percent_bps":null,"value_minor":null})");
    h.emplace_back("X-Velto-Device", device);
    if (with) h.emplace_back("X-Velto-Device-Token", *with);
    return h;
  };
  const std::string spot = "till.cash_spot_check";
  const std::string report = "/tills/" + s.till + "/report";
  const struct {
    const char* who;
    http::HeaderList headers;
    int status;
  } reports[] = {
      {"no token", none, 401},
      {"a token the service never gave", stranger, 401},
      {"the kitchen's account", kitchen, 403},
      {"the waiter", youssef, 403},
      {"the till's own teller, who counts blind", mona, 403},
      {"the teller approving herself", approved(mona, teller_id, spot, "device-a", credential["device-a"]), 403},
      {"the teller with the manager's approval of another act",
       approved(mona, manager_id, "discounts.apply", "device-a", credential["device-a"]), 403},
      {"the teller with an approver the service does not know",
       approved(mona, Uuid::v4().to_string(), spot, "device-a", credential["device-a"]), 403},
      {"the kitchen's account with the manager's approval", approved(kitchen, manager_id, spot, "device-a", credential["device-a"]), 403},
      {"the teller with a hand-written header naming the manager", approved(mona, manager_id, spot), 403},
      {"the teller with the header and a credential the service never gave",
       approved(mona, manager_id, spot, "device-a", std::string("devtok-never-given")), 403},
      {"the teller with the header and another terminal's credential",
       approved(mona, manager_id, spot, "device-a", credential["device-b"]), 403},
      {"the teller with the manager's approval from a terminal", approved(mona, manager_id, spot, "device-a", credential["device-a"]), 200},
      {"the manager", karim, 200},
  };
  for (const auto& c : reports) {
    const http::Response r = s.get(c.headers, report);
    EXPECT_EQ(r.status, c.status) << c.who << ": " << r.body;
    if (c.status == 403) {
      EXPECT_EQ(r.body.find("expected_cash"), std::string::npos) << c.who;
    }
  }

  // A push token: kept for Mona, refused to Karim and to no one, withdrawn by Mona. Karim's
  // registering it too takes nothing over: refused, it stays hers.
  const std::string token = R"({"app":"pos","token":"tok-mona"})";
  const std::string registration = R"({"app":"pos","locale":"en","platform":"windows","token":"tok-mona"})";
  ASSERT_EQ(send("PUT", s.base + "/push/token", registration, mona).status, 204);
  EXPECT_EQ(send("PUT", s.base + "/push/token", registration, mona).status, 204) << "hers again: kept";
  EXPECT_EQ(send("DELETE", s.base + "/push/token", token, none).status, 401);
  const http::Response registered = send("PUT", s.base + "/push/token", registration, karim);
  EXPECT_EQ(registered.status, 403) << registered.body;
  const http::Response taken = send("DELETE", s.base + "/push/token", token, karim);
  EXPECT_EQ(taken.status, 403) << taken.body;
  // Still Mona's: Karim is refused again, Mona withdraws it, and then it is gone for anyone.
  EXPECT_EQ(send("DELETE", s.base + "/push/token", token, karim).status, 403);
  EXPECT_EQ(send("DELETE", s.base + "/push/token", token, mona).status, 204);
  EXPECT_EQ(send("DELETE", s.base + "/push/token", token, karim).status, 204);

  // Two devices, each with its credential: a snapshot for a device's own only.
  const auto snapshot = [&](const std::string& device, const std::optional<std::string>& with) {
    http::HeaderList h{{"X-Velto-Device", device}};
    if (with) h.emplace_back("X-Velto-Device-Token", *with);
    return s.get(h, "/devices/me/authz-snapshot").status;
  };
  EXPECT_EQ(snapshot("device-a", credential["device-a"]), 200);
  EXPECT_EQ(snapshot("device-b", credential["device-b"]), 200);
  EXPECT_EQ(snapshot("device-a", credential["device-b"]), 401) << "another device's credential";
  EXPECT_EQ(snapshot("device-b", credential["device-a"]), 401) << "another device's credential";
  EXPECT_EQ(snapshot("device-a", std::nullopt), 401);
  EXPECT_EQ(snapshot("device-a", std::string("devtok-never-given")), 401);

  // The event stream: no token, or one the service never gave, is refused before it opens.
  EXPECT_EQ(s.get(none, "/realtime/stream?branch_id=" + s.branch + "&topics=orders").status, 401);
  EXPECT_EQ(s.get(stranger, "/realtime/stream?branch_id=" + s.branch + "&topics=orders").status, 401);

  // Sales the service does not take: on a till it does not hold, below zero. Nothing is recorded;
  // the same sale on the till it holds is taken.
  const std::int64_t applied = s.running.cloud->applied_commands();
  const auto sale = [&](const std::string& till, std::int64_t total) {
    return s.replay(mona, R"({"op":")" + std::string(store::op::create_order) + R"(","idempotency_key":")" +
                              Uuid::v4().to_string() + R"(","request":{"branch_id":")" + s.branch +
                              R"(","device_code":"T-1","items":[{"menu_item_id":")" + kEspresso +
                              R"(","quantity":1,"unit_price":4500}],"payment_method":"cash","subtotal":4500,)"
                              R"("tax_amount":0,"till_id":")" + till + R"(","total_amount":)" + std::to_string(total) + "}}");
  };
  const http::Response unknown_till = sale(Uuid::v4().to_string(), 4500);
  EXPECT_EQ(unknown_till.status, 404) << unknown_till.body;
  EXPECT_NE(unknown_till.body.find("no till"), std::string::npos) << unknown_till.body;
  const http::Response below_zero = sale(s.till, -100);
  EXPECT_EQ(below_zero.status, 422) << below_zero.body;
  EXPECT_EQ(s.running.cloud->applied_commands(), applied) << "a refused sale left something recorded";
  EXPECT_EQ(sale(s.till, 4500).status, 200);
  EXPECT_EQ(s.running.cloud->applied_commands(), applied + 1);

  // A record not found, in its own words; a path no route has, in the route's, and its log line
  // says so.
  const struct {
    std::string path;
    std::string words;
  } missing[] = {
      {"/delivery-orders/not-an-id", "no delivery order not-an-id"},
      {"/delivery-orders/" + unknown, "no delivery order " + unknown},
      {"/branches/" + unknown, "no such branch"},
      {"/tills/branches/" + unknown + "/current", "no such branch"},
      {"/tills/" + unknown + "/report", "no till " + unknown},
  };
  for (const auto& m : missing) {
    const http::Response r = s.get(mona, m.path);
    EXPECT_EQ(r.status, 404) << m.path;
    EXPECT_NE(r.body.find(m.words), std::string::npos) << m.path << ": " << r.body;
    EXPECT_EQ(r.body.find("no route"), std::string::npos) << m.path << ": " << r.body;
  }
  // A channel's intake switched: a field missing is a 422 as a wrong one is; another branch a 404.
  const auto intake = [&](const std::string& fields) { return send("POST", s.base + "/delivery/accepting", fields, karim); };
  const struct {
    const char* what;
    std::string body;
    int status;
  } switches[] = {
      {"nothing named", "{}", 422},
      {"no channel", R"({"branch_id":")" + s.branch + R"(","mode":"closed"})", 422},
      {"no mode", R"({"branch_id":")" + s.branch + R"(","channel":"pickup"})", 422},
      {"an unknown mode", R"({"branch_id":")" + s.branch + R"(","channel":"pickup","mode":"sometimes"})", 422},
      {"another branch", R"({"branch_id":")" + unknown + R"(","channel":"pickup","mode":"closed"})", 404},
      {"the branch's pickup closed", R"({"branch_id":")" + s.branch + R"(","channel":"pickup","mode":"closed"})", 200},
  };
  for (const auto& c : switches) {
    const http::Response r = intake(c.body);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    if (c.status == 422) {
      EXPECT_NE(r.body.find("\"code\":\"VALIDATION\""), std::string::npos) << c.what << ": " << r.body;
    }
  }

  const http::Response no_route = s.get(mona, "/tills/" + s.till + "/no-such-part");
  EXPECT_EQ(no_route.status, 404);
  EXPECT_NE(no_route.body.find("no route"), std::string::npos) << no_route.body;
  const std::vector<std::string> log = s.running.log();
  int route_lines = 0;
  for (const std::string& line : log) {
    if (line.find(" 404 ") == std::string::npos) continue;
    const bool routeless = line.ends_with(" (no route)");
    EXPECT_EQ(routeless, line.starts_with("GET /tills/" + s.till + "/no-such-part ")) << line;
    route_lines += routeless ? 1 : 0;
  }
  EXPECT_EQ(route_lines, 1);
}

// Each replayed command is decided by its caller's rights and the manager's approval that travels
// with it, as the terminal decides the act before it queues it; a refusal is a 403 in the
// terminal's own words and leaves the service's records as they were (read before and after).
// Mona refunds up to 50.00 alone and voids her own sales; the kitchen's account has no till
// rights; a waiter opens no till; a till opens for whoever opens it, whoever the body names.
TEST(DevCloudRights, EachReplayedCommandIsDecidedByItsCallersRightsAndTheApprovalWithIt) {
  Standing s;
  const http::HeaderList mona = bearer_of(s.base, "1234");
  const http::HeaderList karim = bearer_of(s.base, "5678");
  const http::HeaderList youssef = bearer_of(s.base, "2468");
  const http::HeaderList kitchen = bearer_of(s.base, "1357");
  std::string manager_id, teller_id;
  const json::Value staff = seed_value("staff.json");
  for (const json::Value& p : *staff.as_array()) {
    if (text_of(p, "role") == "branch_manager") manager_id = text_of(p, "id");
    if (text_of(p, "role") == "teller") teller_id = text_of(p, "id");
  }
  const http::Response enrolled =
      send("POST", s.base + "/auth/activate-device",
           R"({"app_version":null,"code":"12345678","device_code":"T-A","device_id":"device-a","platform":"windows"})");
  ASSERT_EQ(enrolled.status, 200) << enrolled.body;
  const std::string credential = text_of(json::from_json<json::Value>(enrolled.body).value(), "device_token");
  // `who` sent from the enrolled terminal, its credential beside the approval; or without it.
  const auto at_terminal = [&](http::HeaderList who) {
    who.emplace_back("X-Velto-Device", "device-a");
    who.emplace_back("X-Velto-Device-Token", credential);
    return who;
  };
  const auto approval = [](const std::string& approver, const std::string& capability, std::int64_t amount) {
    return R"(,"approval":{"amount_minor":)" + std::to_string(amount) + R"(,"approver_id":")" + approver +
           R"(","capability":")" + capability + R"(","id":")" + Uuid::v4().to_string() +
           R"(","percent_bps":null,"value_minor":null})";
  };
  const auto refund_of = [&](const std::string& order, std::int64_t amount, const std::string& with) {
    return R"({"op":")" + std::string(store::op::refund_order) + R"(","request":{"amount":)" + std::to_string(amount) +
           R"(,"client_ref":")" + Uuid::v4().to_string() + R"(","method":"cash","order_id":")" + order +
           R"(","reason":"customer_request","till_id":")" + s.till + R"("})" + with + "}";
  };
  const auto void_of = [&](const std::string& order) {
    return R"({"op":")" + std::string(store::op::void_order) + R"(","order_id":")" + order +
           R"(","request":{"reason":"mistake"}})";
  };
  const auto movement = [&](std::int64_t amount) {
    return R"({"op":")" + std::string(store::op::cash_movement) + R"(","till_id":")" + s.till +
           R"(","request":{"amount":)" + std::to_string(amount) + R"(,"client_ref":")" + Uuid::v4().to_string() +
           R"(","kind":"pay_out","note":"float"}})";
  };
  const std::string new_till = Uuid::v4().to_string();
  const auto open_till = [&](const std::string& named_teller) {
    return R"({"op":")" + std::string(store::op::open_till) + R"(","teller_id":")" + named_teller + R"(","request":{"id":")" +
           new_till + R"(","opening_cash":10000}})";
  };
  const std::string close = R"({"op":")" + std::string(store::op::close_till) + R"(","till_id":")" + s.till +
                            R"(","request":{"closing_cash_declared":50000}})";
  const std::string monas = s.sale(mona, Uuid::v4().to_string(), 9000, {{"cash", 9000}}, 0);
  const std::string karims = s.sale(karim, Uuid::v4().to_string(), 4500, {{"cash", 4500}}, 0);
  const std::string kitchens_sale =
      R"({"op":")" + std::string(store::op::create_order) + R"(","idempotency_key":")" + Uuid::v4().to_string() +
      R"(","request":{"branch_id":")" + s.branch + R"(","items":[{"menu_item_id":")" + kEspresso +
      R"(","quantity":1,"unit_price":4500}],"payment_method":"cash","subtotal":4500,"tax_amount":0,"till_id":")" + s.till +
      R"(","total_amount":4500}})";

  // What the service holds of the acts tried: the sales' states, Mona's sale's refunds, the till's
  // cash movements and state, the tills, the sales and every applied command.
  const auto held = [&] {
    std::string out;
    for (const std::string& sale : {monas, karims}) out += text_of(s.get_value(karim, "/orders/" + sale), "status") + " ";
    out += json::to_string(s.get_value(karim, "/refunds/order/" + monas)) + " ";
    const api::TillReportResponse r = s.report(karim);
    out += std::to_string(r.cash_movements.size()) + " " + std::string(json::enum_word(r.till.status)) + " ";
    out += json::to_string(s.get_value(karim, "/tills/branches/" + s.branch)) + " ";
    out += std::to_string(json::to_string(s.get_value(karim, "/orders?branch_id=" + s.branch)).size()) + " ";
    return out + std::to_string(s.running.cloud->applied_commands());
  };
  const struct {
    const char* what;
    http::HeaderList who;
    std::string command;
    const char* words;
  } refused[] = {
      {"Mona's refund of 90.00 alone", mona, refund_of(monas, 9000, ""), "This is over your limit — a manager must approve."},
      {"the same with a hand-written approval naming Karim", mona, refund_of(monas, 9000, approval(manager_id, "refunds.create", 9000)),
       "This is over your limit — a manager must approve."},
      {"the same with Karim's approval of 50.00", at_terminal(mona), refund_of(monas, 9000, approval(manager_id, "refunds.create", 5000)),
       "This is over your limit — a manager must approve."},
      {"the same with Karim's approval of a void", at_terminal(mona), refund_of(monas, 9000, approval(manager_id, "orders.void", 9000)),
       "This is over your limit — a manager must approve."},
      {"the same approved by herself", at_terminal(mona), refund_of(monas, 9000, approval(teller_id, "refunds.create", 9000)),
       "You can't approve your own request."},
      {"Mona's void of Karim's sale", mona, void_of(karims), "This isn't your sale — a manager must approve."},
      {"the kitchen's sale", kitchen, kitchens_sale, "This needs a manager's approval."},
      {"the kitchen's refund with Karim's approval", at_terminal(kitchen), refund_of(monas, 1000, approval(manager_id, "refunds.create", 1000)),
       "This needs a manager's approval."},
      {"the kitchen's pay-out of 1000.00 from Mona's till", kitchen, movement(-100000), "This needs a manager's approval."},
      {"the kitchen's close of Mona's till", kitchen, close, "This needs a manager's approval."},
      {"the waiter's pay-out", youssef, movement(-100000), "This needs a manager's approval."},
      {"the waiter's till opened in Mona's name", youssef, open_till(teller_id), "This needs a manager's approval."},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    const std::string before = held();
    const http::Response r = s.replay(c.who, c.command);
    EXPECT_EQ(r.status, 403) << r.body;
    auto body = json::from_json<json::Value>(r.body);
    ASSERT_TRUE(body.has_value()) << r.body;
    EXPECT_EQ(text_of(*body, "code"), "FORBIDDEN");
    EXPECT_EQ(text_of(*body, "error"), c.words);
    EXPECT_EQ(held(), before) << "a refused command left something recorded";
  }

  // What they may do, each applied: Mona's refund of 90.00 with Karim's approval from the terminal
  // and of 40.00 alone... of a second sale; her void of her own fresh sale; Karim's void of his.
  const std::string second = s.sale(mona, Uuid::v4().to_string(), 4000, {{"cash", 4000}}, 0);
  const struct {
    const char* what;
    http::HeaderList who;
    std::string command;
  } applied[] = {
      {"Mona's refund of 90.00 approved by Karim at the terminal", at_terminal(mona),
       refund_of(monas, 9000, approval(manager_id, "refunds.create", 9000))},
      {"Mona's refund of 40.00 alone", mona, refund_of(second, 4000, "")},
      {"Karim's void of his own sale", karim, void_of(karims)},
  };
  for (const auto& c : applied) {
    SCOPED_TRACE(c.what);
    const std::int64_t before = s.running.cloud->applied_commands();
    const http::Response r = s.replay(c.who, c.command);
    EXPECT_EQ(r.status, 200) << r.body;
    EXPECT_EQ(s.running.cloud->applied_commands(), before + 1);
  }
  EXPECT_EQ(text_of(s.get_value(karim, "/orders/" + monas), "status"), "refunded");
  EXPECT_EQ(text_of(s.get_value(karim, "/orders/" + second), "status"), "refunded");
  EXPECT_EQ(text_of(s.get_value(karim, "/orders/" + karims), "status"), "voided");
  const std::string fresh = s.sale(mona, Uuid::v4().to_string(), 4500, {{"cash", 4500}}, 0);
  EXPECT_EQ(s.replay(mona, void_of(fresh)).status, 200);
  EXPECT_EQ(text_of(s.get_value(karim, "/orders/" + fresh), "status"), "voided");

  // A till opened by Mona in Karim's name is hers: its teller comes from her session.
  ASSERT_EQ(s.replay(mona, open_till(manager_id)).status, 200);
  const json::Value tills = s.get_value(karim, "/tills/branches/" + s.branch + "?status=open");
  std::vector<std::pair<std::string, std::string>> open;
  for (const json::Value& t : *tills.find("data")->as_array()) open.emplace_back(text_of(t, "id"), text_of(t, "teller_id"));
  EXPECT_EQ(open, (std::vector<std::pair<std::string, std::string>>{{new_till, teller_id}, {s.till, teller_id}}));
}

// A till left open is closed for its teller by one who holds the right, once: a teller is
// refused, a reason is required, the closed till answers as the service's record of it.
TEST(DevCloudTills, AManagerForceClosesATillOnceAndATellerMayNot) {
  Standing s;
  const http::HeaderList mona = bearer_of(s.base, "1234");
  const http::HeaderList karim = bearer_of(s.base, "5678");
  const std::string path = s.base + "/tills/" + s.till + "/force-close";
  const std::string why = R"({"reason":"left open overnight"})";
  struct Case {
    const char* what;
    http::HeaderList who;
    std::string url;
    std::string body;
    int status;
  } cases[] = {
      {"a teller", mona, path, why, 403},
      {"no reason", karim, path, R"({"reason":"  "})", 422},
      {"an unknown till", karim, s.base + "/tills/" + Uuid::v4().to_string() + "/force-close", why, 404},
      {"the manager", karim, path, why, 200},
      {"again", karim, path, why, 409},
  };
  for (const Case& c : cases) {
    const http::Response r = send("POST", c.url, c.body, c.who);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
    if (c.status != 200) continue;
    auto till = json::from_json<api::Till>(r.body);
    ASSERT_TRUE(till.has_value()) << r.body;
    EXPECT_EQ(till->status, api::TillStatus::force_closed);
    EXPECT_EQ(till->force_close_reason, json::Maybe<std::string>(std::string("left open overnight")));
    EXPECT_EQ(till->closing_cash_system, json::Maybe<std::int32_t>(50000));
  }
  EXPECT_EQ(s.report(mona).till.status, api::TillStatus::force_closed);
}

// The seed's party waiting for any terrace table is seated at the one a waiter picks (not at an
// indoor one) with its 3 guests, and a feed page since then names it fulfilled; the seed's booking is due today at
// T6, which carries its hint, and seated there with its party; a no-show of a seated booking is
// refused.
TEST(DevCloudFloor, TheWaitingPartyAndTheBookingAreSeatedWhereTheyAsked) {
  Standing s;
  const http::HeaderList youssef = bearer_of(s.base, "2468");
  const json::Value page = s.get_value(youssef, "/floor/transfers?branch_id=" + s.branch);
  const json::Array& waiting = *page.find("transfers")->as_array();
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(text_of(waiting[0], "status"), "waiting");
  const std::string since = text_of(page, "server_time");
  const auto fulfil = [&](const std::string& table) {
    return s.replay(youssef, R"({"op":")" + std::string(store::op::fulfill_table_transfer) + R"(","idempotency_key":")" +
                                 Uuid::v4().to_string() + R"(","transfer_id":")" + kWaiting + R"(","request":{"table_id":")" + table +
                                 "\"}}");
  };
  EXPECT_EQ(fulfil(kT1).status, 409) << "T1 is indoors";
  ASSERT_EQ(fulfil(kT5).status, 200);
  EXPECT_EQ(fulfil(kT5).status, 409) << "no longer waiting";
  const json::Value later = s.get_value(youssef, "/floor/transfers?branch_id=" + s.branch + "&since=" + since);
  ASSERT_EQ(later.find("transfers")->as_array()->size(), 1u);
  EXPECT_EQ(text_of((*later.find("transfers")->as_array())[0], "status"), "fulfilled");
  auto floor = tables::decode_floor_tables(s.get(youssef, "/floor/tables").body);
  ASSERT_TRUE(floor.has_value());
  const auto table = [&](const std::string& id) { return *tables::find_table(*floor, id); };
  EXPECT_EQ(table(kT5).status, "seated");
  EXPECT_EQ(table(kT5).party_size, std::optional<std::int32_t>(3)) << "the Farouks are 3";

  // The booking: today in the branch's zone, T6 carrying its hint.
  const json::Value snapshot = json::from_json<json::Value>(send("POST", s.base + "/sync/pull", "{}", youssef).body).value();
  const json::Array& bookings = *snapshot.find("data")->find("booking")->as_array();
  ASSERT_EQ(bookings.size(), 1u);
  auto booking = json::from_value<api::BookingView>(bookings[0]);
  ASSERT_TRUE(booking.has_value());
  EXPECT_EQ(booking->status, "confirmed");
  auto zone = TimeZone::locate("Africa/Cairo");
  ASSERT_TRUE(zone.has_value());
  const LocalDateTime starts = zone->local_of(booking->starts_at);
  const LocalDateTime today = zone->local_of(DateTime::from_unix_millis(
      std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch()).count()));
  EXPECT_EQ(std::tie(starts.year, starts.month, starts.day), std::tie(today.year, today.month, today.day));
  EXPECT_EQ(starts.hour, 19u);
  EXPECT_EQ(starts.minute, 30u);
  ASSERT_TRUE(table(kT6).next_booking.has_value());
  EXPECT_EQ(table(kT6).next_booking->booking_id, kBooking);
  const auto booking_op = [&](std::string_view op) {
    return s.replay(youssef, R"({"op":")" + std::string(op) + R"(","booking_id":")" + kBooking + R"(","idempotency_key":")" +
                                 Uuid::v4().to_string() + R"(","request":{}})");
  };
  ASSERT_EQ(booking_op(store::op::seat_booking).status, 200);
  EXPECT_EQ(booking_op(store::op::no_show_booking).status, 409);
  floor = tables::decode_floor_tables(s.get(youssef, "/floor/tables").body);
  ASSERT_TRUE(floor.has_value());
  EXPECT_EQ(table(kT6).status, "seated");
  EXPECT_EQ(table(kT6).party_size, std::optional<std::int32_t>(4));
  EXPECT_FALSE(table(kT6).next_booking.has_value());
}

// The floor and the review as the terminal reads them: after the full pull its arrivals hold the
// seed's booking and its waitlist the waiting party; the review flag reaches the manager's list
// and Karim, signed in, clears it with his PIN. A teller's sign-in cannot clear it (the service
// takes the signer's own right): the flag stays, with the service's reason.
TEST_F(DevCloudCore, TheTerminalShowsTheArrivalTheWaitingPartyAndTheFlagKarimClears) {
  clock.set_wall(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  enrol();
  ASSERT_TRUE(sign_in(*core, pin("5678", branch)).has_value());
  ASSERT_TRUE(pull_sync_with_status(*core, true, true).has_value());
  auto arrivals = feeds::read_booking_arrivals(core->store(), core->session());
  ASSERT_TRUE(arrivals.has_value()) << arrivals.error().display();
  ASSERT_EQ(arrivals->size(), 1u);
  EXPECT_EQ((*arrivals)[0].guest_name, "Salma Nasser");
  EXPECT_EQ((*arrivals)[0].party_size, 4);
  EXPECT_EQ((*arrivals)[0].table_labels, std::vector<std::string>{"T6"});
  auto queue = list_transfer_queue(*core);
  ASSERT_TRUE(queue.has_value()) << queue.error().display();
  ASSERT_EQ(queue->size(), 1u);
  EXPECT_EQ((*queue)[0].occupant_label, std::optional<std::string>("The Farouks, 3 guests"));
  EXPECT_EQ((*queue)[0].target_section_name, std::optional<std::string>("Terrace"));

  const std::string base = running.cloud->base_url();
  // A teller's terminal listening to the branch's tills hears the clearing, not the refusal.
  velto::testing::StreamSocket tills(running.cloud->port(), "/realtime/stream?branch_id=" + branch + "&topics=tills",
                                     "Authorization: Bearer " + core->net().token().value_or("") + "\r\n");
  ASSERT_TRUE(tills.read_until("\r\n\r\n"));
  const http::Response by_teller = send("POST", base + "/authz/flags/bulk-review", R"({"flag_ids":[1,7],"note":"Mona"})",
                                        bearer_of(base, "1234"));
  ASSERT_EQ(by_teller.status, 200);
  const json::Value left = json::from_json<json::Value>(by_teller.body).value();
  EXPECT_TRUE(left.find("resolved")->as_array()->empty());
  ASSERT_EQ(left.find("pending")->as_array()->size(), 2u) << by_teller.body;
  EXPECT_EQ(text_of((*left.find("pending")->as_array())[1], "reason"), "no such flag");

  auto kept = refresh_review_flags(*core);
  ASSERT_TRUE(kept.has_value()) << kept.error().display();
  EXPECT_EQ(*kept, 1u);
  EXPECT_EQ(pending_manager_actions(*core).count, 1u);
  auto by_karim = authorize_manager_actions(*core, "5678", {});
  ASSERT_TRUE(by_karim.has_value()) << by_karim.error().display();
  EXPECT_EQ(by_karim->cleared, std::vector<std::string>{"flag:1"}) << (by_karim->left.empty() ? std::string() : by_karim->left[0].why);
  EXPECT_EQ(pending_manager_actions(*core).count, 0u);
  EXPECT_EQ(send("GET", base + "/authz/flags", {}, bearer_of(base, "5678")).body, "[]");
  ASSERT_TRUE(tills.read_until("event: till.flags_reviewed"));
  ASSERT_TRUE(tills.read_until("]}"));
  const std::string heard = tills.received.substr(tills.received.find("event: "));
  EXPECT_EQ(heard.find("event: till.flags_reviewed"), 0u) << "the teller's refusal announced nothing: " << heard;
  EXPECT_NE(heard.find("\"flag_ids\":[1]"), std::string::npos) << heard;
}

// A manager's approval of the review is honoured only beside the credential of a terminal the service
// enrolled: written by hand, from no terminal, it is refused and the flag stays; the same approval
// with this terminal's credential clears it.
TEST_F(DevCloudCore, AReviewsApprovalIsHonouredOnlyFromAnEnrolledTerminal) {
  clock.set_wall(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  enrol();
  ASSERT_TRUE(sign_in(*core, pin("1234", branch)).has_value());
  const std::string base = running.cloud->base_url();
  const std::string karim = text_of((*seed_value("staff.json").as_array())[1], "id");
  const std::string approved = R"({"flag_ids":[1],"note":"x","approval":{"id":"9b2c1f3e-1111-4222-8333-444455556666",)"
                               R"("approver_id":")" + karim + R"(","action":"approvals.review","expires_at":"2099-01-01T00:00:00Z"}})";
  const http::Response refused = send("POST", base + "/authz/flags/bulk-review", approved, bearer_of(base, "1234"));
  EXPECT_EQ(refused.status, 403) << refused.body;
  EXPECT_NE(send("GET", base + "/authz/flags", {}, bearer_of(base, "5678")).body, "[]") << "the flag stays";

  const std::optional<std::string> credential = session::device_credential(core->store());
  ASSERT_TRUE(credential);
  http::HeaderList from_terminal = bearer_of(base, "1234");
  from_terminal.emplace_back("X-Velto-Device", core->lan_device_id());
  from_terminal.emplace_back("X-Velto-Device-Token", *credential);
  const http::Response cleared = send("POST", base + "/authz/flags/bulk-review", approved, from_terminal);
  ASSERT_EQ(cleared.status, 200) << cleared.body;
  EXPECT_EQ(json::from_json<json::Value>(cleared.body).value().find("resolved")->as_array()->size(), 1u) << cleared.body;
  EXPECT_EQ(send("GET", base + "/authz/flags", {}, bearer_of(base, "5678")).body, "[]");
}

// The smaller calls: a push token kept and dropped, the kitchen's routing set by a manager only,
// the asset archive the terminal unpacks (every hash missing: the stand-in holds no asset files).
TEST_F(DevCloudCore, PushTokensTheKitchensRoutingAndTheAssetArchiveAnswerAsTheTerminalReadsThem) {
  const std::string base = running.cloud->base_url();
  const http::HeaderList mona = bearer_of(base, "1234");
  const http::HeaderList karim = bearer_of(base, "5678");
  const std::string token = R"({"app":"pos","locale":"en","platform":"linux","token":"tok-1"})";
  struct Case {
    const char* what;
    std::string method, path, body;
    const http::HeaderList* who;
    int status;
  } cases[] = {
      {"a push token kept", "PUT", "/push/token", token, &mona, 204},
      {"a push token that does not read", "PUT", "/push/token", R"({"app":"pos"})", &mona, 422},
      {"a push token dropped", "DELETE", "/push/token", R"({"app":"pos","token":"tok-1"})", &mona, 204},
      {"the routing by a teller", "PUT", "/kitchen/routing-mode", R"({"branch_id":")" + branch + R"(","mode":"kds"})", &mona, 403},
      {"a routing word it does not know", "PUT", "/kitchen/routing-mode", R"({"branch_id":")" + branch + R"(","mode":"x"})", &karim, 422},
      {"the routing by the manager", "PUT", "/kitchen/routing-mode", R"({"branch_id":")" + branch + R"(","mode":"kds"})", &karim, 200},
  };
  for (const Case& c : cases) {
    const http::Response r = send(c.method, base + c.path, c.body, *c.who);
    EXPECT_EQ(r.status, c.status) << c.what << ": " << r.body;
  }
  EXPECT_EQ(send("GET", base + "/kitchen/routing-mode", {}, mona).body, R"({"effective":"kds","mode":"kds"})");

  const std::string hash(64, 'a');
  const http::Response archive = send("POST", base + "/sync/assets", R"({"branch_id":")" + branch + R"(","hashes":[")" + hash + "\"]}", mona);
  ASSERT_EQ(archive.status, 200);
  testing::TempDir assets;
  auto unpacked = assets::unpack_asset_bundle_bytes(core->store(), assets.path(), archive.body);
  ASSERT_TRUE(unpacked.has_value()) << unpacked.error().display();
  EXPECT_EQ(unpacked->missing, std::vector<std::string>{hash});
}


// Every replayed command is read whole before it is weighed or stored, and a known key answers only
// its own act: a row for each kind of command (sales, voids, refunds, tills, bills, tables, the
// waitlist, bookings, the programme, customers, waste, staff drinks, and the routes that take a
// command's body) and each shape the service refuses (a member of the wrong type or missing, a
// figure below zero, a record it does not hold, more than is left, another caller or body under a
// known key, a void's stated time outside what the service knows), each refused in the service's
// words with its store as it was; and what it takes, stored as read. After each, the terminal
// signed in beside it pulls and holds every sale's money as the service does.
TEST_F(DevCloudCore, AReplayedCommandIsReadWholeBeforeItIsWeighedAndAKnownKeyAnswersOnlyItsOwnAct) {
  clock.set_wall(std::chrono::duration_cast<std::chrono::nanoseconds>(std::chrono::system_clock::now().time_since_epoch()).count());
  enrol();
  ASSERT_TRUE(sign_in(*core, pin("1234", branch)).has_value());
  const std::string base = running.cloud->base_url();
  const std::string till = text_of(seed_value("till.json"), "id");
  const json::Value staff = seed_value("staff.json");
  const std::string mona_id = text_of((*staff.as_array())[0], "id");
  const http::HeaderList mona = bearer_of(base, "1234");
  const http::HeaderList karim = bearer_of(base, "5678");
  const http::HeaderList youssef = bearer_of(base, "2468");
  const auto replay = [&](const http::HeaderList& who, const std::string& body) { return send("POST", base + "/sync/replay", body, who); };
  const auto op = [](std::string_view name) { return R"({"op":")" + std::string(name) + "\""; };
  const std::string now = DateTime::from_unix_millis(std::chrono::duration_cast<std::chrono::milliseconds>(
                                                         std::chrono::system_clock::now().time_since_epoch())
                                                         .count() / 1000 * 1000)
                              .to_rfc3339();
  const auto minutes_from_now = [&](int minutes) {
    return DateTime::from_unix_millis(DateTime::parse_rfc3339(now)->unix_millis() + std::int64_t{minutes} * 60000).to_rfc3339();
  };
  // A sale of one espresso at `total`, rung up `at`, as a terminal replays it (`more` its further
  // members, each followed by a comma).
  const auto sale_body = [&](const std::string& key, std::int64_t total, const std::string& at, const std::string& teller,
                             const std::string& more = {}) {
    return op(store::op::create_order) + R"(,"teller_id":")" + teller + R"(","device_id":"terminal-m","request":{"branch_id":")" +
           branch + R"(","created_at":")" + at + R"(","idempotency_key":")" + key + R"(","items":[{"menu_item_id":")" +
           "d684ee2a-c550-5d76-8476-18f9409ef91d" + R"(","quantity":1,"unit_price":)" + std::to_string(total) + "}]," + more +
           R"("payment_method":"cash","subtotal":)" + std::to_string(total) + R"(,"tax_amount":0,"till_id":")" + till +
           R"(","total_amount":)" + std::to_string(total) + "}}";
  };
  const auto sell = [&](const http::HeaderList& who, const std::string& key, std::int64_t total, const std::string& at,
                        const std::string& teller) {
    const http::Response r = replay(who, sale_body(key, total, at, teller));
    EXPECT_EQ(r.status, 200) << r.body;
    return text_of(json::from_json<json::Value>(r.body).value_or(json::Value{json::Object{}}), "id");
  };
  const std::string k = Uuid::v4().to_string();
  const std::string monas = sell(mona, k, 9000, now, mona_id);                      // 90.00, now
  const std::string small = sell(mona, Uuid::v4().to_string(), 3000, now, mona_id);  // 30.00, now
  const std::string karims = sell(karim, Uuid::v4().to_string(), 4500, now, text_of((*staff.as_array())[1], "id"));
  const std::string old = sell(mona, Uuid::v4().to_string(), 2000, minutes_from_now(-120), mona_id);
  const std::string before_sale = sell(mona, Uuid::v4().to_string(), 1500, minutes_from_now(-60), mona_id);
  const std::string away = sell(mona, Uuid::v4().to_string(), 1800, minutes_from_now(-40), mona_id);
  const std::string fresh = sell(mona, Uuid::v4().to_string(), 1000, now, mona_id);
  const std::string kept = sell(mona, Uuid::v4().to_string(), 2500, now, mona_id);
  const std::string line_of_kept =
      text_of((*json::from_json<json::Value>(send("GET", base + "/orders/" + kept, {}, karim).body).value().find("items")->as_array())[0], "id");

  // The day as the service knows it: the old sale reached it two hours ago, another 40 minutes
  // ago, and Mona's terminal was in touch an hour ago; then her void of the first stating a minute
  // after it, and of the second stating five minutes after it (her terminal away since).
  {
    auto state = sqlite::Connection::open(running.dir.file("devcloud.db"), sqlite::OpenMode::read_write);
    ASSERT_TRUE(state.has_value());
    for (const auto& [sale, at] : {std::pair{old, minutes_from_now(-120)}, std::pair{away, minutes_from_now(-40)}}) {
      ASSERT_TRUE(state->execute("UPDATE feed_times SET at = ? WHERE seq IN (SELECT seq FROM feed WHERE type = 'order' AND id = ?)",
                                 at, sale)
                      .has_value());
    }
    ASSERT_TRUE(state->execute("INSERT INTO contacts (user_id, device, minute) VALUES (?, 'terminal-m', ?)", mona_id,
                               DateTime::parse_rfc3339(minutes_from_now(-60))->unix_millis() / 60000)
                    .has_value());
  }
  http::HeaderList mona_at_terminal = mona;
  mona_at_terminal.emplace_back("X-Velto-Device", "terminal-m");

  const auto refund = [&](const std::string& order, const std::string& amount, const std::string& more = {}) {
    return op(store::op::refund_order) + R"(,"teller_id":")" + mona_id + R"(","request":{)" +
           (amount.empty() ? std::string() : R"("amount":)" + amount + ",") + R"("client_ref":")" + Uuid::v4().to_string() +
           R"(",)" + more + R"("method":"cash","order_id":")" + order + R"(","reason":"customer_request","till_id":")" + till + "\"}}";
  };
  const auto movement = [&](const std::string& till_member, const std::string& amount) {
    return op(store::op::cash_movement) + till_member + R"(,"request":{"amount":)" + amount + R"(,"client_ref":")" +
           Uuid::v4().to_string() + R"(","kind":"pay_out","note":"float"}})";
  };
  const auto void_of = [&](const std::string& order, const std::string& more = {}) {
    return op(store::op::void_order) + R"(,"order_id":")" + order + R"(","teller_id":")" + mona_id +
           R"(","request":{"reason":"mistake")" + more + "}}";
  };
  const std::string unknown = "7b0c2f3e-0000-4000-8000-00000000dead";

  // A command of Mona's: its members beside the request (each led by a comma), and its request
  // when it has one.
  const auto command = [&](std::string_view name, const std::string& members, const std::string& request = {}) {
    return op(name) + R"(,"teller_id":")" + mona_id + "\"" + members + (request.empty() ? std::string() : R"(,"request":)" + request) +
           "}";
  };
  // The floor and the programme as the branch stands: Mona's bill of two espressos at T5 (its line
  // the kitchen's line too), and Laila with 120 points.
  const std::string laila = text_of((*seed_value("loyalty_members.json").as_array())[0], "id");
  const http::Response fired =
      replay(mona, command(store::op::fire_open_ticket, "",
                           R"({"branch_id":")" + branch + R"(","guest_count":2,"idempotency_key":")" + Uuid::v4().to_string() +
                               R"(","items":[{"menu_item_id":")" + kEspresso + R"(","quantity":2,"unit_price":4500}],"table_id":")" +
                               kT5 + R"("})"));
  ASSERT_EQ(fired.status, 200) << fired.body;
  const std::string bill = text_of(json::from_json<json::Value>(fired.body).value(), "id");
  const std::string bill_line = text_of(
      (*json::from_json<json::Value>(send("GET", base + "/open-tickets/" + bill, {}, mona).body).value().find("items")->as_array())[0],
      "id");
  const auto fire = [&](const std::string& more, const std::string& line = R"(,"quantity":1,"unit_price":4500)") {
    return command(store::op::fire_open_ticket, "",
                   R"({"branch_id":")" + branch + "\"" + more + R"(,"items":[{"menu_item_id":")" + kEspresso + "\"" + line + "}]}");
  };
  const auto settle = [&](const std::string& till_id, const std::string& more) {
    return command(store::op::settle_open_ticket, R"(,"ticket_id":")" + bill + "\"",
                   R"({"payment_method":"cash")" + more + R"(,"till_id":")" + till_id + R"(","total_amount":9000})");
  };
  const auto on_table = [&](std::string_view name, const std::string& request) {
    return command(name, R"(,"table_id":")" + kT1 + "\"", request);
  };
  const auto transfer = [&](const std::string& branch_id, const std::string& rest) {
    return command(store::op::create_table_transfer, "",
                   R"({"branch_id":")" + branch_id + R"(","id":")" + Uuid::v4().to_string() + R"(","occupant_id":")" +
                       Uuid::v4().to_string() + R"(","occupant_kind":"walk_in")" + rest + "}");
  };
  const auto customer = [&](const std::string& branch_id, const std::string& id, const std::string& rest) {
    return command(store::op::create_customer, "", R"({"branch_id":")" + branch_id + R"(","id":")" + id + "\"" + rest + "}");
  };
  const auto waste = [&](const std::string& till_id, const std::string& quantity) {
    return command(store::op::record_waste, "",
                   R"({"branch_id":")" + branch + R"(","device_id":"terminal-m","id":")" + Uuid::v4().to_string() +
                       R"(","note":null,"occurred_at":")" + now + R"(","quantity":)" + quantity +
                       R"(,"reason":"spilled","size_label":null,"subject_id":")" + kEspresso +
                       R"(","subject_kind":"menu_item","till_id":")" + till_id + R"(","unit":"each"})");
  };
  const std::string drink =
      command(store::op::record_staff_drink, "",
              R"({"allowance_at_record":2,"branch_id":")" + branch + R"(","device_id":"terminal-m","id":")" + Uuid::v4().to_string() +
                  R"(","item_name":"Espresso","menu_item_id":")" + kEspresso +
                  R"(","note":"","order_id":null,"overspent":false,"quantity":0,"recorded_at":")" + now +
                  R"(","size_label":null,"till_id":")" + till + R"(","used_before":0})");
  const std::string ready_online = "/delivery-orders/9d1c4a2e-5b6f-4c1d-8e2a-000000000003";
  const std::string preparing_online = "/delivery-orders/9d1c4a2e-5b6f-4c1d-8e2a-000000000002";

  // What the service holds: its feed, the commands it applied, its points ledger, the flags
  // cleared and the staff punched in.
  const auto held = [&] {
    auto state = sqlite::Connection::open(running.dir.file("devcloud.db"), sqlite::OpenMode::read_only);
    if (!state) return std::string("?");
    auto count = [&](const char* sql) { return std::to_string(state->query_one<std::int64_t>(sql).value_or(-1)); };
    return count("SELECT COALESCE(MAX(seq), 0) FROM feed") + " rows, " + count("SELECT COUNT(*) FROM applied") + " applied, " +
           count("SELECT COUNT(*) FROM loyalty_ledger") + " points, " +
           count("SELECT COUNT(*) FROM review_flags WHERE reviewed_at IS NOT NULL") + " reviewed, " +
           count("SELECT COUNT(*) FROM punches") + " punched in";
  };
  // Every sale's money as the service holds it, and as the terminal does once it pulled: its
  // status, its total and what was refunded of it; and the till's cash moved.
  const auto figure = [](const json::Value& v, std::string_view key) {
    const json::Value* f = v.find(key);
    return f != nullptr && f->as_i64() ? std::to_string(*f->as_i64()) : std::string("?");
  };
  const auto service_money = [&] {
    std::map<std::string, std::string> out;
    const http::Response listed = send("GET", base + "/orders?per_page=200", {}, karim);
    const json::Value list = json::from_json<json::Value>(listed.body).value_or(json::Value{json::Object{}});
    const json::Value* sales = list.find("data");
    if (sales == nullptr || sales->as_array() == nullptr) {
      out["sales"] = "unlisted: " + listed.body;
      return out;
    }
    for (const json::Value& o : *sales->as_array()) {
      const std::string id = text_of(o, "id");
      const json::Value back =
          json::from_json<json::Value>(send("GET", base + "/refunds/order/" + id, {}, karim).body).value_or(json::Value{json::Object{}});
      out[id] = text_of(o, "status") + " " + figure(o, "total_amount") + " back " + figure(back, "refunded_amount");
    }
    auto report = json::from_json<api::TillReportResponse>(send("GET", base + "/tills/" + till + "/report", {}, karim).body);
    out["till"] = report ? std::to_string(report->cash_movements_net) : "?";
    return out;
  };
  const auto terminal_money = [&] {
    std::map<std::string, std::string> out;
    auto locked = core->store().store_lock();
    auto sales = locked.conn().query_all<std::string, std::string, std::int64_t, std::int64_t>(
        "SELECT o.server_id, o.status, o.total_amount, COALESCE((SELECT SUM(r.amount) FROM ledger_refunds r WHERE r.order_id = "
        "o.server_id), 0) FROM ledger_orders o WHERE o.server_id IS NOT NULL");
    for (const auto& [id, status, total, back] : sales.value()) {
      out[id] = status + " " + std::to_string(total) + " back " + std::to_string(back);
    }
    auto cash = locked.conn().query_one<std::int64_t>("SELECT COALESCE(SUM(amount), 0) FROM ledger_cash WHERE till_id = ?", till);
    out["till"] = cash ? std::to_string(*cash) : "?";
    return out;
  };
  const auto agree = [&] {
    ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());
    EXPECT_EQ(terminal_money(), service_money()) << "the terminal and the service on every sale's money";
  };
  ASSERT_TRUE(pull_sync_with_status(*core, true, true).has_value());
  agree();

  const struct {
    const char* what;
    const http::HeaderList& who;
    std::string command;
    int status;
    const char* words;
    std::string path = "/sync/replay";  // a route's own body, sent there
  } refused[] = {
      {"a refund of the text \"9000\"", mona, refund(monas, "\"9000\""), 422, "refund: invalid type: string \"9000\", expected i32"},
      {"a refund of 9000.0", mona, refund(monas, "9000.0"), 422, nullptr},
      {"a refund of 9000.5", mona, refund(monas, "9000.5"), 422, nullptr},
      {"a refund of lines alone, a line's share 90.00", mona,
       refund(monas, "", R"("lines":[{"amount":9000,"order_item_id":")" + line_of_kept + R"(","quantity":1}],)"), 422,
       "refund: missing field `amount`"},
      {"a refund of -90.00", mona, refund(monas, "-9000"), 422, "refund: a refund gives back a positive amount"},
      {"a refund of a request that is a number", mona, op(store::op::refund_order) + R"(,"request":5})", 422, nullptr},
      {"a refund of 10.00 of a sale the service does not hold", mona, refund(unknown, "1000"), 404, "no order 7b0c2f3e-0000-4000-8000-00000000dead"},
      {"a refund of 40.00 of a 30.00 sale", mona, refund(small, "4000"), 422, "refund: only 30.00 of this sale can still be refunded"},
      {"a refund of a line another sale has", mona,
       refund(monas, "1000", R"("lines":[{"amount":1000,"order_item_id":")" + line_of_kept + R"(","quantity":1}],)"), 422,
       "refund: that item is not on this sale"},
      {"a pay-out from a till the service does not hold", mona, movement(R"(,"till_id":")" + unknown + "\"", "-1000"), 404,
       "no till 7b0c2f3e-0000-4000-8000-00000000dead"},
      {"a pay-out naming no till", mona, movement("", "-1000"), 422, "cash movement: missing field `till_id`"},
      {"a pay-out of the text \"-1000\"", mona, movement(R"(,"till_id":")" + till + "\"", "\"-1000\""), 422, nullptr},
      {"a close of a till the service does not hold", mona,
       op(store::op::close_till) + R"(,"till_id":")" + unknown + R"(","request":{"closing_cash_declared":50000}})", 404,
       "no till 7b0c2f3e-0000-4000-8000-00000000dead"},
      {"a close naming nothing", mona, op(store::op::close_till) + "}", 422, "close till: missing field `till_id`"},
      {"a close counted below zero", mona,
       op(store::op::close_till) + R"(,"till_id":")" + till + R"(","request":{"closing_cash_declared":-1}})", 422,
       "close till: a counted drawer can't hold less than nothing"},
      {"an opening of a request that is an empty list", mona, op(store::op::open_till) + R"(,"request":[]})", 422, nullptr},
      {"an opening float below zero", mona, op(store::op::open_till) + R"(,"request":{"opening_cash":-100}})", 422,
       "open till: an opening float can't be below zero"},
      {"Youssef's void of Karim's sale under the key of Mona's sale", youssef,
       op(store::op::void_order) + R"(,"idempotency_key":")" + k + R"(","order_id":")" + karims + R"(","request":{"reason":"mistake"}})",
       403, "This needs a manager's approval."},
      {"Karim's void of his sale under the key of Mona's sale", karim,
       op(store::op::void_order) + R"(,"idempotency_key":")" + k + R"(","order_id":")" + karims + R"(","request":{"reason":"mistake"}})",
       409, nullptr},
      {"Mona's sale again under its key with a total of 999.00", mona, sale_body(k, 99900, now, mona_id), 409,
       nullptr},
      {"Karim replaying Mona's sale under its key", karim, sale_body(k, 9000, now, mona_id), 409, nullptr},
      {"Mona's void of her two-hour-old sale stated a minute after it, her terminal in touch an hour ago", mona_at_terminal,
       void_of(old, R"(,"voided_at":")" + minutes_from_now(-119) + "\""), 403, "This is over your limit — a manager must approve."},
      // The bills.
      {"a bill opened with a line of no espressos", mona, fire("", R"(,"quantity":0,"unit_price":4500)"), 422,
       "open ticket: a line holds at least one unit"},
      {"a bill opened with a line priced -45.00", mona, fire("", R"(,"quantity":1,"unit_price":-4500)"), 422,
       "open ticket: a line's price can't be below zero"},
      {"a bill opened for -1 guests", mona, fire(R"(,"guest_count":-1)"), 422, "open ticket: a bill's guests can't be below zero"},
      {"a bill opened for a booking the service does not hold", mona, fire(R"(,"booking_id":")" + unknown + "\""), 404,
       "no booking 7b0c2f3e-0000-4000-8000-00000000dead"},
      {"a round of -1 espressos", mona,
       command(store::op::add_ticket_round, R"(,"ticket_id":")" + bill + "\"",
               R"({"items":[{"menu_item_id":")" + kEspresso + R"(","quantity":-1,"unit_price":4500}]})"),
       422, "round: a line holds at least one unit"},
      {"a settle on a till the service does not hold", mona, settle(unknown, ""), 404, "no till 7b0c2f3e-0000-4000-8000-00000000dead"},
      {"a settle of a bill charging -10.00", mona,
       command(store::op::settle_open_ticket, R"(,"ticket_id":")" + bill + "\"",
               R"({"payment_method":"cash","till_id":")" + till + R"(","total_amount":-1000})"),
       422, "settle: the total can't be below zero"},
      {"a settle with a tip of -5.00", mona, settle(till, R"(,"tip_amount":-500)"), 422, "settle: a tip can't be below zero"},
      {"a settle paid partly by a leg of -10.00", mona,
       settle(till, R"(,"payment_splits":[{"amount":-1000,"method":"cash"},{"amount":10000,"method":"cash"}])"), 422,
       "settle: a payment can't be below zero"},
      {"a settle redeeming one of Laila's rewards -1 times", mona,
       settle(till, R"(,"loyalty_customer_id":")" + laila + R"(","loyalty_redemptions":[{"ticket_line_id":")" + bill_line +
                        R"(","units":-1}])"),
       422, "settle: a reward can't be redeemed a negative number of times"},
      {"a bill's customer of the number 5", mona,
       command(store::op::set_ticket_customer, R"(,"customer_id":5,"ticket_id":")" + bill + "\""), 422, nullptr},
      {"a bill's customer left out", mona, command(store::op::set_ticket_customer, R"(,"ticket_id":")" + bill + "\""), 422,
       "ticket customer: missing field `customer_id`"},
      {"a kitchen line bumped by the number 5", mona, command(store::op::bump_kitchen_item, R"(,"item_id":5)"), 422,
       "bump: `item_id` names no record"},
      // The tables, the waitlist and the bookings.
      {"T1 seated for a party of -2", mona, on_table(store::op::hold_table, R"({"party_size":-2,"seated_at":")" + now + R"("})"), 422,
       "hold table: a party size can't be below zero"},
      {"T1 seated for a party of the text \"4\"", mona, on_table(store::op::hold_table, R"({"party_size":"4"})"), 422, nullptr},
      {"T1 seated at \"soon\"", mona, on_table(store::op::hold_table, R"({"seated_at":"soon"})"), 422,
       "hold table: `seated_at` is not an RFC 3339 time"},
      {"T1 released to be bussed \"yes\"", mona, on_table(store::op::release_table, R"({"bus":"yes"})"), 422, nullptr},
      {"T1 released without a request", mona, on_table(store::op::release_table, ""), 422, "release table: missing field `request`"},
      {"T1 cleared by a request that is a list", mona, on_table(store::op::clear_table, "[]"), 422, nullptr},
      {"T1 and T5 swapped at another branch", mona,
       command(store::op::swap_tables, "", R"({"branch_id":")" + unknown + R"(","table_a":")" + kT1 + R"(","table_b":")" + kT5 + R"("})"),
       404, "no such branch"},
      {"T1 and T5 swapped naming no branch", mona,
       command(store::op::swap_tables, "", R"({"table_a":")" + kT1 + R"(","table_b":")" + kT5 + R"("})"), 422,
       "swap tables: missing field `branch_id`"},
      {"a party waiting for a table the service does not hold", mona,
       transfer(branch, R"(,"note":null,"target_section_id":null,"target_table_id":")" + unknown + R"(")"), 404,
       "no table 7b0c2f3e-0000-4000-8000-00000000dead"},
      {"a party waiting for a section the service does not hold", mona,
       transfer(branch, R"(,"note":null,"target_section_id":")" + unknown + R"(","target_table_id":null)"), 404,
       "no floor section 7b0c2f3e-0000-4000-8000-00000000dead"},
      {"a party waiting with a note of the number 5", mona,
       transfer(branch, R"(,"note":5,"target_section_id":null,"target_table_id":")" + kT1 + R"(")"), 422, nullptr},
      {"a party waiting at another branch", mona,
       transfer(unknown, R"(,"note":null,"target_section_id":null,"target_table_id":")" + kT1 + R"(")"), 404, "no such branch"},
      {"the waiting party seated at no table", mona,
       command(store::op::fulfill_table_transfer, R"(,"transfer_id":")" + kWaiting + "\"", "{}"), 422,
       "transfer fulfil: missing field `table_id`"},
      {"the booking seated at the text \"T6\"", mona,
       command(store::op::seat_booking, R"(,"booking_id":")" + kBooking + "\"", R"({"table_ids":"T6"})"), 422, nullptr},
      {"the booking seated at the number 5", mona,
       command(store::op::seat_booking, R"(,"booking_id":")" + kBooking + "\"", R"({"table_ids":[5]})"), 422, nullptr},
      // The programme, the customers, waste and staff drinks.
      {"a sale redeeming one of Laila's rewards -1 times", mona,
       sale_body(Uuid::v4().to_string(), 4500, now, mona_id,
                 R"("loyalty_customer_id":")" + laila + R"(","loyalty_redemptions":[{"item_index":0,"units":-1}],)"),
       422, "order: a reward can't be redeemed a negative number of times"},
      {"a customer without a name", mona, customer(branch, Uuid::v4().to_string(), R"(,"phone":null)"), 422,
       "customer: missing field `name`"},
      {"a customer whose id is \"salma\"", mona, customer(branch, "salma", R"(,"name":"Salma","phone":null)"), 422, nullptr},
      {"a customer of another branch", mona, customer(unknown, Uuid::v4().to_string(), R"(,"name":"Salma","phone":null)"), 404,
       "no such branch"},
      {"a customer of the number 5 put on Mona's sale", mona,
       command(store::op::attach_customer, R"(,"customer_id":5,"order_id":")" + monas + "\""), 422, nullptr},
      {"a waste of -1 espresso", mona, waste(till, "-1"), 422, "waste: what was wasted is more than nothing"},
      {"a waste on a till the service does not hold", mona, waste(unknown, "1"), 404, "no till 7b0c2f3e-0000-4000-8000-00000000dead"},
      {"a staff drink of no espressos", mona, drink, 422, "staff drink: a drink is at least one unit"},
      // The routes that take a command's body.
      {"an online order's sale on a till the service does not hold", mona,
       R"({"payment_method":"cash","till_id":")" + unknown + "\"}", 404, "no till 7b0c2f3e-0000-4000-8000-00000000dead",
       ready_online + "/finalize"},
      {"an online order cancelled for the reason 5", mona, R"({"reason":5,"restore_inventory":false})", 422, nullptr,
       preparing_online + "/cancel"},
      {"an online order cancelled restocking \"yes\"", mona, R"({"reason":null,"restore_inventory":"yes"})", 422, nullptr,
       preparing_online + "/cancel"},
      {"a flag cleared with a note of the number 5", karim, R"({"flag_ids":[1],"note":5})", 422, nullptr,
       "/authz/flags/bulk-review"},
      {"a punch of the PIN as the number 1234", mona, R"({"branch_id":")" + branch + R"(","pin":1234})", 422, nullptr,
       "/staff/attendance/till-punch"},
  };
  for (const auto& c : refused) {
    SCOPED_TRACE(c.what);
    const std::string before = held();
    const http::Response r = send("POST", base + c.path, c.command, c.who);
    EXPECT_EQ(r.status, c.status) << r.body;
    if (c.words != nullptr) {
      const json::Value answer = json::from_json<json::Value>(r.body).value_or(json::Value{json::Object{}});
      const json::Value* words = answer.find("error");
      EXPECT_EQ(words != nullptr && words->as_string() != nullptr ? *words->as_string() : std::string("-"), c.words) << r.body;
    }
    EXPECT_EQ(held(), before) << "a refused command left something recorded";
    agree();
  }
  // The 409 says why in the service's words.
  EXPECT_EQ(replay(mona, sale_body(k, 99900, now, mona_id)).body,
            R"({"code":"CONFLICT","error":"another command was applied under the key )" + k + "\"}");
  // Mona's own sale again under its key is its first answer; so is her sale a peer's terminal
  // replayed first from its LAN backup, under Karim's session, when hers comes. Youssef, who may
  // not sell, is refused it by his rights before its key is weighed.
  EXPECT_EQ(text_of(json::from_json<json::Value>(replay(mona, sale_body(k, 9000, now, mona_id)).body).value(), "id"), monas);
  const std::string mirrored = sale_body(Uuid::v4().to_string(), 1200, now, mona_id);
  const http::Response by_peer = replay(karim, mirrored);
  ASSERT_EQ(by_peer.status, 200) << by_peer.body;
  EXPECT_EQ(replay(mona, mirrored).body, by_peer.body);
  EXPECT_EQ(replay(youssef, mirrored).status, 403);
  agree();

  // What it takes is stored as read, its void's time within what the service knows: a void stated
  // before its sale is voided at the sale's time, one stated past its arrival at the arrival, one
  // queued while its terminal was away at the time it states; a refund's members no record has are
  // not kept.
  const auto row_of = [&](const std::string& type, const std::string& id) {
    auto state = sqlite::Connection::open(running.dir.file("devcloud.db"), sqlite::OpenMode::read_only);
    auto row = state->query_one<std::string>("SELECT data FROM feed WHERE type = ? AND id = ? ORDER BY seq DESC LIMIT 1", type, id);
    return json::from_json<json::Value>(row.value_or("{}")).value_or(json::Value{json::Object{}});
  };
  ASSERT_EQ(replay(mona, void_of(before_sale, R"(,"voided_at":")" + minutes_from_now(-90) + "\"")).status, 200);
  EXPECT_EQ(text_of(row_of("order", before_sale), "voided_at"), minutes_from_now(-60));
  agree();
  ASSERT_EQ(replay(mona, void_of(fresh, R"(,"voided_at":")" + minutes_from_now(20) + "\"")).status, 200);
  const std::string voided_at = text_of(row_of("order", fresh), "voided_at");
  EXPECT_GE(DateTime::parse_rfc3339(voided_at)->unix_millis(), DateTime::parse_rfc3339(now)->unix_millis());
  EXPECT_LT(DateTime::parse_rfc3339(voided_at)->unix_millis(), DateTime::parse_rfc3339(minutes_from_now(1))->unix_millis())
      << voided_at << ": no later than its arrival";
  agree();
  ASSERT_EQ(replay(mona_at_terminal, void_of(away, R"(,"voided_at":")" + minutes_from_now(-35) + "\"")).status, 200)
      << "voided offline five minutes after the sale, within her 30";
  EXPECT_EQ(text_of(row_of("order", away), "voided_at"), minutes_from_now(-35));
  agree();
  const http::Response taken = replay(mona, refund(kept, "1000", R"("bonus":"all of it",)"));
  ASSERT_EQ(taken.status, 200) << taken.body;
  EXPECT_EQ(row_of("refund", text_of(json::from_json<json::Value>(taken.body).value(), "id")).find("bonus"), nullptr);
  EXPECT_EQ(replay(mona, refund(kept, "1600")).status, 422) << "15.00 is left of it";
  agree();

  // A customer is fed as read, without the members no record of one has; a member's rewards she
  // cannot pay for are given without points, her sale kept: Laila's 120 pay for one reward of
  // 100, not for two, nor then for one more.
  const std::string made = Uuid::v4().to_string();
  ASSERT_EQ(replay(mona, customer(branch, made, R"(,"is_member":true,"name":"Salma","phone":null,"points_balance":99999)")).status, 200);
  EXPECT_EQ(text_of(row_of("customer", made), "name"), "Salma");
  EXPECT_EQ(row_of("customer", made).find("points_balance"), nullptr);
  EXPECT_EQ(row_of("customer", made).find("is_member"), nullptr);
  const auto redeeming = [&](int rewards) {
    const http::Response r = replay(mona, sale_body(Uuid::v4().to_string(), 4500, now, mona_id,
                                                    R"("loyalty_customer_id":")" + laila +
                                                        R"(","loyalty_redemptions":[{"item_index":0,"units":)" +
                                                        std::to_string(rewards) + "}],"));
    EXPECT_EQ(r.status, 200) << r.body;
    const json::Value answer = json::from_json<json::Value>(r.body).value_or(json::Value{json::Object{}});
    const json::Value* refusal = answer.find("loyalty_redemption_refused");
    return refusal != nullptr && refusal->as_string() != nullptr ? *refusal->as_string() : std::string("-");
  };
  const auto lailas_points = [&] { return figure(row_of("customer", laila), "points_balance"); };
  EXPECT_EQ(redeeming(2), "Laila Hassan has 120 points, and these rewards take 200.");
  EXPECT_EQ(lailas_points(), "120");
  EXPECT_EQ(redeeming(1), "-");
  EXPECT_EQ(lailas_points(), "20");
  EXPECT_EQ(redeeming(1), "Laila Hassan has 20 points, and these rewards take 100.");
  EXPECT_EQ(lailas_points(), "20");
  agree();
}
}  // namespace
}  // namespace velto::devcloud
