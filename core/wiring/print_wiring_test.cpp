/*
 * Checks the calls that turn a core's stored settings, session and carts into receipts, till
 * reports and kitchen chits. The fixture's helpers put that state into the core, a print call
 * reads it back, and the result is held against the layout functions run on the same input.
 * Printer bytes are decoded to dots before such a comparison, so a difference shows up as a
 * different picture rather than a different encoding. State stays in the core for the length of a
 * test, so later steps build on earlier ones and their order matters. Station routing is also
 * tested without a core, because that function takes its routes and stations as arguments.
 */
#include "core/wiring/print_wiring.h"

#include <gtest/gtest.h>

#include <tuple>

#include "base/time/datetime.h"
#include "core/cart/cart_conn.h"
#include "core/cart/cart_lines.h"
#include "core/cart/kitchen_notes.h"
#include "core/core.h"
#include "core/core_test_fixture.h"
#include "core/net/printer_send.h"
#include "core/print/receipt_layout.h"
#include "core/print/time_format.h"
#include "core/store/store.h"
#include "core/text/catalog.h"
#include "core/till_ops/till_report_layout.h"
#include "testing/printer_sink.h"
#include "testing/raster_stream.h"

namespace velto {
namespace {

using print::PrinterBrand;

// Starts signed out, so a test that needs a staff name or the signed-in branch's stations has to
// call sign_in_at first.
class PrintCallsTest : public test::CoreFixture {
 protected:
  // Replaces the session with one in org-1. A null branch gives a session that has an organisation
  // but no branch, and the default name is the one the whole-cart chit test expects on its last
  // line.
  void sign_in_at(std::optional<std::string> branch, std::string name = "Sara") {
    session::SessionState state;
    state.snapshot.user_id = "u1";
    state.snapshot.display_name = std::move(name);
    state.snapshot.org_id = "org-1";
    state.snapshot.branch_id = std::move(branch);
    test::sign_in(*core, std::move(state));
  }
  // The assertion returns from this helper only: a failed write marks the test as failed, but the
  // test body carries on.
  void set(std::string_view key, std::string_view value) { ASSERT_TRUE(core->store().kv_set(key, value)); }
  // Stores the lines as the cart of one table; the empty string names the walk-in cart. The write
  // goes through change_cart, which hands over the cart connection that store_cart_lines needs.
  void put_lines(std::string_view table, const std::vector<cart::StoredLine>& lines) {
    ASSERT_TRUE(cart::change_cart(core->cart(), core->store(),
                                  [&](const cart::CartConn& db) { return cart::store_cart_lines(db, table, lines); }));
  }
  // Reads a cart back as views. Tests need this to learn each line's key, since line() sets none
  // and the line chit calls find their line by it.
  std::vector<cart::CartLineView> views(std::string_view table) {
    return cart::read_cart(core->store(), [&](const cart::CartConn& db) {
             return cart::cart_lines_with_notes(db, table);
           }).value();
  }
};

// Sets only what the chit tests look at, plus a fixed price; the other fields keep their defaults.
cart::StoredLine line(std::string item_id, std::string name, std::int64_t qty) {
  cart::StoredLine l;
  l.item_id = std::move(item_id);
  l.name = std::move(name);
  l.qty = qty;
  l.unit_price_minor = 1000;
  return l;
}

// Turns ESC/POS bytes back into a raster that can be compared with a layout's own output. The
// width comes from the caller and not from the stream, so it must be the dot width the terminal is
// configured for, 576 in the tests here. A decoding error fails the test but still returns what
// was read.
print::MonoRaster escpos_raster(const std::string& bytes, std::uint32_t width) {
  const auto printed = testing::read_escpos_stream(bytes);
  EXPECT_EQ(printed.error, "");
  return {printed.bytes, width, printed.rows};
}

// The first check has to run before any sign-in. The sessions after it add one thing at a time: no
// organisation, an organisation alone, then a branch as well.
TEST_F(PrintCallsTest, SessionScopeNeedsASessionWithAnOrganisation) {
  EXPECT_EQ(session_org_branch(*core).error(), VeltoError::unauthenticated("not signed in"));
  session::SessionState no_org;
  test::sign_in(*core, no_org);
  EXPECT_EQ(session_org_branch(*core).error(), VeltoError::validation("org_id", "session has no org"));
  // A missing branch is not an error: the organisation is enough, and the branch comes back as
  // null.
  sign_in_at(std::nullopt);
  EXPECT_EQ(session_org_branch(*core).value(), (std::pair<std::string, std::optional<std::string>>{"org-1", std::nullopt}));
  sign_in_at("b-1");
  EXPECT_EQ(session_org_branch(*core).value().second, "b-1");
}

TEST_F(PrintCallsTest, StampsAndThePickerFollowTheManualClockInTheBranchZone) {
  // Half an hour before midnight UTC is already 01:30 on 1 January in Cairo, two hours ahead in
  // winter, so the same instant gives a different day and year in the two zones checked below.
  clock.set_wall(DateTime::parse_rfc3339("2024-12-31T23:30:00Z").value().unix_nanos());
  EXPECT_EQ(date_picker_chrome(*core).today, "2025-01-01");  // Africa/Cairo when no zone is stored
  set("branch_tz", "UTC");
  EXPECT_EQ(date_picker_chrome(*core).today, "2024-12-31");
  // The stamp falls on the current day in the branch zone, so the time stands alone.
  EXPECT_EQ(format_stamp(*core, "2024-12-31T09:05:00Z"), "09:05 AM");
  // This stamp is only 23 hours 31 minutes old, yet it gets a date: the choice goes by calendar
  // day in the branch zone, not by elapsed time.
  EXPECT_EQ(format_stamp(*core, "2024-12-30T23:59:00Z"), "Dec 30 \u00b7 11:59 PM");
  // Text that does not parse as a time is handed back as it came.
  EXPECT_EQ(format_stamp(*core, "yesterday"), "yesterday");
  core->set_locale("ar");
  // The Arabic weekday list begins with Saturday.
  EXPECT_EQ(date_picker_chrome(*core).weekday_names[0], "\u0633\u0628\u062a");
  // Time: 2024-07-01T12:00:00Z in Africa/Cairo is 03:00 PM.
  EXPECT_EQ(print::format_time_in_tz(*TimeZone::locate("Africa/Cairo"), "2024-07-01T12:00:00Z", "%I:%M %p", "en"),
            "03:00 PM");
}

TEST_F(PrintCallsTest, ReceiptFooterIsTheTrimmedEntryElseTheThankYouText) {
  // Nothing is stored yet, so the catalog text is used.
  EXPECT_EQ(receipt_footer(*core), text::catalog_lookup("en", "receipt.thank_you"));
  set("org_receipt_footer", "  See you soon \n");
  EXPECT_EQ(receipt_footer(*core), "See you soon");
  set("org_receipt_footer", " \t ");
  // The entry above is only whitespace and counts as none. The region part of the locale is
  // dropped for the lookup: ar-EG takes the ar text.
  core->set_locale("ar-EG");
  EXPECT_EQ(receipt_footer(*core), text::catalog_lookup("ar", "receipt.thank_you"));

  // The organisation's footer is in one language: an English one stays off an Arabic receipt, which
  // thanks the guest in Arabic; an Arabic one prints on it (and on an English one as written).
  set("org_receipt_footer", "Thank you for visiting");
  EXPECT_EQ(receipt_footer(*core), text::catalog_lookup("ar", "receipt.thank_you"));
  set("org_receipt_footer", "\u0634\u0643\u0631\u0627\u064b \u0644\u0632\u064a\u0627\u0631\u062a\u0643\u0645");
  EXPECT_EQ(receipt_footer(*core), "\u0634\u0643\u0631\u0627\u064b \u0644\u0632\u064a\u0627\u0631\u062a\u0643\u0645");
  core->set_locale("en");
  EXPECT_EQ(receipt_footer(*core), "\u0634\u0643\u0631\u0627\u064b \u0644\u0632\u064a\u0627\u0631\u062a\u0643\u0645");
  set("org_receipt_footer", "Thank you for visiting");
  // The same entry that was kept off the Arabic receipt prints once the locale is English again.
  EXPECT_EQ(receipt_footer(*core), "Thank you for visiting");
}

// One line whose total is also the subtotal and the total. The tax rate must stay equal to the
// 0.14 that tests pass to receipt_labels, or the expected raster would be built for another rate.
api::ReceiptView small_receipt() {
  api::ReceiptView r;
  r.local_order_id = "abcd-1";
  r.order_number = 7;
  r.created_at = "2024-07-01T12:00:00Z";
  r.lines = {api::ReceiptLineView{.name = "Tea", .qty = 1, .line_total_minor = 1500, .kind = "item"}};
  r.subtotal_minor = 1500;
  r.total_minor = 1500;
  r.tax_rate = 0.14;
  r.payment_label = "Cash";
  return r;
}

TEST_F(PrintCallsTest, ReceiptBytesFollowTheTerminalsPaperAndOptions) {
  const api::ReceiptView r = small_receipt();
  // Default configuration: 576 dots, cut; the raster is the layout's with the labels of the locale.
  print::ReceiptLabels labels = print::receipt_labels("en", 0.14, print::branch_tz(core->store()));
  // receipt_labels is given only the language, the rate and the zone, so the shop, currency and
  // footer are filled in by hand to match what the render call is passed or looks up.
  labels.shop_name = "Corner";
  labels.currency = "EGP";
  labels.footer = receipt_footer(*core);
  // Kept as the full-length receipt that the one without a stub is measured against further down.
  const std::string epson = render_receipt_bytes(*core, r, "Corner", "EGP", PrinterBrand::epson);
  EXPECT_TRUE(testing::read_escpos_stream(epson).cut);
  EXPECT_EQ(escpos_raster(epson, 576), print::render_receipt_raster(r, labels, std::nullopt, 576));
  const auto star = testing::read_star_stream(render_receipt_bytes(*core, r, "Corner", "EGP", PrinterBrand::star));
  EXPECT_EQ(star.error, "");
  // The two brands wrap the same dots in different commands, so the decoded rows must agree byte
  // for byte.
  EXPECT_EQ(star.bytes, escpos_raster(epson, 576).bytes);

  // Bluetooth: 384 dots and no cut; hiding the stub shortens the receipt.
  set("device_config", R"({"printer_transport":"bluetooth"})");
  const auto bt = testing::read_escpos_stream(render_receipt_bytes(*core, r, "Corner", "EGP", PrinterBrand::epson));
  // Eight dots go in a byte, so 384 dots make 48 bytes a row.
  EXPECT_EQ(bt.bytes_per_row, 48u);
  EXPECT_FALSE(bt.cut);
  set("device_config", R"({"hide_receipt_stub":true,"hide_receipt_get_velto":false})");
  // Each write replaces the whole configuration, so the Bluetooth transport set before is gone and
  // the paper is back to its default width. That keeps the row counts below comparable.
  const std::string stubless = render_receipt_bytes(*core, r, "Corner", "EGP", PrinterBrand::epson);
  EXPECT_LT(testing::read_escpos_stream(stubless).rows, testing::read_escpos_stream(epson).rows);
  set("device_config", R"({"hide_receipt_stub":true,"hide_receipt_get_velto":true})");
  // With the stub hidden, the second option makes no difference to the bytes.
  EXPECT_EQ(render_receipt_bytes(*core, r, "Corner", "EGP", PrinterBrand::epson), stubless);

  // Arabic texts after a change of language; a stored logo that does not decode prints none.
  const std::vector<std::uint8_t> junk(32, 7);
  // Thirty-two equal bytes are no PNG, so the logo fails to decode; the receipt must then be
  // identical to the one printed before a logo was stored.
  ASSERT_TRUE(core->store().blob_set("org_logo_png", junk));
  EXPECT_EQ(render_receipt_bytes(*core, r, "Corner", "EGP", PrinterBrand::epson), stubless);
  core->set_locale("ar");
  // Configuration, receipt and logo are as before, so the change of locale alone accounts for the
  // difference.
  EXPECT_NE(render_receipt_bytes(*core, r, "Corner", "EGP", PrinterBrand::epson), stubless);
}

// The receipt is headed by the business's name where the branch's settings carry one, with the
// branch under it; without one (no record, no name, a blank one) by the branch alone. In either
// language.
TEST_F(PrintCallsTest, TheReceiptIsHeadedByTheBusinessWhereTheSettingsNameIt) {
  set("device_config", R"({"branch_id":"b-1"})");
  // Writes the settings record of the branch named in the device configuration; nobody is signed
  // in here, so that is where the branch comes from. The replace lets each call overwrite the row,
  // and the lock ends with the call, before the next render reads the store.
  const auto settings = [&](std::string_view data) {
    auto locked = core->store().store_lock();
    ASSERT_TRUE(
        locked.conn().execute("INSERT OR REPLACE INTO sync_rows(type, id, branch_id, seq, data) "
                              "VALUES ('branch_settings', 'b-1', 'b-1', 1, ?1)",
                              data));
  };
  for (const char* language : {"en", "ar"}) {
    SCOPED_TRACE(language);
    core->set_locale(language);
    print::ReceiptLabels labels = print::receipt_labels(language, 0.14, print::branch_tz(core->store()));
    labels.shop_name = "Zamalek";
    labels.currency = "EGP";
    labels.footer = receipt_footer(*core);
    const print::MonoRaster branch_only = print::render_receipt_raster(small_receipt(), labels, std::nullopt, 576);
    labels.business_name = "Nile Bean Caf\u00e9";
    const print::MonoRaster headed = print::render_receipt_raster(small_receipt(), labels, std::nullopt, 576);
    // Makes sure the heading adds rows, so that the equality checks below can tell the two
    // receipts apart.
    EXPECT_GT(headed.rows, branch_only.rows);
    // Renders afresh on each call, so every check sees the settings row as it stands at that
    // moment.
    const auto printed = [&] {
      return escpos_raster(render_receipt_bytes(*core, small_receipt(), "Zamalek", "EGP", PrinterBrand::epson), 576);
    };
    // In the English pass there is no settings record yet. In the Arabic pass the row left by the
    // English one is still there, with a number as its name, and must also give the branch alone.
    EXPECT_EQ(printed(), branch_only);
    // The padding is trimmed before printing, which is why this matches the unpadded label above.
    // In a raw string the escape for the accented letter reaches the store as written and is
    // decoded as JSON.
    settings(R"({"id":"b-1","name":"Zamalek","org_name":"  Nile Bean Caf\u00e9 "})");
    EXPECT_EQ(printed(), headed);
    settings(R"({"id":"b-1","name":"Zamalek","org_name":"   "})");
    EXPECT_EQ(printed(), branch_only);
    // A name that is not a string counts as no name and does not stop the receipt.
    settings(R"({"id":"b-1","name":"Zamalek","org_name":7})");
    EXPECT_EQ(printed(), branch_only);
  }
}

TEST_F(PrintCallsTest, PrinterBytesReachANetworkPrinterUnchanged) {
  testing::PrinterSink sink;
  const std::string receipt = render_receipt_bytes(*core, small_receipt(), "Corner", "EGP", PrinterBrand::epson);
  const std::string star = render_receipt_bytes(*core, small_receipt(), "Corner", "EGP", PrinterBrand::star);
  const std::string kick = print::drawer_kick_bytes(PrinterBrand::epson);
  for (const std::string* bytes : {&receipt, &star, &kick})
    ASSERT_TRUE(net::send_to_network_printer("127.0.0.1", static_cast<std::uint16_t>(sink.port()), *bytes));
  // Each send is a connection of its own, so three must have closed before the received data is
  // complete and can be read.
  ASSERT_TRUE(sink.wait_for_closed(3));
  // One entry per connection, in the order sent: the bytes are neither merged nor altered on the
  // way.
  EXPECT_EQ(sink.received(), (std::vector<std::string>{receipt, star, kick}));
}

TEST_F(PrintCallsTest, TillReportPrintsTheMomentOfPrintingNotTheViewsStamp) {
  till::TillReportView v;
  v.teller_name = "Karim";
  v.opened_at = "2024-07-01T06:00:00Z";
  v.is_open = true;
  v.generated_at = "2020-01-01T00:00:00Z";
  const std::string first = render_till_report_bytes(*core, v, "EGP", PrinterBrand::epson, {});
  v.generated_at = "garbage";
  // A valid old stamp and an unreadable one give the same bytes, which shows that the view's own
  // stamp does not reach the paper. This relies on the core's clock standing still between the two
  // calls.
  EXPECT_EQ(render_till_report_bytes(*core, v, "EGP", PrinterBrand::epson, {}), first);
  // The layout function does print the stamp in the view, so the expected raster needs the core's
  // current time put there first.
  v.generated_at = core->now_with_clock_skew().to_rfc3339();
  const auto labels = till_ops::till_report_labels("en", print::branch_tz(core->store()));
  EXPECT_EQ(escpos_raster(first, 576), till_ops::render_till_report_raster(v, "EGP", labels, {}, 576));
  // The payment methods print as their labels in the report's language, in either language.
  set("catalog:payment_methods",
      R"([{"id":"00000000-0000-4000-8000-000000000001","name":"Cash","label_translations":{"en":"Cash","ar":"نقدي"}},)"
      R"({"id":"00000000-0000-4000-8000-000000000002","name":"Card","label_translations":{"en":"Card","ar":"بطاقة"}}])");
  v.payments = {{"cash", true, 1, 4500}, {"card", false, 1, 3000}};
  for (const auto& [language, cash, card] : {std::tuple{"en", "Cash", "Card"}, std::tuple{"ar", "نقدي", "بطاقة"}}) {
    SCOPED_TRACE(language);
    core->set_locale(language);
    // The copy holds the labels by hand, while the original keeps the stored codes. The render
    // call has to get from "cash" to the label through the catalog for the two rasters to match.
    till::TillReportView labelled = v;
    labelled.payments[0].method = cash;
    labelled.payments[1].method = card;
    EXPECT_EQ(escpos_raster(render_till_report_bytes(*core, v, "EGP", PrinterBrand::epson, {}), 576),
              till_ops::render_till_report_raster(labelled, "EGP",
                                                  till_ops::till_report_labels(language, print::branch_tz(core->store())),
                                                  {}, 576));
  }
  core->set_locale("en");
  v.payments.clear();
  set("device_config", R"({"printer_transport":"bluetooth","printer_paper_dots":500})");
  const auto wide = testing::read_escpos_stream(render_till_report_bytes(*core, v, "EGP", PrinterBrand::epson, {}));
  // A row is rounded up to whole bytes: 500 dots need 62.5, so 63. The stored paper width
  // overrides the 384 dots of Bluetooth, while the transport still decides that there is no cut.
  EXPECT_EQ(wide.bytes_per_row, 63u);
  EXPECT_FALSE(wide.cut);
}

TEST_F(PrintCallsTest, ChitTextsFollowTheLocale) {
  EXPECT_EQ(chit_texts(*core).heading, text::catalog_lookup("en", "kitchen.chit_heading"));
  core->set_locale("ar-EG");
  EXPECT_EQ(chit_texts(*core).dine_in, text::catalog_lookup("ar", "charge.dine_in"));
  // A language without its own texts falls back to English.
  core->set_locale("fr");
  const print::ChitTexts french = chit_texts(*core);
  core->set_locale("en");
  EXPECT_EQ(french, chit_texts(*core));
}

TEST_F(PrintCallsTest, AWholeCartChitListsEveryLineWithTheOrderNotes) {
  // The staff name at the foot of the chit comes from this session.
  sign_in_at("b-1");
  // An empty walk-in cart: heading, dine-in line, two rules, the time and the staff name.
  auto empty = cart_kitchen_chit(*core, std::nullopt, std::nullopt, std::nullopt, true, 32, PrinterBrand::epson);
  ASSERT_TRUE(empty) << empty.error().display();
  const print::ChitTexts texts = chit_texts(*core);
  // The two rules stand next to each other because no items come between them. Each is as long as
  // the column count passed to the call, 32 here.
  std::vector<std::string> want{texts.heading, texts.dine_in, std::string(32, '-'), std::string(32, '-'),
                                empty->kitchen_slip.printed_at, "Sara"};
  std::vector<std::string> got;
  for (const auto& l : empty->lines) got.push_back(l.text);
  EXPECT_EQ(got, want);
  // The chit's time is now in the branch zone.
  EXPECT_EQ(empty->kitchen_slip.printed_at,
            print::format_time_in_tz(print::branch_tz(core->store()), core->now_with_clock_skew().to_rfc3339(),
                                     "%I:%M %p", "en"));
  // An empty table id is the walk-in cart too; the kitchen note comes back as stored.
  put_lines("", {line("i1", "Burger", 2), line("i2", "Fries", 1)});
  set("cart:note", "   ");
  set("cart:kitchen_note", "  no onions ");
  auto chit = cart_kitchen_chit(*core, std::string(), "4", "T-9", false, 48, PrinterBrand::epson);
  ASSERT_TRUE(chit);
  // The note is returned untouched for the caller, while the slip below carries it trimmed. The
  // blank cart note adds nothing, which leaves a single entry.
  EXPECT_EQ(chit->kitchen_note, "  no onions ");
  EXPECT_EQ(chit->kitchen_slip.notes, std::vector<std::string>{"no onions"});
  // The false flag in the call selects takeaway; the empty chit above passed true and got the
  // dine-in line.
  EXPECT_EQ(chit->kitchen_slip.service_mode, "takeaway");
  ASSERT_EQ(chit->kitchen_slip.items.size(), 2u);
  EXPECT_EQ(chit->kitchen_slip.items[1].name, "Fries");
  EXPECT_EQ(chit->lines, print::group_chit_lines(chit->kitchen_slip, texts, 48));
  // The text lines follow the 48 columns asked for, but the printed bytes follow the terminal's
  // paper, 576 dots by default.
  EXPECT_EQ(escpos_raster(chit->bytes, 576), print::layout_kitchen_chit(chit->kitchen_slip, texts, 576));
  // A table's cart is its own.
  auto table = cart_kitchen_chit(*core, std::string("T7"), std::nullopt, std::nullopt, true, 32, PrinterBrand::epson);
  ASSERT_TRUE(table);
  // The two lines stored for the walk-in cart must not show up here.
  EXPECT_TRUE(table->kitchen_slip.items.empty());
}

TEST_F(PrintCallsTest, ALineChitFindsItsLineByTheExactKey) {
  put_lines("", {line("i1", "Burger", 1), line("i2", "Fries", 1)});
  const auto lines = views("");
  ASSERT_EQ(lines.size(), 2u);
  auto chit = cart_line_chit(*core, std::nullopt, lines[1].key, std::nullopt, std::nullopt, true, 32, PrinterBrand::epson);
  ASSERT_TRUE(chit);
  ASSERT_EQ(chit->kitchen_slip.items.size(), 1u);
  EXPECT_EQ(chit->kitchen_slip.items[0].name, "Fries");
  EXPECT_EQ(chit->kitchen_slip.staff_name, std::nullopt);  // signed out
  // Without a session there are no stations to route to, so the target stays empty.
  EXPECT_EQ(chit->target, print::ChitPrinterTarget{});
  // The cast to unsigned char is needed because toupper is undefined for negative values, which a
  // plain char may hold.
  std::string upper = lines[1].key;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // A key without lower-case letters would be unchanged and would rightly be found, so the check
  // is made only when the case really differs.
  if (upper != lines[1].key) {
    EXPECT_EQ(cart_line_chit(*core, std::nullopt, upper, std::nullopt, std::nullopt, true, 32, PrinterBrand::epson).error(),
              VeltoError::validation("line_key", "cart line not found"));
  }
  EXPECT_EQ(cart_line_recipe_chit(*core, std::nullopt, "nope", std::nullopt, std::nullopt, true, 32, PrinterBrand::epson)
                .error()
                .display(),
            "invalid: line_key: cart line not found");
  // The recipe chit of an item the menu does not hold: the recipe heading and no recipe.
  auto recipe = cart_line_recipe_chit(*core, std::nullopt, lines[0].key, std::nullopt, std::nullopt, true, 32,
                                      PrinterBrand::epson);
  ASSERT_TRUE(recipe);
  EXPECT_EQ(recipe->lines[0].text, text::catalog_lookup("en", "kitchen.recipe_heading"));
  EXPECT_TRUE(recipe->kitchen_slip.items[0].recipe.empty());
}

// Written as UUIDs because routes hold parsed ids while stations hold text. Both sides are built
// from these constants, so they refer to the same things.
constexpr std::string_view kGrill = "11111111-1111-4111-8111-111111111111";
constexpr std::string_view kBar = "22222222-2222-4222-8222-222222222222";
constexpr std::string_view kBurger = "33333333-3333-4333-8333-333333333333";
constexpr std::string_view kDrinks = "44444444-4444-4444-8444-444444444444";

// The brand, address and port are pasted in as raw JSON: a caller passes a text with its own
// quotes, or null for none. The id and name are quoted here but not escaped, so they must be plain
// text.
std::string station_json(std::string_view id, std::string_view name, bool active, bool is_default,
                         std::string_view brand, std::string_view ip, std::string_view port) {
  return std::string(R"({"branch_id":"55555555-5555-4555-8555-555555555555","created_at":"2024-01-01T00:00:00Z","id":")") +
         std::string(id) + R"(","is_active":)" + (active ? "true" : "false") + R"(,"is_default":)" +
         (is_default ? "true" : "false") + R"(,"name":")" + std::string(name) +
         R"(","name_translations":null,"org_id":"66666666-6666-4666-8666-666666666666","printer_brand":)" +
         std::string(brand) + R"(,"printer_ip":)" + std::string(ip) + R"(,"printer_port":)" + std::string(port) +
         R"(,"sort_order":0,"updated_at":"2024-01-01T00:00:00Z"})";
}

