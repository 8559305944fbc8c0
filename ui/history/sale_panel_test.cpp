// The sale panel on the scripted core: the totals in order (the tax row before or after the total
// as the core says, deals of one name kept apart), what blocks a refund or a void, the lines and
// the refunds block.
#include "history/sale_panel.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QSet>

#include <memory>

#include "core_bridge/gen/api_functions.h"
#include "core_bridge/core_bridge.h"
#include "core_bridge/velto_core_start.h"
#include "history/history_notifier.h"
#include "design_system/texts.h"
#include "design_system/toasts.h"
#include "feedback_log.h"
#include "history/panel_rows_model.h"
#include "scripted_core.h"

namespace velto::ui::history::panel_test {
namespace {

using core_bridge::OrderDetailView;
using core_bridge::OrderRefundsView;
using core_bridge::OrderSummaryView;

constexpr int kListTillOrders = core_bridge::fn::list_till_order_rows;

// Builds a takeaway cash sale whose figures belong together: 10000 less a discount of 1000 gives
// the total of 9000. The discount itself is not on the row; tests that need it set it on the
// detail.
OrderSummaryView sale(const QString& id, const QString& status = QStringLiteral("paid")) {
  OrderSummaryView s;
  s.id = id;
  s.order_number = 7;
  s.subtotal_minor = 10000;
  s.tax_minor = 1227;
  s.total_minor = 9000;
  s.status = status;
  s.created_at = QStringLiteral("2026-03-01T10:00:00Z");
  s.order_type = QStringLiteral("takeaway");
  s.payment_method = QStringLiteral("cash");
  return s;
}

// Keeps the order of the model's rows, so a test can compare the positions of two keys and not
// just their presence.
QStringList keys_of(const PanelRowsModel& model) {
  QStringList out;
  for (const PanelRow& r : model.rows()) out.append(r.key);
  return out;
}

class SalePanelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops any core left running and clears the process-wide bridge first, so that scripted
    // answers and calls of one test cannot reach the next.
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
  }
  void TearDown() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  static void settle() {
    // Reads can finish in later events, and those events can post more. Several passes let a chain
    // of them run out before a test looks at the panel.
    for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
  }
  // A history of `rows` with `id` selected and its detail and refunds read.
  void open(HistoryNotifier& history, SalePanel& panel, const QList<OrderSummaryView>& rows, const QString& id) {
    // The rows are scripted before the till id is set, and the first settle lets the list arrive
    // before a sale is selected from it. The second settle is for the selected sale's own reads.
    // Answers for the detail, the refunds and the receipt must be scripted before this is called.
    scripted.answer(kListTillOrders, ::velto::ui::testing::order_rows(rows));
    history.set_own_till_id(QStringLiteral("till-1"));
    settle();
    panel.set_history(&history);
    history.select(id);
    settle();
  }

  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
};

