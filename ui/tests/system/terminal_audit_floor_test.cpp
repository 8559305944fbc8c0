// The floor's, the queue's, the orders' and the till's screens as staff reach them, at a phone's
// 390x844, an upright tablet's 800x1280 and a landscape one's 1280x800, in English light and Arabic
// dark (one walk a size and a look, each its own test): every screen, sheet and notable state read
// for texts cut where they have the room and for controls out of reach, a picture of each step
// written under VELTO_WALKTHROUGH_DIR when it is set. The driver of ui/tests/system/terminal_driver.h over
// the stand-in in this process, the real UI program over the real libvelto_core.so, offscreen.
//
// The floor holds tables seated 5 minutes, 15 minutes and an hour and a quarter ago (by another
// terminal, through the service), round and square, in both sections: their time chips read whole
// on the plan at every size, or the chip gives way whole.
//
// Then T1's bill is charged from its page and cleared from the done card, the till closed short
// with its reason (refused first without it) and its Z report read, the till tab looked at with no
// till open, and Youssef, the waiter, signs in: his floor, his bills, his bill and its void sheet,
// and his Me tab.
// The plan stands still on a phone when a move starts (the banner's place is kept for its two lines).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QQuickItem>
#include <QRectF>
#include <QSize>
#include <QString>

#include <string>
#include <vector>

#include "base/http/client.h"
#include "core/store/names.h"
#include "devcloud/dev_cloud.h"
#include "devcloud/standin_requests.h"
#include "testing/printed_warnings.h"
#include "ui/tests/system/screen_audit.h"
#include "ui/tests/system/terminal_day.h"
#include "ui/tests/system/terminal_driver.h"

namespace velto::devcloud::audit_floor {
namespace {

using namespace day;
using audit::Audit;
using audit::close_by_escape;
using audit::in_reach;
using audit::in_window;
using audit::look_at;

const QString kTerrace = QStringLiteral("e8e56375-0225-58b8-bf8f-79b6b355b6df");
const QString kTable = QStringLiteral("table-") + kT1;

// Tables seated by another terminal before this one enrols, `minutes` ago each: the time chips
// "5m", "15m" and "1h 15m" on round and square tables of both sections.
struct Seated {
  const char* table;
  int minutes;
};
constexpr Seated kSeated[] = {
    {"0452fc1e-c55c-542d-b693-122c0cdfc4b8", 15},  // T2, square
    {"5a4a3c23-0875-510c-a51e-1d575ee32afa", 75},  // T3, round
    {"c3f1bdb3-4af8-5cd6-9fa3-305394a8c87c", 5},   // T4, square
    {"f403ea93-08a3-524e-9c73-5fc23b175c5f", 5},   // T5, round
    {"3f1440fd-7315-540e-85fd-a675d1becaff", 75},  // T6, square
    {"e99fefe9-d373-5d27-bf59-4c20aca9b031", 15},  // T7, round
};

bool seat_elsewhere(const std::string& base) {
  const http::HeaderList bearer = bearer_of(base, "1234");
  if (bearer.empty()) {
    ADD_FAILURE() << "no sign-in at the service";
    return false;
  }
  // Some seconds into the minute, so the chip reads its minutes through the walk's first screens.
  const QDateTime now = QDateTime::currentDateTimeUtc();
  for (const Seated& s : kSeated) {
    const std::string at = now.addSecs(-60 * s.minutes - 5).toString(Qt::ISODate).toStdString();
    const std::string body = R"({"op":")" + std::string(store::op::hold_table) + R"(","table_id":")" + s.table +
                             R"(","teller_id":"t","request":{"party_size":2,"seated_at":")" + at + R"("}})";
    const http::Response held = send("POST", base + "/sync/replay", body, bearer);
    if (held.status != 200) {
      ADD_FAILURE() << "the hold of " << s.table << ": " << held.status << " " << held.body;
      return false;
    }
  }
  return true;
}

