// One sale, one number, on one terminal as staff work it (the driver of ui/tests/system/terminal_driver.h
// over the stand-in in this process, the real UI program over the real libvelto_core.so,
// offscreen): T1's bill, charged from the queue, goes by its bill's reference "#T1-0001" on the done
// card, in the orders list, in its panel and in T1's history; the seed's ready online order D-1003,
// charged from the queue, goes by "#D-1003" on its done card and in the orders list. Neither is
// shown by the service's number of its sale.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include <functional>
#include <memory>
#include <string>

#include "devcloud/dev_cloud.h"
#include "testing/printed_warnings.h"
#include "ui/tests/system/terminal_day.h"
#include "ui/tests/system/terminal_driver.h"

namespace velto::devcloud {
namespace {

using namespace day;

// The seed's ready online order (Nour Adel's, "D-1003").
const QString kReadyOrder = QStringLiteral("9d1c4a2e-5b6f-4c1d-8e2a-000000000003");

// The texts shown under the shown item `name`, joined by " | ", the direction marks taken out.
QString texts_under(QQuickItem* at) {
  QStringList texts;
  std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
    if (!shown(item)) return;
    if (item->inherits("QQuickText")) texts << item->property("text").toString();
    for (QQuickItem* child : item->childItems()) walk(child);
  };
  if (at != nullptr) walk(at);
  QString joined = texts.join(QStringLiteral(" | "));
  for (const QChar mark : {QChar(0x2066), QChar(0x2067), QChar(0x2068), QChar(0x2069)}) joined.remove(mark);
  return joined;
}

QString texts_under(Terminal& t, const QString& name) { return texts_under(t.find(name)); }

// The orders tab's row of the only sale that holds `number`, once the service's version of the
// sale is listed (the queued one carries no number of the service's): its object name.
QString row_showing(Terminal& t, const QString& number) {
  QString row;
  (void)wait_for([&] {
    row.clear();
    std::function<void(QQuickItem*)> walk = [&](QQuickItem* item) {
      if (!item->isVisible() || item->opacity() < 1.0) return;  // no row under it is shown
      // The row's own texts: looking its name up again would walk the whole screen for each row.
      if (item->objectName().startsWith(QStringLiteral("orders-row-")) && shown(item) && texts_under(item).contains(number))
        row = item->objectName();
      for (QQuickItem* child : item->childItems()) walk(child);
    };
    // Rows are on the orders screen: the rest of the window is not walked at every check.
    if (QQuickItem* screen = t.find(QStringLiteral("screen-orders"))) walk(screen);
    return !row.isEmpty();
  });
  return row;
}

// A table seated from the floor with a round of one espresso, its bill sent to the queue: the
// queue's charge button of that bill (empty when the queue shows none).
QString bill_in_queue(Terminal& t, const QString& table_id) {
  if (!open_tab(t, QStringLiteral("floor")) || !t.tap(QStringLiteral("table-") + table_id) ||
      !t.tap(QStringLiteral("floor-detail-seatAndOrder")) ||
      !t.wait_until(QStringLiteral("screen-sell"), [&](QQuickItem* s) { return s->property("tableId").toString() == table_id; }) ||
      !add_to_cart(t, kEspresso, 1) || !t.tap(QStringLiteral("cart-cta")) || !t.gone(QStringLiteral("screen-sell")) ||
      !open_tab(t, QStringLiteral("queue")) || !t.tap(QStringLiteral("queue-segment-bills")))
    return {};
  return t.wait_prefixed(QStringLiteral("queue-charge-"));
}

TEST(TerminalNumbers, ABillAndAnOnlineOrderGoByTheNumberTheirReceiptPrintsEverywhere) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  Branch branch;
  ASSERT_TRUE(branch.cloud);
  const QString& home = branch.home;
  Terminal t(home, branch.cloud->base_url(), kEnglishLight.preferences);
  Walk walk(t, kEnglishLight, "numbers");
  ASSERT_TRUE(t.enrol_and_enter(QStringLiteral("1234")));
  ASSERT_TRUE(t.wait(QStringLiteral("role-shell")));

