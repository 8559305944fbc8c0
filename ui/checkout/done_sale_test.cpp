/*
 * Runs a DoneSaleNotifier against scripted core replies and timers moved by hand, and checks what
 * the card shows and how it ends. The `Done` fixture builds each notifier and gathers what
 * `finished` reports in `results`, which stays shared by the notifiers of one test. A test scripts
 * the core's reply first, then acts or bumps a tick, then calls settle() before it reads an
 * asynchronous outcome. Time moves just through timers.advance(), so the limits are checked to the
 * millisecond.
 */
#include "checkout/done_sale.h"

#include <QSignalSpy>

#include <functional>

#include "checkout/checkout_test_support.h"
#include "core_bridge/gen/api_functions.h"

namespace velto::ui::checkout::done_sale_test {
namespace {

namespace cb = core_bridge;
using namespace testing;
using namespace std::chrono_literals;

// The sale has a local order id and no order id, so while queued its reference is cut from the
// local one: "a1b2c3d4-e5f6-7788" gives "#a1b2c3d4". The receipt's `queued_offline` follows
// `queued`, because the sync watch judges a sale by its receipt.
ChargeOutcome sale(bool queued, std::optional<QString> table = std::nullopt) {
  ChargeOutcome o;
  o.target = CartTarget{};
  o.queued = queued;
  o.total_minor = 10000;
  o.local_order_id = QStringLiteral("a1b2c3d4-e5f6-7788");
  o.order_number = 42;
  o.table_id = table;
  o.table_label = table ? std::optional<QString>(QStringLiteral("T4")) : std::nullopt;
  cb::ReceiptView r;
  r.local_order_id = *o.local_order_id;
  r.is_cash = true;
  r.queued_offline = queued;
  o.receipt = r;
  return o;
}

class Done : public CheckoutTest {
 protected:
  std::unique_ptr<DoneSaleNotifier> make(ChargeOutcome outcome, PrintState print,
                                 std::optional<QFuture<PrintState>> job = std::nullopt) {
    // The initialiser stops before `points`, which stays null, so no record of earlier awards
    // plays a part here.
    auto done = std::make_unique<DoneSaleNotifier>(DoneSaleNotifier::Deps{core, &timers, printer, &sync_tick, &pulse}, std::move(outcome),
                                           print, std::move(job));
    QObject::connect(done.get(), &DoneSaleNotifier::finished, [this](DoneCardResult r) { results.append(r); });
    return done;
  }
  // Handed to the notifier as plain pointers. As fixture members they outlive the notifiers that a
  // test body owns.
  frame::TickNotifier sync_tick, pulse;
  QList<DoneCardResult> results;
};

TEST_F(Done, ItClosesSixSecondsAfterThePrintUnlessTouched) {
  QPromise<PrintState> print;
  // The job is still running when the notifier gets it, so the final print state has to come from
  // the future.
  print.start();
  auto done = make(sale(false), PrintState::printing, print.future());
  timers.advance(4000ms);
  print.addResult(PrintState::printed);
  print.finish();
  settle();
  EXPECT_EQ(done->print_state(), PrintState::printed);
  timers.advance(5999ms);  // the 6 s start again at the print's end
  // By now 4000 + 5999 = 9999 ms have passed since the notifier was made. A close counted from the
  // start would have come at 6000 ms, so an empty list proves the restart.
  EXPECT_TRUE(results.isEmpty());
  timers.advance(1ms);
  EXPECT_EQ(results, QList<DoneCardResult>{DoneCardResult::notYet});

  // Its mirror: a touch holds the card open for good.
  results.clear();
  // The first notifier is still alive and reports into the same list, which is why the list was
  // emptied before this one was made.
  auto held = make(sale(false), PrintState::printed);
  timers.advance(3000ms);
  held->hold_open();
  timers.advance(60000ms);
  EXPECT_TRUE(results.isEmpty());
}

TEST_F(Done, NoAutoCloseWhileATableWaitsOrThePrintDidNotGoOut) {
  struct Case {
    PrintState print;
    std::optional<QString> table;
  };
  const Case cases[] = {{PrintState::failed, std::nullopt}, {PrintState::noPrinter, std::nullopt}, {PrintState::printed, "t4"}};
  for (const Case& c : cases) {
    auto done = make(sale(false, c.table), c.print);
    // Each notifier lives for one pass of the loop, so the pending flag has to be read here. The
    // long advance after the loop shows that none of them left a close behind.
    EXPECT_FALSE(done->auto_close_pending()) << print_state_name(c.print).toStdString();
  }
  timers.advance(60000ms);
  EXPECT_TRUE(results.isEmpty());
}

TEST_F(Done, AQueuedSaleTurnsIntoItsNumberOnASyncTick) {
  auto done = make(sale(true), PrintState::printed);
  EXPECT_EQ(done->sale_ref(), QStringLiteral("#a1b2c3d4"));
  cb::ReceiptView still = *sale(true).receipt;
  // The first tick finds the receipt still queued, which must leave the card as it is and the
  // watch running.
  scripted.answer(core_bridge::fn::order_receipt_view, still);
  sync_tick.bump();
  settle();
  EXPECT_TRUE(done->queued());
  cb::ReceiptView sent = still;
  sent.queued_offline = false;
  sent.order_ref = QStringLiteral("ZAM-260301-A-0007");
  scripted.answer(core_bridge::fn::order_receipt_view, sent);
  sync_tick.bump();
  settle();
  EXPECT_FALSE(done->queued());
  EXPECT_EQ(done->sale_ref(), QStringLiteral("#ZAM-260301-A-0007"));
  // The look-up goes by the full local id, not by the 8 characters shown on the card.
  EXPECT_EQ(scripted.last(core_bridge::fn::order_receipt_view).args, QVariantList{QStringLiteral("a1b2c3d4-e5f6-7788")});
  sync_tick.bump();
  settle();
  // Three ticks make two calls: one found the sale still queued, one found it sent, and the third
  // no longer asks.
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::order_receipt_view), 2);  // no check once sent
}

