// One terminal's core against the stand-in: the seed read back, sales, discounts, voids and refunds
// with their rights, a sale's numbers, customers, the till's looks and prints, and waste.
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
#include "core/lan/lan_beacon.h"
#include "core/lan/lan_options.h"
#include "core/ledger/retention.h"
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
#include "core/session/order_act.h"
#include "core/store/names.h"
#include "core/store/outbox_queries.h"
#include "core/store/sync_rows.h"
#include "core/sync/event_publisher.h"
#include "core/sync/replay_ops.h"
#include "core/tables/floor_plan.h"
#include "core/tables/open_tickets.h"
#include "core/text/catalog.h"
#include "core/till/cash_spot.h"
#include "core/till/current_till.h"
#include "core/till_ops/till_lock.h"
#include "core/wiring/attendance_wiring.h"
#include "core/wiring/cart_wiring.h"
#include "core/wiring/catalog_wiring.h"
#include "core/wiring/charge_wiring.h"
#include "core/wiring/delivery_wiring.h"
#include "core/wiring/enrolment_wiring.h"
#include "core/wiring/loyalty_wiring.h"
#include "core/wiring/menu_wiring.h"
#include "core/wiring/outbox_wiring.h"
#include "core/wiring/pull_wiring.h"
#include "core/wiring/realtime_wiring.h"
#include "core/wiring/review_wiring.h"
#include "core/wiring/settle_wiring.h"
#include "core/wiring/sign_in_wiring.h"
#include "core/wiring/till_wiring.h"
#include "devcloud/dev_cloud_test_support.h"
#include "devcloud/standin_test_support.h"
#include "testing/stream_socket.h"
#include "testing/temp_dir.h"

namespace velto::devcloud {
namespace {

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
  monas_till_open(*core, branch);
  ASSERT_FALSE(HasFatalFailure());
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
  monas_till_open(*core, branch);
  ASSERT_FALSE(HasFatalFailure());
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

}  // namespace
}  // namespace velto::devcloud
