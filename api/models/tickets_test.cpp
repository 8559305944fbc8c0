#include "api/models/tickets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "api/models/record_test_support.h"

namespace velto::api {
namespace {

using test::array_form;
using test::failure;
using test::read_both;
using test::with_member;

const std::string kBill =
    R"({"discount_amount":450,"service_charge_amount":486,"service_charge_rate":0.12,"service_charge_taxable":true,)"
    R"("subtotal":4500,"tax_amount":698,"tax_inclusive":false,"tax_rate":0.14,"total":5234})";

const std::string kItem =
    R"({"id":"12121212-1212-4212-8212-121212121212","line":{"name":"Tea","qty":2},"line_total":3000,)"
    R"("menu_item_id":"34343434-3434-4434-8434-343434343434","round_fired_at":"2025-03-01T19:05:00+02:00",)"
    R"("round_number":1,"voided":false})";

const std::string kTicket =
    R"({"bill":)" + kBill +
    R"(,"booking_id":null,"branch_id":"11111111-1111-4111-8111-111111111111",)"
    R"("customer_id":"66666666-6666-4666-8666-666666666666","customer_name":"Salma",)"
    R"("discount_id":"88888888-8888-4888-8888-888888888888","discount_type":"percentage","discount_value":10.0,)"
    R"("guest_count":4,"id":"abababab-abab-4bab-8bab-abababababab","items":[)" +
    kItem +
    R"(],"notes":"window","opened_at":"2025-03-01T19:00:00+02:00",)"
    R"("opened_by":"44444444-4444-4444-8444-444444444444","opened_by_name":"Omar","order_id":null,"ready":false,)"
    R"("ready_at":null,"settled_at":null,"status":"open","subtotal":4500,)"
    R"("table_id":"cdcdcdcd-cdcd-4dcd-8dcd-cdcdcdcdcdcd","ticket_ref":"T7","timezone":"Africa/Cairo",)"
    R"("void_note":null,"void_reason":null,"voided_at":null})";

TEST(TicketBillTest, OneCodecForTextAndParsedValues) {
  auto bill = read_both<std::optional<TicketBill>>(kBill);
  ASSERT_TRUE(bill && *bill) << bill.error().display();
  EXPECT_EQ((*bill)->service_charge_rate, 0.12);
  EXPECT_EQ(read_both<std::optional<TicketBill>>("null").value(), std::nullopt);
  EXPECT_EQ(read_both<TicketBill>(with_member(kBill, "tax_rate", "14"))->tax_rate, 14.0);
  EXPECT_EQ(read_both<TicketBill>(with_member(kBill, "service_charge_taxable", nullptr))->service_charge_taxable,
            std::nullopt);
  EXPECT_EQ(*read_both<TicketBill>(with_member(kBill, "service_charge_taxable", "null")),
            *read_both<TicketBill>(with_member(kBill, "service_charge_taxable", nullptr)));
  auto array = read_both<TicketBill>(R"([450,486,0.12,null,4500,698,false,0.14,5234])");
  ASSERT_TRUE(array) << array.error().display();
  EXPECT_EQ(array->service_charge_taxable, std::nullopt);
  EXPECT_EQ(array->total, 5234);

  const std::string wrong_length = ", expected struct TicketBill with 9 elements";
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {with_member(kBill, "total", nullptr), "missing field `total`"},
      {with_member(with_member(kBill, "total", nullptr), "subtotal", nullptr), "missing field `subtotal`"},
      {with_member(with_member(kBill, "total", nullptr), "Total", "5234"), "missing field `total`"},
      {with_member(kBill, "total", "10.5"), "invalid type: floating point `10.5`, expected i32"},
      {with_member(kBill, "total", "1e3"), "invalid type: floating point `1000.0`, expected i32"},
      {with_member(kBill, "subtotal", "3000000000"), "invalid value: integer `3000000000`, expected i32"},
      {with_member(kBill, "tax_inclusive", "null"), "invalid type: null, expected a boolean"},
      {R"([450,486,0.12,null,4500,698,false,0.14])", "invalid length 8" + wrong_length},
      {R"("bill")", "invalid type: string \"bill\", expected struct TicketBill"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(failure(read_both<std::optional<TicketBill>>(c.text)), c.message);
  }
  EXPECT_EQ(failure(json::from_json<TicketBill>(R"([450,486,0.12,null,4500,698,false,0.14,5234,1])")),
            "trailing characters");
  EXPECT_EQ(failure(json::from_value<TicketBill>(*json::parse(R"([450,486,0.12,null,4500,698,false,0.14,5234,1])"))),
            "invalid length 10, expected fewer elements in array");

  EXPECT_EQ(json::field_index<TicketBill>("total"), 8u);
  EXPECT_EQ(json::field_index<TicketBill>("Total"), 9u);
  EXPECT_EQ(json::field_index<TicketBill>("total "), 9u);
  EXPECT_EQ(json::field_index<TicketBill>("service_charge_taxable"), 3u);
}

TEST(OpenTicketItemViewTest, ListsReadAlikeFromTextAndValues) {
  const std::string bare = R"({"id":"12121212-1212-4212-8212-121212121213","line":null,"line_total":2147483647,)"
                           R"("round_fired_at":"2025-03-01 19:05:00+02:00","round_number":2,"voided":true})";
  auto items = read_both<std::vector<OpenTicketItemView>>("[" + kItem + "," + bare + "," +
                                                          array_form<OpenTicketItemView>(kItem) + "]");
  ASSERT_TRUE(items) << items.error().display();
  ASSERT_EQ(items->size(), 3u);
  EXPECT_EQ((*items)[0], (*items)[2]);
  EXPECT_EQ(json::to_string((*items)[0].line), R"({"name":"Tea","qty":2})");
  EXPECT_TRUE((*items)[1].line.is_null());
  EXPECT_TRUE((*items)[1].menu_item_id.is_absent());
  EXPECT_EQ((*items)[1].round_fired_at.offset_seconds, 2 * 3600);
  auto nulled = read_both<OpenTicketItemView>(with_member(bare, "menu_item_id", "null"));
  ASSERT_TRUE(nulled);
  EXPECT_TRUE(nulled->menu_item_id.is_null());
  EXPECT_NE(*nulled, (*items)[1]);
  EXPECT_EQ(read_both<std::vector<OpenTicketItemView>>("[]").value(), std::vector<OpenTicketItemView>{});

  const std::string wrong_length = ", expected struct OpenTicketItemView with 7 elements";
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {"null", "invalid type: null, expected a sequence"},
      {"[" + with_member(kItem, "line", nullptr) + "]", "missing field `line`"},
      {"[" + with_member(kItem, "line_total", "2147483648") + "]", "invalid value: integer `2147483648`, expected i32"},
      {"[" + with_member(kItem, "round_fired_at", R"("2025-03-01T19:05:00")") + "]", ""},
      {"[" + array_form<OpenTicketItemView>(kItem, 3) + "]", "invalid length 4" + wrong_length},
      {"[" + array_form<OpenTicketItemView>(kItem, 6) + "]", "invalid length 6" + wrong_length},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    auto r = read_both<std::vector<OpenTicketItemView>>(c.text);
    ASSERT_FALSE(r);
    if (!c.message.empty()) {
      EXPECT_EQ(r.error().message, c.message);
    }
  }
  EXPECT_EQ(json::field_index<OpenTicketItemView>("voided"), 6u);
  EXPECT_EQ(json::field_index<OpenTicketItemView>("qty"), 7u);
}

TEST(KitchenTicketItemViewTest, TheStationFieldsMayEndTheArray) {
  const std::string line = R"({"bumped":false,"id":"12121212-1212-4212-8212-121212121212","line":{"name":"Tea"},)"
                           R"("qty":2,"station_id":"56565656-5656-4656-8656-565656565656","station_name":"Bar"})";
  auto four = read_both<std::vector<KitchenTicketItemView>>("[" + array_form<KitchenTicketItemView>(line, 4) + "]");
  ASSERT_TRUE(four) << four.error().display();
  EXPECT_TRUE((*four)[0].station_id.is_absent());
  EXPECT_TRUE((*four)[0].station_name.is_absent());
  auto five = read_both<KitchenTicketItemView>(array_form<KitchenTicketItemView>(line, 5));
  ASSERT_TRUE(five);
  EXPECT_TRUE(five->station_id.has_value());
  EXPECT_TRUE(five->station_name.is_absent());
  EXPECT_EQ(*read_both<KitchenTicketItemView>(array_form<KitchenTicketItemView>(line)),
            *read_both<KitchenTicketItemView>(line));
  EXPECT_TRUE(read_both<KitchenTicketItemView>(with_member(line, "station_name", "null"))->station_name.is_null());
  EXPECT_EQ(failure(read_both<KitchenTicketItemView>(array_form<KitchenTicketItemView>(line, 3))),
            "invalid length 3, expected struct KitchenTicketItemView with 6 elements");
  EXPECT_EQ(failure(read_both<KitchenTicketItemView>(with_member(line, "bumped", nullptr))), "missing field `bumped`");
}

TEST(OpenTicketViewTest, ReadsAlikeFromTheReplyTextAndTheStoredRow) {
  auto ticket = read_both<OpenTicketView>(kTicket);
  ASSERT_TRUE(ticket) << ticket.error().display();
  ASSERT_TRUE(ticket->bill);
  EXPECT_EQ(ticket->bill->total, 5234);
  EXPECT_EQ(ticket->items.size(), 1u);
  EXPECT_TRUE(ticket->void_reason.is_null());
  EXPECT_EQ(json::to_json(*ticket), kTicket);
  EXPECT_EQ(*read_both<OpenTicketView>(array_form<OpenTicketView>(kTicket)), *ticket);

  // No bill and no ready mark: absent and null alike.
  for (const char* value : {static_cast<const char*>(nullptr), "null"}) {
    auto t = read_both<OpenTicketView>(with_member(with_member(kTicket, "bill", value), "ready", value));
    ASSERT_TRUE(t) << t.error().display();
    EXPECT_EQ(t->bill, std::nullopt);
    EXPECT_EQ(t->ready, std::nullopt);
  }
  EXPECT_TRUE(read_both<OpenTicketView>(with_member(kTicket, "void_reason", nullptr))->void_reason.is_absent());
  EXPECT_EQ(read_both<OpenTicketView>(with_member(kTicket, "discount_value", "10"))->discount_value,
            json::Maybe<double>(10.0));
  EXPECT_TRUE(read_both<OpenTicketView>(with_member(kTicket, "items", "[]"))->items.empty());
  EXPECT_EQ(read_both<OpenTicketView>(with_member(kTicket, "status", R"("settled")"))->status, "settled");

  // 21 values read: the six after `subtotal` are absent.
  auto short_array = read_both<OpenTicketView>(array_form<OpenTicketView>(kTicket, 21));
  ASSERT_TRUE(short_array) << short_array.error().display();
  EXPECT_TRUE(short_array->table_id.is_absent());
  EXPECT_TRUE(short_array->voided_at.is_absent());
  EXPECT_EQ(short_array->subtotal, 4500);
}

TEST(OpenTicketViewTest, RefusesAlikeOnBothRoads) {
  const std::string wrong_length = ", expected struct OpenTicketView with 27 elements";
  struct Case {
    std::string text;
    std::string message;
  } cases[] = {
      {with_member(kTicket, "items", nullptr), "missing field `items`"},
      {with_member(with_member(with_member(kTicket, "branch_id", nullptr), "id", nullptr), "status", nullptr), "missing field `branch_id`"},
      {with_member(kTicket, "status", "null"), "invalid type: null, expected a string"},
      {with_member(kTicket, "subtotal", "2147483648"), "invalid value: integer `2147483648`, expected i32"},
      {with_member(kTicket, "guest_count", "2.5"), "invalid type: floating point `2.5`, expected i32"},
      {with_member(kTicket, "guest_count", "4.0"), "invalid type: floating point `4.0`, expected i32"},
      {with_member(kTicket, "items", "null"), "invalid type: null, expected a sequence"},
      {with_member(kTicket, "bill", R"({"total":1})"), "missing field `discount_amount`"},
      {with_member(kTicket, "opened_at", R"("2025-03-01T19:00:00")"), ""},
      {R"("T7")", "invalid type: string \"T7\", expected struct OpenTicketView"},
      {"7", "invalid type: integer `7`, expected struct OpenTicketView"},
      {array_form<OpenTicketView>(kTicket, 20), "invalid length 20" + wrong_length},
      {array_form<OpenTicketView>(kTicket, 1), "invalid length 2" + wrong_length},
      {"[]", "invalid length 0" + wrong_length},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text.substr(0, 80));
    auto r = read_both<OpenTicketView>(c.text);
    ASSERT_FALSE(r);
    if (!c.message.empty()) {
      EXPECT_EQ(r.error().message, c.message);
    }
  }
  std::string long_array = array_form<OpenTicketView>(kTicket);
  long_array.insert(long_array.size() - 1, ",null");
  EXPECT_EQ(failure(json::from_json<OpenTicketView>(long_array)), "trailing characters");
  EXPECT_EQ(failure(json::from_value<OpenTicketView>(*json::parse(long_array))),
            "invalid length 28, expected fewer elements in array");

  EXPECT_EQ(json::field_index<OpenTicketView>("opened_by"), 13u);
  EXPECT_EQ(json::field_index<OpenTicketView>("opened_by_name"), 14u);
  EXPECT_EQ(json::field_index<OpenTicketView>("Opened_by"), 27u);
}

}  // namespace
}  // namespace velto::api
