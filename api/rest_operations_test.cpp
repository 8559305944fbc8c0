// Every operation against the FakeCloud: what it sends, and one table of good and bad replies.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <functional>

#include "api/auth_api.h"
#include "api/authz_api.h"
#include "api/catalog_api.h"
#include "api/delivery_api.h"
#include "api/discounts_api.h"
#include "api/floor_api.h"
#include "api/kitchen_api.h"
#include "api/loyalty_api.h"
#include "api/models/loyalty_test_fixtures.h"
#include "api/menu_api.h"
#include "api/orders_api.h"
#include "api/payment_methods_api.h"
#include "api/refunds_api.h"
#include "api/reports_api.h"
#include "api/rest_test_fixture.h"
#include "api/tills_api.h"

namespace velto::api {
namespace {

using ::testing::HasSubstr;
using testing::Reply;

using test::kMember;
const std::string& kLoyaltySettings = test::kSettings;
// Feeds both JSON bodies and `Uuid::parse(...).value()`, so it has to stay a well-formed UUID.
const std::string kUuid = "11111111-1111-4111-8111-111111111111";
// Carries a UTC offset because a date-time field can insist on one: the `BranchPosMetrics` row
// expects "2025-03-01T00:00:00" to be refused as "invalid date-time".
const std::string kStamp = "2025-03-01T10:00:00+02:00";

// `text` with the member `key` set to the JSON `value`, or removed when `value` is null.
std::string with(std::string_view text, std::string_view key, const char* value) {
  // Both parses are dereferenced unchecked, so `text` and `value` must be valid JSON. Editing the
  // parsed tree keeps a bad body equal to the good one but for a single member.
  json::Value v = *json::parse(text);
  // A list body is edited in its first element, so the list must not be empty and must hold
  // objects.
  json::Value* target = v.is_array() ? &(*v.as_array())[0] : &v;
  // A null pointer removes the member, while the text "null" would set it to JSON null. The two
  // decode differently: `name_translations` may be null in `kStation` but may not be missing.
  if (value == nullptr) {
    target->as_object()->erase(key);
  } else {
    // `value` is JSON text, so a string needs quotes of its own: "\"7\"" stores a string, "2.5" a
    // number.
    target->set(std::string(key), *json::parse(value));
  }
  return json::to_string(v);
}

// Takes an `ApiResult` of whichever record and keeps just success or the `ApiError`, moved out of
// the by-value argument. This gives operations with different reply types the one signature that
// `Operation::call` needs.
std::expected<void, ApiError> dropped(auto r) {
  if (!r) return std::unexpected(std::move(r.error()));
  return {};
}

// Served as JSON under a success status, yet must not decode into the operation's record.
struct Bad {
  std::string body;
  std::string message;  // a part of the decode failure's message
};

// One row of the table: the call to make, the request it must produce and replies with their
// expected outcome. `path`, `query` and `body` are the encoded forms of the arguments fixed inside
// `call`, so a change to an argument has to be made in both places.
struct Operation {
  std::string name;
  std::string method;
  // Also the key under which the fake reply is registered, so it holds the encoded form: "t 1/2"
  // appears as "/tills/t+1%2F2/report".
  std::string path;   // as sent, under the base path
  std::string query;  // as sent
  // Checked through the text/plain reply, whose failure message quotes it. The operations ending
  // in `Text` name a record too, though they hand back the body undecoded.
  std::string reply_name;
  std::string good;
  // Empty for the operations that return the body as text, as no JSON content can make them fail
  // to decode.
  std::vector<Bad> bad;
  std::function<std::expected<void, ApiError>(const ApiConfiguration&)> call;
  // Defaulted so that rows without a request body can leave it out; empty also means that no
  // Content-Type header may be sent.
  std::string body = {};  // the request body sent, when one is
};

const std::string kOpenBills =
    R"({"old_bill_hours":4,"old_bills_count":0,"open_bills_amount":0,"open_bills_count":0,"seated_tables_count":0})";
// `umbrella_fee` is -5 in a reply that must be accepted, so negative fees are not refused. There
// is an upper bound, though: the row raises `pickup_fee` to 3000000000, above the signed 32-bit
// maximum of 2147483647, and expects "invalid value".
const std::string kDeliverySettings =
    R"({"branch_id":"11111111-1111-4111-8111-111111111111","in_mall_enabled":true,"in_mall_fee":500,)"
    R"("in_mall_override":"auto","in_mall_require_location":false,"otp_required":true,"outside_enabled":true,)"
    R"("outside_override":"open","pickup_enabled":false,"pickup_fee":0,"pickup_override":"closed",)"
    R"("prep_time_minutes":20,"umbrella_enabled":false,"umbrella_fee":-5,"umbrella_override":"auto"})";
const std::string kOrder =
    R"({"branch_id":"11111111-1111-4111-8111-111111111111","created_at":"2024-07-15T10:00:00+03:00",)"
    R"("delivery_fee":0,"discount_amount":0,"discount_value":0,"id":"22222222-2222-4222-8222-222222222222",)"
    R"("items":[],"order_number":7,"order_type":"dine_in","payment_legs":[],"payment_method":"cash",)"
    R"("shift_id":"33333333-3333-4333-8333-333333333333","status":"completed","subtotal":1000,"tax_amount":140,)"
    R"("teller_id":"44444444-4444-4444-8444-444444444444","teller_name":"Mona",)"
    R"("till_id":"55555555-5555-4555-8555-555555555555","total_amount":1140})";
// Shared by the `GetTillReport` body, as its `till`, and the `ListBranchTills` body, as an element
// of `data`, so an edit here reaches both rows.
const std::string kTillReply =
    R"({"branch_id":"11111111-1111-4111-8111-111111111111","disagreement_count":0,)"
    R"("id":"55555555-5555-4555-8555-555555555555","opened_at":"2025-03-01T08:00:00+02:00",)"
    R"("opened_while_another_open":false,"opening_cash":500,"opening_cash_was_edited":false,"status":"open",)"
    R"("teller_id":"44444444-4444-4444-8444-444444444444","teller_name":"Mona","verification":"server"})";
// Must stay below `kTillReply`: these strings are built in the order they are defined, and this
// one reads that one while being built.
const std::string kTillReport =
    R"({"cash_adjustments":0,"cash_movements":[],"cash_movements_in":0,"cash_movements_net":0,)"
    R"("cash_movements_out":0,"cash_tips":0,"expected_cash":500,"net_payments":0,"non_cash_tips":0,)"
    R"("payment_summary":[],"printed_at":"2025-03-01T10:00:00+02:00","safe_drops":0,"total_payments":0,)"
    R"("total_tips":0,"voided_amount":0,"order_number_range":{},"reconciliation":[],"till":)" + kTillReply + "}";
// Mixes two kinds of time: `from` and `to` are plain days, `window_from` and `window_to` are
// date-times with an offset. The row gives `from` a full date-time and takes the offset off
// `window_from`, expecting "invalid date" and "invalid date-time". A negative `average_ticket`
// belongs to the accepted form.
const std::string kMetrics =
    R"({"average_ticket":-10,"branch_id":"11111111-1111-4111-8111-111111111111","from":"2025-03-01",)"
    R"("gross_sales":0,"hourly":[[9,1500,3]],"net_sales":0,"order_count":0,"refunded_amount":0,)"
    R"("refunded_orders_count":0,"refunds_issued_amount":0,"refunds_issued_count":0,"tenders":[],)"
    R"("timezone":"Africa/Cairo","to":"2025-03-01","top_items":[],"voided_amount":0,"voided_count":0,)"
    R"("window_from":"2025-03-01T00:00:00+02:00","window_to":"2025-03-02T00:00:00+02:00"})";
// A list of one, whose single station is what `with` edits. The extra member `extra` must not make
// decoding fail, and `printer_brand` may be null, but a string it does not know is refused as
// "unknown variant".
const std::string kStation =
    R"([{"branch_id":"11111111-1111-4111-8111-111111111111","created_at":"2025-03-01T10:00:00Z",)"
    R"("id":"22222222-2222-4222-8222-222222222222","is_active":true,"is_default":false,"name":"Grill",)"
    R"("name_translations":null,"org_id":"bcbcbcbc-bcbc-4cbc-8cbc-bcbcbcbcbcbc","printer_brand":null,)"
    R"("printer_port":9100,"sort_order":2,"updated_at":"2025-03-01T10:00:00Z","extra":1}])";

// The expected messages follow a pattern: a member left out gives "missing field", a value of the
// wrong JSON kind, or a fraction such as 2.5 or even 2.0 for an integer, gives "invalid type", and
// an integer outside its field's range gives "invalid value".
std::vector<Operation> operations() {
  // Parsed once and captured by copy in the `LoyaltyLookup` lambda: the row is called after this
  // function has returned, when a reference to the local would dangle.
  const auto uuid = Uuid::parse(kUuid).value();
  // The numbers mark field widths. `spec_version` 4294967295 is 2^32 - 1 and passes, while
  // 4294967296 and -1 fail, the range of an unsigned 32-bit field. In `ListOrderRefunds`,
  // 3000000000 passes as `refunded_amount` but fails as `total_amount`, so the amounts do not
  // share one width. Arguments with a blank or slash show the encoding: "b 1" is sent as "b+1".
  return {
      {"GetMyPermissions", "GET", "/auth/permissions", "", "models::AuthPermissionsResponse",
       R"({"permissions":[{"action":"read","granted":true,"resource":"orders"}]})",
       {{"{}", "missing field `permissions`"},
        {R"({"permissions":{}})", "invalid type"},
        {R"({"permissions":[{"action":"read","resource":"orders"}]})", "missing field `granted`"}},
       [](const auto& c) { return dropped(GetMyPermissions(c)); }},
      {"GetMyAuthz", "GET", "/authz/me", "branch_id=b+1", "models::MyAuthz",
       R"({"ask_manager":[],"capabilities":["refund"],"epoch":3,"limits":{"refund":{"max_amount":500}},)"
       R"("owner":false,"platform":false,"role_kinds":["teller"],"spec_version":4294967295,"user_id":")" +
           kUuid + R"("})",
       {{R"({"ask_manager":[],"capabilities":[],"limits":{},"owner":false,"platform":false,"role_kinds":[],"spec_version":1,"user_id":")" +
             kUuid + R"("})",
         "missing field `epoch`"},
        {R"({"ask_manager":[],"capabilities":[],"epoch":1,"limits":{},"owner":false,"platform":false,"role_kinds":[],"spec_version":4294967296,"user_id":")" +
             kUuid + R"("})",
         "invalid value"},
        {R"({"ask_manager":[],"capabilities":[],"epoch":1,"limits":{},"owner":false,"platform":false,"role_kinds":[],"spec_version":-1,"user_id":")" +
             kUuid + R"("})",
         "invalid value"}},
       [](const auto& c) { return dropped(GetMyAuthz(c, "b 1")); }},
      {"ListCategories", "GET", "/categories", "org_id=o-1", "Vec<models::Category>",
       R"([{"id":")" + kUuid + R"(","org_id":")" + kUuid +
           R"(","name":"Drinks","name_translations":null,"display_order":1,"is_active":true,"image":null,)"
           R"("created_at":")" + kStamp + R"(","updated_at":")" + kStamp + R"("}])",
       {{R"([{"id":")" + kUuid + R"(","org_id":")" + kUuid +
             R"(","name":"Drinks","display_order":1,"is_active":true,"created_at":")" + kStamp +
             R"(","updated_at":")" + kStamp + R"("}])",
         "missing field `name_translations`"},
        {R"([{"id":")" + kUuid + R"(","org_id":")" + kUuid +
             R"(","name":"Drinks","name_translations":{},"display_order":2.5,"is_active":true,"created_at":")" +
             kStamp + R"(","updated_at":")" + kStamp + R"("}])",
         "invalid type"}},
       [](const auto& c) { return dropped(ListCategories(c, "o-1")); }},
      {"ListMenuItemsText", "GET", "/menu-items", "org_id=o-1&full=true&branch_id=b+1",
       "Vec<models::MenuItemFull>", "[]", {},
       [](const auto& c) { return dropped(ListMenuItemsText(c, "o-1", std::string("b 1"))); }},
      {"ListAddonItemsText", "GET", "/addon-items", "org_id=o-1", "Vec<models::AddonItem>", "[]", {},
       [](const auto& c) { return dropped(ListAddonItemsText(c, "o-1", std::nullopt)); }},
      {"CatalogSyncText", "GET", "/catalog/sync", "branch_id=b&since=-1", "models::CatalogSync",
       R"({"changed":false})", {},
       [](const auto& c) { return dropped(CatalogSyncText(c, "b", -1)); }},
      {"GetLoyaltySettings", "GET", "/loyalty/settings", "branch_id=b", "models::LoyaltySettings", kLoyaltySettings,
       {{with(kLoyaltySettings, "mode", nullptr), "missing field `mode`"},
        {with(kLoyaltySettings, "enabled", "\"yes\""), "invalid type"}},
       [](const auto& c) { return dropped(GetLoyaltySettings(c, "b")); }},
      {"LoyaltyLookup", "POST", "/loyalty/lookup", "", "models::ScanResult",
       R"({"any_item":false,"any_item_cost":0,"member":)" + kMember + R"(,"recent":[],"rewards":[]})",
       {{R"({"any_item":false,"any_item_cost":0,"member":)" + kMember + R"(,"rewards":[]})", "missing field `recent`"},
        {R"({"any_item":false,"any_item_cost":3000000000,"member":)" + kMember + R"(,"recent":[],"rewards":[]})",
         "invalid value"}},
       [uuid](const auto& c) {
         const LoyaltyLookupRequest request{.branch_id = uuid, .phone = std::string("0100"), .token = std::string("T1")};
         return dropped(LoyaltyLookup(c, request));
       },
       R"({"branch_id":")" + kUuid + R"(","phone":"0100","token":"T1"})"},
      {"GetRoutingMode", "GET", "/kitchen/routing-mode", "branch_id=b", "models::RoutingModeResponse",
       R"({"effective":"stations","mode":null})",
       {{R"({"mode":"x"})", "missing field `effective`"}, {R"({"effective":1})", "invalid type"}},
       [](const auto& c) { return dropped(GetRoutingMode(c, "b")); }},
      {"ListStations", "GET", "/kitchen/stations", "branch_id=b", "Vec<models::KitchenStation>", kStation,
       {{with(kStation, "printer_brand", "\"Epson\""), "unknown variant"},
        {with(kStation, "sort_order", "2.5"), "invalid type"},
        {with(kStation, "name_translations", nullptr), "missing field `name_translations`"}},
       [](const auto& c) { return dropped(ListStations(c, "b")); }},
      {"GetBranchSettings", "GET", "/delivery/settings", "branch_id=b", "models::BranchDeliverySettings",
       kDeliverySettings,
       {{with(kDeliverySettings, "pickup_fee", nullptr), "missing field `pickup_fee`"},
        {with(kDeliverySettings, "pickup_fee", "3000000000"), "invalid value"}},
       [](const auto& c) { return dropped(GetBranchSettings(c, "b")); }},
      {"ListOrderRefunds", "GET", "/refunds/order/ord+7%2Fa", "", "models::OrderRefunds",
       R"({"refund_count":0,"refunded_amount":3000000000,"refunded_cash":0,"order_id":")" + kUuid +
           R"(","order_status":"completed","refundable_remaining":0,"refunds":[],"total_amount":1140,"x":1})",
       {{R"({"refund_count":0,"refunded_amount":0,"refunded_cash":0,"order_id":")" + kUuid +
             R"(","order_status":"completed","refundable_remaining":0,"refunds":[],"total_amount":3000000000})",
         "invalid value"},
        {R"({"refund_count":0,"refunded_amount":0,"refunded_cash":0,"order_id":")" + kUuid +
             R"(","refundable_remaining":0,"refunds":[],"total_amount":1})",
         "missing field `order_status`"}},
       [](const auto& c) { return dropped(ListOrderRefunds(c, "ord 7/a")); }},
      {"GetTableHistory", "GET", "/floor/tables/t+1/history", "from=2025-01-31+10%3A00%3A00+%2B02%3A00",
       "models::TableHistory",
       R"({"average_bill_minor":0,"average_minutes":0,"covers":0,"from":")" + kStamp +
           R"(","label":"T1","settled_count":0,"sittings":[],"table_id":")" + kUuid + R"(","to":")" + kStamp +
           R"(","total_minor":0,"turns_per_day_x100":250})",
       {{R"({"average_bill_minor":0,"average_minutes":0,"covers":0,"from":")" + kStamp +
             R"(","settled_count":0,"sittings":[],"table_id":")" + kUuid + R"(","to":")" + kStamp +
             R"(","total_minor":0,"turns_per_day_x100":250})",
         "missing field `label`"},
        {R"({"average_bill_minor":0,"average_minutes":0,"covers":"3","from":")" + kStamp +
             R"(","label":"T1","settled_count":0,"sittings":[],"table_id":")" + kUuid + R"(","to":")" + kStamp +
             R"(","total_minor":0,"turns_per_day_x100":250})",
         "invalid type"}},
       [](const auto& c) {
         // The missing end time must vanish from the query: the expected text holds `from` alone,
         // with its own +02:00 offset kept instead of being turned into UTC.
         return dropped(GetTableHistory(c, "t 1", DateTime::parse_rfc3339("2025-01-31T10:00:00+02:00").value(),
                                        std::nullopt));
       }},
      {"GetCurrentTill", "GET", "/tills/branches/b/current", "", "models::TillPreFill",
       R"({"has_open_till":false,"open_bills_notice":)" + kOpenBills +
           R"(,"open_elsewhere":[],"suggested_opening_cash":0})",
       {{R"({"has_open_till":false,"open_bills_notice":null,"open_elsewhere":[],"suggested_opening_cash":0})",
         "invalid type: null"},
        {R"({"has_open_till":false,"open_bills_notice":)" + kOpenBills + R"(,"suggested_opening_cash":0})",
         "missing field `open_elsewhere`"},
        {R"({"has_open_till":false,"open_bills_notice":)" + kOpenBills +
             R"(,"open_elsewhere":[],"suggested_opening_cash":3000000000})",
         "invalid value"}},
       [](const auto& c) { return dropped(GetCurrentTill(c, "b", std::nullopt)); }},
      {"GetOrder", "GET", "/orders/o", "", "models::OrderFull", kOrder,
       {{with(kOrder, "status", nullptr), "missing field `status`"},
        {with(kOrder, "order_number", "\"7\""), "invalid type"}},
       [](const auto& c) { return dropped(GetOrder(c, "o")); }},
      {"ListOrders", "GET", "/orders", "", "models::PaginatedOrders",
       R"({"data":[],"page":1,"per_page":50,"summary":{"completed":0,"discounts":0,"revenue":0,"tips":0,"voided":0},)"
       R"("total":0,"total_pages":0,"extra":true})",
       {{R"({"data":[],"page":1,"per_page":50,"total":0,"total_pages":0})", "missing field `summary`"},
        {R"({"data":[],"page":1,"per_page":50,"summary":{"completed":0,"discounts":0,"revenue":0,"tips":0,"voided":0},)"
         R"("total":0,"total_pages":2.0})",
         "invalid type"}},
       [](const auto& c) { return dropped(ListOrders(c, {})); }},
      {"GetTillReport", "GET", "/tills/t+1%2F2/report", "", "models::TillReportResponse", kTillReport,
       {{with(kTillReport, "till", nullptr), "missing field `till`"},
        {with(kTillReport, "expected_cash", "1.5"), "invalid type"}},
       [](const auto& c) { return dropped(GetTillReport(c, "t 1/2", std::nullopt)); }},
      {"ListBranchTills", "GET", "/tills/branches/b+1", "", "models::PaginatedTills",
       R"({"data":[)" + kTillReply + R"(],"page":1,"per_page":50,"total":1,"total_pages":1})",
       {{R"({"data":[],"page":1,"per_page":50,"total":0})", "missing field `total_pages`"},
        {R"({"data":[{}],"page":1,"per_page":50,"total":0,"total_pages":1})", "missing field"}},
       [](const auto& c) { return dropped(ListBranchTills(c, "b 1")); }},
      {"BranchPosMetrics", "GET", "/reports/branches/b/pos-metrics", "from=2025-03-01&to=2025-03-01",
       "models::PosMetricsReport", kMetrics,
       {{with(kMetrics, "average_ticket", nullptr), "missing field `average_ticket`"},
        {with(kMetrics, "window_from", "\"2025-03-01T00:00:00\""), "invalid date-time"},
        {with(kMetrics, "from", "\"2025-03-01T00:00:00Z\""), "invalid date"},
        {with(kMetrics, "branch_id", "\"b\""), "UUID"},
        {with(kMetrics, "net_sales", "1.5"), "invalid type"}},
       [](const auto& c) {
         const CalendarDay day{2025, 3, 1};
         return dropped(BranchPosMetrics(c, "b", day, day));
       }},
      {"ListDiscounts", "GET", "/discounts", "org_id=o", "Vec<models::Discount>",
       R"([{"created_at":")" + kStamp + R"(","dtype":"percent","id":")" + kUuid +
           R"(","is_active":true,"name":"Staff","name_translations":null,"org_id":")" + kUuid +
           R"(","updated_at":")" + kStamp + R"(","value":1500,"value_rate":0.15}])",
       {{R"([{"created_at":")" + kStamp + R"(","dtype":"percent","id":")" + kUuid +
             R"(","is_active":true,"name":"Staff","name_translations":null,"org_id":")" + kUuid +
             R"(","updated_at":")" + kStamp + R"(","value":10.5}])",
         "invalid type"},
        {R"([{"created_at":")" + kStamp + R"(","dtype":"percent","id":")" + kUuid +
             R"(","is_active":true,"name":"Staff","org_id":")" + kUuid + R"(","updated_at":")" + kStamp +
             R"(","value":1}])",
         "missing field `name_translations`"}},
       [](const auto& c) { return dropped(ListDiscounts(c, "o")); }},
      {"ListPaymentMethods", "GET", "/payment-methods", "", "Vec<models::OrgPaymentMethod>",
       R"([{"color":"#fff","created_at":")" + kStamp + R"(","icon":"card","id":")" + kUuid +
           R"(","is_active":true,"is_cash":false,"label_translations":null,"name":"Card","org_id":")" + kUuid +
           R"(","updated_at":")" + kStamp + R"(","visible_in_integrations":true}])",
       {{R"([{"color":"#fff","created_at":")" + kStamp + R"(","icon":"card","id":")" + kUuid +
             R"(","is_active":true,"is_cash":false,"label_translations":null,"name":"Card","org_id":")" + kUuid +
             R"(","updated_at":")" + kStamp + R"("}])",
         "missing field `visible_in_integrations`"},
        {"{}", "invalid type"}},
       [](const auto& c) { return dropped(ListPaymentMethods(c)); }},
  };
}

