// A branch's day on one terminal, as its staff work it (the steps in ui/tests/system/terminal_day.h, which
// the day's benchmark works too): the till's day and a table's evening, once in English light and
// once in Arabic dark, with a picture of every step; VELTO_WALKTHROUGH_DIR=<dir> writes them there,
// downscaled (the README's walkthrough images). And a sale made while the service is down.
#include <gtest/gtest.h>

#include <QAbstractItemModel>
#include <QDir>
#include <QRegularExpression>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "devcloud/dev_cloud.h"
#include "testing/printed_warnings.h"
#include "testing/temp_dir.h"
#include "ui/tests/system/terminal_day.h"
#include "ui/tests/system/terminal_driver.h"

namespace velto::devcloud {
namespace {

using namespace day;

class TerminalDay : public ::testing::TestWithParam<Look> {
 protected:
  void TearDown() override {
    const QStringList printed = warnings_.all();
    EXPECT_TRUE(printed.isEmpty()) << "the screens printed:\n" << printed.join(u'\n').toStdString();
  }
  // The screens' QML prints nothing while a day runs (a binding loop, a read of a null record).
  testing::PrintedWarnings warnings_{/*qml_only=*/true};
};

TEST_P(TerminalDay, SellsForCashAndCardClosesTheTillBalancedAndEverythingReachesThePrinterAndTheService) {
  sells_for_cash_and_card(GetParam());
}

TEST_P(TerminalDay, ATableIsSeatedServedInTwoRoundsAndItsBillChargedSplitBetweenCashAndCard) {
  table_in_two_rounds(GetParam());
}


// The service gone before a card sale: the sale is kept in the store and the sync section lists it
// waiting; once the service is back on its port, "Push now" delivers it, once.
TEST(TerminalDayOffline, ASaleMadeWhileTheServiceIsDownWaitsAndPushNowDeliversItOnceItIsBack) {
  testing::TempDir dir;
  const QString home = QString::fromStdString(dir.path().string());
  QDir().mkpath(home + QStringLiteral("/data"));
  auto log = std::make_shared<Log>();
  DevCloudOptions options{.seed_dir = VELTO_DEVCLOUD_SEED,
                          .state_file = dir.file("devcloud.db"),
                          .log = [log](const std::string& line) { log->add(line); }};
  // A port of its own, taken again as a fixed one: the stand-in's restart binds the port its first
  // run's connections leave lingering (a fixed port allows that; the system's choice does not).
  auto started = DevCloud::start(options);
  ASSERT_TRUE(started.has_value()) << started.error().display();
  options.port = (*started)->port();
  started->reset();
  started = DevCloud::start(options);
  ASSERT_TRUE(started.has_value()) << started.error().display();
  std::unique_ptr<DevCloud> cloud = std::move(*started);
  const Look look{"en-light-offline", "velto.motion=reduced\n"};
  Terminal t(home, cloud->base_url(), look.preferences);
  Walk walk(t, look);

  ASSERT_TRUE(t.enrol_and_enter(QStringLiteral("1234")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-till")));
  // Her till adopted and the menu read while the service still runs.
  ASSERT_TRUE(open_tab(t, QStringLiteral("sell")));
  ASSERT_TRUE(t.wait(kEspresso));

  // The service stops; one espresso by card.
  cloud.reset();
  ASSERT_TRUE(add_to_cart(t, kEspresso, 1));
  ASSERT_TRUE(t.tap(QStringLiteral("cart-cta")));
  ASSERT_TRUE(t.wait(QStringLiteral("charge-sheet")));
  ASSERT_TRUE(t.tap(kCard));
  ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
  ASSERT_TRUE(t.wait(QStringLiteral("done-card"))) << "the sale goes through without the service";
  // The core has not met the service's absence yet (its status still says online): the card reads
  // as a sale being sent until its grace for the service's answer ends.
  EXPECT_TRUE(t.wait_until(QStringLiteral("done-card"), [](QQuickItem* card) { return queued(card); }))
      << "with the service down the card comes to say the sale is queued";
  ASSERT_TRUE(t.tap(QStringLiteral("done-new-sale")));
  ASSERT_TRUE(t.gone(QStringLiteral("done-card")));

  const std::string store = store_file(home);
  ASSERT_FALSE(store.empty());
  const char* sale_sql = "SELECT total_amount, origin, acked FROM ledger_orders";
  EXPECT_EQ(query(store, sale_sql), (std::vector<std::vector<std::string>>{{std::to_string(kEspressoMinor), "local", "0"}}));
  ASSERT_TRUE(t.tap(QStringLiteral("rail-person")));
  ASSERT_TRUE(t.tap(QStringLiteral("person-settings")));
  ASSERT_TRUE(t.wait(QStringLiteral("settings-sync")));
  EXPECT_TRUE(t.wait_until(QStringLiteral("settings-sync"), [](QQuickItem* s) { return s->property("waitingCount") == QVariant(1); }))
      << "the sync section counts " << t.property_of(QStringLiteral("settings-sync"), "waitingCount").toString().toStdString();
  ASSERT_TRUE(t.wait(QStringLiteral("sync-waiting")));
  scroll_into_view(t.find(QStringLiteral("settings-sync")));
  walk.shot("sync-waiting");

  // The service back on its port, with its state (once the port is free again); "Push now".
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        started = DevCloud::start(options);
        return started.has_value();
      },
      kWaitMs));
  ASSERT_TRUE(started.has_value()) << started.error().display();
  cloud = std::move(*started);
  ASSERT_TRUE(t.tap(QStringLiteral("sync-push")));
  EXPECT_TRUE(t.wait_until(QStringLiteral("settings-sync"), [](QQuickItem* s) { return s->property("waitingCount") == QVariant(0); }))
      << "still waiting: " << t.property_of(QStringLiteral("settings-sync"), "waitingCount").toString().toStdString();
  EXPECT_TRUE(t.gone(QStringLiteral("sync-waiting")));
  walk.shot("sync-pushed");
  // Taken by the service and back through the pull as its version.
  const char* taken_sql = "SELECT origin, srv_seq > 0 FROM ledger_orders";
  EXPECT_TRUE(QTest::qWaitFor([&] { return query(store, taken_sql) == std::vector<std::vector<std::string>>{{"server", "1"}}; }, kWaitMs))
      << "the sale as stored: " << (query(store, taken_sql).empty() ? "-" : query(store, taken_sql)[0][0]);
  const auto key = query(store, "SELECT okey FROM ledger_orders");
  ASSERT_EQ(key.size(), 1u);
  const QRegularExpression replay(QStringLiteral("^POST /sync/replay 200 (\\S+)"));
  int times = 0;
  for (const std::string& line : log->all()) {
    const QRegularExpressionMatch m = replay.match(QString::fromStdString(line));
    if (m.hasMatch() && m.captured(1).toStdString() == key[0][0]) ++times;
  }
  EXPECT_EQ(times, 1) << "the sale's key in the service's log";
  EXPECT_EQ(log->unserved(), std::vector<std::string>{}) << "every request the terminal made served";
}

// A card sale voided from its panel in the orders tab, then "Sync now": the void reaches the
// service, comes back through the pull, and the sale is still listed voided, under its number.
TEST(TerminalDayVoid, ASaleVoidedFromTheOrdersTabIsStillVoidedAfterSyncNow) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  testing::TempDir dir;
  const QString home = QString::fromStdString(dir.path().string());
  QDir().mkpath(home + QStringLiteral("/data"));
  auto log = std::make_shared<Log>();
  auto started = DevCloud::start({.seed_dir = VELTO_DEVCLOUD_SEED,
                                  .state_file = dir.file("devcloud.db"),
                                  .log = [log](const std::string& line) { log->add(line); }});
  ASSERT_TRUE(started.has_value()) << started.error().display();
  std::unique_ptr<DevCloud> cloud = std::move(*started);
  Terminal t(home, cloud->base_url(), kEnglishLight.preferences);
  Walk walk(t, kEnglishLight, "void");

