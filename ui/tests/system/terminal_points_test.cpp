// A teller's sale for a customer, on one terminal as staff work it (the driver of
// ui/tests/system/terminal_driver.h over the stand-in in this process, a printer sink on 127.0.0.1, the
// real UI program over the real libvelto_core.so, offscreen): an espresso's kitchen chit looked at
// on paper before it is sent, the customer added in the charge sheet, the card sale's order naming
// her at the service, and the points added from the done card landing on the member's balance; the
// seed's member found by name and phone in the charge sheet's customer search, her sale hers; and
// in Arabic, the points of a sale with a refund refused in the screen's words.
#include <gtest/gtest.h>

#include <QDir>
#include <QTest>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>

#include "devcloud/dev_cloud.h"
#include "testing/printed_warnings.h"
#include "testing/temp_dir.h"
#include "ui/tests/system/terminal_day.h"
#include "ui/tests/system/terminal_driver.h"

namespace velto::devcloud {
namespace {

using namespace day;

// The seed's espressos' category; its member Laila Hassan (120 points) and her phone.
const QString kEspressoCategory = QStringLiteral("category-adac7ea8-3863-5e0d-abe9-3b8e9250a46b");
const QString kMemberPhone = QStringLiteral("01001234567");
constexpr int kMemberPoints = 120;

// A finger held on the shown item `name` until `appears` shows, then lifted.
bool long_press(Terminal& t, const QString& name, const QString& appears) {
  if (!t.wait(name)) return false;
  QQuickItem* item = t.find(name);
  const QPoint at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint();
  QTest::mousePress(&t.view(), Qt::LeftButton, {}, at);
  const bool held = t.wait(appears);
  QTest::mouseRelease(&t.view(), Qt::LeftButton, {}, at);
  return held;
}

// The stand-in in this process on the seed, its state and the terminal's home in a folder of the
// test's own, its log kept.
struct Service {
  testing::TempDir dir;
  QString home = QString::fromStdString(dir.path().string());
  std::shared_ptr<Log> log = std::make_shared<Log>();
  std::unique_ptr<DevCloud> cloud;
  std::string refusal;  // why the stand-in did not start
  Service() {
    QDir().mkpath(home + QStringLiteral("/data"));
    auto started = DevCloud::start({.seed_dir = VELTO_DEVCLOUD_SEED,
                                    .state_file = dir.file("devcloud.db"),
                                    .log = [log = log](const std::string& line) { log->add(line); }});
    if (started) cloud = std::move(*started);
    else refusal = started.error().display();
  }
};

TEST(TerminalPoints, AChitPreviewedThenSentAndACustomersCardSaleWhosePointsReachTheMember) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  Service service;
  ASSERT_TRUE(service.cloud) << service.refusal;
  testing::PrinterSink printer;
  Terminal t(service.home, service.cloud->base_url(), kEnglishLight.preferences);
  // The steps' pictures, written under VELTO_WALKTHROUGH_DIR when it is set.
  Walk walk(t, kEnglishLight, "points");

