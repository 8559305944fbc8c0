// The stand-in spoken to as a terminal sends to it: its seed, its replayed commands and what the
// pull hands back, its streams through a day of reconnects (two terminals' processes too), and
// the seed's loyalty member through the core's own look-up.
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
#include "core/core_test_fixture.h"
#include "core/lan/lan_beacon.h"
#include "core/lan/lan_options.h"
#include "core/ledger/retention.h"
#include "core/ledger_ops/order_act_context.h"
#include "core/loyalty/loyalty_lookup.h"
#include "core/menu/deal_definitions.h"
#include "core/print/kitchen_ids.h"
#include "core/session/authz_snapshot_check.h"
#include "core/session/capability_catalogue.h"
#include "core/session/device_code.h"
#include "core/session/device_config.h"
#include "core/store/names.h"
#include "core/store/sync_rows.h"
#include "core/sync/replay_ops.h"
#include "core/text/catalog.h"
#include "core/wiring/attendance_wiring.h"
#include "core/wiring/delivery_wiring.h"
#include "core/wiring/enrolment_wiring.h"
#include "core/wiring/loyalty_wiring.h"
#include "core/wiring/pull_wiring.h"
#include "core/wiring/realtime_wiring.h"
#include "core/wiring/settle_wiring.h"
#include "core/wiring/sign_in_wiring.h"
#include "devcloud/standin_test_support.h"
#include "testing/stream_socket.h"
#include "testing/temp_dir.h"

namespace velto::devcloud {
namespace {

// The seed's add-ons and slots are of the types the terminal names: each type has a group title of
// its own in both languages ("order.addon_" + the type), so no two of an item's groups both read
// "Options"; and a slot is called by its type's title, so one group has one name on every item's
// sheet, the one an item without slots shows.
TEST(DevCloud, TheSeedsAddOnTypesEachHaveAGroupTitleOfTheirOwn) {
  std::set<std::string> types;
  const json::Value addons = seed_value("addon_items.json");
  const json::Value items = seed_value("menu_items.json");
  for (const json::Value& addon : *addons.as_array()) types.insert(text_of(addon, "addon_type"));
  for (const json::Value& item : *items.as_array()) {
    const json::Value* slots = item.find("addon_slots");
    if (slots == nullptr || slots->as_array() == nullptr) continue;
    for (const json::Value& slot : *slots->as_array()) {
      const std::string type = text_of(slot, "addon_type");
      types.insert(type);
      SCOPED_TRACE(text_of(item, "name") + " " + type);
      const json::Value* names = slot.find("label_translations");
      ASSERT_NE(names, nullptr);
      EXPECT_EQ(text_of(slot, "label"), text::catalog_lookup("en", "order.addon_" + type));
      for (const char* language : {"en", "ar"})
        EXPECT_EQ(text_of(*names, language), text::catalog_lookup(language, "order.addon_" + type)) << language;
    }
  }
  EXPECT_EQ(types, (std::set<std::string>{"extra", "flavour", "milk_type"}));
  for (const char* language : {"en", "ar"}) {
    std::set<std::string> titles;
    for (const std::string& type : types) {
      const std::string key = "order.addon_" + type;
      const std::string title = text::catalog_lookup(language, key);
      EXPECT_NE(title, key) << type;
      EXPECT_NE(title, text::catalog_lookup(language, "order.addon_other")) << type;
      titles.insert(title);
    }
    EXPECT_EQ(titles.size(), types.size()) << language;
  }
}

TEST(DevCloud, AnUnknownPathIsA404WithItsLogLine) {
  Running running;
  const http::Response health = send("GET", running.cloud->base_url() + "/health");
  EXPECT_EQ(health.status, 200);
  const http::Response unknown = send("GET", running.cloud->base_url() + "/no/such/thing");
  EXPECT_EQ(unknown.status, 404);
  EXPECT_NE(unknown.body.find("/no/such/thing"), std::string::npos);
  const std::vector<std::string> log = running.log();
  ASSERT_EQ(log.size(), 2u);
  EXPECT_EQ(log[0], "GET /health 200 -");
  EXPECT_EQ(log[1], "GET /no/such/thing 404 - (no route)");
}

// The development route that ends sessions: one person's tokens are refused from then on on every
// staff route, their refresh too, while another's still serve; with no body every token goes; a
// person the seed does not have, or a body that names nobody, ends nothing.
TEST(DevCloud, EndingAPersonsSessionRefusesTheirTokensUntilTheySignInAgain) {
  Running running;
  const std::string base = running.cloud->base_url();
  const http::HeaderList mona = bearer_of(base, "1234");
  const http::HeaderList karim = bearer_of(base, "5678");
  ASSERT_EQ(send("GET", base + "/auth/me", {}, mona).status, 200);

  EXPECT_EQ(send("POST", base + "/dev/sessions/end", R"({"name":"Nobody"})").status, 404);
  EXPECT_EQ(send("POST", base + "/dev/sessions/end", R"({"who":"mona"})").status, 422);
  EXPECT_EQ(send("GET", base + "/auth/me", {}, mona).status, 200);

  const http::Response ended = send("POST", base + "/dev/sessions/end", R"({"name":"mona"})");
  ASSERT_EQ(ended.status, 200) << ended.body;
  EXPECT_EQ(ended.body, R"({"ended":1})");
  EXPECT_EQ(send("GET", base + "/auth/me", {}, mona).status, 401);
  EXPECT_EQ(send("POST", base + "/auth/staff/refresh", "{}", mona).status, 401);
  EXPECT_EQ(send("GET", base + "/auth/me", {}, karim).status, 200);
  // Her PIN signs her in again.
  const http::HeaderList again = bearer_of(base, "1234");
  EXPECT_EQ(send("GET", base + "/auth/me", {}, again).status, 200);

  ASSERT_EQ(send("POST", base + "/dev/sessions/end").status, 200);
  EXPECT_EQ(send("GET", base + "/auth/me", {}, karim).status, 401);
  EXPECT_EQ(send("GET", base + "/auth/me", {}, again).status, 401);
}

// The offline bundle carries the branch's LAN secret, long enough for the LAN's frame key; a
// stand-in started without the LAN hands out none, so no terminal of it starts its LAN.
TEST(DevCloud, TheOfflineBundleCarriesALanSecretUnlessTheLanIsOff) {
  const json::Value org = seed_value("org.json");
  testing::TempDir kept;
  std::vector<std::string> secrets;
  // Three starts, two on one state file, one on another; then one without the LAN.
  for (const auto& [state, lan] : {std::pair{std::string("a.db"), true}, std::pair{std::string("a.db"), true},
                                   std::pair{std::string("b.db"), true}, std::pair{std::string("c.db"), false}}) {
    auto started = DevCloud::start(
        {.seed_dir = kSeed, .state_file = kept.file(state), .lan = lan, .log = [](const std::string&) {}});
    ASSERT_TRUE(started.has_value()) << started.error().display();
    const std::string base = (*started)->base_url();
    const http::Response login = send("POST", base + "/auth/login",
                                      R"({"branch_id":")" + text_of(*org.find("branch"), "id") +
                                          R"(","email":null,"org_id":null,"pin":"1234"})");
    ASSERT_EQ(login.status, 200) << login.body;
    const std::string token = text_of(json::from_json<json::Value>(login.body).value(), "token");
    const http::Response bundle = send("GET", base + "/orgs/" + text_of(org, "org_id") + "/offline-auth-bundle", {},
                                       {{"Authorization", "Bearer " + token}});
    ASSERT_EQ(bundle.status, 200) << bundle.body;
    const std::string secret = text_of(json::from_json<json::Value>(bundle.body).value(), "lan_secret");
    if (lan) {
      EXPECT_EQ(secret.size(), 64u) << secret;
      secrets.push_back(secret);
    } else {
      EXPECT_EQ(secret, "");
    }
  }
  ASSERT_EQ(secrets.size(), 3u);
  EXPECT_EQ(secrets[0], secrets[1]) << "a restart hands out the secret its terminals sign with";
  EXPECT_NE(secrets[0], secrets[2]) << "another state, another branch's secret";
}