class RestOperationsTest : public test::RestFixture {};

// Runs each row through one fixed sequence: accepted reply, broken replies, text/plain, 404 with
// an error body, 502 with HTML. The request is checked after the first call only, since the
// arguments stay the same for the rest.
TEST_F(RestOperationsTest, EachOperationSendsItsRequestAndReadsItsReplies) {
  // The returned vector is a temporary, but the range-for keeps it alive for the whole loop, so
  // `op` and the lambda below may refer to it.
  for (const auto& op : operations()) {
    SCOPED_TRACE(op.name);
    // Each use replaces the reply set before it, so it has to come ahead of the call it is meant
    // for. The "/api" in front comes from the configuration's base path.
    const auto serve = [&](Reply reply) { cloud.set_reply(op.method, "/api" + op.path, std::move(reply)); };
    // Drops the requests of earlier rows, without which the check for exactly one request would
    // fail from the second row on.
    cloud.clear_log();

    // The charset parameter must not stop the reply from counting as JSON.
    serve(Reply{.headers = {{"Content-Type", "application/json; charset=utf-8"}}, .body = op.good});
    auto good = op.call(config);
    ASSERT_TRUE(good) << test::describe(good.error());
    const auto sent = cloud.requests();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].method, op.method);
    EXPECT_EQ(sent[0].path, "/api" + op.path);
    EXPECT_EQ(sent[0].query, op.query);
    EXPECT_EQ(sent[0].body, op.body);
    // Absent and empty are kept apart: without a body the header must not be there at all, so the
    // expected value is `nullopt`, not an empty string.
    const std::optional<std::string> json_type = op.body.empty() ? std::nullopt : std::optional<std::string>("application/json");
    EXPECT_EQ(sent[0].header("content-type"), json_type);
    EXPECT_EQ(sent[0].header("authorization"), "Bearer tok");

    for (const auto& bad : op.bad) {
      // No headers are set, so this leans on the fake's default being a JSON content type; with
      // another type the failure would carry the "Received ..." message and not the decoder's.
      serve(Reply{.body = bad.body});
      auto r = op.call(config);
      ASSERT_FALSE(r) << bad.body;
      ASSERT_TRUE(r.error().decode()) << bad.body << ": " << test::describe(r.error());
      EXPECT_THAT(r.error().decode()->message, HasSubstr(bad.message)) << bad.body;
    }

    // The body is the accepted one, so the content type alone causes the failure. The text
    // operations are held to this too: they return JSON undecoded but still refuse a reply not
    // marked as JSON.
    serve(Reply{.headers = {{"Content-Type", "text/plain"}}, .body = op.good});
    auto plain = op.call(config);
    ASSERT_FALSE(plain);
    ASSERT_TRUE(plain.error().decode());
    EXPECT_EQ(plain.error().decode()->message,
              "Received `text/plain` content type response that cannot be converted to `" + op.reply_name + "`");

    // Error statuses, with the service's error body and without.
    const std::string error_body = R"({"code":"NOPE","error":"no"})";
    serve(Reply{.status = 404, .body = error_body});
    auto with_body = op.call(config);
    ASSERT_FALSE(with_body);
    ASSERT_TRUE(with_body.error().status());
    EXPECT_EQ(with_body.error().status()->status, 404);
    EXPECT_EQ(with_body.error().status()->content, error_body);
    ASSERT_TRUE(with_body.error().status()->entity);
    // The table history takes any JSON only; the others read the service's ErrorBody first.
    EXPECT_EQ(std::holds_alternative<ErrorBody>(with_body.error().status()->entity->body),
              op.name != "GetTableHistory");

    // HTML does not parse as JSON, so `entity` is empty, but the result is still a status failure:
    // the content type is not looked at for 400-599.
    serve(Reply{.status = 502, .headers = {{"Content-Type", "text/html"}}, .body = "<h1>Bad Gateway</h1>"});
    auto html = op.call(config);
    ASSERT_FALSE(html);
    ASSERT_TRUE(html.error().status());
    EXPECT_EQ(html.error().status()->status, 502);
    EXPECT_FALSE(html.error().status()->entity);
  }
}