// Karim, the manager, signed in; the open-till form looked at, his till opened; an espresso sold
// by card at the counter; T1 seated with two rounds of an espresso.
bool karims_day(Terminal& t, Walk& walk) {
  if (!t.enrol_and_enter(QStringLiteral("5678"))) return false;
  if (!t.wait(QStringLiteral("open-till-form"))) return false;
  look_at(t, walk, "open-till", QStringLiteral("open-till-form"));
  if (!t.fill(QStringLiteral("open-till-amount"), QStringLiteral("500")) || !t.tap(QStringLiteral("open-till-button")))
    return false;
  // The sales on a landscape tablet, where the cart counts what it holds.
  t.view().resize(1280, 800);
  if (!open_tab(t, QStringLiteral("sell")) || !add_to_cart(t, kEspresso, 1)) return false;
  if (!t.tap(QStringLiteral("cart-cta")) || !t.wait(QStringLiteral("charge-sheet")) ||
      !t.tap(kCard) || !t.tap(QStringLiteral("charge-charge")) || !t.tap(QStringLiteral("done-new-sale")) ||
      !t.gone(QStringLiteral("done-card")))
    return false;
  if (!open_tab(t, QStringLiteral("floor"))) return false;
  const QString table = QStringLiteral("table-") + kT1;
  if (!t.tap(table) || !t.tap(QStringLiteral("floor-detail-seatAndOrder"))) return false;
  for (int round = 0; round < 2; ++round) {
    if (round > 0 && !(t.tap(table) && t.tap(QStringLiteral("floor-detail-addRound")))) return false;
    if (!t.wait_until(QStringLiteral("screen-sell"), [](QQuickItem* s) { return s->property("tableId").toString() == kT1; }))
      return false;
    if (!add_to_cart(t, kEspresso, 1)) return false;
    if (!t.tap(QStringLiteral("cart-cta")) || !t.gone(QStringLiteral("screen-sell")))
      return false;
  }
  return true;
}

// The walk after Karim's day, a step each; every step leaves the screen as the next one starts.
struct FloorWalk {
  Terminal& t;
  Walk& walk;
  bool phone;

  // The plan of each section: every glyph's label and chips whole (a time chip that has no room
  // gives way whole, never "1…"); the list of both sections.
  void plans_and_lists() {
    ASSERT_TRUE(open_tab(t, QStringLiteral("floor")));
    ASSERT_TRUE(t.wait(QStringLiteral("floor-chips")));
    ASSERT_TRUE(t.tap(QStringLiteral("floor-view-plan")));
    ASSERT_TRUE(t.wait(kTable));
    look_at(t, walk, "floor-plan-indoor", QStringLiteral("screen-floor"));
    ASSERT_TRUE(t.tap(QStringLiteral("floor-section-") + kTerrace));
    ASSERT_TRUE(t.gone(kTable));
    look_at(t, walk, "floor-plan-terrace", QStringLiteral("screen-floor"));
    ASSERT_TRUE(t.tap(QStringLiteral("floor-view-list")));
    (void)t.wait_prefixed(QStringLiteral("floor-row-"));
    look_at(t, walk, "floor-list-terrace", QStringLiteral("screen-floor"));
    ASSERT_TRUE(t.tap(QStringLiteral("floor-section-017c9dc5-82b1-5564-bfde-b04d57a4c1b7")));
    ASSERT_TRUE(t.wait(QStringLiteral("floor-row-") + kT1));
    look_at(t, walk, "floor-list-indoor", QStringLiteral("screen-floor"));
    ASSERT_TRUE(t.tap(QStringLiteral("floor-view-plan")));
    ASSERT_TRUE(t.wait(kTable));
  }

  // T1's inspector (a phone's sheet), its move with the banner, a seated table's swap asked and
  // refused, the move ended by the banner.
  void inspector_and_move() {
    ASSERT_TRUE(t.tap(kTable));
    ASSERT_TRUE(t.wait(QStringLiteral("floor-detail-move")));
    look_at(t, walk, "floor-inspector", QStringLiteral("floor-detail"));
    // The plan's place before the move starts, and once its banner shows: the place kept for the
    // banner holds it whole (on a phone its English takes two lines), so the plan stays still.
    const QRectF plan_before = in_window(t.find(QStringLiteral("floor-canvas")));
    ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-move")));
    ASSERT_TRUE(t.wait(QStringLiteral("floor-move-banner")));
    look_at(t, walk, "floor-move", QStringLiteral("screen-floor"));
    const QRectF plan_after = in_window(t.find(QStringLiteral("floor-canvas")));
    EXPECT_EQ(plan_after.top(), plan_before.top()) << "the plan moved down as the move started";
    EXPECT_EQ(plan_after.height(), plan_before.height()) << "the plan shrank as the move started";
    in_reach(t, QStringLiteral("floor-move-banner"));
    ASSERT_TRUE(t.tap(QStringLiteral("table-0452fc1e-c55c-542d-b693-122c0cdfc4b8")));  // T2
    ASSERT_TRUE(t.wait(QStringLiteral("modal-primary")));
    look_at(walk, "floor-swap", t.find(QStringLiteral("modal-primary"))->parentItem());
    ASSERT_TRUE(t.tap(QStringLiteral("modal-secondary")));
    ASSERT_TRUE(t.gone(QStringLiteral("modal-primary")));
    if (t.find(QStringLiteral("floor-move-banner")) != nullptr) {
      ASSERT_TRUE(t.tap(QStringLiteral("floor-move-banner")));
    }
    ASSERT_TRUE(t.gone(QStringLiteral("floor-move-banner")));
  }

