// One terminal's core against the stand-in through a day at the till: online orders finalised
// into sales, a cash tip, a PIN's punches, and the till the service names open at sign-in.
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
#include <thread>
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
#include "core/lan/lan_beacon.h"
#include "core/lan/lan_options.h"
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
#include "core/tables/open_tickets.h"
#include "core/text/catalog.h"
#include "core/till/current_till.h"
#include "core/till/till_commands.h"
#include "core/till_ops/till_lock.h"
#include "core/wiring/attendance_wiring.h"
#include "core/wiring/cart_wiring.h"
#include "core/wiring/catalog_wiring.h"
#include "core/wiring/charge_wiring.h"
#include "core/wiring/delivery_wiring.h"
#include "core/wiring/device_wiring.h"
#include "core/wiring/enrolment_wiring.h"
#include "core/wiring/outbox_wiring.h"
#include "core/wiring/pull_wiring.h"
#include "core/wiring/realtime_wiring.h"
#include "core/wiring/settle_wiring.h"
#include "core/wiring/sign_in_wiring.h"
#include "core/wiring/till_wiring.h"
#include "devcloud/dev_cloud_test_support.h"
#include "devcloud/standin_test_support.h"
#include "testing/stream_socket.h"
#include "testing/temp_dir.h"

namespace velto::devcloud {
namespace {

// The seed's three online orders reach the terminal through the pull; one added by hand (the
// README's request, no staff token) is in the queue's rows after the next pull, accepted with a
// ready time, moved through its steps and finalised into a sale that comes back through the pull.
TEST_F(DevCloudCore, AnOnlineOrderAddedByHandIsAcceptedMovedThroughItsStepsAndFinalisedIntoASale) {
  enrol();
  ASSERT_TRUE(sign_in(*core, pin("1234", branch)).has_value());
  ASSERT_TRUE(pull_sync_with_status(*core, true, true).has_value());
  auto statuses = [&] {
    std::map<std::string, std::string> out;
    for (const json::Value& row : store::sync_rows_read_type(core->store(), branch, "delivery")) {
      out[text_of(row, "id")] = text_of(row, "status");
    }
    return out;
  };
  std::multiset<std::string> seeded;
  for (const auto& [id, status] : statuses()) seeded.insert(status);
  EXPECT_EQ(seeded, (std::multiset<std::string>{"preparing", "ready", "received"}));

  const std::string base = running.cloud->base_url();
  const struct {
    const char* body;
    int status;
  } cases[] = {
      {R"({"customer_phone":"0100","items":[{"menu_item_id":"d684ee2a-c550-5d76-8476-18f9409ef91d"}]})", 422},
      {R"({"customer_name":"Hana","customer_phone":"0100","items":[]})", 422},
      {R"({"customer_name":"Hana","customer_phone":"0100","items":[{"menu_item_id":"nope"}]})", 422},
      {R"({"customer_name":"Hana","customer_phone":"0100","channel":"drone","items":[{"menu_item_id":"d684ee2a-c550-5d76-8476-18f9409ef91d"}]})", 422},
      {R"({"customer_name":"Hana","customer_phone":"0100","items":[{"menu_item_id":"d684ee2a-c550-5d76-8476-18f9409ef91d","quantity":0}]})", 422},
  };
  for (const auto& c : cases) EXPECT_EQ(send("POST", base + "/delivery-orders", c.body).status, c.status) << c.body;
  const http::Response added = send(
      "POST", base + "/delivery-orders",
      R"({"address_line":"5 Hassan Sabri","customer_name":"Hana","customer_phone":"01005556667","items":[{"menu_item_id":"d684ee2a-c550-5d76-8476-18f9409ef91d","quantity":2}]})");
  ASSERT_EQ(added.status, 201) << added.body;
  const json::Value order = json::from_json<json::Value>(added.body).value();
  const std::string id = text_of(order, "id");
  EXPECT_EQ(order.find("total")->as_i64(), std::optional<std::int64_t>(9000));

  ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());
  EXPECT_EQ(statuses()[id], "received") << "in the queue within one pull";
  auto accepted = advance_delivery_status(*core, id, "received");
  ASSERT_TRUE(accepted.has_value()) << accepted.error().display();
  EXPECT_EQ(accepted->status, "confirmed");
  auto later = set_delivery_prep_time(*core, id, 10);
  ASSERT_TRUE(later.has_value()) << later.error().display();
  EXPECT_EQ(later->extra_prep_minutes, 10);
  EXPECT_TRUE(later->expected_ready_at.has_value()) << "a ready time once accepted";
  std::string status = "confirmed";
  for (const char* next : {"preparing", "ready"}) {
    auto moved = advance_delivery_status(*core, id, status);
    ASSERT_TRUE(moved.has_value()) << moved.error().display();
    EXPECT_EQ(moved->status, next);
    status = moved->status;
  }
  const std::string cash = "1b2097c1-98e7-583c-b516-ea1dbfa4e722";
  // The sale goes on the terminal's open till.
  ASSERT_TRUE(open_till(*core, 0, std::nullopt).has_value());
  ASSERT_TRUE(flush_outbox(*core).has_value());
  auto sale = post_delivery_finalize(*core, id, cash);
  ASSERT_TRUE(sale.has_value()) << sale.error().display();
  EXPECT_FALSE(post_delivery_finalize(*core, id, cash).has_value()) << "a second finalise is refused";

  ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());
  EXPECT_EQ(statuses()[id], "delivered");
  auto locked = core->store().store_lock();
  auto kept = locked.conn().query_optional<std::string>(
      "SELECT json_extract(raw, '$.order_type') || ' ' || status || ' ' || total_amount FROM ledger_orders "
      "WHERE server_id = ?1 OR okey = ?1",
      sale->order_id);
  ASSERT_TRUE(kept.has_value());
  EXPECT_EQ(kept->value_or("-"), "delivery completed 9000") << "the sale back through the pull";
}

