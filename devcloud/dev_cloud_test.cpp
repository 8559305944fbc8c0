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
#include "api/tills_api.h"
#include "base/http/client.h"
#include "base/json/json.h"
#include "base/time/clock.h"
#include "base/time/datetime.h"
#include "base/time/zone.h"
#include "core/cart/add_item.h"
#include "core/cart/cart_deals.h"
#include "core/cart/combo_line.h"
#include "core/cart/discount_acts.h"
#include "core/checkout/order_receipt.h"
#include "core/checkout/refund_order.h"
#include "core/checkout/void_order.h"
#include "core/combos/combo_sheet.h"
#include "core/combos/meal_offer.h"
#include "core/core_test_fixture.h"
#include "core/feeds/kitchen_feed.h"
#include "core/ledger_ops/order_act_context.h"
#include "core/ledger_ops/order_search.h"
#include "core/ledger_ops/order_summaries.h"
#include "core/ledger_ops/refundable_lines.h"
#include "core/loyalty/loyalty_lookup.h"
#include "core/menu/combo_definitions.h"
#include "core/menu/deal_definitions.h"
#include "core/print/kitchen_ids.h"
#include "core/session/authz_snapshot_check.h"
#include "core/session/capability_catalogue.h"
#include "core/session/device_code.h"
#include "core/session/device_config.h"
#include "core/session/device_settings.h"
#include "core/session/order_act.h"
#include "core/store/names.h"
#include "core/till/cash_spot.h"
#include "core/store/outbox_queries.h"
#include "core/store/sync_rows.h"
#include "core/sync/event_publisher.h"
#include "core/sync/replay_ops.h"
#include "core/tables/floor_plan.h"
#include "core/tables/open_tickets.h"
#include "core/text/catalog.h"
#include "core/lan/lan_beacon.h"
#include "core/lan/lan_options.h"
#include "core/ledger/retention.h"
#include "core/till/current_till.h"
#include "core/till/till_commands.h"
#include "core/till_ops/till_lock.h"
#include "core/wiring/attendance_wiring.h"
#include "core/wiring/lan_wiring.h"
#include "core/wiring/cart_wiring.h"
#include "core/wiring/catalog_wiring.h"
#include "core/wiring/charge_wiring.h"
#include "core/wiring/delivery_wiring.h"
#include "core/wiring/device_wiring.h"
#include "core/wiring/enrolment_wiring.h"
#include "core/wiring/floor_wiring.h"
#include "core/wiring/loyalty_wiring.h"
#include "core/wiring/menu_wiring.h"
#include "core/wiring/outbox_wiring.h"
#include "core/wiring/pull_wiring.h"
#include "core/wiring/realtime_wiring.h"
#include "core/wiring/review_wiring.h"
#include "core/wiring/settle_wiring.h"
#include "core/wiring/sign_in_wiring.h"
#include "core/wiring/ticket_wiring.h"
#include "core/wiring/till_wiring.h"
#include "devcloud/standin_test_support.h"
#include "testing/stream_socket.h"
#include "testing/temp_dir.h"

namespace velto::devcloud {
namespace {

// The id of the seed's table at `index` (0 is T1).
std::string seed_table(std::size_t index) {
  const json::Value floor = seed_value("floor.json");
  return text_of((*floor.find("tables")->as_array())[index], "id");
}

// Two espressos fired at `table` for `guests` under `key`, sent straight to the service as a
// terminal replays a bill: the bill's id.
std::string fire_bill(const std::string& base_url, const http::HeaderList& bearer, const std::string& teller,
                      const std::string& branch, const std::string& table, int guests, const std::string& key) {
  const http::Response opened =
      send("POST", base_url + "/sync/replay",
           R"({"op":")" + std::string(store::op::fire_open_ticket) + R"(","teller_id":")" + teller +
               R"(","request":{"branch_id":")" + branch + R"(","guest_count":)" + std::to_string(guests) +
               R"(,"idempotency_key":")" + key +
               R"(","items":[{"menu_item_id":"d684ee2a-c550-5d76-8476-18f9409ef91d","quantity":2,"unit_price":4500}],"table_id":")" +
               table + R"("}})",
           bearer);
  EXPECT_EQ(opened.status, 200) << opened.body;
  return text_of(json::from_json<json::Value>(opened.body).value(), "id");
}

// Everything queued delivered, and the service's changes pulled back.
void delivered(Core& core) {
  ASSERT_TRUE(flush_outbox(core).has_value());
  EXPECT_EQ(store::outbox_pending_count(core.store()).value(), 0u);
  ASSERT_TRUE(pull_sync_with_status(core, false, true).has_value());
}

// The branch's one open bill, `ticket`, settled by card on `till` and delivered: what it came to.
std::int64_t settle_the_bill(Core& core, const std::string& branch, const std::string& till, const std::string& ticket) {
  const auto bills = tables::open_tickets_from_rows(core.store(), branch);
  if (bills.size() != 1u) {
    ADD_FAILURE() << bills.size() << " bills open";
    return 0;
  }
  const std::int64_t total = bills[0].bill.value().total;
  checkout::SettleTicketInput input;
  input.ticket_id = ticket;
  input.till_id = till;
  input.payment_method_id = "55cbef53-26e9-5554-93ae-e885626f6816";
  EXPECT_TRUE(settle_open_ticket(core, input).has_value());
  delivered(core);
  return total;
}

// Mona signed in on the enrolled terminal, the branch pulled and the catalog read.
void mona_signed_in(Core& core, const std::string& branch) {
  net::LoginRequest mona;
  mona.pin = "1234";
  mona.branch_id = branch;
  ASSERT_TRUE(sign_in(core, mona).has_value());
  ASSERT_TRUE(pull_sync_with_status(core, true, true).has_value());
  ASSERT_TRUE(refresh_catalog(core, true).has_value());
}

// The same, and her till open.
void monas_till_open(Core& core, const std::string& branch) {
  mona_signed_in(core, branch);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_TRUE(open_till(core, 0, std::nullopt).has_value());
}

// An espresso charged in cash with 100.00 tendered on the open till, once the sale's own try to
// reach the service (the publisher's pass, on a thread of its own) has ended: a try that fails is
// recorded on the test's clock as it stands then, never after the test has moved it. Its receipt,
// none when the charge was refused (the failure added).
std::optional<api::ReceiptView> sell_espresso(Core& core) {
  if (!cart::add_item_to_cart(cart_env(core), "", "d684ee2a-c550-5d76-8476-18f9409ef91d", "", 0)) {
    ADD_FAILURE() << "the espresso did not go in the cart";
    return std::nullopt;
  }
  checkout::CheckoutInput in;
  in.payment_method_id = "1b2097c1-98e7-583c-b516-ea1dbfa4e722";  // cash
  in.tendered_minor = 10000;
  auto receipt = charge(core, std::nullopt, in);
  if (!receipt) {
    ADD_FAILURE() << receipt.error().display();
    return std::nullopt;
  }
  if (!core.publisher().wait_idle(std::chrono::minutes(1))) ADD_FAILURE() << "the sale's own pass never ended";
  return *receipt;
}

