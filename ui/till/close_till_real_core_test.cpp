// Closing a till with sales through the real libvelto_core.so on a temporary store aimed at the fake
// cloud: opened with 50.00, a cash sale and a card sale, counted one minor unit short with a reason
// and the card disputed; the Z report prints the bytes the core renders for it into the printer
// stand-in, past tills shows the till short, and the cash sale's reprint sends its receipt's bytes.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core_bridge/gen/stubs.h"
#include "design_system/toasts.h"
#include "frame/providers.h"
#include "frame/timer_source.h"
#include "till/close_till_notifier.h"
#include "till/till_history_notifier.h"
#include "till/till_report_notifier.h"
#include "till/till_test_support.h"

#ifdef VELTO_CORE_LIBRARY_PATH
#include "core_printer.h"
#include "real_core.h"
#include "testing/generated_catalog.h"
#include "testing/printer_sink.h"
#endif

namespace velto::ui::till {
namespace close_till_real_core_test {

#ifdef VELTO_CORE_LIBRARY_PATH
namespace api = core_bridge::api;
using ::velto::ui::testing::CorePrinter;
using ::velto::ui::testing::RealCore;
using ::velto::ui::testing::settle_until;

template <class T>
std::optional<T> await(QFuture<core_bridge::Reply<T>> future, QString* error) {
  if (!settle_until([&] { return future.isFinished(); })) return std::nullopt;
  const core_bridge::Reply<T> reply = future.result();
  if (!reply.ok()) {
    if (error) *error = reply.error() ? reply.error()->text_form() : QStringLiteral("a bridge fault");
    return std::nullopt;
  }
  return reply.value();
}

TEST(CloseTillRealCore, AShortCloseWithADisputedCardPrintsItsZReportAndListsShort) {
  RealCore real;
  ASSERT_TRUE(real.start().valid());
  ASSERT_TRUE(real.sign_in("branch_manager", R"([{"resource":"tills","action":"create","granted":true},)"
                                             R"({"resource":"tills","action":"read","granted":true},)"
                                             R"({"resource":"payments","action":"create","granted":true},)"
                                             R"({"resource":"orders","action":"create","granted":true}])"))
      << real.last_error().toStdString();
  ASSERT_TRUE(real.serve_catalog(velto::testing::generate_catalog(velto::testing::plain_menu(4))))
      << real.last_error().toStdString();
  const core_bridge::CoreHandle core = real.core();
  QString error;
  ASSERT_TRUE(await(api::open_till(core, 5000, std::nullopt), &error)) << error.toStdString();

  const auto items = await(api::list_menu_items(core), &error);
  ASSERT_TRUE(items && items->size() >= 2) << error.toStdString();
  const auto methods = await(api::available_payment_methods(core), &error);
  ASSERT_TRUE(methods) << error.toStdString();
  std::optional<QString> cash, card;
  for (const auto& m : *methods) {
    if (m.is_cash && !cash) cash = m.id;
    if (!m.is_cash && !card) card = m.id;
  }
  ASSERT_TRUE(cash && card);
  std::optional<core_bridge::ReceiptView> cash_sale;
  for (int i = 0; i < 2; ++i) {
    const auto& item = (*items)[i];
    ASSERT_TRUE(await(api::cart_add(core, std::nullopt, item.id, item.name, item.base_price_minor), &error))
        << error.toStdString();
    core_bridge::CheckoutInput input;
    input.payment_method_id = i == 0 ? *cash : *card;
    input.amount_tendered_minor = i == 0 ? 100000000 : item.base_price_minor;
    const auto receipt = await(api::checkout(core, std::nullopt, input), &error);
    ASSERT_TRUE(receipt) << error.toStdString();
    if (i == 0) cash_sale = receipt;
  }

  frame::SharedState shared;
  shared.set_core(core);
  testing::FakeShell shell(core);
  shell.refresh();
  ASSERT_TRUE(shell.own_till());
  const QString till_id = shell.own_till()->id;

  CloseTillNotifier close(core, &shared, &shell);
  ASSERT_TRUE(settle_until([&] { return close.has_report() && !close.methods_to_check().isEmpty(); }));
  ASSERT_FALSE(close.blind());
  const qint64 expected = close.report()->expected_cash_minor;
  // The drawer holds the float and the cash sale; the cash sales line is that sale's, read from it.
  const qint64 cash_sale_minor = (*items)[0].base_price_minor;
  EXPECT_EQ(expected, 5000 + cash_sale_minor);
  EXPECT_EQ(close.cash_sales(), QVariant(cash_sale_minor));
  // The card: the method the card sale went to.
  core_bridge::CloseTillMethodView disputed;
  for (const auto& m : close.methods_to_check())
    if (m.expected_minor > 0) disputed = m;
  ASSERT_FALSE(disputed.payment_method_id.isEmpty());
  const QString card_id = disputed.payment_method_id;
  close.set_counted(expected - 1);
  close.markDisagreed(card_id);
  close.set_declared(card_id, disputed.expected_minor - 100);
  close.setMethodNote(card_id, QStringLiteral("  slip missing  "));
  std::optional<bool> closed;
  close.close(QStringLiteral("one coin short"), [&](bool ok) { closed = ok; });
  ASSERT_TRUE(settle_until([&] { return closed.has_value(); }));
  ASSERT_TRUE(*closed) << (close.error() ? close.error()->text_form().toStdString() : "");
  EXPECT_EQ(close.closed_till_id(), till_id);

  // The Z report of that till, printed.
  velto::testing::PrinterSink sink;
  frame::ManualTimerSource timers;
  TillPrinter printing(std::make_shared<CorePrinter>(core, static_cast<quint16>(sink.port())), &timers);
  TillReportNotifier z;
  z.set_shared(&shared);
  z.set_printing(&printing);
  z.set_till_id(till_id);
  z.start();
  ASSERT_TRUE(settle_until([&] { return z.state()->report().has_value(); }));
  const core_bridge::TillReportView report = z.state()->report()->report;
  ASSERT_TRUE(report.closing_cash_declared_minor);
  EXPECT_EQ(*report.closing_cash_declared_minor - report.expected_cash_minor, -1);
  EXPECT_EQ(z.state()->report()->cash_sales_minor, cash_sale_minor);
  // The card counted short, with its note, is on the report before the service has answered.
  std::optional<core_bridge::ReconciliationLineView> card_line;
  for (const auto& line : report.reconciliation_lines)
    if (line.payment_method_id == card_id) card_line = line;
  ASSERT_TRUE(card_line) << report.reconciliation_lines.size() << " line(s)";
  EXPECT_EQ(card_line->status, QStringLiteral("disagreed"));
  EXPECT_EQ(card_line->system_total_minor, disputed.expected_minor);
  EXPECT_EQ(card_line->declared_amount_minor, disputed.expected_minor - 100);
  EXPECT_EQ(card_line->note, QStringLiteral("slip missing"));
  const auto session = api::current_session(core).value();
  const QString currency = session ? session->currency_code : QString();
  // The report is stamped with the time it is rendered: the bytes printed are those of a render
  // just before or just after the print.
  const auto render = [&] {
    return await(api::render_till_report(core, report, QString(), currency, checkout::kPrintWidthChars,
                                         core_bridge::CoreEnums::PrinterBrand::Epson, {}),
                 &error);
  };
  const auto before = render();
  z.printReport();
  ASSERT_TRUE(settle_until([&] { return z.print() != QStringLiteral("printing"); }));
  const auto after = render();
  ASSERT_TRUE(before && after) << error.toStdString();
  EXPECT_EQ(z.print(), QStringLiteral("printed"));
  ASSERT_TRUE(sink.wait_for_closed(1));
  const QByteArray printed = QByteArray::fromStdString(sink.received()[0]);
  EXPECT_TRUE(printed == *before || printed == *after);

  // Past tills: the closed till with the cash counted and, from the ledger's expected cash at the
  // close, its difference, before the service has answered: one minor unit short.
  shell.refresh();
  TillHistoryNotifier history(core, &shared, &shell);
  history.set_printing(&printing);
  ASSERT_TRUE(settle_until([&] { return history.loaded(); }));
  QVariantMap row;
  for (const QVariant& r : history.rows())
    if (r.toMap().value(QStringLiteral("id")) == till_id) row = r.toMap();
  ASSERT_FALSE(row.isEmpty());
  EXPECT_FALSE(row.value(QStringLiteral("isOpen")).toBool());
  EXPECT_EQ(row.value(QStringLiteral("statusKey")).toString(), QStringLiteral("tills.short"));
  EXPECT_EQ(row.value(QStringLiteral("status")).toMap().value(QStringLiteral("label")).toString(),
            api::tr(core, QStringLiteral("tills.short")).value());
  EXPECT_TRUE(row.value(QStringLiteral("difference")).toString().contains(api::format_money(core, -1, currency, true).value()))
      << row.value(QStringLiteral("difference")).toString().toStdString();
  const QString declared = api::format_money(core, expected - 1, currency, false).value();
  EXPECT_TRUE(row.value(QStringLiteral("declared")).toString().contains(declared))
      << row.value(QStringLiteral("declared")).toString().toStdString();

  // The cash sale reprinted: the bytes the core renders for that order.
  if (const auto& t = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(t->id);
  history.printOrder(cash_sale->local_order_id);
  ASSERT_TRUE(settle_until([] { return AppToastNotifier::instance()->current().has_value(); }));
  EXPECT_EQ(AppToastNotifier::instance()->current()->tone, QStringLiteral("success"))
      << AppToastNotifier::instance()->current()->message.toStdString();
  ASSERT_TRUE(sink.wait_for_closed(2));
  const auto receipt = await(api::render_order_receipt(core, cash_sale->local_order_id, QString(), currency,
                                                       checkout::kPrintWidthChars,
                                                       core_bridge::CoreEnums::PrinterBrand::Epson),
                             &error);
  ASSERT_TRUE(receipt) << error.toStdString();
  EXPECT_EQ(QByteArray::fromStdString(sink.received()[1]), *receipt);
}
#else
TEST(CloseTillRealCore, AShortCloseWithADisputedCardPrintsItsZReportAndListsShort) {
  GTEST_SKIP() << "the core library is not built here";
}
#endif

}  // namespace close_till_real_core_test
}  // namespace velto::ui::till