  // T1's history, below the inspector's fold on a tablet.
  void table_history() {
    if (t.find(QStringLiteral("floor-detail-history")) == nullptr) {
      ASSERT_TRUE(t.tap(kTable));
    }
    ASSERT_TRUE(t.wait(QStringLiteral("floor-detail-history")));
    // Swiped up to it, as a person does.
    (void)Terminal::scroll_into_view(t.find(QStringLiteral("floor-detail-history")));
    ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-history")));
    ASSERT_TRUE(t.wait(QStringLiteral("table-history-sheet")));
    ASSERT_TRUE(t.gone(QStringLiteral("history-loading")));
    look_at(t, walk, "table-history", QStringLiteral("table-history-sheet"));
    ASSERT_TRUE(t.tap(QStringLiteral("history-close")));
    ASSERT_TRUE(t.gone(QStringLiteral("table-history-sheet")));
  }

  // T1's bill, its table actions, a line's void sheet.
  void bill_and_void() {
    if (t.find(QStringLiteral("floor-detail-openBill")) == nullptr) {
      ASSERT_TRUE(t.tap(kTable));
    }
    ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-openBill")));
    ASSERT_TRUE(t.wait(QStringLiteral("screen-bill")));
    const QString bill_line = t.wait_prefixed(QStringLiteral("bill-line-"));
    look_at(t, walk, "bill", QStringLiteral("screen-bill"));
    ASSERT_TRUE(t.tap(QStringLiteral("bill-more")));
    ASSERT_TRUE(t.wait(QStringLiteral("bill-more-sheet")));
    look_at(t, walk, "bill-more", QStringLiteral("bill-more-sheet"));
    ASSERT_TRUE(close_by_escape(t, QStringLiteral("bill-more-sheet")));
    ASSERT_TRUE(t.tap(bill_line));
    ASSERT_NO_FATAL_FAILURE(void_sheet("bill-void-line"));
    ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
    ASSERT_TRUE(t.gone(QStringLiteral("screen-bill")));
  }

  // A line's void sheet, opened by a tap on the line: its reason picked, its confirm in reach; closed.
  void void_sheet(const char* step) {
    ASSERT_TRUE(t.wait(QStringLiteral("waiter-void-sheet")));
    ASSERT_TRUE(t.tap(QStringLiteral("void-void.reason_mistake")));
    look_at(t, walk, step, QStringLiteral("waiter-void-sheet"));
    in_reach(t, QStringLiteral("void-confirm"));
    ASSERT_TRUE(t.tap(QStringLiteral("void-close")));
    ASSERT_TRUE(t.gone(QStringLiteral("waiter-void-sheet")));
  }

  // The waitlist (its wish for any table of the terrace: the table picker) and the arrivals (the
  // seed's one of each).
  void waitlist_and_arrivals() {
    ASSERT_TRUE(t.tap(QStringLiteral("floor-waitlist")));
    ASSERT_TRUE(t.wait(QStringLiteral("floor-waitlist-sheet")));
    look_at(t, walk, "floor-waitlist", QStringLiteral("floor-waitlist-sheet"));
    ASSERT_TRUE(t.tap(QStringLiteral("floor-sheet-row-21c7dc37-0418-5acd-ae67-6a34d46ca3a7")));
    ASSERT_TRUE(t.wait(QStringLiteral("table-picker")));
    look_at(t, walk, "floor-table-picker", QStringLiteral("table-picker"));
    ASSERT_TRUE(close_by_escape(t, QStringLiteral("table-picker")));
    ASSERT_TRUE(t.tap(QStringLiteral("floor-arrivals")));
    ASSERT_TRUE(t.wait(QStringLiteral("floor-arrivals-sheet")));
    look_at(t, walk, "floor-arrivals", QStringLiteral("floor-arrivals-sheet"));
    ASSERT_TRUE(close_by_escape(t, QStringLiteral("floor-arrivals-sheet")));
  }

