// What a person sees where the screens are tight, on one terminal as staff work it (the driver of
// ui/tests/system/terminal_driver.h over the stand-in in this process, the real UI program over the real
// libvelto_core.so, offscreen), in English and in Arabic: the queue's segments and the channels'
// pills side by side at 1280x720 and 800x1280, the kitchen segment tapped, the online orders' names
// and next steps whole; the sell screen's cart and a sale's panel whole at 1280x720; the floor's
// inspector of a bill of two rounds in move mode, its history reached; a phone's floor list with
// each table under its own group after a table was seated; the headers of the till's pages over a
// body scrolled beneath them.
#include <gtest/gtest.h>

#include <QDir>
#include <QImage>
#include <QQuickItem>
#include <QRect>
#include <QRectF>
#include <QSize>
#include <QStringList>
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

// The item's rectangle in the window.
QRectF in_window(const QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// Karim, the manager, signed in with his till opened; an espresso sold by card at the counter; T1
// seated with two rounds of an espresso.
bool karims_day(Terminal& t) {
  if (!t.enrol_and_enter(QStringLiteral("5678"))) return false;
  if (!t.fill(QStringLiteral("open-till-amount"), QStringLiteral("500")) || !t.tap(QStringLiteral("open-till-button")))
    return false;
  if (!open_tab(t, QStringLiteral("sell")) || !add_to_cart(t, kEspresso, 1) || !t.tap(QStringLiteral("cart-cta")) ||
      !t.wait(QStringLiteral("charge-sheet")) || !t.tap(kCard) || !t.tap(QStringLiteral("charge-charge")) ||
      !t.tap(QStringLiteral("done-new-sale")) || !t.gone(QStringLiteral("done-card")))
    return false;
  if (!open_tab(t, QStringLiteral("floor"))) return false;
  const QString table = QStringLiteral("table-") + kT1;
  if (!t.tap(table) || !t.tap(QStringLiteral("floor-detail-seatAndOrder"))) return false;
  for (int round = 0; round < 2; ++round) {
    if (round > 0 && !(t.tap(table) && t.tap(QStringLiteral("floor-detail-addRound")))) return false;
    if (!t.wait_until(QStringLiteral("screen-sell"), [](QQuickItem* s) { return s->property("tableId").toString() == kT1; }))
      return false;
    if (!add_to_cart(t, kEspresso, 1) || !t.tap(QStringLiteral("cart-cta")) || !t.gone(QStringLiteral("screen-sell")))
      return false;
  }
  return true;
}

// The shown items whose objectName starts with `prefix`.
QList<QQuickItem*> shown_prefixed(QQuickItem* at, const QString& prefix) {
  QList<QQuickItem*> out;
  if (at == nullptr || !at->isVisible()) return out;
  if (at->objectName().startsWith(prefix) && at->width() > 0 && at->height() > 0) out.append(at);
  for (QQuickItem* child : at->childItems()) out += shown_prefixed(child, prefix);
  return out;
}

// The first shown flickable under `at` that is taller than 100 (a page's scrolling body).
QQuickItem* body_scroller(QQuickItem* at) {
  if (at == nullptr || !at->isVisible()) return nullptr;
  if (at->inherits("QQuickFlickable") && at->height() > 100) return at;
  for (QQuickItem* child : at->childItems()) {
    if (QQuickItem* found = body_scroller(child)) return found;
  }
  return nullptr;
}

// How many pixels of the band from the page's top to its header's bottom change while its body is
// scrolled 160 up (past its end when it holds less): none when the header stands over nothing.
int header_band_changes(Terminal& t, const QString& page, const QString& header) {
  QQuickItem* page_item = t.find(page);
  QQuickItem* header_item = t.find(page, header);
  QQuickItem* scroller = body_scroller(page_item);
  if (page_item == nullptr || header_item == nullptr || scroller == nullptr) return -1;
  const QImage before = t.settled();
  const QRectF head = in_window(header_item);
  const QRect band = QRectF(QPointF(in_window(page_item).left(), in_window(page_item).top()), head.bottomRight())
                         .toAlignedRect()
                         .intersected(before.rect());
  const qreal was = scroller->property("contentY").toReal();
  scroller->setProperty("contentY", was + 160);
  const QImage after = t.view().grabWindow().convertToFormat(QImage::Format_RGB32);
  scroller->setProperty("contentY", was);
  int changed = 0;
  for (int y = band.top(); y <= band.bottom(); ++y) {
    for (int x = band.left(); x <= band.right(); ++x) changed += before.pixel(x, y) != after.pixel(x, y) ? 1 : 0;
  }
  return changed;
}

class TerminalLayout : public ::testing::TestWithParam<Look> {};

TEST_P(TerminalLayout, TightScreensShowEveryControlWholeAndInReach) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  Branch branch;
  ASSERT_TRUE(branch.cloud);
  Terminal t(branch.home, branch.cloud->base_url(), GetParam().preferences);
  Walk walk(t, GetParam(), "layout");
  ASSERT_TRUE(karims_day(t));
  const QRectF window(0, 0, 1280, 1280);

  // The queue, landscape and upright: the channels' pills beside the segments, never over them,
  // and the kitchen segment takes its tap; the online orders' names, actions and pane are whole.
  for (const QSize size : {QSize(1280, 720), QSize(800, 1280)}) {
    SCOPED_TRACE(size.width());
    t.view().resize(size);
    ASSERT_TRUE(open_tab(t, QStringLiteral("queue")));
    ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-online")));
    ASSERT_TRUE(t.wait(QStringLiteral("queue-accepting-header")));
    (void)t.settled();
    const QRectF segments = in_window(t.find(QStringLiteral("queue-segments")));
    const QRectF pills = in_window(t.find(QStringLiteral("queue-accepting-header")));
    EXPECT_FALSE(segments.intersects(pills)) << "the pills " << pills.x() << "," << pills.y() << " " << pills.width()
                                             << "x" << pills.height() << " over the segments";
    EXPECT_TRUE(QRectF(0, 0, size.width(), size.height()).contains(pills));
    if (size.width() > size.height()) {
      // Salma's order accepted: its row's next step is "Start preparing".
      const QString accept = t.wait_prefixed(QStringLiteral("queue-primary-"));
      ASSERT_TRUE(t.tap(accept));
      ASSERT_TRUE(t.wait_until(accept, [](QQuickItem* button) {
        return button->property("label").toString() != QStringLiteral("Accept") &&
               button->property("label").toString() != QStringLiteral("قبول");
      }));
    }
    walk.shot(size.width() > size.height() ? "queue-online-1280x720" : "queue-online-800x1280");
    // The channel lines whole: in a column of their own where it has the room, else under the
    // customers' names.
    EXPECT_EQ(cut(t.find(QStringLiteral("queue-online-table"))), "");
    EXPECT_EQ(cut(t.find(QStringLiteral("queue-online-pane"))), "");
    ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-kitchen")));
    EXPECT_TRUE(t.wait_until(QStringLiteral("screen-queue"),
                             [](QQuickItem* q) { return q->property("shown").toString() == QStringLiteral("kitchen"); }));
  }

  // The sell screen's cart and a sale's panel at 1280x720: their words whole.
  t.view().resize(1280, 720);
  ASSERT_TRUE(open_tab(t, QStringLiteral("sell")));
  ASSERT_TRUE(add_to_cart(t, kEspresso, 1));
  walk.shot("sell-1280x720");
  EXPECT_EQ(cut(t.find(QStringLiteral("cart-title"))), "");
  ASSERT_TRUE(open_tab(t, QStringLiteral("orders")));
  const QString sale = t.wait_prefixed(QStringLiteral("orders-row-"));
  ASSERT_FALSE(sale.isEmpty());
  ASSERT_TRUE(t.tap(sale));
  ASSERT_TRUE(t.wait(QStringLiteral("sale-preview")));
  walk.shot("orders-1280x720");
  for (const char* button : {"sale-reprint", "sale-preview", "sale-add-points", "sale-refund", "sale-void"})
    EXPECT_EQ(cut(t.find(QString::fromLatin1(button))), "") << button;

  // T1's inspector with two rounds, in move mode too: its history is reached and opens.
  ASSERT_TRUE(open_tab(t, QStringLiteral("floor")));
  const QString table = QStringLiteral("table-") + kT1;
  if (t.find(QStringLiteral("floor-detail-move")) == nullptr) { ASSERT_TRUE(t.tap(table)); }
  ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-move")));
  ASSERT_TRUE(t.wait(QStringLiteral("floor-detail-history")));
  walk.shot("floor-move-1280x720");
  // The banner says that a free table takes the party and a seated one swaps with it.
  const bool arabic = std::string(GetParam().name) != "en-light";
  EXPECT_TRUE(t.find(QStringLiteral("floor-move-banner"))
                  ->property("text")
                  .toString()
                  .contains(arabic ? QStringLiteral("اختر الطاولة التي تنتقل إليها، وإن كانت مشغولة تتبادلان الأماكن")
                                   : QStringLiteral("Pick the table to move to; a seated one swaps places")))
      << t.find(QStringLiteral("floor-move-banner"))->property("text").toString().toStdString();
  ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-history")));
  ASSERT_TRUE(t.wait(QStringLiteral("table-history-sheet")));
  const QRectF pane = in_window(t.find(QStringLiteral("floor-pane")));
  const QRectF history = in_window(t.find(QStringLiteral("floor-detail-history")));
  EXPECT_TRUE(pane.contains(history)) << "the history card, scrolled to, stands inside the pane";
  ASSERT_TRUE(t.tap(QStringLiteral("history-close")));
  ASSERT_TRUE(t.gone(QStringLiteral("table-history-sheet")));

  // A phone's floor list: T1, seated since the list was first filled, stands under "Seated", each
  // table under the header of its own group.
  t.view().resize(390, 844);
  ASSERT_TRUE(t.wait(QStringLiteral("floor-row-") + kT1));
  walk.shot("floor-list-phone");
  const QList<QQuickItem*> headers = shown_prefixed(t.view().contentItem(), QStringLiteral("floor-group-"));
  const QList<QQuickItem*> rows = shown_prefixed(t.view().contentItem(), QStringLiteral("floor-row-"));
  int checked = 0;
  for (QQuickItem* row : rows) {
    if (!row->property("urgency").isValid()) continue;  // a row's parts (its act, its amount)
    // The table's own line: the first row of a group draws its group's header above it.
    QQuickItem* line = t.find(QStringLiteral("floor-row-line-") + row->property("tableId").toString());
    const qreal top = in_window(line != nullptr ? line : row).top();
    QQuickItem* over = nullptr;
    for (QQuickItem* header : headers) {
      if (header->property("section").isValid() && in_window(header).bottom() <= top + 1 &&
          (over == nullptr || in_window(header).top() > in_window(over).top()))
        over = header;
    }
    ASSERT_NE(over, nullptr) << row->objectName().toStdString();
    EXPECT_EQ(over->property("section").toString(), row->property("urgency").toString()) << row->objectName().toStdString();
    ++checked;
  }
  EXPECT_GE(checked, 4) << "T1 to T4 in the list";
  EXPECT_TRUE(t.wait_until(QStringLiteral("floor-row-") + kT1,
                           [](QQuickItem* row) { return row->property("urgency").toString() == QStringLiteral("seated"); }));

  // The close-till page's back and the charge sheet's tip link, at rest, for the pictures.
  t.view().resize(1280, 800);
  ASSERT_TRUE(open_tab(t, QStringLiteral("till")));
  ASSERT_TRUE(t.tap(QStringLiteral("till-header-close")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-close-till")));
  walk.shot("close-till");
  ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
  ASSERT_TRUE(open_tab(t, QStringLiteral("sell")));
  ASSERT_TRUE(t.tap(QStringLiteral("cart-cta")));
  ASSERT_TRUE(t.wait(QStringLiteral("charge-tip")));
  walk.shot("charge");
  EXPECT_EQ(branch.log->unserved(), std::vector<std::string>{});
}

// Where a text has its room, on a phone (390x844) and a tablet (1280x800), every word of it is
// whole: the queue's segments, the online orders' and the bills' names and next steps, the done
// card's headline, a sale's buttons, the cart's title beside "Parked (1)"; and the floor's section
// chips stand inside the window from their start edge. (The print line is one line, cut by design.)
TEST_P(TerminalLayout, EveryWordWholeWhereItHasRoom) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  Branch branch;
  ASSERT_TRUE(branch.cloud);
  Terminal t(branch.home, branch.cloud->base_url(), GetParam().preferences);
  Walk walk(t, GetParam(), "whole");
  ASSERT_TRUE(karims_day(t));

  // The cart at 1280x800 with an order parked beside it.
  t.view().resize(1280, 800);
  ASSERT_TRUE(open_tab(t, QStringLiteral("sell")));
  ASSERT_TRUE(add_to_cart(t, kEspresso, 1));
  ASSERT_TRUE(t.tap(QStringLiteral("cart-park")));
  ASSERT_TRUE(t.gone(QStringLiteral("cart-count")));
  ASSERT_TRUE(add_to_cart(t, kEspresso, 1));
  ASSERT_TRUE(t.wait(QStringLiteral("cart-held")));
  walk.shot("sell-parked-1280x800");
  EXPECT_EQ(cut(t.find(QStringLiteral("cart-title"))), "");
  EXPECT_EQ(cut(t.find(QStringLiteral("cart-held"))), "");

  // On a phone the same cart charged from the bar: the done card's headline whole.
  t.view().resize(390, 844);
  ASSERT_TRUE(t.tap(QStringLiteral("sell-bar-cta")));
  ASSERT_TRUE(t.tap(kCard));
  ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
  ASSERT_TRUE(t.wait(QStringLiteral("done-headline")));
  walk.shot("done-390x844");
  EXPECT_EQ(cut(t.find(QStringLiteral("done-headline"))), "");
  ASSERT_TRUE(t.tap(QStringLiteral("done-new-sale")));
  ASSERT_TRUE(t.gone(QStringLiteral("done-card")));

  for (const QSize size : {QSize(390, 844), QSize(1280, 800)}) {
    SCOPED_TRACE(size.width());
    const bool phone = size.width() < 600;
    t.view().resize(size);
    // The queue's segments, its online orders (one accepted: "Start preparing") and its bills.
    (void)t.settled();
    ASSERT_TRUE(open_tab(t, QStringLiteral("queue")));
    ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-online")));
    ASSERT_TRUE(t.wait(QStringLiteral("queue-online-table")));
    if (phone) {
      const QString accept = t.wait_prefixed(QStringLiteral("queue-primary-"));
      ASSERT_FALSE(accept.isEmpty());
      ASSERT_TRUE(t.tap(accept));
      ASSERT_TRUE(t.wait_until(accept, [](QQuickItem* button) {
        return button->property("label").toString() != QStringLiteral("Accept") &&
               button->property("label").toString() != QStringLiteral("قبول");
      }));
    }
    walk.shot(phone ? "queue-online-390x844" : "queue-online-1280x800");
    EXPECT_EQ(cut(t.find(QStringLiteral("queue-segments"))), "");
    if (phone) {
      int rows = 0;
      for (QQuickItem* row : shown_prefixed(t.find(QStringLiteral("queue-online-table")), QStringLiteral("table-phone-row"))) {
        EXPECT_EQ(cut(row), "") << "an online order's row";
        ++rows;
      }
      EXPECT_GE(rows, 2) << "the seed's online orders";
    }
    ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-bills")));
    ASSERT_TRUE(t.wait_until(QStringLiteral("screen-queue"),
                             [](QQuickItem* q) { return q->property("shown").toString() == QStringLiteral("bills"); }));
    walk.shot(phone ? "queue-bills-390x844" : "queue-bills-1280x800");
    EXPECT_EQ(cut(t.find(QStringLiteral("queue-segments"))), "");
    if (phone) {
      for (QQuickItem* row : shown_prefixed(t.find(QStringLiteral("screen-queue")), QStringLiteral("table-phone-row")))
        EXPECT_EQ(cut(row), "") << "a bill's row";
    }

    // A sale's buttons: reprint, preview and points, refund and void (on a phone the sale's own page).
    ASSERT_TRUE(open_tab(t, QStringLiteral("orders")));
    const QString sale = t.wait_prefixed(QStringLiteral("orders-row-"));
    ASSERT_FALSE(sale.isEmpty());
    ASSERT_TRUE(t.tap(sale));
    ASSERT_TRUE(t.wait(QStringLiteral("sale-add-points")));
    walk.shot(phone ? "sale-390x844" : "sale-1280x800");
    for (const char* part : {"sale-receipt-row", "sale-refund", "sale-void"})
      EXPECT_EQ(cut(t.find(QString::fromLatin1(part))), "") << part;
    const QRectF window(0, 0, size.width(), size.height());
    for (const char* button : {"sale-reprint", "sale-preview", "sale-add-points"})
      EXPECT_TRUE(window.contains(in_window(t.find(QString::fromLatin1(button))))) << button;
    if (phone && t.find(QStringLiteral("header-back")) != nullptr) {
      ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
      ASSERT_TRUE(t.gone(QStringLiteral("sale-add-points")));
    }

    // The floor's chips from their start edge: every section's chip inside the window.
    ASSERT_TRUE(open_tab(t, QStringLiteral("floor")));
    ASSERT_TRUE(t.wait(QStringLiteral("floor-chips")));
    (void)t.settled();
    walk.shot(phone ? "floor-390x844" : "floor-1280x800");
    // The floor's title whole beside the arrivals and the waitlist (the seed has one of each).
    for (QQuickItem* title : shown_prefixed(t.find(QStringLiteral("screen-floor")), QStringLiteral("velto.header.title")))
      EXPECT_EQ(cut(title), "") << "the floor's title";
    const QList<QQuickItem*> sections = shown_prefixed(t.find(QStringLiteral("floor-chips")), QStringLiteral("floor-section-"));
    EXPECT_GE(sections.size(), 2);
    for (QQuickItem* chip : sections)
      EXPECT_TRUE(window.contains(in_window(chip))) << chip->objectName().toStdString() << " at " << in_window(chip).x();
  }
  EXPECT_EQ(branch.log->unserved(), std::vector<std::string>{});
}

// A page's header stands on the page's own ground: its body scrolled beneath it draws nothing into
// the header's band, on a phone and a tablet (the drawer home with its cash movements, the cash
// page, Record waste, Settings, the cash spot's report).
TEST_P(TerminalLayout, HeadersStandOverScrolledContentUnchanged) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  Branch branch;
  ASSERT_TRUE(branch.cloud);
  Terminal t(branch.home, branch.cloud->base_url(), GetParam().preferences);
  Walk walk(t, GetParam(), "headers");
  ASSERT_TRUE(karims_day(t));
  ASSERT_TRUE(open_tab(t, QStringLiteral("till")));
  for (const char* amount : {"20", "35"}) {
    ASSERT_TRUE(t.tap(QStringLiteral("till-link-cash")));
    ASSERT_TRUE(t.tap(QStringLiteral("cash-pay-in")));
    ASSERT_TRUE(t.fill(QStringLiteral("cash-amount"), QString::fromLatin1(amount)));
    ASSERT_TRUE(t.fill(QStringLiteral("cash-note"), QStringLiteral("Float for change")));
    ASSERT_TRUE(t.tap(QStringLiteral("cash-record")));
    ASSERT_TRUE(t.wait(QStringLiteral("cash-row-0")));
    ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
    ASSERT_TRUE(t.wait(QStringLiteral("till-link-cash")));
  }
  const QString header = QStringLiteral("velto.page.header");
  for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
    SCOPED_TRACE(size.width());
    t.view().resize(size);
    ASSERT_TRUE(t.wait(QStringLiteral("till-link-cash")));
    walk.shot(size.width() > 800 ? "till-1280x800" : "till-390x844");
    EXPECT_EQ(header_band_changes(t, QStringLiteral("screen-till"), header), 0) << "the drawer home";
    ASSERT_TRUE(t.tap(QStringLiteral("till-link-cash")));
    ASSERT_TRUE(t.wait(QStringLiteral("cash-row-1")));
    EXPECT_EQ(header_band_changes(t, QStringLiteral("screen-cash"), header), 0) << "the cash page";
    ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
    ASSERT_TRUE(t.gone(QStringLiteral("screen-cash")));
    // On a phone the link rests under the tab bar: scrolled up to the middle first.
    ASSERT_TRUE(Terminal::scroll_into_view(t.find(QStringLiteral("till-link-waste"))));
    ASSERT_TRUE(t.tap(QStringLiteral("till-link-waste")));
    ASSERT_TRUE(t.wait(QStringLiteral("screen-waste")));
    EXPECT_EQ(header_band_changes(t, QStringLiteral("screen-waste"), header), 0) << "Record waste";
    ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
    ASSERT_TRUE(t.wait(QStringLiteral("till-link-cash")));
  }
  t.view().resize(1280, 800);
  ASSERT_TRUE(t.tap(QStringLiteral("rail-person")));
  ASSERT_TRUE(t.tap(QStringLiteral("person-settings")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-settings")));
  EXPECT_EQ(header_band_changes(t, QStringLiteral("screen-settings"), header), 0) << "Settings";
  EXPECT_EQ(branch.log->unserved(), std::vector<std::string>{});
}

// The screens staff found cut, at a phone's 390x844, an upright tablet's 800x1280 and a landscape
// one's 1280x800: where the window gives a text its room, every word of it reads whole. The floor
// plan's chips (T1's time seated), the orders' rows, the online orders' channels and the past
// tills' rows.
TEST_P(TerminalLayout, CrampedScreensReadWholeAtEachSize) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  Branch branch;
  ASSERT_TRUE(branch.cloud);
  Terminal t(branch.home, branch.cloud->base_url(), GetParam().preferences);
  Walk walk(t, GetParam(), "cramped");
  ASSERT_TRUE(karims_day(t));
  for (const QSize size : {QSize(390, 844), QSize(800, 1280), QSize(1280, 800)}) {
    const std::string name = std::to_string(size.width()) + "x" + std::to_string(size.height());
    SCOPED_TRACE(name);
    const bool phone = size.width() < 600;
    t.view().resize(size);
    (void)t.settled();

    // The floor (a tablet's plan: each table's chips).
    ASSERT_TRUE(open_tab(t, QStringLiteral("floor")));
    ASSERT_TRUE(t.wait(QStringLiteral("floor-chips")));
    walk.shot(("floor-" + name).c_str());
    EXPECT_EQ(cut(t.find(QStringLiteral("screen-floor"))), "") << "the floor";

    // The orders' rows: time, type and payment of each sale.
    ASSERT_TRUE(open_tab(t, QStringLiteral("orders")));
    ASSERT_FALSE(t.wait_prefixed(QStringLiteral("orders-row-")).isEmpty());
    walk.shot(("orders-" + name).c_str());
    EXPECT_EQ(cut(t.find(QStringLiteral("orders-list"))), "") << "the orders' rows";
    // A sale's void sheet: its words whole, the stock going back said as what happens.
    ASSERT_TRUE(t.tap(t.wait_prefixed(QStringLiteral("orders-row-"))));
    ASSERT_TRUE(t.tap(QStringLiteral("sale-void")));
    ASSERT_TRUE(t.wait(QStringLiteral("void-stock")));
    walk.shot(("void-" + name).c_str());
    EXPECT_EQ(cut(t.find(QStringLiteral("void-sheet"))), "") << "the void sheet";
    ASSERT_TRUE(t.tap(QStringLiteral("void-close")));
    ASSERT_TRUE(t.gone(QStringLiteral("void-sheet")));
    if (phone && t.find(QStringLiteral("header-back")) != nullptr) {
      ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
      ASSERT_TRUE(t.gone(QStringLiteral("sale-void")));
    }

    // The online orders: each channel's words, its payment and its ready time, and the heading.
    ASSERT_TRUE(open_tab(t, QStringLiteral("queue")));
    ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-online")));
    ASSERT_TRUE(t.wait(QStringLiteral("queue-online-table")));
    (void)t.wait_prefixed(QStringLiteral("queue-primary-"));
    walk.shot(("queue-online-" + name).c_str());
    EXPECT_EQ(cut(t.find(QStringLiteral("queue-online-table"))), "") << "the online orders";

    // The past tills: each till's day, its times and its figures.
    ASSERT_TRUE(open_tab(t, QStringLiteral("till")));
    ASSERT_TRUE(t.tap(QStringLiteral("till-link-history")));
    ASSERT_TRUE(t.wait(QStringLiteral("tills-table")));
    (void)t.wait_prefixed(QStringLiteral("till-status-"));
    walk.shot(("till-history-" + name).c_str());
    EXPECT_EQ(cut(t.find(QStringLiteral("screen-till-history"))), "") << "the past tills";
    ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
    ASSERT_TRUE(t.gone(QStringLiteral("screen-till-history")));
    (void)phone;
  }
  EXPECT_EQ(branch.log->unserved(), std::vector<std::string>{});
}

