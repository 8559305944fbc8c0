// A waiter's table on one terminal as staff work it (the driver of ui/tests/system/terminal_driver.h over
// the stand-in in this process, the real UI program over the real libvelto_core.so, offscreen):
// Youssef seats T1 and sends its first round, opens T1's history from the floor (the sitting still
// open), opens the bill's page and asks a line's void (the sheet names the item, not the order),
// leaves it, voids the bill from the floor with a reason, and the history then shows the sitting voided;
// the void reached the service and nothing was refused.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include <memory>
#include <string>
#include <vector>

#include "devcloud/dev_cloud.h"
#include "testing/printed_warnings.h"
#include "ui/tests/system/terminal_day.h"
#include "ui/tests/system/terminal_driver.h"

namespace velto::devcloud {
namespace {

using namespace day;

// T1's history sheet opened from the inspector; true once its first sitting's tag reads `tag`.
bool history_shows(Terminal& t, Walk& walk, const char* step, const QString& table, const QString& tag) {
  if (t.find(QStringLiteral("floor-detail-history")) == nullptr && !t.tap(table)) return false;
  if (!t.tap(QStringLiteral("floor-detail-history"))) return false;
  if (!t.wait(QStringLiteral("table-history-sheet"))) return false;
  const bool shown = t.wait_until(QStringLiteral("history-tag"),
                                  [&](QQuickItem* item) { return item->property("label").toString() == tag; });
  EXPECT_EQ(t.find(QStringLiteral("history-error")), nullptr) << "the history sheet shows an error";
  walk.shot(step);
  if (!t.tap(QStringLiteral("history-close"))) return false;
  return shown && t.gone(QStringLiteral("table-history-sheet"));
}

TEST(TerminalFloor, AWaiterSeesT1sHistoryAndVoidsItsBillFromTheFloor) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  Branch branch;
  ASSERT_TRUE(branch.cloud);
  const QString& home = branch.home;
  Terminal t(home, branch.cloud->base_url(), kEnglishLight.preferences);
  // The steps' pictures, written under VELTO_WALKTHROUGH_DIR when it is set.
  Walk walk(t, kEnglishLight, "floor");

  ASSERT_TRUE(t.enrol_and_enter(QStringLiteral("2468")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-floor"))) << "the waiter starts on the floor";

  // T1 seated and its first round sent.
  const QString table = QStringLiteral("table-") + kT1;
  ASSERT_TRUE(t.tap(table));
  ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-seatAndOrder")));
  ASSERT_TRUE(t.wait_until(QStringLiteral("screen-sell"), [](QQuickItem* s) { return s->property("tableId").toString() == kT1; }));
  ASSERT_TRUE(add_to_cart(t, kEspresso, 1)) << "one espresso in the cart";
  ASSERT_TRUE(t.tap(QStringLiteral("cart-cta")));
  ASSERT_TRUE(t.gone(QStringLiteral("screen-sell")));
  const std::string store = store_file(home);
  const std::string status = bill_sql("json_extract(data, '$.status')");
  ASSERT_TRUE(QTest::qWaitFor([&] { return query(store, status.c_str()) == std::vector<std::vector<std::string>>{{"open"}}; },
                              kWaitMs))
      << "the service's bill as pulled";

  // The history: the sitting still open.
  EXPECT_TRUE(history_shows(t, walk, "history-open", table, QStringLiteral("Still open")));

  // A line's void, asked on the bill's page, names the item, not the order; left without voiding.
  if (t.find(QStringLiteral("floor-detail-openBill")) == nullptr) {
    ASSERT_TRUE(t.tap(table));
  }
  ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-openBill")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-bill")));
  const QString bill_line = t.wait_prefixed(QStringLiteral("bill-line-"));
  ASSERT_FALSE(bill_line.isEmpty());
  ASSERT_TRUE(t.tap(bill_line));
  ASSERT_TRUE(t.wait_until(QStringLiteral("void-title"),
                           [](QQuickItem* title) { return title->property("text").toString() == QStringLiteral("Void item"); }))
      << t.property_of(QStringLiteral("void-title"), "text").toString().toStdString();
  ASSERT_TRUE(t.tap(QStringLiteral("void-close")));
  ASSERT_TRUE(t.gone(QStringLiteral("waiter-void-sheet")));
  ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
  ASSERT_TRUE(t.gone(QStringLiteral("screen-bill")));

  // The bill voided from the floor, with a reason; no approval asked, nothing refused.
  if (t.find(QStringLiteral("floor-detail-voidBill")) == nullptr) {
    ASSERT_TRUE(t.tap(table));
  }
  ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-voidBill")));
  ASSERT_TRUE(t.wait(QStringLiteral("waiter-void-sheet")));
  EXPECT_EQ(t.property_of(QStringLiteral("void-title"), "text").toString(), QStringLiteral("Void order"));
  ASSERT_TRUE(t.tap(QStringLiteral("void-void.reason_mistake")));
  walk.shot("void");
  ASSERT_TRUE(t.tap(QStringLiteral("void-confirm")));
  ASSERT_TRUE(t.gone(QStringLiteral("waiter-void-sheet")));
  EXPECT_TRUE(QTest::qWaitFor([&] { return query(store, status.c_str()) == std::vector<std::vector<std::string>>{{"voided"}}; },
                              kWaitMs))
      << "the service voided the bill";
  EXPECT_EQ(query(store, "SELECT COUNT(*) FROM outbox WHERE status = 'dead'"), (std::vector<std::vector<std::string>>{{"0"}}))
      << "a void refused";
  EXPECT_TRUE(history_shows(t, walk, "history-voided", table, QStringLiteral("Voided")));
}

}  // namespace
}  // namespace velto::devcloud