// A command replayed again with its key is answered as the first time and applied once, also
// after the stand-in restarts on its state file; another key is a new command.
TEST(DevCloud, AReplayedCommandWithAKnownKeyIsAppliedOnce) {
  Running running;
  json::Value org = seed_value("org.json");
  auto login = send("POST", running.cloud->base_url() + "/auth/login",
                    R"({"branch_id":")" + text_of(*org.find("branch"), "id") + R"(","email":null,"org_id":null,"pin":"1234"})");
  ASSERT_EQ(login.status, 200) << login.body;
  const std::string token = text_of(json::from_json<json::Value>(login.body).value(), "token");
  auto replay = [&](const std::string& key) {
    return send("POST", running.cloud->base_url() + "/sync/replay", sale_command(key, 11400),
                {{"Authorization", "Bearer " + token}});
  };
  const http::Response first = replay("sale-1");
  ASSERT_EQ(first.status, 200) << first.body;
  const http::Response again = replay("sale-1");
  EXPECT_EQ(again.body, first.body);
  EXPECT_EQ(again.header("x-velto-sync-seq"), first.header("x-velto-sync-seq"));
  EXPECT_EQ(running.cloud->applied_commands(), 1);
  // The sale's totals are the terminal's, not the stand-in's.
  EXPECT_NE(first.body.find(R"("total_amount":11400)"), std::string::npos);

  running.restart();
  // The tokens went with the old process: sign in again, then the same key once more.
  login = send("POST", running.cloud->base_url() + "/auth/login",
               R"({"branch_id":")" + text_of(*org.find("branch"), "id") + R"(","email":null,"org_id":null,"pin":"1234"})");
  const std::string token2 = text_of(json::from_json<json::Value>(login.body).value(), "token");
  const http::Response after = send("POST", running.cloud->base_url() + "/sync/replay", sale_command("sale-1", 11400),
                                    {{"Authorization", "Bearer " + token2}});
  EXPECT_EQ(after.body, first.body);
  EXPECT_EQ(running.cloud->applied_commands(), 1);

  const http::Response other = send("POST", running.cloud->base_url() + "/sync/replay", sale_command("sale-2", 500),
                                    {{"Authorization", "Bearer " + token2}});
  EXPECT_EQ(other.status, 200);
  EXPECT_NE(other.body, first.body);
  EXPECT_EQ(running.cloud->applied_commands(), 2);
  const std::vector<std::string> log = running.log();
  EXPECT_NE(std::find(log.begin(), log.end(), "POST /sync/replay 200 sale-1"), log.end());
}

// A replayed sale names what it took in both languages: a deal by the seed's names, and a line or an
// add-on the menu does not know by the service's own words, so that an Arabic panel shows no English.
TEST(DevCloud, AReplayedSaleNamesItsDealAndWhatTheMenuLacksInBothLanguages) {
  Running running;
  const json::Value org = seed_value("org.json");
  const json::Value till = seed_value("till.json");
  auto login = send("POST", running.cloud->base_url() + "/auth/login",
                    R"({"branch_id":")" + text_of(*org.find("branch"), "id") + R"(","email":null,"org_id":null,"pin":"1234"})");
  ASSERT_EQ(login.status, 200) << login.body;
  const http::HeaderList bearer{
      {"Authorization", "Bearer " + text_of(json::from_json<json::Value>(login.body).value(), "token")}};
  const std::string command =
      R"({"op":")" + std::string(store::op::create_order) + R"(","idempotency_key":"sale-deal","request":{"branch_id":")" +
      text_of(*org.find("branch"), "id") +
      R"(","items":[{"menu_item_id":"00000000-0000-4000-8000-000000000001","quantity":1,"unit_price":1000,)"
      R"("addons":[{"addon_item_id":"00000000-0000-4000-8000-000000000002","quantity":1,"unit_price":500}]}],)"
      R"("deals":[{"deal_rule_id":"a2ba7a15-0dba-59fc-b377-4e5f23bb5a61","discount":500,"times":1,)"
      R"("lines":[{"line_index":0,"units":1}]}],)"
      R"("payment_method":"cash","subtotal":1500,"tax_amount":0,"till_id":")" +
      text_of(till, "id") + R"(","total_amount":1000}})";
  const http::Response sale = send("POST", running.cloud->base_url() + "/sync/replay", command, bearer);
  ASSERT_EQ(sale.status, 200) << sale.body;
  auto order = api::order_full_from_json(sale.body);
  ASSERT_TRUE(order.has_value()) << order.error().display() << "\n" << sale.body;
  const auto name_in = [](const json::Value& names, const char* language) {
    const json::Value* v = names.find(language);
    return v != nullptr && v->as_string() != nullptr ? *v->as_string() : std::string("(none)");
  };
  ASSERT_EQ(order->items.size(), 1u);
  EXPECT_EQ(order->items[0].item_name, "Item");
  EXPECT_EQ(name_in(order->items[0].name_translations, "ar"), "صنف");
  ASSERT_EQ(order->items[0].addons.size(), 1u);
  EXPECT_EQ(order->items[0].addons[0].addon_name, "Add-on");
  EXPECT_EQ(name_in(order->items[0].addons[0].name_translations, "ar"), "إضافة");
  ASSERT_TRUE(order->deals.has_value());
  ASSERT_EQ(order->deals->size(), 1u);
  EXPECT_EQ(order->deals->at(0).name, "Croissants: buy 2, get 1 free");
  EXPECT_EQ(name_in(order->deals->at(0).name_translations, "ar"), "كرواسون: اشترِ 2 واحصل على 1 مجانًا");
}

// A combo's pick carries its modifier options as add-ons by the options' own ids: the replayed sale
// names the Shakshuka's eggs "Soft" ("برشت"), as the menu does, on the panel and on a reprint.
TEST(DevCloud, AReplayedComboNamesItsPicksModifierOptions) {
  Running running;
  const json::Value org = seed_value("org.json");
  const json::Value till = seed_value("till.json");
  auto login = send("POST", running.cloud->base_url() + "/auth/login",
                    R"({"branch_id":")" + text_of(*org.find("branch"), "id") + R"(","email":null,"org_id":null,"pin":"1234"})");
  ASSERT_EQ(login.status, 200) << login.body;
  const http::HeaderList bearer{
      {"Authorization", "Bearer " + text_of(json::from_json<json::Value>(login.body).value(), "token")}};
  const std::string command =
      R"({"op":")" + std::string(store::op::create_order) + R"(","idempotency_key":"sale-combo-eggs","request":{"branch_id":")" +
      text_of(*org.find("branch"), "id") +
      R"(","items":[{"menu_item_id":"b62fcfd3-ac3b-5dfb-9b62-7ac74722e47a","quantity":1,"unit_price":14500,)"
      R"("combo":{"picks":[{"slot_id":"e99cccf0-1ddb-5930-8fd4-57857b544155",)"
      R"("menu_item_id":"d7daa260-9d41-5010-93cc-b9adde2bb9fd","quantity":1,"surcharge":2500,)"
      R"("addons":[{"addon_item_id":"e9bece46-0bf9-52d5-a5b7-820383191608","quantity":1,"unit_price":0}]}]}}],)"
      R"("payment_method":"cash","subtotal":14500,"tax_amount":0,"till_id":")" +
      text_of(till, "id") + R"(","total_amount":14500}})";
  const http::Response sale = send("POST", running.cloud->base_url() + "/sync/replay", command, bearer);
  ASSERT_EQ(sale.status, 200) << sale.body;
  auto order = api::order_full_from_json(sale.body);
  ASSERT_TRUE(order.has_value()) << order.error().display() << "\n" << sale.body;
  const auto name_in = [](const json::Value& names, const char* language) {
    const json::Value* v = names.find(language);
    return v != nullptr && v->as_string() != nullptr ? *v->as_string() : std::string("(none)");
  };
  ASSERT_EQ(order->items.size(), 2u) << sale.body;
  const api::OrderItemFull& part = order->items[1];
  EXPECT_EQ(part.item_name, "Shakshuka");
  ASSERT_EQ(part.addons.size(), 1u);
  EXPECT_EQ(part.addons[0].addon_name, "Soft");
  EXPECT_EQ(name_in(part.addons[0].name_translations, "ar"), "برشت");
}

