// A till and bills closed from another terminal, and bills closed on this one, as staff meet them:
// two terminals of one branch on one stand-in (ui/tests/system/terminal_pair.h), the real UI program over
// the real libvelto_core.so on each, offscreen.
//
// Mona's terminal (this process) and Karim's (the peer), the manager, who opens a till of his own:
// - Mona stands on each page of her till in turn (closing it with a count typed, cash in and out
//   with a pay-out's question open, the cash spot's PIN sheet); each time Karim force-closes her
//   till from his branch tills, and her page goes with what stood over it: the open-till form, and
//   "Your till was closed from another device.". She opens a till again for the next page.
// - Youssef, on Mona's terminal, voids his own bill from its page on the floor tab (⋯ → Void bill
//   → a reason → Confirm), its page open on his bills tab too: the floor shows the table free,
//   both pages go, and no "This bill is no longer open.".
// - Karim's bills: Mona, with one's page open on the floor tab, charges it from Queue > Bills: the
//   done card and no warning; another's page open, Karim charges it on his terminal: the warning.
// - With the stand-in frozen (it takes the requests and answers none), Mona charges a table's bill
//   by card from its page: the done card reads "Queued" from the start, and no warning.
#include <gtest/gtest.h>

#include <QQuickItem>
#include <QString>
#include <QTest>

#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "ui/tests/system/terminal_day.h"
#include "ui/tests/system/terminal_driver.h"
#include "ui/tests/system/terminal_pair.h"

