// The orders tab of a teller's till of eight sales as staff search it, key by key (the driver of
// ui/tests/system/terminal_driver.h over the stand-in in this process, the real UI program over the real
// libvelto_core.so, offscreen), while the sales are acknowledged under it: after every key the list
// draws exactly the model's rows, each with its own number and total, nothing of a row it no longer
// holds, and a tap on each drawn row opens that sale's panel.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QTest>

#include <memory>
#include <string>

#include "devcloud/dev_cloud.h"
#include "testing/printed_warnings.h"
#include "testing/temp_dir.h"
#include "ui/tests/system/terminal_day.h"
#include "ui/tests/system/terminal_driver.h"

namespace velto::devcloud {
namespace {

using namespace day;

QString plain(QString text) {
  for (const QChar mark : {QChar(0x2066), QChar(0x2067), QChar(0x2068), QChar(0x2069), QChar(0x200F)}) text.remove(mark);
  return text;
}

// What is wrong with the orders list now, one line a fault; each drawn row is tapped and its
// panel's title read.
QStringList faults_of(Terminal& t) {
  QStringList faults;
  QQuickItem* table = t.find(QStringLiteral("orders-list"));
  if (table == nullptr) return {QStringLiteral("no orders list")};
  auto* model = table->property("model").value<QAbstractItemModel*>();
  auto* list = table->property("list").value<QQuickItem*>();
  const QHash<int, QByteArray> roles = model->roleNames();
  const auto role = [&](int row, const QByteArray& name) { return model->data(model->index(row, 0), roles.key(name)); };
  const auto at = [&](int i) {
    QQuickItem* item = nullptr;
    QMetaObject::invokeMethod(list, "itemAtIndex", Q_RETURN_ARG(QQuickItem*, item), Q_ARG(int, i));
    return item;
  };
  const QRectF shown = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
  for (QQuickItem* d : list->property("contentItem").value<QQuickItem*>()->childItems()) {
    if (!d->property("pooled").isValid() || !d->isVisible()) continue;
    if (!d->mapRectToScene(QRectF(0, 0, d->width(), d->height())).intersects(shown)) continue;
    const int i = d->property("index").toInt();
    if (i < 0 || i >= model->rowCount() || at(i) != d) {
      faults << QStringLiteral("a delegate of no row stands drawn (%1 at %2)").arg(d->property("key").toString()).arg(i);
      continue;
    }
    QQuickItem* number = find_in(d, QStringLiteral("cell-number"));
    QQuickItem* total = find_in(d, QStringLiteral("cell-totalText"));
    if (d->property("key").toString() != role(i, "saleId").toString() || !number ||
        plain(number->property("text").toString()) != plain(role(i, "number").toString()) || !total ||
        plain(total->property("text").toString()) != plain(role(i, "totalText").toString()))
      faults << QStringLiteral("row %1 (%2) drawn as %3").arg(i).arg(role(i, "number").toString(),
                                                                    number ? number->property("text").toString() : QString());
  }
  for (int i = 0; i < model->rowCount(); ++i) {
    QQuickItem* d = at(i);
    if (d == nullptr || !shown.adjusted(0, 8, 0, -8).contains(d->mapToScene(QPointF(d->width() / 2, d->height() / 2)))) continue;
    const QString name = d->objectName();
    const QString want = plain(role(i, "number").toString());
    if (!t.tap(name)) {
      faults << QStringLiteral("row %1 (%2) could not be tapped").arg(i).arg(want);
      continue;
    }
    const bool opened = t.wait_until(QStringLiteral("orders-sale"), [&](QQuickItem* panel) {
      const QVariant title = panel->property("panel").value<QObject*>() ? panel->property("panel").value<QObject*>()->property("title")
                                                                        : QVariant();
      return plain(title.toString()).contains(want);
    });
    if (!opened) faults << QStringLiteral("a tap on row %1 (%2) opened another sale").arg(i).arg(want);
  }
  return faults;
}

TEST(TerminalOrders, ASearchTypedKeyByKeyDrawsOnlyTheSalesItFindsAndATapOpensTheOneDrawn) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  testing::TempDir dir;
  const QString home = QString::fromStdString(dir.path().string());
  QDir().mkpath(home + QStringLiteral("/data"));
  auto started = DevCloud::start({.seed_dir = VELTO_DEVCLOUD_SEED, .state_file = dir.file("devcloud.db")});
  ASSERT_TRUE(started.has_value()) << started.error().display();
  std::unique_ptr<DevCloud> cloud = std::move(*started);
  Terminal t(home, cloud->base_url(), kEnglishLight.preferences);
  ASSERT_TRUE(t.enrol_and_enter(QStringLiteral("1234")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-till")));
  ASSERT_TRUE(open_tab(t, QStringLiteral("sell")));
  ASSERT_TRUE(t.wait(kEspresso));
  // Eight card sales of 1 to 8 espressos (45.00 to 360.00), each sent at once.
  for (int n = 1; n <= 8; ++n) {
    SCOPED_TRACE(n);
    for (int count = 1; count <= n; ++count) ASSERT_TRUE(add_to_cart(t, kEspresso, count));
    ASSERT_TRUE(t.tap(QStringLiteral("cart-cta")));
    ASSERT_TRUE(t.wait(QStringLiteral("charge-sheet")));
    ASSERT_TRUE(t.tap(kCard));
    ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
    ASSERT_TRUE(t.wait(QStringLiteral("done-card")));
    ASSERT_TRUE(t.tap(QStringLiteral("done-new-sale")));
    ASSERT_TRUE(t.gone(QStringLiteral("done-card")));
  }
  ASSERT_TRUE(open_tab(t, QStringLiteral("orders")));
  ASSERT_TRUE(t.wait_until(QStringLiteral("orders-list"), [](QQuickItem* table) {
    auto* model = table->property("model").value<QAbstractItemModel*>();
    return model != nullptr && model->rowCount() == 8;
  }));
  EXPECT_EQ(faults_of(t).join(u'\n').toStdString(), "") << "all eight";

  // "180" typed key by key: "1" (the sales whose number or total holds a 1: 135.00, 180.00 among
  // them), "18", "180" (the four espressos' 180.00 alone); then cleared key by key.
  ASSERT_TRUE(t.tap(QStringLiteral("orders-search")));
  ASSERT_TRUE(wait_for([&] { return t.view().activeFocusItem() != nullptr; }));
  for (const QString& key : {QStringLiteral("1"), QStringLiteral("8"), QStringLiteral("0")}) {
    SCOPED_TRACE(key.toStdString());
    t.type(key);
    QTest::qWait(50);
    EXPECT_EQ(faults_of(t).join(u'\n').toStdString(), "");
    ASSERT_TRUE(t.tap(QStringLiteral("orders-search")));
  }
  auto* model = t.find(QStringLiteral("orders-list"))->property("model").value<QAbstractItemModel*>();
  EXPECT_EQ(model->rowCount(), 1) << "180.00 alone";
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    QTest::keyClick(&t.view(), Qt::Key_Backspace);
    QTest::qWait(50);
    EXPECT_EQ(faults_of(t).join(u'\n').toStdString(), "");
    ASSERT_TRUE(t.tap(QStringLiteral("orders-search")));
  }
  EXPECT_EQ(model->rowCount(), 8) << "the search cleared";
  const QStringList printed = warnings.all();
  EXPECT_TRUE(printed.isEmpty()) << "the screens printed:\n" << printed.join(u'\n').toStdString();
}

}  // namespace
}  // namespace velto::devcloud