// The seed as the terminal reads it: the teller signs in online with PIN 1234 (the login reply,
// permissions, offline bundle, signed snapshot and branch profile all read by the core), and every
// catalog list the refresh stores reads back through the core's own readers equal to the seed.
TEST_F(DevCloudCore, EverySeededRecordReadsBackThroughTheCoreReaders) {
  enrol();
  auto signed_in = sign_in(*core, pin("1234", branch));
  ASSERT_TRUE(signed_in.has_value()) << signed_in.error().display();
  EXPECT_TRUE(signed_in->online);
  EXPECT_EQ(signed_in->display_name, "Mona");
  EXPECT_EQ(signed_in->role, "teller");
  EXPECT_EQ(signed_in->currency_code, "EGP");
  EXPECT_EQ(signed_in->tax_rate, 0.14);
  EXPECT_TRUE(signed_in->tax_inclusive);
  EXPECT_EQ(signed_in->service_charge_rate, 0.12);
  EXPECT_TRUE(signed_in->permissions_loaded);

  // The snapshot was fetched, its key too, and it verifies with every member of staff.
  auto snapshot = session::load_verified_snapshot(core->store(), branch);
  ASSERT_TRUE(snapshot.has_value());
  EXPECT_EQ(snapshot->users.size(), seed_value("staff.json").as_array()->size());
  // The offline bundle holds a hash for each PIN (and no PIN in the clear).
  auto bundle = core->store().kv_get("offline_auth_bundle").value();
  ASSERT_TRUE(bundle.has_value());
  EXPECT_EQ(bundle->find("\"1234\""), std::string::npos);

  ASSERT_TRUE(refresh_catalog(*core, true).has_value());
  auto categories = list_categories(*core);
  ASSERT_TRUE(categories.has_value()) << categories.error().display();
  const json::Value seeded_categories = seed_value("categories.json");
  const json::Array& seeded = *seeded_categories.as_array();
  ASSERT_EQ(categories->size(), seeded.size());
  for (std::size_t i = 0; i < seeded.size(); ++i) {
    EXPECT_EQ((*categories)[i].id, text_of(seeded[i], "id"));
    EXPECT_EQ((*categories)[i].name, text_of(seeded[i], "name"));
  }
  auto items = list_menu_items(*core);
  ASSERT_TRUE(items.has_value()) << items.error().display();
  EXPECT_EQ(items->size(), seed_value("menu_items.json").as_array()->size());
  auto combos = menu::load_combo_definitions(core->store(), "en");
  ASSERT_TRUE(combos.has_value());
  EXPECT_EQ(combos->size(), 2u);
  // In Arabic every choice of a combo is named in Arabic, as the item it stands for.
  auto arabic_combos = menu::load_combo_definitions(core->store(), "ar");
  ASSERT_TRUE(arabic_combos.has_value());
  int choices = 0;
  for (const menu::ComboDef& combo : *arabic_combos) {
    for (const menu::ComboSlotDef& slot : combo.slots) {
      for (const auto& [item_id, name] : slot.choice_names) {
        ++choices;
        EXPECT_EQ(std::count_if(name.begin(), name.end(), [](char c) { return std::isalpha(static_cast<unsigned char>(c)); }), 0)
            << item_id << " " << name;
      }
    }
  }
  EXPECT_EQ(choices, 13);
  // The fresh orange is offered as the breakfast combo, itself its drink.
  const json::Value menu_seed = seed_value("menu_items.json");
  const json::Array& menu_rows = *menu_seed.as_array();
  const auto orange = std::find_if(menu_rows.begin(), menu_rows.end(),
                                   [](const json::Value& row) { return row.find("meal") != nullptr; });
  ASSERT_NE(orange, menu_rows.end());
  auto menu = load_menu_items(*core);
  ASSERT_TRUE(menu.has_value());
  const auto meal = combos::meal_offer_for_selection(combos::ComboMenu{**menu, (*menu)->combos, (*menu)->meal_refs},
                                                     text_of(*orange, "id"), std::nullopt,
                                                     load_sell_context(*core, **menu), "en");
  ASSERT_TRUE(meal.has_value());
  EXPECT_EQ(meal->combo_name, "Breakfast combo");
  EXPECT_EQ(meal->slot_id, text_of(*orange->find("meal"), "slot_id"));
  auto addons = list_addon_items(*core);
  ASSERT_TRUE(addons.has_value());
  EXPECT_EQ(addons->size(), seed_value("addon_items.json").as_array()->size());
  auto discounts = list_discounts(*core);
  ASSERT_TRUE(discounts.has_value());
  EXPECT_EQ(discounts->size(), seed_value("discounts.json").as_array()->size());
  EXPECT_NE(core->store().kv_get("catalog:unified").value().value_or("").find(R"("catalog_revision":1)"),
            std::string::npos);

  // The full pull: the deals, payment methods, discounts, add-ons and floor come as pulled rows, and the
  // teller's till, open at the service and bound to no terminal, is adopted.
  auto pulled = pull_sync_with_status(*core, true, true);
  ASSERT_TRUE(pulled.has_value()) << pulled.error().display();
  EXPECT_EQ(menu::load_deal_definitions(core->store(), "en").size(), seed_value("deals.json").as_array()->size());
  // Each seeded deal reads in the language in force: its Arabic name in Arabic, its own in English.
  for (const auto& [language, wanted] : {std::pair{"ar", "كركديه: 3 بـ 100 ج.م"}, std::pair{"en", "Hibiscus: 3 for EGP 100"}}) {
    const auto deals = menu::load_deal_definitions(core->store(), language);
    EXPECT_TRUE(std::any_of(deals.begin(), deals.end(), [&](const auto& d) { return d.name == wanted; })) << language;
  }
  auto adopted = refresh_till(*core);
  ASSERT_TRUE(adopted.has_value()) << adopted.error().display();
  ASSERT_TRUE(adopted->has_value());
  EXPECT_EQ((*adopted)->id, text_of(seed_value("till.json"), "id"));
  EXPECT_EQ(list_discounts(*core)->size(), seed_value("discounts.json").as_array()->size());
  EXPECT_EQ(list_addon_items(*core)->size(), seed_value("addon_items.json").as_array()->size());

  // The rest through the REST calls' and the floor cache's readers.
  api::ApiConfiguration config{.base_path = running.cloud->base_url(),
                               .api_client = std::make_shared<const api::ServiceClient>(
                                   std::make_shared<const http::Client>(), running.cloud->base_url(), http::HeaderList{},
                                   api::ServiceLimits{}),
                               .bearer_access_token = core->net().token()};
  auto methods = api::ListPaymentMethods(config);
  ASSERT_TRUE(methods.has_value());
  ASSERT_EQ(methods->size(), 2u);
  EXPECT_TRUE((*methods)[0].is_cash);
  auto till = api::GetCurrentTill(config, branch, std::nullopt);
  ASSERT_TRUE(till.has_value());
  ASSERT_TRUE(till->open_at_branch.has_value());
  ASSERT_EQ(till->open_at_branch->size(), 1u);
  EXPECT_EQ((*till->open_at_branch)[0].id.to_string(), text_of(seed_value("till.json"), "id"));
  const std::string floor = "/floor/";
  auto sections = tables::decode_floor_sections(send("GET", running.cloud->base_url() + floor + "sections", {},
                                                     {{"Authorization", "Bearer " + *config.bearer_access_token}})
                                                    .body);
  ASSERT_TRUE(sections.has_value());
  EXPECT_EQ(sections->size(), 2u);
  auto tables = tables::decode_floor_tables(
      send("GET", running.cloud->base_url() + floor + "tables", {}, {{"Authorization", "Bearer " + *config.bearer_access_token}})
          .body);
  ASSERT_TRUE(tables.has_value());
  ASSERT_EQ(tables->size(), 8u);
  EXPECT_EQ(tables->front().label, "T1");
  EXPECT_EQ(tables->back().label, "T8");
  // The plan draws "circle" as an oval and every other word as a rectangle: the seed's round
  // tables (T1, T3, T5, T7) say "circle", its square ones something else.
  for (std::size_t i = 0; i < tables->size(); ++i)
    EXPECT_EQ((*tables)[i].shape == "circle", i % 2 == 0) << (*tables)[i].label;
}

