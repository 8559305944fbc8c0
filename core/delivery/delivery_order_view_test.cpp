/*
 * Pins down the readings around a delivery order: the view, its ready time, the cached settings,
 * the preparation minutes and the row readers. Pure cases build an order from a few JSON members
 * laid over a common test order, then compare view fields with literals. The minutes tests need a
 * real store in a temporary directory, because those readings come from its key-value entries and
 * synced rows. The row tests hold the readers against one another, so a shortcut that skips
 * building the JSON tree must still give the same order or the same error text.
 */
#include "core/delivery/delivery_order_view.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "base/json/reader.h"
#include "core/delivery/delivery_test_orders.h"
#include "core/schema/migrate.h"
#include "core/store/store.h"
#include "testing/manual_clock.h"
#include "testing/temp_dir.h"

namespace velto::delivery {
namespace {

using test::order_with;

TEST(DeliveryOrderViewTest, CopiesTheRecordAndWordsItsAddressPaymentAndClosedFlag) {
  // The address mixes parts that count with parts that drop out: the blank address_line and the
  // null landmark must leave neither text nor a stray ", " behind.
  const api::DeliveryOrder order = order_with(
      R"({"place_name":"Tower B","address_line":"  ","unit_number":"12","floor":"3","landmark":null,)"
      R"("delivery_ref":" ","delivery_notes":"","payment_method_hint":null,"payment_method":"cash",)"
      R"("subtotal":1000,"delivery_fee":50,"total":-7,"status":"cancelled",)"
      R"("customer_id":"66666666-6666-4666-8666-666666666666","ready_at":"2024-05-01T08:00:00.500+02:00"})");
  const DeliveryOrderView view = delivery_order_view(order, "en", 20);
  EXPECT_EQ(view.id, test::kOrderId);
  EXPECT_EQ(view.address_text, "Tower B, Unit 12, Floor 3");
  // One space is kept here although a blank address_line is dropped: this field is tested for
  // emptiness, the address parts for blankness.
  EXPECT_EQ(view.delivery_ref, " ");
  EXPECT_EQ(view.delivery_notes, std::nullopt);
  EXPECT_EQ(view.payment_label, "cash");
  EXPECT_EQ(view.discount_minor, 0);
  // Amounts are copied as recorded; a negative total is not raised to 0.
  EXPECT_EQ(view.total_minor, -7);
  EXPECT_TRUE(view.is_closed);
  EXPECT_FALSE(view.contact_override);
  EXPECT_EQ(view.customer_id, "66666666-6666-4666-8666-666666666666");
  EXPECT_EQ(view.ready_at, "2024-05-01T08:00:00.500+02:00");
  EXPECT_EQ(view.created_at, "2024-05-01T07:00:00Z");
  EXPECT_EQ(delivery_order_view(order, "ar", 20).address_text,
            "\u200F\u2068Tower B\u2069, وحدة \u206812\u2069, طابق \u20683\u2069");
  EXPECT_EQ(delivery_order_view(api::DeliveryOrder(order), "en", 20), view);  // an order handed over

  struct Case {
    std::string_view extra;
    std::optional<std::string> payment;
    bool closed;
  };
  // The first case shows that a present but empty hint still wins over payment_method: "" is
  // chosen, then dropped as blank, so the label is none and not "cash". Its "Delivered" also shows
  // that the status match is case-sensitive.
  const Case cases[] = {
      {R"({"payment_method_hint":"","payment_method":"cash","status":"Delivered"})", std::nullopt, false},
      {R"({"payment_method_hint":" card ","status":"delivered"})", " card ", true},
      {R"({"payment_method":"\t","status":"rejected"})", std::nullopt, true},
      {R"({"status":"ready"})", std::nullopt, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.extra);
    // The temporary picks the overload that takes the order over, while the named const order
    // below picks the copying one, so each case runs through both.
    const DeliveryOrderView v = delivery_order_view(order_with(c.extra), "en", 0);
    const api::DeliveryOrder kept = order_with(c.extra);
    EXPECT_EQ(delivery_order_view(kept, "en", 0), v);
    EXPECT_EQ(v.payment_label, c.payment);
    EXPECT_EQ(v.is_closed, c.closed);
    EXPECT_EQ(v.address_text, std::nullopt);
  }
}

TEST(DeliveryOrderViewTest, CartLinesBecomeOneRoundOfTicketLines) {
  // Entries after the first each bend one rule. 2.0 is not an integer, so the quantity is 1, and
  // the qty of 3 beside it is not consulted because `quantity` is present; a null `quantity`
  // blocks qty in the same way.
  const api::DeliveryOrder order = order_with(R"({"cart":{"lines":[
      {"item_name":"","name":"Latte","quantity":2,"line_total":900,"size_label":"L",
       "addons":[{"addon_name":"Cheese","quantity":2},{"addon_name":"","quantity":5},{"addon_name":"Olives","quantity":1}],
       "optionals":[{"field_name":"No onions"},{"field_name":""}]},
      7,
      {"item_name":7,"quantity":2.0,"qty":3,"line_total_minor":-5,"size_label":""},
      {"qty":3,"line_total":1.5},
      {"quantity":null,"qty":3},
      {"quantity":-2},
      {"quantity":9000000000},
      {"quantity":-9000000000}]}})");
  const DeliveryOrderView view = delivery_order_view(order, "en", 0);
  // Taking the order over moves its cart's texts into the lines: the same view.
  EXPECT_EQ(delivery_order_view(api::DeliveryOrder(order), "en", 0), view);
  ASSERT_EQ(view.line_count, 8);
  // ASSERT rather than EXPECT, since the checks below index up to lines[7] and would read past the
  // end of a shorter vector.
  ASSERT_EQ(view.lines.size(), 8u);
  const ledger::TicketLineView& first = view.lines[0];
  EXPECT_EQ(first.name, "Latte");
  EXPECT_EQ(first.quantity, 2);
  EXPECT_EQ(first.line_total_minor, 900);
  EXPECT_EQ(first.size_label, "L");
  // Olives has quantity 1 and so gets no "×1"; the nameless add-on is dropped despite its quantity
  // of 5, and optionals follow the add-ons.
  EXPECT_EQ(first.modifiers, (std::vector<std::string>{"Cheese ×2", "Olives", "No onions"}));
  EXPECT_EQ(first.round_number, 1);
  EXPECT_EQ(first.round_label, "");
  EXPECT_EQ(first.id, "");
  EXPECT_FALSE(first.voided);

  // The bare 7 is no object, yet it keeps its place as a line of defaults, so line positions still
  // match the cart's entries.
  const ledger::TicketLineView number_entry{.name = "", .quantity = 1, .round_number = 1};
  EXPECT_EQ(view.lines[1], number_entry);
  EXPECT_EQ(view.lines[2].name, "");
  EXPECT_EQ(view.lines[2].quantity, 1);
  EXPECT_EQ(view.lines[2].line_total_minor, -5);
  EXPECT_EQ(view.lines[2].size_label, std::nullopt);
  EXPECT_EQ(view.lines[3].quantity, 3);
  // The line_total of 1.5 is not an integer: it gives 0 and is neither rounded nor truncated to 1.
  EXPECT_EQ(view.lines[3].line_total_minor, 0);
  EXPECT_EQ(view.lines[4].quantity, 1);
  EXPECT_EQ(view.lines[5].quantity, -2);
  // Past 32 bits a quantity saturates rather than wrapping to its low bits.
  EXPECT_EQ(view.lines[6].quantity, 2147483647);
  EXPECT_EQ(view.lines[7].quantity, -2147483648);

  // A cart of the wrong shape gives an order without lines, not a failure, at whichever level the
  // shape breaks.
  for (std::string_view cart : {R"({"cart":null})", R"({"cart":"x"})", R"({"cart":{}})", R"({"cart":{"lines":{}}})"}) {
    SCOPED_TRACE(cart);
    const DeliveryOrderView v = delivery_order_view(order_with(cart), "en", 0);
    EXPECT_EQ(v.line_count, 0);
    EXPECT_TRUE(v.lines.empty());
  }
}