  // Enrolled, the teller signed in, the terminal pointed at the printer.
  ASSERT_TRUE(t.enrol_and_enter(QStringLiteral("1234")));
  ASSERT_TRUE(t.wait(QStringLiteral("role-shell")));
  ASSERT_TRUE(t.tap(QStringLiteral("rail-person")));
  ASSERT_TRUE(t.tap(QStringLiteral("person-settings")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-settings")));
  (void)t.settled();
  ASSERT_TRUE(t.tap(QStringLiteral("row-printer")));
  ASSERT_TRUE(t.fill(QStringLiteral("printer-host"), QStringLiteral("127.0.0.1:%1").arg(printer.port())));
  QTest::keyClick(&t.view(), Qt::Key_Return);
  ASSERT_TRUE(t.tap(QStringLiteral("printer-test")));
  ASSERT_TRUE(sink_closed(printer, 1)) << "the test print at the sink";
  ASSERT_TRUE(t.tap(QStringLiteral("sheet-close")));
  ASSERT_TRUE(t.gone(QStringLiteral("printer-sheet")));

  // An espresso; its line's kitchen sheet shows the chit on paper, and its send reaches the printer.
  ASSERT_TRUE(open_tab(t, QStringLiteral("sell")));
  ASSERT_TRUE(t.tap(kEspressoCategory));
  ASSERT_TRUE(add_to_cart(t, kEspresso, 1));
  const QString line = t.wait_prefixed(QStringLiteral("line-edit-"));
  ASSERT_FALSE(line.isEmpty());
  ASSERT_TRUE(long_press(t, line, QStringLiteral("row-kitchen-sheet")));
  ASSERT_TRUE(t.tap(QStringLiteral("row-kitchen-preview")));
  ASSERT_TRUE(t.wait(QStringLiteral("chit-sheet")));
  EXPECT_TRUE(t.wait(QStringLiteral("chit-line-0"))) << "the chit's lines on the paper";
  QStringList chit;
  for (int i = 0; i < 12; ++i) chit << shown_texts(t, ("chit-line-" + std::to_string(i)).c_str());
  EXPECT_TRUE(chit.join(u'\n').contains(QStringLiteral("Espresso"))) << chit.join(u'\n').toStdString();
  walk.shot("chit-preview");
  ASSERT_TRUE(t.tap(QStringLiteral("preview-print")));
  EXPECT_TRUE(sink_closed(printer, 2)) << "the previewed chit at the sink";
  ASSERT_TRUE(t.tap(QStringLiteral("preview-done")));
  ASSERT_TRUE(t.gone(QStringLiteral("chit-sheet")));

  // Charged by card for Omar, added in the charge sheet's customer search.
  ASSERT_TRUE(t.tap(QStringLiteral("cart-cta")));
  ASSERT_TRUE(t.wait(QStringLiteral("charge-sheet")));
  ASSERT_TRUE(t.tap(QStringLiteral("charge-customer")));
  ASSERT_TRUE(t.fill(QStringLiteral("customer-search"), QStringLiteral("01007654321")));
  ASSERT_TRUE(t.tap(QStringLiteral("customer-add")));
  ASSERT_TRUE(t.fill(QStringLiteral("customer-name"), QStringLiteral("Omar Said")));
  ASSERT_TRUE(t.tap(QStringLiteral("customer-save")));
  ASSERT_TRUE(t.gone(QStringLiteral("customer-sheet")));
  EXPECT_TRUE(t.wait_until(QStringLiteral("charge-customer"),
                           [](QQuickItem* row) { return row->property("value").toString() == QStringLiteral("Omar Said"); }));
  walk.shot("charge-customer");
  ASSERT_TRUE(t.tap(kCard));
  ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
  ASSERT_TRUE(t.wait(QStringLiteral("done-card")));
  // A touch holds the card open (it would close itself 6 s after the receipt printed).
  ASSERT_TRUE(t.tap(QStringLiteral("done-detail")));
  EXPECT_EQ(receipt_printed(t), "");
  ASSERT_TRUE(t.wait_until(QStringLiteral("done-card"), [](QQuickItem* c) { return !queued(c); })) << "the sale reached the service";
  walk.shot("done-card");

  // The order as the service keeps it (its row back in the store) names the customer.
  const std::string store = store_file(service.home);
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return query(store, "SELECT json_extract(raw, '$.customer_name') FROM ledger_orders WHERE srv_seq > 0") ==
               std::vector<std::vector<std::string>>{{"Omar Said"}};
      },
      kWaitMs))
      << [&] {
           std::string out;
           for (const auto& row : query(store, "SELECT origin, srv_seq, raw FROM ledger_orders")) out += " " + row[0] + " " + row[1] + " " + row[2];
           return out;
         }();

  // Points from the done card for Laila, the programme's member, found by her phone: the
  // service adds this sale's 4 points (a point a 10.00) to her 120.
  ASSERT_TRUE(t.tap(QStringLiteral("done-add-points")));
  ASSERT_TRUE(t.wait(QStringLiteral("loyalty-award-input")));
  ASSERT_TRUE(t.tap(QStringLiteral("loyalty-switch")));
  ASSERT_TRUE(t.fill(QStringLiteral("loyalty-phone"), kMemberPhone));
  ASSERT_TRUE(t.tap(QStringLiteral("loyalty-look-up")));
  ASSERT_TRUE(t.wait(QStringLiteral("loyalty-award-result")));
  const int earned = static_cast<int>(kEspressoMinor / 1000);
  EXPECT_EQ(t.property_of(QStringLiteral("loyalty-award-headline"), "text").toString().toStdString(), "Points added");
  const QString detail = t.property_of(QStringLiteral("loyalty-award-detail"), "text").toString();
  EXPECT_TRUE(detail.contains(QStringLiteral("Laila Hassan")) && detail.contains(QString::number(kMemberPoints + earned)))
      << detail.toStdString();
  walk.shot("points-added");
  ASSERT_TRUE(t.tap(QStringLiteral("loyalty-award-done")));
  ASSERT_TRUE(t.gone(QStringLiteral("loyalty-award-sheet")));
  EXPECT_TRUE(t.wait(QStringLiteral("done-card"))) << "the card stays under the sheet";
  EXPECT_FALSE(t.find(QStringLiteral("done-add-points"))) << "points offered again for the same sale";