  // T1 seated with a round of one espresso; its bill charged by card from the queue.
  const QString charge_bill = bill_in_queue(t, kT1);
  ASSERT_FALSE(charge_bill.isEmpty()) << "T1's bill in the queue";
  ASSERT_TRUE(t.tap(charge_bill));
  ASSERT_TRUE(t.wait(QStringLiteral("charge-sheet")));
  ASSERT_TRUE(t.tap(kCard));
  ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
  ASSERT_TRUE(t.wait(QStringLiteral("done-card")));
  const QString bill = QStringLiteral("#T1-0001");
  EXPECT_TRUE(t.wait_until(QStringLiteral("done-card"), [&](QQuickItem*) {
    return texts_under(t, QStringLiteral("done-headline")).contains(bill);
  })) << texts_under(t, QStringLiteral("done-card")).toStdString();
  walk.shot("bill-done");
  ASSERT_TRUE(t.tap(QStringLiteral("done-clear")));
  ASSERT_TRUE(t.gone(QStringLiteral("done-card")));

  // The orders list and the sale's panel: the bill's number, once the service's sale is back.
  ASSERT_TRUE(open_tab(t, QStringLiteral("orders")));
  const QString bill_row = row_showing(t, bill);
  ASSERT_FALSE(bill_row.isEmpty()) << "no row shows " << bill.toStdString() << ": "
                                   << texts_under(t, QStringLiteral("screen-orders")).toStdString();
  EXPECT_TRUE(wait_for([&] {
    return query(store_file(home), "SELECT okey FROM ledger_orders WHERE srv_seq = 0").empty() &&
           texts_under(t, bill_row).contains(bill);
  })) << "the service's sale: " << texts_under(t, bill_row).toStdString();
  ASSERT_TRUE(t.tap(bill_row));
  EXPECT_TRUE(t.wait_until(QStringLiteral("sale-header"), [&](QQuickItem*) {
    return texts_under(t, QStringLiteral("sale-header")).contains(bill);
  })) << texts_under(t, QStringLiteral("sale-header")).toStdString();
  walk.shot("bill-orders");

  // T1's history: the settled sitting by the same number.
  ASSERT_TRUE(open_tab(t, QStringLiteral("floor")));
  ASSERT_TRUE(t.tap(QStringLiteral("table-") + kT1));
  ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-history")));
  EXPECT_TRUE(t.wait_until(QStringLiteral("history-sitting-0"), [&](QQuickItem*) {
    return texts_under(t, QStringLiteral("history-sitting-0")).contains(bill);
  })) << texts_under(t, QStringLiteral("table-history-sheet")).toStdString();
  walk.shot("bill-history");
  ASSERT_TRUE(t.tap(QStringLiteral("history-close")));
  ASSERT_TRUE(t.gone(QStringLiteral("table-history-sheet")));

  // The ready online order charged from the queue: "#D-1003" on its card and in the list.
  ASSERT_TRUE(open_tab(t, QStringLiteral("queue")));
  ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-online")));
  ASSERT_TRUE(t.tap(QStringLiteral("queue-primary-") + kReadyOrder));
  ASSERT_TRUE(t.wait(QStringLiteral("charge-sheet")));
  ASSERT_TRUE(t.tap(kCard));
  ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
  ASSERT_TRUE(t.wait(QStringLiteral("done-card")));
  const QString online = QStringLiteral("#D-1003");
  EXPECT_TRUE(t.wait_until(QStringLiteral("done-card"), [&](QQuickItem*) {
    return texts_under(t, QStringLiteral("done-headline")).contains(online);
  })) << texts_under(t, QStringLiteral("done-card")).toStdString();
  ASSERT_TRUE(t.tap(QStringLiteral("done-new-sale")));
  ASSERT_TRUE(t.gone(QStringLiteral("done-card")));
  ASSERT_TRUE(open_tab(t, QStringLiteral("orders")));
  const QString online_row = row_showing(t, online);
  EXPECT_FALSE(online_row.isEmpty()) << "no row shows " << online.toStdString() << ": "
                                     << texts_under(t, QStringLiteral("screen-orders")).toStdString();
  walk.shot("online-orders");
  EXPECT_EQ(branch.log->unserved(), std::vector<std::string>{});
}