// A sale is answered with the full order the service records (its lines named from the menu, its
// leg, the teller who sent it, the number it took), and the same order is served by its id; an
// order it never took is 404 and a request that does not read is refused.
TEST(DevCloud, ASaleIsAnsweredAndServedAsTheFullOrder) {
  Running running;
  json::Value org = seed_value("org.json");
  auto login = send("POST", running.cloud->base_url() + "/auth/login",
                    R"({"branch_id":")" + text_of(*org.find("branch"), "id") + R"(","email":null,"org_id":null,"pin":"1234"})");
  ASSERT_EQ(login.status, 200) << login.body;
  const json::Value signed_in = json::from_json<json::Value>(login.body).value();
  const http::HeaderList bearer{{"Authorization", "Bearer " + text_of(signed_in, "token")}};
  const http::Response sale = send("POST", running.cloud->base_url() + "/sync/replay", sale_command("sale-1", 9000), bearer);
  ASSERT_EQ(sale.status, 200) << sale.body;
  auto order = api::order_full_from_json(sale.body);
  ASSERT_TRUE(order.has_value()) << order.error().display() << "\n" << sale.body;
  ASSERT_EQ(order->items.size(), 1u);
  EXPECT_EQ(order->items[0].item_name, "Espresso");
  EXPECT_EQ(order->items[0].quantity, 2);
  EXPECT_EQ(order->items[0].line_total, 9000);
  EXPECT_EQ(order->items[0].order_id, order->id);
  const json::Value* arabic = order->items[0].name_translations.find("ar");
  ASSERT_NE(arabic, nullptr);
  EXPECT_NE(*arabic->as_string(), "Espresso");
  ASSERT_EQ(order->payment_legs.size(), 1u);
  EXPECT_EQ(order->payment_legs[0].amount, 9000);
  EXPECT_EQ(order->payment_legs[0].method, "cash");
  EXPECT_EQ(order->total_amount, 9000);
  EXPECT_EQ(order->teller_id.to_string(), text_of(*signed_in.find("user"), "id"));
  EXPECT_EQ(std::to_string(order->order_number), sale.header("x-velto-sync-seq").value_or(""));

  const http::Response by_id = send("GET", running.cloud->base_url() + "/orders/" + order->id.to_string(), {}, bearer);
  ASSERT_EQ(by_id.status, 200) << by_id.body;
  EXPECT_EQ(by_id.body, sale.body);

  for (const auto& [what, status, path, body] :
       {std::tuple{"an order it never took", 404, std::string("/orders/") + Uuid::v4().to_string(), std::string()},
        std::tuple{"no token", 401, std::string("/orders/") + order->id.to_string(), std::string()},
        std::tuple{"a sale without its till", 422, std::string("/sync/replay"),
                   std::string(R"({"op":")" + std::string(store::op::create_order) +
                               R"(","idempotency_key":"sale-2","request":{"items":[]}})")}}) {
    const http::HeaderList headers = status == 401 ? http::HeaderList{} : bearer;
    const http::Response r = send(body.empty() ? "GET" : "POST", running.cloud->base_url() + path, body, headers);
    EXPECT_EQ(r.status, status) << what << ": " << r.body;
  }
}

// What the stand-in applied comes back through the pull under the sequence its answer named: the
// snapshot holds the seed's open till, a replayed close of it is the next incremental page's till
// row (closed), and a page from the last position is empty.
// A seated table, then the same table released, come back through the pull with their state, as
// the service's floor holds them: without it the terminal showed a seated table free once its hold
// was acknowledged. A hold of a table the service does not know is refused with 404.
TEST(DevCloud, AppliedTableHoldsAndReleasesComeBackThroughThePull) {
  Running running;
  json::Value org = seed_value("org.json");
  const std::string base = running.cloud->base_url();
  auto login = send("POST", base + "/auth/login",
                    R"({"branch_id":")" + text_of(*org.find("branch"), "id") + R"(","email":null,"org_id":null,"pin":"1234"})");
  const http::HeaderList bearer{{"Authorization", "Bearer " + text_of(json::from_json<json::Value>(login.body).value(), "token")}};
  const std::string table = text_of((*seed_value("floor.json").find("tables")->as_array())[0], "id");
  auto next = *json::from_json<json::Value>(send("POST", base + "/sync/pull", "{}", bearer).body).value().find("next")->as_i64();

  const struct {
    std::string body;
    const char* status;
    std::optional<std::int64_t> party;
  } cases[] = {
      {R"({"op":")" + std::string(store::op::hold_table) +
           R"(","table_id":"%","teller_id":"t","request":{"party_size":3,"seated_at":"2026-01-01T12:00:00Z"}})",
       "seated", 3},
      {R"({"op":")" + std::string(store::op::release_table) +
           R"(","table_id":"%","teller_id":"t","request":{"bus":true}})",
       "dirty", std::nullopt},
      {R"({"op":")" + std::string(store::op::clear_table) + R"(","table_id":"%","teller_id":"t","request":{}})", "free",
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    std::string body = c.body;
    body.replace(body.find('%'), 1, table);
    ASSERT_EQ(send("POST", base + "/sync/replay", body, bearer).status, 200);
    auto page = json::from_json<json::Value>(
                    send("POST", base + "/sync/pull?since=" + std::to_string(next), "{}", bearer).body)
                    .value();
    const json::Array& changes = *page.find("changes")->as_array();
    ASSERT_EQ(changes.size(), 1u);
    EXPECT_EQ(text_of(changes[0], "type"), "floor_table");
    const json::Value& data = *changes[0].find("data");
    EXPECT_EQ(text_of(data, "id"), table);
    EXPECT_EQ(text_of(data, "status"), c.status);
    const json::Value* party = data.find("party_size");
    EXPECT_EQ(party ? party->as_i64() : std::nullopt, c.party);
    next = *page.find("next")->as_i64();
  }
  EXPECT_EQ(send("POST", base + "/sync/replay",
                 R"({"op":")" + std::string(store::op::hold_table) +
                     R"(","table_id":"no-such-table","teller_id":"t","request":{"party_size":2}})",
                 bearer)
                .status,
            404);
  // A second command (another key) that leaves the table as it stands is applied with a sequence
  // of its own (it failed on the record's unique sequence, the row's being the first command's).
  const http::Response again = send("POST", base + "/sync/replay",
                                    R"({"op":")" + std::string(store::op::clear_table) + R"(","table_id":")" + table +
                                        R"(","teller_id":"t2","request":{}})",
                                    bearer);
  EXPECT_EQ(again.status, 200) << again.body;
  EXPECT_GT(std::stoll(again.header("x-velto-sync-seq").value_or("0")), next);
}

TEST(DevCloud, AnAppliedTillCloseComesBackThroughThePull) {
  Running running;
  json::Value org = seed_value("org.json");
  const std::string base = running.cloud->base_url();
  auto login = send("POST", base + "/auth/login",
                    R"({"branch_id":")" + text_of(*org.find("branch"), "id") + R"(","email":null,"org_id":null,"pin":"1234"})");
  const http::HeaderList bearer{{"Authorization", "Bearer " + text_of(json::from_json<json::Value>(login.body).value(), "token")}};
  const std::string till = text_of(seed_value("till.json"), "id");

  const http::Response snapshot = send("POST", base + "/sync/pull", "{}", bearer);
  ASSERT_EQ(snapshot.status, 200) << snapshot.body;
  auto page = json::from_json<json::Value>(snapshot.body).value();
  EXPECT_EQ(*page.find("full")->as_bool(), true);
  const json::Value* tills = page.find("data")->find("till");
  ASSERT_NE(tills, nullptr);
  ASSERT_EQ(tills->as_array()->size(), 1u);
  EXPECT_EQ(text_of((*tills->as_array())[0], "status"), "open");
  const std::int64_t next = *page.find("next")->as_i64();

  const http::Response closed =
      send("POST", base + "/sync/replay",
           R"({"op":")" + std::string(store::op::close_till) + R"(","till_id":")" + till +
               R"(","teller_id":"t","request":{"closing_cash_declared":61000,"closed_at":"2026-01-01T18:00:00Z"}})",
           bearer);
  ASSERT_EQ(closed.status, 200) << closed.body;
  const std::string seq = closed.header("x-velto-sync-seq").value_or("");
  EXPECT_EQ(seq, std::to_string(next + 1));

  const http::Response after = send("POST", base + "/sync/pull?since=" + std::to_string(next), "{}", bearer);
  auto incremental = json::from_json<json::Value>(after.body).value();
  EXPECT_EQ(*incremental.find("full")->as_bool(), false);
  const json::Array& changes = *incremental.find("changes")->as_array();
  ASSERT_EQ(changes.size(), 1u);
  EXPECT_EQ(text_of(changes[0], "type"), "till");
  EXPECT_EQ(std::to_string(*changes[0].find("seq")->as_i64()), seq);
  EXPECT_EQ(text_of(*changes[0].find("data"), "status"), "closed");
  // With the count and the close time the terminal sent (the closed till's report shows them).
  EXPECT_EQ(changes[0].find("data")->find("closing_cash_declared")->as_i64(), std::optional<std::int64_t>(61000));
  EXPECT_EQ(text_of(*changes[0].find("data"), "closed_at"), "2026-01-01T18:00:00Z");
  EXPECT_EQ(*incremental.find("next")->as_i64(), next + 1);

  auto last = json::from_json<json::Value>(send("POST", base + "/sync/pull?since=" + seq, "{}", bearer).body).value();
  EXPECT_TRUE(last.find("changes")->as_array()->empty());
  // And the current till answers none open.
  auto current = json::from_json<json::Value>(
                     send("GET", base + "/tills/branches/" + text_of(*org.find("branch"), "id") + "/current", {}, bearer).body)
                     .value();
  const json::Value* open_at = current.find("open_at_branch");
  EXPECT_TRUE(open_at == nullptr || open_at->is_null() || open_at->as_array()->empty()) << json::to_json(current);
}