// The customer's order names its items as the ordering page did; the queue reads each as the menu
// names it in the reader's language, and an item the menu does not hold as the order named it.
TEST(DeliveryOrderViewTest, LinesReadInTheMenusNameOfTheReadersLanguage) {
  // The first id is in upper case while the menu's key is in lower case, so the lookup must ignore
  // case. The second id is not in the menu and the third line has none; both keep the order's
  // name.
  const DeliveryOrderView view = delivery_order_view(order_with(R"({"cart":{"lines":[
      {"item_name":"Latte","menu_item_id":"569FCFC0-C5DC-5DB7-871D-6BD320014263","quantity":2,"line_total":14000},
      {"item_name":"Sahlab","menu_item_id":"569fcfc0-c5dc-5db7-871d-00000000dead","quantity":1,"line_total":4000},
      {"item_name":"Tea","quantity":1,"line_total":3000}]}})"), "ar", 0);
  const menu::ItemNames names{{"569fcfc0-c5dc-5db7-871d-6bd320014263", *json::parse(R"({"ar":"لاتيه","en":"Latte"})")}};
  // `view` is passed by value, so each call renames a fresh copy and the English reading does not
  // start from Arabic names. Binding the loop to the `.lines` member keeps the whole returned view
  // alive until the loop ends.
  const auto read = [&](std::string_view locale) {
    std::vector<std::string> out;
    for (const ledger::TicketLineView& line : delivery_item_names(view, names, locale).lines) out.push_back(line.name);
    return out;
  };
  // A regional tag finds the plain language's name: "ar-EG" reads the "ar" entry.
  EXPECT_EQ(read("ar-EG"), (std::vector<std::string>{"لاتيه", "Sahlab", "Tea"}));
  EXPECT_EQ(read("en"), (std::vector<std::string>{"Latte", "Sahlab", "Tea"}));
}