// The seed's breakfast combo with the shakshuka, whose eggs are a choice of the catalog document:
// quoted complete with its surcharge once the eggs are chosen, and saved as one line naming the
// choice; without the choice the quote asks for it and the save is refused.
TEST_F(DevCloudCore, TheSeedsBreakfastComboTakesTheShakshukaWithItsEggsChoice) {
  enrol();
  ASSERT_TRUE(sign_in(*core, pin("1234", branch)).has_value());
  ASSERT_TRUE(refresh_catalog(*core, true).has_value());
  const std::string breakfast = "b62fcfd3-ac3b-5dfb-9b62-7ac74722e47a";
  const std::string shakshuka = "d7daa260-9d41-5010-93cc-b9adde2bb9fd";
  const std::string soft_eggs = "e9bece46-0bf9-52d5-a5b7-820383191608";
  const std::string coffee = "318cef1d-3ea4-517c-8b7c-4f0406ad5384";
  auto menu = load_menu_items(*core);
  ASSERT_TRUE(menu.has_value());
  const combos::ComboMenu combo_menu{**menu, (*menu)->combos, (*menu)->meal_refs};
  std::vector<combos::ComboPickInput> picks{
      {.slot_id = "e99cccf0-1ddb-5930-8fd4-57857b544155", .menu_item_id = shakshuka, .quantity = 1},
      {.slot_id = "45a39bb8-25a9-51e7-ae5c-8b2550695cd7", .menu_item_id = coffee, .quantity = 1}};
  const auto unchosen = combos::combo_quote(combo_menu, breakfast, picks, 1, "en");
  ASSERT_TRUE(unchosen.has_value());
  EXPECT_FALSE(unchosen->complete);
  EXPECT_EQ(unchosen->code, "COMBO_PICK_CHOICE_REQUIRED");
  const combos::SellContext context = load_sell_context(*core, **menu);
  EXPECT_FALSE(cart::build_combo_line(combo_menu, context, breakfast, picks, 1, std::nullopt).has_value());

  picks[0].addons = {{soft_eggs, 1}};
  const auto quote = combos::combo_quote(combo_menu, breakfast, picks, 1, "en");
  ASSERT_TRUE(quote.has_value());
  EXPECT_TRUE(quote->complete) << quote->message.value_or("");
  EXPECT_EQ(quote->unit_price_minor, 12000 + 2500);
  const auto line = cart::build_combo_line(combo_menu, context, breakfast, picks, 1, std::nullopt);
  ASSERT_TRUE(line.has_value()) << line.error().display();
  ASSERT_EQ(line->combo->picks.at(0).addons.size(), 1u);
  EXPECT_EQ(line->combo->picks[0].addons[0].name, "Soft");
}

// Mona may give 5 % off alone; 10 %, typed or the staff 10% preset (read as a percentage, not as
// a word the cart applies as no discount), asks a manager, whose PIN approves it: her limit
// reaches the terminal in the sign-in's grants and in the signed snapshot alike.
TEST_F(DevCloudCore, TheTellerGivesFivePercentAloneAndTenPercentAsksAManager) {
  enrol();
  auto signed_in = sign_in(*core, pin("1234", branch));
  ASSERT_TRUE(signed_in.has_value()) << signed_in.error().display();
  ASSERT_TRUE(refresh_catalog(*core, true).has_value());
  const std::string preset = text_of((*seed_value("discounts.json").as_array())[0], "id");
  const struct {
    const char* what;
    const char* kind;
    std::optional<std::string> preset;
    std::optional<std::int64_t> bps;
    const char* decision;
  } cases[] = {{"5 % typed", "manual_percent", std::nullopt, 500, "allow"},
               {"10 % typed", "manual_percent", std::nullopt, 1000, "needs_approval"},
               {"the staff 10% preset", "preset", preset, std::nullopt, "needs_approval"},
               {"an amount off", "manual_amount", std::nullopt, std::nullopt, "allow"}};
  for (const auto& c : cases) {
    const session::ActDecisionView decided = cart::decide_discount(
        cart_env(*core), "", c.kind, c.preset,
        std::string_view(c.kind) == "manual_amount" ? std::optional<std::int64_t>(500) : std::nullopt, c.bps);
    EXPECT_EQ(decided.decision, c.decision) << c.what << ": " << decided.reason;
  }
  // Karim's PIN approves the 10 %; Mona's own does not.
  auto approved = cart::approve_discount(cart_env(*core), "5678", "", "manual_percent", std::nullopt, std::nullopt, 1000);
  ASSERT_TRUE(approved.has_value()) << approved.error().display();
  EXPECT_EQ(approved->approver_name, "Karim");
  EXPECT_FALSE(cart::approve_discount(cart_env(*core), "1234", "", "manual_percent", std::nullopt, std::nullopt, 1000)
                   .has_value());
  auto snapshot = session::load_verified_snapshot(core->store(), branch);
  ASSERT_TRUE(snapshot.has_value());
  const auto mona = std::find_if(snapshot->users.begin(), snapshot->users.end(),
                                 [](const api::SnapshotUser& u) { return u.name == "Mona"; });
  ASSERT_NE(mona, snapshot->users.end());
  const session::CapabilityMeta* percent = session::find_capability("orders.discount.manual_percent");
  ASSERT_NE(percent, nullptr);
  ASSERT_TRUE(mona->eff.limits.contains(percent->number));
  EXPECT_EQ(mona->eff.limits.at(percent->number).max_percent, 500);
}