// What a till makes comes back through the pull as the service records it, each row under the
// terminal's own key: the sale with its cash leg, a refund of half of it in cash (and the sale
// again, partly refunded), a refund of the rest by card (the sale refunded), and a pay-in with
// who made it.
TEST(DevCloud, ASaleItsRefundsAndAPayInComeBackThroughThePull) {
  Running running;
  json::Value org = seed_value("org.json");
  const std::string base = running.cloud->base_url();
  auto login = send("POST", base + "/auth/login",
                    R"({"branch_id":")" + text_of(*org.find("branch"), "id") + R"(","email":null,"org_id":null,"pin":"1234"})");
  const http::HeaderList bearer{{"Authorization", "Bearer " + text_of(json::from_json<json::Value>(login.body).value(), "token")}};
  const std::string till = text_of(seed_value("till.json"), "id");
  const std::int64_t next =
      *json::from_json<json::Value>(send("POST", base + "/sync/pull", "{}", bearer).body).value().find("next")->as_i64();

  const std::string sale_key = Uuid::v4().to_string();
  const http::Response sale = send("POST", base + "/sync/replay", sale_command(sale_key, 9000), bearer);
  ASSERT_EQ(sale.status, 200) << sale.body;
  const std::string order = text_of(json::from_json<json::Value>(sale.body).value(), "id");
  const std::string cash = "1b2097c1-98e7-583c-b516-ea1dbfa4e722";
  const std::string card = "55cbef53-26e9-5554-93ae-e885626f6816";
  auto refund = [&](const std::string& ref, const std::string& method) {
    return send("POST", base + "/sync/replay",
                R"({"op":")" + std::string(store::op::refund_order) + R"(","request":{"amount":4500,"client_ref":")" +
                    ref + R"(","method":")" + method + R"(","order_id":")" + order +
                    R"(","reason":"customer_request","till_id":")" + till + R"("}})",
                bearer);
  };
  const std::string first_ref = Uuid::v4().to_string();
  const std::string second_ref = Uuid::v4().to_string();
  const std::string movement_ref = Uuid::v4().to_string();
  ASSERT_EQ(refund(first_ref, cash).status, 200);
  ASSERT_EQ(refund(second_ref, card).status, 200);
  ASSERT_EQ(
      send("POST", base + "/sync/replay",
           R"({"op":")" + std::string(store::op::cash_movement) + R"(","till_id":")" + till +
               R"(","request":{"amount":2000,"client_ref":")" + movement_ref + R"(","kind":"pay_in","note":"Float"}})",
           bearer)
          .status,
      200);

  const std::string pulled = send("POST", base + "/sync/pull?since=" + std::to_string(next), "{}", bearer).body;
  auto page = json::from_json<json::Value>(pulled).value();
  // A text field, "-" when the row lacks it.
  auto field = [](const json::Value& v, std::string_view key) {
    const json::Value* f = v.find(key);
    return f != nullptr && f->as_string() != nullptr ? *f->as_string() : std::string("-");
  };
  std::vector<std::string> rows;
  for (const json::Value& change : *page.find("changes")->as_array()) {
    const json::Value& data = *change.find("data");
    const std::string type = field(change, "type");
    if (type == "order") {
      EXPECT_EQ(field(data, "idempotency_key"), sale_key);
      const json::Value& leg = (*data.find("payment_legs")->as_array())[0];
      EXPECT_EQ(leg.find("is_cash")->as_bool(), std::optional<bool>(true)) << "the cash leg says so";
      rows.push_back("order " + field(data, "status"));
    } else if (type == "refund") {
      EXPECT_EQ(field(data, "till_id"), till);
      EXPECT_EQ(field(data, "issued_by_name"), "Mona");
      rows.push_back("refund " + field(data, "client_ref") + (data.find("is_cash")->as_bool() == std::optional<bool>(true) ? " cash" : " card"));
    } else {
      EXPECT_EQ(field(data, "till_id"), till);
      rows.push_back(type + " " + field(data, "client_ref") + " " + field(data, "kind") + " " + field(data, "moved_by_name"));
    }
  }
  EXPECT_EQ(rows, (std::vector<std::string>{"order completed", "refund " + first_ref + " cash", "order partially_refunded",
                                            "refund " + second_ref + " card", "order refunded",
                                            "cash_movement " + movement_ref + " pay_in Mona"}))
      << pulled;
}

// A seed the terminal could not read stops the start, naming the file; a taken port is named.
TEST(DevCloud, AnUnreadableSeedOrATakenPortStopsTheStart) {
  testing::TempDir dir;
  std::filesystem::copy(kSeed, dir.path() / "seed");
  std::ofstream(dir.path() / "seed" / "categories.json") << R"([{"id":"not-a-uuid"}])";
  auto bad = DevCloud::start({.seed_dir = (dir.path() / "seed").string(), .state_file = dir.file("s.db")});
  ASSERT_FALSE(bad.has_value());
  EXPECT_NE(bad.error().display().find("categories.json"), std::string::npos) << bad.error().display();
  // A limit on a capability the catalogue does not know is a typo, not a bound left out.
  std::filesystem::copy(kSeed, dir.path() / "seed2");
  std::ofstream(dir.path() / "seed2" / "staff.json")
      << R"([{"id":"b35d2c1c-91c5-5abc-be22-88ceafdbc6d1","name":"Mona","role":"teller","pin":"1234",)"
         R"("limits":{"orders.discount.manual_percnt":{"max_percent":500}}}])";
  auto typo = DevCloud::start({.seed_dir = (dir.path() / "seed2").string(), .state_file = dir.file("s2.db")});
  ASSERT_FALSE(typo.has_value());
  EXPECT_NE(typo.error().display().find("orders.discount.manual_percnt"), std::string::npos) << typo.error().display();

  Running running;
  auto taken = DevCloud::start({.seed_dir = kSeed, .state_file = dir.file("t.db"), .port = running.cloud->port()});
  ASSERT_FALSE(taken.has_value());
  EXPECT_NE(taken.error().display().find("port " + std::to_string(running.cloud->port()) + " is taken"), std::string::npos);
}

}  // namespace
}  // namespace velto::devcloud

namespace velto::devcloud {
namespace {

// The stand-in and a teller's bearer on it, for commands sent as the terminal sends them.
struct SignedIn {
  Running running;
  std::string base = running.cloud->base_url();
  std::string branch = text_of(*seed_value("org.json").find("branch"), "id");
  http::HeaderList bearer = [this] {
    auto login = send("POST", base + "/auth/login", R"({"branch_id":")" + branch + R"(","pin":"1234"})");
    return http::HeaderList{{"Authorization", "Bearer " + text_of(json::from_json<json::Value>(login.body).value(), "token")}};
  }();
  http::Response replay(const std::string& body) { return send("POST", base + "/sync/replay", body, bearer); }
};

// A party of `party` seated at `table` and a bill fired there for `espressos` espressos under the
// terminal's `key`, by `teller`: the bill's id.
std::string seat_and_fire(SignedIn& s, const std::string& table, const std::string& teller, const std::string& key,
                          int espressos, int party = 2) {
  EXPECT_EQ(s.replay(R"({"op":")" + std::string(store::op::hold_table) + R"(","table_id":")" + table +
                     R"(","teller_id":"t","request":{"party_size":)" + std::to_string(party) +
                     R"(,"seated_at":"2026-01-01T19:00:00Z"}})")
                .status,
            200);
  const http::Response fired = s.replay(
      R"({"op":")" + std::string(store::op::fire_open_ticket) + R"(","teller_id":")" + teller +
      R"(","request":{"branch_id":")" + s.branch + R"(","idempotency_key":")" + key +
      R"(","items":[{"menu_item_id":"d684ee2a-c550-5d76-8476-18f9409ef91d","quantity":)" + std::to_string(espressos) +
      R"(,"unit_price":4500}],"table_id":")" + table + R"("}})");
  EXPECT_EQ(fired.status, 200) << fired.body;
  return text_of(json::from_json<json::Value>(fired.body).value(), "id");
}

// Every operation the core sends to "/sync/replay" has its handler in the stand-in's one table
// and no handler stands for an operation the core never sends; a command naming no operation or
// one the service does not know is refused and nothing of it is recorded.
TEST(DevCloud, EveryOperationTheCoreReplaysIsHandledAndAnUnknownOneIsRefused) {
  const std::vector<std::string> handled = DevCloud::operations();
  for (std::string_view op : sync::kReplayedOps) {
    EXPECT_NE(std::find(handled.begin(), handled.end(), op), handled.end()) << op << " has no handler in the stand-in";
  }
  for (const std::string& op : handled) {
    EXPECT_NE(std::find(sync::kReplayedOps.begin(), sync::kReplayedOps.end(), op), sync::kReplayedOps.end())
        << op << " is handled but the core never sends it";
  }

  SignedIn s;
  // Each one reaches its handler: answered, or refused for what it names, never as unknown.
  for (std::string_view op : sync::kReplayedOps) {
    const http::Response r = s.replay(R"({"op":")" + std::string(op) + R"(","teller_id":"t","request":{}})");
    EXPECT_EQ(r.body.find("UNKNOWN_OP"), std::string::npos) << op << ": " << r.body;
    EXPECT_LT(r.status, 500) << op << ": " << r.body;
  }
  const std::int64_t applied = s.running.cloud->applied_commands();
  const struct {
    std::string body;
    const char* code;
  } refused[] = {
      {R"({"teller_id":"t","request":{}})", "VALIDATION"},
      {R"({"op":"","request":{}})", "VALIDATION"},
      {R"({"op":17,"request":{}})", "VALIDATION"},
      {R"({"op":"teleport_table","idempotency_key":"k-1","request":{}})", "UNKNOWN_OP"},
      {R"({"op":"Void_Order","order_id":"x"})", "UNKNOWN_OP"},
      {R"({"op":")" + std::string(store::op::open_shift) + R"(","request":{}})",
       "UNKNOWN_OP"},  // a queued type the core renames on the wire
  };
  for (const auto& c : refused) {
    const http::Response r = s.replay(c.body);
    EXPECT_EQ(r.status, 422) << c.body;
    EXPECT_EQ(text_of(json::from_json<json::Value>(r.body).value(), "code"), c.code) << c.body;
  }
  EXPECT_EQ(s.running.cloud->applied_commands(), applied) << "a refused command is not recorded";
}

// A bill that leaves its table takes the table along once no other open bill sits there: settled,
// the table waits to be bussed ("dirty"); voided, it is free again. Without it the pull handed back
// the table seated after the terminal had shown it dirty or free. A bill voided beside another open
// one leaves the table seated.
TEST(DevCloud, ATableFollowsItsLastBillSettledDirtyVoidedFree) {
  SignedIn s;
  const json::Value floor = seed_value("floor.json");
  const json::Array& tables = *floor.find("tables")->as_array();
  const std::string t1 = text_of(tables[0], "id"), t2 = text_of(tables[1], "id");
  const std::string teller = text_of((*seed_value("staff.json").as_array())[0], "id");
  const std::string till = text_of(seed_value("till.json"), "id");
  std::int64_t next =
      *json::from_json<json::Value>(send("POST", s.base + "/sync/pull", "{}", s.bearer).body).value().find("next")->as_i64();
  // The status the pull hands out for a table since the last look ("" when the table did not change).
  auto status_since = [&](const std::string& table) {
    auto page = json::from_json<json::Value>(
                    send("POST", s.base + "/sync/pull?since=" + std::to_string(next), "{}", s.bearer).body)
                    .value();
    next = *page.find("next")->as_i64();
    std::string status;
    for (const json::Value& change : *page.find("changes")->as_array()) {
      if (text_of(change, "type") == "floor_table" && text_of(change, "id") == table) status = text_of(*change.find("data"), "status");
    }
    return status;
  };
  int key = 0;
  auto open_bill = [&](const std::string& table) {
    return seat_and_fire(s, table, teller, "7b0c2f3e-0000-4000-8000-0000000001" + std::to_string(10 + ++key), 1);
  };
  auto void_bill = [&](const std::string& bill) {
    const http::Response r = s.replay(R"({"op":")" + std::string(store::op::void_open_ticket) + R"(","ticket_id":")" +
                                      bill + R"(","teller_id":")" + teller + R"(","request":{"reason":"wrong_order"}})");
    EXPECT_EQ(r.status, 200) << r.body;
  };

