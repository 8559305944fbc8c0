// The done card and the done page by object name over one sale: the headline of a queued sale
// ("Queued · #" and 8 characters; "Queued" alone for a bill's settlement) turning into
// "Sale #<ref> · <amount>" on a sync tick, the print line of each print state, the table's Cleared
// (with its failure banner) and the reprint without a kick; the page's table question and its Not yet.
#include "checkout/done_sale.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include "checkout/checkout_test_support.h"
#include "core_bridge/gen/api_functions.h"
#include "design_system/format.h"
#include "design_system/motion.h"
#include "design_system/texts.h"
#include "screen_references.h"

namespace velto::ui::checkout::done_card_test {
namespace {

namespace cb = core_bridge;
using namespace testing;
using namespace std::chrono_literals;

// One window serves both forms. The page fills the height, while the card takes its own implicit
// height, 0 until the loader has made it. Both properties are required, so creating the window
// without either fails.
constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Checkout
Window {
    id: window
    required property DoneSaleNotifier done
    required property bool page
    width: 700
    height: 700
    visible: true
    VeltoShell {
        anchors.fill: parent
        Loader {
            width: parent.width
            height: window.page ? parent.height : (item ? item.implicitHeight : 0)
            sourceComponent: window.page ? pageC : cardC
        }
        Component { id: cardC; DoneCardView { done: window.done } }
        Component { id: pageC; DonePageView { done: window.done } }
    }
}
)";

// A cash sale of 10000 minor units with 2500 in change. "queued" also decides the number: a sent
// sale gets 42, a queued one has none. A table id brings the label "T4" with it, so a sale either
// has both or neither.
ChargeOutcome sale(bool queued, std::optional<QString> table = std::nullopt) {
  ChargeOutcome o;
  o.target = CartTarget{};
  o.queued = queued;
  o.total_minor = 10000;
  o.currency = QStringLiteral("EGP");
  o.payment_label = QStringLiteral("Cash");
  o.is_cash = true;
  o.change_minor = 2500;
  // Longer than 8 characters on purpose: the headline of a queued sale must cut it to "a1b2c3d4",
  // just before the first dash.
  o.local_order_id = QStringLiteral("a1b2c3d4-e5f6-7788");
  o.table_id = table;
  o.table_label = table ? std::optional<QString>(QStringLiteral("T4")) : std::nullopt;
  // The receipt has neither a display number nor an order reference, so the headline falls back to
  // the local id or the order number until a test fills one in.
  cb::ReceiptView r;
  r.local_order_id = *o.local_order_id;
  r.is_cash = true;
  r.queued_offline = queued;
  o.receipt = r;
  if (!queued) o.order_number = 42;
  return o;
}

class DoneCardTest : public CheckoutTest {
 protected:
  void SetUp() override {
    CheckoutTest::SetUp();
    // The tests compare with texts from the catalog by key, so a changed wording breaks nothing as
    // long as the key is there.
    ASSERT_TRUE(screen_references::use_catalog_texts());
    // These bytes stand for the rendered receipt; the reprint test looks for exactly them at the
    // printer.
    scripted.answer(fn::render_receipt, QByteArrayLiteral("receipt"));
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  }
  void TearDown() override {
    // The window goes first because its bindings read the notifier. The notifier goes before the
    // base's teardown because its destructor cancels timers that belong to the fixture.
    window.reset();
    done.reset();
    // Texts is one instance for the whole process, so a provider left in place would reach the
    // tests that run next.
    Texts::instance()->set_provider({});
    CheckoutTest::TearDown();
  }
  // Puts a new sale on screen in place of the last one. No print job is passed, so the print state
  // stays as given until a test reprints. "results" is not emptied here; a test that shows several
  // sales and checks results clears it itself.
  void show(ChargeOutcome outcome, PrintState print, bool page = false) {
    // The old window must go before "done" is replaced, or its bindings would be left reading a
    // destroyed notifier.
    window.reset();
    done = std::make_unique<DoneSaleNotifier>(DoneSaleNotifier::Deps{core, &timers, printer, &sync_tick}, std::move(outcome), print,
                                      std::nullopt);
    QObject::connect(done.get(), &DoneSaleNotifier::finished, [this](DoneCardResult r) { results.append(r); });
    QQmlComponent component(&engine);
    component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/done_card_test.qml")));
    // The cast gives null when the QML fails to load or its root is not a window; the check below
    // then prints the component's own errors.
    window.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
        {{QStringLiteral("done"), QVariant::fromValue(done.get())}, {QStringLiteral("page"), page}})));
    ASSERT_TRUE(window) << component.errorString().toStdString();
    settle();
  }
  // Searches depth first, starting with the item itself, and returns the first match. It follows
  // childItems(), the visual tree, which also reaches what a Loader has put on screen.
  static QQuickItem* find(QQuickItem* from, const QString& name) {
    if (from->objectName() == name) return from;
    for (QQuickItem* child : from->childItems())
      if (QQuickItem* found = find(child, name)) return found;
    return nullptr;
  }
  // A missing item fails the test here. So EXPECT_FALSE(shown(...)) asks for an item that exists
  // and is hidden; a renamed item does not slip through as not shown.
  QQuickItem* item(const QString& name) const {
    QQuickItem* found = find(window->contentItem(), name);
    EXPECT_TRUE(found) << name.toStdString();
    return found;
  }
  bool shown(const QString& name) const {
    QQuickItem* found = item(name);
    // isVisible() also takes the parents into account, so an item inside a hidden row counts as
    // not shown.
    return found && found->isVisible();
  }
  void tap(const QString& name) {
    QQuickItem* target = item(name);
    if (!target) return;
    ASSERT_TRUE(target->isVisible()) << name.toStdString();
    // The click is a real mouse event at the item's centre in window coordinates, so it also
    // passes through whatever handles presses around or above the item.
    const QPointF centre = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
    QTest::mouseClick(window.get(), Qt::LeftButton, {}, centre.toPoint());
    settle();
  }
  QString text_of(const QString& name) const {
    QQuickItem* found = item(name);
    return found ? found->property("text").toString() : QString();
  }
  static QString tr(const char* key) { return Texts::instance()->tr(QString::fromLatin1(key)); }
  static QString money(qint64 minor) {
    return ::velto::ui::money(minor, u"EGP", u"en");
  }

  // Declared before "done", which connects to it.
  frame::TickNotifier sync_tick;
  QQmlEngine engine;
  std::unique_ptr<DoneSaleNotifier> done;
  std::unique_ptr<QQuickWindow> window;
  QList<DoneCardResult> results;
};

