// The screens' lists through the program's own shell, as their rows change in place while they
// show: after each step of a sequence (a search narrowing and widening, a live change inserting a
// row ahead, removing, moving or changing one, a selection), every row the list draws stands for the
// model's row at its place (its key and its main text), no delegate of another row or of none is
// drawn or takes a tap, every row in view is drawn, and a tap on each drawn row opens that row.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QQuickItem>
#include <QStringList>
#include <QTest>

#include <functional>
#include <vector>

#include "core_bridge/gen/api_functions.h"
#include "core_bridge/gen/records.h"
#include "design_system/toasts.h"
#include "shell/shell_test_support.h"

namespace velto::ui::shell {
namespace list_rows_test {

namespace cb = core_bridge;
namespace fn = core_bridge::fn;

// A model role's value by the role's name.
QVariant role_of(const QAbstractItemModel* model, int row, const QByteArray& name) {
  const QHash<int, QByteArray> roles = model->roleNames();
  for (auto it = roles.cbegin(); it != roles.cend(); ++it)
    if (it.value() == name) return model->data(model->index(row, 0), it.key());
  return {};
}

QQuickItem* named(QQuickItem* item, const QString& name) { return testing::find_item(item, name, testing::Shown::self); }

class ListRowsTest : public testing::ShellWindowTest {
 protected:
  void TearDown() override {
    for (int i = 0; i < 8 && AppToastNotifier::instance()->current(); ++i)
      AppToastNotifier::instance()->dismiss(AppToastNotifier::instance()->current()->id);
    ShellWindowTest::TearDown();
  }
  // A frame drawn: the lists laid out for what they hold now.
  void draw() {
    QCoreApplication::processEvents();
    window->grabWindow();
  }
  // What is wrong with the kit's table `table` now, one line a fault: its rows checked against its
  // model by `key_role` and the text of the cell `text_cell` against `text_role`; a tap on each
  // drawn row, once `clear` has cleared what the last tap opened, must make `opened()` its key.
  QStringList faults_of(QQuickItem* table, const QByteArray& key_role, const QString& text_cell, const QByteArray& text_role,
                        const std::function<void()>& clear, const std::function<QString()>& opened) {
    QStringList faults;
    auto* model = table->property("model").value<QAbstractItemModel*>();
    auto* list = table->property("list").value<QQuickItem*>();
    if (!model || !list) return {QStringLiteral("no table")};
    auto* content = list->property("contentItem").value<QQuickItem*>();
    const auto at = [&](int i) {
      QQuickItem* item = nullptr;
      QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
      return item;
    };
    const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
    // A text as a person reads it (a figure's isolates aside).
    const auto read = [](QString text) { return text.remove(QChar(0x2066)).remove(QChar(0x2067)).remove(QChar(0x2068)).remove(QChar(0x2069)); };
    for (QQuickItem* d : content->childItems()) {
      if (!d->property("pooled").isValid() || !d->isVisible()) continue;
      // Past the list's edges nothing is drawn or tapped.
      if (!d->mapRectToScene(QRectF(0, 0, d->width(), d->height())).intersects(shown)) continue;
      const int i = d->property("index").toInt();
      const QString key = d->property("key").toString();
      if (i < 0 || i >= model->rowCount() || at(i) != d) {
        faults << QStringLiteral("a delegate of no row stands drawn or tappable (%1 at %2, y %3)").arg(key).arg(i).arg(d->y());
        continue;
      }
      const QString want = role_of(model, i, key_role).toString();
      QQuickItem* cell = named(d, text_cell);
      const QString text = cell ? read(cell->property("text").toString()) : QString();
      if (key != want || text != read(role_of(model, i, text_role).toString()))
        faults << QStringLiteral("row %1 (%2) drawn as %3 \"%4\"").arg(i).arg(want, key, text);
    }
    const QRectF view = list->mapRectToScene(QRectF(0, 0, list->width(), list->height())).adjusted(0, 8, 0, -8);
    for (int i = 0; i < model->rowCount(); ++i) {
      const QString want = role_of(model, i, key_role).toString();
      clear();
      draw();
      QQuickItem* d = at(i);
      if (!d) continue;
      QQuickItem* cell = named(d, text_cell);
      const QPointF mid = cell ? cell->mapToScene(QPointF(cell->width() / 2, cell->height() / 2)) : QPointF(-1, -1);
      if (!view.contains(mid)) continue;
      if (!d->isVisible()) {
        faults << QStringLiteral("row %1 (%2) in view is not drawn").arg(i).arg(want);
        continue;
      }
      QTest::mouseClick(window, Qt::LeftButton, {}, mid.toPoint());
      draw();
      if (opened() != want) faults << QStringLiteral("a tap on row %1 (%2) opened \"%3\"").arg(i).arg(want, opened());
    }
    clear();
    return faults;
  }
};

cb::OrderSummaryView sale(int n, qint64 total, int minute) {
  cb::OrderSummaryView s;
  s.id = QStringLiteral("s%1").arg(n);
  s.display_number = QStringLiteral("A14-%1").arg(n);
  s.order_number = n;
  s.subtotal_minor = s.total_minor = total;
  s.status = QStringLiteral("completed");
  s.created_at = QStringLiteral("2026-03-01T09:%1:00Z").arg(minute, 2, 10, QLatin1Char('0'));
  s.order_type = QStringLiteral("takeaway");
  s.payment_method = QStringLiteral("cash");
  s.teller_name = QStringLiteral("Mona");
  return s;
}

// The till's twelve sales, newest first in the list: #A14-1 of 145.00 (Hana's, her phone
// 01001234567) the oldest.
QList<cb::OrderSummaryView> twelve_sales() {
  const qint64 totals[] = {14500, 9000, 4500, 12000, 6000, 3300, 8800, 7000, 5000, 2500, 11000, 13950};
  QList<cb::OrderSummaryView> sales;
  for (int n = 1; n <= 12; ++n) sales.append(sale(n, totals[n - 1], n));
  sales[0].customer_name = QStringLiteral("Hana");
  return sales;
}

// The orders of this till searched and refilled by live ticks while a person taps the rows: each
// tap opens the sale drawn where it lands.
TEST_F(ListRowsTest, OrdersRowsStayTrueThroughSearchesAndLiveChanges) {
  testing::script_a_tellers_sale(fake);
  fake.answer(fn::sale_tax_inclusive, true);
  fake.answer(fn::order_detail, cb::OrderDetailView{});
  fake.answer(fn::order_receipt_view, cb::ReceiptView{});
  fake.answer(fn::list_order_refunds, cb::OrderRefundsView{});
  QList<cb::OrderSummaryView> sales = twelve_sales();
  // Hana's phone as the core keys it; the others have none.
  QList<QString> phones;
  const auto answer_phones = [&] {
    // One key per sale asked, in the order asked: the fake answers every call alike, so the sales
    // read are asked by ids in the list's order.
    phones.clear();
    for (const cb::OrderSummaryView& s : sales) phones.append(s.id == QStringLiteral("s1") ? QStringLiteral("201001234567") : QString());
  };
  fake.answer(fn::list_till_order_rows, ::velto::ui::testing::order_rows(sales));
  answer_phones();
  fake.answer(fn::order_phone_keys, phones);
  QQuickItem* screen = open_tab("orders", "screen-orders");
  ASSERT_TRUE(screen);
  QQuickItem* table = wait_for(QStringLiteral("orders-list"));
  ASSERT_TRUE(table);
  auto* history = screen->property("history").value<QObject*>();
  ASSERT_TRUE(history);
  auto* model = table->property("model").value<QAbstractItemModel*>();
  ASSERT_TRUE(until([&] { return model->rowCount() == 12; }));

  const auto typed = [&](const char* text) {
    return [=] { QMetaObject::invokeMethod(history, "setSearch", Q_ARG(QString, QString::fromUtf8(text))); };
  };
  // The till's sales at the core changed, and a sale's tick heard: the list is read again.
  const auto live = [&](const std::function<void()>& change) {
    return [&, change] {
      change();
      fake.answer(fn::list_till_order_rows, ::velto::ui::testing::order_rows(sales));
      const int read = fake.calls_of(fn::list_till_order_rows);
      scope->container()->state()->ticks()->drawer()->bump();
      EXPECT_TRUE(until([&] { return fake.calls_of(fn::list_till_order_rows) > read && !history->property("loading").toBool(); }));
    };
  };
  const struct Step {
    const char* what;
    std::function<void()> act;
    int rows;
  } steps[] = {
      {"all twelve", [] {}, 12},
      {"a sale opened", [&] { QMetaObject::invokeMethod(history, "select", Q_ARG(QString, QStringLiteral("s5"))); }, 12},
      {"\"1\" typed", typed("1"), 12},
      {"\"14\"", typed("14"), 12},
      {"\"145\": Hana's sale alone", typed("145"), 1},
      {"a sale made meanwhile, not found", live([&] { sales.append(sale(13, 4000, 20)); }), 1},
      {"one found made meanwhile", live([&] { sales.append(sale(14, 14550, 21)); }), 2},
      {"the search cleared", typed(""), 14},
      {"her phone typed", typed("01001234567"), 1},
      {"a sale acknowledged in place meanwhile", live([&] { sales[4].unsynced = true; }), 1},
      {"cleared again", typed(""), 14},
      {"a sale gone from the till", live([&] { sales.removeAt(6); }), 13},
      {"\"9\" typed", typed("9"), 2},
      {"widened to all", typed(""), 13},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_TRUE(until([&] { return model->rowCount() == step.rows; })) << model->rowCount();
    draw();
    const QStringList faults = faults_of(
        table, "saleId", QStringLiteral("cell-number"), "number", [&] { QMetaObject::invokeMethod(history, "clearSelection"); },
        [&] { return history->property("selectedId").toString(); });
    EXPECT_EQ(faults.join(u'\n').toStdString(), "");
  }
}

cb::DeliveryOrderView online(const char* id, const char* status, const char* customer, int minute) {
  cb::DeliveryOrderView o;
  o.id = QString::fromLatin1(id);
  o.status = QString::fromLatin1(status);
  o.customer_name = QString::fromLatin1(customer);
  o.created_at = QStringLiteral("2026-03-01T09:%1:00Z").arg(minute, 2, 10, QLatin1Char('0'));
  o.channel = QStringLiteral("outside");
  o.total_minor = o.subtotal_minor = 9000;
  o.payment_label = QStringLiteral("Cash");
  return o;
}

// The online orders beside their pane while orders arrive, are accepted and declined: every order
// shows in its place, and a tap on each drawn row shows it in the pane.
TEST_F(ListRowsTest, OnlineOrdersRowsStayTrueAsOrdersArriveAndMove) {
  testing::script_a_tellers_sale(fake);
  fake.answer(fn::delivery_settings, cb::DeliverySettingsView{});
  fake.answer(fn::format_time, QStringLiteral("09:30 AM"));
  QList<cb::DeliveryOrderView> orders = {online("d-1001", "preparing", "Salma", 1), online("d-1002", "received", "Omar", 2),
                                         online("d-1003", "received", "Hana", 3), online("d-1004", "confirmed", "Nour", 4)};
  fake.answer(fn::list_delivery_orders, orders);
  ASSERT_TRUE(open_tab("queue", "screen-queue"));
  tap(QStringLiteral("queue-segment-online"));
  QQuickItem* table = wait_for(QStringLiteral("queue-online-table"));
  ASSERT_TRUE(table);
  auto* model = table->property("model").value<QAbstractItemModel*>();
  ASSERT_TRUE(model);
  ASSERT_TRUE(until([&] { return model->rowCount() == 4; }));
  // The order the pane shows ("" none).
  const auto in_pane = [&] {
    QQuickItem* pane = shown(QStringLiteral("queue-online-pane"));
    if (!pane) return QString();
    for (QQuickItem* card : pane->childItems())
      if (card->isVisible() && card->objectName().startsWith(QStringLiteral("pane-"))) return card->objectName().mid(5);
    return QString();
  };
  // The orders at the service changed and the delivery tick heard.
  const auto live = [&](const std::function<void()>& change) {
    return [&, change] {
      change();
      fake.answer(fn::list_delivery_orders, orders);
      const int read = fake.calls_of(fn::list_delivery_orders);
      scope->container()->state()->ticks()->delivery()->bump();
      EXPECT_TRUE(until([&] { return fake.calls_of(fn::list_delivery_orders) > read; }));
    };
  };
  const auto status_of = [&](const char* id, const char* status) {
    return [&orders, id, status] {
      for (cb::DeliveryOrderView& o : orders)
        if (o.id == QLatin1String(id)) o.status = QString::fromLatin1(status);
    };
  };
  const struct Step {
    const char* what;
    std::function<void()> act;
    QStringList names;  // top to bottom: received first, each part oldest first
  } steps[] = {
      {"four orders", [] {}, {"Omar", "Hana", "Salma", "Nour"}},
      {"Omar's in the pane", [&] { QMetaObject::invokeMethod(model, "select", Q_ARG(QString, QStringLiteral("d-1002"))); },
       {"Omar", "Hana", "Salma", "Nour"}},
      {"a new order posted", live([&] { orders.append(online("d-1005", "received", "Youssef", 0)); }),
       {"Youssef", "Omar", "Hana", "Salma", "Nour"}},
      {"Hana's accepted", live(status_of("d-1003", "confirmed")), {"Youssef", "Omar", "Salma", "Hana", "Nour"}},
      {"Youssef's declined", live([&] { orders.removeIf([](const cb::DeliveryOrderView& o) { return o.id == QStringLiteral("d-1005"); }); }),
       {"Omar", "Salma", "Hana", "Nour"}},
      {"two more arrive", live([&] { orders << online("d-1006", "received", "Karim", 5) << online("d-1007", "received", "Laila", 6); }),
       {"Omar", "Karim", "Laila", "Salma", "Hana", "Nour"}},
      {"Salma's charged and gone", live([&] { orders.removeFirst(); }), {"Omar", "Karim", "Laila", "Hana", "Nour"}},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    EXPECT_TRUE(until([&] { return model->rowCount() == step.names.size(); })) << model->rowCount();
    draw();
    QStringList listed;
    for (int i = 0; i < model->rowCount(); ++i) listed << role_of(model, i, "customerName").toString();
    EXPECT_EQ(listed, step.names);
    const QStringList faults = faults_of(
        table, "orderId", QStringLiteral("cell-customerName"), "customerName",
        [&] { QMetaObject::invokeMethod(model, "select", Q_ARG(QString, QString())); }, in_pane);
    EXPECT_EQ(faults.join(u'\n').toStdString(), "");
  }
}

}  // namespace list_rows_test
}  // namespace velto::ui::shell