  EXPECT_EQ(service.log->unserved(), std::vector<std::string>{}) << "every request served";
  const QStringList printed = warnings.all();
  EXPECT_TRUE(printed.isEmpty()) << "the screens printed:\n" << printed.join(u'\n').toStdString();
}

// The seed's member Laila Hassan is one of the branch's customers once the terminal has pulled:
// the charge sheet's customer search finds her by her name and by her phone as a person types it,
// her card asks the service for her saved addresses, and the card sale made for her names her at
// the service.
TEST(TerminalPoints, TheSeedsMemberIsFoundByNameAndByPhoneAndTheSaleIsHers) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  Service service;
  ASSERT_TRUE(service.cloud) << service.refusal;
  Terminal t(service.home, service.cloud->base_url(), kEnglishLight.preferences);
  ASSERT_TRUE(t.enrol_and_enter(QStringLiteral("1234")));
  ASSERT_TRUE(t.wait(QStringLiteral("role-shell")));
  const std::string store = store_file(service.home);
  const std::string member_id = "4f1c8e2a-7d3b-5c6e-9a0f-1b2c3d4e5f60";
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return query(store, "SELECT id FROM sync_rows WHERE type = 'customer'") == std::vector<std::vector<std::string>>{{member_id}};
      },
      kWaitMs))
      << "the pull brings the branch's customers";

  ASSERT_TRUE(open_tab(t, QStringLiteral("sell")));
  ASSERT_TRUE(t.tap(kEspressoCategory));
  ASSERT_TRUE(add_to_cart(t, kEspresso, 1));
  ASSERT_TRUE(t.tap(QStringLiteral("cart-cta")));
  ASSERT_TRUE(t.wait(QStringLiteral("charge-sheet")));
  ASSERT_TRUE(t.tap(QStringLiteral("charge-customer")));
  ASSERT_TRUE(t.wait(QStringLiteral("customer-sheet")));
  for (const QString& asked : {QStringLiteral("Laila"), QStringLiteral("0100 123 4567"), QStringLiteral("hassan")}) {
    SCOPED_TRACE(asked.toStdString());
    ASSERT_TRUE(t.tap(QStringLiteral("customer-search")));
    QTest::keyClick(&t.view(), Qt::Key_A, Qt::ControlModifier);
    t.type(asked);
    EXPECT_TRUE(t.wait_until(QStringLiteral("customer-tile-0"),
                             [](QQuickItem* tile) { return tile->property("name").toString() == QStringLiteral("Laila Hassan"); }));
    EXPECT_EQ(t.find(QStringLiteral("customer-tile-1")), nullptr);
    EXPECT_EQ(t.find(QStringLiteral("customer-none")), nullptr) << "\"No customer found\" for " << asked.toStdString();
    EXPECT_TRUE(t.property_of(QStringLiteral("customer-tile-0"), "second").toString().contains(QStringLiteral("120")))
        << "her balance: " << t.property_of(QStringLiteral("customer-tile-0"), "second").toString().toStdString();
  }
  // Her card asks the service for her saved addresses (it keeps none).
  ASSERT_TRUE(t.tap(QStringLiteral("customer-card-0")));
  ASSERT_TRUE(t.wait(QStringLiteral("customer-card-no-addresses")));
  const std::string addresses = "GET /customers/" + member_id + "/addresses 200";
  EXPECT_TRUE(std::ranges::any_of(service.log->all(), [&](const std::string& line) { return line.starts_with(addresses); }));
  QTest::keyClick(&t.view(), Qt::Key_Escape);
  ASSERT_TRUE(t.gone(QStringLiteral("customer-card")));
  ASSERT_TRUE(t.tap(QStringLiteral("customer-tile-0")));
  ASSERT_TRUE(t.gone(QStringLiteral("customer-sheet")));
  EXPECT_TRUE(t.wait_until(QStringLiteral("charge-customer"), [](QQuickItem* row) {
    return row->property("value").toString() == QStringLiteral("Laila Hassan · Member");
  })) << t.property_of(QStringLiteral("charge-customer"), "value").toString().toStdString();

  ASSERT_TRUE(t.tap(kCard));
  ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
  ASSERT_TRUE(t.wait(QStringLiteral("done-card")));
  ASSERT_TRUE(t.tap(QStringLiteral("done-detail")));
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        return query(store, "SELECT json_extract(raw, '$.customer_id') FROM ledger_orders WHERE srv_seq > 0") ==
               std::vector<std::vector<std::string>>{{member_id}};
      },
      kWaitMs))
      << "the sale at the service names her:" << [&] {
           std::string out;
           for (const auto& row : query(store, "SELECT origin, srv_seq, raw FROM ledger_orders")) out += " " + row[0] + " " + row[1] + " " + row[2];
           return out;
         }();

  // Her points from the done card: the sale names her, so no card is asked for; then they are not
  // offered again, on the card or in the sale's panel in Orders.
  ASSERT_TRUE(t.wait_until(QStringLiteral("done-card"), [](QQuickItem* c) { return !queued(c); }));
  ASSERT_TRUE(t.tap(QStringLiteral("done-add-points")));
  ASSERT_TRUE(t.wait(QStringLiteral("loyalty-award-result")));
  EXPECT_EQ(t.property_of(QStringLiteral("loyalty-award-headline"), "text").toString().toStdString(), "Points added");
  EXPECT_TRUE(t.property_of(QStringLiteral("loyalty-award-detail"), "text").toString().contains(QStringLiteral("Laila Hassan")));
  ASSERT_TRUE(t.tap(QStringLiteral("loyalty-award-done")));
  ASSERT_TRUE(t.gone(QStringLiteral("loyalty-award-sheet")));
  ASSERT_TRUE(t.wait(QStringLiteral("done-card")));
  EXPECT_FALSE(t.find(QStringLiteral("done-add-points"))) << "points offered again on the card";
  ASSERT_TRUE(t.tap(QStringLiteral("done-new-sale")));
  ASSERT_TRUE(t.gone(QStringLiteral("done-card")));
  ASSERT_TRUE(open_tab(t, QStringLiteral("orders")));
  const QString row = t.wait_prefixed(QStringLiteral("orders-row-"));
  ASSERT_FALSE(row.isEmpty());
  ASSERT_TRUE(t.tap(row));
  ASSERT_TRUE(t.wait(QStringLiteral("sale-preview")));
  EXPECT_TRUE(t.gone(QStringLiteral("sale-add-points"))) << "points offered again in Orders";

  // Orders finds her sale by her phone as a person types it, and not by another's.
  for (const auto& [typed, found] : {std::pair{QStringLiteral("0100 123 4567"), true}, std::pair{QStringLiteral("+201001234567"), true},
                                     std::pair{QStringLiteral("0100 999 0000"), false}}) {
    SCOPED_TRACE(typed.toStdString());
    ASSERT_TRUE(t.tap(QStringLiteral("orders-search")));
    QTest::keyClick(&t.view(), Qt::Key_A, Qt::ControlModifier);
    t.type(typed);
    if (found) {
      EXPECT_TRUE(t.wait(row));
    }
    else EXPECT_TRUE(t.gone(row));
  }
  EXPECT_EQ(service.log->unserved(), std::vector<std::string>{}) << "every request served";
  const QStringList printed = warnings.all();
  EXPECT_TRUE(printed.isEmpty()) << "the screens printed:\n" << printed.join(u'\n').toStdString();
}