TEST(DeliveryOrderViewTest, ExpectedReadyTimeAddsThePreparationAtTheConfirmationsOffset) {
  // 2^62 minutes fits in 64 bits, but the same span in seconds, sixty times larger, does not.
  constexpr std::int64_t kHuge = std::int64_t{1} << 62;
  struct Case {
    std::optional<std::string> confirmed;
    std::int64_t prep, extra;
    std::optional<std::string> expected;
  };
  // The sum is clamped, not each term: 20 - 30 = -10 becomes 0 and leaves the confirmation time.
  // Overflow depends on its direction: INT64_MAX twice gives none, while INT64_MIN - 1 is simply
  // below zero and clamps to 0. At the calendar's end, 23:00 + 60 minutes would enter year 10000
  // and gives none, while 22:00 + 59 still fits.
  const Case cases[] = {
      {"2024-05-01T10:00:00+03:00", 20, 5, "2024-05-01T10:25:00+03:00"},
      {"2024-05-01T10:00:00+03:00", 20, -30, "2024-05-01T10:00:00+03:00"},
      {"2024-05-01T23:50:00.25Z", 15, 0, "2024-05-02T00:05:00.250Z"},
      {std::nullopt, 20, 5, std::nullopt},
      {"not a time", 20, 5, std::nullopt},
      {"2024-05-01T10:00:00+03:00", kHuge, 0, std::nullopt},
      {"2024-05-01T10:00:00+03:00", INT64_MAX, INT64_MAX, std::nullopt},
      {"2024-05-01T10:00:00+03:00", INT64_MIN, -1, "2024-05-01T10:00:00+03:00"},
      {"9999-12-31T23:00:00Z", 60, 0, std::nullopt},
      {"9999-12-31T22:00:00Z", 59, 0, "9999-12-31T22:59:00Z"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.confirmed.value_or("(none)") + " " + std::to_string(c.prep) + " " + std::to_string(c.extra));
    EXPECT_EQ(expected_ready_time(c.confirmed, c.prep, c.extra), c.expected);
  }

  // Through the view: the record's own minutes are added; a set ready time hides the expectation.
  const auto confirmed = R"({"confirmed_at":"2024-05-01T10:00:00+03:00","extra_prep_minutes":5})";
  // 20 minutes from the caller plus the record's own 5 give 10:25.
  EXPECT_EQ(delivery_order_view(order_with(confirmed), "en", 20).expected_ready_at, "2024-05-01T10:25:00+03:00");
  EXPECT_EQ(delivery_order_view(order_with(
                R"({"confirmed_at":"2024-05-01T10:00:00+03:00","ready_at":"2024-05-01T10:10:00+03:00"})"),
                                "en", 20)
                .expected_ready_at,
            std::nullopt);
}