// Calls sale_figures and total_rows directly, so it needs no core, no history and no panel. The
// caller passes in whether the tax was inclusive.
TEST(SalePanelTotalsTest, TheTaxRowStandsBeforeTheTotalUnlessInclusive) {
  const OrderSummaryView s = sale(QStringLiteral("s"));
  OrderDetailView detail;
  // The gross subtotal differs from the subtotal of 10000 on purpose of the check: the first row
  // must show 10500, the figure before the discount is taken off.
  detail.gross_subtotal_minor = 10500;
  detail.subtotal_minor = 10000;
  detail.discount_minor = 1000;
  detail.tax_minor = 1227;
  core_bridge::ReceiptView receipt;
  receipt.service_charge_minor = 300;
  receipt.tip_minor = 200;
  receipt.delivery_fee_minor = 150;
  const SaleFigures f = sale_figures(s, detail, receipt);
  EXPECT_EQ(f.gross, 10500);
  // Neither list of keys below has a row for delivery, so this is where the 150 from the receipt
  // is checked.
  EXPECT_EQ(f.delivery, 150);

  struct Case {
    const char* name;
    bool inclusive;
    QStringList keys;
    QString tax_label;
  };
  // The two lists differ only in where sale-tax stands. The subtotal, the discount and the service
  // charge come first in both, and the tip comes last.
  const Case cases[] = {
      {"inclusive", true,
       {"sale-subtotal", "sale-discount", "sale-service", "sale-total", "sale-tax", "sale-tip"},
       "history.vat_included"},
      {"added on top", false,
       {"sale-subtotal", "sale-discount", "sale-service", "sale-tax", "sale-total", "sale-tip"},
       "order.tax"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const QList<PanelRow> rows = total_rows(s, detail, f, c.inclusive);
    QStringList keys;
    for (const PanelRow& r : rows) keys.append(r.key);
    EXPECT_EQ(keys, c.keys);
    // The tax row is looked up by key because its place differs between the cases: index 4 when
    // inclusive, index 3 when added on top.
    const PanelRow& tax = rows[keys.indexOf(QStringLiteral("sale-tax"))];
    EXPECT_EQ(tax.title, c.tax_label);
    // Tax already inside the total is muted, since it adds nothing to the sum above it. Tax added
    // on top is an ordinary row.
    EXPECT_EQ(tax.muted, c.inclusive);
    EXPECT_EQ(rows[0].amount, 10500);
    // Discounts are held as positive figures in the detail and turned negative for the row: 1000
    // becomes -1000.
    EXPECT_EQ(rows[1].amount, -1000);
  }

  // Without a detail or a receipt: the row's figures, and a tax row even at 0.
  OrderSummaryView bare = sale(QStringLiteral("b"), QStringLiteral("voided"));
  // A zero tax must still give a row, so the three rows are the subtotal, the tax and the total.
  // The subtotal falls back to the sale's own 10000.
  bare.tax_minor = 0;
  const QList<PanelRow> rows = total_rows(bare, std::nullopt, sale_figures(bare, std::nullopt, std::nullopt), false);
  ASSERT_EQ(rows.size(), 3);
  EXPECT_EQ(rows[0].amount, 10000);
  EXPECT_EQ(rows[1].key, QStringLiteral("sale-tax"));
  EXPECT_EQ(rows[1].amount, 0);
  // The last row is the total, struck through because this sale is voided.
  EXPECT_TRUE(rows[2].struck);
}

TEST_F(SalePanelTest, AsksTheCoreWhetherTheTaxWasInclusiveWithTheFiguresInOrder) {
  // Subtotal 100.00, discount 10.00, tax 12.27: a total of 90.00 had the tax inside, 102.27 on top.
  struct Case {
    qint64 total;
    bool inclusive;
  };
  // 10000 less 1000 is 9000, which already equals the first total, so the tax is inside it. Adding
  // 1227 gives 10227, the second total, so there the tax was put on top.
  for (const Case c : {Case{9000, true}, Case{10227, false}}) {
    SCOPED_TRACE(c.total);
    // The answer is scripted, so the test shows that the right figures are sent and that the panel
    // follows the reply. It does not test the core's own arithmetic.
    scripted.answer(core_bridge::fn::sale_tax_inclusive, c.inclusive);
    OrderSummaryView s = sale(QStringLiteral("s"));
    s.total_minor = c.total;
    OrderDetailView detail;
    detail.order_id = s.id;
    detail.gross_subtotal_minor = 10000;
    detail.subtotal_minor = 10000;
    detail.discount_minor = 1000;
    detail.tax_minor = 1227;
    // Scripted before open(), which triggers the reads. The discount is only in this detail, so
    // the arguments below depend on it having arrived.
    scripted.answer(core_bridge::fn::order_detail, detail);
    HistoryNotifier history(core);
    SalePanel panel;
    open(history, panel, {s}, s.id);
    ASSERT_TRUE(panel.shown());
    // The log belongs to the fixture and grows over both cases. Overwriting args on each match
    // leaves the latest call, which is the one made for the current case.
    QVariantList args;
    for (const auto& call : scripted.log())
      if (call.function == core_bridge::fn::sale_tax_inclusive) args = call.args;
    // The order matters as much as the values, since the arguments are a plain list: subtotal
    // first, then the discount, with the tax and the total last.
    EXPECT_EQ(args, (QVariantList{10000, 1000, 0, 0, 1227, c.total}));
    EXPECT_EQ(panel.inclusive(), c.inclusive);
    const QStringList keys = keys_of(*panel.totals());
    // Compares two truths at once: the tax must come after the total when inclusive and before it
    // otherwise.
    EXPECT_EQ(keys.indexOf(QStringLiteral("sale-tax")) > keys.indexOf(QStringLiteral("sale-total")), c.inclusive);
  }
}

TEST_F(SalePanelTest, DealsOfOneNameStayTwoRowsInEitherOrder) {
  // Run in both orders so that a pass cannot come from sorting by amount or from one deal
  // replacing the other.
  for (const bool small_first : {true, false}) {
    SCOPED_TRACE(small_first ? "1.00 first" : "2.50 first");
    core_bridge::ReceiptDealView small{QStringLiteral("Lunch"), 100};
    core_bridge::ReceiptDealView large{QStringLiteral("Lunch"), 250};
    OrderDetailView detail;
    detail.order_id = QStringLiteral("s");
    detail.deals = small_first ? QList{small, large} : QList{large, small};
    scripted.answer(core_bridge::fn::order_detail, detail);
    HistoryNotifier history(core);
    SalePanel panel;
    open(history, panel, {sale(QStringLiteral("s"))}, QStringLiteral("s"));

    QList<qint64> deals;
    // A set drops repeats, so its size matches the row count only if no two rows share a key. Two
    // deals named Lunch must therefore get different keys, and a key made from the name alone
    // would fail here.
    QSet<QString> keys;
    for (const PanelRow& r : panel.totals()->rows()) {
      keys.insert(r.key);
      if (r.key.startsWith(u"sale-deal-")) {
        EXPECT_EQ(r.title, QStringLiteral("Lunch"));
        EXPECT_EQ(r.tone, QStringLiteral("success"));
        deals.append(r.amount);
      }
    }
    EXPECT_EQ(keys.size(), panel.totals()->rowCount());
    // Each deal is shown as a negative amount, in the order the detail lists them: 100 then 250
    // gives -100 then -250.
    EXPECT_EQ(deals, small_first ? (QList<qint64>{-100, -250}) : (QList<qint64>{-250, -100}));
  }
}

TEST_F(SalePanelTest, WhatBlocksARefundOrAVoid) {
  OrderSummaryView queued = sale(QStringLiteral("q"));
  queued.unsynced = true;
  // Nothing is left to refund on this one, which is what blocks a further refund. The two records
  // below are copies of it with a few fields changed.
  OrderRefundsView all;
  all.order_id = QStringLiteral("r");
  all.refunded_minor = 9000;
  all.refundable_remaining_minor = 0;
  // Also has nothing left, but under another sale's id. If the id were not compared, this record
  // would wrongly block the refund of sale r.
  OrderRefundsView other = all;
  other.order_id = QStringLiteral("elsewhere");
  // 3000 of 9000 is refunded and 6000 is left, so a further refund stays open.
  OrderRefundsView part = all;
  part.refunded_minor = 3000;
  part.refundable_remaining_minor = 6000;
  // An empty key means the act is allowed. Any other key names the text that tells the cashier why
  // it is not.
  struct Case {
    const char* name;
    OrderSummaryView sale;
    std::optional<OrderRefundsView> refunds;
    QString void_key;
    QString refund_key;
  };
  const Case cases[] = {
      {"paid", sale(QStringLiteral("p")), std::nullopt, "", ""},
      {"voided", sale(QStringLiteral("v"), QStringLiteral("voided")), std::nullopt, "history.void_cannot_voided",
       "history.void_cannot_voided"},
      {"failed", sale(QStringLiteral("f"), QStringLiteral("failed")), std::nullopt, "history.void_cannot_failed",
       "history.void_cannot_failed"},
      {"queued", queued, std::nullopt, "history.void_cannot_queued", "history.void_cannot_queued"},
      // Refunds block only a further refund once nothing is left; the void stays offered.
      {"refunded in full", sale(QStringLiteral("r")), all, "", "history.refund_all"},
      {"marked refunded, refunds not read", sale(QStringLiteral("r"), QStringLiteral("refunded")), std::nullopt, "", ""},
      {"refunded in part", sale(QStringLiteral("r")), part, "", ""},
      {"marked refunded in part, refunds not read", sale(QStringLiteral("r"), QStringLiteral("partially_refunded")),
       std::nullopt, "", ""},
      {"another sale's refunds", sale(QStringLiteral("r")), other, "", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The void rule takes only the sale, so refunds cannot influence it. The refund rule also
    // takes the refunds, which may not have been read yet and are then nullopt. A refunded status
    // alone does not block.
    EXPECT_EQ(void_block_key(c.sale), c.void_key);
    EXPECT_EQ(refund_block_key(c.sale, c.refunds), c.refund_key);
  }
}

TEST_F(SalePanelTest, LinesRefundsAndTheBlockTextOfASale) {
  OrderDetailView detail;
  detail.order_id = QStringLiteral("s");
  core_bridge::OrderDetailLineView combo;
  // The size and the addon end up in one subtitle, "Large · Ice", with the addon's price of 0 left
  // out of the text.
  combo.name = QStringLiteral("Meal");
  combo.qty = 2;
  combo.size_label = QStringLiteral("Large");
  combo.addons = {{QStringLiteral("Ice"), 0}};
  combo.line_total_minor = 2400;
  core_bridge::OrderDetailLineView part;
  part.name = QStringLiteral("Fries");
  part.qty = 1;
  // This kind is what sets the line apart as a part of the combo above it: the row is indented,
  // and its title follows without size or addons.
  part.kind = QStringLiteral("combo_part");
  detail.lines = {combo, part};
  scripted.answer(core_bridge::fn::order_detail, detail);
  // 1200 is refunded from a sale of 9000, yet the core says 0 is left. The refund must be blocked
  // all the same, because the rule follows the remaining figure and does not subtract for itself.
  OrderRefundsView refunds;
  refunds.order_id = QStringLiteral("s");
  refunds.refunded_minor = 1200;
  refunds.refundable_remaining_minor = 0;
  core_bridge::RefundView refund;
  refund.id = QStringLiteral("rf1");
  refund.amount_minor = 1200;
  refund.method = QStringLiteral("cash");
  refund.issued_by_name = QStringLiteral("Mona");
  refund.queued = true;
  refunds.refunds = {refund};
  scripted.answer(core_bridge::fn::list_order_refunds, refunds);
  scripted.answer(core_bridge::fn::order_receipt_view, core_bridge::ReceiptView{});
  HistoryNotifier history(core);
  SalePanel panel;
  open(history, panel, {sale(QStringLiteral("s"))}, QStringLiteral("s"));

  // Two rows for two detail lines: a combo part stays a row of its own and is not folded into the
  // combo's subtitle.
  const auto& lines = panel.lines()->rows();
  ASSERT_EQ(lines.size(), 2);
  // U+2066 opens a left-to-right isolate and U+2069 closes it. They keep the count and its ×
  // together when the surrounding text runs right to left.
  EXPECT_EQ(lines[0].title, QStringLiteral("\u20662×\u2069 Meal"));
  EXPECT_EQ(lines[0].subtitle, QStringLiteral("Large · Ice"));
  EXPECT_FALSE(lines[0].indented);
  EXPECT_TRUE(lines[1].indented);
  EXPECT_EQ(lines[1].subtitle, QString());
  // The count is one left-to-right run in either language, as the paper prints it; the lines are
  // worded again when the language changes, and back.
  VeltoLocale::instance()->set(QStringLiteral("ar"));
  EXPECT_EQ(panel.lines()->rows()[0].title, QStringLiteral("\u20662×\u2069 Meal"));
  // The locale is shared by the whole process, so English must be restored or the tests that
  // follow would run in Arabic.
  VeltoLocale::instance()->set(QStringLiteral("en"));
  EXPECT_EQ(panel.lines()->rows()[0].title, QStringLiteral("\u20662×\u2069 Meal"));

  // The pick without a supplement shows no amount: the combo's 24.00 holds it.
  EXPECT_FALSE(panel.lines()->data(panel.lines()->index(1), PanelRowsModel::AmountRole).isValid());
  // The combo's own line keeps its amount, 2400, for both pieces; it is the line total and is not
  // multiplied by the quantity again.
  EXPECT_EQ(panel.lines()->data(panel.lines()->index(0), PanelRowsModel::AmountRole).toLongLong(), 2400);

  const auto& rows = panel.refunds()->rows();
  ASSERT_EQ(rows.size(), 1);
  // Each refund row is negative because the money goes out, while the summary beneath gives the
  // same 1200 as a positive sum.
  EXPECT_EQ(rows[0].amount, -1200);
  // Only the name and the separator are checked; what follows them is left open.
  EXPECT_TRUE(rows[0].subtitle.startsWith(QStringLiteral("Mona · ")));
  EXPECT_EQ(panel.refunds_summary_amount(), 1200);
  EXPECT_TRUE(panel.void_enabled()) << "refunds on a sale leave its void offered";
  EXPECT_FALSE(panel.refund_enabled());
  EXPECT_FALSE(panel.block_text().isEmpty());

  // Another sale selected: its own figures, none of the first one's lines.
  history.clearSelection();
  settle();
  EXPECT_FALSE(panel.shown());
  // The lines must go together with the selection, or the next sale could briefly stand beside
  // this one's items.
  EXPECT_EQ(panel.lines()->rowCount(), 0);
}

// A combo's picks show their supplements only, as the receipt prints them: a 130.00 combo whose
// picks the core values at 60.00 and 70.00 never reads as 260.00.
TEST_F(SalePanelTest, AComboPickShowsItsSupplementOnly) {
  // No refunds are scripted here, since only the lines are looked at.
  OrderDetailView detail;
  detail.order_id = QStringLiteral("s");
  core_bridge::OrderDetailLineView combo;
  combo.name = QStringLiteral("Breakfast");
  combo.qty = 1;
  combo.line_total_minor = 13000;
  core_bridge::OrderDetailLineView plain_pick;
  plain_pick.name = QStringLiteral("Eggs");
  plain_pick.qty = 1;
  plain_pick.kind = QStringLiteral("combo_part");
  // Copied from the plain pick, so it keeps the quantity and the combo_part kind. Only the name
  // and the amount differ, which leaves the supplement as the sole reason for a different result.
  core_bridge::OrderDetailLineView upgraded = plain_pick;
  upgraded.name = QStringLiteral("Fresh orange");
  upgraded.line_total_minor = 1500;  // its supplement
  detail.lines = {combo, plain_pick, upgraded};
  scripted.answer(core_bridge::fn::order_detail, detail);
  scripted.answer(core_bridge::fn::order_receipt_view, core_bridge::ReceiptView{});
  HistoryNotifier history(core);
  SalePanel panel;
  open(history, panel, {sale(QStringLiteral("s"))}, QStringLiteral("s"));

  ASSERT_EQ(panel.lines()->rowCount(), 3);
  // Reads through the model's role, as a view does. An invalid value means that no amount is
  // drawn, which is different from drawing 0.
  const auto amount = [&](int row) { return panel.lines()->data(panel.lines()->index(row), PanelRowsModel::AmountRole); };
  EXPECT_EQ(amount(0).toLongLong(), 13000);
  EXPECT_FALSE(amount(1).isValid());
  // An upgraded pick shows its 1500 beside the combo's 13000.
  EXPECT_EQ(amount(2).toLongLong(), 1500);
}

}  // namespace
}  // namespace velto::ui::history::panel_test