TEST_F(DoneCardTest, AQueuedSaleReadsQueuedUntilTheSyncTickFindsItSent) {
  // The first turn shows the card, the second the page. They differ in the headline: the card adds
  // the amount after the reference, the page leaves it out.
  for (const bool page : {false, true}) {
    show(sale(true), PrintState::printed, page);
    EXPECT_EQ(item(QStringLiteral("done-headline"))->property("plain").toString(), tr("sync.queued") + QStringLiteral(" · #a1b2c3d4"));
    EXPECT_TRUE(text_of(QStringLiteral("done-detail")).endsWith(tr("charge.will_send"))) << page;
    // A receipt no longer queued is what turns the headline. Its order reference then takes the
    // place of the shortened local id, giving "#A-0007" for "#a1b2c3d4".
    cb::ReceiptView sent = *sale(true).receipt;
    sent.queued_offline = false;
    sent.order_ref = QStringLiteral("A-0007");
    scripted.answer(core_bridge::fn::order_receipt_view, sent);
    // The receipt is read on a tick, so the answer has to be scripted before this. In the page's
    // turn the answer from the card's turn is still there, and the sale still starts as queued.
    sync_tick.bump();
    settle();
    const QString sale_word = tr("charge.sale") + QStringLiteral(" #A-0007");
    EXPECT_EQ(item(QStringLiteral("done-headline"))->property("plain").toString(),
              page ? sale_word : sale_word + QStringLiteral(" · ") + money(10000));
    EXPECT_FALSE(text_of(QStringLiteral("done-detail")).contains(tr("charge.will_send"))) << page;
  }
}