  // The queue: the online orders (with a pane, its decline and cancel sheets; in one pane an
  // order's sheet), the bills, the kitchen board.
  void queue() {
    ASSERT_TRUE(open_tab(t, QStringLiteral("queue")));
    ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-online")));
    ASSERT_TRUE(t.wait(QStringLiteral("queue-online-table")));
    (void)t.wait_prefixed(QStringLiteral("queue-primary-"));
    look_at(t, walk, "queue-online", QStringLiteral("queue-online"));
    if (t.find(QStringLiteral("queue-online-pane")) != nullptr) {
      // The pane's footer declines the order shown.
      ASSERT_TRUE(t.tap(QStringLiteral("queue-pane-decline")));
      ASSERT_TRUE(t.wait(QStringLiteral("queue-decline-sheet")));
      look_at(t, walk, "queue-decline", QStringLiteral("queue-decline-sheet"));
      ASSERT_TRUE(close_by_escape(t, QStringLiteral("queue-decline-sheet")));
      // Accepted, the order is cancelled from the pane: the cancel sheet.
      ASSERT_TRUE(t.tap(QStringLiteral("queue-pane-primary")));
      ASSERT_TRUE(t.wait(QStringLiteral("queue-pane-cancel")));
      ASSERT_TRUE(t.tap(QStringLiteral("queue-pane-cancel")));
      ASSERT_TRUE(t.wait(QStringLiteral("queue-cancel-sheet")));
      look_at(t, walk, "queue-cancel", QStringLiteral("queue-cancel-sheet"));
      ASSERT_TRUE(close_by_escape(t, QStringLiteral("queue-cancel-sheet")));
    } else {
      // One pane: a row's tap opens the order's details in a sheet.
      const QString row = t.find(QStringLiteral("queue-online-table"), QStringLiteral("table-phone-row")) != nullptr
                              ? QStringLiteral("table-phone-row")
                              : QStringLiteral("cell-customerName");
      ASSERT_TRUE(t.tap(QStringLiteral("queue-online-table"), row));
      ASSERT_TRUE(t.wait(QStringLiteral("queue-order-sheet")));
      look_at(t, walk, "queue-order-sheet", QStringLiteral("queue-order-sheet"));
      ASSERT_TRUE(close_by_escape(t, QStringLiteral("queue-order-sheet")));
    }
    ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-bills")));
    ASSERT_TRUE(t.wait(QStringLiteral("queue-bills-table")));
    look_at(t, walk, "queue-bills", QStringLiteral("queue-bills"));
    ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-kitchen")));
    ASSERT_TRUE(t.wait_prefixed(QStringLiteral("kds-card-")) != QString());
    look_at(t, walk, "queue-kitchen", QStringLiteral("kds-board"));
  }

  // The orders: a sale and its refund sheet.
  void orders() {
    ASSERT_TRUE(open_tab(t, QStringLiteral("orders")));
    ASSERT_TRUE(t.tap(t.wait_prefixed(QStringLiteral("orders-row-"))));
    ASSERT_TRUE(t.wait(QStringLiteral("sale-refund")));
    look_at(t, walk, "orders-sale", QStringLiteral("screen-orders"));
    ASSERT_TRUE(t.tap(QStringLiteral("sale-refund")));
    ASSERT_TRUE(t.wait(QStringLiteral("refund-sheet")));
    look_at(t, walk, "orders-refund", QStringLiteral("refund-sheet"));
    ASSERT_TRUE(t.tap(QStringLiteral("refund-close")));
    ASSERT_TRUE(t.gone(QStringLiteral("refund-sheet")));
    if (phone && t.find(QStringLiteral("header-back")) != nullptr) {
      ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
      ASSERT_TRUE(t.gone(QStringLiteral("sale-refund")));
    }
  }