namespace velto::ui::history {
namespace sale_customer_test {

using core_bridge::OrderSummaryView;

// Builds the one customer used in these tests. Only membership varies, so a changed row value can
// come only from that flag or from the customer being absent.
core_bridge::CustomerView person(bool member) {
  core_bridge::CustomerView c;
  c.id = QStringLiteral("c1");
  c.name = QStringLiteral("Mona Adel");
  c.phone_hint = QStringLiteral("•••• 4411");
  c.is_member = member;
  return c;
}

// Keeps the panel and the history as members so that one panel lives through several cases and
// TearDown controls the order in which they go.
class SaleCustomerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
    core = scripted.start_core();
    ASSERT_TRUE(core.valid());
    OrderSummaryView s;
    s.id = QStringLiteral("s1");
    s.status = QStringLiteral("paid");
    s.created_at = QStringLiteral("2026-03-01T10:00:00Z");
    scripted.answer(core_bridge::fn::list_till_order_rows, ::velto::ui::testing::order_rows({s}));
  }
  void TearDown() override {
    // The panel lets go of the history before the history is destroyed, and both are done with
    // before the core stops. In another order the panel would be left pointing at a deleted
    // history.
    panel.set_history(nullptr);
    history_owner.reset();
    // The toast notifier is shared by the process, so leftover toasts would show up in later
    // tests. The limit of eight keeps the loop from running on if a toast does not go away.
    for (int i = 0; i < 8 && AppToastNotifier::instance()->current(); ++i)
      AppToastNotifier::instance()->dismiss(AppToastNotifier::instance()->current()->id);
    core_bridge::VeltoCore::stop();
    core_bridge::CoreBridge::instance().reset_for_testing();
  }
  static void settle() {
    for (int i = 0; i < 8; ++i) QCoreApplication::processEvents();
  }
  // Script the attach right and the customer before calling this, because selecting the sale reads
  // them.
  void open() {
    history_owner = std::make_unique<HistoryNotifier>(core);
    HistoryNotifier& history = *history_owner;
    history.set_own_till_id(QStringLiteral("till-1"));
    settle();
    panel.set_history(&history);
    history.select(QStringLiteral("s1"));
    settle();
  }

  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::CoreHandle core;
  // Empty until open() runs, so a test can finish its scripting before anything is read.
  std::unique_ptr<HistoryNotifier> history_owner;
  SalePanel panel;
};