// A bill settled while the service does not answer (offline, or online with the service frozen:
// the settle waited for it in vain) has no local id of its own yet: its card and page read
// "Queued" from the start, not "Queued · #" with nothing after the sign, nor a sale with no number.
TEST_F(DoneCardTest, AQueuedBillsSettlementReadsQueuedWithNoBareNumberSign) {
  for (const bool online : {false, true}) {
    cb::SyncStatusView status;
    status.online = online;
    status.pending_count = 1;
    scripted.answer(core_bridge::fn::sync_status, status);
    for (const bool page : {false, true}) {
      SCOPED_TRACE(online ? "online" : "offline");
      ChargeOutcome settled = sale(true, QStringLiteral("t4"));
      // With the local id, the receipt and the number gone, there is nothing left to build a
      // reference from, which is the case that could leave a bare "#".
      settled.local_order_id.reset();
      settled.receipt.reset();
      settled.order_number.reset();
      show(settled, PrintState::printed, page);
      EXPECT_EQ(item(QStringLiteral("done-headline"))->property("plain").toString(), tr("sync.queued")) << page;
      EXPECT_FALSE(text_of(QStringLiteral("done-headline")).contains(QLatin1Char('#'))) << page;
      EXPECT_TRUE(text_of(QStringLiteral("done-detail")).endsWith(tr("charge.will_send"))) << page;
      done->hold_open();
      // Without a local id no grace timer was started, so letting that time pass must change
      // nothing, online or offline.
      timers.advance(DoneSaleNotifier::kSendGrace);
      settle();
      EXPECT_EQ(item(QStringLiteral("done-headline"))->property("plain").toString(), tr("sync.queued")) << page;
    }
  }
}

// A sale the service has answered for without a number of its own reads "Sale · amount": no
// second space where the number would stand.
TEST_F(DoneCardTest, ASaleWithoutANumberReadsWithoutAGapForIt) {
  for (const bool page : {false, true}) {
    // Not queued, and stripped of everything that gives a reference: the word for a sale is
    // followed directly by the amount on the card, and stands alone on the page.
    ChargeOutcome sent = sale(false, QStringLiteral("t4"));
    sent.local_order_id.reset();
    sent.receipt.reset();
    sent.order_number.reset();
    show(sent, PrintState::printed, page);
    const QString plain = item(QStringLiteral("done-headline"))->property("plain").toString();
    EXPECT_EQ(plain, page ? tr("charge.sale") : tr("charge.sale") + QStringLiteral(" · ") + money(10000)) << page;
    EXPECT_FALSE(text_of(QStringLiteral("done-headline")).contains(QStringLiteral("  "))) << page;
  }
}

TEST_F(DoneCardTest, ASaleBeingSentWhileOnlineReadsAsASaleUntilTheGraceEnds) {
  cb::SyncStatusView online;
  // The status must be scripted before show(), since the notifier reads it in its constructor to
  // decide whether the sale may read as being sent.
  online.online = true;
  online.pending_count = 1;
  scripted.answer(core_bridge::fn::sync_status, online);
  for (const bool page : {false, true}) {
    show(sale(true), PrintState::printed, page);
    // The sale is still queued inside, so its reference is the shortened local id although the
    // headline calls it a sale.
    const QString sale_word = tr("charge.sale") + QStringLiteral(" #a1b2c3d4");
    EXPECT_EQ(item(QStringLiteral("done-headline"))->property("plain").toString(),
              page ? sale_word : sale_word + QStringLiteral(" · ") + money(10000));
    EXPECT_FALSE(text_of(QStringLiteral("done-detail")).contains(tr("charge.will_send"))) << page;
    // The auto-close runs on the same timers as the grace. Were it to end the sale first, the
    // headline would no longer turn to "Queued", so it is stopped before time moves on.
    done->hold_open();
    timers.advance(DoneSaleNotifier::kSendGrace);
    settle();
    // No tick was sent, so the change comes from the grace running out and not from a new status.
    EXPECT_EQ(item(QStringLiteral("done-headline"))->property("plain").toString(), tr("sync.queued") + QStringLiteral(" · #a1b2c3d4"));
    EXPECT_TRUE(text_of(QStringLiteral("done-detail")).endsWith(tr("charge.will_send"))) << page;
  }
}