TEST(DeliverySettingsViewTest, TheCacheGivesEachFieldOrItsDefault) {
  const DeliverySettingsView defaults{false, "auto", 0, false, "auto", 20};
  EXPECT_EQ(delivery_settings_from_cache(std::nullopt), defaults);
  for (std::string_view cached : {"[]", R"("x")", "null", "{}"}) {
    SCOPED_TRACE(cached);
    EXPECT_EQ(delivery_settings_from_cache(test::parse_json(cached)), defaults);
  }
  struct Case {
    std::string_view cached;
    DeliverySettingsView view;
  };
  // Only the kind of a value decides, not its sense: an empty override is still a string and stays
  // "", and 0 or negative minutes are kept. 1500.0, "25" and "true" are of another kind and give
  // defaults, as does 18446744073709551615, which exceeds a signed 64-bit integer.
  const Case cases[] = {
      {R"({"in_mall_override":"","outside_override":5,"in_mall_fee":1500,"prep_time_minutes":0})",
       {false, "", 1500, false, "auto", 0}},
      {R"({"in_mall_fee":1500.0,"prep_time_minutes":"25","in_mall_enabled":"true","outside_enabled":true})",
       {false, "auto", 0, true, "auto", 20}},
      {R"({"in_mall_fee":-200,"prep_time_minutes":-5,"in_mall_enabled":true,"outside_override":"closed"})",
       {true, "auto", -200, false, "closed", -5}},
      {R"({"in_mall_fee":18446744073709551615})", defaults},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.cached);
    EXPECT_EQ(delivery_settings_from_cache(test::parse_json(c.cached)), c.view);
  }
}

// Members are destroyed in reverse order, so the store goes before the clock and the directory it
// was opened with; keep `store` declared last.
class DeliveryStoreReadsTest : public ::testing::Test {
 protected:
  velto::testing::TempDir dir;
  velto::testing::ManualClock clock;
  std::shared_ptr<store::Store> store = schema::open_store(dir.file("velto.db"), clock).value();

  // Leaves B1's as the only settings row, whatever earlier calls wrote. `data` is pasted into the
  // SQL literal, so it must hold no single quote. A failed ASSERT returns from this helper only,
  // not from the calling test.
  void settings_row(std::string_view data) {
    auto locked = store->store_lock();
    ASSERT_TRUE(locked.conn().exec("DELETE FROM sync_rows WHERE type='branch_settings'"));
    ASSERT_TRUE(locked.conn().exec(
        "INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES ('branch_settings', 'B1', 'B1', 1, '" +
        std::string(data) + "')"));
  }
};

TEST_F(DeliveryStoreReadsTest, PreparationMinutesComeFromTheBranchRowThenTheCachedEntry) {
  struct Case {
    std::optional<std::string> kv;
    std::int64_t minutes;
  };
  // Digits with an optional "+" are the whole grammar: a sign of "-", a fraction or a leading
  // space makes the entire entry 0, not a partial number.
  const Case cases[] = {{std::nullopt, 0}, {"25", 25}, {"+25", 25}, {"-5", 0}, {"2.5", 0}, {"", 0}, {" 5", 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kv.value_or("(none)"));
    if (c.kv) {
      ASSERT_TRUE(store->kv_set("cache:delivery_prep_minutes", *c.kv));
    } else {
      // The store lasts through the loop, so the entry must be removed explicitly for a case that
      // wants none.
      ASSERT_TRUE(store->kv_delete("cache:delivery_prep_minutes"));
    }
    EXPECT_EQ(delivery_prep_minutes(*store), c.minutes);
    EXPECT_EQ(branch_delivery_prep_minutes(*store, "B1"), c.minutes);
  }
  ASSERT_TRUE(store->kv_set("cache:delivery_prep_minutes", "25"));
  settings_row(R"({"id":"B1","delivery_prep_minutes":-15})");
  // The row's -15 wins over the cached 25, although "-5" as a cached text counts as 0.
  EXPECT_EQ(branch_delivery_prep_minutes(*store, "B1"), -15);
  // B2 has no row of its own, so it falls back to the cached entry and not to B1's row.
  EXPECT_EQ(branch_delivery_prep_minutes(*store, "B2"), 25);
  settings_row(R"({"id":"B1","delivery_prep_minutes":"15"})");
  // "15" is a string, not an integer, so the row is passed over for the cached 25.
  EXPECT_EQ(branch_delivery_prep_minutes(*store, "B1"), 25);
}

TEST(DeliveryRowReadTest, MissingOrgAndUpdateTimeAreFilledBeforeReading) {
  json::Value row = test::order_json();
  row.as_object()->erase("org_id");
  row.as_object()->erase("updated_at");
  row.set("created_at", "2024-05-01T10:00:00+03:00");
  auto order = delivery_order_from_row(row);
  ASSERT_TRUE(order) << order.error().display();
  EXPECT_EQ(order->org_id.to_string(), "00000000-0000-0000-0000-000000000000");
  // The filled-in time keeps created_at's +03:00 offset and is not turned into UTC.
  EXPECT_EQ(order->updated_at.to_rfc3339(), "2024-05-01T10:00:00+03:00");

  // An explicit null must be filled in just as a missing member is.
  row.set("org_id", nullptr);
  row.set("updated_at", nullptr);
  EXPECT_TRUE(delivery_order_from_row(row));
  row.as_object()->erase("created_at");
  // With created_at gone too, there is nothing to fill updated_at from, and the read fails.
  EXPECT_FALSE(delivery_order_from_row(row));
  EXPECT_FALSE(delivery_order_from_row(test::parse_json("[]")));
}