TEST_F(SaleCustomerTest, TheRowFollowsTheCustomerAndTheAttachRight) {
  struct Case {
    const char* name;
    bool may_attach;
    std::optional<core_bridge::CustomerView> customer;
    bool shown;
    QString value, subtitle;
  };
  // The row is hidden in just one case: no customer and no right to attach one. With the right it
  // offers the search hint, and an attached customer shows even to someone who may not attach.
  const Case cases[] = {
      {"none, may attach", true, std::nullopt, true, "customers.search_hint", ""},
      {"none, may not attach", false, std::nullopt, false, "customers.search_hint", ""},
      {"a customer, may not attach", false, person(false), true, "Mona Adel", "•••• 4411"},
      {"a member", true, person(true), true, "Mona Adel · customers.member", "•••• 4411"},
  };
  bool opened = false;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.answer(core_bridge::fn::can, c.may_attach);
    scripted.answer(core_bridge::fn::order_customer, c.customer);
    // The first case opens the sale, and the later ones rebuild the same panel. This also checks
    // that rebuild() reads the right and the customer afresh and keeps nothing from the case
    // before.
    if (!opened) {
      open();
      opened = true;
    } else {
      panel.rebuild();
    }
    EXPECT_EQ(panel.customer_shown(), c.shown);
    EXPECT_EQ(panel.can_attach(), c.may_attach);
    EXPECT_EQ(panel.customer_value(), c.value);
    EXPECT_EQ(panel.customer_subtitle(), c.subtitle);
  }
  // A failed read counts as no customer.
  scripted.answer(core_bridge::fn::can, true);
  scripted.fail(core_bridge::fn::order_customer, core_bridge::VeltoError::internal(QStringLiteral("store")));
  panel.rebuild();
  // The row stays because the right to attach is granted; without it, a failed read would hide the
  // row like the second case.
  EXPECT_TRUE(panel.customer_shown());
  EXPECT_FALSE(panel.qml_customer().isValid());
}