  const std::string first = open_bill(t1), second = open_bill(t1);
  EXPECT_EQ(status_since(t1), "seated");
  void_bill(first);
  EXPECT_EQ(status_since(t1), "") << "another bill still sits on the table";
  const http::Response settled =
      s.replay(R"({"op":")" + std::string(store::op::settle_open_ticket) + R"(","ticket_id":")" + second +
               R"(","teller_id":")" + teller + R"(","request":{"payment_method":"Cash","till_id":")" + till + R"("}})");
  ASSERT_EQ(settled.status, 200) << settled.body;
  EXPECT_FALSE(json::from_json<json::Value>(settled.body).value().find("order_number") == nullptr);
  EXPECT_EQ(status_since(t1), "dirty");

  void_bill(open_bill(t2));
  EXPECT_EQ(status_since(t2), "free");
}

// A bill settled with a member's reward: the sale the service makes of it marks the bill's line the
// reward named (one of its two espressos, at the line's unit price); a bill settled with none marks
// no line.
TEST(DevCloud, ABillsRewardIsMarkedOnTheLineItNamedInTheSaleItBecomes) {
  SignedIn s;
  const json::Value floor = seed_value("floor.json");
  const json::Array& tables = *floor.find("tables")->as_array();
  const std::string teller = text_of((*seed_value("staff.json").as_array())[0], "id");
  const std::string till = text_of(seed_value("till.json"), "id");
  const std::string member = text_of((*seed_value("loyalty_members.json").as_array())[0], "id");
  // The sale a bill becomes, with the line the reward names when it names one.
  auto settle = [&](const std::string& table, const std::string& key, bool redeem) {
    const std::string bill = seat_and_fire(s, table, teller, key, 2);
    std::string line;
    const auto pulled = json::from_json<json::Value>(send("POST", s.base + "/sync/pull?since=0", "{}", s.bearer).body).value();
    for (const json::Value& change : *pulled.find("changes")->as_array()) {
      if (text_of(change, "type") == "open_ticket" && text_of(change, "id") == bill) {
        line = text_of((*change.find("data")->find("items")->as_array())[0], "id");
      }
    }
    EXPECT_FALSE(line.empty()) << "the bill's line is fed";
    const std::string rewards = redeem ? R"(,"loyalty_customer_id":")" + member +
                                             R"(","loyalty_redemptions":[{"ticket_line_id":")" + line + R"(","units":1}])"
                                       : "";
    const http::Response settled =
        s.replay(R"({"op":")" + std::string(store::op::settle_open_ticket) + R"(","ticket_id":")" + bill +
                 R"(","teller_id":")" + teller + R"(","request":{"payment_method":"Cash","till_id":")" + till + R"(")" +
                 rewards + "}}");
    EXPECT_EQ(settled.status, 200) << settled.body;
    const std::string order = text_of(json::from_json<json::Value>(settled.body).value(), "id");
    const auto after = json::from_json<json::Value>(send("POST", s.base + "/sync/pull?since=0", "{}", s.bearer).body).value();
    std::optional<api::OrderFull> sale;
    for (const json::Value& change : *after.find("changes")->as_array()) {
      if (text_of(change, "type") == "order" && text_of(change, "id") == order) {
        sale = json::from_value<api::OrderFull>(*change.find("data")).value();
      }
    }
    return sale;
  };

  const std::optional<api::OrderFull> rewarded = settle(text_of(tables[4], "id"), "7b0c2f3e-0000-4000-8000-0000000002a1", true);
  ASSERT_TRUE(rewarded.has_value());
  ASSERT_EQ(rewarded->items.size(), 1u);
  EXPECT_EQ(rewarded->items[0].is_reward, std::optional<bool>(true));
  EXPECT_EQ(rewarded->items[0].reward_units, std::optional<std::int32_t>(1));
  EXPECT_EQ(rewarded->items[0].reward_covered, std::optional<std::int32_t>(4500));
  EXPECT_EQ(rewarded->items[0].line_total, 9000);

  const std::optional<api::OrderFull> plain = settle(text_of(tables[5], "id"), "7b0c2f3e-0000-4000-8000-0000000002a2", false);
  ASSERT_TRUE(plain.has_value());
  ASSERT_EQ(plain->items.size(), 1u);
  EXPECT_EQ(plain->items[0].is_reward, std::nullopt);
  EXPECT_EQ(plain->items[0].reward_covered, std::nullopt);
}