// Mona holds the teller's void and refund rights as the capability catalogue gives them, bounded
// as the seed's README says: her own sale up to 30 minutes old she voids alone, an older one or
// someone else's asks a manager; a refund up to 50.00 she gives alone, a larger one asks a manager.
TEST_F(DevCloudCore, TheTellerVoidsHerFreshSalesAndRefundsUpToFiftyAlone) {
  enrol();
  auto signed_in = sign_in(*core, pin("1234", branch));
  ASSERT_TRUE(signed_in.has_value()) << signed_in.error().display();
  const struct {
    const char* what;
    const char* capability;
    std::optional<std::int64_t> amount;
    session::SaleFacts sale;
    const char* decision;
  } cases[] = {
      {"her sale of 10 minutes", "orders.void", std::nullopt, {true, 10, "s1"}, "allow"},
      {"her sale of 45 minutes", "orders.void", std::nullopt, {true, 45, "s1"}, "needs_approval"},
      {"Karim's sale", "orders.void", std::nullopt, {false, 10, "s1"}, "needs_approval"},
      {"a refund of 45.00", "refunds.create", 4500, {true, 10, "s1"}, "allow"},
      {"a refund of 50.00", "refunds.create", 5000, {false, 300, "s1"}, "allow"},
      {"a refund of 65.00", "refunds.create", 6500, {true, 10, "s1"}, "needs_approval"},
  };
  for (const auto& c : cases) {
    const session::ActDecisionView decided =
        session::decide_order_act(core->session(), "en", c.capability, c.amount, c.sale);
    EXPECT_EQ(decided.decision, c.decision) << c.what << ": " << decided.reason;
  }
}

// The void itself weighs what the sale panel weighed: the teller voids her sale of a moment ago
// alone, nothing asked; the same sale 45 minutes on is refused without a manager and nothing is
// queued.
TEST_F(DevCloudCore, TheTellerVoidsHerSaleOfAMomentAgoAloneAndNotOnceItIsOld) {
  enrol();
  monas_till_open(*core, branch);
  auto sell = [&]() -> std::string {
    auto receipt = sell_espresso(*core);
    return receipt ? receipt->local_order_id : std::string();
  };
  auto void_it = [&](const std::string& sale) {
    return checkout::void_order(core->store(), core->session(), {sale, "mistake", std::nullopt, std::nullopt},
                                core->now_with_clock_skew(), core->clock_skew()->load(), "en");
  };
  auto voids_queued = [&] {
    auto locked = core->store().store_lock();
    return locked.conn().query_one<std::int64_t>("SELECT COUNT(*) FROM outbox WHERE op_type = 'void_order'").value();
  };

  const std::string fresh = sell();
  auto voided = void_it(fresh);
  EXPECT_TRUE(voided.has_value()) << voided.error().display();
  EXPECT_EQ(voids_queued(), 1);

  const std::string old = sell();
  clock.advance(std::chrono::minutes(45));
  auto refused = void_it(old);
  ASSERT_FALSE(refused.has_value());
  EXPECT_EQ(refused.error().kind, ErrorKind::forbidden);
  EXPECT_EQ(voids_queued(), 1) << "nothing queued for the old sale";
}

// What the teller may not do alone reaches the service with the manager's PIN: a refund of 90.00
// (over her 50.00) and a void of her sale 45 minutes on, each approved by Karim at the terminal,
// are queued with his approval and applied at the service, which honours the approval because
// the terminal's credential goes beside it.
TEST_F(DevCloudCore, TheManagersApprovalOfARefundAndAnOldVoidTravelsWithThemAndTheServiceAppliesThem) {
  enrol();
  monas_till_open(*core, branch);
  ASSERT_FALSE(HasFatalFailure());
  // Two espressos (90.00) and one (45.00), delivered: their ids at the service.
  auto sell = [&](int espressos) -> std::string {
    for (int i = 1; i < espressos; ++i) {
      EXPECT_TRUE(cart::add_item_to_cart(cart_env(*core), "", "d684ee2a-c550-5d76-8476-18f9409ef91d", "", 0));
    }
    auto receipt = sell_espresso(*core);
    if (!receipt) return {};
    EXPECT_TRUE(flush_outbox(*core).has_value());
    auto locked = core->store().store_lock();
    auto id = locked.conn().query_optional<std::optional<std::string>>(
        "SELECT server_id FROM ledger_orders WHERE okey=?1", receipt->local_order_id);
    return id && *id && **id ? ***id : std::string();
  };
  const std::string big = sell(2);
  const std::string old = sell(1);
  ASSERT_FALSE(big.empty());
  ASSERT_FALSE(old.empty());
  clock.advance(std::chrono::minutes(45));
  const auto facts_of = [&](const std::string& sale) {
    const auto f = ledger_ops::order_act_context(core->store(), sale, core->session().snapshot()->user_id,
                                                 core->now_with_clock_skew());
    return session::SaleFacts{f.own, f.age_minutes, f.key.value_or(sale)};
  };
  auto refund_ok = session::approve_order_act(core->session(), core->store(), "en", "5678", "refunds.create", 9000, facts_of(big));
  ASSERT_TRUE(refund_ok.has_value()) << refund_ok.error().display();
  const checkout::RefundOrderInput refund{big, 9000, "cash", "customer", std::nullopt, {}, *refund_ok};
  auto refunded = checkout::refund_order(core->store(), core->session(), core->net(), refund, core->now_with_clock_skew(),
                                         core->clock_skew()->load(), "en");
  ASSERT_TRUE(refunded.has_value()) << refunded.error().display();
  auto void_ok = session::approve_order_act(core->session(), core->store(), "en", "5678", "orders.void", std::nullopt, facts_of(old));
  ASSERT_TRUE(void_ok.has_value()) << void_ok.error().display();
  auto voided = checkout::void_order(core->store(), core->session(), {old, "mistake", std::nullopt, *void_ok},
                                     core->now_with_clock_skew(), core->clock_skew()->load(), "en");
  ASSERT_TRUE(voided.has_value()) << voided.error().display();

  ASSERT_TRUE(flush_outbox(*core).has_value());
  EXPECT_EQ(store::outbox_pending_count(core->store()).value(), 0u);
  EXPECT_TRUE(store::outbox_list_refused(core->store()).value().empty()) << "nothing refused at the service";
  const http::HeaderList karim = bearer_of(running.cloud->base_url(), "5678");
  const auto status_of = [&](const std::string& sale) {
    const http::Response r = send("GET", running.cloud->base_url() + "/orders/" + sale, {}, karim);
    return text_of(json::from_json<json::Value>(r.body).value_or(json::Value{json::Object{}}), "status");
  };
  EXPECT_EQ(status_of(big), "refunded");
  EXPECT_EQ(status_of(old), "voided");
}