  // T1's bill charged from its page (a sheet on a tablet, a page on a phone): the done card's
  // "Cleared".
  void bill_charged_and_cleared() {
    ASSERT_TRUE(open_tab(t, QStringLiteral("floor")));
    ASSERT_TRUE(t.tap(kTable));
    ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-openBill")));
    ASSERT_TRUE(t.wait(QStringLiteral("screen-bill")));
    (void)t.wait_prefixed(QStringLiteral("bill-line-"));
    (void)Terminal::scroll_into_view(t.find(QStringLiteral("bill-charge")));
    ASSERT_TRUE(t.tap(QStringLiteral("bill-charge")));
    ASSERT_TRUE(wait_for([&] {
      return t.find(QStringLiteral("charge-sheet")) != nullptr || t.find(QStringLiteral("charge-sheet-page")) != nullptr;
    }));
    ASSERT_TRUE(t.tap(kCard));
    ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
    ASSERT_TRUE(t.wait(QStringLiteral("done-clear")));
    (void)t.settled();
    look_at(t, walk, "bill-charged");
    in_reach(t, QStringLiteral("done-clear"));
    ASSERT_TRUE(t.tap(QStringLiteral("done-clear")));
    ASSERT_TRUE(wait_for([&] {
      return t.find(QStringLiteral("done-card")) == nullptr && t.find(QStringLiteral("done-page")) == nullptr;
    }));
    if (t.find(QStringLiteral("screen-bill")) != nullptr && t.find(QStringLiteral("header-back")) != nullptr) {
      ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
    }
    ASSERT_TRUE(t.gone(QStringLiteral("screen-bill")));
  }

  // A link of the till tab's (on a phone perhaps under the tab bar: swiped to first) opening
  // `screen`, looked at, and left by the header's back.
  void till_page(const QString& link, const QString& screen, const char* step) {
    ASSERT_TRUE(Terminal::scroll_into_view(t.find(link)));
    ASSERT_TRUE(t.tap(link));
    ASSERT_TRUE(t.wait(screen));
    look_at(t, walk, step, screen);
    ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
    ASSERT_TRUE(t.gone(screen));
  }

  // The till tab: the manager's actions, the cash page's pay-out, Record waste, the punch sheet.
  void till() {
    ASSERT_TRUE(open_tab(t, QStringLiteral("till")));
    ASSERT_TRUE(t.wait(QStringLiteral("till-link-cash")));
    look_at(t, walk, "till", QStringLiteral("screen-till"));
    ASSERT_TRUE(t.tap(QStringLiteral("till-review-banner")));
    ASSERT_TRUE(t.wait(QStringLiteral("screen-manager-actions")));
    look_at(t, walk, "till-manager-actions", QStringLiteral("screen-manager-actions"));
    ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
    ASSERT_TRUE(t.gone(QStringLiteral("screen-manager-actions")));
    ASSERT_TRUE(t.tap(QStringLiteral("till-link-cash")));
    ASSERT_TRUE(t.tap(QStringLiteral("cash-pay-out")));
    look_at(t, walk, "till-pay-out", QStringLiteral("screen-cash"));
    ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
    ASSERT_TRUE(t.gone(QStringLiteral("screen-cash")));
    ASSERT_NO_FATAL_FAILURE(till_page(QStringLiteral("till-link-waste"), QStringLiteral("screen-waste"), "till-waste"));
    ASSERT_TRUE(Terminal::scroll_into_view(t.find(QStringLiteral("till-link-punch"))));
    ASSERT_TRUE(t.tap(QStringLiteral("till-link-punch")));
    ASSERT_TRUE(t.wait(QStringLiteral("till-punch-sheet")));
    look_at(t, walk, "till-punch", QStringLiteral("till-punch-sheet"));
    ASSERT_TRUE(close_by_escape(t, QStringLiteral("till-punch-sheet")));
  }