// A party moved to a free table takes its seated time and size along and leaves the first table
// free; its bill and the bill's kitchen ticket still at work name the new table. A swap of two
// seated tables trades them; two empty tables are refused.
TEST(DevCloud, AMoveToAFreeTableAndASwapCarryThePartyAndItsBill) {
  SignedIn s;
  const json::Value floor = seed_value("floor.json");
  const json::Array& tables = *floor.find("tables")->as_array();
  const std::string t1 = text_of(tables[0], "id"), t2 = text_of(tables[1], "id"), t3 = text_of(tables[2], "id");
  const std::string teller = text_of((*seed_value("staff.json").as_array())[0], "id");
  std::int64_t next =
      *json::from_json<json::Value>(send("POST", s.base + "/sync/pull", "{}", s.bearer).body).value().find("next")->as_i64();
  const std::string bill = seat_and_fire(s, t1, teller, "7b0c2f3e-0000-4000-8000-0000000000f1", 1, 4);
  ASSERT_FALSE(bill.empty());

  // What the pull hands out after `next`: the latest version of each row by type and id.
  auto pulled = [&] {
    std::map<std::pair<std::string, std::string>, json::Value> rows;
    auto page = json::from_json<json::Value>(
                    send("POST", s.base + "/sync/pull?since=" + std::to_string(next), "{}", s.bearer).body)
                    .value();
    for (const json::Value& change : *page.find("changes")->as_array()) {
      rows[{text_of(change, "type"), text_of(change, "id")}] = *change.find("data");
    }
    next = *page.find("next")->as_i64();
    return rows;
  };
  (void)pulled();
  const http::Response moved = s.replay(R"({"op":")" + std::string(store::op::swap_tables) +
                                        R"(","idempotency_key":"swap:1","teller_id":"t","request":{"branch_id":")" +
                                        s.branch + R"(","table_a":")" + t1 + R"(","table_b":")" + t2 + R"("}})");
  ASSERT_EQ(moved.status, 200) << moved.body;
  auto rows = pulled();
  const json::Value& first = rows.at({"floor_table", t1});
  const json::Value& second = rows.at({"floor_table", t2});
  EXPECT_EQ(text_of(first, "status"), "free");
  EXPECT_TRUE(first.find("party_size") == nullptr || first.find("party_size")->is_null());
  EXPECT_EQ(text_of(second, "status"), "seated");
  EXPECT_EQ(text_of(second, "seated_at"), "2026-01-01T19:00:00Z");
  EXPECT_EQ(second.find("party_size")->as_i64(), std::optional<std::int64_t>(4));
  EXPECT_EQ(text_of(rows.at({std::string(store::row::open_ticket), bill}), "table_id"), t2);
  std::vector<std::string> labels;
  for (const auto& [key, data] : rows) {
    if (key.first == "kitchen_ticket") labels.push_back(text_of(data, "table_label"));
  }
  EXPECT_EQ(labels, std::vector<std::string>{"T2"}) << "the kitchen board names the new table";
  // Sent again with its key: answered as before, applied once.
  EXPECT_EQ(s.replay(R"({"op":")" + std::string(store::op::swap_tables) +
                     R"(","idempotency_key":"swap:1","teller_id":"t","request":{"branch_id":")" + s.branch +
                     R"(","table_a":")" + t1 + R"(","table_b":")" + t2 + R"("}})")
                .body,
            moved.body);
  EXPECT_TRUE(pulled().empty());

  // T3 seated for two, then swapped with T2: each party keeps its own size.
  ASSERT_EQ(s.replay(R"({"op":")" + std::string(store::op::hold_table) + R"(","table_id":")" + t3 +
                     R"(","teller_id":"t","request":{"party_size":2}})")
                .status,
            200);
  ASSERT_EQ(s.replay(R"({"op":")" + std::string(store::op::swap_tables) +
                     R"(","idempotency_key":"swap:2","teller_id":"t","request":{"branch_id":")" + s.branch +
                     R"(","table_a":")" + t2 + R"(","table_b":")" + t3 + R"("}})")
                .status,
            200);
  rows = pulled();
  EXPECT_EQ(rows.at({"floor_table", t2}).find("party_size")->as_i64(), std::optional<std::int64_t>(2));
  EXPECT_EQ(rows.at({"floor_table", t3}).find("party_size")->as_i64(), std::optional<std::int64_t>(4));
  EXPECT_EQ(text_of(rows.at({std::string(store::row::open_ticket), bill}), "table_id"), t3);
  // The bill by its id, as it stands.
  const http::Response by_id = send("GET", s.base + "/open-tickets/" + bill, "", s.bearer);
  ASSERT_EQ(by_id.status, 200) << by_id.body;
  EXPECT_EQ(text_of(json::from_json<json::Value>(by_id.body).value(), "table_id"), t3);
  EXPECT_EQ(send("GET", s.base + "/open-tickets/7b0c2f3e-0000-4000-8000-00000000dead", "", s.bearer).status, 404);

  const struct {
    std::string a, b;
    int status;
  } refused[] = {{t1, tables.size() > 4 ? text_of(tables[4], "id") : t1, 409},  // both empty
                 {t1, t1, 422},
                 {t1, "7b0c2f3e-0000-4000-8000-00000000dead", 404}};
  int n = 10;
  for (const auto& c : refused) {
    const http::Response r =
        s.replay(R"({"op":")" + std::string(store::op::swap_tables) + R"(","idempotency_key":"swap:)" +
                 std::to_string(++n) + R"(","teller_id":"t","request":{"branch_id":")" + s.branch + R"(","table_a":")" +
                 c.a + R"(","table_b":")" + c.b + R"("}})");
    EXPECT_EQ(r.status, c.status) << r.body;
  }
}

// A voided sale comes back "voided" with its reason, in the rows after it and in a full snapshot;
// the orders list and the branch's figures count it as voided; a second void of it is answered
// as the first, a void of a sale the service does not have is a 404.
TEST(DevCloud, AVoidedSaleStaysVoidedInThePullTheListAndTheFigures) {
  SignedIn s;
  std::int64_t next =
      *json::from_json<json::Value>(send("POST", s.base + "/sync/pull", "{}", s.bearer).body).value().find("next")->as_i64();
  const http::Response kept = s.replay(sale_command(Uuid::v4().to_string(), 9000));
  const http::Response voided_sale = s.replay(sale_command(Uuid::v4().to_string(), 4500));
  ASSERT_EQ(kept.status, 200);
  ASSERT_EQ(voided_sale.status, 200);
  const json::Value sale = json::from_json<json::Value>(voided_sale.body).value();
  const std::string order = text_of(sale, "id");
  // Stated a year before the sale: voided no earlier than the sale.
  const std::string void_command =
      R"({"op":")" + std::string(store::op::void_order) + R"(","order_id":")" + order +
      R"(","teller_id":"t","request":{"note":"wrong table","reason":"customer_changed_mind","voided_at":"2026-01-01T12:00:00Z"}})";
  const http::Response voided = s.replay(void_command);
  ASSERT_EQ(voided.status, 200) << voided.body;

  auto page = json::from_json<json::Value>(
                  send("POST", s.base + "/sync/pull?since=" + std::to_string(next), "{}", s.bearer).body)
                  .value();
  const json::Array& changes = *page.find("changes")->as_array();
  ASSERT_FALSE(changes.empty());
  const json::Value& last = changes.back();
  EXPECT_EQ(text_of(last, "id"), order);
  EXPECT_EQ(text_of(*last.find("data"), "status"), "voided");
  EXPECT_EQ(text_of(*last.find("data"), "void_reason"), "customer_changed_mind");
  EXPECT_EQ(DateTime::parse_rfc3339(text_of(*last.find("data"), "voided_at")).value().unix_millis(),
            DateTime::parse_rfc3339(text_of(sale, "created_at")).value().unix_millis());
  auto full = json::from_json<json::Value>(send("POST", s.base + "/sync/pull", "{}", s.bearer).body).value();
  std::map<std::string, std::string> status_of;
  for (const json::Value& row : *full.find("data")->find("order")->as_array()) status_of[text_of(row, "id")] = text_of(row, "status");
  EXPECT_EQ(status_of[order], "voided");
  EXPECT_EQ(status_of[text_of(json::from_json<json::Value>(kept.body).value(), "id")], "completed");

  auto list = api::paginated_orders_from_json(send("GET", s.base + "/orders?branch_id=" + s.branch + "&page=1&per_page=1", "", s.bearer).body);
  ASSERT_TRUE(list.has_value()) << list.error().display();
  EXPECT_EQ(list->total, 2);
  EXPECT_EQ(list->total_pages, 2);
  ASSERT_EQ(list->data.size(), 1u);
  EXPECT_EQ(list->data[0].id.to_string(), order) << "newest first";
  EXPECT_EQ(list->summary.completed, 1);
  EXPECT_EQ(list->summary.voided, 1);
  EXPECT_EQ(list->summary.revenue, 9000);
  auto voided_only = api::paginated_orders_from_json(send("GET", s.base + "/orders?status=completed", "", s.bearer).body);
  ASSERT_TRUE(voided_only.has_value());
  EXPECT_EQ(voided_only->total, 1);
  EXPECT_EQ(send("GET", s.base + "/orders/" + order, "", s.bearer).status, 200);

  // The figures are asked for by the branch's own day: near midnight UTC that is not the stamp's.
  const auto zone = TimeZone::locate(text_of(*seed_value("org.json").find("branch"), "timezone"));
  ASSERT_TRUE(zone.has_value());
  const std::string day =
      zone->at(DateTime::parse_rfc3339(text_of(sale, "created_at")).value()).to_rfc3339().substr(0, 10);
  const http::Response figures =
      send("GET", s.base + "/reports/branches/" + s.branch + "/pos-metrics?from=" + day + "&to=" + day, "", s.bearer);
  ASSERT_EQ(figures.status, 200) << figures.body;
  auto report = json::from_json<api::PosMetricsReport>(figures.body);
  ASSERT_TRUE(report.has_value()) << report.error().display();
  EXPECT_EQ(report->order_count, 1);
  EXPECT_EQ(report->gross_sales, 9000);
  EXPECT_EQ(report->voided_count, 1);
  EXPECT_EQ(report->voided_amount, 4500);
  ASSERT_EQ(report->tenders.size(), 1u);
  EXPECT_EQ(report->tenders[0].amount, 9000);
  ASSERT_EQ(report->top_items.size(), 1u);
  EXPECT_EQ(report->top_items[0].item_name, "Espresso");
  EXPECT_EQ(report->top_items[0].quantity, 2);
  EXPECT_EQ(send("GET", s.base + "/reports/branches/" + s.branch + "/pos-metrics?from=" + day, "", s.bearer).status, 422);

  const std::int64_t applied = s.running.cloud->applied_commands();
  EXPECT_EQ(s.replay(void_command).body, voided.body) << "a sale's void again is answered as the first";
  EXPECT_EQ(s.replay(R"({"op":")" + std::string(store::op::void_order) + R"(","order_id":")" + order +
                     R"(","teller_id":"t","request":{"reason":"other"}})")
                .status,
            409)
      << "another void of it is not";
  EXPECT_EQ(s.running.cloud->applied_commands(), applied);
  EXPECT_EQ(
      s.replay(R"({"op":")" + std::string(store::op::void_order) +
               R"(","order_id":"7b0c2f3e-0000-4000-8000-00000000dead","teller_id":"t","request":{"reason":"other"}})")
          .status,
      404);
}