// A line given back from a sale with a deal or a bill discount pays what the guest paid for it,
// through the core against the stand-in (which records a deal's lines without their cuts): a
// hibiscus of the 3-for-100.00 deal 33.33, not its 40.00; the espresso of a sale 10 % off 40.50,
// not its 45.00; the espresso beside the deal keeps its price. More than the picked line took is
// refused with nothing queued; what it took goes back and is queued as the line's share.
TEST_F(DevCloudCore, ALineGivenBackFromADiscountedSalePaysWhatTheGuestPaidForIt) {
  enrol();
  ASSERT_TRUE(sign_in(*core, pin("1234", branch)).has_value());
  ASSERT_TRUE(pull_sync_with_status(*core, true, true).has_value());
  ASSERT_TRUE(refresh_catalog(*core, true).has_value());
  ASSERT_TRUE(open_till(*core, 0, std::nullopt).has_value());
  const std::string espresso = "d684ee2a-c550-5d76-8476-18f9409ef91d";
  const std::string hibiscus = "634aff11-db39-59e0-929a-a9fd3fe59d81";
  const std::string three_for_100 = "ccba959b-eb0d-55b5-8fc4-2d072684797c";
  const std::string cash = "1b2097c1-98e7-583c-b516-ea1dbfa4e722";
  const cart::CartEnv env = cart_env(*core);

  // The cart charged in cash and delivered: the sale's id at the service.
  auto sell = [&]() -> std::string {
    checkout::CheckoutInput in;
    in.payment_method_id = cash;
    in.tendered_minor = 100000;
    auto receipt = charge(*core, std::nullopt, in);
    if (!receipt) {
      ADD_FAILURE() << receipt.error().display();
      return {};
    }
    EXPECT_TRUE(flush_outbox(*core).has_value());
    auto locked = core->store().store_lock();
    auto id = locked.conn().query_optional<std::optional<std::string>>(
        "SELECT server_id FROM ledger_orders WHERE okey=?1", receipt->local_order_id);
    return id && *id && **id ? ***id : std::string();
  };
  // The sale's lines as the refund sheet offers them: (menu item, unit) by line id.
  auto offered = [&](const std::string& sale) {
    std::map<std::string, std::pair<std::string, std::int64_t>> out;
    auto lines = ledger_ops::order_for_refund(core->store(), core->session(), core->net(), sale, "en");
    EXPECT_TRUE(lines.has_value()) << lines.error().display();
    if (!lines) return out;
    for (const auto& l : *lines) out[l.order_item_id] = {l.item_name, l.unit_price};
    return out;
  };
  auto give_back = [&](const std::string& sale, const std::string& line, std::int64_t amount) {
    const checkout::RefundOrderInput in{sale, amount, "cash", "customer", std::nullopt, {{line, 1}}, std::nullopt};
    return checkout::refund_order(core->store(), core->session(), core->net(), in, core->now_with_clock_skew(),
                                  core->clock_skew()->load(), "en");
  };
  auto refunds_queued = [&] {
    auto locked = core->store().store_lock();
    return locked.conn()
        .query_optional<std::int64_t>("SELECT COUNT(*) FROM outbox WHERE op_type = 'refund_order'")
        .value()
        .value_or(-1);
  };

  const struct {
    const char* what;
    std::vector<std::string> items;
    bool deal, ten_percent;
    const char* given_back;
    std::int64_t paid, listed;
  } cases[] = {
      {"a hibiscus of the deal", {hibiscus, hibiscus, hibiscus, espresso}, true, false, "Hibiscus", 3333, 4000},
      {"the espresso beside the deal", {hibiscus, hibiscus, hibiscus, espresso}, true, false, "Espresso", 4500, 4500},
      {"the espresso of a sale 10 % off", {espresso, espresso}, false, true, "Espresso", 4050, 4500},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const std::string& item : c.items) ASSERT_TRUE(cart::add_item_to_cart(env, "", item, "", 0));
    if (c.deal) {
      ASSERT_TRUE(cart::apply_deal_to_cart(env, "", three_for_100));
    }
    if (c.ten_percent) {
      // The teller gives 5 % alone: Karim approves the 10 %.
      auto approved = cart::approve_discount(env, "5678", "", "manual_percent", std::nullopt, std::nullopt, 1000);
      ASSERT_TRUE(approved.has_value()) << approved.error().display();
      ASSERT_TRUE(cart::apply_discount(env, "", "manual_percent", std::nullopt, std::nullopt, 1000, *approved));
    }
    const std::string sale = sell();
    ASSERT_FALSE(sale.empty()) << "the sale reached the service";
    std::string line;
    for (const auto& [id, offer] : offered(sale)) {
      if (offer.first != c.given_back) continue;
      line = id;
      EXPECT_EQ(offer.second, c.paid);
    }
    ASSERT_FALSE(line.empty()) << "the sale offers its " << c.given_back;
    // Her own sale of a moment ago: the teller voids it alone, and gives back what the line took.
    const auto facts = ledger_ops::order_act_context(core->store(), sale, core->session().snapshot()->user_id,
                                                     core->now_with_clock_skew());
    const session::SaleFacts sale_facts{facts.own, facts.age_minutes, facts.key.value_or(sale)};
    const auto decided = [&](const char* act, std::optional<std::int64_t> amount) {
      return session::decide_order_act(core->session(), "en", act, amount, sale_facts).decision;
    };
    EXPECT_EQ(decided("orders.void", std::nullopt), "allow");
    EXPECT_EQ(decided("refunds.create", c.paid), "allow");
    const std::int64_t before = refunds_queued();
    if (c.listed > c.paid) {
      auto over = give_back(sale, line, c.listed);
      ASSERT_FALSE(over.has_value()) << "its list price is more than it took";
      EXPECT_EQ(over.error().display(), "invalid: amount: That is more than is left to refund.");
      EXPECT_EQ(refunds_queued(), before);
    }
    auto given = give_back(sale, line, c.paid);
    ASSERT_TRUE(given.has_value()) << given.error().display();
    EXPECT_EQ(refunds_queued(), before + 1);
    auto locked = core->store().store_lock();
    auto share = locked.conn().query_optional<std::int64_t>(
        "SELECT json_extract(payload, '$.request.lines[0].amount') FROM outbox WHERE op_type = 'refund_order' "
        "ORDER BY seq DESC LIMIT 1");
    ASSERT_TRUE(share.has_value() && share->has_value());
    EXPECT_EQ(**share, c.paid) << "the line's share as queued";
  }
}