TEST(DeliveryRowReadTest, TakingTheRowOverReadsTheSameOrder) {
  json::Value full = test::order_json();
  json::Value bare = full;
  bare.as_object()->erase("org_id");
  bare.as_object()->erase("updated_at");
  json::Value no_cart = full;
  no_cart.as_object()->erase("cart");
  // Built from `bare`, so neither time is left and the fallback itself has nothing to use.
  json::Value no_created = bare;
  no_created.as_object()->erase("created_at");
  json::Value bad_status = full;
  bad_status.set("status", 5);
  const std::pair<std::string_view, json::Value> cases[] = {
      {"full", full},         {"no org or update time", bare}, {"no cart", no_cart},
      {"no time at all", no_created}, {"a bad member", bad_status}, {"no object", test::parse_json("[1]")},
  };
  for (const auto& [what, row] : cases) {
    SCOPED_TRACE(what);
    const json::Value kept = row;
    auto read = delivery_order_from_row(row);
    EXPECT_EQ(row, kept);  // the row is left as it was
    // The copy is what gets consumed; `row` is const and is still needed for the text form below.
    auto taken = delivery_order_from_row(json::Value(row));
    auto from_text = delivery_order_from_row_text(json::to_string(row));
    ASSERT_EQ(read.has_value(), taken.has_value());
    ASSERT_EQ(read.has_value(), from_text.has_value());
    if (read) {
      EXPECT_EQ(api::write_delivery_order_json(*read), api::write_delivery_order_json(*taken));
      EXPECT_EQ(api::write_delivery_order_json(*read), api::write_delivery_order_json(*from_text));
    } else {
      // Failures must agree in wording too, so a caller sees the same error whichever form it
      // used.
      EXPECT_EQ(read.error().display(), taken.error().display());
      EXPECT_EQ(read.error().display(), from_text.error().display());
    }
  }
}

TEST(DeliveryRowReadTest, AStoredTextReadsAsItsParsedRowDoes) {
  // Texts a parsed row cannot show apart from each other or that fail only when parsed whole.
  const std::string full = json::to_string(test::order_json());
  // The order's text without its outer braces, so each case can append members after a comma and
  // close the object again.
  const std::string body = full.substr(1, full.size() - 2);
  // No outcome is written beside these texts; whatever parsing and then reading the row gives is
  // the reference. They cover what a reader that skips unknown members could miss: an oversized
  // number, a lone surrogate, repeated keys, trailing text and a missing brace.
  const std::string texts[] = {
      full,
      " \n" + full + "\t",
      "{" + body + R"(,"zz_unknown":{"deep":[1,2,{"x":null}]}})",
      "{" + body + R"(,"zz_unknown":1e999})",
      "{" + body + R"(,"status":"ready"})",       // a known key twice
      "{" + body + R"(,"zz":1,"zz":2})",           // an unknown key twice
      "{" + body + R"(,"org_id":null})",         // twice, once as null
      full + " {}",
      full.substr(0, full.size() - 1),
      "{" + body + R"(,"zz":"\ud800"})",
      "",
  };
  for (const std::string& text : texts) {
    // Most of these texts share a long beginning and differ at the end, so the trace shows the
    // last 60 bytes.
    SCOPED_TRACE(text.size() > 60 ? text.substr(text.size() - 60) : text);
    auto parsed = json::parse(text);
    // A parse failure becomes the expected result, so the direct reader must report the parser's
    // own error text.
    auto expected = parsed ? delivery_order_from_row(std::move(*parsed))
                           : json::JsonResult<api::DeliveryOrder>(std::unexpected(parsed.error()));
    auto read = delivery_order_from_row_text(text);
    ASSERT_EQ(read.has_value(), expected.has_value());
    if (read) {
      EXPECT_EQ(*read, *expected);
    } else {
      EXPECT_EQ(read.error().display(), expected.error().display());
    }
  }
}

}  // namespace
}  // namespace velto::delivery
