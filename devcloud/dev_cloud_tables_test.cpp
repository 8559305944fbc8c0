// Tables against the stand-in: a bill's rounds, voids, settle and history through one terminal's
// core, then two terminals of the branch on one stand-in (their floors, kitchen boards, voided
// sales and tills, over the LAN too).
#include "devcloud/dev_cloud.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <map>
#include <mutex>
#include <set>
#include <sstream>
#include <optional>
#include <string>
#include <vector>

#include "api/configuration.h"
#include "api/models/metrics.h"
#include "api/models/orders.h"
#include "api/payment_methods_api.h"
#include "api/service_client.h"
#include "base/http/client.h"
#include "base/json/json.h"
#include "base/time/clock.h"
#include "base/time/datetime.h"
#include "base/time/zone.h"
#include "core/cart/add_item.h"
#include "core/core_test_fixture.h"
#include "core/feeds/kitchen_feed.h"
#include "core/lan/lan_beacon.h"
#include "core/lan/lan_options.h"
#include "core/lan/lan_test_fixture.h"
#include "core/ledger/retention.h"
#include "core/ledger_ops/order_act_context.h"
#include "core/menu/combo_definitions.h"
#include "core/menu/deal_definitions.h"
#include "core/print/kitchen_ids.h"
#include "core/session/authz_snapshot_check.h"
#include "core/session/capability_catalogue.h"
#include "core/session/device_code.h"
#include "core/session/device_config.h"
#include "core/session/device_settings.h"
#include "core/store/names.h"
#include "core/store/outbox_queries.h"
#include "core/store/sync_rows.h"
#include "core/sync/event_publisher.h"
#include "core/sync/replay_ops.h"
#include "core/tables/floor_plan.h"
#include "core/tables/open_tickets.h"
#include "core/text/catalog.h"
#include "core/till/current_till.h"
#include "core/till_ops/till_lock.h"
#include "core/wiring/attendance_wiring.h"
#include "core/wiring/cart_wiring.h"
#include "core/wiring/catalog_wiring.h"
#include "core/wiring/charge_wiring.h"
#include "core/wiring/delivery_wiring.h"
#include "core/wiring/enrolment_wiring.h"
#include "core/wiring/floor_wiring.h"
#include "core/wiring/lan_wiring.h"
#include "core/wiring/outbox_wiring.h"
#include "core/wiring/pull_wiring.h"
#include "core/wiring/realtime_wiring.h"
#include "core/wiring/settle_wiring.h"
#include "core/wiring/sign_in_wiring.h"
#include "core/wiring/ticket_wiring.h"
#include "core/wiring/till_wiring.h"
#include "devcloud/dev_cloud_test_support.h"
#include "devcloud/standin_test_support.h"
#include "testing/stream_socket.h"
#include "testing/temp_dir.h"

namespace velto::devcloud {
namespace {

// A table's history as the terminal reads it (none, with the failure added, when it cannot).
tables::TableHistoryView history_here(Core& core, const std::string& table) {
  auto h = velto::table_history(core, table);
  EXPECT_TRUE(h.has_value()) << h.error().display();
  return h ? *h : tables::TableHistoryView{};
}

// A table's bill as the service keeps it, through the pull into the core's own readers: opened on
// T1 with its first round, a second round, a line voided, a kitchen line bumped, then settled; each
// command's answer names the service's ids (the ticket's own, not the terminal's key; the settled
// sale's), and the bill and the kitchen board read back as the terminal shows them. Two lines of
// one bill voided are two voids; a bill on a table the service does not know, a round of an
// unknown bill and a round of a settled one are refused.
TEST_F(DevCloudCore, ATablesBillItsRoundsVoidsBumpsAndSettleComeBackThroughThePull) {
  enrol();
  ASSERT_TRUE(sign_in(*core, pin("1234", branch)).has_value());
  ASSERT_TRUE(pull_sync_with_status(*core, true, true).has_value());
  const std::string base = running.cloud->base_url();
  const http::HeaderList bearer{{"Authorization", "Bearer " + core->net().token().value_or("")}};
  const std::string teller = text_of((*seed_value("staff.json").as_array())[0], "id");
  const std::string table = text_of((*seed_value("floor.json").find("tables")->as_array())[0], "id");
  const std::string espresso = R"({"menu_item_id":"d684ee2a-c550-5d76-8476-18f9409ef91d","quantity":%q,"unit_price":4500})";
  auto lines = [&](int qty) {
    std::string line = espresso;
    line.replace(line.find("%q"), 2, std::to_string(qty));
    return "[" + line + "]";
  };
  auto replay = [&](const std::string& body) { return send("POST", base + "/sync/replay", body, bearer); };
  auto answer_id = [](const http::Response& r) { return text_of(json::from_json<json::Value>(r.body).value(), "id"); };

  const std::string local = "7b0c2f3e-0000-4000-8000-000000000001";
  const std::string fire = R"({"op":")" + std::string(store::op::fire_open_ticket) + R"(","teller_id":")" + teller +
                           R"(","origin_device_id":"d","request":{"branch_id":")" + branch + R"(","guest_count":2,"idempotency_key":")" +
                           local + R"(","items":)" + lines(2) + R"(,"table_id":")" + table + R"("}})";
  const http::Response opened = replay(fire);
  ASSERT_EQ(opened.status, 200) << opened.body;
  const std::string ticket = answer_id(opened);
  EXPECT_NE(ticket, local) << "the service's own id";
  EXPECT_EQ(replay(fire).body, opened.body) << "the same command again is the first answer";
  EXPECT_EQ(replay(R"({"op":")" + std::string(store::op::fire_open_ticket) + R"(","teller_id":")" + teller +
                   R"(","request":{"branch_id":")" + branch + R"(","idempotency_key":")" + local + R"(","items":[]}})")
                .status,
            409)
      << "another bill under its key is not the first";
  const http::Response round = replay(
      R"({"op":")" + std::string(store::op::add_ticket_round) + R"(","ticket_id":")" + ticket + R"(","teller_id":")" +
      teller + R"(","request":{"idempotency_key":"7b0c2f3e-0000-4000-8000-000000000002","items":)" + lines(1) + "}}");
  ASSERT_EQ(round.status, 200) << round.body;
  EXPECT_EQ(answer_id(round), ticket);
  ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());

  auto bills = tables::open_tickets_from_rows(core->store(), branch);
  ASSERT_EQ(bills.size(), 1u);
  const api::OpenTicketView& bill = bills[0];
  EXPECT_EQ(bill.id.to_string(), ticket);
  EXPECT_EQ(bill.table_id.value().to_string(), table);
  EXPECT_EQ(bill.guest_count.value(), 2);
  EXPECT_EQ(bill.opened_by_name.value(), "Mona");
  EXPECT_EQ(bill.ticket_ref.value(), "T1-0001") << "the bill's own reference names its table";
  ASSERT_EQ(bill.items.size(), 2u);
  EXPECT_EQ(tables::ticket_line_from_item(bill.items[0]).name, "Espresso");
  EXPECT_EQ(tables::ticket_line_from_item(bill.items[0], "ar").name, "إسبريسو") << "the line carries the item's other names";
  EXPECT_EQ(tables::ticket_line_from_item(bill.items[0]).quantity, 2);
  EXPECT_EQ(bill.items[1].round_number, 2);
  EXPECT_EQ(bill.subtotal, 3 * 4500);
  ASSERT_TRUE(bill.bill.has_value());
  // Tax inside the prices, the service charge on top: what the terminal prices a bill at.
  const ledger::TicketBillView priced =
      ledger::ticket_bill_for_subtotal(3 * 4500, {0.14, 0.12, true, false}, std::nullopt, false);
  EXPECT_EQ(bill.bill->total, priced.total);
  EXPECT_EQ(bill.bill->service_charge_amount, priced.service_charge);
  auto board = feeds::read_kitchen_tickets(core->store(), core->session(), std::nullopt, "en");
  ASSERT_TRUE(board.has_value()) << board.error().display();
  ASSERT_EQ(board->size(), 2u) << "a kitchen ticket for each round";
  EXPECT_EQ((*board)[0].table_label.value_or(""), "T1");
  EXPECT_EQ((*board)[0].source_type, store::row::open_ticket);
  EXPECT_EQ((*board)[0].status, "firing");

  // Both lines voided (two voids of one bill), a line of the first round bumped (an empty answer:
  // the terminal reads any other as not sent), unbumped and bumped again.
  for (const api::OpenTicketItemView& item : bill.items) {
    const http::Response voided = replay(R"({"op":")" + std::string(store::op::void_ticket_line) +
                                         R"(","ticket_id":")" + ticket + R"(","item_id":")" + item.id.to_string() +
                                         R"(","teller_id":")" + teller + R"(","request":{"reason":"wrong_order"}})");
    EXPECT_EQ(voided.status, 200) << voided.body;
  }
  for (std::string_view op :
       {store::op::bump_kitchen_item, store::op::unbump_kitchen_item, store::op::bump_kitchen_item}) {
    const http::Response bumped = replay(R"({"op":")" + std::string(op) + R"(","item_id":")" +
                                         bill.items[0].id.to_string() + R"(","teller_id":")" + teller + R"("})");
    EXPECT_EQ(bumped.status, 200) << op << " " << bumped.body;
    EXPECT_EQ(bumped.body, "") << op;
  }
  ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());
  bills = tables::open_tickets_from_rows(core->store(), branch);
  ASSERT_EQ(bills.size(), 1u);
  EXPECT_EQ(bills[0].subtotal, 0);
  EXPECT_TRUE(bills[0].items[0].voided && bills[0].items[1].voided);
  board = feeds::read_kitchen_tickets(core->store(), core->session(), std::nullopt, "en");
  ASSERT_TRUE(board.has_value());
  EXPECT_TRUE(board->empty()) << "both rounds' only lines voided: nothing left to cook";

  // The settle: the bill leaves the open ones, settled into a sale of its own id.
  const http::Response settled =
      replay(R"({"op":")" + std::string(store::op::settle_open_ticket) + R"(","ticket_id":")" + ticket +
             R"(","teller_id":")" + teller + R"(","request":{"payment_method":"Cash","till_id":")" +
             text_of(seed_value("till.json"), "id") + R"("}})");
  ASSERT_EQ(settled.status, 200) << settled.body;
  const std::string order = answer_id(settled);
  EXPECT_NE(order, ticket);
  ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());
  EXPECT_TRUE(tables::open_tickets_from_rows(core->store(), branch).empty());
  const std::vector<json::Value> kept = store::sync_rows_read_type(core->store(), branch, store::row::open_ticket);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(text_of(kept[0], "status"), "settled");
  EXPECT_EQ(text_of(kept[0], "order_id"), order);

  // Refused: a bill on a table the service does not know, a round of a bill it does not know, a
  // round of the settled one.
  const struct {
    std::string body;
    int status;
  } refused[] = {
      {R"({"op":")" + std::string(store::op::fire_open_ticket) + R"(","teller_id":")" + teller +
           R"(","request":{"branch_id":")" + branch +
           R"(","idempotency_key":"7b0c2f3e-0000-4000-8000-000000000009","items":[],"table_id":"7b0c2f3e-0000-4000-8000-00000000dead"}})",
       404},
      {R"({"op":")" + std::string(store::op::add_ticket_round) +
           R"(","ticket_id":"7b0c2f3e-0000-4000-8000-00000000beef","teller_id":")" + teller +
           R"(","request":{"idempotency_key":"7b0c2f3e-0000-4000-8000-00000000000a","items":[]}})",
       404},
      {R"({"op":")" + std::string(store::op::add_ticket_round) + R"(","ticket_id":")" + ticket + R"(","teller_id":")" +
           teller + R"(","request":{"idempotency_key":"7b0c2f3e-0000-4000-8000-00000000000b","items":[]}})",
       409},
  };
  for (const auto& c : refused) EXPECT_EQ(replay(c.body).status, c.status) << c.body;
}