// One sale, one number: the service keeps the number the terminal gave a sale (its device code and
// its count of the day), so once the sale is delivered and pulled back the till's list, the sale's
// receipt (reprinted from the service's copy) and the till report's range name it as the receipt
// printed at the counter did; the same for a sale made while the service was down, once it is
// back. A sale another terminal of the branch made reads by that terminal's number in the
// branch's list; a sale sent with no number takes one of the service's.
TEST_F(DevCloudCore, ASaleKeepsItsTerminalsNumberInTheListTheReceiptAndTheTillsRangeOnceTheServiceHasIt) {
  // The stand-in on a port it keeps across its outage below, and the terminal on it.
  velto::test::release_core(core);
  running.keep_port();
  core = velto::test::make_test_core(clock, sleeper, {.base_url = running.cloud->base_url()}).value();
  enrol();
  ASSERT_TRUE(sign_in(*core, pin("1234", branch)).has_value());
  ASSERT_TRUE(pull_sync_with_status(*core, true, true).has_value());
  ASSERT_TRUE(refresh_catalog(*core, true).has_value());
  ASSERT_TRUE(open_till(*core, 0, std::nullopt).has_value());
  const std::string espresso = "d684ee2a-c550-5d76-8476-18f9409ef91d";
  auto sell = [&] { return sell_espresso(*core); };
  // The service has the terminal's sales, and the terminal its copies of them.
  auto delivered = [&] {
    ASSERT_TRUE(flush_outbox(*core).has_value());
    auto waiting = store::outbox_pending_count(core->store());
    ASSERT_TRUE(waiting.has_value());
    ASSERT_EQ(*waiting, 0u) << "every sale delivered";
    ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());
  };

  auto online = sell();
  ASSERT_TRUE(online.has_value());
  delivered();
  // The service goes; a sale is made and kept; the service is back and has it.
  running.cloud.reset();
  auto offline = sell();
  ASSERT_TRUE(offline.has_value());
  running.restart();
  clock.advance(std::chrono::minutes(10));  // past the wait of its failed try, recorded in sell()
  delivered();

  const std::string code = session::ensure_device_code(core->store());
  ASSERT_EQ(code.size(), 3u);
  auto rows = ledger_ops::till_orders_local(core->store(), [](std::string_view) {});
  ASSERT_TRUE(rows.has_value()) << rows.error().display();
  for (const auto& [what, receipt, number] : {std::tuple{"the sale made online", *online, 1}, std::tuple{"the sale made offline", *offline, 2}}) {
    SCOPED_TRACE(what);
    EXPECT_EQ(receipt.display_number, code + "-" + std::to_string(number)) << "as printed at the counter";
    ASSERT_TRUE(receipt.order_ref.has_value());
    const auto row = std::find_if(rows->begin(), rows->end(),
                                  [&](const ledger_ops::OrderSummaryView& r) { return r.order_ref == receipt.order_ref; });
    ASSERT_NE(row, rows->end()) << "the till lists it";
    EXPECT_FALSE(row->unsynced);
    EXPECT_NE(row->id, receipt.local_order_id) << "listed by the service's id, its copy pulled";
    EXPECT_EQ(row->display_number, receipt.display_number) << "its row and its panel";
    EXPECT_EQ(row->order_number, number);
    auto reprint = checkout::load_order_detail(core->store(), core->session(), core->net(), row->id, "en");
    ASSERT_TRUE(reprint.has_value()) << reprint.error().display();
    EXPECT_EQ(reprint->display_number, receipt.display_number) << "its reprint";
    EXPECT_EQ(reprint->order_ref, receipt.order_ref);
    EXPECT_EQ(reprint->order_number, number);
  }
  auto report = till_report_local(*core);
  ASSERT_TRUE(report.has_value()) << report.error().display();
  EXPECT_EQ(report->device_code, code);
  EXPECT_EQ(report->order_number_first, 1);
  EXPECT_EQ(report->order_number_last, 2) << "the till's range spans the numbers its receipts bear";

  // Another terminal of the branch, and a sale sent with no number at all.
  const http::HeaderList bearer{{"Authorization", "Bearer " + core->net().token().value_or("")}};
  const json::Value till = seed_value("till.json");
  auto replay = [&](const std::string& key, const std::string& numbered) {
    const http::Response sent = send(
        "POST", running.cloud->base_url() + "/sync/replay",
        R"({"op":"create_order","idempotency_key":")" + key + R"(","device_code":"K7Q","request":{"branch_id":")" +
            branch + R"(","items":[{"menu_item_id":")" + espresso +
            R"(","quantity":1,"unit_price":4500}],"payment_method":"cash","subtotal":4500,"tax_amount":0,"till_id":")" +
            text_of(till, "id") + R"(","total_amount":4500)" + numbered + "}}",
        bearer);
    EXPECT_EQ(sent.status, 200) << sent.body;
    return api::order_full_from_json(sent.body);
  };
  auto theirs = replay(Uuid::v4().to_string(), R"(,"device_code":"K7Q","order_number":5,"order_ref":"ZAM-261230-K7Q-0005")");
  ASSERT_TRUE(theirs.has_value()) << theirs.error().display();
  EXPECT_EQ(theirs->order_number, 5) << "the service answers with the number it was sent";
  auto bare = replay(Uuid::v4().to_string(), "");
  ASSERT_TRUE(bare.has_value()) << bare.error().display();
  EXPECT_GT(bare->order_number, 5) << "one of the service's own";
  auto page = ledger_ops::search_orders(core->store(), core->session(), core->net(), sleeper, {.page = 1});
  ASSERT_TRUE(page.has_value()) << page.error().display();
  std::map<std::string, std::string> listed;
  for (const ledger_ops::OrderSummaryView& r : page->orders) listed[r.id] = r.display_number;
  EXPECT_EQ(listed[theirs->id.to_string()], "K7Q-5");
  EXPECT_EQ(listed[bare->id.to_string()], std::to_string(bare->order_number));
  for (const auto& receipt : {*online, *offline}) {
    const auto mine = std::find_if(rows->begin(), rows->end(),
                                   [&](const ledger_ops::OrderSummaryView& r) { return r.order_ref == receipt.order_ref; });
    ASSERT_NE(mine, rows->end());
    EXPECT_EQ(listed[mine->id], receipt.display_number) << "the branch's list names this terminal's sale as its receipt";
  }
}