// In Arabic, a card sale of two espressos with one given back: "Add points" in its panel in Orders
// answers, under the phone the teller typed, in the screen's words: a phone no member has is not
// identified, and Laila's is refused the points of a sale with a refund.
TEST(TerminalPointsRefused, ASalePartlyRefundedIsRefusedItsPointsInTheScreensLanguage) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  Service service;
  ASSERT_TRUE(service.cloud) << service.refusal;
  Terminal t(service.home, service.cloud->base_url(), kArabicDark.preferences);
  Walk walk(t, kArabicDark, "points-refused");
  ASSERT_TRUE(t.enrol_and_enter(QStringLiteral("1234")));
  ASSERT_TRUE(t.wait(QStringLiteral("role-shell")));

  ASSERT_TRUE(open_tab(t, QStringLiteral("sell")));
  ASSERT_TRUE(t.tap(kEspressoCategory));
  ASSERT_TRUE(add_to_cart(t, kEspresso, 1));
  ASSERT_TRUE(add_to_cart(t, kEspresso, 2));
  ASSERT_TRUE(t.tap(QStringLiteral("cart-cta")));
  ASSERT_TRUE(t.wait(QStringLiteral("charge-sheet")));
  ASSERT_TRUE(t.tap(kCard));
  ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
  ASSERT_TRUE(t.wait(QStringLiteral("done-card")));
  ASSERT_TRUE(t.wait_until(QStringLiteral("done-card"), [](QQuickItem* c) { return !queued(c); })) << "the sale reached the service";
  ASSERT_TRUE(t.tap(QStringLiteral("done-new-sale")));
  ASSERT_TRUE(t.gone(QStringLiteral("done-card")));
  const std::string store = store_file(service.home);
  ASSERT_TRUE(QTest::qWaitFor([&] { return query(store, "SELECT okey FROM ledger_orders WHERE srv_seq = 0").empty(); }, kWaitMs))
      << "the sale's version from the service";

  // One espresso given back (45.00, within what the teller refunds alone).
  ASSERT_TRUE(open_tab(t, QStringLiteral("orders")));
  const QString row = t.wait_prefixed(QStringLiteral("orders-row-"));
  ASSERT_FALSE(row.isEmpty());
  ASSERT_TRUE(t.tap(row));
  ASSERT_TRUE(t.tap(QStringLiteral("sale-refund")));
  ASSERT_TRUE(t.wait(QStringLiteral("refund-sheet")));
  const QString step = t.wait_prefixed(QStringLiteral("refund-step-"));
  ASSERT_FALSE(step.isEmpty());
  ASSERT_TRUE(t.tap(step, QStringLiteral("stepper-plus")));
  ASSERT_TRUE(t.wait_until(QStringLiteral("refund-amount"),
                           [](QQuickItem* a) { return a->property("value").toLongLong() == kEspressoMinor; }));
  ASSERT_TRUE(t.tap(QStringLiteral("refund-reason-customer")));
  scroll_into_view(t.find(QStringLiteral("refund-confirm")));
  ASSERT_TRUE(t.tap(QStringLiteral("refund-confirm")));
  ASSERT_TRUE(t.gone(QStringLiteral("refund-sheet"))) << t.property_of(QStringLiteral("refund-error"), "text").toString().toStdString();
  ASSERT_TRUE(t.wait(QStringLiteral("sale-refunds")));
  ASSERT_TRUE(QTest::qWaitFor(
      [&] {
        return t.property_of(QStringLiteral("role-shell"), "outbox.count").toInt() == 0 &&
               t.property_of(QStringLiteral("role-shell"), "outbox.state").toString() == QStringLiteral("synced");
      },
      kWaitMs))
      << "the refund at the service";

  ASSERT_TRUE(t.tap(QStringLiteral("sale-add-points")));
  ASSERT_TRUE(t.wait(QStringLiteral("loyalty-award-input")));
  ASSERT_TRUE(t.tap(QStringLiteral("loyalty-switch")));
  // What the sheet says under the phone once it has looked it up (a text other than the last).
  QString said;
  const auto answer_to = [&](const QString& phone) {
    const QString before = said;
    if (!t.tap(QStringLiteral("loyalty-phone"))) return QString();
    QTest::keyClick(&t.view(), Qt::Key_A, Qt::ControlModifier);
    t.type(phone);
    if (!t.tap(QStringLiteral("loyalty-look-up"))) return QString();
    (void)t.wait_until(QStringLiteral("loyalty-error"), [&](QQuickItem* e) {
      said = e->property("text").toString();
      return !said.isEmpty() && said != before;
    });
    return said;
  };
  EXPECT_EQ(answer_to(QStringLiteral("01119876543")).toStdString(), "لم يتم التعرف على العميل");
  EXPECT_EQ(answer_to(kMemberPhone).toStdString(), "على هذه العملية استرداد أو أُبطلت، فلا تُكتسب عليها نقاط.");
  walk.shot("refused");
  EXPECT_TRUE(t.find(QStringLiteral("loyalty-award-input"))) << "the sheet stays for another try";

  EXPECT_EQ(service.log->unserved(), std::vector<std::string>{"POST /loyalty/award 404 -"})
      << "every request served but the look-up of the phone no member has";
  const QStringList printed = warnings.all();
  EXPECT_TRUE(printed.isEmpty()) << "the screens printed:\n" << printed.join(u'\n').toStdString();
}

}  // namespace
}  // namespace velto::devcloud