TEST_F(PrintCallsTest, ALineGoesToItsStationsPrinterInThatPrintersBytes) {
  sign_in_at("b-1");
  set("cache:kds_stations", "[" + station_json(kGrill, "Grill", true, false, "\"star\"", "\" 10.0.0.9 \"", "0") + "," +
                                station_json(kBar, "Bar", true, true, "null", "\"10.0.0.8\"", "9101") + "]");
  set("cache:kitchen_routes", std::string(R"({"categories":[],"items":[{"menu_item_id":")") + std::string(kBurger) +
                                  R"(","station_id":")" + std::string(kGrill) + R"("}]})");
  // The burger has an item route to the grill. The fries have no route at all and go to the
  // default station, the bar.
  put_lines("", {line(std::string(kBurger), "Burger", 1), line("fries", "Fries", 1)});
  const auto lines = views("");
  auto burger = cart_line_chit(*core, std::nullopt, lines[0].key, std::nullopt, std::nullopt, true, 32, PrinterBrand::epson);
  ASSERT_TRUE(burger);
  // The stored address loses its surrounding spaces and the port 0 becomes 9100.
  EXPECT_EQ(burger->target, (print::ChitPrinterTarget{std::string(kGrill), "Grill", "10.0.0.9", 9100, "star"}));
  EXPECT_EQ(testing::read_star_stream(burger->bytes).error, "");  // a Star station on an Epson terminal
  auto fries = cart_line_chit(*core, std::nullopt, lines[1].key, std::nullopt, std::nullopt, true, 32, PrinterBrand::star);
  ASSERT_TRUE(fries);
  // The port 9101 is in range and is kept; a null brand stays null in the target instead of being
  // filled in with the terminal's.
  EXPECT_EQ(fries->target, (print::ChitPrinterTarget{std::string(kBar), "Bar", "10.0.0.8", 9101, std::nullopt}));
  EXPECT_EQ(testing::read_star_stream(fries->bytes).error, "");  // no brand keeps the terminal's
  // A cache holding the list as an array's first element reads that list.
  set("cache:kds_stations", "[[" + station_json(kBar, "Bar", true, true, "\"epson\"", "\"10.0.0.8\"", "1") + "]]");
  fries = cart_line_chit(*core, std::nullopt, lines[1].key, std::nullopt, std::nullopt, true, 32, PrinterBrand::star);
  ASSERT_TRUE(fries);
  // The lowest port in range, so it is not replaced by 9100.
  EXPECT_EQ(fries->target.printer_port, 1);
  // The station's own brand wins over the terminal's, which is Star in this call.
  EXPECT_EQ(testing::read_escpos_stream(fries->bytes).error, "");
  // The settings row's lists win over the caches; its null station list means none.
  ASSERT_TRUE(core->store().store_lock().conn().exec(
      R"(INSERT INTO sync_rows(type, id, branch_id, seq, data) VALUES ('branch_settings', 'b-1', 'b-1', 1,
         '{"kitchen_stations":null,"kitchen_routes":{"categories":[],"items":[]}}'))"));
  fries = cart_line_chit(*core, std::nullopt, lines[1].key, std::nullopt, std::nullopt, true, 32, PrinterBrand::star);
  ASSERT_TRUE(fries);
  // The cached bar station would still match, so an empty target shows that the null list in the
  // settings row was taken as the answer and not as a reason to look in the cache.
  EXPECT_EQ(fries->target, print::ChitPrinterTarget{});
  EXPECT_EQ(testing::read_star_stream(fries->bytes).error, "");
  // Signed out: no stations, the terminal's printer.
  test::sign_out(*core);
  fries = cart_line_chit(*core, std::nullopt, lines[1].key, std::nullopt, std::nullopt, true, 32, PrinterBrand::star);
  EXPECT_EQ(fries->target, print::ChitPrinterTarget{});
}