// A table's bill settled by the terminal comes back through the pull as the sale the service made
// of it, under the bill's own key: T1's two espressos and a third in a second round, charged 50.00
// in cash and the rest by card. The feed's version replaces the terminal's row (origin "server", no
// longer awaiting its answer, the feed's sequence) with the service's id beside the key, its lines
// named as the rounds named them, its legs as paid and the number it took. The kitchen board names
// the second round's add-on in its own language.
TEST_F(DevCloudCore, ASettledBillComesBackThroughThePullAsTheServicesSaleUnderTheBillsKey) {
  enrol();
  ASSERT_TRUE(sign_in(*core, pin("1234", branch)).has_value());
  ASSERT_TRUE(pull_sync_with_status(*core, true, true).has_value());
  ASSERT_TRUE(refresh_catalog(*core, true).has_value());
  const http::HeaderList bearer{{"Authorization", "Bearer " + core->net().token().value_or("")}};
  const std::string teller = text_of((*seed_value("staff.json").as_array())[0], "id");
  const std::string table = text_of((*seed_value("floor.json").find("tables")->as_array())[0], "id");
  const std::string till = text_of(seed_value("till.json"), "id");
  auto replay = [&](const std::string& body) { return send("POST", running.cloud->base_url() + "/sync/replay", body, bearer); };
  auto espressos = [](int qty, const std::string& addons = "[]") {
    return R"([{"addons":)" + addons + R"(,"menu_item_id":"d684ee2a-c550-5d76-8476-18f9409ef91d","quantity":)" +
           std::to_string(qty) + R"(,"unit_price":4500}])";
  };
  const http::Response opened =
      replay(R"({"op":")" + std::string(store::op::fire_open_ticket) + R"(","teller_id":")" + teller +
             R"(","request":{"branch_id":")" + branch +
             R"(","guest_count":2,"idempotency_key":"7b0c2f3e-0000-4000-8000-000000000011","items":)" + espressos(2) +
             R"(,"table_id":")" + table + R"("}})");
  ASSERT_EQ(opened.status, 200) << opened.body;
  const std::string ticket = text_of(json::from_json<json::Value>(opened.body).value(), "id");
  ASSERT_EQ(replay(R"({"op":")" + std::string(store::op::add_ticket_round) + R"(","ticket_id":")" + ticket +
                   R"(","teller_id":")" + teller +
                   R"(","request":{"idempotency_key":"7b0c2f3e-0000-4000-8000-000000000012","items":)" +
                   espressos(1, R"([{"addon_item_id":"6690e10e-5ae4-56cf-83ee-1ccfe11b7807","quantity":1}])") + "}}")
                .status,
            200);
  ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());
  // The second round's extra shot on the kitchen board in the board's language, as the seed names it.
  for (const auto& [locale, shot] : {std::pair("ar", "شوت إضافي"), std::pair("en", "Extra shot")}) {
    auto board = feeds::read_kitchen_tickets(core->store(), core->session(), std::nullopt, locale);
    ASSERT_TRUE(board.has_value()) << board.error().display();
    std::vector<std::string> modifiers;
    for (const tables::KdsTicketView& round : *board) {
      for (const tables::KdsLineView& line : round.items) modifiers.insert(modifiers.end(), line.modifiers.begin(), line.modifiers.end());
    }
    EXPECT_EQ(modifiers, std::vector<std::string>{shot}) << locale;
  }
  const auto bills = tables::open_tickets_from_rows(core->store(), branch);
  ASSERT_EQ(bills.size(), 1u);
  ASSERT_TRUE(bills[0].bill.has_value());
  const std::int64_t total = bills[0].bill->total;

  const std::string cash = "1b2097c1-98e7-583c-b516-ea1dbfa4e722";
  const std::string card = "55cbef53-26e9-5554-93ae-e885626f6816";
  checkout::SettleTicketInput input;
  input.ticket_id = ticket;
  input.till_id = till;
  input.payment_method_id = card;
  input.splits = {{cash, 5000}, {card, total - 5000}};
  auto settled = settle_open_ticket(*core, input);
  ASSERT_TRUE(settled.has_value()) << settled.error().display();
  ASSERT_TRUE(flush_outbox(*core).has_value());
  auto waiting = store::outbox_pending_count(core->store());
  ASSERT_TRUE(waiting.has_value());
  ASSERT_EQ(*waiting, 0u) << "the settle delivered";
  ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());

  using Leg = std::tuple<std::int64_t, std::int64_t>;
  auto [rows, paid] = [&] {
    auto locked = core->store().store_lock();
    return std::pair(locked.conn().query_all<std::string, std::string, std::int64_t, std::int64_t, std::int64_t, std::string,
                                             std::string>(
                         "SELECT okey, origin, acked, srv_seq, total_amount, COALESCE(server_id, ''), raw FROM ledger_orders"),
                     locked.conn().query_all<std::int64_t, std::int64_t>(
                         "SELECT amount, is_cash FROM ledger_payments ORDER BY is_cash DESC"));
  }();
  ASSERT_TRUE(rows.has_value()) << rows.error().message;
  ASSERT_EQ(rows->size(), 1u) << "one row for the bill and its sale";
  const auto& [okey, origin, acked, srv_seq, total_amount, server_id, raw] = rows->front();
  EXPECT_EQ(okey, ticket);
  EXPECT_EQ(origin, "server");
  EXPECT_EQ(acked, 0);
  EXPECT_GT(srv_seq, 0);
  EXPECT_EQ(total_amount, total);
  const std::vector<json::Value> tickets = store::sync_rows_read_type(core->store(), branch, store::row::open_ticket);
  ASSERT_EQ(tickets.size(), 1u);
  EXPECT_EQ(text_of(tickets[0], "status"), "settled");
  EXPECT_EQ(server_id, text_of(tickets[0], "order_id")) << "the service's sale beside the bill's key";
  auto sale = api::order_full_from_json(raw);
  ASSERT_TRUE(sale.has_value()) << sale.error().display() << "\n" << raw;
  EXPECT_EQ(sale->open_ticket_id.value().to_string(), ticket);
  EXPECT_EQ(sale->order_type, "dine_in");
  EXPECT_EQ(sale->order_number, srv_seq) << "the number it took is the feed's sequence of its row";
  std::vector<std::tuple<std::string, std::int32_t, std::int32_t>> lines;
  for (const api::OrderItemFull& line : sale->items) lines.emplace_back(line.item_name, line.quantity, line.line_total);
  EXPECT_EQ(lines, (decltype(lines){{"Espresso", 2, 9000}, {"Espresso", 1, 4500}}));
  EXPECT_EQ(sale->subtotal, 3 * 4500);
  std::vector<std::tuple<std::int32_t, bool>> legs;
  for (const api::PaymentLeg& leg : sale->payment_legs) legs.emplace_back(leg.amount, leg.is_cash.has_value() && leg.is_cash.value());
  EXPECT_EQ(legs, (decltype(legs){{5000, true}, {static_cast<std::int32_t>(total - 5000), false}}));
  ASSERT_TRUE(paid.has_value());
  EXPECT_EQ(*paid, (std::vector<Leg>{{5000, 1}, {total - 5000, 0}})) << "the ledger's legs as the service's";
}