// A body over 16 MiB is refused with 413 and its log line; the stand-in answers on.
TEST(DevCloud, ABodyOverTheLimitIsRefusedWith413) {
  SignedIn s;
  const http::Response big = s.replay(std::string((std::size_t{16} << 20) + 1, ' '));
  EXPECT_EQ(big.status, 413);
  const std::vector<std::string> lines = s.running.log();
  EXPECT_NE(std::find(lines.begin(), lines.end(), "POST /sync/replay 413 -"), lines.end());
  EXPECT_EQ(send("GET", s.base + "/health").status, 200);
}

}  // namespace
}  // namespace velto::devcloud

namespace velto::devcloud {
namespace {

// Opens the realtime stream on 127.0.0.1:port as a terminal does, with its bearer token, reads its
// head and leaves (the socket closed as a terminal's reconnect closes it). False when no head of a
// 200 came.
bool open_and_leave_stream(int port, const std::string& bearer) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  sockaddr_in to{};
  to.sin_family = AF_INET;
  to.sin_port = htons(static_cast<std::uint16_t>(port));
  to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  timeval guard{.tv_sec = 10, .tv_usec = 0};  // against a hang, never reached
  ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &guard, sizeof guard);
  bool headed = false;
  if (::connect(fd, reinterpret_cast<sockaddr*>(&to), sizeof to) == 0) {
    const std::string ask = "GET /realtime/stream?branch_id=b HTTP/1.1\r\nHost: 127.0.0.1\r\nAccept: text/event-stream\r\n"
                            "Authorization: " + bearer + "\r\n\r\n";
    if (::send(fd, ask.data(), ask.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(ask.size())) {
      std::string head;
      char buf[512];
      while (head.find("\r\n\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        head.append(buf, static_cast<std::size_t>(n));
      }
      headed = head.starts_with("HTTP/1.1 200");
    }
  }
  ::close(fd);
  return headed;
}

std::size_t thread_count() {
  std::size_t n = 0;
  for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// A day of two terminals' realtime reconnects: 200 each, side by side, far more than the server
// has threads. Each stream ends when its terminal leaves, so /health answers after every one
// (a held thread per stream left would starve it after the pool's size) and the stand-in's
// threads stay as many as at the start. Every request is logged 200.
TEST(DevCloud, TwoTerminalsReconnectingAllDayNeverExhaustTheStandIn) {
  Running running;
  const int port = running.cloud->port();
  ASSERT_EQ(send("GET", running.cloud->base_url() + "/health").status, 200);
  const std::string bearers[] = {bearer_of(running.cloud->base_url(), "1234").front().second,
                                 bearer_of(running.cloud->base_url(), "2468").front().second};
  const std::size_t threads_at_start = thread_count();
  std::atomic<int> failures{0};
  std::atomic<long long> slowest_health_ms{0};
  auto terminal = [&](const std::string& bearer) {
    http::Client client;
    for (int i = 0; i < 200; ++i) {
      if (!open_and_leave_stream(port, bearer)) ++failures;
      const auto asked = std::chrono::steady_clock::now();
      auto health = client.send({.method = "GET", .url = running.cloud->base_url() + "/health"});
      const long long ms =
          std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count();
      if (!health || health->status != 200) ++failures;
      long long seen = slowest_health_ms.load();
      while (ms > seen && !slowest_health_ms.compare_exchange_weak(seen, ms)) {
      }
    }
  };
  std::thread a(terminal, bearers[0]), b(terminal, bearers[1]);
  a.join();
  b.join();
  EXPECT_EQ(failures.load(), 0);
  // The server's pool is made at the start; no thread more is left after the day.
  EXPECT_LE(thread_count(), threads_at_start);
  std::size_t streams = 0;
  for (const std::string& line : running.log()) {
    EXPECT_TRUE(line.find(" 200 ") != std::string::npos) << line;
    if (line.starts_with("GET /realtime/stream ")) ++streams;
  }
  EXPECT_EQ(streams, 400u);
  std::printf("slowest /health after a reconnect: %lld ms\n", slowest_health_ms.load());
}

}  // namespace
}  // namespace velto::devcloud

namespace velto::devcloud {
namespace {

// What one terminal process of the soak below is told: the stand-in, its own store, its PIN.
constexpr const char* kTerminalBase = "VELTO_SOAK_TERMINAL_BASE";
constexpr const char* kTerminalStore = "VELTO_SOAK_TERMINAL_STORE";
constexpr const char* kTerminalPin = "VELTO_SOAK_TERMINAL_PIN";
constexpr int kReconnects = 200;

// Counts the accepted connections the core's realtime supervisor reports.
class ConnectionCount final : public net::RealtimeSink {
 public:
  void on_event(std::string, std::string) override {}
  void on_connection(bool connected) override {
    if (!connected) return;
    std::lock_guard lock(mu_);
    ++accepted_;
    cv_.notify_all();
  }
  bool wait_for(int n) {
    std::unique_lock lock(mu_);
    return cv_.wait_for(lock, std::chrono::seconds(20), [&] { return accepted_ >= n; });
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  int accepted_ = 0;
};

// One terminal of the soak, run as its own process by the test below (skipped when run alone):
// enrolled on its own store file, signed in, its realtime stream started by the core, then
// stopped and started again 200 times (a terminal's reconnects of a day), asking /health after
// each. Prints the slowest /health.
TEST(DevCloudTerminalProcess, ReconnectsItsRealtimeStreamAllDay) {
  const char* base = std::getenv(kTerminalBase);
  if (base == nullptr) GTEST_SKIP() << "one terminal of TwoTerminalProcessesReconnectingAllDay...";
  testing::ManualClock clock;
  testing::ManualSleeper sleeper{clock};
  auto made = velto::test::make_test_core(clock, sleeper, {.db_path = std::getenv(kTerminalStore), .base_url = base});
  ASSERT_TRUE(made.has_value()) << made.error().display();
  std::shared_ptr<Core> core = std::move(*made);
  ASSERT_TRUE(activate_device(*core, "1234 5678").has_value());
  net::LoginRequest login;
  login.pin = std::getenv(kTerminalPin);
  login.branch_id = text_of(*seed_value("org.json").find("branch"), "id");
  auto signed_in = sign_in(*core, login);
  ASSERT_TRUE(signed_in.has_value()) << signed_in.error().display();
  auto connections = std::make_shared<ConnectionCount>();
  http::Client client;
  long long slowest_ms = 0;
  for (int i = 1; i <= kReconnects; ++i) {
    ASSERT_TRUE(start_realtime(*core, connections, nullptr).has_value());
    ASSERT_TRUE(connections->wait_for(i)) << "reconnect " << i << " never connected";
    realtime_unsubscribe(*core);
    const auto asked = std::chrono::steady_clock::now();
    auto health = client.send({.method = "GET", .url = std::string(base) + "/health"});
    slowest_ms = std::max<long long>(
        slowest_ms,
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - asked).count());
    ASSERT_TRUE(health.has_value() && health->status == 200) << "after reconnect " << i;
  }
  std::printf("terminal %s: slowest /health after a reconnect: %lld ms\n", login.pin->c_str(), slowest_ms);
  std::fflush(stdout);
  velto::test::release_core(core);
}

// Starts this test program again as one terminal of the soak; its process id.
pid_t start_terminal(const std::string& base, const std::string& store, const std::string& pin) {
  std::vector<std::string> env;
  for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
  env.push_back(std::string(kTerminalBase) + "=" + base);
  env.push_back(std::string(kTerminalStore) + "=" + store);
  env.push_back(std::string(kTerminalPin) + "=" + pin);
  std::vector<char*> envp;
  for (std::string& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
  std::string filter = "--gtest_filter=DevCloudTerminalProcess.ReconnectsItsRealtimeStreamAllDay";
  char* argv[] = {self.data(), filter.data(), nullptr};
  pid_t pid = 0;
  return ::posix_spawn(&pid, self.c_str(), nullptr, nullptr, argv, envp.data()) == 0 ? pid : -1;
}

// Two terminals as two processes, each with its own store, against one stand-in for a day of
// realtime reconnects (200 each, through the core's own stream client): both finish with /health
// answering after every reconnect, the stand-in's threads no more than at the start, and its log
// holding no 404 and no 5xx, every stream logged.
TEST(DevCloud, TwoTerminalProcessesReconnectingAllDayNeverExhaustTheStandIn) {
  Running running;
  ASSERT_EQ(send("GET", running.cloud->base_url() + "/health").status, 200);
  const std::size_t threads_at_start = thread_count();
  const pid_t till = start_terminal(running.cloud->base_url(), running.dir.file("till.db"), "1234");
  const pid_t waiter = start_terminal(running.cloud->base_url(), running.dir.file("waiter.db"), "2468");
  ASSERT_GT(till, 0);
  ASSERT_GT(waiter, 0);
  for (const pid_t pid : {till, waiter}) {
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "terminal process " << pid << " failed";
  }
  EXPECT_LE(thread_count(), threads_at_start);
  std::size_t streams = 0;
  for (const std::string& line : running.log()) {
    std::istringstream fields(line);
    std::string method, path;
    int status = 0;
    fields >> method >> path >> status;
    EXPECT_TRUE(status != 404 && status < 500) << line;
    if (method == "GET" && path == "/realtime/stream") ++streams;
  }
  EXPECT_EQ(streams, 2u * kReconnects);
}

}  // namespace
}  // namespace velto::devcloud

namespace velto::devcloud {
namespace {

// The seed's member is found by card, by phone (as typed at the till) and by id through the
// core's own look-up; a sale's points are awarded once (a second award says so and adds none),
// the balance read back at the next look-up; a sale the service does not have, a member it
// does not know and an award queued while offline (replayed) are answered as the service does.
TEST_F(DevCloudCore, TheSeedsMemberIsFoundAwardedASaleOnceAndTheBalanceReadsBack) {
  enrol();
  ASSERT_TRUE(sign_in(*core, pin("1234", branch)).has_value());
  const json::Value member = (*seed_value("loyalty_members.json").as_array())[0];
  const std::string card = text_of(member, "token");
  const std::string member_id = text_of(member, "id");
  const std::int64_t seeded = member.find("points")->as_i64().value();
  ASSERT_TRUE(pull_sync_with_status(*core, true, true).has_value());  // the branch's settings name the programme
  auto programme = loyalty_settings(*core);
  ASSERT_TRUE(programme.has_value()) << programme.error().display();
  EXPECT_TRUE(programme->enabled);

  const api::RestCheckoutCloud cloud = checkout_cloud(*core);
  const loyalty::LoyaltyCallContext context{core->session(), cloud, core->sleeper(), "en"};
  for (const auto& [token, phone] :
       {std::pair<std::optional<std::string>, std::optional<std::string>>{card, std::nullopt},
        {std::nullopt, std::string("01001234567")}}) {
    auto found = loyalty::loyalty_lookup(context, token, phone);
    ASSERT_TRUE(found.has_value()) << found.error().display();
    EXPECT_EQ(found->member.id, member_id);
    EXPECT_EQ(found->member.balance, seeded);
    EXPECT_TRUE(found->any_item) << "any item is a reward";
  }
  auto nobody = loyalty::loyalty_lookup(context, std::nullopt, std::string("01119876543"));
  ASSERT_FALSE(nobody.has_value());
  EXPECT_EQ(nobody.error().kind, ErrorKind::server) << nobody.error().display();

  // A sale of 90.00 at the service: 9 points at 10.00 a point.
  const http::HeaderList bearer{{"Authorization", "Bearer " + core->net().token().value_or("")}};
  const http::Response sold =
      send("POST", running.cloud->base_url() + "/sync/replay", sale_command("sale-l1", 9000), bearer);
  ASSERT_EQ(sold.status, 200) << sold.body;
  const std::string order = text_of(json::from_json<json::Value>(sold.body).value(), "id");
  loyalty::AwardArgs args{.order_id = order,
                          .sale_time = DateTime::from_unix_millis(clock.now_unix_nanos() / 1000000).to_rfc3339(),
                          .token = card};
  auto awarded = loyalty_award(*core, args);
  ASSERT_TRUE(awarded.has_value()) << awarded.error().display();
  EXPECT_FALSE(awarded->queued);
  EXPECT_FALSE(awarded->already_awarded);
  EXPECT_EQ(awarded->points_awarded, 9);
  ASSERT_TRUE(awarded->member.has_value());
  EXPECT_EQ(awarded->member->balance, seeded + 9);
  auto again = loyalty_award(*core, args);
  ASSERT_TRUE(again.has_value()) << again.error().display();
  EXPECT_TRUE(again->already_awarded);
  EXPECT_EQ(again->member->balance, seeded + 9) << "a sale is awarded once";
  auto read_back = loyalty::loyalty_refresh(context, member_id);
  ASSERT_TRUE(read_back.has_value()) << read_back.error().display();
  EXPECT_EQ(read_back->member.balance, seeded + 9);
  ASSERT_FALSE(read_back->recent.empty());
  EXPECT_EQ(read_back->recent[0].points, 9);

  auto unknown_sale =
      loyalty_award(*core, {.order_id = Uuid::v4().to_string(), .sale_time = args.sale_time, .token = card});
  ASSERT_FALSE(unknown_sale.has_value());
  EXPECT_EQ(unknown_sale.error().kind, ErrorKind::server) << unknown_sale.error().display();

  // The award the terminal queued while offline, replayed: the sale named by the terminal's key.
  ASSERT_EQ(send("POST", running.cloud->base_url() + "/sync/replay",
                 sale_command("7b0c2f3e-0000-4000-8000-0000000000a2", 4500), bearer)
                .status,
            200);
  const std::string queued = R"({"op":")" + std::string(store::op::award_loyalty_points) +
                             R"(","teller_id":"t","request":{"branch_id":")" + branch + R"(","customer_id":")" +
                             member_id + R"(","order_key":"7b0c2f3e-0000-4000-8000-0000000000a2"}})";
  for (int i = 0; i < 2; ++i) {
    const http::Response replayed = send("POST", running.cloud->base_url() + "/sync/replay", queued, bearer);
    ASSERT_EQ(replayed.status, 200) << replayed.body;
    EXPECT_EQ(json::from_json<api::AwardResult>(replayed.body).value().member.balance, seeded + 9 + 4);
  }

