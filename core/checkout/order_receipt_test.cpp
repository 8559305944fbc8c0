#include "core/checkout/order_receipt.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "core/checkout/order_acts_test_fixture.h"
#include "core/ledger/apply.h"
#include "core/ledger/fold.h"
#include "core/ledger_ops/local_receipt.h"
#include "core/ledger_ops/order_lines_test_support.h"
#include "core/session/session.h"
#include "core/text/catalog.h"

namespace velto::checkout {
namespace {

using ledger_ops::test::line;
using test::j;

constexpr std::string_view kFetchedSale = "22222222-2222-4222-8222-222222222222";

class OrderReceiptTest : public test::OrderActsFixture {
 protected:
  Result<api::ReceiptView> detail(std::string_view id) {
    return load_order_detail(store, core->session(), core->net(), id, "en");
  }
  void online() {
    core->session().update([](session::SessionState& s) { s.snapshot.online = true; });
  }
  void serve_order(std::string path, std::string legs = R"([{"amount":1140,"is_cash":false,"method":"card"}])",
                   std::string_view fields = "{}") {
    json::Value order = api::test::parse_or_die(api::test::kMinimalOrder);
    const json::Value extra = j(std::string(fields));
    for (const auto& [key, value] : *extra.as_object()) order.set(key, value);
    order.set("items", j("[" + line(1, "Latte", 2, 600, test::kFullLine) + "]"));
    order.set("payment_legs", j(legs));
    order.set("loyalty_redemption_refused", "no balance");
    cloud.script("GET", std::move(path), [body = json::to_string(order)](const auto&) {
      velto::testing::Reply r;
      r.body = body;
      return r;
    });
  }
};

// A sale charged here answers from its own snapshot, without the network, even online.
TEST_F(OrderReceiptTest, ASaleChargedHereNeedsNoNetwork) {
  api::ReceiptView snapshot;
  snapshot.local_order_id = "L1";
  snapshot.total_minor = 1140;
  json::Value row = j(R"({"id":"L1","idempotency_key":"L1","status":"voided","items":[]})");
  ledger_ops::encode_local_order_receipt(row, snapshot);
  put(ledger::kOrder, "L1", row);
  ASSERT_TRUE(store.kv_set("staff_old_server:L1", "yes"));
  online();

  auto view = detail("L1");
  ASSERT_TRUE(view) << view.error().display();
  EXPECT_EQ(view->total_minor, 1140);
  EXPECT_TRUE(view->is_voided);
  EXPECT_EQ(view->staff_notice, std::nullopt);
  EXPECT_TRUE(cloud.requests().empty());
}

// An order only the service knows is fetched, once per call, by its id as one path segment.
TEST_F(OrderReceiptTest, AnOrderOnlyTheServiceKnowsIsFetched) {
  EXPECT_EQ(detail(kFetchedSale).error().kind, ErrorKind::offline);
  EXPECT_TRUE(cloud.requests().empty());

  online();
  serve_order("/orders/" + std::string(kFetchedSale));
  ASSERT_TRUE(store.kv_set("staff_old_server:" + std::string(kFetchedSale), "yes"));
  auto view = detail(kFetchedSale);
  ASSERT_TRUE(view) << view.error().display();
  ASSERT_EQ(cloud.requests().size(), 1u);
  EXPECT_EQ(view->total_minor, 1140);
  ASSERT_EQ(view->lines.size(), 1u);
  EXPECT_EQ(view->lines[0].name, "Latte");
  EXPECT_EQ(view->lines[0].line_total_minor, 600);
  // One leg: the receipt shows the payment label only, the method's label.
  EXPECT_TRUE(view->payments.empty());
  EXPECT_EQ(view->payment_label, "Card");
  EXPECT_FALSE(view->is_cash);
  EXPECT_EQ(view->staff_notice,
            "This server doesn't support free staff drinks yet. The sale was kept as the server priced it, and the "
            "drink was recorded on the pool.");
  EXPECT_EQ(view->loyalty_notice, "Reward given without points: no balance");
  EXPECT_EQ(view->created_at, "2024-07-15T10:00:00+03:00");

  // The fetched order is now held here: the next call does not ask again.
  ASSERT_TRUE(detail(kFetchedSale));
  EXPECT_EQ(cloud.requests().size(), 1u);

  serve_order("/orders/a%2Fb");
  ASSERT_TRUE(detail("a/b"));
  EXPECT_EQ(cloud.requests().back().path, "/orders/a%2Fb");
}

// A sale paid in two legs (a table's bill settled cash and card) names both on its receipt, each
// leg by its label with its amount, in the order paid.
TEST_F(OrderReceiptTest, ASplitSaleNamesEachLeg) {
  online();
  struct Case {
    std::string id, legs, label;
    std::vector<api::ReceiptPaymentView> rows;
  } cases[] = {
      {"33333333-3333-4333-8333-333333333333",
       R"([{"amount":300,"is_cash":true,"method":"cash"},{"amount":840,"is_cash":false,"method":"card"}])",
       "Cash + Card", {{"Cash", 300}, {"Card", 840}}},
      {"44444444-4444-4444-8444-444444444444",
       R"([{"amount":840,"is_cash":false,"method":"card"},{"amount":300,"is_cash":true,"method":"cash"}])",
       "Card + Cash", {{"Card", 840}, {"Cash", 300}}},
  };
  for (const Case& c : cases) {
    serve_order("/orders/" + c.id, c.legs);
    auto view = detail(c.id);
    ASSERT_TRUE(view) << view.error().display();
    EXPECT_EQ(view->payment_label, c.label);
    EXPECT_EQ(view->payments, c.rows) << c.label;
  }
}

// A reprint reads its reference in the one form of the sale's first paper, the terminal's code and
// the number it was rung up under, whether the service kept that number or gave the sale its own
// (a sale sent on from offline: rung up as 1, numbered 44 by the service).
TEST_F(OrderReceiptTest, AReprintReadsItsReferenceInTheFormOfItsFirstPaper) {
  online();
  struct Case {
    std::string id, fields, display;
  } cases[] = {
      {"33333333-3333-4333-8333-333333333333", R"({"order_ref":"ZAM-261229-495-0001","order_number":44})", "495-1"},
      {"44444444-4444-4444-8444-444444444444", R"({"order_ref":"ZAM-261229-495-0001","order_number":1})", "495-1"},
      {"55555555-5555-4555-8555-555555555555", R"({"order_ref":"ZAM-261229-495-0003~2","order_number":9})", "495-3~2"},
      // The service's own display number stands; without a reference the code and the number.
      {"66666666-6666-4666-8666-666666666666",
       R"({"order_ref":"ZAM-261229-495-0001","order_number":44,"display_number":"A-44"})", "A-44"},
      {"77777777-7777-4777-8777-777777777777", R"({"device_code":"495","order_number":44})", "495-44"},
      // A reference of another shape (a bill's, an online order's) is the sale's number itself,
      // as its receipt's box prints it, never the service's number of the sale.
      {"88888888-8888-4888-8888-888888888888", R"({"order_ref":"DL-881","order_number":44})", "DL-881"},
  };
  for (const Case& c : cases) {
    serve_order("/orders/" + c.id, R"([{"amount":1140,"is_cash":true,"method":"cash"}])", c.fields);
    auto view = detail(c.id);
    ASSERT_TRUE(view) << view.error().display();
    EXPECT_EQ(view->display_number, c.display) << c.fields;
  }
}

// A reprint prints the tax rate of the sale's first receipt, whatever record of the sale answers:
// a sale charged here and since sent (online, or offline and sent later, whose detail the service
// then gave), and a sale charged on another terminal of the branch, whose record names no rate.
TEST_F(OrderReceiptTest, AReprintPrintsTheTaxRateOfItsFirstReceipt) {
  constexpr std::string_view kHere = "99999999-9999-4999-8999-999999999999";  // this terminal's key
  constexpr std::string_view kSent = "33333333-3333-4333-8333-333333333333";
  const auto charged_here = [&](std::string_view key, std::string_view server_id, std::string_view legs) {
    api::ReceiptView first;
    first.local_order_id = std::string(key);
    first.total_minor = 4500;
    first.tax_minor = 553;
    first.tax_inclusive = true;
    first.tax_rate = 0.14;
    first.payment_label = "Card";
    json::Value row = api::test::parse_or_die(api::test::kMinimalOrder);
    row.set("id", std::string(key));
    row.set("idempotency_key", std::string(key));
    row.set("total_amount", 4500);
    row.set("tax_amount", 553);
    row.set("tax_inclusive", true);
    row.set("payment_method", "card");
    row.set("payment_legs", j(legs));
    row.set("items", j("[" + line(1, "Espresso", 1, 4500, test::kFullLine) + "]"));
    ledger_ops::encode_local_order_receipt(row, first);
    put(ledger::kOrder, key, row);
    name_sale(key, server_id);
  };
  // The branch's rate as the session holds it.
  core->session().update([](session::SessionState& s) { s.snapshot.tax_rate = 0.14; });

  // Charged here and sent: the row the service acknowledged, with the first receipt kept in it.
  charged_here(kHere, kSent, R"([{"amount":4500,"is_cash":false,"method":"card"}])");
  // Sent from offline later, its detail then fetched from the service: the cached copy names no
  // rate either.
  constexpr std::string_view kLater = "aaaaaaaa-9999-4999-8999-999999999999";
  constexpr std::string_view kLaterSent = "44444444-4444-4444-8444-444444444444";
  charged_here(kLater, kLaterSent, "[]");
  {
    json::Value copy = api::test::parse_or_die(api::test::kMinimalOrder);
    copy.set("id", std::string(kLaterSent));
    copy.set("items", j("[" + line(1, "Espresso", 1, 4500, test::kFullLine) + "]"));
    auto locked = store.store_lock();
    ASSERT_TRUE(ledger::order_details_put(ledger::ledger_conn(locked), kLaterSent, copy));
  }
  // Charged on another terminal: only the service knows it, and its record names no rate; the
  // mirror image, a record that names its own.
  online();
  constexpr std::string_view kElsewhere = "55555555-5555-4555-8555-555555555555";
  constexpr std::string_view kElsewhereRated = "66666666-6666-4666-8666-666666666666";
  serve_order("/orders/" + std::string(kElsewhere));
  serve_order("/orders/" + std::string(kElsewhereRated), R"([{"amount":1140,"is_cash":false,"method":"card"}])",
              R"({"tax_rate_applied":0.05})");

  struct Case {
    std::string_view what, id;
    double rate;
  } cases[] = {
      {"charged here, sent", kSent, 0.14},
      {"charged here by its own key", kHere, 0.14},
      {"charged here offline, its detail fetched after it was sent", kLaterSent, 0.14},
      {"charged on another terminal", kElsewhere, 0.14},
      {"a record with its own rate", kElsewhereRated, 0.05},
  };
  for (const Case& c : cases) {
    auto view = detail(c.id);
    ASSERT_TRUE(view) << c.what << ": " << view.error().display();
    EXPECT_EQ(view->tax_rate, c.rate) << c.what;
  }
}

// The service's version of a sale takes its row's place, as the pull writes it, naming no rate:
// the reprint still prints the rate and the payment rows the sale was charged with, once the
// branch's rate has changed too. Two sales: one charged here (its first receipt kept in its row)
// and one a peer charged, projected here with the rate it was charged at.
TEST_F(OrderReceiptTest, AReprintAfterTheServicesCopyAndARateChangeKeepsTheRateAndRowsItWasChargedWith) {
  constexpr std::string_view kHere = "99999999-9999-4999-8999-999999999990";
  constexpr std::string_view kPeer = "99999999-9999-4999-8999-999999999991";
  const std::string legs = R"([{"amount":2000,"is_cash":true,"method":"cash"},{"amount":2500,"is_cash":false,"method":"card"}])";
  const auto row_of = [&](std::string_view key) {
    json::Value row = api::test::parse_or_die(api::test::kMinimalOrder);
    row.set("id", std::string(key));
    row.set("idempotency_key", std::string(key));
    row.set("total_amount", 4500);
    row.set("tax_amount", 553);
    row.set("items", j("[" + line(1, "Espresso", 1, 4500, test::kFullLine) + "]"));
    return row;
  };
  {
    api::ReceiptView first;
    first.local_order_id = std::string(kHere);
    first.total_minor = 4500;
    first.tax_rate = 0.14;
    first.payments = {{"Cash", 2000}, {"Card", 2500}};
    json::Value here = row_of(kHere);
    ledger_ops::encode_local_order_receipt(here, first);
    put(ledger::kOrder, kHere, here);
    json::Value peer = row_of(kPeer);
    peer.set("tax_rate_applied", 0.14);
    put(ledger::kOrder, kPeer, peer);
  }
  // The pull brings the service's versions: server ids, one leg (the rows come from the first
  // receipt), no rate.
  std::int64_t seq = 10;
  for (const auto& [key, server_id] : {std::pair(kHere, "77777777-7777-4777-8777-777777777770"),
                                       std::pair(kPeer, "77777777-7777-4777-8777-777777777771")}) {
    json::Value version = row_of(key);
    version.set("id", std::string(server_id));
    version.set("seq", ++seq);
    version.set("payment_legs", j(R"([{"amount":4500,"is_cash":false,"method":"card"}])"));
    auto locked = store.store_lock();
    auto tx = sqlite::Transaction::begin(locked.conn()).value();
    ledger::FeedApplyContext ctx;
    auto applied = ledger::ledger_apply_feed_text(ledger::ledger_conn(locked), ledger::kOrder,
                                                  json::to_string(version), std::nullopt, ctx);
    ASSERT_TRUE(applied) << applied.error().display();
    ASSERT_TRUE(tx.commit());
  }
  core->session().update([](session::SessionState& s) { s.snapshot.tax_rate = 0.10; });  // the branch's new rate

  for (std::string_view id : {std::string_view("77777777-7777-4777-8777-777777777770"), kHere,
                              std::string_view("77777777-7777-4777-8777-777777777771")}) {
    auto view = detail(id);
    ASSERT_TRUE(view) << id << ": " << view.error().display();
    EXPECT_EQ(view->tax_rate, 0.14) << id;
  }
  auto here = detail(kHere);
  ASSERT_TRUE(here);
  EXPECT_EQ(here->payments, (std::vector<api::ReceiptPaymentView>{{"Cash", 2000}, {"Card", 2500}}));
  // The mirror image: a version that names its own rate prints it.
  {
    json::Value version = row_of(kPeer);
    version.set("id", "77777777-7777-4777-8777-777777777771");
    version.set("seq", 20);
    version.set("tax_rate_applied", 0.05);
    auto locked = store.store_lock();
    auto tx = sqlite::Transaction::begin(locked.conn()).value();
    ledger::FeedApplyContext ctx;
    ASSERT_TRUE(ledger::ledger_apply_feed_text(ledger::ledger_conn(locked), ledger::kOrder, json::to_string(version),
                                               std::nullopt, ctx));
    ASSERT_TRUE(tx.commit());
  }
  EXPECT_EQ(detail(kPeer)->tax_rate, 0.05);
}

}  // namespace
}  // namespace velto::checkout