// A table's history as the core reads it from the stand-in: T1 seated, billed, charged and
// cleared, then seated again with its bill still open. Newest first: the open sitting without an
// end or a total, then the charged one with its sale's number and amount, from its seated time to
// its settle; the figures count the charged one. An unknown table is the service's 404.
TEST_F(DevCloudCore, ATablesHistoryShowsItsChargedSittingWithTheAmountAndTheOpenOneOpen) {
  enrol();
  ASSERT_TRUE(sign_in(*core, pin("1234", branch)).has_value());
  ASSERT_TRUE(pull_sync_with_status(*core, true, true).has_value());
  const http::HeaderList bearer{{"Authorization", "Bearer " + core->net().token().value_or("")}};
  const std::string teller = text_of((*seed_value("staff.json").as_array())[0], "id");
  const std::string table = text_of((*seed_value("floor.json").find("tables")->as_array())[0], "id");
  const std::string till = text_of(seed_value("till.json"), "id");
  int bills_fired = 0;
  auto fire = [&](int guests) {
    return fire_bill(running.cloud->base_url(), bearer, teller, branch, table, guests,
                     "7b0c2f3e-0000-4000-8000-0000000001" + std::to_string(10 + bills_fired++));
  };
  auto delivered = [&] { velto::devcloud::delivered(*core); };

  ASSERT_TRUE(seat_table(*core, table, 2).has_value());
  delivered();
  const std::string charged = fire(2);
  delivered();
  const std::int64_t total = settle_the_bill(*core, branch, till, charged);
  ASSERT_TRUE(clear_table(*core, table).has_value());
  delivered();
  ASSERT_TRUE(seat_table(*core, table, 3).has_value());
  delivered();
  const std::string still_open = fire(3);

  auto history = velto::table_history(*core, table);
  ASSERT_TRUE(history.has_value()) << history.error().display();
  EXPECT_EQ(history->table_id, table);
  EXPECT_EQ(history->label, "T1");
  ASSERT_EQ(history->sittings.size(), 2u);
  const tables::TableSittingView& open = history->sittings[0];
  const tables::TableSittingView& paid = history->sittings[1];
  EXPECT_EQ(open.open_ticket_id, still_open);
  EXPECT_EQ(open.status, "open");
  EXPECT_EQ(open.closed_at, std::nullopt);
  EXPECT_EQ(open.total_amount, std::nullopt);
  EXPECT_EQ(open.guest_count, 3);
  EXPECT_EQ(open.display_ref, "#T1-0002") << open.ticket_ref.value_or("<none>");
  EXPECT_EQ(paid.open_ticket_id, charged);
  EXPECT_EQ(paid.status, "settled");
  EXPECT_EQ(paid.total_amount, total);
  EXPECT_EQ(paid.guest_count, 2);
  ASSERT_TRUE(paid.order_number.has_value());
  EXPECT_EQ(paid.display_ref, "#T1-0001") << "the bill by its own number, as its receipt prints it";
  ASSERT_TRUE(paid.closed_at.has_value());
  for (const tables::TableSittingView& s : history->sittings) {
    const auto seated = DateTime::parse_rfc3339(s.seated_at);
    const auto opened = DateTime::parse_rfc3339(s.opened_at);
    ASSERT_TRUE(seated && opened) << s.seated_at << " " << s.opened_at;
    EXPECT_LE(seated->unix_millis(), opened->unix_millis()) << "seated before the bill was opened";
    EXPECT_GE(s.minutes, 0);
  }
  EXPECT_EQ(history->settled_count, 1);
  EXPECT_EQ(history->total_minor, total);
  EXPECT_EQ(history->average_bill_minor, total);
  EXPECT_EQ(history->covers, 5);
  EXPECT_EQ(history->turns_per_day_x100, 100 / 30) << "one turn over the 30 days";

  auto unknown = velto::table_history(*core, "7b0c2f3e-0000-4000-8000-00000000dead");
  ASSERT_FALSE(unknown.has_value());
  EXPECT_EQ(unknown.error().kind, ErrorKind::server);
  EXPECT_EQ(unknown.error().status, 404);
  const http::Response bad_window =
      send("GET", running.cloud->base_url() + "/floor/tables/" + table + "/history?from=yesterday", {}, bearer);
  EXPECT_EQ(bad_window.status, 422) << bad_window.body;
  const http::Response no_token = send("GET", running.cloud->base_url() + "/floor/tables/" + table + "/history");
  EXPECT_EQ(no_token.status, 401);
}