// A finalised online order is a sale with its VAT as any sale has it: 90.00 at 14 % inclusive
// holds 90.00 - 78.95 = 11.05; an in-mall order's 10.00 fee comes on top of the bill, untaxed.
// The till's VAT counts both.
TEST_F(DevCloudCore, AFinalisedOnlineOrderCarriesItsVatIntoTheSaleAndTheTill) {
  enrol();
  ASSERT_TRUE(sign_in(*core, pin("1234", branch)).has_value());
  ASSERT_TRUE(open_till(*core, 0, std::nullopt).has_value());
  ASSERT_TRUE(flush_outbox(*core).has_value());
  const std::string base = running.cloud->base_url();
  const std::string cash = "1b2097c1-98e7-583c-b516-ea1dbfa4e722";
  std::vector<std::string> sales;
  for (const char* channel : {"outside", "in_mall"}) {
    const http::Response added =
        send("POST", base + "/delivery-orders",
             std::string(R"({"channel":")") + channel +
                 R"(","customer_name":"Hana","customer_phone":"01005556667","items":[{"menu_item_id":"d684ee2a-c550-5d76-8476-18f9409ef91d","quantity":2}]})");
    ASSERT_EQ(added.status, 201) << added.body;
    const std::string id = text_of(json::from_json<json::Value>(added.body).value(), "id");
    ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());
    ASSERT_TRUE(advance_delivery_status(*core, id, "received").has_value()) << channel;
    auto sale = post_delivery_finalize(*core, id, cash);
    ASSERT_TRUE(sale.has_value()) << sale.error().display();
    sales.push_back(sale->order_id);
  }
  ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());
  const std::string expected[] = {"9000 1105 1 14 9000", "9000 1105 1 14 10000"};
  for (std::size_t i = 0; i < sales.size(); ++i) {
    auto locked = core->store().store_lock();
    auto kept = locked.conn().query_optional<std::string>(
        "SELECT json_extract(raw, '$.subtotal') || ' ' || json_extract(raw, '$.tax_amount') || ' ' || "
        "coalesce(json_extract(raw, '$.tax_inclusive'), '-') || ' ' || "
        "coalesce(CAST(round(json_extract(raw, '$.tax_rate_applied') * 100) AS INTEGER), '-') || ' ' || "
        "total_amount FROM ledger_orders WHERE server_id = ?1 OR okey = ?1",
        sales[i]);
    ASSERT_TRUE(kept.has_value());
    EXPECT_EQ(kept->value_or("-"), expected[i]);
  }

  auto till = till::require_current_till(core->store());
  ASSERT_TRUE(till.has_value());
  // The open till's figures are the manager's to read.
  const http::Response report = send("GET", base + "/tills/" + till->id + "/report", {}, bearer_of(base, "5678"));
  ASSERT_EQ(report.status, 200) << report.body;
  const json::Value r = json::from_json<json::Value>(report.body).value();
  EXPECT_EQ(r.find("total_tax")->as_i64(), std::optional<std::int64_t>(2210)) << report.body;
}

}  // namespace
}  // namespace velto::devcloud