// A counter sale in cash goes by its terminal's number, "#<device code>-1", on the done card from
// the start (queued too), in the orders list and in its panel; its receipt is the one its reprint
// prints. A bill paid in cash gives its change: T2's espresso, 50.40 with the service charge, paid
// with 100.00, shows 49.60 on the card, and the service's sale keeps it.
TEST(TerminalNumbers, ACounterSaleGoesByOneNumberAndABillPaidInCashGivesItsChange) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  Day d(kEnglishLight, "numbers-cash", Pictures::none);
  ASSERT_NE(d.terminal, nullptr);
  Terminal& t = d.t();
  work(d, {&enrol_teller, &set_printer_from_settings});
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  const std::string store = store_file(d.home);
  const auto code = query(store, "SELECT v FROM kv WHERE k = 'device_code'");
  ASSERT_EQ(code.size(), 1u);
  const QString number = QStringLiteral("#") + QString::fromStdString(code[0][0]) + QStringLiteral("-1");

  const auto pay_cash = [&] {
    ASSERT_TRUE(t.wait(QStringLiteral("charge-sheet")));
    ASSERT_TRUE(t.tap(kCash));
    ASSERT_TRUE(t.fill(QStringLiteral("charge-tendered"), QStringLiteral("100")));
    ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
    ASSERT_TRUE(t.wait(QStringLiteral("done-card")));
  };
  ASSERT_TRUE(open_tab(t, QStringLiteral("sell")));
  ASSERT_TRUE(t.tap(QStringLiteral("category-adac7ea8-3863-5e0d-abe9-3b8e9250a46b")));
  ASSERT_TRUE(add_to_cart(t, kEspresso, 1));
  ASSERT_TRUE(t.tap(QStringLiteral("cart-cta")));
  pay_cash();
  EXPECT_TRUE(texts_under(t, QStringLiteral("done-headline")).contains(number))
      << texts_under(t, QStringLiteral("done-card")).toStdString();
  EXPECT_TRUE(texts_under(t, QStringLiteral("done-detail")).contains(QStringLiteral("55.00")))
      << texts_under(t, QStringLiteral("done-card")).toStdString();
  EXPECT_TRUE(t.wait_until(QStringLiteral("done-card"), [](QQuickItem* c) { return !queued(c); }));
  EXPECT_TRUE(texts_under(t, QStringLiteral("done-headline")).contains(number))
      << "once the service has it: " << texts_under(t, QStringLiteral("done-headline")).toStdString();
  EXPECT_FALSE(texts_under(t, QStringLiteral("done-headline")).contains(QStringLiteral("ZAM-")));
  ASSERT_TRUE(sink_closed(d.printer, 3)) << "the test print, the sale's receipt and the drawer's kick";
  ASSERT_TRUE(t.tap(QStringLiteral("done-new-sale")));
  ASSERT_TRUE(t.gone(QStringLiteral("done-card")));

  ASSERT_TRUE(open_tab(t, QStringLiteral("orders")));
  const QString row = row_showing(t, number);
  ASSERT_FALSE(row.isEmpty()) << texts_under(t, QStringLiteral("screen-orders")).toStdString();
  ASSERT_TRUE(t.tap(row));
  EXPECT_TRUE(t.wait_until(QStringLiteral("sale-header"), [&](QQuickItem*) {
    return texts_under(t, QStringLiteral("sale-header")).contains(number);
  })) << texts_under(t, QStringLiteral("sale-header")).toStdString();
  ASSERT_TRUE(t.tap(QStringLiteral("sale-reprint")));
  ASSERT_TRUE(sink_closed(d.printer, 4)) << "the reprint";
  // The receipts, the drawer's kick ("ESC p") left out: the sale's, then its reprint's.
  std::vector<std::string> receipts;
  for (const std::string& job : d.printer.received()) {
    if (!job.starts_with("\x1Bp")) receipts.push_back(job);
  }
  ASSERT_EQ(receipts.size(), 3u);
  EXPECT_TRUE(receipts[1] == receipts[2]) << "the receipt printed at the sale is its reprint";

  // T2's bill, paid in cash from the queue.
  const QString t2 = QStringLiteral("0452fc1e-c55c-542d-b693-122c0cdfc4b8");
  const QString charge_bill = bill_in_queue(t, t2);
  ASSERT_FALSE(charge_bill.isEmpty()) << "T2's bill in the queue";
  ASSERT_TRUE(t.tap(charge_bill));
  pay_cash();
  EXPECT_TRUE(t.wait_until(QStringLiteral("done-card"), [](QQuickItem* c) { return !queued(c); }));
  EXPECT_TRUE(texts_under(t, QStringLiteral("done-detail")).contains(QStringLiteral("49.60")))
      << texts_under(t, QStringLiteral("done-card")).toStdString();
  EXPECT_TRUE(wait_for([&] {
    return query(store, "SELECT json_extract(raw, '$.change_given') FROM ledger_orders WHERE json_extract(raw, "
                        "'$.order_type') = 'dine_in'") == std::vector<std::vector<std::string>>{{"4960"}};
  })) << "the service's sale of the bill keeps its change";
  EXPECT_EQ(d.log->unserved(), std::vector<std::string>{});
}

}  // namespace
}  // namespace velto::devcloud