// A bill opened on T3 and moved to T4 sat at T3 until it moved and is charged at T4: T3's sitting
// reads "moved" with no number, total or takings, T4's "settled" with the sale's total. A bill moved
// on while open reads "moved" where it left and "open" where it is. A booking seated at T6 with no
// bill is T6's sitting, with its party, "seated" until the table is cleared, "cleared" after.
TEST_F(DevCloudCore, ATablesHistoryEndsAMovedBillWhereItLeftAndListsASeatedBooking) {
  enrol();
  mona_signed_in(*core, branch);
  const http::HeaderList bearer{{"Authorization", "Bearer " + core->net().token().value_or("")}};
  const std::string teller = text_of((*seed_value("staff.json").as_array())[0], "id");
  const std::string t3 = seed_table(2), t4 = seed_table(3), t5 = seed_table(4), t6 = seed_table(5);
  const std::string till = text_of(seed_value("till.json"), "id");
  int bills_fired = 0;
  auto fire = [&](const std::string& table) {
    return fire_bill(running.cloud->base_url(), bearer, teller, branch, table, 2,
                     "7b0c2f3e-0000-4000-8000-0000000002" + std::to_string(10 + bills_fired++));
  };
  auto delivered = [&] { velto::devcloud::delivered(*core); };
  auto history_of = [&](const std::string& table) { return history_here(*core, table); };

  ASSERT_TRUE(seat_table(*core, t3, 2).has_value());
  delivered();
  const std::string charged = fire(t3);
  delivered();
  ASSERT_TRUE(swap_floor_tables(*core, t3, t4).has_value());
  delivered();
  const std::int64_t total = settle_the_bill(*core, branch, till, charged);

  const tables::TableHistoryView left = history_of(t3);
  ASSERT_EQ(left.sittings.size(), 1u);
  EXPECT_EQ(left.sittings[0].open_ticket_id, charged);
  EXPECT_EQ(left.sittings[0].status, "moved");
  EXPECT_EQ(left.sittings[0].total_amount, std::nullopt);
  EXPECT_EQ(left.sittings[0].order_number, std::nullopt);
  EXPECT_TRUE(left.sittings[0].closed_at.has_value()) << "it ended when the bill left";
  EXPECT_EQ(left.total_minor, 0);
  EXPECT_EQ(left.settled_count, 0);
  EXPECT_EQ(left.turns_per_day_x100, 0);
  const tables::TableHistoryView arrived = history_of(t4);
  ASSERT_EQ(arrived.sittings.size(), 1u);
  EXPECT_EQ(arrived.sittings[0].status, "settled");
  EXPECT_EQ(arrived.sittings[0].total_amount, total);
  EXPECT_EQ(arrived.total_minor, total);
  EXPECT_EQ(arrived.settled_count, 1);

  // Moved on while open.
  ASSERT_TRUE(seat_table(*core, t3, 2).has_value());
  delivered();
  const std::string open_bill = fire(t3);
  delivered();
  ASSERT_TRUE(swap_floor_tables(*core, t3, t5).has_value());
  delivered();
  const tables::TableHistoryView again = history_of(t3);
  ASSERT_EQ(again.sittings.size(), 2u);
  EXPECT_EQ(again.sittings[0].open_ticket_id, open_bill) << "newest first";
  EXPECT_EQ(again.sittings[0].status, "moved");
  EXPECT_EQ(again.sittings[1].status, "moved");
  const tables::TableHistoryView now_at = history_of(t5);
  ASSERT_EQ(now_at.sittings.size(), 1u);
  EXPECT_EQ(now_at.sittings[0].status, "open");
  EXPECT_EQ(now_at.sittings[0].closed_at, std::nullopt);

  // The seed's booking for T6, seated with no bill, then cleared.
  const std::string booking = text_of((*seed_value("bookings.json").as_array())[0], "id");
  ASSERT_TRUE(seat_booking(*core, booking, std::nullopt).has_value());
  delivered();
  const tables::TableHistoryView seated = history_of(t6);
  ASSERT_EQ(seated.sittings.size(), 1u) << "a sitting, not \"nobody sat here\"";
  EXPECT_EQ(seated.sittings[0].status, "seated");
  EXPECT_EQ(seated.sittings[0].guest_count, 4);
  EXPECT_EQ(seated.sittings[0].customer_name, "Salma Nasser");
  EXPECT_EQ(seated.sittings[0].open_ticket_id, booking);
  EXPECT_EQ(seated.covers, 4);
  ASSERT_TRUE(clear_table(*core, t6).has_value());
  delivered();
  const tables::TableHistoryView cleared = history_of(t6);
  ASSERT_EQ(cleared.sittings.size(), 1u);
  EXPECT_EQ(cleared.sittings[0].status, "cleared");
  EXPECT_TRUE(cleared.sittings[0].closed_at.has_value());
}

// A party of two seated at T2 passes through it three times (to T3 and back, to T4 and back) and is
// charged there, then a party of four sits: T2 served six guests, not one count per pass. The first
// pass starts when the two were seated; each later one when the party came back, which is when its
// stay at the other table ended, not again at the bill's start.
TEST_F(DevCloudCore, ATablesPassesStartWhenThePartyCameAndEachPartyCountsOnceInTheCovers) {
  enrol();
  mona_signed_in(*core, branch);
  const http::HeaderList bearer{{"Authorization", "Bearer " + core->net().token().value_or("")}};
  const std::string teller = text_of((*seed_value("staff.json").as_array())[0], "id");
  const std::string t2 = seed_table(1), t3 = seed_table(2), t4 = seed_table(3);
  const std::string till = text_of(seed_value("till.json"), "id");
  auto delivered = [&] { velto::devcloud::delivered(*core); };
  auto history_of = [&](const std::string& table) { return history_here(*core, table); };

  ASSERT_TRUE(seat_table(*core, t2, 2).has_value());
  delivered();
  const std::string pair = fire_bill(running.cloud->base_url(), bearer, teller, branch, t2, 2,
                                     "7b0c2f3e-0000-4000-8000-000000000310");
  delivered();
  for (const std::string& away : {t3, t4}) {
    ASSERT_TRUE(swap_floor_tables(*core, t2, away).has_value());
    delivered();
    ASSERT_TRUE(swap_floor_tables(*core, away, t2).has_value());
    delivered();
  }
  (void)settle_the_bill(*core, branch, till, pair);
  ASSERT_TRUE(clear_table(*core, t2).has_value());
  delivered();
  ASSERT_TRUE(seat_table(*core, t2, 4).has_value());
  delivered();
  const std::string four = fire_bill(running.cloud->base_url(), bearer, teller, branch, t2, 4,
                                     "7b0c2f3e-0000-4000-8000-000000000311");
  delivered();

  const tables::TableHistoryView h = history_of(t2);
  ASSERT_EQ(h.sittings.size(), 4u);
  EXPECT_EQ(h.sittings[0].open_ticket_id, four);
  EXPECT_EQ(h.covers, 6) << "a party counted once per pass";
  // The pair's passes, oldest first.
  std::vector<tables::TableSittingView> passes(h.sittings.rbegin(), h.sittings.rend() - 1);
  for (const tables::TableSittingView& p : passes) EXPECT_EQ(p.open_ticket_id, pair);
  EXPECT_EQ(passes[0].status, "moved");
  EXPECT_EQ(passes[1].status, "moved");
  EXPECT_EQ(passes[2].status, "settled");
  const tables::TableSittingView at_t3 = history_of(t3).sittings.at(0);
  const tables::TableSittingView at_t4 = history_of(t4).sittings.at(0);
  ASSERT_TRUE(at_t3.closed_at && at_t4.closed_at);
  EXPECT_EQ(passes[1].seated_at, *at_t3.closed_at) << "the second pass began when the pair came back from T3";
  EXPECT_EQ(passes[2].seated_at, *at_t4.closed_at) << "the third pass began when the pair came back from T4";
  EXPECT_EQ(at_t3.seated_at, *passes[0].closed_at) << "T3's pass began when the pair left T2";
  for (std::size_t i = 1; i < passes.size(); ++i) {
    ASSERT_TRUE(passes[i - 1].closed_at);
    EXPECT_GE(*DateTime::parse_rfc3339(passes[i].seated_at), *DateTime::parse_rfc3339(*passes[i - 1].closed_at));
  }
}