  // The till closed five short of the float (the day's sales were by card): the verdict asks a
  // reason, and the close is refused until it is given; the held orders (the tables seated
  // elsewhere) and the last till's question as they come; the Z report.
  void till_closed_short() {
    ASSERT_TRUE(t.tap(phone ? QStringLiteral("till-close") : QStringLiteral("till-header-close")));
    ASSERT_TRUE(t.wait(QStringLiteral("screen-close-till")));
    look_at(t, walk, "till-close", QStringLiteral("screen-close-till"));
    ASSERT_TRUE(t.wait(QStringLiteral("close-verdict-place")));
    ASSERT_TRUE(t.fill(QStringLiteral("close-count"), QStringLiteral("495")));
    ASSERT_TRUE(t.wait(QStringLiteral("close-reason-required")));
    look_at(t, walk, "till-close-short", QStringLiteral("screen-close-till"));
    (void)Terminal::scroll_into_view(t.find(QStringLiteral("close-button")));
    ASSERT_TRUE(t.tap(QStringLiteral("close-button")));
    ASSERT_TRUE(t.wait(QStringLiteral("close-error")));
    look_at(t, walk, "till-close-refused", QStringLiteral("screen-close-till"));
    in_reach(t, QStringLiteral("close-error"));
    (void)Terminal::scroll_into_view(t.find(QStringLiteral("close-note")));
    ASSERT_TRUE(t.fill(QStringLiteral("close-note"), QStringLiteral("Coins short")));
    (void)Terminal::scroll_into_view(t.find(QStringLiteral("close-button")));
    ASSERT_TRUE(t.tap(QStringLiteral("close-button")));
    ASSERT_TRUE(wait_for([&] {
      return t.find(QStringLiteral("held-close-sheet")) != nullptr || t.find(QStringLiteral("modal-primary")) != nullptr ||
             t.find(QStringLiteral("till-report-sheet")) != nullptr;
    }));
    if (t.find(QStringLiteral("held-close-sheet")) != nullptr) {
      look_at(t, walk, "till-close-held", QStringLiteral("held-close-sheet"));
      in_reach(t, QStringLiteral("held-close-continue"));
      ASSERT_TRUE(t.tap(QStringLiteral("held-close-continue")));
      ASSERT_TRUE(wait_for([&] {
        return t.find(QStringLiteral("modal-primary")) != nullptr || t.find(QStringLiteral("till-report-sheet")) != nullptr;
      }));
    }
    if (t.find(QStringLiteral("modal-primary")) != nullptr) {
      look_at(walk, "till-close-last", t.find(QStringLiteral("modal-primary"))->parentItem());
      ASSERT_TRUE(t.tap(QStringLiteral("modal-primary")));
    }
    ASSERT_TRUE(t.wait(QStringLiteral("till-report-sheet"))) << "the Z report after the close";
    ASSERT_TRUE(t.wait(QStringLiteral("till-report-body")));
    look_at(t, walk, "till-z-report", QStringLiteral("till-report-sheet"));
    (void)Terminal::scroll_into_view(t.find(QStringLiteral("till-report-done")));
    ASSERT_TRUE(t.tap(QStringLiteral("till-report-done")));
    ASSERT_TRUE(t.gone(QStringLiteral("screen-close-till")));
  }

  // No till open: the till tab alone, its open-till form from the last close.
  void no_till_open() {
    ASSERT_TRUE(t.wait(QStringLiteral("open-till-form")));
    (void)t.settled();
    look_at(t, walk, "till-none-open", QStringLiteral("screen-till"));
    EXPECT_EQ(t.find(QStringLiteral("screen-sell")), nullptr) << "a sell tab with no till open";
  }