TEST_F(SaleCustomerTest, AttachingToastsDetachingDoesNotAndARefusalIsTheErrorToast) {
  ::velto::ui::testing::FeedbackLog log;
  scripted.answer(core_bridge::fn::can, true);
  scripted.answer(core_bridge::fn::order_customer, std::optional<core_bridge::CustomerView>());
  open();
  scripted.answer(core_bridge::fn::attach_customer, true);
  // Swapped before setCustomer() runs, because the new name must come from reading the sale's
  // customer again and not from the value passed in.
  scripted.answer(core_bridge::fn::order_customer, std::optional<core_bridge::CustomerView>(person(false)));
  panel.setCustomer(QVariant::fromValue(person(false)));
  ASSERT_EQ(scripted.calls_of(core_bridge::fn::attach_customer), 1);
  EXPECT_EQ(scripted.last(core_bridge::fn::attach_customer).args.value(0).toString(), "s1");
  EXPECT_EQ(scripted.last(core_bridge::fn::attach_customer).args.value(1).toString(), "c1");
  ASSERT_EQ(log.toasts().size(), 1);
  EXPECT_EQ(log.toasts().last().message, "customers.attached");
  EXPECT_EQ(panel.customer_value(), "Mona Adel") << "the row is read again";

  scripted.answer(core_bridge::fn::order_customer, std::optional<core_bridge::CustomerView>());
  // An invalid QVariant stands for no customer. It goes through the same attach call with a null
  // second argument, so the count of calls rises to 2.
  panel.setCustomer(QVariant());
  ASSERT_EQ(scripted.calls_of(core_bridge::fn::attach_customer), 2);
  EXPECT_TRUE(scripted.last(core_bridge::fn::attach_customer).args.value(1).isNull()) << "none detaches";
  EXPECT_EQ(log.toasts().size(), 1) << "a removal shows no toast";
  EXPECT_EQ(panel.customer_value(), "customers.search_hint");

  // The core refuses this time. The toast count goes from 1 to 2, and the new message must not be
  // the one for success.
  scripted.fail(core_bridge::fn::attach_customer, core_bridge::VeltoError::forbidden(QStringLiteral("customers"), QStringLiteral("attach")));
  panel.setCustomer(QVariant::fromValue(person(false)));
  ASSERT_EQ(log.toasts().size(), 2);
  EXPECT_NE(log.toasts().last().message, "customers.attached");
}

}  // namespace sale_customer_test
}  // namespace velto::ui::history