// A waiter voids a line of a table's bill and then the bill, through the core and the stand-in's
// replay; the kitchen account, without the bill's void right, is refused by the core before
// anything is queued, and by the stand-in when its void is replayed all the same.
TEST_F(DevCloudCore, AWaiterVoidsABillsLineAndTheBillAndTheKitchenAccountIsRefused) {
  enrol();
  ASSERT_TRUE(sign_in(*core, pin("2468", branch)).has_value());
  ASSERT_TRUE(pull_sync_with_status(*core, true, true).has_value());
  const std::string waiter = text_of((*seed_value("staff.json").as_array())[2], "id");
  const std::string table = text_of((*seed_value("floor.json").find("tables")->as_array())[1], "id");
  const http::HeaderList bearer{{"Authorization", "Bearer " + core->net().token().value_or("")}};
  const http::Response opened = send(
      "POST", running.cloud->base_url() + "/sync/replay",
      R"({"op":")" + std::string(store::op::fire_open_ticket) + R"(","teller_id":")" + waiter +
          R"(","request":{"branch_id":")" + branch +
          R"(","idempotency_key":"7b0c2f3e-0000-4000-8000-000000000201","items":[{"menu_item_id":"d684ee2a-c550-5d76-8476-18f9409ef91d","quantity":1,"unit_price":4500},{"menu_item_id":"d684ee2a-c550-5d76-8476-18f9409ef91d","quantity":2,"unit_price":4500}],"table_id":")" +
          table + R"("}})",
      bearer);
  ASSERT_EQ(opened.status, 200) << opened.body;
  const std::string ticket = text_of(json::from_json<json::Value>(opened.body).value(), "id");
  ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());
  auto bills = tables::open_tickets_from_rows(core->store(), branch);
  ASSERT_EQ(bills.size(), 1u);
  const std::string line = bills[0].items[0].id.to_string();

  auto line_void = velto::void_ticket_line(*core, ticket, line, "mistake");
  ASSERT_TRUE(line_void.has_value()) << line_void.error().display();
  ASSERT_TRUE(flush_outbox(*core).has_value());
  ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());
  bills = tables::open_tickets_from_rows(core->store(), branch);
  ASSERT_EQ(bills.size(), 1u);
  EXPECT_TRUE(bills[0].items[0].voided);
  EXPECT_FALSE(bills[0].items[1].voided);
  EXPECT_EQ(bills[0].subtotal, 2 * 4500);

  auto bill_void = velto::void_ticket(*core, ticket, "Customer changed their mind");
  ASSERT_TRUE(bill_void.has_value()) << bill_void.error().display();
  ASSERT_TRUE(flush_outbox(*core).has_value());
  EXPECT_EQ(store::outbox_pending_count(core->store()).value(), 0u);
  EXPECT_TRUE(store::outbox_list_refused(core->store()).value().empty()) << "nothing refused at the service";
  ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());
  EXPECT_TRUE(tables::open_tickets_from_rows(core->store(), branch).empty());
  const std::vector<json::Value> kept = store::sync_rows_read_type(core->store(), branch, store::row::open_ticket);
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_EQ(text_of(kept[0], "status"), "voided");

  // The kitchen account: the core refuses, and so does the service.
  ASSERT_TRUE(sign_in(*core, pin("1357", branch)).has_value());
  auto refused = velto::void_ticket(*core, ticket, std::nullopt);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, ErrorKind::forbidden);
  EXPECT_EQ(store::outbox_pending_count(core->store()).value(), 0u);
  const http::HeaderList kitchen{{"Authorization", "Bearer " + core->net().token().value_or("")}};
  const http::Response replayed =
      send("POST", running.cloud->base_url() + "/sync/replay",
           R"({"op":")" + std::string(store::op::void_ticket_line) + R"(","ticket_id":")" + ticket +
               R"(","item_id":")" + bills[0].items[1].id.to_string() + R"(","request":{}})",
           kitchen);
  EXPECT_EQ(replayed.status, 403) << replayed.body;
}
}  // namespace
}  // namespace velto::devcloud

namespace velto::devcloud {
namespace {

// Two terminals of the branch on one stand-in, each with its own store: the fixture's and a
// second one enrolled with the same code, the waiter signed in on it.
class DevCloudTwoTerminals : public DevCloudCore {
 protected:
  std::shared_ptr<Core> other;

  void SetUp() override {
    DevCloudCore::SetUp();
    other = velto::test::make_test_core(clock, sleeper, {.base_url = running.cloud->base_url()}).value();
  }
  void TearDown() override {
    velto::test::release_core(other);
    DevCloudCore::TearDown();
  }
  void both_signed_in() {
    enrol();
    ASSERT_TRUE(activate_device(*other, "1234 5678").has_value());
    ASSERT_TRUE(sign_in(*core, pin("1234", branch)).has_value());
    ASSERT_TRUE(sign_in(*other, pin("2468", branch)).has_value());
    for (Core* c : {core.get(), other.get()}) ASSERT_TRUE(pull_sync_with_status(*c, true, true).has_value());
  }
  http::Response replay(const std::string& body) {
    const http::HeaderList bearer{{"Authorization", "Bearer " + core->net().token().value_or("")}};
    return send("POST", running.cloud->base_url() + "/sync/replay", body, bearer);
  }
  static std::string status_of(Core& c, const std::string& table_id) {
    auto tables = tables::load_floor_tables(c.store());
    if (!tables) return "?";
    const tables::TableWire* t = tables::find_table(*tables, table_id);
    return t ? t->status : "-";
  }
};

// A party moved by the terminal from T1 to a free T2 (the core's swap of the two tables): after
// their pulls both terminals show T1 free and T2 seated with the party and its bill, and the
// kitchen board names T2.
TEST_F(DevCloudTwoTerminals, APartyMovedToAFreeTableLeavesTheFirstFreeOnBothTerminals) {
  both_signed_in();
  const json::Value floor = seed_value("floor.json");
  const std::string t1 = text_of((*floor.find("tables")->as_array())[0], "id");
  const std::string t2 = text_of((*floor.find("tables")->as_array())[1], "id");
  const std::string teller = text_of((*seed_value("staff.json").as_array())[0], "id");
  ASSERT_TRUE(seat_table(*core, t1, 3).has_value());
  ASSERT_TRUE(flush_outbox(*core).has_value());
  const http::Response fired = replay(
      R"({"op":")" + std::string(store::op::fire_open_ticket) + R"(","teller_id":")" + teller +
      R"(","request":{"branch_id":")" + branch +
      R"(","idempotency_key":"7b0c2f3e-0000-4000-8000-0000000000e1","items":[{"menu_item_id":"d684ee2a-c550-5d76-8476-18f9409ef91d","quantity":1,"unit_price":4500}],"table_id":")" +
      t1 + R"("}})");
  ASSERT_EQ(fired.status, 200) << fired.body;
  for (Core* c : {core.get(), other.get()}) {
    ASSERT_TRUE(pull_sync_with_status(*c, false, true).has_value());
    ASSERT_EQ(status_of(*c, t1), "seated");
  }

  auto moved = swap_floor_tables(*core, t1, t2);
  ASSERT_TRUE(moved.has_value()) << moved.error().display();
  auto waiting = store::outbox_pending_count(core->store());
  ASSERT_TRUE(waiting.has_value());
  EXPECT_EQ(*waiting, 0u) << "the move was taken";
  for (Core* c : {core.get(), other.get()}) {
    SCOPED_TRACE(c == core.get() ? "the terminal that moved it" : "the other terminal");
    ASSERT_TRUE(pull_sync_with_status(*c, false, true).has_value());
    EXPECT_EQ(status_of(*c, t1), "free");
    EXPECT_EQ(status_of(*c, t2), "seated");
    auto bills = tables::open_tickets_from_rows(c->store(), branch);
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0].table_id.value().to_string(), t2);
    auto board = feeds::read_kitchen_tickets(c->store(), c->session(), std::nullopt, "en");
    ASSERT_TRUE(board.has_value()) << board.error().display();
    ASSERT_EQ(board->size(), 1u);
    EXPECT_EQ((*board)[0].table_label.value_or(""), "T2");
  }
}