  // Youssef, the waiter, signed in: his floor (on the list), T1 seated again with a round sent on
  // a landscape tablet (where the cart counts what it holds), his bills, his bill and its void sheet,
  // and his Me tab as he reaches it from his bar: his bill among his own.
  void waiter() {
    ASSERT_TRUE(t.tap(phone ? QStringLiteral("top-person") : QStringLiteral("rail-person")));
    ASSERT_TRUE(t.tap(QStringLiteral("person-sign-out")));
    ASSERT_TRUE(t.tap(QStringLiteral("modal-primary")));
    ASSERT_TRUE(t.wait(QStringLiteral("pin-pad")));
    ASSERT_TRUE(t.enter_pin(QStringLiteral("2468")));
    ASSERT_TRUE(t.wait_until(QStringLiteral("role-shell"),
                             [](QQuickItem* s) { return s->property("personName").toString() == QStringLiteral("Youssef"); }));
    ASSERT_TRUE(t.wait(QStringLiteral("screen-floor")));
    const auto t1_shown = [&] { return t.find(kTable) != nullptr || t.find(QStringLiteral("floor-row-") + kT1) != nullptr; };
    ASSERT_TRUE(wait_for(t1_shown));
    (void)t.settled();
    look_at(t, walk, "waiter-floor", QStringLiteral("screen-floor"));
    const QSize size = t.view().size();
    t.view().resize(1280, 800);
    ASSERT_TRUE(wait_for([&] { return !t.property_of(QStringLiteral("role-shell"), "phone").toBool(); }));
    (void)t.settled();
    ASSERT_TRUE(wait_for(t1_shown));
    ASSERT_TRUE(t.tap(t.find(kTable) != nullptr ? kTable : QStringLiteral("floor-row-") + kT1));
    ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-seatAndOrder")));
    ASSERT_TRUE(t.wait_until(QStringLiteral("screen-sell"), [](QQuickItem* s) { return s->property("tableId").toString() == kT1; }));
    ASSERT_TRUE(add_to_cart(t, kEspresso, 1));
    ASSERT_TRUE(t.tap(QStringLiteral("cart-cta")));
    ASSERT_TRUE(t.gone(QStringLiteral("screen-sell")));
    t.view().resize(size);
    ASSERT_TRUE(open_tab(t, QStringLiteral("bills")));
    ASSERT_TRUE(t.wait(QStringLiteral("screen-bills")));
    const QString his_bill = t.wait_prefixed(QStringLiteral("bills-row-"));
    ASSERT_FALSE(his_bill.isEmpty());
    look_at(t, walk, "waiter-bills", QStringLiteral("screen-bills"));
    ASSERT_TRUE(t.tap(his_bill));
    ASSERT_TRUE(t.wait(QStringLiteral("screen-bill")));
    const QString his_line = t.wait_prefixed(QStringLiteral("bill-line-"));
    (void)t.settled();
    look_at(t, walk, "waiter-bill", QStringLiteral("screen-bill"));
    ASSERT_TRUE(t.tap(his_line));
    ASSERT_NO_FATAL_FAILURE(void_sheet("waiter-void"));
    ASSERT_TRUE(open_tab(t, QStringLiteral("me")));
    ASSERT_TRUE(t.wait(QStringLiteral("screen-me")));
    ASSERT_TRUE(t.wait(QStringLiteral("me-bill-0"))) << "his bill on his Me tab";
    (void)t.settled();
    look_at(t, walk, "waiter-me", QStringLiteral("screen-me"));
    in_reach(t, QStringLiteral("me-bill-0"));
  }
};

class TerminalAuditFloor : public ::testing::TestWithParam<Audit> {};

TEST_P(TerminalAuditFloor, EveryScreenReadsWholeAndInReach) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  const Audit audit = GetParam();
  const QSize size = audit.size;
  Branch branch;
  ASSERT_TRUE(branch.cloud);
  ASSERT_TRUE(seat_elsewhere(branch.cloud->base_url()));
  Terminal t(branch.home, branch.cloud->base_url(), audit.look->preferences);
  t.view().resize(size);
  Walk walk(t, *audit.look, ("audit-floor-" + std::to_string(size.width()) + "x" + std::to_string(size.height())).c_str());
  ASSERT_TRUE(karims_day(t, walk));
  t.view().resize(size);
  FloorWalk floor{t, walk, size.width() < 600};
  ASSERT_NO_FATAL_FAILURE(floor.plans_and_lists());
  ASSERT_NO_FATAL_FAILURE(floor.inspector_and_move());
  ASSERT_NO_FATAL_FAILURE(floor.table_history());
  ASSERT_NO_FATAL_FAILURE(floor.bill_and_void());
  ASSERT_NO_FATAL_FAILURE(floor.waitlist_and_arrivals());
  ASSERT_NO_FATAL_FAILURE(floor.queue());
  ASSERT_NO_FATAL_FAILURE(floor.orders());
  ASSERT_NO_FATAL_FAILURE(floor.bill_charged_and_cleared());
  ASSERT_NO_FATAL_FAILURE(floor.till());
  ASSERT_NO_FATAL_FAILURE(floor.till_closed_short());
  ASSERT_NO_FATAL_FAILURE(floor.no_till_open());
  ASSERT_NO_FATAL_FAILURE(floor.waiter());
  EXPECT_EQ(branch.log->unserved(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Looks, TerminalAuditFloor, ::testing::ValuesIn(audit::kAudits), audit::name_of);

}  // namespace
}  // namespace velto::devcloud::audit_floor