// The core's sync status: online or not, and how many sends failed for good.
cb::SyncStatusView status_of(bool online, quint32 dead) {
  cb::SyncStatusView status;
  status.online = online;
  status.pending_count = 1;
  status.dead_count = dead;
  return status;
}

// Each case starts with a sale the core still holds and a dead count of 0. `queued_at_once` is
// checked before any event is delivered, `queued_after` once the case's own events have settled.
TEST_F(Done, ASaleSentWhileOnlineReadsQueuedOnlyOnceItPlainlyIsNot) {
  struct Case {
    const char* what;
    bool online;  // at the charge
    std::function<void()> then;  // what happens after the charge
    bool queued_at_once, queued_after;
  };
  // The status read again on a connectivity pulse.
  const auto reads = [this](bool online, quint32 dead) {
    // The reply has to be in place before the pulse, since the pulse is what makes the notifier
    // read the status.
    scripted.answer(core_bridge::fn::sync_status, status_of(online, dead));
    pulse.bump();
  };
  const auto acked = [this] {
    // 200 ms is well within the 3000 ms grace. The 10000 ms advanced at the end run past it, to
    // show that a grace timer left over cannot turn a sent sale back to "Queued".
    timers.advance(200ms);
    cb::ReceiptView sent = *sale(true).receipt;
    sent.queued_offline = false;
    sent.order_ref = QStringLiteral("ZAM-260301-A-0008");
    scripted.answer(core_bridge::fn::order_receipt_view, sent);
    sync_tick.bump();
    settle();
    timers.advance(10000ms);
  };
  const Case cases[] = {
      {"online, the service's answer after 200 ms", true, acked, false, false},
      {"online, no answer within the grace", true, [this] { timers.advance(DoneSaleNotifier::kSendGrace); },
       false, true},
      {"online, then offline during the grace", true,
       [&] {
         timers.advance(500ms);
         reads(false, 0);
       },
       false, true},
      {"online, a send failing during the grace", true,
       [&] { reads(true, 1); }, false, true},
      {"online, the status read again unchanged", true,
       [&] {
         // One millisecond short of the grace, so only the status read could change the card, and
         // an unchanged dead count must not.
         timers.advance(2999ms);
         reads(true, 0);
       },
       false, false},
      {"offline at the charge", false, [this] { timers.advance(10000ms); }, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Scripted before make() because the status at the charge decides what the card reads from the
    // first moment; the check below does not wait for settle().
    scripted.answer(core_bridge::fn::sync_status, status_of(c.online, 0));
    scripted.answer(core_bridge::fn::order_receipt_view, *sale(true).receipt);  // not sent yet, until a case says so
    auto done = make(sale(true), PrintState::printed);
    bool ever_queued = done->queued();
    // Listens to every change, since the end state alone would miss a card that read "Queued" for
    // a moment and then went back.
    QObject::connect(done.get(), &DoneSaleNotifier::changed, [&] { ever_queued = ever_queued || done->queued(); });
    EXPECT_EQ(done->queued(), c.queued_at_once);
    EXPECT_TRUE(done->pending());
    c.then();
    settle();
    EXPECT_EQ(done->queued(), c.queued_after);
    EXPECT_EQ(ever_queued, c.queued_at_once || c.queued_after);
    // Holds just for the case answered in time. The one with an unchanged status also never reads
    // queued, but its sale is still pending and has no reference yet.
    if (!c.queued_after && !ever_queued && !done->pending()) {
      EXPECT_EQ(done->sale_ref(), QStringLiteral("#ZAM-260301-A-0008"));
    }
    done->hold_open();
  }
  // A status that cannot be read at the charge says nothing of the link: "Queued" at once, as before.
  scripted.fail(core_bridge::fn::sync_status, cb::VeltoError::internal(QStringLiteral("gone")));
  EXPECT_TRUE(make(sale(true), PrintState::printed)->queued());
}

TEST_F(Done, AReprintSendsTheReceiptWithoutTheKick) {
  scripted.answer(fn::render_receipt, QByteArrayLiteral("receipt"));
  auto done = make(sale(false), PrintState::printed);
  done->reprint();
  settle();
  EXPECT_EQ(done->print_state(), PrintState::printed);
  // Comparing the whole list shows that one job went out and that its bytes are the rendered
  // receipt with nothing added.
  EXPECT_EQ(printer->sent, std::vector<QByteArray>{QByteArrayLiteral("receipt")});
}

TEST_F(Done, AFailedClearingShowsWhyAndFreesTheButtonWhateverFailed) {
  struct Case {
    const char* what;
    QByteArray reply;
    QString key;  // the generic text, else the core's error
  };
  const Case cases[] = {
      {"the core's refusal", ::velto::ui::testing::failure(cb::VeltoError::offline("down")), QString()},
      {"a fault of the bridge", QByteArray(1, '\x07'), QStringLiteral("err.generic")},
  };
  for (const Case& c : cases) {
    scripted.reply_to(core_bridge::fn::clear_table, c.reply);
    auto done = make(sale(false, QStringLiteral("t4")), PrintState::printed);
    done->clear_table();
    // Read before settle(), while the request is still out; this is the state that keeps the
    // button waiting.
    EXPECT_TRUE(done->clearing());
    settle();
    EXPECT_FALSE(done->clearing()) << c.what;
    ASSERT_TRUE(done->clear_error().has_value()) << c.what;
    if (c.key.isEmpty()) {
      EXPECT_TRUE(done->clear_error()->error.has_value()) << c.what;
    } else {
      EXPECT_EQ(done->clear_error()->key, c.key) << c.what;
    }
    // A failed clearing must not finish the card, or the cashier would lose both the reason and
    // the retry.
    EXPECT_TRUE(results.isEmpty());
  }
  scripted.reply_to(core_bridge::fn::clear_table, ok());
  auto done = make(sale(false, QStringLiteral("t4")), PrintState::printed);
  done->clear_table();
  settle();
  EXPECT_EQ(results, QList<DoneCardResult>{DoneCardResult::cleared});
  // The core gets the table's id "t4", not the label "T4" that staff see.
  EXPECT_EQ(scripted.last(core_bridge::fn::clear_table).args, QVariantList{QStringLiteral("t4")});
}

}  // namespace
}  // namespace velto::ui::checkout::done_sale_test