  ASSERT_TRUE(t.enrol_and_enter(QStringLiteral("1234")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-till")));
  ASSERT_TRUE(open_tab(t, QStringLiteral("sell")));
  ASSERT_TRUE(t.wait(kEspresso));
  ASSERT_TRUE(add_to_cart(t, kEspresso, 1));
  ASSERT_TRUE(t.tap(QStringLiteral("cart-cta")));
  ASSERT_TRUE(t.wait(QStringLiteral("charge-sheet")));
  ASSERT_TRUE(t.tap(kCard));
  ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
  ASSERT_TRUE(t.wait(QStringLiteral("done-card")));
  ASSERT_TRUE(t.wait_until(QStringLiteral("done-card"), [](QQuickItem* c) { return !queued(c); })) << "the sale reached the service";
  ASSERT_TRUE(t.tap(QStringLiteral("done-new-sale")));
  ASSERT_TRUE(t.gone(QStringLiteral("done-card")));

  // Her sale of a moment ago: the teller voids it alone from its panel.
  const std::string store = store_file(home);
  ASSERT_TRUE(QTest::qWaitFor([&] { return query(store, "SELECT okey FROM ledger_orders WHERE srv_seq = 0").empty(); }, kWaitMs))
      << "the sale's version from the service";
  ASSERT_TRUE(open_tab(t, QStringLiteral("orders")));
  const QString row = t.wait_prefixed(QStringLiteral("orders-row-"));
  ASSERT_FALSE(row.isEmpty());
  ASSERT_TRUE(t.tap(row));
  ASSERT_TRUE(t.wait(QStringLiteral("sale-void")));
  ASSERT_TRUE(t.tap(QStringLiteral("sale-void")));
  ASSERT_TRUE(t.wait(QStringLiteral("void-sheet")));
  ASSERT_TRUE(t.tap(QStringLiteral("void-reason-mistake")));
  ASSERT_TRUE(t.tap(QStringLiteral("void-confirm")));
  ASSERT_TRUE(t.gone(QStringLiteral("void-sheet")))
      << t.property_of(QStringLiteral("void-error"), "text").toString().toStdString() << "; the service's log:\n" << [&] {
           std::string lines;
           for (const std::string& line : log->all()) lines += line + "\n";
           return lines;
         }();
  auto* rows = qobject_cast<QAbstractItemModel*>(t.property_of(QStringLiteral("orders-list"), "model").value<QObject*>());
  ASSERT_NE(rows, nullptr);
  const int voided_role = rows->roleNames().key("voided", -1);
  ASSERT_NE(voided_role, -1);
  const auto listed_voided = [&] { return rows->rowCount() == 1 && rows->data(rows->index(0, 0), voided_role).toBool(); };
  EXPECT_TRUE(QTest::qWaitFor(listed_voided, kWaitMs)) << "the row voided at once";

  // "Sync now" in the settings' sync section; back in the orders tab the sale is still voided,
  // as the service has it.
  ASSERT_TRUE(t.tap(QStringLiteral("rail-person")));
  ASSERT_TRUE(t.tap(QStringLiteral("person-settings")));
  ASSERT_TRUE(t.wait(QStringLiteral("settings-sync")));
  scroll_into_view(t.find(QStringLiteral("sync-push")));
  ASSERT_TRUE(t.tap(QStringLiteral("sync-push")));
  EXPECT_TRUE(t.wait_until(QStringLiteral("settings-sync"), [](QQuickItem* s) { return s->property("waitingCount") == QVariant(0); }));
  const char* status_sql = "SELECT json_extract(raw, '$.status'), srv_seq > 1 FROM ledger_orders";
  EXPECT_TRUE(QTest::qWaitFor([&] { return query(store, status_sql) == std::vector<std::vector<std::string>>{{"voided", "1"}}; }, kWaitMs))
      << "the sale as stored: " << (query(store, status_sql).empty() ? "-" : query(store, status_sql)[0][0]);
  ASSERT_TRUE(open_tab(t, QStringLiteral("orders")));
  ASSERT_TRUE(t.wait(QStringLiteral("orders-list")));
  rows = qobject_cast<QAbstractItemModel*>(t.property_of(QStringLiteral("orders-list"), "model").value<QObject*>());
  ASSERT_NE(rows, nullptr);
  EXPECT_TRUE(QTest::qWaitFor(listed_voided, kWaitMs)) << "the sale still voided after Sync now";
  const auto code = query(store, "SELECT v FROM kv WHERE k = 'device_code'");
  ASSERT_EQ(code.size(), 1u);
  EXPECT_EQ(rows->data(rows->index(0, 0), rows->roleNames().key("number", -1)).toString().toStdString(), "#" + code[0][0] + "-1");
  walk.shot("voided-after-sync");
  EXPECT_EQ(log->unserved(), std::vector<std::string>{}) << "every request served";
  const QStringList printed = warnings.all();
  EXPECT_TRUE(printed.isEmpty()) << "the screens printed:\n" << printed.join(u'\n').toStdString();
}

INSTANTIATE_TEST_SUITE_P(Looks, TerminalDay,
                         ::testing::Values(kEnglishLight, kArabicDark),
                         [](const ::testing::TestParamInfo<Look>& info) {
                           return std::string(info.param.name) == kEnglishLight.name ? "EnglishLight" : "ArabicDark";
                         });

}  // namespace
}  // namespace velto::devcloud