// The body comes back unchanged: "[1, 2]" keeps its blank, an `error` member does not make it a
// failure, and text that is no JSON is not refused. A caller has to decode the text and handle a
// failure there.
TEST_F(RestOperationsTest, TextOperationsGiveTheBodyAsReceivedWhateverJsonItHolds) {
  for (const std::string text : {"[1, 2]", "{\"error\":\"x\"}", "not json"}) {
    for (const char* path : {"/api/menu-items", "/api/addon-items", "/api/catalog/sync"})
      cloud.set_reply("GET", path, Reply{.body = text});
    // A failed call turns into the text "failed", which is none of the served bodies, so the
    // comparison reports it without a separate check.
    EXPECT_EQ(ListMenuItemsText(config, "o", std::nullopt).value_or("failed"), text);
    EXPECT_EQ(ListAddonItemsText(config, "o", std::string("b")).value_or("failed"), text);
    EXPECT_EQ(CatalogSyncText(config, "b", std::nullopt).value_or("failed"), text);
  }
  const auto sent = cloud.requests();
  ASSERT_FALSE(sent.empty());
  // The last call was `CatalogSyncText` without `since`, so the parameter is missing; the table
  // row passes -1 and expects "since=-1", so a negative value does not count as absent.
  EXPECT_EQ(sent.back().query, "branch_id=b");
}

