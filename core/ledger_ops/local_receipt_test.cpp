/*
 * Checks the receipt record from both sides: how it is written into an order, as a value and as
 * text, and how it is read back from rows placed straight in the ledger table. The tests share one
 * sample receipt that differs by teller name, which lets them tell a replaced record from the
 * first one.
 */
#include "core/ledger_ops/local_receipt.h"

#include <gtest/gtest.h>

#include <string>

#include "base/json/json.h"
#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger_ops/ledger_rows_test_support.h"

namespace velto::ledger_ops {
namespace {

using ledger::test::j;

// `customer_name` and `order_ref` stay unset on purpose, since a test below expects them as null.
api::ReceiptView receipt(std::string_view teller) {
  api::ReceiptView r;
  r.local_order_id = "local-1";
  r.order_number = 42;
  r.display_number = "K7Q-42";
  r.teller_name = std::string(teller);
  r.tax_rate = 0.14;
  r.total_minor = 1140;
  r.payments = {{"Cash", 1140}};
  r.deals = {{"Lunch", 200}};
  return r;
}

class LocalReceiptTest : public ledger::test::LedgerFixture {
 protected:
  // Puts every row on the same till, as the lookup goes by order ids alone.
  void put_order(std::string_view okey, std::optional<std::string> server_id, std::string_view raw) {
    test::put_order(*store, okey, "t1", raw, std::move(server_id));
  }
};

TEST_F(LocalReceiptTest, TheRecordHoldsEveryKeyAndAReplacementIsWhole) {
  json::Value order = j(R"({"id":"local-1","status":"completed"})");
  encode_local_order_receipt(order, receipt("Mona"));
  const json::Value* record = order.find("local_receipt");
  ASSERT_NE(record, nullptr);
  ASSERT_TRUE(record->is_object());
  EXPECT_EQ(record->as_object()->size(), 39u);
  EXPECT_TRUE(record->find("customer_name")->is_null());  // no customer: null, never left out
  EXPECT_TRUE(record->find("order_ref")->is_null());
  EXPECT_TRUE(record->find("tax_rate")->is_double());
  EXPECT_EQ(*record->find("order_number"), json::Value(42));

  api::ReceiptView second = receipt("Ali");
  // Dropping a number the first record had shows that replacing does not merge: a merge would
  // leave 42 behind.
  second.order_number.reset();
  encode_local_order_receipt(order, second);
  EXPECT_TRUE(order.find("local_receipt")->find("order_number")->is_null());
  EXPECT_EQ(*order.find("local_receipt")->find("teller_name"), json::Value("Ali"));
}

TEST_F(LocalReceiptTest, TheOrdersTextIsTheTextOfTheOrderWithItsRecord) {
  api::ReceiptView arabic = receipt("\u0645\u0646\u0649 \"\\\n");
  arabic.customer_name = "\u0639\u0644\u064a";
  arabic.tax_rate = 0.1 + 0.2;  // a double with no short form
  // The cases cover each place the record can take: alone in {}, between "id" and "status", after
  // every key ("local_items" sorts below it), before every key ("z"), and over an old record.
  // "local_receipt_x" shares the whole name as a prefix yet must survive, and the array and the
  // text must print unchanged.
  for (const char* text : {R"({})", R"({"id":"local-1","status":"completed"})", R"({"a":1,"local_items":[]})",
                           R"({"z":{"notes":"x"}})", R"({"local_receipt":{"old":1},"notes":"x"})",
                           R"({"local_receipt_x":1,"local_receipt":null,"local":2})", R"([1,2])", R"("text")"}) {
    SCOPED_TRACE(text);
    json::Value order = j(text);
    // Must run before the encoding below, which changes `order`; afterwards the text would be made
    // from an order that already holds the record.
    const std::string written = local_order_text(order, arabic);
    encode_local_order_receipt(order, arabic);
    EXPECT_EQ(written, json::to_string(order));
  }
}

TEST_F(LocalReceiptTest, ReadsBackByEitherIdAndMarksAVoidedSale) {
  json::Value order = j(R"({"id":"local-1","status":"voided"})");
  encode_local_order_receipt(order, receipt("Mona"));
  // The row has no server id yet, so this first lookup can match only through the local key.
  put_order("local-1", std::nullopt, json::to_string(order));

  auto before = stored_order_receipt(*store, "local-1").value();
  ASSERT_TRUE(before.has_value());
  EXPECT_TRUE(before->is_voided);  // the record says false; the order was voided since
  EXPECT_EQ(before->teller_name, "Mona");
  EXPECT_EQ(before->customer_name, std::nullopt);
  EXPECT_EQ(before->tax_rate, 0.14);

  // The same row now carries a server id, so the second lookup tests the other half of the
  // condition.
  exec("UPDATE ledger_orders SET server_id='srv-1' WHERE okey='local-1'");
  EXPECT_TRUE(stored_order_receipt(*store, "srv-1").value().has_value());
}

TEST_F(LocalReceiptTest, NoneWhenThereIsNoUsableRecord) {
  // The status is compared exactly, so "Voided" leaves the flag at the record's own false.
  json::Value voided_in_capitals = j(R"({"status":"Voided"})");
  encode_local_order_receipt(voided_in_capitals, receipt("Mona"));
  put_order("caps", std::nullopt, json::to_string(voided_in_capitals));
  put_order("server", "srv-2", R"({"id":"srv-2","status":"completed"})");
  put_order("damaged", std::nullopt, "{not json");
  // The amount is a text where the receipt has a number, so the record is present but does not
  // read.
  put_order("bad", std::nullopt, R"({"local_receipt":{"total_minor":"1140"}})");
  put_order("null", std::nullopt, R"({"local_receipt":null})");

  EXPECT_FALSE(stored_order_receipt(*store, "caps").value()->is_voided);
  // Each of these is a successful result holding nothing, not an error: `value()` is taken from
  // the result first, and "missing" has no row at all.
  for (std::string_view id : {"srv-2", "damaged", "bad", "null", "missing"}) {
    EXPECT_EQ(stored_order_receipt(*store, id).value(), std::nullopt) << id;
  }
}

}  // namespace
}  // namespace velto::ledger_ops
