#include "checkout/chit_printing.h"

#include "checkout/checkout_test_support.h"

namespace velto::ui::checkout::chit_printing_test {
namespace {

namespace cb = core_bridge;
using namespace testing;
using Brand = cb::CoreEnums::PrinterBrand;
const QByteArray kReceipt = QByteArrayLiteral("receipt bytes");

// `is_cash` is the only field that varies, so a difference between two runs comes from it or from
// the drawer flag. The order id is what the render test looks up in the recorded call.
cb::ReceiptView receipt(bool cash) {
  cb::ReceiptView r;
  r.local_order_id = QStringLiteral("ord-1");
  r.total_minor = 10000;
  r.is_cash = cash;
  return r;
}

class ReceiptPrinting : public CheckoutTest {
 protected:
  // The base set-up comes first, then the render's answer is scripted. A test that wants a failing
  // render overrides it.
  void SetUp() override {
    CheckoutTest::SetUp();
    scripted.answer(fn::render_receipt, kReceipt);
  }
  QFuture<PrintState> print(bool cash, bool open_drawer) {
    return print_receipt_view(core, printer, timers, receipt(cash), open_drawer);
  }
};

// The match is exact, with no trimming or case folding: "Star" and " star" both give Epson, as do
// a null string and no value.
TEST(PrinterBrand, OnlyTheExactStarTextIsStar) {
  const std::pair<std::optional<QString>, Brand> cases[] = {
      {QStringLiteral("star"), Brand::Star},   {QStringLiteral("Star"), Brand::Epson},
      {QStringLiteral(" star"), Brand::Epson}, {QStringLiteral("epson"), Brand::Epson},
      {QString(), Brand::Epson},               {std::nullopt, Brand::Epson},
  };
  for (const auto& [text, brand] : cases) EXPECT_EQ(printer_brand_of(text), brand) << text.value_or("(none)").toStdString();
}

TEST(PrintStateText, NamesTheValue) {
  EXPECT_EQ(print_state_text(PrintState::noPrinter), QStringLiteral("PrintState.noPrinter"));
  EXPECT_EQ(print_state_text(PrintState::idle), QStringLiteral("PrintState.idle"));
  EXPECT_EQ(print_state_name(PrintState::printed), QStringLiteral("printed"));
}

// The caller says whether the sale took cash: a split's receipt is no cash receipt (no tendered
// amount, no change) yet its cash leg opens the drawer.
TEST_F(ReceiptPrinting, TheDrawerIsKickedAfterTheReceiptWhenTheSaleTookCash) {
  struct Case {
    bool cash, open_drawer;
    std::vector<QByteArray> sent;
  };
  const Case cases[] = {
      {true, true, {kReceipt, kKick}},   // the charge of a cash sale
      {true, false, {kReceipt}},         // a reprint
      {false, true, {kReceipt, kKick}},  // a split with a cash leg
      {false, false, {kReceipt}},        // a card sale
  };
  for (const Case& c : cases) {
    // The record grows with each print, so without clearing it the second case would also see the
    // first one's bytes.
    printer->sent.clear();
    EXPECT_EQ(result_of(print(c.cash, c.open_drawer)), PrintState::printed);
    EXPECT_EQ(printer->sent, c.sent) << c.cash << c.open_drawer;
  }
  // A finished job must take its limit timer with it; four jobs leave none behind.
  EXPECT_EQ(timers.pending(), 0);
}

TEST_F(ReceiptPrinting, TheRenderIsAskedWithTheBranchTheCurrencyTheWidthAndTheBrand) {
  struct Case {
    std::optional<QString> branch, brand;
    std::optional<cb::SessionSnapshot> session;
    QVariantList args;  // after the receipt
  };
  // The last two values are the width and the brand's number: "star" gives 32, 1 and no brand
  // gives 32, 0. A missing branch or session arrives as an empty string.
  const Case cases[] = {
      {QStringLiteral("Zamalek"), QStringLiteral("star"), teller(QStringLiteral("EGP")),
       {QStringLiteral("Zamalek"), QStringLiteral("EGP"), 32, 1}},
      {std::nullopt, std::nullopt, std::nullopt, {QString(), QString(), 32, 0}},
  };
  for (const Case& c : cases) {
    cb::DeviceConfigView config;
    config.branch_name = c.branch;
    config.printer_brand = c.brand;
    scripted.answer(fn::device_config, config);
    scripted.answer(fn::current_session, c.session);
    EXPECT_EQ(result_of(print(true, true)), PrintState::printed);
    const auto call = scripted.last(fn::render_receipt);
    ASSERT_EQ(call.args.size(), 5);
    EXPECT_EQ(call.args[0].toMap().value(QStringLiteral("local_order_id")), QStringLiteral("ord-1"));
    EXPECT_EQ(call.args.mid(1), c.args);
    // The kick must carry the same brand as the receipt: 1 in the first case, 0 in the second.
    EXPECT_EQ(scripted.last(fn::cash_drawer_kick).args, QVariantList{c.args[3]});
  }
}

TEST_F(ReceiptPrinting, NoPrinterRendersNothing) {
  // Two ways to have no printer: one that has no transport to open, then a null pointer.
  printer->bound = false;
  EXPECT_EQ(result_of(print(true, true)), PrintState::noPrinter);
  EXPECT_EQ(result_of(print_receipt_view(core, nullptr, timers, receipt(true), true)), PrintState::noPrinter);
  EXPECT_EQ(scripted.calls_of(fn::render_receipt), 0);
  EXPECT_TRUE(printer->sent.empty());
}

TEST_F(ReceiptPrinting, AFailedStepFailsTheReceiptButAFailedKickDoesNot) {
  scripted.fail(fn::render_receipt, cb::VeltoError::internal(QStringLiteral("render")));
  EXPECT_EQ(result_of(print(true, true)), PrintState::failed);
  EXPECT_TRUE(printer->sent.empty());

  scripted.answer(fn::render_receipt, kReceipt);
  printer->accepts = false;
  EXPECT_EQ(result_of(print(true, true)), PrintState::failed);
  EXPECT_EQ(printer->sent, std::vector<QByteArray>{kReceipt});  // no kick after a refused receipt

  printer->sent.clear();
  // Replies are now given by hand. The kick is sent only after the receipt's reply has been
  // handled, hence the `settle` between the two answers.
  printer->manual = true;
  const auto job = print(true, true);
  settle();
  printer->answer(true);   // the receipt
  settle();
  printer->answer(false);  // the kick
  EXPECT_EQ(result_of(job), PrintState::printed);
  EXPECT_EQ(printer->sent, (std::vector<QByteArray>{kReceipt, kKick}));
}

TEST_F(ReceiptPrinting, APrinterSlowerThanTheLimitFailsAndItsLateAnswerIsIgnored) {
  printer->manual = true;
  const auto slow = print(true, true);
  settle();
  // At 14999 ms the job is still open; the next millisecond reaches 15000 and fails it.
  timers.advance(kPrintLimit - std::chrono::milliseconds(1));
  EXPECT_FALSE(result_of(slow).has_value());
  timers.advance(std::chrono::milliseconds(1));
  EXPECT_EQ(result_of(slow), PrintState::failed);
  printer->answer(true);  // the paper comes out after all
  settle();
  EXPECT_EQ(slow.result(), PrintState::failed);
  // The late reply must not add a second result to a future already answered.
  EXPECT_EQ(slow.resultCount(), 1);
  EXPECT_EQ(printer->sent, std::vector<QByteArray>{kReceipt});  // and no kick starts after the limit

  // Its mirror: the answer just inside the limit prints, and the limit then does nothing.
  printer->sent.clear();
  const auto quick = print(true, true);
  settle();
  // One limit covers both sends: the receipt and then the kick are answered at 14999 ms, with the
  // clock standing still between them.
  timers.advance(kPrintLimit - std::chrono::milliseconds(1));
  printer->answer(true);
  settle();
  printer->answer(true);
  EXPECT_EQ(result_of(quick), PrintState::printed);
  EXPECT_EQ(timers.pending(), 0);
  EXPECT_EQ(printer->sent, (std::vector<QByteArray>{kReceipt, kKick}));
}

TEST_F(CheckoutTest, TheDrawerOpensAloneThroughTheActiveTransport) {
  EXPECT_EQ(result_of(open_cash_drawer(core, printer, timers)), PrintState::printed);
  EXPECT_EQ(printer->sent, std::vector<QByteArray>{kKick});
  EXPECT_EQ(scripted.calls_of(fn::render_receipt), 0);

  // A refused kick is a failure here, since the kick is the whole job; after a receipt it is
  // ignored.
  printer->accepts = false;
  EXPECT_EQ(result_of(open_cash_drawer(core, printer, timers)), PrintState::failed);
  // `accepts` is still false, so `noPrinter` shows that the missing transport is decided before
  // any send.
  printer->bound = false;
  EXPECT_EQ(result_of(open_cash_drawer(core, printer, timers)), PrintState::noPrinter);
}

}  // namespace
}  // namespace velto::ui::checkout::chit_printing_test