// The branch's orders page, read before the service has applied a void sent from here, lists the
// sale voided, as this till's list does; once the void is acknowledged the page's own status
// stands. A sale nobody voided keeps the page's "completed" throughout.
TEST_F(DevCloudCore, ABranchPageReadBeforeTheServiceHasAVoidListsTheSaleVoided) {
  enrol();
  monas_till_open(*core, branch);
  auto sell = [&]() -> std::string {
    auto receipt = sell_espresso(*core);
    return receipt && receipt->order_ref ? *receipt->order_ref : std::string();
  };
  const std::string voided_ref = sell();
  const std::string kept_ref = sell();
  ASSERT_TRUE(flush_outbox(*core).has_value());
  ASSERT_TRUE(pull_sync_with_status(*core, false, true).has_value());
  auto statuses = [&] {
    std::map<std::string, std::string> by_ref;
    auto page = ledger_ops::search_orders(core->store(), core->session(), core->net(), sleeper, {.page = 1});
    EXPECT_TRUE(page.has_value()) << page.error().display();
    if (page) {
      for (const ledger_ops::OrderSummaryView& r : page->orders) by_ref[r.order_ref.value_or("")] = r.status;
    }
    return by_ref;
  };
  auto page = ledger_ops::search_orders(core->store(), core->session(), core->net(), sleeper, {.page = 1});
  ASSERT_TRUE(page.has_value()) << page.error().display();
  const auto sale = std::ranges::find_if(page->orders, [&](const auto& r) { return r.order_ref == voided_ref; });
  ASSERT_NE(sale, page->orders.end());
  ASSERT_TRUE(checkout::void_order(core->store(), core->session(), {sale->id, "mistake", std::nullopt, std::nullopt},
                                   core->now_with_clock_skew(), core->clock_skew()->load(), "en")
                  .has_value());

  auto before = statuses();
  EXPECT_EQ(before[voided_ref], "voided") << "sent, not yet applied by the service";
  EXPECT_EQ(before[kept_ref], "completed");
  ASSERT_TRUE(flush_outbox(*core).has_value());
  auto after = statuses();
  EXPECT_EQ(after[voided_ref], "voided") << "the service's own";
  EXPECT_EQ(after[kept_ref], "completed");
}

// A code other than the seed's activates nothing; a wrong PIN is refused (and nothing signs in);
// the manager's PIN signs the manager in, who is offered the seed's branch.
TEST_F(DevCloudCore, WrongCodeAndWrongPinAreRefusedAndTheManagerListsTheBranch) {
  auto refused_code = activate_device(*core, "87654321");
  ASSERT_FALSE(refused_code.has_value());
  EXPECT_EQ(refused_code.error().kind, ErrorKind::validation);
  EXPECT_FALSE(core->store().kv_get("device:credential").value().has_value());
  enrol();
  auto wrong = sign_in(*core, pin("9999", branch));
  ASSERT_FALSE(wrong.has_value());
  EXPECT_FALSE(core->session().is_signed_in());
  auto manager = sign_in(*core, pin("5678", branch));
  ASSERT_TRUE(manager.has_value()) << manager.error().display();
  EXPECT_EQ(manager->role, "branch_manager");
  auto branches = list_branches(*core);
  ASSERT_TRUE(branches.has_value()) << branches.error().display();
  ASSERT_EQ(branches->size(), 1u);
  EXPECT_EQ((*branches)[0].id, branch);
}

// A table's bill as the service keeps it, through the pull into the core's own readers: opened on
// T1 with its first round, a second round, a line voided, a kitchen line bumped, then settled; each
// command's answer names the service's ids (the ticket's own, not the terminal's key; the settled
// sale's), and the bill and the kitchen board read back as the terminal shows them. Two lines of
// one bill voided are two voids; a bill on a table the service does not know, a round of an
// unknown bill and a round of a settled one are refused.
std::string sale_command(const std::string& key, int total);

// A customer the terminal makes reaches the service keyed by its id: the log names the command
// once and never what the staff typed about the person; a sale's own key is still logged as sent.
TEST_F(DevCloudCore, ACustomerReplaysKeyedByItsIdAndTheLogKeepsItsNameAndPhoneOut) {
  enrol();
  ASSERT_TRUE(sign_in(*core, pin("1234", branch)).has_value());
  auto first = create_customer(*core, "Salma Fathy", std::string("01001234567"));
  auto second = create_customer(*core, "Salma Fathy", std::string("01001234567"));
  ASSERT_TRUE(first.has_value()) << first.error().display();
  ASSERT_TRUE(second.has_value()) << second.error().display();
  ASSERT_TRUE(flush_outbox(*core).has_value());
  ASSERT_TRUE(flush_outbox(*core).has_value());
  auto waiting = store::outbox_pending_count(core->store());
  ASSERT_TRUE(waiting.has_value());
  EXPECT_EQ(*waiting, 0u) << "both customers delivered";

  const http::HeaderList bearer{{"Authorization", "Bearer " + core->net().token().value_or("")}};
  ASSERT_EQ(send("POST", running.cloud->base_url() + "/sync/replay",
                 sale_command("sale-7", 9000), bearer)
                .status,
            200);

  std::vector<std::string> replays;
  for (const std::string& line : running.log()) {
    EXPECT_EQ(line.find("Salma"), std::string::npos) << line;
    EXPECT_EQ(line.find("01001234567"), std::string::npos) << line;
    if (line.starts_with("POST /sync/replay ")) replays.push_back(line);
  }
  EXPECT_EQ(replays, (std::vector<std::string>{"POST /sync/replay 200 create_customer:" + first->id,
                                                "POST /sync/replay 200 create_customer:" + second->id,
                                                "POST /sync/replay 200 sale-7"}));
}