namespace velto::devcloud::elsewhere {
namespace {

using namespace day;

const QString kT2 = QStringLiteral("0452fc1e-c55c-542d-b693-122c0cdfc4b8");
const QString kT3 = QStringLiteral("5a4a3c23-0875-510c-a51e-1d575ee32afa");
const QString kT4 = QStringLiteral("c3f1bdb3-4af8-5cd6-9fa3-305394a8c87c");
const QString kClosedElsewhere = QStringLiteral("Your till was closed from another device.");
const QString kBillGone = QStringLiteral("This bill is no longer open.");

// The pages of Mona's till Karim's force close finds her on (by the name of what shows), and how
// she gets there from the drawer home. (A teller records no waste: the waste page is a manager's.)
struct TillPage {
  const char* name;
  const char* screen;
  bool (*reach)(Terminal&);
};
const TillPage kTillPages[] = {
    {"close", "screen-close-till",
     [](Terminal& t) {
       return t.tap(QStringLiteral("till-header-close")) && t.wait(QStringLiteral("screen-close-till")) &&
              t.fill(QStringLiteral("close-count"), QStringLiteral("600"));
     }},
    // A pay-out typed and its question asked: the question goes with the page.
    {"cash", "screen-cash",
     [](Terminal& t) {
       return t.tap(QStringLiteral("till-link-cash")) && t.tap(QStringLiteral("cash-pay-out")) &&
              t.fill(QStringLiteral("cash-amount"), QStringLiteral("20")) &&
              t.fill(QStringLiteral("cash-note"), QStringLiteral("Milk")) && t.tap(QStringLiteral("cash-record")) &&
              t.wait(QStringLiteral("modal-primary"));
     }},
    // Her count is blind: the cash spot asks a manager's PIN on its sheet over the till tab.
    {"spot", "manager-pin-sheet",
     [](Terminal& t) { return t.tap(QStringLiteral("till-header-spot")) && t.wait(QStringLiteral("manager-pin-sheet")); }},
};

// A bill's done card as it first shows: its headline as a person reads it.
QString first_headline(Terminal& t) {
  if (!t.wait(QStringLiteral("done-card"))) return {};
  return t.property_of(QStringLiteral("done-headline"), "plain").toString();
}

TEST(TerminalElsewhere, ATillClosedElsewhereLeavesItsPagesAndOnlyABillClosedElsewhereIsNews) {
  // The steps' pictures only when they are written (VELTO_WALKTHROUGH_DIR): each waits for its
  // screen to settle.
  Day d(kEnglishLight, "elsewhere", qEnvironmentVariableIsSet("VELTO_WALKTHROUGH_DIR") ? Pictures::taken : Pictures::none);
  ASSERT_TRUE(d.cloud);
  Terminal& t = d.t();
  Walk& walk = *d.walk;
  Toasts toasts(t);
  enrol_teller(d);
  ASSERT_FALSE(::testing::Test::HasFatalFailure());
  Peer karim(d.home + QStringLiteral("-pair"), d.cloud->base_url(), QStringLiteral("TerminalElsewherePeer.*"));
  ASSERT_TRUE(karim.heard("ready")) << "Karim's till open on his terminal";

  // --- Mona's till force-closed under each page of it ---
  int round = 0;
  for (const TillPage& page : kTillPages) {
    SCOPED_TRACE(page.name);
    ++round;
    ASSERT_TRUE(open_tab(t, QStringLiteral("till")));
    if (t.find(QStringLiteral("drawer-home")) == nullptr) { ASSERT_TRUE(open_till(t)); }
    ASSERT_TRUE(page.reach(t));
    toasts.clear();
    karim.say(("on-page-" + std::to_string(round)).c_str());
    EXPECT_TRUE(t.gone(QString::fromLatin1(page.screen))) << "the page stays with its till closed";
    EXPECT_TRUE(t.wait(QStringLiteral("open-till-form"))) << "the open-till form";
    EXPECT_EQ(t.find(QStringLiteral("modal-primary")), nullptr) << "a question about the closed till stands";
    EXPECT_TRUE(toasts.until_said(kClosedElsewhere)) << toasts.all();
    walk.shot((std::string("force-closed-") + page.name).c_str());
    ASSERT_TRUE(karim.heard(("closed-" + std::to_string(round)).c_str()));
  }
  EXPECT_EQ(toasts.count(kClosedElsewhere), 1) << toasts.all();

  // --- Youssef voids his own bill from its page on the floor tab, its page open on his bills tab
  // too: both go, neither says it closed elsewhere ---
  ASSERT_TRUE(sign_out_to_pin(t));
  ASSERT_TRUE(sign_in_as(t, QStringLiteral("2468"), QStringLiteral("Youssef")));
  ASSERT_TRUE(seat_with_a_round(t, day::kT1));
  QString bill;
  ASSERT_TRUE(wait_for([&] { return !(bill = open_bill_of(d.home, day::kT1)).isEmpty(); }));
  ASSERT_TRUE(open_tab(t, QStringLiteral("bills")));
  ASSERT_TRUE(t.tap(QStringLiteral("bills-row-") + bill));
  ASSERT_TRUE(t.wait(QStringLiteral("screen-bill")));
  ASSERT_TRUE(open_bill_page(t, day::kT1));
  toasts.clear();
  ASSERT_TRUE(t.tap(QStringLiteral("bill-more")));
  ASSERT_TRUE(t.tap(QStringLiteral("bill-void-bill")));
  ASSERT_TRUE(t.tap(QStringLiteral("void-void.reason_mistake")));
  ASSERT_TRUE(t.tap(QStringLiteral("void-confirm")));
  EXPECT_TRUE(t.gone(QStringLiteral("screen-bill")));
  EXPECT_TRUE(t.wait_until(QStringLiteral("table-") + day::kT1,
                           [](QQuickItem* g) { return g->property("urgency").toString() == QStringLiteral("free"); }))
      << "T1 after its void";
  walk.shot("voided-here");
  ASSERT_TRUE(open_tab(t, QStringLiteral("bills")));
  EXPECT_TRUE(t.gone(QStringLiteral("screen-bill"))) << "the bills tab's page of the voided bill";
  EXPECT_EQ(toasts.count(kBillGone), 0) << "his own void taken for a bill closed elsewhere: " << toasts.all();

  // --- Karim's bills: one charged here from the queue with its page open, one charged on his
  // terminal with its page open here ---
  ASSERT_TRUE(sign_out_to_pin(t));
  ASSERT_TRUE(sign_in_as(t, QStringLiteral("1234"), QStringLiteral("Mona")));
  ASSERT_TRUE(open_tab(t, QStringLiteral("till")));
  ASSERT_TRUE(open_till(t));
  ASSERT_TRUE(karim.heard("bills")) << "T2, T3 and T4 seated on Karim's terminal";
  ASSERT_TRUE(wait_for([&] { return !(bill = open_bill_of(d.home, kT2)).isEmpty() && !open_bill_of(d.home, kT4).isEmpty(); }));
  ASSERT_TRUE(open_bill_page(t, kT2));
  toasts.clear();
  ASSERT_TRUE(open_tab(t, QStringLiteral("queue")));
  ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-bills")));
  ASSERT_TRUE(t.tap(QStringLiteral("queue-charge-") + bill));
  ASSERT_TRUE(t.wait(QStringLiteral("charge-sheet")));
  ASSERT_TRUE(t.tap(kCard));
  ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
  ASSERT_TRUE(t.wait(QStringLiteral("done-card")));
  walk.shot("charged-from-the-queue");
  ASSERT_TRUE(t.tap(QStringLiteral("done-clear")));
  ASSERT_TRUE(t.gone(QStringLiteral("done-card")));
  ASSERT_TRUE(open_tab(t, QStringLiteral("floor")));
  EXPECT_TRUE(t.gone(QStringLiteral("screen-bill"))) << "T2's page after its charge";
  EXPECT_EQ(toasts.count(kBillGone), 0) << "a charge from the queue taken for a bill closed elsewhere: " << toasts.all();

  ASSERT_TRUE(open_bill_page(t, kT3));
  toasts.clear();
  karim.say("t3-open");
  EXPECT_TRUE(toasts.until_said(kBillGone)) << "T3 settled on Karim's terminal: " << toasts.all();
  EXPECT_TRUE(t.gone(QStringLiteral("screen-bill")));
  walk.shot("settled-elsewhere");
  ASSERT_TRUE(karim.heard("t3-charged"));
  EXPECT_TRUE(karim.ended_well()) << "Karim's terminal (its output is above)";

  // --- T4's bill charged by card from its page while the service answers nothing ---
  ASSERT_TRUE(open_bill_page(t, kT4));
  (void)Terminal::scroll_into_view(t.find(QStringLiteral("bill-charge")));
  ASSERT_TRUE(t.tap(QStringLiteral("bill-charge")));
  ASSERT_TRUE(t.wait(QStringLiteral("charge-sheet")));
  ASSERT_TRUE(t.tap(kCard));
  toasts.clear();
  {
    const Log::Freeze frozen = d.log->freeze();
    ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
    EXPECT_EQ(first_headline(t), QStringLiteral("Queued")) << "the done card, as it first shows";
    walk.shot("charged-frozen");
    EXPECT_EQ(toasts.count(kBillGone), 0) << "a charge waiting on the service taken for a bill closed elsewhere: "
                                          << toasts.all();
  }
  EXPECT_EQ(d.log->unserved(), std::vector<std::string>{}) << "every request of both terminals served";
}

// Karim's terminal, as the test above starts it (skipped when run alone): his till opened; Mona's
// till force-closed from his branch tills each time she says she stands on a page of it; T2, T3
// and T4 seated with a round each; T3 charged by card from his queue once her page shows it.
TEST(TerminalElsewherePeer, KarimForceClosesMonasTillAndChargesT3) {
  const std::optional<PeerSide> side = PeerSide::here();
  if (!side) GTEST_SKIP() << "started by TerminalElsewhere.* only";
  Terminal t(side->home, side->base_url, kEnglishLight.preferences);
  ASSERT_TRUE(t.enrol_and_enter(QStringLiteral("5678")));
  ASSERT_TRUE(open_till(t));
  side->say("ready");

  for (int round = 1; round <= int(std::size(kTillPages)); ++round) {
    SCOPED_TRACE(round);
    ASSERT_TRUE(side->heard(("on-page-" + std::to_string(round)).c_str()));
    // Mona's till, on another device: the one row with a force close.
    const QString force = t.wait_prefixed(QStringLiteral("branch-till-force-close-"));
    ASSERT_FALSE(force.isEmpty()) << "Mona's till among Karim's branch tills";
    ASSERT_TRUE(t.tap(force));
    ASSERT_TRUE(t.tap(QStringLiteral("modal-primary")));
    ASSERT_TRUE(wait_for([&] { return find_in(t.view().contentItem(), QStringLiteral("branch-till-force-close-"), true) == nullptr; }))
        << "Mona's till still listed open";
    side->say(("closed-" + std::to_string(round)).c_str());
  }

  for (const QString& table : {kT2, kT3, kT4}) { ASSERT_TRUE(seat_with_a_round(t, table)); }
  side->say("bills");

  ASSERT_TRUE(side->heard("t3-open"));
  QString bill;
  ASSERT_TRUE(wait_for([&] { return !(bill = open_bill_of(side->home, kT3)).isEmpty(); }));
  ASSERT_TRUE(open_tab(t, QStringLiteral("queue")));
  ASSERT_TRUE(t.tap(QStringLiteral("queue-segment-bills")));
  ASSERT_TRUE(t.tap(QStringLiteral("queue-charge-") + bill));
  ASSERT_TRUE(t.wait(QStringLiteral("charge-sheet")));
  ASSERT_TRUE(t.tap(kCard));
  ASSERT_TRUE(t.tap(QStringLiteral("charge-charge")));
  ASSERT_TRUE(t.wait(QStringLiteral("done-card")));
  side->say("t3-charged");
}

}  // namespace
}  // namespace velto::devcloud::elsewhere