// The service away, the teller charged T1's bill and then tapped "Cleared"; her settle waited its
// turn (behind the bill's opening from the waiter's terminal, mirrored on hers) while the clear was
// due already. Once the service is back, the clear goes after the settle, not before it: T1 reads
// free on both terminals after their pulls, not "Needs clearing" as the settle left it.
TEST_F(DevCloudTwoTerminals, ATableClearedAfterItsBillWasChargedReadsFreeWhicheverOfTheTwoWaitedLonger) {
  both_signed_in();
  const std::string t1 = seed_table(0);
  const std::string teller = text_of((*seed_value("staff.json").as_array())[0], "id");
  ASSERT_TRUE(seat_table(*other, t1, 2).has_value());
  ASSERT_TRUE(flush_outbox(*other).has_value());
  const http::HeaderList bearer{{"Authorization", "Bearer " + other->net().token().value_or("")}};
  const std::string bill =
      fire_bill(running.cloud->base_url(), bearer, teller, branch, t1, 2, "7b0c2f3e-0000-4000-8000-0000000000c1");
  ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());

  // The settle and the clear as the teller's terminal queues them; the settle still waits a minute.
  const auto queued = [&](const std::string& id, std::string_view op, const std::string& payload,
                          std::optional<std::string> till) {
    store::NewOutboxEntry e;
    e.id = e.idempotency_key = id;
    e.op_type = std::string(op);
    e.payload = payload;
    e.event_at = core->store().now_stamp();
    e.user_id = core->session_snapshot()->user_id;
    e.till_id = std::move(till);
    auto seq = store::outbox_enqueue(core->store(), e);
    EXPECT_TRUE(seq.has_value());
    return seq.value_or(0);
  };
  const std::string till = text_of(seed_value("till.json"), "id");
  const auto settle = queued(bill + ":settle", store::op::settle_open_ticket,
                             R"({"request":{"payment_method":"Cash","till_id":")" + till + R"("},"ticket_id":")" + bill + R"("})",
                             till);
  queued("table-clear:" + t1 + ":7b0c2f3e-0000-4000-8000-0000000000c2", store::op::clear_table,
         R"({"table_id":")" + t1 + R"(","request":{}})", std::nullopt);
  ASSERT_TRUE(store::outbox_defer(core->store(), settle, clock.now_unix_millis() + 60'000));
  ASSERT_TRUE(flush_outbox(*core).has_value());
  clock.advance(std::chrono::minutes(2));
  ASSERT_TRUE(flush_outbox(*core).has_value());
  auto waiting = store::outbox_pending_count(core->store());
  ASSERT_TRUE(waiting.has_value());
  EXPECT_EQ(*waiting, 0u);
  for (Core* c : {core.get(), other.get()}) {
    SCOPED_TRACE(c == core.get() ? "the teller's terminal" : "the waiter's terminal");
    ASSERT_TRUE(pull_sync_with_status(*c, false, true).has_value());
    EXPECT_EQ(status_of(*c, t1), "free");
  }
}

// The kitchen hears of a bill's line voided and of its charge. T1's round of two lines: the
// waiter voids one on his terminal, whose board strikes it at once (the void still queued), the
// teller's once the service has it; the other line bumped makes the ticket ready on both; the bill
// charged takes the ticket off both boards. The ticket's id is the one each terminal gives the
// round (the kitchen id of its key), so a peer's copy of it announced over the LAN gives way.
TEST_F(DevCloudTwoTerminals, ABillsVoidedLineAndItsChargeReachBothKitchenBoards) {
  both_signed_in();
  const std::string t1 = text_of((*seed_value("floor.json").find("tables")->as_array())[0], "id");
  const std::string teller = text_of((*seed_value("staff.json").as_array())[0], "id");
  const std::string key = "7b0c2f3e-0000-4000-8000-0000000000f1";
  const std::string espresso = R"({"menu_item_id":"d684ee2a-c550-5d76-8476-18f9409ef91d","quantity":1,"unit_price":4500})";
  const http::Response fired = replay(R"({"op":")" + std::string(store::op::fire_open_ticket) + R"(","teller_id":")" +
                                      teller + R"(","request":{"branch_id":")" + branch + R"(","idempotency_key":")" +
                                      key + R"(","items":[)" + espresso + "," + espresso + R"(],"table_id":")" + t1 +
                                      R"("}})");
  ASSERT_EQ(fired.status, 200) << fired.body;
  const std::string ticket = text_of(json::from_json<json::Value>(fired.body).value(), "id");
  for (Core* c : {core.get(), other.get()}) ASSERT_TRUE(pull_sync_with_status(*c, false, true).has_value());
  const auto board_of = [](Core& c) {
    auto board = feeds::read_kitchen_tickets(c.store(), c.session(), std::nullopt, "en");
    EXPECT_TRUE(board.has_value()) << board.error().display();
    return board ? *board : std::vector<tables::KdsTicketView>{};
  };
  const auto voided_lines = [](const tables::KdsTicketView& t) {
    std::vector<bool> out;
    for (const tables::KdsLineView& line : t.items) out.push_back(line.voided);
    return out;
  };
  auto board = board_of(*core);
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(board[0].id, print::kitchen_uuid(key).value());
  const auto bills = tables::open_tickets_from_rows(other->store(), branch);
  ASSERT_EQ(bills.size(), 1u);
  ASSERT_EQ(bills[0].items.size(), 2u);

  auto voided = void_ticket_line(*other, ticket, bills[0].items[1].id.to_string(), std::string("mistake"));
  ASSERT_TRUE(voided.has_value()) << voided.error().display();
  // The void asks the waiter's terminal to send at once: on a loaded machine its background drain may
  // already have had it taken, when the board holds the service's word from its next pull.
  const auto pending = store::outbox_list_pending(other->store());
  ASSERT_TRUE(pending.has_value());
  const bool still_queued = std::ranges::any_of(
      *pending, [](const store::OutboxEntry& e) { return e.op_type == store::op::void_ticket_line; });
  if (!still_queued) {
    ASSERT_TRUE(pull_sync_with_status(*other, false, true).has_value());
  }
  board = board_of(*other);
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(voided_lines(board[0]), (std::vector<bool>{false, true}))
      << (still_queued ? "the waiter's board, the void still queued" : "the waiter's board, the void taken");
  EXPECT_EQ(board[0].status, "firing");
  EXPECT_EQ(voided_lines(board_of(*core)[0]), (std::vector<bool>{false, false})) << "the teller's board before its pull";

  ASSERT_TRUE(flush_outbox(*other).has_value());
  ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());
  board = board_of(*core);
  ASSERT_EQ(board.size(), 1u);
  EXPECT_EQ(voided_lines(board[0]), (std::vector<bool>{false, true})) << "the teller's board, from the service";
  const http::Response bumped = replay(R"({"op":")" + std::string(store::op::bump_kitchen_item) + R"(","item_id":")" +
                                       board[0].items[0].id + R"(","teller_id":")" + teller + R"("})");
  ASSERT_EQ(bumped.status, 200) << bumped.body;
  for (Core* c : {core.get(), other.get()}) {
    SCOPED_TRACE(c == core.get() ? "the teller's terminal" : "the waiter's terminal");
    ASSERT_TRUE(pull_sync_with_status(*c, false, true).has_value());
    board = board_of(*c);
    ASSERT_EQ(board.size(), 1u);
    EXPECT_EQ(board[0].status, "ready") << "the one line left to cook is done";
  }

  const http::Response settled =
      replay(R"({"op":")" + std::string(store::op::settle_open_ticket) + R"(","ticket_id":")" + ticket +
             R"(","teller_id":")" + teller + R"(","request":{"payment_method":"Cash","till_id":")" +
             text_of(seed_value("till.json"), "id") + R"("}})");
  ASSERT_EQ(settled.status, 200) << settled.body;
  for (Core* c : {core.get(), other.get()}) {
    SCOPED_TRACE(c == core.get() ? "the teller's terminal" : "the waiter's terminal");
    ASSERT_TRUE(pull_sync_with_status(*c, false, true).has_value());
    EXPECT_TRUE(board_of(*c).empty()) << "the charged bill's ticket leaves the board";
  }
}

// The same act made again later is a second act: the party moved T1 -> T2 -> T4 -> T2 -> T4 ends at
// T4 on both terminals and at the service, and T3 seated, cleared, seated and cleared is free on
// both (each seat and clear its own). Every one of the eight is applied.
TEST_F(DevCloudTwoTerminals, EqualActsAtTwoTimesAreBothApplied) {
  both_signed_in();
  const std::string t1 = seed_table(0), t2 = seed_table(1), t3 = seed_table(2), t4 = seed_table(3);
  const std::string teller = text_of((*seed_value("staff.json").as_array())[0], "id");
  ASSERT_TRUE(seat_table(*core, t1, 2).has_value());
  ASSERT_TRUE(flush_outbox(*core).has_value());
  const http::HeaderList bearer{{"Authorization", "Bearer " + core->net().token().value_or("")}};
  fire_bill(running.cloud->base_url(), bearer, teller, branch, t1, 2, "7b0c2f3e-0000-4000-8000-0000000000e7");
  const auto pulled = [&] {
    for (Core* c : {core.get(), other.get()}) ASSERT_TRUE(pull_sync_with_status(*c, false, true).has_value());
  };
  pulled();
  const std::int64_t applied = running.cloud->applied_commands();
  for (const auto& [from, to] : {std::pair{t1, t2}, std::pair{t2, t4}, std::pair{t4, t2}, std::pair{t2, t4}}) {
    auto moved = swap_floor_tables(*core, from, to);
    ASSERT_TRUE(moved.has_value()) << moved.error().display();
    ASSERT_EQ(store::outbox_pending_count(core->store()).value(), 0u);
    pulled();
  }
  for (int round = 0; round < 2; ++round) {
    ASSERT_TRUE(seat_table(*core, t3, 2).has_value());
    ASSERT_TRUE(flush_outbox(*core).has_value());
    ASSERT_TRUE(clear_table(*core, t3).has_value());
    ASSERT_TRUE(flush_outbox(*core).has_value());
    pulled();
  }
  EXPECT_EQ(running.cloud->applied_commands(), applied + 8);
  for (Core* c : {core.get(), other.get()}) {
    SCOPED_TRACE(c == core.get() ? "the terminal that moved it" : "the other terminal");
    EXPECT_EQ(status_of(*c, t4), "seated");
    EXPECT_EQ(status_of(*c, t2), "free");
    EXPECT_EQ(status_of(*c, t3), "free");
    auto bills = tables::open_tickets_from_rows(c->store(), branch);
    ASSERT_EQ(bills.size(), 1u);
    EXPECT_EQ(bills[0].table_id.value().to_string(), t4);
  }
  const http::Response at_service = send("GET", running.cloud->base_url() + "/floor/tables?branch_id=" + branch, {}, bearer);
  ASSERT_EQ(at_service.status, 200) << at_service.body;
  auto listed = tables::decode_floor_tables(at_service.body);
  ASSERT_TRUE(listed.has_value()) << at_service.body;
  for (const auto& [id, want] : {std::pair{t2, "free"}, std::pair{t3, "free"}, std::pair{t4, "seated"}}) {
    const tables::TableWire* t = tables::find_table(*listed, id);
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->status, want) << t->label;
  }
}

