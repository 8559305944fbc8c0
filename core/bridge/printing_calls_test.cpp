// The printer output calls through the entry points: the bytes are the core's own renderings,
// whatever the width argument; print_bytes reaches the printer the device settings name; refused
// arguments send and store nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/json/json.h"
#include "core/bridge/calls_test_fixture.h"
#include "core/checkout/order_receipt.h"
#include "core/ledger/ledger_test_fixture.h"
#include "core/ledger/writer.h"
#include "core/ledger_ops/local_receipt.h"
#include "core/net/device_printer.h"
#include "core/store/store_tx.h"
#include "core/wiring/print_wiring.h"
#include "testing/printer_sink.h"

namespace velto::bridge::printing_calls_test {
namespace {

using ::velto::api::PrinterBrand;

constexpr std::int32_t kPrintBytes = 217, kRenderKitchenChit = 241, kRenderOrderReceipt = 242,
                       kRenderReceipt = 243, kRenderTillReport = 244, kRenderTillDrawerReport = 330, kSetDevicePrinter = 262,
                       kClearDeviceConfig = 79;
constexpr std::string_view kFetchedSale = "22222222-2222-4222-8222-222222222222";

Bytes bytes_of(const std::string& s) { return Bytes(s.begin(), s.end()); }
print::PrinterBrand print_brand(PrinterBrand brand) {
  return brand == PrinterBrand::star ? print::PrinterBrand::star : print::PrinterBrand::epson;
}

::velto::api::ReceiptView arabic_receipt() {
  ::velto::api::ReceiptView r;
  r.local_order_id = "L1";
  r.order_number = 17;
  r.order_ref = "CAI-1";
  r.display_number = "A-17";
  r.created_at = "2024-07-15T08:30:00Z";
  for (const char* name : {"\u0644\u0627\u062a\u064a\u0647", "Croissant", "\u0639\u0635\u064a\u0631"}) {
    ::velto::api::ReceiptLineView line;
    line.name = name;
    line.qty = 2;
    line.line_total_minor = 1800;
    line.kind = "item";
    r.lines.push_back(line);
    r.subtotal_minor += line.line_total_minor;
  }
  r.total_minor = r.subtotal_minor;
  r.payment_label = "Cash";
  r.is_cash = true;
  return r;
}

class PrintingCallsTest : public testing::CallsFixture {
 protected:
  void put_order(std::string_view key, const json::Value& row) {
    auto written = store::write_in_store_tx(core->store(), [&](const store::StoreLock& locked, std::vector<std::string>&) {
      return ledger::ledger_upsert(ledger::LedgerConn{locked.conn(), locked.clock()}, ledger::kOrder, key, row,
                                   ledger::LedgerWriteOrigin::Local());
    });
    ASSERT_TRUE(written);
  }
  void sign_in_online() {
    session::SessionState state;
    state.snapshot.user_id = "U1";
    state.snapshot.branch_id = "11111111-1111-4111-8111-111111111111";
    state.snapshot.online = true;
    test::sign_in(*core, std::move(state));
  }
  void set_printer(std::optional<std::string> host, std::optional<std::uint16_t> port) {
    ASSERT_EQ(call(kSetDevicePrinter, args(host, port, std::optional<std::string>())), (Bytes{kReplyOk}));
  }
  Bytes render_receipt(const ::velto::api::ReceiptView& r, const std::string& heading, std::uint32_t width,
                       PrinterBrand brand) {
    return ok_value<Bytes>(call(kRenderReceipt, args(r, heading, std::string("EGP"), width, brand)));
  }
};

// The receipt is render_receipt_bytes' for the heading, label and brand; the width argument is not
// read (the paper is the device's), so 32 and 48 give the same bytes.
TEST_F(PrintingCallsTest, RenderReceiptIsTheCoresReceiptAtAnyWidth) {
  const auto receipt = arabic_receipt();
  core->set_locale("ar-EG");
  for (PrinterBrand brand : {PrinterBrand::epson, PrinterBrand::star}) {
    for (const std::string heading : {"", "Corner Cafe"}) {
      SCOPED_TRACE(heading);
      const Bytes want = bytes_of(velto::render_receipt_bytes(*core, receipt, heading, "EGP", print_brand(brand)));
      EXPECT_EQ(render_receipt(receipt, heading, 32, brand), want);
      EXPECT_EQ(render_receipt(receipt, heading, 48, brand), want);
    }
  }
  // The two brands are two encodings.
  EXPECT_NE(render_receipt(receipt, "", 32, PrinterBrand::epson), render_receipt(receipt, "", 32, PrinterBrand::star));
}

TEST_F(PrintingCallsTest, KitchenChitAndTillReportAreTheCoresBytes) {
  print::KitchenChit chit;
  chit.name = "Falafel";
  chit.qty = 3;
  chit.modifiers = {"no onions"};
  chit.table_label = "T4";
  chit.printed_at = "2024-07-15T09:00:00Z";
  for (std::uint32_t width : {32u, 48u}) {
    EXPECT_EQ(ok_value<Bytes>(call(kRenderKitchenChit, args(chit, width, PrinterBrand::star))),
              bytes_of(velto::render_kitchen_chit(*core, chit, print::PrinterBrand::star)));
  }

  till::TillReportView report;
  report.teller_name = "Mona";
  report.opened_at = "2024-07-15T06:00:00Z";
  report.is_open = true;
  report.opening_cash = 40000;
  report.expected_cash = 42140;
  report.cash_movements_net = 500;
  report.cash_in = 500;
  ledger_ops::OrderSummaryView order;
  order.id = "o1";
  order.order_number = 3;
  order.total_amount = 1140;
  order.created_at = "2024-07-15T08:00:00Z";
  const std::vector<ledger_ops::OrderSummaryView> orders{order};
  // The published record carries no cash sales: its paper shows what the drawer's other rows
  // leave of the expected cash, 421.40 - 400.00 - 5.00 in = 16.40.
  till::TillReportView printed = report;
  printed.cash_sales = 1640;
  // The heading is not printed: any heading gives the report the core renders now.
  const Bytes want = bytes_of(velto::render_till_report_bytes(*core, printed, "EGP", print::PrinterBrand::epson, orders));
  for (const std::string heading : {"", "Corner Cafe"}) {
    EXPECT_EQ(ok_value<Bytes>(call(kRenderTillReport, args(report, heading, std::string("EGP"), 32u,
                                                           PrinterBrand::epson, orders))),
              want);
  }

  // The drawer's own report prints the cash sales it carries and each order's payment legs.
  till::TillDrawerReport drawer{.report = report, .cash_sales = 1140};
  ledger_ops::OrderRowView row{.summary = order, .payment_legs = {"cash", "card"}};
  printed.cash_sales = 1140;
  ledger_ops::OrderSummaryView split = order;
  split.payment_legs = {"cash", "card"};
  EXPECT_EQ(ok_value<Bytes>(call(kRenderTillDrawerReport, args(drawer, std::string(), std::string("EGP"), 32u,
                                                               PrinterBrand::epson, std::vector{row}))),
            bytes_of(velto::render_till_report_bytes(*core, printed, "EGP", print::PrinterBrand::epson, {split})));
}

// A past sale's receipt, from the ledger here or fetched from the service, is rendered exactly as
// render_receipt renders that receipt; an order neither knows fails with the fetch's error.
TEST_F(PrintingCallsTest, RenderOrderReceiptRendersTheLoadedReceipt) {
  const auto snapshot = arabic_receipt();
  json::Value row = ledger::test::j(R"({"id":"L1","idempotency_key":"L1","status":"completed","items":[]})");
  ledger_ops::encode_local_order_receipt(row, snapshot);
  put_order("L1", row);
  const auto order_args = [](std::string_view id, PrinterBrand brand) {
    return args(std::string(id), std::string("Cafe"), std::string("EGP"), 32u, brand);
  };

  EXPECT_EQ(ok_value<Bytes>(call(kRenderOrderReceipt, order_args("L1", PrinterBrand::epson))),
            bytes_of(velto::render_receipt_bytes(*core, snapshot, "Cafe", "EGP", print::PrinterBrand::epson)));
  EXPECT_TRUE(cloud.requests().empty());

  // Only the service knows it.
  sign_in_online();
  json::Value order = ledger::test::j(
      R"({"branch_id":"11111111-1111-4111-8111-111111111111","created_at":"2024-07-15T10:00:00+03:00",)"
      R"("delivery_fee":0,"discount_amount":0,"discount_value":0,"id":"22222222-2222-4222-8222-222222222222",)"
      R"("order_number":7,"order_type":"dine_in","payment_legs":[],"payment_method":"cash",)"
      R"("shift_id":"33333333-3333-4333-8333-333333333333","status":"completed","subtotal":1000,"tax_amount":140,)"
      R"("teller_id":"44444444-4444-4444-8444-444444444444","teller_name":"Mona",)"
      R"("till_id":"55555555-5555-4555-8555-555555555555","total_amount":1140,"items":[]})");
  cloud.script("GET", "/orders/" + std::string(kFetchedSale), [body = json::to_string(order)](const auto&) {
    velto::testing::Reply r;
    r.body = body;
    return r;
  });
  const Bytes fetched = ok_value<Bytes>(call(kRenderOrderReceipt, order_args(kFetchedSale, PrinterBrand::star)));
  ASSERT_EQ(cloud.requests().size(), 1u);
  // The fetched order is held here now: the same load answers without the service.
  auto loaded = checkout::load_order_detail(core->store(), core->session(), core->net(), kFetchedSale, "en");
  ASSERT_TRUE(loaded) << loaded.error().display();
  EXPECT_EQ(loaded->total_minor, 1140);
  EXPECT_EQ(fetched, bytes_of(velto::render_receipt_bytes(*core, *loaded, "Cafe", "EGP", print::PrinterBrand::star)));
  EXPECT_EQ(cloud.requests().size(), 1u);

  // Unknown everywhere: the service's answer is the error.
  const VeltoError unknown = error_of(call(kRenderOrderReceipt, order_args("no-such-order", PrinterBrand::epson)));
  EXPECT_EQ(unknown, checkout::load_order_detail(core->store(), core->session(), core->net(), "no-such-order", "en").error());
  EXPECT_EQ(cloud.requests().size(), 3u);
}

// The device's printer: its stored port, or the raw printing port without one (or with 0).
TEST_F(PrintingCallsTest, TheDevicePrinterIsItsHostAndPortOr9100) {
  session::DeviceConfig config;
  EXPECT_EQ(net::device_printer_address(config).error(),
            VeltoError::validation("printer", "no printer configured for this device"));
  config.printer_host = "";
  EXPECT_FALSE(net::device_printer_address(config));
  config.printer_host = "10.0.0.7";
  EXPECT_EQ(net::device_printer_address(config).value(), (net::PrinterAddress{"10.0.0.7", 9100}));
  config.printer_port = 0;
  EXPECT_EQ(net::device_printer_address(config).value(), (net::PrinterAddress{"10.0.0.7", 9100}));
  config.printer_port = 6001;
  config.printer_transport = "bluetooth";  // not read
  EXPECT_EQ(net::device_printer_address(config).value(), (net::PrinterAddress{"10.0.0.7", 6001}));
}

TEST_F(PrintingCallsTest, PrintBytesSendsTheBytesUnchangedToTheStoredPrinter) {
  velto::testing::PrinterSink sink;
  Bytes job;
  for (int i = 0; i < 70'000; ++i) job.push_back(static_cast<std::uint8_t>(i * 31 + 7));
  set_printer("127.0.0.1", static_cast<std::uint16_t>(sink.port()));
  ASSERT_EQ(call(kPrintBytes, args(job)), (Bytes{kReplyOk}));
  ASSERT_TRUE(sink.wait_for_closed(1));
  ASSERT_EQ(sink.received().size(), 1u);
  EXPECT_TRUE(sink.received()[0] == std::string(job.begin(), job.end()));

  // No printer host, or an empty one: refused, and nothing reaches the printer.
  for (bool forget_all : {true, false}) {
    set_printer("127.0.0.1", static_cast<std::uint16_t>(sink.port()));
    if (forget_all) {
      ASSERT_EQ(call(kClearDeviceConfig), (Bytes{kReplyOk}));
    } else {
      set_printer(std::string(), std::nullopt);
    }
    EXPECT_EQ(error_of(call(kPrintBytes, args(job))),
              VeltoError::validation("printer", "no printer configured for this device"));
  }
  EXPECT_EQ(sink.received().size(), 1u);
}

// A brand that is neither 0 nor 1, or a count past the bytes there are, refuses the call (reply 3)
// before anything runs: nothing printed, fetched or stored. (Every prefix of each call, and each
// with one byte more, is refused by the bridge's own test over every function.)
TEST_F(PrintingCallsTest, BadArgumentsAreRefusedAndNothingIsSentOrStored) {
  velto::testing::PrinterSink sink;
  set_printer("127.0.0.1", static_cast<std::uint16_t>(sink.port()));
  sign_in_online();
  auto before = core->store().kv_scan_prefix("");
  ASSERT_TRUE(before);

  const auto receipt = arabic_receipt();
  print::KitchenChit chit;
  chit.name = "Tea";
  const std::vector<ledger_ops::OrderSummaryView> no_orders;
  const std::string e = "EGP";
  // A length field that claims more bytes than follow it.
  Writer past;
  past.fixed(std::int32_t{1000});
  past.raw(Bytes{1, 2, 3});
  std::vector<std::pair<std::int32_t, Bytes>> refused;
  for (std::int32_t brand : {2, -1}) {
    refused.emplace_back(kRenderReceipt, args(receipt, e, e, 32u, brand));
    refused.emplace_back(kRenderOrderReceipt, args(std::string("L1"), e, e, 32u, brand));
    refused.emplace_back(kRenderKitchenChit, args(chit, 32u, brand));
    refused.emplace_back(kRenderTillReport, args(till::TillReportView{}, e, e, 32u, brand, no_orders));
  }
  refused.emplace_back(kPrintBytes, past.bytes());
  refused.emplace_back(kRenderOrderReceipt, [&] {
    Writer w = Writer();
    w.raw(past.bytes());
    w.raw(args(e, e, 32u, PrinterBrand::epson));
    return w.take();
  }());
  for (const auto& [number, bytes] : refused) {
    SCOPED_TRACE(number);
    const Bytes reply = call(number, bytes);
    ASSERT_FALSE(reply.empty());
    EXPECT_EQ(reply[0], kReplyRefused);
  }
  EXPECT_TRUE(sink.received().empty());
  EXPECT_TRUE(cloud.requests().empty());
  auto after = core->store().kv_scan_prefix("");
  ASSERT_TRUE(after);
  EXPECT_EQ(*after, *before);
}

}  // namespace
}  // namespace velto::bridge::printing_calls_test
