// The order history through the real libvelto_core.so on a temporary store, the catalog served by
// the fake cloud: a cash sale made through the bridge and taken by the service lists on this till's
// history, settled, with refund and void offered, and its reprint prints the core's receipt bytes; in
// Arabic the core's refusal of a refund reaches the refund sheet in the catalog's Arabic alone.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <functional>

#include "history/act_forms.h"
#include "history/history_notifier.h"
#include "history/sale_panel.h"

#ifdef VELTO_CORE_LIBRARY_PATH
#include "checkout/receipt_paper.h"
#include "core_bridge/gen/stubs.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/ui_text.h"
#include "frame/timer_source.h"
#include "core_printer.h"
#include "history/refund_form.h"
#include "real_core.h"
#include "testing/printer_sink.h"
#endif

namespace velto::ui::history {
namespace {

#ifdef VELTO_CORE_LIBRARY_PATH
using ::velto::ui::testing::CorePrinter;
using ::velto::ui::testing::RealCore;
namespace api = core_bridge::api;

// The waits on futures and on the notifier share one limit of 30000. False comes back when it
// passes, so the ASSERT_TRUE around a call stops the test at the wait that never came true, not at
// a later read of missing data.
bool settle_history_until(const std::function<bool()>& done) {
  return ::velto::ui::core_bridge::testing::wait_until(done, 30000);
}

// Turns a bridge future into a value or nothing. Both a wait that runs out and a refused reply
// give nullopt; *error is written for the refusal alone, so after a timeout it still holds
// whatever it held before. Callers must check the optional before they read it.
template <class T>
std::optional<T> await_reply(QFuture<core_bridge::Reply<T>> future, QString* error) {
  if (!settle_history_until([&] { return future.isFinished(); })) return std::nullopt;
  const core_bridge::Reply<T> reply = future.result();
  if (!reply.ok()) {
    if (error) *error = reply.error() ? reply.error()->text_form() : QStringLiteral("?");
    return std::nullopt;
  }
  return reply.value();
}

// The order of steps matters: the replay script must stand before the sale is synced, the sync
// must empty the queue before the history reads the till, and the locale changes last, after the
// receipt bytes have been compared.
TEST(HistoryRealCore, ASettledCashSaleListsReprintsAndARefusedRefundReadsInArabic) {
  RealCore real;
  ASSERT_TRUE(real.start().valid());
  ASSERT_TRUE(real.sign_in("teller", R"([{"resource":"tills","action":"create","granted":true},)"
                                     R"({"resource":"payments","action":"create","granted":true},)"
                                     R"({"resource":"refunds","action":"create","granted":true},)"
                                     R"({"resource":"orders","action":"delete","granted":true}])"))
      << real.last_error().toStdString();
  velto::testing::CatalogShape shape;
  shape.items = 4;
  shape.modifier_groups = 0;
  shape.combos = 0;
  shape.categories = 1;
  shape.addons = 0;
  shape.deals = 0;
  shape.discounts = 0;
  ASSERT_TRUE(real.serve_catalog(velto::testing::generate_catalog(shape))) << real.last_error().toStdString();
  const core_bridge::CoreHandle core = real.core();
  QString error;
  // The service takes the queued commands: the sale gets its server id and number.
  real.cloud().script("POST", "/sync/replay", [](const velto::testing::Request& request) {
    velto::testing::Reply reply;
    // The answer is chosen by searching the request's body for create_order: the sale's command
    // gets number 41, whatever else the till sends gets an id and no number.
    reply.body = request.body.find("create_order") != std::string::npos ? R"({"id":"S-sale","order_number":41})"
                                                                         : R"({"id":"S-other"})";
    return reply;
  });
  ASSERT_TRUE(await_reply(api::open_till(core, 0, std::nullopt), &error)) << error.toStdString();

  // Two different items, one each, charged in cash.
  const auto items = await_reply(api::list_menu_items(core), &error);
  ASSERT_TRUE(items && items->size() >= 2) << error.toStdString();
  for (int i = 0; i < 2; ++i) {
    const auto& item = (*items)[i];
    ASSERT_TRUE(await_reply(api::cart_add(core, std::nullopt, item.id, item.name, item.base_price_minor), &error))
        << error.toStdString();
  }
  const auto methods = await_reply(api::available_payment_methods(core), &error);
  ASSERT_TRUE(methods) << error.toStdString();
  std::optional<QString> cash;
  for (const auto& m : *methods)
    if (m.is_cash) cash = m.id;
  ASSERT_TRUE(cash);
  core_bridge::CheckoutInput input;
  input.payment_method_id = *cash;
  input.amount_tendered_minor = 100000000;
  const auto receipt = await_reply(api::checkout(core, std::nullopt, input), &error);
  ASSERT_TRUE(receipt) << error.toStdString();

  std::optional<core_bridge::SyncStatusView> synced;
  // At least one pass runs, as synced starts empty, and at most three do. The loop ends early once
  // nothing is pending; a pass that leaves commands queued is no failure by itself, and the check
  // after the loop decides.
  for (int pass = 0; pass < 3 && !(synced && synced->pending_count == 0); ++pass) {
    synced = await_reply(api::sync_now(core), &error);
    ASSERT_TRUE(synced) << error.toStdString();
  }
  ASSERT_EQ(synced->pending_count, 0u) << synced->last_error.value_or(QString()).toStdString();

  // The notifier is made after the sync, so its first read finds the sale already taken by the
  // service: completed, and not flagged unsynced.
  HistoryNotifier history(core);
  const auto till = api::own_open_till(core).value();
  ASSERT_TRUE(till);
  history.set_own_till_id(till->id);
  // No load() is called: the wait relies on the notifier reading by itself once it has a till id.
  // The row count is asked for as well as the end of loading, since loading can be false before a
  // read has begun.
  ASSERT_TRUE(settle_history_until([&] { return !history.loading() && history.rows()->rowCount() == 1; }));
  const Sale sale = history.rows()->rows()[0].sale;
  EXPECT_EQ(sale.status, QStringLiteral("completed"));
  EXPECT_FALSE(sale.unsynced);
  SalePanel panel;
  panel.set_history(&history);
  history.select(sale.id);
  ASSERT_TRUE(settle_history_until([&] { return !history.detail_loading(); }));
  EXPECT_TRUE(panel.refund_enabled());
  EXPECT_TRUE(panel.void_enabled());

  // The listed sale's reprint: the core's own receipt bytes of it reach the printer.
  ASSERT_TRUE(history.receipt());
  velto::testing::PrinterSink sink;
  frame::ManualTimerSource timers;
  checkout::ReceiptPreview preview(core, std::make_shared<CorePrinter>(core, static_cast<quint16>(sink.port())), &timers);
  auto printed = preview.print_receipt(*history.receipt());
  ASSERT_TRUE(settle_history_until([&] { return printed.isFinished(); }));
  EXPECT_EQ(printed.result(), checkout::PrintState::printed);
  // The print state comes from the sending side; waiting for the sink's connection to close as
  // well means the job has arrived whole before its bytes are compared.
  ASSERT_TRUE(sink.wait_for_closed(1));
  // The expected bytes are rendered with the preview's own branch name and currency and the same
  // width constant; a different value in one of them could change the receipt and break the byte
  // comparison.
  QFuture<core_bridge::Reply<QByteArray>> rendered =
      api::render_receipt(core, *history.receipt(), preview.branch_name(), preview.currency(), checkout::kPrintWidthChars,
                          core_bridge::CoreEnums::PrinterBrand::Epson);
  ASSERT_TRUE(settle_history_until([&] { return rendered.isFinished(); }));
  ASSERT_TRUE(rendered.result().ok());
  EXPECT_EQ(QByteArray::fromStdString(sink.received()[0]), rendered.result().value());

  // In Arabic, the core's refusal of a refund reaches the sheet in the catalog's Arabic alone.
  ASSERT_TRUE(api::set_locale(core, QStringLiteral("ar")).ok());
  // The approval callback answers at once with nothing, so no manager's approval is given and the
  // form is not left waiting for one.
  RefundForm form(core, sale, history.refunds(), nullptr, [](ManagerAsk, ApprovalAnswer answer) { answer(std::nullopt); });
  form.setAmount(sale.total_minor / 2);
  form.setReason(QStringLiteral("customer"));
  if (form.method().isEmpty()) form.setMethod(*cash);
  bool done = false;
  QObject::connect(&form, &ActForm::done, [&] { done = true; });
  form.confirm();
  // A success also ends the wait, so a refund that goes through is reported by the next assertion
  // and not as a timeout. An error counts only once the form is no longer busy.
  ASSERT_TRUE(settle_history_until([&] { return done || (form.error() && !form.busy()); }));
  ASSERT_TRUE(form.error()) << "the refund went through";
  const QString shown = form.error()->resolve([&](const QString& key) { return api::tr(core, key).value(); });
  EXPECT_FALSE(shown.isEmpty());
  // One Latin letter fails the check: a text key left unresolved, such as history.no_match, or an
  // English message passed on from the core would both be caught.
  EXPECT_FALSE(shown.contains(QRegularExpression(QStringLiteral("[A-Za-z]")))) << shown.toStdString();
}
// A sale split in two legs, cash first and then card first, names both in the orders list and in
// the sale panel, in the order they were paid; its receipt names both with their amounts.
TEST(HistoryRealCore, ASplitSaleNamesEachLegWhereverItsPaymentIsShown) {
  RealCore real;
  ASSERT_TRUE(real.start().valid());
  ASSERT_TRUE(real.sign_in("teller", R"([{"resource":"tills","action":"create","granted":true},)"
                                     R"({"resource":"payments","action":"create","granted":true}])"))
      << real.last_error().toStdString();
  velto::testing::CatalogShape shape;
  shape.items = 2;
  shape.modifier_groups = 0;
  shape.combos = 0;
  shape.categories = 1;
  shape.addons = 0;
  shape.deals = 0;
  shape.discounts = 0;
  ASSERT_TRUE(real.serve_catalog(velto::testing::generate_catalog(shape))) << real.last_error().toStdString();
  const core_bridge::CoreHandle core = real.core();
  QString error;
  ASSERT_TRUE(await_reply(api::open_till(core, 0, std::nullopt), &error)) << error.toStdString();
  const auto items = await_reply(api::list_menu_items(core), &error);
  ASSERT_TRUE(items && !items->isEmpty()) << error.toStdString();
  const auto methods = await_reply(api::available_payment_methods(core), &error);
  ASSERT_TRUE(methods) << error.toStdString();
  std::optional<core_bridge::PaymentMethodView> cash, card;
  for (const auto& m : *methods) {
    if (m.is_cash && !cash) cash = m;
    if (!m.is_cash && !card) card = m;
  }
  ASSERT_TRUE(cash && card);

  HistoryNotifier history(core);
  const auto till = api::own_open_till(core).value();
  ASSERT_TRUE(till);
  history.set_own_till_id(till->id);
  // The same notifier and till serve both passes and the bill after them, so the rows add up: 1
  // after the first sale, 2 after the second, 3 with the bill.
  for (const bool cash_first : {true, false}) {
    SCOPED_TRACE(cash_first ? "cash first" : "card first");
    const auto& item = (*items)[0];
    ASSERT_TRUE(await_reply(api::cart_add(core, std::nullopt, item.id, item.name, item.base_price_minor), &error))
        << error.toStdString();
    const qint64 total = item.base_price_minor;
    // With a total of 1 the halves would be 0 and 1; above 1 both legs carry money.
    ASSERT_GT(total, 1);
    core_bridge::CheckoutInput input;
    // Card is named as the method in both passes, so a label built from it and not from the legs
    // would fail when cash comes first.
    input.payment_method_id = card->id;
    // The second leg takes the remainder, so the two add up to the total even when it is odd: 2501
    // splits into 1250 and 1251.
    const std::pair<QString, qint64> cash_leg{cash->id, total / 2}, card_leg{card->id, total - total / 2};
    input.splits = cash_first ? decltype(input.splits){cash_leg, card_leg} : decltype(input.splits){card_leg, cash_leg};
    const auto receipt = await_reply(api::checkout(core, std::nullopt, input), &error);
    ASSERT_TRUE(receipt) << error.toStdString();
    const QString legs = cash_first ? cash->label + QStringLiteral(" + ") + card->label
                                    : card->label + QStringLiteral(" + ") + cash->label;
    EXPECT_EQ(receipt->payment_label, legs);
    ASSERT_EQ(receipt->payments.size(), 2);
    EXPECT_EQ(receipt->payments[cash_first ? 0 : 1].label, cash->label);

    history.load();
    ASSERT_TRUE(settle_history_until([&] {
      return !history.loading() && history.rows()->rowCount() == (cash_first ? 1 : 2);
    }));
    const SalesModel* rows = history.rows();
    const int role = rows->roleNames().key("paymentLabel", -1);
    ASSERT_NE(role, -1);
    int row = -1;
    // The row is found by the sale's local id, not by its position, so the order of the list does
    // not matter.
    for (int i = 0; i < rows->rowCount(); ++i)
      if (rows->rows()[i].sale.id == receipt->local_order_id) row = i;
    ASSERT_GE(row, 0);
    EXPECT_EQ(rows->data(rows->index(row), role).toString(), legs);
    SalePanel panel;
    panel.set_history(&history);
    history.select(receipt->local_order_id);
    ASSERT_TRUE(settle_history_until([&] { return !history.detail_loading(); }));
    EXPECT_TRUE(panel.meta().contains(legs)) << panel.meta().toStdString();
  }

  // A table's bill settled in the same two legs, cash first: its row names both as well.
  QStringList before;
  // The bill's row is later told from the two sales by its id being absent here, since the reply
  // to the settlement is not kept.
  for (const auto& r : history.rows()->rows()) before.append(r.sale.id);
  const auto& item = (*items)[0];
  ASSERT_TRUE(await_reply(api::cart_add(core, std::nullopt, item.id, item.name, item.base_price_minor), &error))
      << error.toStdString();
  // The service is away from here on: the bill's commands wait in the outbox (a replay the fake
  // service refused would drop the bill before it is read).
  velto::testing::Reply away;
  away.status = 503;
  real.cloud().set_reply("POST", "/sync/replay", away);
  ASSERT_TRUE(await_reply(api::fire_ticket(core, std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt,
                                           std::nullopt),
                          &error))
      << error.toStdString();
  const auto bills = await_reply(api::list_open_tickets(core), &error);
  ASSERT_TRUE(bills && bills->size() == 1) << error.toStdString();
  const qint64 total = item.base_price_minor;
  QList<core_bridge::CheckoutSplit> legs{{cash->id, total / 2}, {card->id, total - total / 2}};
  ASSERT_TRUE(await_reply(api::settle_ticket(core, (*bills)[0].id, till->id, card->id, std::nullopt, std::nullopt,
                                             std::nullopt, std::nullopt, std::nullopt, std::nullopt, std::nullopt, {}, legs,
                                             false, std::nullopt, std::nullopt),
                          &error))
      << error.toStdString();
  history.load();
  // The replay now answers 503, so this third row has to come from what the till holds itself,
  // while the bill's commands are still queued.
  ASSERT_TRUE(settle_history_until([&] { return !history.loading() && history.rows()->rowCount() == 3; }));
  const SalesModel* rows = history.rows();
  const int role = rows->roleNames().key("paymentLabel", -1);
  int settled = -1;
  for (int i = 0; i < rows->rowCount(); ++i)
    if (!before.contains(rows->rows()[i].sale.id)) settled = i;
  ASSERT_GE(settled, 0);
  EXPECT_EQ(rows->data(rows->index(settled), role).toString(), cash->label + QStringLiteral(" + ") + card->label);
}
#else
// These two keep the names of the tests above, so a build without the core library reports them as
// skipped instead of not listing them.
TEST(HistoryRealCore, ASplitSaleNamesEachLegWhereverItsPaymentIsShown) { GTEST_SKIP() << "the core library is not built here"; }
TEST(HistoryRealCore, ASettledCashSaleListsReprintsAndARefusedRefundReadsInArabic) { GTEST_SKIP() << "the core library is not built here"; }
#endif

}  // namespace
}  // namespace velto::ui::history