// The service's live events: what it applied goes at once to the streams of its topic, naming the
// device whose command it was. A table seated and a bill fired on one terminal reach a stream of
// the floor; the bill's round reaches the kitchen's stream, which hears nothing of the floor; a
// command sent again under a key already applied publishes nothing.
TEST_F(DevCloudTwoTerminals, TheServicePublishesWhatItAppliedToTheStreamsOfItsTopics) {
  both_signed_in();
  ASSERT_TRUE(refresh_catalog(*other, true).has_value());
  const std::string t2 = seed_table(1), t5 = seed_table(4), t6 = seed_table(5);
  const std::string stream = "/realtime/stream?branch_id=" + branch + "&topics=";
  const std::string bearer = "Authorization: Bearer " + core->net().token().value_or("") + "\r\n";
  velto::testing::StreamSocket floor_stream(running.cloud->port(), stream + "floor%2Cbookings", bearer);
  velto::testing::StreamSocket kitchen_stream(running.cloud->port(), stream + "kitchen", bearer);
  ASSERT_TRUE(floor_stream.read_until("\r\n\r\n"));
  ASSERT_TRUE(kitchen_stream.read_until("\r\n\r\n"));
  const std::string device = other->lan_device_id();
  const auto count = [](const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
    return n;
  };

  ASSERT_TRUE(seat_table(*other, t2, 2).has_value());
  ASSERT_TRUE(flush_outbox(*other).has_value());
  ASSERT_TRUE(floor_stream.read_until(t2));
  EXPECT_NE(floor_stream.received.find("event: table.updated"), std::string::npos);
  EXPECT_NE(floor_stream.received.find(device), std::string::npos) << "the origin's device";

  const cart::CartEnv env = cart_env(*other);
  ASSERT_TRUE(cart::add_item_to_cart(env, t2, "d684ee2a-c550-5d76-8476-18f9409ef91d", "", 0));
  auto fired = fire_ticket(*other, tables::FireTicketInput{.table_id = t2});
  ASSERT_TRUE(fired.has_value()) << fired.error().display();
  ASSERT_TRUE(flush_outbox(*other).has_value());
  ASSERT_TRUE(kitchen_stream.read_until("event: kitchen.fired"));
  ASSERT_TRUE(kitchen_stream.read_until("\n\n"));
  EXPECT_NE(kitchen_stream.received.find(device), std::string::npos);
  EXPECT_NE(kitchen_stream.received.find("round_idempotency_key"), std::string::npos);

  // The same clear sent twice under one key, then a clear of another table as the marker.
  const std::string teller = text_of((*seed_value("staff.json").as_array())[0], "id");
  const auto clear = [&](const std::string& table, const std::string& key) {
    return replay(R"({"op":")" + std::string(store::op::clear_table) + R"(","idempotency_key":")" + key +
                  R"(","teller_id":")" + teller + R"(","table_id":")" + table + R"(","request":{}})");
  };
  ASSERT_EQ(clear(t5, "table-clear:t5:a").status, 200);
  ASSERT_EQ(clear(t5, "table-clear:t5:a").status, 200);
  ASSERT_EQ(clear(t6, "table-clear:t6:a").status, 200);
  ASSERT_TRUE(floor_stream.read_until(t6));
  ASSERT_TRUE(floor_stream.read_until("\n\n"));
  EXPECT_EQ(count(floor_stream.received, "\"table_id\":\"" + t5 + "\""), 1u) << "the repeat published nothing";
  // The floor heard the seat, the fire's table, the clear and the marker.
  EXPECT_EQ(count(floor_stream.received, "event: table.updated"), 4u);
  EXPECT_EQ(count(floor_stream.received, "event: kitchen."), 0u);

  ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());
  const auto pulled = feeds::read_kitchen_tickets(core->store(), core->session(), std::nullopt, "en");
  ASSERT_TRUE(pulled.has_value() && !pulled->empty());
  const http::Response bumped = replay(R"({"op":")" + std::string(store::op::bump_kitchen_item) + R"(","item_id":")" +
                                       (*pulled)[0].items[0].id + R"(","teller_id":")" + teller + R"("})");
  ASSERT_EQ(bumped.status, 200) << bumped.body;
  ASSERT_TRUE(kitchen_stream.read_until("event: kitchen.item_bumped"));
  EXPECT_EQ(count(kitchen_stream.received, "event: table.updated"), 0u) << "the kitchen hears nothing of the floor";
}

// A sale voided at the service stays voided on both terminals after an incremental pull and after
// a full one.
TEST_F(DevCloudTwoTerminals, AVoidedSaleStaysVoidedOnBothTerminalsAfterEveryPull) {
  both_signed_in();
  const http::Response sale = replay(sale_command(Uuid::v4().to_string(), 9000));
  ASSERT_EQ(sale.status, 200) << sale.body;
  const std::string order = text_of(json::from_json<json::Value>(sale.body).value(), "id");
  for (Core* c : {core.get(), other.get()}) ASSERT_TRUE(pull_sync_with_status(*c, false, true).has_value());
  ASSERT_EQ(replay(R"({"op":")" + std::string(store::op::void_order) + R"(","order_id":")" + order +
                   R"(","teller_id":"t","request":{"reason":"other"}})")
                .status,
            200);
  auto ledger_status = [&](Core& c) {
    auto locked = c.store().store_lock();
    auto status = locked.conn().query_optional<std::string>(
        "SELECT status FROM ledger_orders WHERE server_id = ?1 OR okey = ?1", order);
    return status && *status ? **status : std::string("-");
  };
  for (bool full : {false, true}) {
    for (Core* c : {core.get(), other.get()}) {
      SCOPED_TRACE(std::string(full ? "full" : "incremental") + (c == core.get() ? ", first" : ", second"));
      ASSERT_TRUE(pull_sync_with_status(*c, full, true).has_value());
      EXPECT_EQ(ledger_status(*c), "voided");
    }
  }
}

// The LAN of the two terminals: each node started on the branch's secret (no beacon of its own, no
// DNS-SD), the second one's beacon receiver on a loopback port of its own, to which the test sends
// the first one's beacons as its sender would.
class DevCloudTwoTerminalsOnTheLan : public DevCloudTwoTerminals {
 protected:
  std::function<void()> stop_receiver;
  std::uint16_t receiver_port = 0;