TEST_F(DoneCardTest, ThePrintLineFollowsThePrint) {
  const struct {
    PrintState print;
    const char* key;  // none: no line
  } cases[] = {{PrintState::idle, nullptr},
               {PrintState::printing, "receipt.printing"},
               {PrintState::printed, "charge.printed"},
               {PrintState::failed, "receipt.print_failed"},
               {PrintState::noPrinter, "charge.not_printed"}};
  for (const auto& c : cases) {
    show(sale(false), c.print);
    QQuickItem* line = item(QStringLiteral("done-print"));
    ASSERT_TRUE(line);
    // The line's item exists in every state; idle must hide it rather than leave an empty line.
    EXPECT_EQ(line->isVisible(), c.key != nullptr) << print_state_name(c.print).toStdString();
    if (c.key) {
      EXPECT_EQ(line->property("text").toString(), tr(c.key));
    }
  }
  // Without a receipt there is no line and nothing to reprint.
  ChargeOutcome bare = sale(false);
  // The state still says printed, so it is the missing receipt alone that hides the line and the
  // button.
  bare.receipt.reset();
  show(bare, PrintState::printed);
  EXPECT_FALSE(shown(QStringLiteral("done-print")));
  EXPECT_FALSE(shown(QStringLiteral("done-reprint")));
}

TEST_F(DoneCardTest, AReprintSendsTheReceiptAndNoKick) {
  show(sale(false), PrintState::printed);
  // The receipt has no reference of its own here, so the number shown is the order number, 42.
  EXPECT_EQ(item(QStringLiteral("done-headline"))->property("plain").toString(),
            tr("charge.sale") + QStringLiteral(" #42 · ") + money(10000));
  EXPECT_EQ(text_of(QStringLiteral("done-detail")),
            QStringLiteral("Cash · ") + tr("charge.change_short") + QLatin1Char(' ') + money(2500));
  tap(QStringLiteral("done-reprint"));
  // Comparing the whole list checks two things at once: one job was sent, and it was the rendered
  // receipt with nothing added.
  EXPECT_EQ(printer->sent, std::vector<QByteArray>{QByteArrayLiteral("receipt")});
  // The sale is a cash one, where a kick could be expected; a reprint must still leave the drawer
  // shut.
  EXPECT_EQ(scripted.calls_of(fn::cash_drawer_kick), 0);
  EXPECT_TRUE(results.isEmpty());  // a reprint keeps the card
}

TEST_F(DoneCardTest, ClearedClearsTheTableAndAFailureShowsWhyAndFreesTheButton) {
  for (const bool page : {false, true}) {
    // The results and the haptics log outlast a turn of the loop, so the page would otherwise be
    // judged with the card's entries.
    results.clear();
    Haptics::instance()->clear();
    scripted.reply_to(core_bridge::fn::clear_table, ::velto::ui::testing::failure(cb::VeltoError::offline("down")));
    show(sale(false, QStringLiteral("t4")), PrintState::printed, page);
    // A sale with a table waits for an answer about it, so no auto-close may be running.
    EXPECT_FALSE(done->auto_close_pending());
    if (page) {
      EXPECT_FALSE(shown(QStringLiteral("done-new-sale")));
      EXPECT_TRUE(text_of(QStringLiteral("done-clear-question")).contains(tr("charge.cleared_q")));
    } else {
      EXPECT_EQ(item(QStringLiteral("done-clear"))->property("label").toString(),
                QStringLiteral("T4 · ") + tr("charge.cleared"));
    }
    // The failed tap gives the number of haptic calls the button makes by itself. The later,
    // successful tap is measured against it, so the test does not depend on how many that is.
    const qsizetype before = Haptics::instance()->calls().size();
    tap(QStringLiteral("done-clear"));
    const qsizetype tap_alone = Haptics::instance()->calls().size() - before;
    EXPECT_TRUE(shown(QStringLiteral("done-clear-error"))) << page;
    // The button must be free again after the failure, or the second tap below would be swallowed.
    EXPECT_FALSE(item(QStringLiteral("done-clear"))->property("busy").toBool());
    EXPECT_TRUE(results.isEmpty());
    scripted.reply_to(core_bridge::fn::clear_table, ok());
    const qsizetype failed = Haptics::instance()->calls().size();
    tap(QStringLiteral("done-clear"));
    EXPECT_EQ(results, QList<DoneCardResult>{DoneCardResult::cleared}) << page;
    // The clearing's own tap beside the button's.
    EXPECT_EQ(Haptics::instance()->calls().size() - failed, tap_alone + 1);
    EXPECT_EQ(Haptics::instance()->calls().last(), QStringLiteral("impact"));
    EXPECT_EQ(scripted.last(core_bridge::fn::clear_table).args, QVariantList{QStringLiteral("t4")});
  }
  // The page's Not yet leaves the table as it is.
  results.clear();
  show(sale(false, QStringLiteral("t4")), PrintState::printed, true);
  // The loop above has already cleared the table twice with success, so the count is taken now and
  // must stay the same after Not yet.
  const int clears = scripted.calls_of(core_bridge::fn::clear_table);
  tap(QStringLiteral("done-not-yet"));
  EXPECT_EQ(results, QList<DoneCardResult>{DoneCardResult::notYet});
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::clear_table), clears);
}