TEST_F(RestOperationsTest, TheTillReportCarriesTheApprovalAsCompactJsonOnlyWhenGivenAndReadsOnlyLowerCaseJsonTypes) {
  cloud.set_reply("GET", "/api/tills/T1/report",
                  Reply{.headers = {{"Content-Type", "application/problem+json"}}, .body = kTillReport});
  // The two amounts left out are written as null in the header rather than dropped, unlike the
  // unset keys of `LoyaltyLookupRequest`. `approver_name` is set here but is not part of the
  // expected header.
  const ApprovalView approval{.id = "A1", .capability = "cash_spot", .approver_id = "M1",
                              .approver_name = "Manager", .amount_minor = 250, .value_minor = std::nullopt,
                              .percent_bps = std::nullopt};
  ASSERT_TRUE(GetTillReport(config, "T1", approval));
  ASSERT_TRUE(GetTillReport(config, "T1", std::nullopt));
  const auto sent = cloud.requests();
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].header("x-velto-approval"),
            R"({"amount_minor":250,"approver_id":"M1","capability":"cash_spot","id":"A1","percent_bps":null,"value_minor":null})");
  EXPECT_EQ(sent[1].header("x-velto-approval"), std::nullopt);

  // Replaces the reply on the same path with a type that fails the case-sensitive prefix test and
  // so ends up unsupported, though the body itself would decode.
  cloud.set_reply("GET", "/api/tills/T1/report",
                  Reply{.headers = {{"Content-Type", "Application/JSON"}}, .body = kTillReport});
  auto upper = GetTillReport(config, "T1", std::nullopt);
  ASSERT_FALSE(upper);
  ASSERT_TRUE(upper.error().decode());
  EXPECT_EQ(upper.error().decode()->message,
            "Received `Application/JSON` content type response that cannot be converted to `models::TillReportResponse`");
}