  void TearDown() override {
    // Let go of the receiver's socket here, before the terminal's loop ends with its core: kept by
    // the fixture until after, an open socket was closed on a loop already gone (when the loop had
    // not yet run the close this asks of it).
    if (stop_receiver) stop_receiver();
    stop_receiver = nullptr;
    lan_stop(*other);
    lan_stop(*core);
    DevCloudTwoTerminals::TearDown();
  }
  void start_lans() {
    for (Core* c : {core.get(), other.get()}) {
      lan::LanOptions o;
      o.tcp_port = 0;
      o.beacon = false;
      o.beacon_port = 0;
      o.report = [](std::string_view, obs::ReportLevel, std::string) {};
      c->lan().set_options(std::make_shared<lan::LanOptions>(o));
      ASSERT_TRUE(c->store().kv_set("offline_auth_bundle", R"({"lan_secret":"00112233445566778899aabbccddeeff"})"));
      auto started = lan_start(*c);
      ASSERT_TRUE(started.has_value()) << started.error().display();
    }
    auto state = other->lan().node()->state();
    auto socket = lan::lan_bind_beacon(state);
    ASSERT_TRUE(socket.has_value()) << socket.error().display();
    receiver_port = lan::beacon_socket_port(**socket);
    stop_receiver = lan::lan_beacon_recv_start(state, *socket);
  }
  // One beacon of the first terminal, as it stands now, sent to the second over loopback.
  void beacon_from_first() {
    auto state = core->lan().node()->state();
    const std::string datagram = lan::lan_beacon_datagram(state->identity().key, lan::lan_current_beacon(*state));
    const int fd = ::socket(AF_INET, SOCK_DGRAM, 0);
    ASSERT_GE(fd, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(receiver_port);
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const auto sent = ::sendto(fd, datagram.data(), datagram.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to);
    ::close(fd);
    ASSERT_EQ(sent, static_cast<ssize_t>(datagram.size()));
  }
  // The second terminal's list of the branch's open tills, each as "<till id> <source>".
  std::vector<std::string> listed_on_second() {
    std::vector<std::string> out;
    auto rows = branch_open_tills(*other);
    EXPECT_TRUE(rows.has_value());
    for (const auto& t : rows.value_or(std::vector<till_ops::BranchOpenTillView>{})) out.push_back(t.till_id + " " + t.source);
    return out;
  }
  // The second terminal's list once the first one's beacon reached it carrying `tills` (the
  // receiver works on its own thread).
  bool second_hears(const std::vector<std::string>& tills) {
    return lan::test::eventually([&] {
      std::vector<std::string> heard;
      for (const lan::PeerTill& t : other->lan().node()->state()->live_peer_tills()) heard.push_back(t.till_id);
      return heard == tills;
    });
  }
};

// Mona's till is open on the first terminal; Karim on the second sees it through its beacon and
// force-closes it. The second's list drops it once the first hears of the close and its next
// refresh forgets the till (the beacon handed the tills open there again); a second force close
// says so in words; Mona's pay-out after the force close is refused with words, not a failure.
TEST_F(DevCloudTwoTerminalsOnTheLan, AForceClosedTillLeavesTheBeaconOfTheTerminalItWasOpenOn) {
  enrol();
  ASSERT_TRUE(activate_device(*other, "1234 5678").has_value());
  ASSERT_TRUE(sign_in(*core, pin("1234", branch)).has_value());
  ASSERT_TRUE(sign_in(*other, pin("5678", branch)).has_value());
  for (Core* c : {core.get(), other.get()}) ASSERT_TRUE(pull_sync_with_status(*c, true, true).has_value());
  start_lans();
  // Mona's till, open at the service, taken up by her terminal.
  auto adopted = refresh_till(*core);
  ASSERT_TRUE(adopted.has_value() && adopted->has_value()) << (adopted ? "none" : adopted.error().display());
  const std::string till_id = (*adopted)->id;
  ASSERT_TRUE(pull_sync_with_status(*other, false, true).has_value());
  beacon_from_first();
  ASSERT_TRUE(second_hears({till_id}));
  EXPECT_EQ(listed_on_second(), std::vector<std::string>{till_id + " both"});

  auto closed = force_close_till(*other, till_id, "end of day");
  ASSERT_TRUE(closed.has_value()) << closed.error().display();
  auto again = force_close_till(*other, till_id, "end of day");
  ASSERT_FALSE(again.has_value());
  EXPECT_EQ(again.error().detail, "This till is already closed.") << again.error().display();

  // The first terminal hears of it with its pull: its beacon no longer announces the till, before
  // anything on it refreshes the till; a pay-out now is refused.
  ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());
  beacon_from_first();
  ASSERT_TRUE(second_hears({})) << "the first terminal's beacon still announces the till";
  EXPECT_EQ(listed_on_second(), std::vector<std::string>{});
  auto paid = record_cash_movement(*core, till_ops::CashMovementInput{.amount = -500, .note = "milk", .kind = "pay_out"});
  ASSERT_FALSE(paid.has_value());
  EXPECT_EQ(paid.error(), VeltoError::validation("till", "no open till")) << paid.error().display();
  // Its next refresh forgets the till, and the beacon stays without it.
  auto refreshed = refresh_till(*core);
  ASSERT_TRUE(refreshed.has_value()) << refreshed.error().display();
  EXPECT_EQ(*refreshed, std::nullopt) << "the force-closed till forgotten";
  beacon_from_first();
  ASSERT_TRUE(second_hears({}));
}

// Mona's till, open since the seed's New Year's morning, takes a sale; Karim force-closes it from
// the second terminal. An hour later each terminal's retention pass dates the till by that close,
// not by its opening a year before: the till and its sale stay on both.
TEST_F(DevCloudTwoTerminals, AFortyDayOldTillForceClosedNowKeepsItsSalesThroughTheRetentionPass) {
  enrol();
  ASSERT_TRUE(activate_device(*other, "1234 5678").has_value());
  monas_till_open(*core, branch);
  ASSERT_TRUE(sign_in(*other, pin("5678", branch)).has_value());
  auto adopted = refresh_till(*core);
  ASSERT_TRUE(adopted.has_value() && adopted->has_value()) << (adopted ? "none" : adopted.error().display());
  const std::string till_id = (*adopted)->id;
  ASSERT_TRUE(sell_espresso(*core).has_value());
  delivered(*core);
  ASSERT_TRUE(pull_sync_with_status(*other, true, true).has_value());

  ASSERT_TRUE(force_close_till(*other, till_id, "left open").has_value());
  ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());
  ASSERT_TRUE(pull_sync_with_status(*other, false, true).has_value());

  // The terminals' clocks at the service's now and an hour on: the till was opened long before
  // the 30 days the ledger keeps closed tills.
  clock.set_wall(SystemClock::instance().now_unix_nanos() + std::int64_t{3'600} * 1'000'000'000);
  for (Core* c : {core.get(), other.get()}) {
    SCOPED_TRACE(c == core.get() ? "Mona's terminal" : "Karim's terminal");
    const auto read = [&](const char* sql) {
      auto locked = c->store().store_lock();
      return locked.conn().query_one<std::string>(sql, till_id).value_or("?");
    };
    ASSERT_EQ(read("SELECT status FROM ledger_tills WHERE id=?1"), "force_closed");
    ASSERT_EQ(read("SELECT CAST(COUNT(*) AS TEXT) FROM ledger_orders WHERE till_id=?1"), "1");
    ASSERT_TRUE(ledger::ledger_prune_retention(c->store()).has_value());
    EXPECT_EQ(read("SELECT CAST(COUNT(*) AS TEXT) FROM ledger_orders WHERE till_id=?1"), "1") << "the sale of the till closed today";
    EXPECT_EQ(read("SELECT CAST(COUNT(*) AS TEXT) FROM ledger_tills WHERE id=?1"), "1") << "the till closed today";
  }
}

// Mona closes her own till on the first terminal: its beacon drops it at once, and neither the
// close's answer, the pulls nor the refreshes after it bring it back.
TEST_F(DevCloudTwoTerminalsOnTheLan, AClosedTillLeavesTheBeaconAndStaysOut) {
  enrol();
  ASSERT_TRUE(activate_device(*other, "1234 5678").has_value());
  ASSERT_TRUE(sign_in(*core, pin("1234", branch)).has_value());
  ASSERT_TRUE(sign_in(*other, pin("5678", branch)).has_value());
  for (Core* c : {core.get(), other.get()}) ASSERT_TRUE(pull_sync_with_status(*c, true, true).has_value());
  start_lans();
  auto adopted = refresh_till(*core);
  ASSERT_TRUE(adopted.has_value() && adopted->has_value());
  const std::string till_id = (*adopted)->id;
  beacon_from_first();
  ASSERT_TRUE(second_hears({till_id}));

  auto closed = close_till(*core, till_ops::CloseTillInput{.counted_cash = 52000, .leave_held_open = true});
  ASSERT_TRUE(closed.has_value()) << closed.error().display();
  beacon_from_first();
  ASSERT_TRUE(second_hears({})) << "the close's own beacon";
  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(flush_outbox(*core).has_value());
    for (Core* c : {core.get(), other.get()}) ASSERT_TRUE(pull_sync_with_status(*c, false, true).has_value());
    auto refreshed = refresh_till(*core);
    ASSERT_TRUE(refreshed.has_value()) << refreshed.error().display();
    EXPECT_FALSE(refreshed->has_value() && (*refreshed)->is_open);
    beacon_from_first();
    ASSERT_TRUE(second_hears({}));
    EXPECT_EQ(listed_on_second(), std::vector<std::string>{});
  }
}

}  // namespace
}  // namespace velto::devcloud
