// The refund and void forms on the scripted core: the checks before any decision, the cap, the
// decision's three answers, what is sent in wire order, failures, and a close during the call.
#include "history/act_forms.h"

#include <gtest/gtest.h>

#include <QCoreApplication>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/api_functions.h"
#include "core_bridge/velto_core_start.h"
#include "history/refund_form.h"
#include "history/void_form.h"
#include "scripted_core.h"

namespace velto::ui::history {
namespace {

using core_bridge::ActDecisionView;
using core_bridge::ApprovalView;
using core_bridge::OrderSummaryView;
using core_bridge::RefundableLineView;
using core_bridge::VeltoError;
using ::velto::ui::testing::ok;

// Shortened because the tests script this call and also filter it out of the log.
constexpr int kRefundableLines = core_bridge::fn::refundable_line_shares;

class ActFormsTest : public ::testing::Test {
 protected:
  // The core and the bridge are process-wide, so whatever an earlier test left is stopped and
  // reset before the scripted core starts. The defaults that follow let a plain refund or void
  // succeed; a test overrides just what it is about.
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    // A fatal failure in SetUp makes GoogleTest skip the test body, so no test runs on an invalid
    // handle.
    ASSERT_TRUE(core.valid());
    core_bridge::RefundMethodPlan plan;
    plan.choices = {{QStringLiteral("cash"), QStringLiteral("Cash"), true}};
    plan.default_method = QStringLiteral("cash");
    scripted.answer(core_bridge::fn::refund_method_plan, plan);
    // Both lines whole come to 2400 + 800 = 3200. That is below the sale's 5000 but above the 3000
    // several tests leave refundable, so the same picks can show both the uncapped and the capped
    // result.
    scripted.answer(kRefundableLines, QList<core_bridge::RefundableLineShare>{line("l1", 1200, 2, 2400), line("l2", 800, 1, 800)});
    decide("allow");
    scripted.reply_to(core_bridge::fn::refund_order_lines_approved, ok());
    scripted.reply_to(core_bridge::fn::void_order_approved, ok());
    sale.id = QStringLiteral("o1");
    sale.total_minor = 5000;
    sale.payment_method = QStringLiteral("cash");
  }
  // Leaves no running core or bridge state for the next test in the process.
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  // Handling one event can post another, so a single pass may stop halfway through a chain of
  // replies. Several passes let decision, approval and send all arrive.
  static void settle() {
    for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
  }
  // A line as the core gives it: its unit and what the units still refundable come to.
  static core_bridge::RefundableLineShare line(const char* id, qint64 unit, int qty, qint64 left, int refundable = -1) {
    core_bridge::RefundableLineShare share;
    RefundableLineView& l = share.line;
    l.order_item_id = QString::fromUtf8(id);
    l.name = l.order_item_id;
    l.unit_amount_minor = unit;
    l.quantity = qty;
    // The default -1 means every unit is still refundable. An explicit 0 stays distinct from it
    // and describes a line already given back whole.
    l.refundable_quantity = refundable < 0 ? qty : refundable;
    share.left_amount_minor = left;
    return share;
  }
  // The same reason text goes with each decision, so a denial can be checked for showing exactly
  // this text. Calling it again replaces the answer set in SetUp.
  void decide(const char* decision) {
    ActDecisionView d;
    d.decision = QString::fromUtf8(decision);
    d.reason = QStringLiteral("A manager must approve this.");
    scripted.answer(core_bridge::fn::decide_order_act, d);
  }
  // An ask that answers at once: an approval, or none (dismissed); each ask is kept.
  AskManager asker(bool approve) {
    return [this, approve](ManagerAsk ask, ApprovalAnswer answer) {
      // Recorded before the answer, so a dismissed ask is kept too.
      asks.append(ask);
      if (!approve) return answer(std::nullopt);
      // The real prompt: the PIN through the core.
      ManagerPrompt* prompt = ask_manager(core, ask, answer, &host);
      // Submitting here, inside the ask, stands for the user typing the PIN. The approval then
      // goes through the scripted core and appears in the call log.
      prompt->submit(QStringLiteral("5678"));
    };
  }
  // Names the calls logged from index `from` on. The two reads a refund form makes when it is
  // built are left out, so the lists compare only the steps of a confirm.
  QStringList names(int from) const {
    QStringList out;
    for (const auto& call : scripted.log()) {
      if (call.index >= from && call.function != core_bridge::fn::refund_method_plan && call.function != kRefundableLines) {
        out.append(call.name);
      }
    }
    return out;
  }
  // Uses the fixture sale's id, since a form ignores refunds that belong to another order.
  std::optional<core_bridge::OrderRefundsView> refunds(qint64 remaining) const {
    core_bridge::OrderRefundsView r;
    r.order_id = sale.id;
    r.refundable_remaining_minor = remaining;
    return r;
  }

  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
  Sale sale;
  // Owner handed to the manager prompts. It is declared after the scripted core and the handle, so
  // it is destroyed before them.
  QObject host;
  QList<ManagerAsk> asks;
};

TEST_F(ActFormsTest, ARefundChecksAmountReasonMethodThenCapBeforeAnyDecision) {
  struct Case {
    const char* name;
    qint64 amount;
    const char* reason;
    const char* note;
    const char* method;
    QVariant error;  // the banner's key; invalid: none
  };
  // Each row passes the checks before its own and fails at the next one, which pins their order.
  // The first row also lacks a reason and a method, yet expects no banner, as an amount of 0 ends
  // the confirm silently. The last row's 3500 is below the sale's total of 5000, so it can fail
  // only against the remaining 3000.
  const Case cases[] = {
      {"no amount, nothing else either", 0, "", "", "", QVariant()},
      {"no reason, no method", 1000, "", "", "", "history.reason_required"},
      {"other without a note", 1000, "other", "  ", "cash", "history.reason_note_required"},
      {"no method", 1000, "quality", "", "", "history.refund_method_pick"},
      {"over what is left", 3500, "quality", "", "cash", "history.refund_over"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefundForm form(core, sale, refunds(3000), nullptr, asker(true));
    form.setAmount(c.amount);
    form.setReason(QString::fromUtf8(c.reason));
    form.set_note(QString::fromUtf8(c.note));
    // For an empty word this leaves a method that is set but blank, replacing the plan's default
    // "cash". The form must treat it like no method at all.
    form.setMethod(QString::fromUtf8(c.method));
    // The scripted core is shared by all rows, so the count is compared with its value just before
    // the confirm.
    const auto decisions = scripted.calls_of(core_bridge::fn::decide_order_act);
    form.confirm();
    settle();
    EXPECT_EQ(scripted.calls_of(core_bridge::fn::decide_order_act), decisions);
    EXPECT_EQ(scripted.calls_of(core_bridge::fn::refund_order_lines_approved), 0);
    if (c.error.isValid()) {
      ASSERT_TRUE(form.error());
      EXPECT_EQ(form.error()->key, c.error.toString());
    } else {
      EXPECT_FALSE(form.error());
    }
  }
}

// The amount starts at what is left to refund (the total while nothing was given back), follows
// the items picked, capped, and goes back to the start when every item is taken off again; the
// sheet names which.
TEST_F(ActFormsTest, TheAmountStartsAtWhatIsLeftAndFollowsThePicks) {
  struct Case {
    const char* name;
    std::optional<qint64> remaining;
    qint64 start;
    const char* start_basis;
    qint64 both;  // both lines picked whole
    const char* both_basis;
  };
  // The known 5000 equals the total and so still counts as the whole sale. In the last row the
  // picks' 3200 meets a cap of 3000, and the basis changes from the items to what is left.
  const Case cases[] = {
      {"refunds unknown", std::nullopt, 5000, "history.refund_amount_whole", 3200, "history.refund_amount_items"},
      {"nothing given back yet", 5000, 5000, "history.refund_amount_whole", 3200, "history.refund_amount_items"},
      {"20.00 of 50.00 given back", 3000, 3000, "history.refund_amount_left", 3000, "history.refund_amount_left"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RefundForm form(core, sale, c.remaining ? refunds(*c.remaining) : std::nullopt, nullptr, asker(true));
    settle();
    // The lines arrive only once events are processed. Picks made before that would be worth 0.
    ASSERT_TRUE(form.lines());
    EXPECT_EQ(form.amount_minor(), c.start);
    EXPECT_EQ(form.amount_basis(), QString::fromUtf8(c.start_basis));
    form.pick(QStringLiteral("l1"), 2);
    form.pick(QStringLiteral("l2"), 1);
    EXPECT_EQ(form.amount_minor(), c.both);
    EXPECT_EQ(form.amount_basis(), QString::fromUtf8(c.both_basis));
    form.pick(QStringLiteral("l1"), 0);
    // The amount is worked out afresh from the remaining pick. Subtracting 2400 from the capped
    // 3000 would wrongly give 600.
    EXPECT_EQ(form.amount_minor(), 800);
    EXPECT_EQ(form.amount_basis(), QStringLiteral("history.refund_amount_items"));
    // Every item taken off again: not the last amount, with no line to go with it.
    form.pick(QStringLiteral("l2"), 0);
    EXPECT_EQ(form.amount_minor(), c.start);
    EXPECT_EQ(form.amount_basis(), QString::fromUtf8(c.start_basis));
    // 1500 differs from the start in all three rows, so it counts as typed, and a typed amount has
    // no basis text.
    form.setAmount(1500);
    EXPECT_EQ(form.amount_basis(), QString());
  }
}

// A line's units pay the unit the core gives, the last of them what the line has left: three
// hibiscus of "3 for 100.00" (33.33, 33.33, 33.34), one of them given back before.
TEST_F(ActFormsTest, TheLastUnitOfALinePaysWhatTheLineHasLeft) {
  scripted.answer(kRefundableLines, QList<core_bridge::RefundableLineShare>{line("h", 3333, 3, 10000), line("w", 1000, 2, 1000, 1),
                                                              line("gone", 500, 1, 0, 0)});
  // The picks reach 11000, which the fixture's total of 5000 would cap and so hide the sums under
  // test.
  sale.total_minor = 12000;
  RefundForm form(core, sale, std::nullopt, nullptr, asker(true));
  settle();
  // The steps build on each other within one form. A later quantity for "h" replaces the earlier
  // one: 3333, then 6666, then 10000 for the whole line. Adding "w", with one unit refundable and
  // 1000 left, gives 11000, and dropping "h" leaves 1000.
  const struct {
    const char* line;
    int quantity;
    qint64 amount;
  } picks[] = {{"h", 1, 3333}, {"h", 2, 6666}, {"h", 3, 10000}, {"w", 1, 11000}, {"h", 0, 1000}};
  for (const auto& p : picks) {
    form.pick(QString::fromUtf8(p.line), p.quantity);
    EXPECT_EQ(form.amount_minor(), p.amount) << p.line << " x " << p.quantity;
  }
}

// A sale paid in several legs offers its first leg's method first.
TEST_F(ActFormsTest, ASplitSaleStartsOnItsFirstLeg) {
  // The sale's own method differs from its first leg, so the argument shows which of the two the
  // form used.
  sale.payment_method = QStringLiteral("card");
  sale.payment_legs = {QStringLiteral("cash"), QStringLiteral("card")};
  RefundForm form(core, sale, std::nullopt, nullptr, asker(true));
  EXPECT_EQ(scripted.last(core_bridge::fn::refund_method_plan).args[0].toString(), QStringLiteral("cash"));
  // Without legs the form falls back to the sale's payment method.
  sale.payment_legs.clear();
  RefundForm single(core, sale, std::nullopt, nullptr, asker(true));
  EXPECT_EQ(scripted.last(core_bridge::fn::refund_method_plan).args[0].toString(), QStringLiteral("card"));
}

// The sale's refunds read only after the sheet opened: what is left is taken then and caps the
// amount; another sale's refunds, or a read once it is known, change nothing.
TEST_F(ActFormsTest, RefundsReadAfterTheSheetOpenedCapItFromThen) {
  RefundForm form(core, sale, std::nullopt, nullptr, asker(true));
  settle();
  // An invalid value means the remainder is unknown, which is not the same as 0 left; the cap is
  // the sale's total meanwhile.
  EXPECT_FALSE(form.qml_remaining().isValid());
  EXPECT_EQ(form.cap(), 5000);
  auto elsewhere = refunds(1000);
  elsewhere->order_id = QStringLiteral("o2");
  form.take_refunds(elsewhere);
  EXPECT_FALSE(form.qml_remaining().isValid());
  EXPECT_EQ(form.amount_minor(), 5000);
  form.take_refunds(refunds(3000));
  EXPECT_EQ(form.qml_remaining(), QVariant(qint64{3000}));
  EXPECT_EQ(form.amount_minor(), 3000) << "the amount at its start follows what is left";
  // The second read says 1000 but is ignored, because the first one already fixed the remainder at
  // 3000.
  form.take_refunds(refunds(1000));
  EXPECT_EQ(form.cap(), 3000);
  // The picks are worth 3200, so this shows that the late remainder also limits amounts chosen
  // afterwards.
  form.pick(QStringLiteral("l1"), 2);
  form.pick(QStringLiteral("l2"), 1);
  EXPECT_EQ(form.amount_minor(), 3000);
}

// Follows one refund through allow, deny and needs_approval, with the manager approving or
// dismissing. The exact list of calls shows that nothing is sent after a denial or a dismissal,
// and that an approval comes between the decision and the send.
TEST_F(ActFormsTest, TheDecisionsThreeAnswers) {
  struct Case {
    const char* name;
    const char* decision;
    bool approve;  // the manager's answer when asked
    QStringList calls;
    bool done;
  };
  const Case cases[] = {
      {"allow", "allow", true, {"decide_order_act", "refund_order_lines_approved"}, true},
      {"deny", "deny", true, {"decide_order_act"}, false},
      {"needs approval", "needs_approval", true,
       {"decide_order_act", "approve_order_act", "refund_order_lines_approved"}, true},
      {"needs approval, dismissed", "needs_approval", false, {"decide_order_act"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    decide(c.decision);
    ApprovalView approval;
    approval.id = QStringLiteral("ap-7");
    // Scripted for all rows, though only the approved one reaches it; the call lists prove that.
    scripted.answer(core_bridge::fn::approve_order_act, approval);
    asks.clear();
    RefundForm form(core, sale, refunds(3000), nullptr, asker(c.approve));
    // Lets the lines load first, so that picking two of "l1" is worth 2400, under the cap of 3000.
    settle();
    form.pick(QStringLiteral("l1"), 2);
    form.setReason(QStringLiteral("quality"));
    form.set_note(QStringLiteral("  cold  "));
    bool done = false;
    QObject::connect(&form, &ActForm::done, [&done] { done = true; });
    // Taken after the form is built and filled in, so the list starts with the confirm.
    const int from = scripted.log().size();
    form.confirm();
    settle();
    EXPECT_EQ(names(from), c.calls);
    EXPECT_EQ(done, c.done);
    if (QString::fromUtf8(c.decision) == u"deny") {
      ASSERT_TRUE(form.error());
      // Compared as a literal, since the core's words are shown as they came and not looked up by
      // key.
      EXPECT_EQ(form.error()->literal, QStringLiteral("A manager must approve this."));
    }
    if (c.calls.contains(QStringLiteral("approve_order_act"))) {
      const QVariantList a = scripted.last(core_bridge::fn::approve_order_act).args;
      EXPECT_EQ(a[0].toString(), QStringLiteral("5678"));
      EXPECT_EQ(a[1].toString(), QStringLiteral("refunds.create"));
      EXPECT_EQ(a[2].toString(), QStringLiteral("o1"));
      // The manager approves the same 2400 that is sent below, not the 3000 that could be
      // refunded.
      EXPECT_EQ(a[3].toLongLong(), 2400);
    }
    if (c.done) {
      const auto sent = scripted.last(core_bridge::fn::refund_order_lines_approved);
      EXPECT_EQ(sent.arg(QStringLiteral("amount_minor")).toLongLong(), 2400);
      EXPECT_EQ(sent.arg(QStringLiteral("note")).toString(), QStringLiteral("cold"));
      // The approval is null exactly when no manager was asked, which checks both the allowed and
      // the approved row.
      EXPECT_EQ(sent.arg(QStringLiteral("approval")).isNull(), !c.calls.contains(QStringLiteral("approve_order_act")));
      // A sent act asks for a reload on close after a success too.
      EXPECT_TRUE(form.close());
    }
  }
}

TEST_F(ActFormsTest, AVoidRestoresStockAndItsApprovalCarriesNoAmount) {
  decide("needs_approval");
  // An approval with default fields is still an approval: the form looks at whether there is one,
  // not at what it holds.
  scripted.answer(core_bridge::fn::approve_order_act, ApprovalView{});
  VoidForm form(core, sale, nullptr, asker(true));
  form.confirm();
  // Read without settling, because the local checks set the banner before confirm returns.
  ASSERT_TRUE(form.error());
  EXPECT_EQ(form.error()->key, QStringLiteral("history.reason_required"));
  form.setReason(QStringLiteral("other"));
  // No note was ever set, so "other" stops here, again before any decision.
  form.confirm();
  EXPECT_EQ(form.error()->key, QStringLiteral("history.reason_note_required"));
  // Neither of the two refused confirms may reach the core.
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::decide_order_act), 0);
  form.setReason(QStringLiteral("mistake"));
  form.confirm();
  settle();
  ASSERT_EQ(asks.size(), 1);
  EXPECT_EQ(asks[0].act, QStringLiteral("orders.void"));
  EXPECT_FALSE(asks[0].amount_minor);
  // The fourth argument holds the amount, as in the refund's approval, and must be null for a
  // void, not 0.
  EXPECT_TRUE(scripted.last(core_bridge::fn::approve_order_act).args[3].isNull());
  const auto sent = scripted.last(core_bridge::fn::void_order_approved);
  EXPECT_EQ(sent.arg(QStringLiteral("reason")).toString(), QStringLiteral("mistake"));
  EXPECT_TRUE(sent.arg(QStringLiteral("restore_inventory")).toBool());
}

// Runs the same story for both acts: a send that fails, a second try closed while its call is
// pending, and a reply that arrives after the close.
TEST_F(ActFormsTest, AFailedActKeepsTheEntriesAndAnEarlyCloseStillReloads) {
  for (const bool refund : {true, false}) {
    SCOPED_TRACE(refund ? "refund" : "void");
    const int fn = refund ? core_bridge::fn::refund_order_lines_approved : core_bridge::fn::void_order_approved;
    scripted.fail(fn, VeltoError::offline(QStringLiteral("no route")));
    std::unique_ptr<ActForm> form;
    if (refund) {
      auto sheet = std::make_unique<RefundForm>(core, sale, refunds(3000), nullptr, asker(true));
      // Exactly at the cap, which is allowed: only an amount above it is refused.
      sheet->setAmount(3000);
      form = std::move(sheet);
    } else {
      form = std::make_unique<VoidForm>(core, sale, nullptr, asker(true));
    }
    form->setReason(QStringLiteral("customer"));
    // ActForm declares no confirm, so the pointer is cast to the concrete form. Just one of the
    // two casts succeeds.
    const auto confirm = [&] {
      if (auto* r = qobject_cast<RefundForm*>(form.get())) r->confirm();
      if (auto* v = qobject_cast<VoidForm*>(form.get())) v->confirm();
    };
    confirm();
    settle();
    ASSERT_TRUE(form->error());
    // The banner carries the core's error itself, not the generic text used when a reply has none.
    EXPECT_TRUE(form->error()->error);
    // Without this the second confirm below would be ignored.
    EXPECT_FALSE(form->busy());
    EXPECT_EQ(form->reason(), QStringLiteral("customer"));

    // Sent again, and closed while the call is under way: the panel reads the history again.
    scripted.reply_to(fn, ok());
    // Holds the reply back until it is released, which keeps the form busy for the next steps.
    scripted.late(fn);
    confirm();
    confirm();  // busy: nothing more
    // One failed send plus one retry. The third confirm found the form busy and added nothing.
    EXPECT_EQ(scripted.calls_of(fn), 2);
    EXPECT_TRUE(form->close());
    // The form still exists when the held reply arrives, so its finish step runs on a closed form.
    for (int call : scripted.pending()) scripted.release(call);
    settle();
    scripted.late(fn, false);
  }
  // Closed before anything was sent: nothing to read again.
  VoidForm untouched(core, sale, nullptr, asker(true));
  // No confirm was made, so the panel has no reason to read the history again.
  EXPECT_FALSE(untouched.close());
}

}  // namespace
}  // namespace velto::ui::history