TEST_F(DoneCardTest, APressOnTheCardHoldsItOpen) {
  show(sale(false), PrintState::printed);
  // Must stay shorter than the auto-close, which has to be still running when the press comes; a
  // sale already closed would show up in "results".
  timers.advance(3000ms);
  tap(QStringLiteral("done-detail"));
  // Long enough to outlast the auto-close, had the press not stopped it.
  timers.advance(60000ms);
  EXPECT_TRUE(results.isEmpty());
  tap(QStringLiteral("done-new-sale"));
  // New sale gives the same result as the auto-close. The check before the tap is what shows that
  // this result came from the tap.
  EXPECT_EQ(results, QList<DoneCardResult>{DoneCardResult::notYet});
}

// "Add points" on the card and the page: offered for a sale with an order id while the
// programme is on; it keeps the card open and opens the award sheet, which awards the member
// attached at checkout at once, for the order's id (the local id only without it).
TEST_F(DoneCardTest, AddPointsOpensTheAwardSheetForTheSaleWhileTheProgrammeIsOn) {
  scripted.answer(core_bridge::fn::loyalty_award, cb::LoyaltyAwardOutcome{});
  for (const bool page : {false, true}) {
    SCOPED_TRACE(page ? "page" : "card");
    ChargeOutcome off = sale(false);
    show(off, PrintState::printed, page);
    EXPECT_FALSE(shown(QStringLiteral("done-add-points"))) << "the programme is off";

    // The sale has no order id to begin with, so dropping the local id leaves it without one of
    // either kind, and the programme being on is not enough.
    ChargeOutcome no_order = sale(false);
    no_order.loyalty_enabled = true;
    no_order.local_order_id.reset();
    show(no_order, PrintState::printed, page);
    EXPECT_FALSE(shown(QStringLiteral("done-add-points"))) << "no order to give points for";

    // This sale has both an order id and the local id from sale(). The award must go out with the
    // first and leave the second out.
    ChargeOutcome on = sale(false);
    on.loyalty_enabled = true;
    on.order_id = QStringLiteral("o-7");
    on.created_at = QStringLiteral("2026-03-01T09:30:00Z");
    on.loyalty_member_id = QStringLiteral("m-1");
    show(on, PrintState::printed, page);
    ASSERT_TRUE(shown(QStringLiteral("done-add-points")));
    // Calls add up over both turns, so the award is expected as one more than the count before the
    // tap.
    const qint64 awards = scripted.calls_of(core_bridge::fn::loyalty_award);
    tap(QStringLiteral("done-add-points"));
    EXPECT_FALSE(done->auto_close_pending()) << "the card stays under the sheet";
    // The sheet and its award need not be there when the tap returns, so both are waited for with
    // the event loop running. Nothing is tapped in the sheet: the attached member is enough to
    // start the award.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find(window->contentItem(), QStringLiteral("loyalty-award-sheet")) != nullptr; }));
    ASSERT_TRUE(QTest::qWaitFor([&] { return scripted.calls_of(core_bridge::fn::loyalty_award) == awards + 1; }));
    const auto& call = scripted.last(core_bridge::fn::loyalty_award);
    // The arguments are checked by position: 0 is the order id, 1 the local id, 2 the time of the
    // sale and 5 the member.
    EXPECT_EQ(call.args.value(0).toString(), QStringLiteral("o-7"));
    EXPECT_TRUE(call.args.value(1).isNull()) << "the local id only without the order's";
    EXPECT_EQ(call.args.value(2).toString(), QStringLiteral("2026-03-01T09:30:00Z"));
    EXPECT_EQ(call.args.value(5).toString(), QStringLiteral("m-1"));
    // The window, with the sheet open in it, goes while the notifier is still alive, and pending
    // events run before the next turn replaces the notifier.
    window.reset();
    settle();
  }
}

}  // namespace
}  // namespace velto::ui::checkout::done_card_test