// `token` has three states: unset, where the key is left out, null, where it is written as null,
// and a value. The last case covers null, so a writer that treated it as unset would fail there.
TEST(LoyaltyLookupRequestTest, WritesOnlyTheKeysGivenInTheirOrder) {
  const Uuid branch = Uuid::parse(kUuid).value();
  const Uuid customer = Uuid::parse("22222222-2222-4222-8222-222222222222").value();
  struct Case {
    LoyaltyLookupRequest request;
    std::string body;
  } cases[] = {
      {{.branch_id = branch, .token = std::string("T1")}, R"({"branch_id":")" + kUuid + R"(","token":"T1"})"},
      {{.branch_id = branch, .phone = std::string("0100")}, R"({"branch_id":")" + kUuid + R"(","phone":"0100"})"},
      {{.branch_id = branch, .customer_id = customer},
       R"({"branch_id":")" + kUuid + R"(","customer_id":"22222222-2222-4222-8222-222222222222"})"},
      {{.branch_id = branch, .phone = std::string("0100"), .token = std::string("T1")},
       R"({"branch_id":")" + kUuid + R"(","phone":"0100","token":"T1"})"},
      {{.branch_id = branch, .token = json::Maybe<std::string>::null()},
       R"({"branch_id":")" + kUuid + R"(","token":null})"},
  };
  // The comparison is on exact text, so key order counts. C++20 designated initialisers must
  // follow the declaration order, so each case lists its fields in the order the keys are
  // expected.
  for (const auto& c : cases) EXPECT_EQ(json::to_json(c.request), c.body);
}

// Parsing is strict on shape as well as on the calendar: 29 February passes in 2024, a leap year,
// and fails in 2023. Month 13, a one-digit month, a trailing time, empty text and letters are each
// refused.
TEST(CalendarDayTest, ReadsOnlyRealDaysAndWritesFourDigitYears) {
  EXPECT_EQ(CalendarDay::parse("2024-02-29"), (CalendarDay{2024, 2, 29}));
  for (std::string_view bad : {"2023-02-29", "2025-13-01", "2025-3-01", "2025-03-01T00:00:00Z", "", "abcd-01-01"})
    EXPECT_FALSE(CalendarDay::parse(bad)) << bad;
  // Years are padded to four digits behind an optional sign: 7 gives "0007", -1 gives "-0001", and
  // 10000, with its five digits, gets the "+" that `query_date_time` also writes.
  EXPECT_EQ((CalendarDay{7, 1, 2}).text(), "0007-01-02");
  EXPECT_EQ((CalendarDay{10000, 1, 2}).text(), "+10000-01-02");
  EXPECT_EQ((CalendarDay{-1, 1, 2}).text(), "-0001-01-02");
}

}  // namespace
}  // namespace velto::api