  // A reward taken at a sale: any item for the programme's 100 points, off the balance once.
  std::string redeemed = sale_command("sale-l3", 0);
  const std::string items = R"("items":[)";
  redeemed.replace(
      redeemed.find(items), items.size(),
      R"("loyalty_customer_id":")" + member_id + R"(","loyalty_redemptions":[{"item_index":0,"units":1}],"items":[)");
  for (int i = 0; i < 2; ++i) {
    const http::Response taken = send("POST", running.cloud->base_url() + "/sync/replay", redeemed, bearer);
    ASSERT_EQ(taken.status, 200) << taken.body;
    // The sale comes back with its espresso line marked as the reward that covered one of its two
    // units, at the line's unit price; the line keeps what it was sold for.
    auto sale = json::from_json<api::OrderFull>(taken.body);
    ASSERT_TRUE(sale.has_value()) << taken.body;
    ASSERT_EQ(sale->items.size(), 1u);
    EXPECT_EQ(sale->items[0].is_reward, std::optional<bool>(true));
    EXPECT_EQ(sale->items[0].reward_units, std::optional<std::int32_t>(1));
    EXPECT_EQ(sale->items[0].reward_covered, std::optional<std::int32_t>(4500));
    EXPECT_EQ(sale->items[0].line_total, 9000);
  }
  // A sale that redeems nothing has no reward line.
  const http::Response plain = send("POST", running.cloud->base_url() + "/sync/replay", sale_command("sale-l4", 9000), bearer);
  ASSERT_EQ(plain.status, 200) << plain.body;
  auto plain_sale = json::from_json<api::OrderFull>(plain.body);
  ASSERT_TRUE(plain_sale.has_value()) << plain.body;
  ASSERT_EQ(plain_sale->items.size(), 1u);
  EXPECT_EQ(plain_sale->items[0].is_reward, std::nullopt);
  EXPECT_EQ(plain_sale->items[0].reward_covered, std::nullopt);
  auto spent = loyalty::loyalty_refresh(context, member_id);
  ASSERT_TRUE(spent.has_value()) << spent.error().display();
  EXPECT_EQ(spent->member.balance, seeded + 9 + 4 - 100);
}

}  // namespace
}  // namespace velto::devcloud