namespace velto::devcloud {
namespace {

// An espresso (45.00) in cash with a 10.00 tip in cash, 100.00 handed over: the drawer holds both,
// so the close expects them, and the till's report counts the tip among the cash sales, here and
// at the service alike, before and after the sale reached it.
TEST_F(DevCloudCore, ACashTipIsInTheExpectedCashAndTheReportsCashSales) {
  enrol();
  monas_till_open(*core, branch);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(flush_outbox(*core).has_value());
  auto before = till_close_figures(*core);
  ASSERT_TRUE(before.has_value()) << before.error().display();
  auto report_before = till_report_local(*core);
  ASSERT_TRUE(report_before.has_value()) << report_before.error().display();

  ASSERT_TRUE(cart::add_item_to_cart(cart_env(*core), "", "d684ee2a-c550-5d76-8476-18f9409ef91d", "", 0));
  checkout::CheckoutInput in;
  in.payment_method_id = "1b2097c1-98e7-583c-b516-ea1dbfa4e722";  // cash
  in.tendered_minor = 10000;
  in.tip_minor = 1000;
  auto receipt = charge(*core, std::nullopt, in);
  ASSERT_TRUE(receipt.has_value()) << receipt.error().display();
  EXPECT_EQ(receipt->change_minor, 10000 - 4500 - 1000);

  const auto check = [&](const char* when) {
    SCOPED_TRACE(when);
    auto after = till_close_figures(*core);
    ASSERT_TRUE(after.has_value()) << after.error().display();
    EXPECT_EQ(after->expected_cash - before->expected_cash, 5500) << "the sale and its tip in the drawer";
    auto report = till_report_local(*core);
    ASSERT_TRUE(report.has_value()) << report.error().display();
    EXPECT_EQ(report->expected_cash - report_before->expected_cash, 5500);
    EXPECT_EQ(report->cash_sales - report_before->cash_sales, 5500) << "the report's cash sales";
  };
  check("queued here");
  ASSERT_TRUE(flush_outbox(*core).has_value());
  ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());
  check("at the service");