// Whether `item` stands whole inside what `viewport` shows of it (a flickable's visible part).
bool shown_within(QQuickItem* item, QQuickItem* viewport) {
  return item != nullptr && viewport != nullptr && in_window(viewport).adjusted(-0.5, -0.5, 0.5, 0.5).contains(in_window(item));
}

// The cart on a tablet, upright and landscape: the deal offered once the third hibiscus is in
// stands in view with its words whole, and so does the applied deal's row; a line's tools, opened,
// are scrolled into the cart's view. The cash page's pay-out with its advance: the advance's words
// whole.
TEST_P(TerminalLayout, TheCartsDealsAndToolsStandInViewAndWhole) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  Branch branch;
  ASSERT_TRUE(branch.cloud);
  Terminal t(branch.home, branch.cloud->base_url(), GetParam().preferences);
  Walk walk(t, GetParam(), "cart");
  ASSERT_TRUE(karims_day(t));
  const QString drinks = QStringLiteral("category-29edc46d-69e2-5f90-b0e4-bbb8a15cbc2f");
  for (const QSize size : {QSize(800, 1280), QSize(1280, 800)}) {
    const std::string name = std::to_string(size.width()) + "x" + std::to_string(size.height());
    SCOPED_TRACE(name);
    t.view().resize(size);
    (void)t.settled();
    ASSERT_TRUE(open_tab(t, QStringLiteral("sell")));
    ASSERT_TRUE(t.wait(QStringLiteral("screen-sell")));
    // A cart of five drinks asked for no choices before the three hibiscus: more lines than the
    // cart shows at once.
    int count = 0;
    ASSERT_TRUE(t.tap(QStringLiteral("category-adac7ea8-3863-5e0d-abe9-3b8e9250a46b")));  // hot drinks
    for (const char* id : {"d684ee2a-c550-5d76-8476-18f9409ef91d", "318cef1d-3ea4-517c-8b7c-4f0406ad5384",
                           "0e0be4d6-f834-54f1-8455-9843e644f7c1"})  // espresso, Turkish coffee, mint tea
      ASSERT_TRUE(add_to_cart(t, QStringLiteral("tile-") + QString::fromLatin1(id), ++count));
    ASSERT_TRUE(t.tap(drinks));
    for (const char* id : {"ad801d4d-3b22-5f91-9dc6-ad34041186c6", "0d3b8ad0-97ce-5ed8-a266-c53a4937f547"})
      ASSERT_TRUE(add_to_cart(t, QStringLiteral("tile-") + QString::fromLatin1(id), ++count));  // lemon mint, water
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(add_to_cart(t, kHibiscus, ++count));
    const QString offered = QStringLiteral("deal-") + kHibiscusDeal;
    ASSERT_TRUE(t.wait(offered)) << shown_names(t, "deal");
    walk.shot(("deal-offered-" + name).c_str());
    QQuickItem* lines = t.find(QStringLiteral("cart-lines"));
    EXPECT_TRUE(shown_within(t.find(offered), lines)) << "the deal offered stands in the cart's view";
    EXPECT_EQ(cut(t.find(QStringLiteral("cart-panel"))), "") << "the cart with the deal offered";
    ASSERT_TRUE(t.tap(QStringLiteral("deal-apply-") + kHibiscusDeal));
    const QString applied = t.wait_prefixed(QStringLiteral("deal-applied-"));
    ASSERT_FALSE(applied.isEmpty());
    walk.shot(("deal-applied-" + name).c_str());
    EXPECT_EQ(cut(t.find(QStringLiteral("cart-panel"))), "") << "the cart with the deal applied";

    // The last line, scrolled to the cart's foot, selected: its tools open in the cart's view.
    if (QQuickItem* last = t.find(QStringLiteral("line-edit-") + kHibiscus.mid(5));
        last != nullptr && in_window(last).bottom() + 16 > in_window(lines).bottom()) {
      lines->setProperty("contentY", lines->property("contentY").toReal() + in_window(last).bottom() + 16 -
                                         in_window(lines).bottom());
    }
    (void)t.settled();
    ASSERT_TRUE(t.tap(QStringLiteral("line-edit-") + kHibiscus.mid(5)));
    (void)t.settled();
    const QList<QQuickItem*> tools = shown_prefixed(lines, QStringLiteral("line-tools-"));
    ASSERT_EQ(tools.size(), 1);
    walk.shot(("line-tools-" + name).c_str());
    EXPECT_TRUE(shown_within(tools.first(), lines)) << "the line's tools stand in the cart's view";
    ASSERT_TRUE(t.tap(QStringLiteral("line-edit-") + kHibiscus.mid(5)));
    ASSERT_TRUE(t.gone(tools.first()->objectName()));
    ASSERT_TRUE(t.tap(QStringLiteral("cart-more")));
    ASSERT_TRUE(t.tap(QStringLiteral("cart-clear")));
    ASSERT_TRUE(t.tap(QStringLiteral("modal-primary")));
    ASSERT_TRUE(t.gone(QStringLiteral("cart-count")));

    // The cash page's pay-out.
    ASSERT_TRUE(open_tab(t, QStringLiteral("till")));
    ASSERT_TRUE(t.tap(QStringLiteral("till-link-cash")));
    ASSERT_TRUE(t.tap(QStringLiteral("cash-pay-out")));
    (void)t.settled();
    walk.shot(("cash-pay-out-" + name).c_str());
    EXPECT_EQ(cut(t.find(QStringLiteral("screen-cash"))), "") << "the cash page's pay-out";
    ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
    ASSERT_TRUE(t.gone(QStringLiteral("screen-cash")));
  }
  EXPECT_EQ(branch.log->unserved(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Looks, TerminalLayout, ::testing::Values(kEnglishLight, kArabicDark),
                         [](const ::testing::TestParamInfo<Look>& info) {
                           return std::string(info.param.name) == "en-light" ? std::string("en") : std::string("ar");
                         });

}  // namespace
}  // namespace velto::devcloud