// The view takes the default flag before the active one, the reverse of the parameters here. Both
// are bool, so swapping them would compile without an error. The brand is left null.
feeds::KdsStationView station(std::string id, bool active, bool is_default, std::optional<std::string> ip,
                              std::optional<std::int32_t> port = std::nullopt) {
  return {std::move(id), "S", is_default, active, std::nullopt, std::move(ip), port};
}

// For the well-formed constants above only: the parse result is taken without a check.
Uuid uuid(std::string_view text) { return Uuid::parse(text).value(); }

TEST(RouteChitTarget, ItemRouteThenCategoryThenDefault) {
  const std::string grill(kGrill), bar(kBar), burger(kBurger), drinks(kDrinks);
  // The item route and the category route lead to different stations, so a burger filed under
  // drinks shows which of them is tried first.
  const api::StationRoutes routes{.categories = {{uuid(kDrinks), uuid(kBar)}}, .items = {{uuid(kBurger), uuid(kGrill)}}};
  const std::vector<feeds::KdsStationView> stations{station(grill, true, false, "10.0.0.1"),
                                                    station(bar, true, true, "10.0.0.2")};
  struct Case {
    std::string item;
    std::optional<std::string> category;
    std::optional<std::string> want_station;
  };
  // The burger goes to the grill with or without a category. An unknown item under drinks goes to
  // the bar by its category, and one without a category goes to the bar as the default. An id that
  // is not a UUID simply matches no route.
  for (const Case& c : {Case{burger, drinks, grill}, Case{"other", drinks, bar}, Case{"other", std::nullopt, bar},
                        Case{burger, std::nullopt, grill}}) {
    EXPECT_EQ(route_chit_target(c.item, c.category, routes, stations).station_id, c.want_station) << c.item;
  }
  // A route to a station that is not listed: the empty target, the default is not tried.
  EXPECT_EQ(route_chit_target(burger, std::nullopt, routes, {station(bar, true, true, "10.0.0.2")}), print::ChitPrinterTarget{});
  // No default station and no route: empty.
  EXPECT_EQ(route_chit_target("x", std::nullopt, {}, {station(grill, true, false, "10.0.0.1")}), print::ChitPrinterTarget{});
  // Inactive, printerless or blank-address stations give the empty target.
  for (const auto& s : {station(bar, false, true, "10.0.0.2"), station(bar, true, true, std::nullopt),
                        station(bar, true, true, "   ")})
    EXPECT_EQ(route_chit_target("x", std::nullopt, {}, {s}), print::ChitPrinterTarget{});
  // Ports out of range give 9100.
  for (const auto& [port, want] : {std::pair<std::optional<std::int32_t>, std::uint16_t>{std::nullopt, 9100},
                                   {0, 9100}, {70000, 9100}, {-1, 9100}, {9101, 9101}, {65535, 65535}})
    EXPECT_EQ(route_chit_target("x", std::nullopt, {}, {station(bar, true, true, "h", port)}).printer_port, want);
}