  auto till = till::require_current_till(core->store());
  ASSERT_TRUE(till.has_value());
  const std::string base = running.cloud->base_url();
  const http::Response served = send("GET", base + "/tills/" + till->id + "/report", {}, bearer_of(base, "5678"));
  ASSERT_EQ(served.status, 200) << served.body;
  const json::Value r = json::from_json<json::Value>(served.body).value();
  EXPECT_EQ(r.find("cash_tips")->as_i64(), std::optional<std::int64_t>(1000)) << served.body;
}

// The attendance link is on in the seed: after the teller signs in the till offers the punch, the
// branch's people are listed (not the kitchen's screen account), and a PIN punches its person in,
// then out, each with the till's own sentence. A wrong PIN is the till's "That PIN isn't right.";
// a punch from no till of the branch is refused.
TEST_F(DevCloudCore, APinPunchesItsPersonInThenOutAtTheTill) {
  enrol();
  ASSERT_TRUE(sign_in(*core, pin("1234", branch)).has_value());
  EXPECT_TRUE(till_wenra_on(*core));
  auto people = branch_people(*core);
  ASSERT_TRUE(people.has_value()) << people.error().display();
  std::set<std::string> names;
  for (const staff::BranchPersonView& p : *people) names.insert(p.name);
  EXPECT_EQ(names, (std::set<std::string>{"Mona", "Karim", "Youssef"}));

  for (const char* way : {"in", "out", "in"}) {
    auto punched = till_punch(*core, " 2468 ");
    ASSERT_TRUE(punched.has_value()) << way << ": " << punched.error().display();
    EXPECT_EQ(punched->name, "Youssef");
    EXPECT_EQ(punched->punched, way);
    EXPECT_TRUE(punched->message.starts_with(std::string("Youssef clocked ") + way + " at ")) << punched->message;
    EXPECT_EQ(punched->message.find('{'), std::string::npos) << punched->message;
  }
  auto wrong = till_punch(*core, "9999");
  ASSERT_FALSE(wrong.has_value());
  EXPECT_EQ(wrong.error().detail, "That PIN isn't right.");

  const std::string punch = R"({"branch_id":")" + branch + R"(","pin":"2468"})";
  const http::Response stranger = send("POST", running.cloud->base_url() + "/staff/attendance/till-punch", punch);
  EXPECT_EQ(stranger.status, 403) << stranger.body;
  EXPECT_EQ(text_of(json::from_json<json::Value>(stranger.body).value(), "resource"), "TILL_ONLY");
  const http::HeaderList bearer{{"Authorization", "Bearer " + core->net().token().value_or("")}};
  EXPECT_EQ(send("POST", running.cloud->base_url() + "/staff/attendance/till-punch",
                 R"({"branch_id":"7b0c2f3e-0000-4000-8000-00000000dead","pin":"2468"})", bearer)
                .status,
            403);
}

// Right after an online sign-in, before the terminal's first pull: a teller whose till is open at
// the service is told the terminal is checking (no opening form, can_open false) until the pull
// brings the till and the refresh takes it up; one with no open till gets the opening form at
// once. A pull that never comes ends the check after its wait: the opening form then shows.
TEST_F(DevCloudCore, SignInBeforeTheFirstPullChecksForTheTillTheServiceNamesOpen) {
  for (const bool open_at_service : {true, false}) {
    SCOPED_TRACE(open_at_service ? "till open at the service" : "no till open");
    velto::test::release_core(core);
    // The service's state from its seed again, with or without the open till.
    running.cloud.reset();
    for (const char* tail : {"", "-wal", "-shm"}) std::filesystem::remove(running.dir.file(std::string("devcloud.db") + tail));
    running.restart(open_at_service);
    core = velto::test::make_test_core(clock, sleeper, {.base_url = running.cloud->base_url()}).value();
    enrol();
    auto signed_in = sign_in(*core, pin("1234", branch));
    ASSERT_TRUE(signed_in.has_value()) << signed_in.error().display();
    ASSERT_FALSE(till::branch_has_full_pull(core->store(), branch)) << "the test needs the moment before the pull";

    EXPECT_EQ(app_route(*core), session::AppRoute::openTill);
    const till_ops::TillLockView before = till_lock(*core);
    EXPECT_TRUE(before.locked);
    EXPECT_EQ(before.reason, open_at_service ? "checking" : "no_till");
    EXPECT_EQ(before.can_open, !open_at_service) << "the opening form only when no till is on its way";
    EXPECT_EQ(before.title, open_at_service ? "Syncing" : "Open the till to start the day");

    if (open_at_service) {
      // The service's word names the till the pull will bring.
      const auto word = till::login_open_till(core->store(), signed_in->user_id);
      ASSERT_TRUE(word && word->till);
      const std::string named = word->till->id.to_string();
      // No pull within the wait: the opening form.
      const std::int64_t signed_in_at = clock.now_unix_nanos();
      clock.set_wall(signed_in_at + (till_ops::kPullWaitSecs + 1) * 1'000'000'000);
      EXPECT_EQ(till_lock(*core).reason, "no_till");
      EXPECT_TRUE(till_lock(*core).can_open);
      clock.set_wall(signed_in_at);
      EXPECT_EQ(till_lock(*core).reason, "checking");

      auto pulled = pull_sync_with_status(*core, true, true);
      ASSERT_TRUE(pulled.has_value()) << pulled.error().display();
      auto refreshed = refresh_till(*core);
      ASSERT_TRUE(refreshed.has_value()) << refreshed.error().display();
      ASSERT_TRUE(refreshed->has_value());
      EXPECT_EQ((*refreshed)->id, named);
      EXPECT_EQ(app_route(*core), session::AppRoute::order);
      EXPECT_FALSE(till_lock(*core).locked);
    } else {
      auto pulled = pull_sync_with_status(*core, true, true);
      ASSERT_TRUE(pulled.has_value()) << pulled.error().display();
      (void)refresh_till(*core);
      EXPECT_EQ(app_route(*core), session::AppRoute::openTill);
      EXPECT_EQ(till_lock(*core).reason, "no_till");
    }
  }
}

}  // namespace
}  // namespace velto::devcloud
