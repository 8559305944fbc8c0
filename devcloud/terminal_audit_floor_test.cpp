// The floor's, the queue's, the orders' and the till's screens as staff reach them, at a phone's
// 390x844, an upright tablet's 800x1280 and a landscape one's 1280x800, in English light and Arabic
// dark (one walk a size and a look, each its own test): every screen, sheet and notable state read
// for texts cut where they have the room and for controls out of reach, a picture of each step
// written under VELTO_WALKTHROUGH_DIR when it is set. The driver of devcloud/terminal_driver.h over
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
#include <QStringList>
#include <QTest>

#include <string>
#include <vector>

#include "base/http/client.h"
#include "base/json/json.h"
#include "core/store/names.h"
#include "devcloud/dev_cloud.h"
#include "devcloud/terminal_day.h"
#include "devcloud/terminal_driver.h"
#include "testing/printed_warnings.h"

namespace velto::devcloud::audit_floor {
namespace {

using namespace day;

const QString kTerrace = QStringLiteral("e8e56375-0225-58b8-bf8f-79b6b355b6df");

// The item's rectangle in the window.
QRectF in_window(const QQuickItem* item) { return item->mapRectToScene(QRectF(0, 0, item->width(), item->height())); }

// One request to the stand-in.
http::Response send(const std::string& method, const std::string& url, const std::string& body,
                    http::HeaderList headers = {}) {
  http::Client client;
  headers.emplace_back("Content-Type", "application/json");
  auto response = client.send({.method = method, .url = url, .headers = std::move(headers), .body = body});
  EXPECT_TRUE(response.has_value());
  return response ? *response : http::Response{};
}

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
  const http::Response login = send("POST", base + "/auth/login",
                                    R"({"branch_id":"27a93c7e-c361-5ef1-9e48-18aa7525e2dc","email":null,"org_id":null,"pin":"1234"})");
  auto reply = json::from_json<json::Value>(login.body);
  if (login.status != 200 || !reply || reply->find("token") == nullptr) {
    ADD_FAILURE() << "no sign-in at the service: " << login.body;
    return false;
  }
  const http::HeaderList bearer{{"Authorization", "Bearer " + *reply->find("token")->as_string()}};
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
  walk.shot("open-till");
  EXPECT_EQ(cut(t.find(QStringLiteral("open-till"))), "") << "the open-till form";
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

// Back, as a person's back key or Escape: the top sheet goes.
bool dismiss(Terminal& t, const QString& sheet) {
  QTest::keyClick(&t.view(), Qt::Key_Escape);
  return t.gone(sheet);
}

struct Audit {
  Look look;
  QSize size;
};

class TerminalAuditFloor : public ::testing::TestWithParam<Audit> {};

TEST_P(TerminalAuditFloor, EveryScreenReadsWholeAndInReach) {
  testing::PrintedWarnings warnings{/*qml_only=*/true};
  const Audit audit = GetParam();
  const QSize size = audit.size;
  const bool phone = size.width() < 600;
  const std::string at = std::to_string(size.width()) + "x" + std::to_string(size.height());
  Branch branch;
  ASSERT_TRUE(branch.cloud);
  ASSERT_TRUE(seat_elsewhere(branch.cloud->base_url()));
  Terminal t(branch.home, branch.cloud->base_url(), audit.look.preferences);
  t.view().resize(size);
  Walk walk(t, audit.look, ("audit-floor-" + at).c_str());
  ASSERT_TRUE(karims_day(t, walk));
  t.view().resize(size);
  const QRectF window(0, 0, size.width(), size.height());

  // --- The floor ---
  // The plan of each section: every glyph's label and chips whole (a time chip that has no room
  // gives way whole, never "1…").
  ASSERT_TRUE(open_tab(t, QStringLiteral("floor")));
  ASSERT_TRUE(t.wait(QStringLiteral("floor-chips")));
  ASSERT_TRUE(t.tap(QStringLiteral("floor-view-plan")));
  ASSERT_TRUE(t.wait(QStringLiteral("table-") + kT1));
  walk.shot("floor-plan-indoor");
  EXPECT_EQ(cut(t.find(QStringLiteral("screen-floor"))), "") << "the indoor plan";
  ASSERT_TRUE(t.tap(QStringLiteral("floor-section-") + kTerrace));
  ASSERT_TRUE(t.gone(QStringLiteral("table-") + kT1));
  walk.shot("floor-plan-terrace");
  EXPECT_EQ(cut(t.find(QStringLiteral("screen-floor"))), "") << "the terrace's plan";
  // The list of both sections.
  ASSERT_TRUE(t.tap(QStringLiteral("floor-view-list")));
  (void)t.wait_prefixed(QStringLiteral("floor-row-"));
  walk.shot("floor-list-terrace");
  EXPECT_EQ(cut(t.find(QStringLiteral("screen-floor"))), "") << "the terrace's list";
  ASSERT_TRUE(t.tap(QStringLiteral("floor-section-017c9dc5-82b1-5564-bfde-b04d57a4c1b7")));
  ASSERT_TRUE(t.wait(QStringLiteral("floor-row-") + kT1));
  walk.shot("floor-list-indoor");
  EXPECT_EQ(cut(t.find(QStringLiteral("screen-floor"))), "") << "the indoor list";
  ASSERT_TRUE(t.tap(QStringLiteral("floor-view-plan")));
  ASSERT_TRUE(t.wait(QStringLiteral("table-") + kT1));

  // T1's inspector (a phone's sheet), its move with the banner, ended by the banner.
  const QString table = QStringLiteral("table-") + kT1;
  ASSERT_TRUE(t.tap(table));
  ASSERT_TRUE(t.wait(QStringLiteral("floor-detail-move")));
  walk.shot("floor-inspector");
  EXPECT_EQ(cut(t.find(QStringLiteral("floor-detail"))), "") << "T1's inspector";
  // The plan's place before the move starts, and once its banner shows: the place kept for the
  // banner holds it whole (on a phone its English takes two lines), so the plan stays still.
  const QRectF plan_before = in_window(t.find(QStringLiteral("floor-canvas")));
  ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-move")));
  ASSERT_TRUE(t.wait(QStringLiteral("floor-move-banner")));
  walk.shot("floor-move");
  const QRectF plan_after = in_window(t.find(QStringLiteral("floor-canvas")));
  EXPECT_EQ(plan_after.top(), plan_before.top()) << "the plan moved down as the move started";
  EXPECT_EQ(plan_after.height(), plan_before.height()) << "the plan shrank as the move started";
  EXPECT_EQ(cut(t.find(QStringLiteral("screen-floor"))), "") << "the floor in move mode";
  EXPECT_TRUE(window.contains(in_window(t.find(QStringLiteral("floor-move-banner")))));
  // A seated table picked: the swap asked, and refused.
  ASSERT_TRUE(t.tap(QStringLiteral("table-0452fc1e-c55c-542d-b693-122c0cdfc4b8")));  // T2
  ASSERT_TRUE(t.wait(QStringLiteral("modal-primary")));
  walk.shot("floor-swap");
  EXPECT_EQ(cut(t.find(QStringLiteral("modal-primary"))->parentItem()), "") << "the swap's question";
  ASSERT_TRUE(t.tap(QStringLiteral("modal-secondary")));
  ASSERT_TRUE(t.gone(QStringLiteral("modal-primary")));
  if (t.find(QStringLiteral("floor-move-banner")) != nullptr) { ASSERT_TRUE(t.tap(QStringLiteral("floor-move-banner"))); }
  ASSERT_TRUE(t.gone(QStringLiteral("floor-move-banner")));

  // T1's history.
  if (t.find(QStringLiteral("floor-detail-history")) == nullptr) { ASSERT_TRUE(t.tap(table)); }
  ASSERT_TRUE(t.wait(QStringLiteral("floor-detail-history")));
  // Below the inspector's fold on a tablet: swiped up to it, as a person does.
  (void)Terminal::scroll_into_view(t.find(QStringLiteral("floor-detail-history")));
  ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-history")));
  ASSERT_TRUE(t.wait(QStringLiteral("table-history-sheet")));
  ASSERT_TRUE(t.gone(QStringLiteral("history-loading")));
  walk.shot("table-history");
  EXPECT_EQ(cut(t.find(QStringLiteral("table-history-sheet"))), "") << "T1's history";
  ASSERT_TRUE(t.tap(QStringLiteral("history-close")));
  ASSERT_TRUE(t.gone(QStringLiteral("table-history-sheet")));

  // T1's bill, its table actions, a line's void sheet.
  if (t.find(QStringLiteral("floor-detail-openBill")) == nullptr) { ASSERT_TRUE(t.tap(table)); }
  ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-openBill")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-bill")));
  const QString bill_line = t.wait_prefixed(QStringLiteral("bill-line-"));
  walk.shot("bill");
  EXPECT_EQ(cut(t.find(QStringLiteral("screen-bill"))), "") << "T1's bill";
  ASSERT_TRUE(t.tap(QStringLiteral("bill-more")));
  ASSERT_TRUE(t.wait(QStringLiteral("bill-more-sheet")));
  walk.shot("bill-more");
  EXPECT_EQ(cut(t.find(QStringLiteral("bill-more-sheet"))), "") << "the bill's table actions";
  ASSERT_TRUE(dismiss(t, QStringLiteral("bill-more-sheet")));
  ASSERT_TRUE(t.tap(bill_line));
  ASSERT_TRUE(t.wait(QStringLiteral("waiter-void-sheet")));
  ASSERT_TRUE(t.tap(QStringLiteral("void-void.reason_mistake")));
  walk.shot("bill-void-line");
  EXPECT_EQ(cut(t.find(QStringLiteral("waiter-void-sheet"))), "") << "a line's void";
  EXPECT_TRUE(window.contains(in_window(t.find(QStringLiteral("void-confirm")))));
  ASSERT_TRUE(t.tap(QStringLiteral("void-close")));
  ASSERT_TRUE(t.gone(QStringLiteral("waiter-void-sheet")));
  ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
  ASSERT_TRUE(t.gone(QStringLiteral("screen-bill")));

  // The waitlist and the arrivals (the seed's one of each).
  ASSERT_TRUE(t.tap(QStringLiteral("floor-waitlist")));
  ASSERT_TRUE(t.wait(QStringLiteral("floor-waitlist-sheet")));
  walk.shot("floor-waitlist");
  EXPECT_EQ(cut(t.find(QStringLiteral("floor-waitlist-sheet"))), "") << "the waitlist";
  // The wish for any table of the terrace: the table picker.
  ASSERT_TRUE(t.tap(QStringLiteral("floor-sheet-row-21c7dc37-0418-5acd-ae67-6a34d46ca3a7")));
  ASSERT_TRUE(t.wait(QStringLiteral("table-picker")));
  walk.shot("floor-table-picker");
  EXPECT_EQ(cut(t.find(QStringLiteral("table-picker"))), "") << "the table picker";
  ASSERT_TRUE(dismiss(t, QStringLiteral("table-picker")));
  ASSERT_TRUE(t.tap(QStringLiteral("floor-arrivals")));
  ASSERT_TRUE(t.wait(QStringLiteral("floor-arrivals-sheet")));
  walk.shot("floor-arrivals");
  EXPECT_EQ(cut(t.find(QStringLiteral("floor-arrivals-sheet"))), "") << "the arrivals";
  ASSERT_TRUE(dismiss(t, QStringLiteral("floor-arrivals-sheet")));

  // --- The queue ---
  ASSERT_TRUE(open_tab(t, QStringLiteral("queue")));
  ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-online")));
  ASSERT_TRUE(t.wait(QStringLiteral("queue-online-table")));
  (void)t.wait_prefixed(QStringLiteral("queue-primary-"));
  walk.shot("queue-online");
  EXPECT_EQ(cut(t.find(QStringLiteral("queue-online"))), "") << "the online orders";
  if (t.find(QStringLiteral("queue-online-pane")) != nullptr) {
    // The pane's footer declines the order shown.
    ASSERT_TRUE(t.tap(QStringLiteral("queue-pane-decline")));
    ASSERT_TRUE(t.wait(QStringLiteral("queue-decline-sheet")));
    walk.shot("queue-decline");
    EXPECT_EQ(cut(t.find(QStringLiteral("queue-decline-sheet"))), "") << "the decline sheet";
    ASSERT_TRUE(dismiss(t, QStringLiteral("queue-decline-sheet")));
    // Accepted, the order is cancelled from the pane: the cancel sheet.
    ASSERT_TRUE(t.tap(QStringLiteral("queue-pane-primary")));
    ASSERT_TRUE(t.wait(QStringLiteral("queue-pane-cancel")));
    ASSERT_TRUE(t.tap(QStringLiteral("queue-pane-cancel")));
    ASSERT_TRUE(t.wait(QStringLiteral("queue-cancel-sheet")));
    walk.shot("queue-cancel");
    EXPECT_EQ(cut(t.find(QStringLiteral("queue-cancel-sheet"))), "") << "the cancel sheet";
    ASSERT_TRUE(dismiss(t, QStringLiteral("queue-cancel-sheet")));
  } else {
    // One pane: a row's tap opens the order's details in a sheet.
    const QString row = t.find(QStringLiteral("queue-online-table"), QStringLiteral("table-phone-row")) != nullptr
                            ? QStringLiteral("table-phone-row")
                            : QStringLiteral("cell-customerName");
    ASSERT_TRUE(t.tap(QStringLiteral("queue-online-table"), row));
    ASSERT_TRUE(t.wait(QStringLiteral("queue-order-sheet")));
    walk.shot("queue-order-sheet");
    EXPECT_EQ(cut(t.find(QStringLiteral("queue-order-sheet"))), "") << "an online order's sheet";
    ASSERT_TRUE(dismiss(t, QStringLiteral("queue-order-sheet")));
  }
  ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-bills")));
  ASSERT_TRUE(t.wait(QStringLiteral("queue-bills-table")));
  walk.shot("queue-bills");
  EXPECT_EQ(cut(t.find(QStringLiteral("queue-bills"))), "") << "the bills";
  ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-kitchen")));
  ASSERT_TRUE(t.wait_prefixed(QStringLiteral("kds-card-")) != QString());
  walk.shot("queue-kitchen");
  EXPECT_EQ(cut(t.find(QStringLiteral("kds-board"))), "") << "the kitchen board";

  // --- The orders ---
  ASSERT_TRUE(open_tab(t, QStringLiteral("orders")));
  ASSERT_TRUE(t.tap(t.wait_prefixed(QStringLiteral("orders-row-"))));
  ASSERT_TRUE(t.wait(QStringLiteral("sale-refund")));
  walk.shot("orders-sale");
  EXPECT_EQ(cut(t.find(QStringLiteral("screen-orders"))), "") << "the orders and the sale";
  ASSERT_TRUE(t.tap(QStringLiteral("sale-refund")));
  ASSERT_TRUE(t.wait(QStringLiteral("refund-sheet")));
  walk.shot("orders-refund");
  EXPECT_EQ(cut(t.find(QStringLiteral("refund-sheet"))), "") << "the refund sheet";
  ASSERT_TRUE(t.tap(QStringLiteral("refund-close")));
  ASSERT_TRUE(t.gone(QStringLiteral("refund-sheet")));
  if (phone && t.find(QStringLiteral("header-back")) != nullptr) {
    ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
    ASSERT_TRUE(t.gone(QStringLiteral("sale-refund")));
  }

  // --- T1's bill charged from its page: the done card's "Cleared" ---
  ASSERT_TRUE(open_tab(t, QStringLiteral("floor")));
  ASSERT_TRUE(t.tap(table));
  ASSERT_TRUE(t.tap(QStringLiteral("floor-detail-openBill")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-bill")));
  (void)t.wait_prefixed(QStringLiteral("bill-line-"));
  (void)Terminal::scroll_into_view(t.find(QStringLiteral("bill-charge")));
  ASSERT_TRUE(t.tap(QStringLiteral("bill-charge")));
  // A sheet on a tablet, a page on a phone.
  ASSERT_TRUE(wait_for([&] {
    return t.find(QStringLiteral("charge-sheet")) != nullptr || t.find(QStringLiteral("charge-sheet-page")) != nullptr;
  }));
  ASSERT_TRUE(t.tap(kCard));
  ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
  ASSERT_TRUE(t.wait(QStringLiteral("done-clear")));
  (void)t.settled();
  walk.shot("bill-charged");
  EXPECT_EQ(cut(t.view().contentItem()), "") << "the charged bill's done card";
  EXPECT_TRUE(window.contains(in_window(t.find(QStringLiteral("done-clear")))));
  ASSERT_TRUE(t.tap(QStringLiteral("done-clear")));
  ASSERT_TRUE(wait_for([&] {
    return t.find(QStringLiteral("done-card")) == nullptr && t.find(QStringLiteral("done-page")) == nullptr;
  }));
  if (t.find(QStringLiteral("screen-bill")) != nullptr && t.find(QStringLiteral("header-back")) != nullptr) {
    ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
  }
  ASSERT_TRUE(t.gone(QStringLiteral("screen-bill")));

  // --- The till ---
  ASSERT_TRUE(open_tab(t, QStringLiteral("till")));
  ASSERT_TRUE(t.wait(QStringLiteral("till-link-cash")));
  walk.shot("till");
  EXPECT_EQ(cut(t.find(QStringLiteral("screen-till"))), "") << "the till";
  // The action that needs a manager.
  ASSERT_TRUE(t.tap(QStringLiteral("till-review-banner")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-manager-actions")));
  walk.shot("till-manager-actions");
  EXPECT_EQ(cut(t.find(QStringLiteral("screen-manager-actions"))), "") << "the manager's actions";
  ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
  ASSERT_TRUE(t.gone(QStringLiteral("screen-manager-actions")));
  ASSERT_TRUE(t.tap(QStringLiteral("till-link-cash")));
  ASSERT_TRUE(t.tap(QStringLiteral("cash-pay-out")));
  walk.shot("till-pay-out");
  EXPECT_EQ(cut(t.find(QStringLiteral("screen-cash"))), "") << "the cash page's pay-out";
  ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
  ASSERT_TRUE(t.gone(QStringLiteral("screen-cash")));
  // On a phone the link may rest under the tab bar: swiped to first.
  ASSERT_TRUE(Terminal::scroll_into_view(t.find(QStringLiteral("till-link-waste"))));
  ASSERT_TRUE(t.tap(QStringLiteral("till-link-waste")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-waste")));
  walk.shot("till-waste");
  EXPECT_EQ(cut(t.find(QStringLiteral("screen-waste"))), "") << "Record waste";
  ASSERT_TRUE(t.tap(QStringLiteral("header-back")));
  ASSERT_TRUE(t.gone(QStringLiteral("screen-waste")));
  // On a phone the link may rest under the tab bar: swiped to first.
  ASSERT_TRUE(Terminal::scroll_into_view(t.find(QStringLiteral("till-link-punch"))));
  ASSERT_TRUE(t.tap(QStringLiteral("till-link-punch")));
  ASSERT_TRUE(t.wait(QStringLiteral("till-punch-sheet")));
  walk.shot("till-punch");
  EXPECT_EQ(cut(t.find(QStringLiteral("till-punch-sheet"))), "") << "the punch sheet";
  ASSERT_TRUE(dismiss(t, QStringLiteral("till-punch-sheet")));
  ASSERT_TRUE(t.tap(phone ? QStringLiteral("till-close") : QStringLiteral("till-header-close")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-close-till")));
  walk.shot("till-close");
  EXPECT_EQ(cut(t.find(QStringLiteral("screen-close-till"))), "") << "the close-till screen";
  // Five short of the float (the day's sales were by card): the verdict asks a reason, and the
  // close is refused until it is given.
  ASSERT_TRUE(t.wait(QStringLiteral("close-verdict-place")));
  ASSERT_TRUE(t.fill(QStringLiteral("close-count"), QStringLiteral("495")));
  ASSERT_TRUE(t.wait(QStringLiteral("close-reason-required")));
  walk.shot("till-close-short");
  EXPECT_EQ(cut(t.find(QStringLiteral("screen-close-till"))), "") << "the close-till screen, short";
  (void)Terminal::scroll_into_view(t.find(QStringLiteral("close-button")));
  ASSERT_TRUE(t.tap(QStringLiteral("close-button")));
  ASSERT_TRUE(t.wait(QStringLiteral("close-error")));
  walk.shot("till-close-refused");
  EXPECT_EQ(cut(t.find(QStringLiteral("screen-close-till"))), "") << "the close refused";
  EXPECT_TRUE(window.contains(in_window(t.find(QStringLiteral("close-error")))));
  (void)Terminal::scroll_into_view(t.find(QStringLiteral("close-note")));
  ASSERT_TRUE(t.fill(QStringLiteral("close-note"), QStringLiteral("Coins short")));
  (void)Terminal::scroll_into_view(t.find(QStringLiteral("close-button")));
  ASSERT_TRUE(t.tap(QStringLiteral("close-button")));
  // The held orders (the tables seated elsewhere), then the last till's question, as they come.
  ASSERT_TRUE(wait_for([&] {
    return t.find(QStringLiteral("held-close-sheet")) != nullptr || t.find(QStringLiteral("modal-primary")) != nullptr ||
           t.find(QStringLiteral("till-report-sheet")) != nullptr;
  }));
  if (t.find(QStringLiteral("held-close-sheet")) != nullptr) {
    walk.shot("till-close-held");
    EXPECT_EQ(cut(t.find(QStringLiteral("held-close-sheet"))), "") << "the held orders";
    EXPECT_TRUE(window.contains(in_window(t.find(QStringLiteral("held-close-continue")))));
    ASSERT_TRUE(t.tap(QStringLiteral("held-close-continue")));
    ASSERT_TRUE(wait_for([&] {
      return t.find(QStringLiteral("modal-primary")) != nullptr || t.find(QStringLiteral("till-report-sheet")) != nullptr;
    }));
  }
  if (t.find(QStringLiteral("modal-primary")) != nullptr) {
    walk.shot("till-close-last");
    EXPECT_EQ(cut(t.find(QStringLiteral("modal-primary"))->parentItem()), "") << "the last till's question";
    ASSERT_TRUE(t.tap(QStringLiteral("modal-primary")));
  }
  ASSERT_TRUE(t.wait(QStringLiteral("till-report-sheet"))) << "the Z report after the close";
  ASSERT_TRUE(t.wait(QStringLiteral("till-report-body")));
  walk.shot("till-z-report");
  EXPECT_EQ(cut(t.find(QStringLiteral("till-report-sheet"))), "") << "the Z report";
  (void)Terminal::scroll_into_view(t.find(QStringLiteral("till-report-done")));
  ASSERT_TRUE(t.tap(QStringLiteral("till-report-done")));
  ASSERT_TRUE(t.gone(QStringLiteral("screen-close-till")));

  // --- No till open: the till tab alone, its open-till form from the last close ---
  ASSERT_TRUE(t.wait(QStringLiteral("open-till-form")));
  (void)t.settled();
  walk.shot("till-none-open");
  EXPECT_EQ(cut(t.find(QStringLiteral("screen-till"))), "") << "the till tab with no till open";
  EXPECT_EQ(t.find(QStringLiteral("screen-sell")), nullptr) << "a sell tab with no till open";

  // --- Youssef, the waiter ---
  ASSERT_TRUE(t.tap(phone ? QStringLiteral("top-person") : QStringLiteral("rail-person")));
  ASSERT_TRUE(t.tap(QStringLiteral("person-sign-out")));
  ASSERT_TRUE(t.tap(QStringLiteral("modal-primary")));
  ASSERT_TRUE(t.wait(QStringLiteral("pin-pad")));
  ASSERT_TRUE(t.enter_pin(QStringLiteral("2468")));
  ASSERT_TRUE(t.wait_until(QStringLiteral("role-shell"),
                           [](QQuickItem* s) { return s->property("personName").toString() == QStringLiteral("Youssef"); }));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-floor")));
  // His floor opens on the list.
  ASSERT_TRUE(wait_for([&] {
    return t.find(table) != nullptr || t.find(QStringLiteral("floor-row-") + kT1) != nullptr;
  }));
  (void)t.settled();
  walk.shot("waiter-floor");
  EXPECT_EQ(cut(t.find(QStringLiteral("screen-floor"))), "") << "the waiter's floor";
  // T1 seated again, a round sent on a landscape tablet (where the cart counts what it holds): his bill.
  t.view().resize(1280, 800);
  ASSERT_TRUE(wait_for([&] { return !t.property_of(QStringLiteral("role-shell"), "phone").toBool(); }));
  (void)t.settled();
  ASSERT_TRUE(wait_for([&] {
    return t.find(table) != nullptr || t.find(QStringLiteral("floor-row-") + kT1) != nullptr;
  }));
  ASSERT_TRUE(t.tap(t.find(table) != nullptr ? table : QStringLiteral("floor-row-") + kT1));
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
  walk.shot("waiter-bills");
  EXPECT_EQ(cut(t.find(QStringLiteral("screen-bills"))), "") << "the waiter's bills";
  ASSERT_TRUE(t.tap(his_bill));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-bill")));
  const QString his_line = t.wait_prefixed(QStringLiteral("bill-line-"));
  (void)t.settled();
  walk.shot("waiter-bill");
  EXPECT_EQ(cut(t.find(QStringLiteral("screen-bill"))), "") << "the waiter's bill";
  ASSERT_TRUE(t.tap(his_line));
  ASSERT_TRUE(t.wait(QStringLiteral("waiter-void-sheet")));
  ASSERT_TRUE(t.tap(QStringLiteral("void-void.reason_mistake")));
  walk.shot("waiter-void");
  EXPECT_EQ(cut(t.find(QStringLiteral("waiter-void-sheet"))), "") << "the waiter's void";
  EXPECT_TRUE(window.contains(in_window(t.find(QStringLiteral("void-confirm")))));
  ASSERT_TRUE(t.tap(QStringLiteral("void-close")));
  ASSERT_TRUE(t.gone(QStringLiteral("waiter-void-sheet")));
  // His Me tab, as he reaches it from his bar: his bill among his own, then the sync card.
  ASSERT_TRUE(open_tab(t, QStringLiteral("me")));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-me")));
  ASSERT_TRUE(t.wait(QStringLiteral("me-bill-0"))) << "his bill on his Me tab";
  (void)t.settled();
  walk.shot("waiter-me");
  EXPECT_EQ(cut(t.find(QStringLiteral("screen-me"))), "") << "the waiter's Me tab";
  EXPECT_TRUE(window.contains(in_window(t.find(QStringLiteral("me-bill-0")))));
  EXPECT_EQ(branch.log->unserved(), std::vector<std::string>{});
}

INSTANTIATE_TEST_SUITE_P(Looks, TerminalAuditFloor,
                         ::testing::Values(Audit{kEnglishLight, QSize(390, 844)}, Audit{kEnglishLight, QSize(800, 1280)},
                                           Audit{kEnglishLight, QSize(1280, 800)}, Audit{kArabicDark, QSize(390, 844)},
                                           Audit{kArabicDark, QSize(800, 1280)}, Audit{kArabicDark, QSize(1280, 800)}),
                         [](const ::testing::TestParamInfo<Audit>& info) {
                           return std::string(std::string(info.param.look.name) == "en-light" ? "en" : "ar") + "_" +
                                  std::to_string(info.param.size.width()) + "x" + std::to_string(info.param.size.height());
                         });

}  // namespace
}  // namespace velto::devcloud::audit_floor