TEST_F(PrintCallsTest, ChitsOfALineCarryTheContextAndAServiceModeOnlyForATableOrBill) {
  // A name of spaces only, to show that it is treated as no name.
  sign_in_at("b-1", "   ");
  cart::CartLineView meal;
  meal.name = "Meal";
  meal.qty = 1;
  meal.kind = "combo";
  meal.parts = {cart::CartPartView{.name = "Burger", .qty = 1}, cart::CartPartView{.name = "Fries", .qty = 1},
                cart::CartPartView{.name = "Cola", .qty = 1}};
  const auto none = kitchen_chits_for_line(*core, meal, std::nullopt, std::nullopt);
  // A combo gives one chit for each of its parts and none for the combo itself.
  ASSERT_EQ(none.size(), 3u);
  for (const auto& c : none) {
    EXPECT_EQ(c.service_mode, std::nullopt);
    EXPECT_EQ(c.staff_name, std::nullopt);  // a blank display name
    // The chits of one line share a single time and combo label, so the kitchen can see that they
    // belong together.
    EXPECT_EQ(c.printed_at, none[0].printed_at);
    EXPECT_EQ(c.combo_label, none[0].combo_label);
  }
  // Being present is what counts: even an empty table id brings in the service mode, whereas null
  // for both table and bill leaves it out.
  EXPECT_EQ(kitchen_chits_for_line(*core, meal, std::string(), std::nullopt)[0].service_mode, "dine_in");
  EXPECT_EQ(kitchen_chits_for_line(*core, meal, std::nullopt, std::string("T-1"))[0].service_mode, "dine_in");
  meal.parts.clear();
  // With no parts left, a combo has nothing to cook and gives no chits.
  EXPECT_TRUE(kitchen_chits_for_line(*core, meal, std::nullopt, std::nullopt).empty());
  // A flat chit prints as its one-dish record with the time it carries.
  const print::KitchenChit flat = none[1];
  // Printing a flat chit must give the same bytes as turning it into a record first and printing
  // that, so the two ways stay interchangeable.
  EXPECT_EQ(render_kitchen_chit(*core, flat, PrinterBrand::epson),
            render_chit_bytes(*core, print::record_of_chit(flat), chit_texts(*core), PrinterBrand::epson));
}

}  // namespace
}  // namespace velto