// Every act is applied once, and a second one like it again: two looks at one till's cash (each
// with the manager's PIN) and a print of the first reach the service as three commands; a second
// customer named for a sale after the first was delivered is the sale's customer at the service.
TEST_F(DevCloudCore, TwoLooksAtOneTillAPrintAndASecondCustomerOfOneSaleEachReachTheService) {
  enrol();
  monas_till_open(*core, branch);
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(flush_outbox(*core).has_value());

  const std::int64_t before = running.cloud->applied_commands();
  std::vector<std::string> looks;
  for (int i = 0; i < 2; ++i) {
    auto approval = till::approve_cash_spot(core->session(), core->store(), "en", "5678");
    ASSERT_TRUE(approval.has_value()) << approval.error().display();
    auto look = cash_spot_view(*core, *approval);
    ASSERT_TRUE(look.has_value()) << look.error().display();
    looks.push_back(look->id);
  }
  ASSERT_NE(looks[0], looks[1]);
  auto printed = record_cash_spot_print(*core, looks[0]);
  ASSERT_TRUE(printed.has_value()) << printed.error().display();
  ASSERT_TRUE(flush_outbox(*core).has_value());
  EXPECT_TRUE(store::outbox_list_refused(core->store()).value().empty()) << "nothing refused at the service";
  EXPECT_EQ(running.cloud->applied_commands(), before + 3) << "two looks and a print, each applied";

  auto salma = create_customer(*core, "Salma Fathy", std::string("01001234567"));
  auto omar = create_customer(*core, "Omar Adel", std::string("01007654321"));
  ASSERT_TRUE(salma.has_value() && omar.has_value());
  auto receipt = sell_espresso(*core);
  ASSERT_TRUE(receipt.has_value());
  ASSERT_TRUE(flush_outbox(*core).has_value());
  const http::HeaderList karim = bearer_of(running.cloud->base_url(), "5678");
  std::string sale;
  {
    auto locked = core->store().store_lock();
    auto id = locked.conn().query_optional<std::optional<std::string>>(
        "SELECT server_id FROM ledger_orders WHERE okey=?1", receipt->local_order_id);
    ASSERT_TRUE(id && *id && **id);
    sale = ***id;
  }
  const auto customer_at_service = [&] {
    const http::Response r = send("GET", running.cloud->base_url() + "/orders/" + sale, {}, karim);
    const json::Value order = json::from_json<json::Value>(r.body).value_or(json::Value{json::Object{}});
    const json::Value* id = order.find("customer_id");
    return id != nullptr && id->as_string() != nullptr ? *id->as_string() : std::string();
  };
  for (const auto* who : {&*salma, &*omar}) {
    SCOPED_TRACE(who->name);
    auto attached = attach_customer(*core, receipt->local_order_id, who->id);
    ASSERT_TRUE(attached.has_value()) << attached.error().display();
    ASSERT_TRUE(flush_outbox(*core).has_value());
    EXPECT_EQ(customer_at_service(), who->id);
  }
}

// The seed's recipes reach the waste page: the items with a costed recipe and their sizes, the
// ingredients they name from the pull, and an item's waste priced in full from those rows. Two
// wastes of one till reach the service as two commands.
TEST_F(DevCloudCore, TheSeedsRecipesListOnTheWastePageAndAWasteIsPricedAndSentOncePerEntry) {
  enrol();
  ASSERT_TRUE(sign_in(*core, pin("5678", branch)).has_value());  // the manager records without asking
  ASSERT_TRUE(pull_sync_with_status(*core, true, true).has_value());
  ASSERT_TRUE(refresh_catalog(*core, true).has_value());

  auto items = waste::waste_items(waste_env(*core), "");
  ASSERT_TRUE(items.has_value()) << items.error().display();
  std::vector<std::pair<std::string, std::vector<std::string>>> listed;
  for (const waste::WasteItemView& i : *items) listed.emplace_back(i.name, i.sizes);
  EXPECT_EQ(listed, (decltype(listed){{"Croissant", {}}, {"Latte", {"Small", "Medium", "Large"}}, {"Om Ali", {}}}));

  auto ingredients = waste::waste_ingredients(waste_env(*core), "");
  ASSERT_TRUE(ingredients.has_value()) << ingredients.error().display();
  std::vector<std::string> names;
  for (const waste::WasteIngredientView& i : *ingredients) names.push_back(i.name + " " + i.unit);
  EXPECT_EQ(names, (std::vector<std::string>{"Butter kg", "Coffee beans kg", "Frozen croissant pcs", "Milk l",
                                             "Mixed nuts kg", "Puff pastry kg"}));

  const std::string latte = items->at(1).id;
  const waste::WasteInput two_lattes{.subject_kind = "menu_item", .subject_id = latte, .size_label = "Medium",
                                     .quantity = 2, .unit = "pcs", .reason = "spoiled"};
  auto preview = waste::preview_waste(waste_env(*core), two_lattes);
  ASSERT_TRUE(preview.has_value()) << preview.error().display();
  EXPECT_EQ(preview->lines, (std::vector<waste::WasteLineView>{{"Coffee beans", 36, "g"}, {"Milk", 600, "ml"}}));
  EXPECT_EQ(preview->value_minor, 6720) << "36 g at 1200.00 a kg and 600 ml at 40.00 a litre";
  EXPECT_FALSE(preview->value_partial);

  ASSERT_EQ(preview->decision.decision, "allow");
  // Both wastes on the till this terminal opened: the till is not what tells them apart.
  auto opened = open_till(*core, 0, std::nullopt);
  ASSERT_TRUE(opened.has_value()) << opened.error().display();
  const waste::WasteInput a_croissant{.subject_kind = "menu_item", .subject_id = items->at(0).id, .quantity = 1,
                                      .unit = "pcs", .reason = "expired"};
  for (const waste::WasteInput& w : {two_lattes, a_croissant}) {
    auto recorded = record_waste(*core, w, std::nullopt);
    ASSERT_TRUE(recorded.has_value()) << recorded.error().display();
  }
  ASSERT_TRUE(flush_outbox(*core).has_value());
  ASSERT_TRUE(flush_outbox(*core).has_value());
  auto waiting = store::outbox_pending_count(core->store());
  ASSERT_TRUE(waiting.has_value());
  EXPECT_EQ(*waiting, 0u);
  std::set<std::string> wastes;  // by key: a repeat of the first would be answered, not applied
  for (const std::string& line : running.log()) {
    if (line.starts_with("POST /sync/replay 200 record_waste:")) wastes.insert(line);
  }
  EXPECT_EQ(wastes.size(), 2u);
}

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
  auto history_of = [&](const std::string& table) {
    auto h = velto::table_history(*core, table);
    EXPECT_TRUE(h.has_value()) << h.error().display();
    return h ? *h : tables::TableHistoryView{};
  };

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
  auto history_of = [&](const std::string& table) {
    auto h = velto::table_history(*core, table);
    EXPECT_TRUE(h.has_value()) << h.error().display();
    return h ? *h : tables::TableHistoryView{};
  };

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

// A sale's replayed command as the terminal queues it: two espressos in cash on the seed's till.
std::string sale_command(const std::string& key, int total) {
  const json::Value org = seed_value("org.json");
  const json::Value till = seed_value("till.json");
  return R"({"op":")" + std::string(store::op::create_order) + R"(","idempotency_key":")" + key +
         R"(","request":{"branch_id":")" + text_of(*org.find("branch"), "id") +
         R"(","items":[{"menu_item_id":"d684ee2a-c550-5d76-8476-18f9409ef91d",)"
         R"("quantity":2,"unit_price":4500}],"payment_method":"cash","subtotal":9000,"tax_amount":0,"till_id":")" +
         text_of(till, "id") + R"(","total_amount":)" + std::to_string(total) + "}}";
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
    if (stop_receiver) stop_receiver();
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
    for (int i = 0; i < 5000; ++i) {
      std::vector<std::string> heard;
      for (const lan::PeerTill& t : other->lan().node()->state()->live_peer_tills()) heard.push_back(t.till_id);
      if (heard == tills) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return false;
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
