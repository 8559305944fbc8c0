// The bill pages' models on the scripted core: a bill page follows its ticket through reloads and
// says once that it is gone; its voids reach the core with the sheet's reason; a charge marks the
// table dirty and leaves its clear to the done card; a cart's charge asks once; one clear prompt
// per pending clear, whichever screen offers it;
// the history's failures (a retry only offline); the bills list's groups and a new takeaway bill.

#include <gtest/gtest.h>

#include <QSignalSpy>

#include <iterator>
#include <utility>

#include "core_bridge/gen/api_functions.h"
#include "design_system/texts.h"
#include "floor/bill_notifier.h"
#include "floor/bills_notifier.h"
#include "floor/table_clear_prompt.h"
#include "floor/table_history_notifier.h"
#include "order/order_test_support.h"

namespace velto::ui::floor {
namespace {

namespace cb = core_bridge;
namespace fn = order::testing::fn;
using order::testing::ticket_of;
using order::testing::view_of;

QString bill_text(const char* key) { return Texts::instance()->tr(QString::fromLatin1(key)); }

cb::FloorLayoutView bill_layout_with(const QString& id, const QString& label) {
  cb::FloorTableStateView table;
  table.id = id;
  table.label = label;
  cb::FloorLayoutView layout;
  layout.tables.append(table);
  return layout;
}

cb::TicketLineView bill_line(const QString& id, int round, bool voided = false) {
  cb::TicketLineView l;
  l.id = id;
  l.name = QStringLiteral("Soup");
  l.qty = 2;
  l.round_number = round;
  l.line_total_minor = 900;
  l.voided = voided;
  return l;
}

class BillNotifiersTest : public order::testing::OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    scripted.answer(fn::floor_layout, bill_layout_with(QStringLiteral("tb2"), QStringLiteral("T2")));
    scripted.answer(fn::list_transfer_queue, QList<cb::TransferQueueView>{});
    scripted.answer(fn::list_arrivals, QList<cb::BookingView>{});
    scripted.reply_to(fn::mirror_table_status, ::velto::ui::testing::ok());
    scripted.reply_to(fn::clear_table, ::velto::ui::testing::ok());
    order->facts()->load_floor();
    settle();
  }
  void show_tickets(const QList<cb::TicketView>& tickets) {
    scripted.answer(fn::list_open_tickets, tickets);
    order->facts()->load_open_tickets();
    settle();
  }
  cb::TicketView table_bill() const {
    cb::TicketView t = ticket_of(QStringLiteral("k1"), QStringLiteral("tb2"));
    t.ticket_ref = QStringLiteral("A-7");
    t.items = {bill_line(QStringLiteral("l1"), 1), bill_line(QStringLiteral("l2"), 1, true)};
    return t;
  }
  QList<::velto::ui::testing::ScriptedCall> calls_of(int function) const {
    QList<::velto::ui::testing::ScriptedCall> out;
    for (const auto& c : scripted.log()) {
      if (c.function == function) out.append(c);
    }
    return out;
  }
};

TEST_F(BillNotifiersTest, TheBillFollowsItsTicketAndSaysOnceThatItIsGone) {
  show_tickets({table_bill()});
  BillNotifier bill;
  QSignalSpy gone(&bill, &BillNotifier::gone);
  bill.set_shared(&shared);
  bill.set_ticket_id(QStringLiteral("k1"));
  ASSERT_TRUE(bill.found());
  EXPECT_EQ(bill.title(), QStringLiteral("T2"));
  EXPECT_TRUE(bill.subtitle().contains(QStringLiteral("A-7")));
  ASSERT_EQ(bill.rounds().size(), 1);
  const QVariantList lines = bill.rounds()[0].toMap().value(QStringLiteral("lines")).toList();
  ASSERT_EQ(lines.size(), 2);
  EXPECT_EQ(lines[0].toMap().value(QStringLiteral("title")), QStringLiteral("\u20662×\u2069 Soup"));
  EXPECT_TRUE(lines[1].toMap().value(QStringLiteral("voided")).toBool());

  // A second round shows after the next reload.
  cb::TicketView more = table_bill();
  more.items.append(bill_line(QStringLiteral("l3"), 2));
  show_tickets({more});
  EXPECT_EQ(bill.rounds().size(), 2);

  show_tickets({});
  show_tickets({});
  EXPECT_EQ(gone.count(), 1);
  EXPECT_FALSE(bill.found());
  EXPECT_EQ(toasts().count(bill_text("bill.gone")), 1);
}

// A reload of the very same tickets (each bill page's start makes one) draws nothing again: neither
// the bill nor the list says `changed`; a ticket that moved is drawn at once.
TEST_F(BillNotifiersTest, AReloadOfUnchangedTicketsRedrawsNothing) {
  show_tickets({table_bill()});
  BillNotifier bill;
  bill.set_shared(&shared);
  bill.set_ticket_id(QStringLiteral("k1"));
  BillsNotifier bills;
  bills.set_shared(&shared);
  ASSERT_TRUE(bill.found());
  ASSERT_EQ(bills.mine_count() + bills.others_count(), 1);
  QSignalSpy bill_changed(&bill, &BillNotifier::changed);
  QSignalSpy bills_changed(&bills, &BillsNotifier::changed);

  show_tickets({table_bill()});
  EXPECT_EQ(bill_changed.count(), 0);
  EXPECT_EQ(bills_changed.count(), 0);

  cb::TicketView more = table_bill();
  more.items.append(bill_line(QStringLiteral("l3"), 2));
  show_tickets({more});
  EXPECT_EQ(bill_changed.count(), 1);
  EXPECT_EQ(bills_changed.count(), 1);
  EXPECT_EQ(bill.rounds().size(), 2);
  EXPECT_TRUE(bills.rowAt(0).toMap().value(QStringLiteral("detail")).toString().contains(bill_text("tables.round") + QStringLiteral(" 2")));

  // Gone: both say it, and the bill its `gone`.
  QSignalSpy gone(&bill, &BillNotifier::gone);
  show_tickets({});
  EXPECT_EQ(bill_changed.count(), 2);
  EXPECT_EQ(bills_changed.count(), 2);
  EXPECT_EQ(gone.count(), 1);
  EXPECT_FALSE(bill.found());
  EXPECT_EQ(bills.mine_count() + bills.others_count(), 0);
}

TEST_F(BillNotifiersTest, ATicketNeverSeenIsNotGone) {
  show_tickets({});
  BillNotifier bill;
  QSignalSpy gone(&bill, &BillNotifier::gone);
  bill.set_shared(&shared);
  bill.set_ticket_id(QStringLiteral("k9"));
  show_tickets({});
  EXPECT_FALSE(bill.found());
  EXPECT_EQ(gone.count(), 0);
  EXPECT_TRUE(toasts().isEmpty());
}

TEST_F(BillNotifiersTest, VoidsSendTheSheetsReasonAndTheBillPageClosesAfterAWholeVoid) {
  show_tickets({table_bill()});
  BillNotifier bill;
  bill.set_shared(&shared);
  bill.set_ticket_id(QStringLiteral("k1"));
  QSignalSpy closed(&bill, &BillNotifier::closeRequested);
  scripted.answer(fn::void_ticket_line, false);
  scripted.answer(fn::void_ticket, false);

  const QVariant reason = bill.voidReasonFor(QStringLiteral("void.reason_customer"), QStringLiteral("  cold  "));
  EXPECT_EQ(reason.toString(), bill_text("void.reason_customer") + QStringLiteral(" \u2014 cold"));
  EXPECT_FALSE(bill.voidReasonFor(QString(), QStringLiteral("   ")).isValid());
  bill.voidLine(QStringLiteral("l1"), reason);
  settle();
  const auto line_void = scripted.last(fn::void_ticket_line);
  EXPECT_EQ(line_void.arg(QStringLiteral("ticket_id")), QStringLiteral("k1"));
  EXPECT_EQ(line_void.arg(QStringLiteral("line_id")), QStringLiteral("l1"));
  EXPECT_EQ(line_void.arg(QStringLiteral("reason")), reason);
  EXPECT_EQ(closed.count(), 0);

  bill.voidBill(QVariant());
  settle();
  EXPECT_TRUE(scripted.last(fn::void_ticket).arg(QStringLiteral("reason")).isNull());
  EXPECT_EQ(scripted.last(fn::mirror_table_status).arg(QStringLiteral("status")), QStringLiteral("free"));
  EXPECT_EQ(closed.count(), 1);

  // A refused void shows the core's words and still closes the page.
  scripted.fail(fn::void_ticket, cb::VeltoError::forbidden(QStringLiteral("orders"), QStringLiteral("void")));
  bill.voidBill(QStringLiteral("Mistake"));
  settle();
  EXPECT_EQ(closed.count(), 2);
  EXPECT_EQ(toasts().size(), 1);
}

// A bill this terminal voids or settles (from its page, the floor or the queue) leaves its page
// without the warning of a bill closed elsewhere; a void refused here leaves the bill as news, and
// a bill closed on another terminal says so.
TEST_F(BillNotifiersTest, ABillClosedHereGoesUnsaidAndOneClosedElsewhereIsSaid) {
  cb::TicketView takeaway = ticket_of(QStringLiteral("k2"), std::nullopt);
  cb::TicketView third = ticket_of(QStringLiteral("k3"), std::nullopt);
  show_tickets({table_bill(), takeaway, third});
  BillNotifier own, refused, settled;
  for (auto [bill, id] : {std::pair{&own, "k1"}, std::pair{&refused, "k2"}, std::pair{&settled, "k3"}}) {
    bill->set_shared(&shared);
    bill->set_ticket_id(QString::fromLatin1(id));
  }
  QSignalSpy own_gone(&own, &BillNotifier::gone);

  // Its own void: the open bills read again after it no longer hold it.
  scripted.answer(fn::void_ticket, true);
  scripted.answer(fn::list_open_tickets, QList<cb::TicketView>{takeaway, third});
  own.voidBill(QStringLiteral("Mistake"));
  settle();
  EXPECT_EQ(own_gone.count(), 1) << "the page goes";
  EXPECT_EQ(toasts().count(bill_text("bill.gone")), 0) << "its own void is no warning";

  // Settled from another screen of this terminal (the queue's charge marks it so).
  shared.facts()->mark_closing_here(QStringLiteral("k3"));
  show_tickets({takeaway});
  EXPECT_FALSE(settled.found());
  EXPECT_EQ(toasts().count(bill_text("bill.gone")), 0) << "a settle here is no warning";

  // A void refused here, then the bill voided on another terminal.
  scripted.fail(fn::void_ticket, cb::VeltoError::forbidden(QStringLiteral("orders"), QStringLiteral("void")));
  refused.voidBill(QStringLiteral("Mistake"));
  settle();
  show_tickets({});
  EXPECT_FALSE(refused.found());
  EXPECT_EQ(toasts().count(bill_text("bill.gone")), 1) << "closed elsewhere";
}

// The charge settles the bill: its table marked dirty and the page closed. Its clear is the done
// card's (the outcome carries the bill's table), so the page offers none of its own. Without an
// outcome (a cancelled charge) nothing happens.
TEST_F(BillNotifiersTest, AChargedBillMarksItsTableDirtyAndClosesItsPage) {
  cb::TicketView takeaway = ticket_of(QStringLiteral("k2"), std::nullopt);
  show_tickets({table_bill(), takeaway});
  BillNotifier bill;
  bill.set_shared(&shared);
  bill.set_ticket_id(QStringLiteral("k1"));
  QSignalSpy closed(&bill, &BillNotifier::closeRequested);

  bill.charged(QVariant());
  settle();
  EXPECT_EQ(calls_of(fn::mirror_table_status).size(), 0);
  EXPECT_EQ(closed.count(), 0);

  const QVariantMap target = bill.chargeTarget();
  EXPECT_EQ(target.value(QStringLiteral("kind")), QStringLiteral("bill"));
  EXPECT_EQ(target.value(QStringLiteral("tableLabel")), QStringLiteral("T2"));
  bill.charged(QVariantMap{{QStringLiteral("orderId"), QStringLiteral("o1")}, {QStringLiteral("tableId"), QStringLiteral("tb2")}});
  settle();
  const auto mirror = scripted.last(fn::mirror_table_status);
  EXPECT_EQ(mirror.arg(QStringLiteral("table_id")), QStringLiteral("tb2"));
  EXPECT_EQ(mirror.arg(QStringLiteral("status")), QStringLiteral("dirty"));
  EXPECT_EQ(closed.count(), 1);
  EXPECT_EQ(calls_of(fn::clear_table).size(), 0) << "the table stays dirty until the card's Cleared";
  show_tickets({takeaway});
  EXPECT_FALSE(toasts().contains(bill_text("bill.gone"))) << "its own settle is no warning";

  BillNotifier other;
  other.set_shared(&shared);
  other.set_ticket_id(QStringLiteral("k2"));
  QSignalSpy other_closed(&other, &BillNotifier::closeRequested);
  EXPECT_EQ(other.chargeTarget().value(QStringLiteral("tableLabel")), QString());
  other.charged(QVariantMap{{QStringLiteral("orderId"), QStringLiteral("o2")}});
  settle();
  EXPECT_EQ(other_closed.count(), 1);
}

// After a cart's charge the frame asks once: a table's cart whose outcome names no table (its done
// card has no Cleared) gets the prompt, named from the floor; an outcome that names the table
// leaves the ask to the card; a walk-in sale or a cancelled charge asks nothing.
TEST_F(BillNotifiersTest, ACartsChargeAsksOnceWhetherTheCardOrThePromptClears) {
  const QVariantMap no_table{{QStringLiteral("orderId"), QStringLiteral("o1")}};
  const QVariantMap with_table{{QStringLiteral("orderId"), QStringLiteral("o1")},
                               {QStringLiteral("tableId"), QStringLiteral("tb2")}};
  struct Case {
    const char* name;
    QVariant outcome, table;
    bool prompts;
  };
  const Case cases[] = {
      {"a table's sale, the card without Cleared", no_table, QStringLiteral("tb2"), true},
      {"a sale whose card has Cleared", with_table, QStringLiteral("tb2"), false},
      {"the walk-in cart", no_table, QVariant(), false},
      {"a cancelled charge", QVariant(), QStringLiteral("tb2"), false},
  };
  for (const Case& c : cases) {
    TableClearPrompt prompt;
    prompt.set_shared(&shared);
    QSignalSpy asked(&prompt, &TableClearPrompt::promptRequested);
    prompt.afterCartCharge(c.outcome, c.table);
    EXPECT_EQ(asked.count(), c.prompts ? 1 : 0) << c.name;
    EXPECT_EQ(prompt.pending(), c.prompts) << c.name;
    if (c.prompts) {
      EXPECT_EQ(prompt.title(), bill_text("tables.clear_ask") + QStringLiteral(" T2")) << c.name;
    }
  }
}

// Both the bill page and a table's sell screen may offer the same settled table: one prompt,
// in either order of arrival; the answer forgets it, so the next sale prompts again.
TEST_F(BillNotifiersTest, OnePromptPerPendingClearWhoeverOffersIt) {
  struct Case {
    const char* name;
    QVariant first_label, second_label;
  };
  const Case cases[] = {
      {"the bill page, then the sell screen", QStringLiteral("T2"), QStringLiteral(" T2 ")},
      {"the sell screen, then the bill page", QStringLiteral(" T2 "), QStringLiteral("T2")},
  };
  for (const Case& c : cases) {
    TableClearPrompt prompt;
    prompt.set_shared(&shared);
    QSignalSpy asked(&prompt, &TableClearPrompt::promptRequested);
    prompt.offer(QStringLiteral("tb2"), c.first_label);
    prompt.offer(QStringLiteral("tb2"), c.second_label);
    EXPECT_EQ(asked.count(), 1) << c.name;
    EXPECT_EQ(prompt.title(), bill_text("tables.clear_ask") + QStringLiteral(" T2")) << c.name;

    const auto before = calls_of(fn::clear_table).size();
    prompt.answer(false);
    settle();
    EXPECT_FALSE(prompt.pending());
    EXPECT_EQ(calls_of(fn::clear_table).size(), before) << c.name;

    prompt.offer(QStringLiteral("tb2"), c.first_label);
    EXPECT_EQ(asked.count(), 2) << c.name;
    prompt.answer(true);
    settle();
    EXPECT_EQ(calls_of(fn::clear_table).size(), before + 1) << c.name;
    EXPECT_EQ(scripted.last(fn::clear_table).arg(QStringLiteral("table_id")), QStringLiteral("tb2"));
  }
  EXPECT_TRUE(toasts().contains(bill_text("tables.cleared")));
}

TEST_F(BillNotifiersTest, AClearWithoutALabelAsksGenerically) {
  TableClearPrompt prompt;
  QSignalSpy asked(&prompt, &TableClearPrompt::promptRequested);
  for (const QVariant& label : {QVariant(), QVariant(QStringLiteral("   "))}) {
    prompt.offer(QStringLiteral("tb4"), label);
    EXPECT_EQ(prompt.title(), bill_text("tables.clear_ask_generic"));
    prompt.answer(false);
  }
  EXPECT_EQ(asked.count(), 2);
  // Another table while one is pending is a new value: it prompts too.
  prompt.offer(QStringLiteral("tb4"), QStringLiteral("T4"));
  prompt.offer(QStringLiteral("tb5"), QStringLiteral("T5"));
  EXPECT_EQ(asked.count(), 4);
}

TEST_F(BillNotifiersTest, HistoryFailuresOfferARetryOnlyOffline) {
  struct Case {
    cb::VeltoError error;
    QString key;
    bool retry;
  };
  const Case cases[] = {
      {cb::VeltoError::offline(QStringLiteral("no network")), QStringLiteral("tables.history_offline"), true},
      {cb::VeltoError::server(404, {}, QStringLiteral("not found")), QStringLiteral("tables.history_missing"), false},
      {cb::VeltoError::forbidden(QStringLiteral("tables"), QStringLiteral("history")), QStringLiteral("tables.history_forbidden"), false},
  };
  for (const Case& c : cases) {
    scripted.fail(core_bridge::fn::table_history, c.error);
    TableHistoryNotifier history;
    history.set_shared(&shared);
    history.set_table_id(QStringLiteral("tb2"));
    EXPECT_TRUE(history.loading());
    history.load();
    settle();
    EXPECT_FALSE(history.loading());
    EXPECT_EQ(history.error_key(), c.key);
    EXPECT_EQ(history.can_retry(), c.retry);
    const auto before = calls_of(core_bridge::fn::table_history).size();
    history.retry();
    settle();
    EXPECT_EQ(calls_of(core_bridge::fn::table_history).size(), before + (c.retry ? 1 : 0)) << c.key.toStdString();
  }

  // Back online, the retry shows the figures and the sittings.
  cb::TableHistoryView view;
  view.total_minor = 12000;
  view.covers = 7;
  view.average_minutes = 65;
  view.turns_per_day_x100 = 255;
  cb::TableSittingView open_sitting;
  open_sitting.display_ref = QStringLiteral("A-12");
  open_sitting.status = QStringLiteral("open");
  open_sitting.guest_count = 0;
  cb::TableSittingView paid = open_sitting;
  paid.customer_name = QStringLiteral(" Mona ");
  paid.status = QStringLiteral("settled");
  paid.total_amount = 4500;
  paid.guest_count = 3;
  view.sittings = {open_sitting, paid};
  scripted.fail(core_bridge::fn::table_history, cb::VeltoError::offline({}));
  TableHistoryNotifier history;
  history.set_shared(&shared);
  history.set_table_id(QStringLiteral("tb2"));
  history.load();
  settle();
  scripted.answer(core_bridge::fn::table_history, view);
  history.retry();
  settle();
  EXPECT_EQ(history.error_key(), QString());
  EXPECT_FALSE(history.empty());
  const QVariantList figures = history.figures();
  ASSERT_EQ(figures.size(), 5);
  EXPECT_EQ(figures[2].toMap().value(QStringLiteral("value")), QStringLiteral("7"));
  EXPECT_EQ(figures[3].toMap().value(QStringLiteral("value")),
            QStringLiteral("1") + bill_text("common.hours_short") + QStringLiteral(" 05") + bill_text("common.minutes_short"));
  EXPECT_EQ(figures[4].toMap().value(QStringLiteral("value")), QStringLiteral("2.6"));
  const QVariantList rows = history.sittings();
  ASSERT_EQ(rows.size(), 2);
  EXPECT_EQ(rows[0].toMap().value(QStringLiteral("title")), QStringLiteral("A-12"));
  EXPECT_FALSE(rows[0].toMap().value(QStringLiteral("detail")).toString().contains(QStringLiteral("A-12")));
  EXPECT_EQ(rows[0].toMap().value(QStringLiteral("tag")), QStringLiteral("tables.still_open"));
  EXPECT_EQ(rows[1].toMap().value(QStringLiteral("title")), QStringLiteral("Mona"));
  EXPECT_TRUE(rows[1].toMap().value(QStringLiteral("detail")).toString().contains(QStringLiteral("A-12")));
  EXPECT_TRUE(rows[1].toMap().value(QStringLiteral("detail")).toString().contains(QStringLiteral("3 ")));
  EXPECT_EQ(rows[1].toMap().value(QStringLiteral("minor")).toLongLong(), 4500);
}

// A sitting without a total is tagged by what became of it: still open while its bill or its
// seated booking holds the table, voided only when its bill was voided, and nothing for one that
// moved to another table or a party that left without a bill here.
TEST_F(BillNotifiersTest, ASittingWithoutATotalIsTaggedByWhatBecameOfIt) {
  const struct {
    const char* status;
    QString tag;
  } cases[] = {
      {"open", QStringLiteral("tables.still_open")}, {"seated", QStringLiteral("tables.still_open")},
      {"voided", QStringLiteral("history.voided")},  {"moved", QString()},
      {"cleared", QString()},
  };
  cb::TableHistoryView view;
  for (const auto& c : cases) {
    cb::TableSittingView sitting;
    sitting.display_ref = QString::fromLatin1(c.status);
    sitting.status = QString::fromLatin1(c.status);
    view.sittings.append(sitting);
  }
  scripted.answer(core_bridge::fn::table_history, view);
  TableHistoryNotifier history;
  history.set_shared(&shared);
  history.set_table_id(QStringLiteral("tb2"));
  history.load();
  settle();
  const QVariantList rows = history.sittings();
  ASSERT_EQ(rows.size(), static_cast<qsizetype>(std::size(cases)));
  for (qsizetype i = 0; i < rows.size(); ++i) {
    EXPECT_EQ(rows[i].toMap().value(QStringLiteral("tag")).toString(), cases[i].tag) << cases[i].status;
  }
}

TEST_F(BillNotifiersTest, TheBillsListGroupsMineAndAStartedBillNamesTheWalkInCart) {
  order->ensure_init();
  settle();
  cb::TicketView mine = ticket_of(QStringLiteral("k1"), QStringLiteral("tb2"));
  mine.opened_by_name = QStringLiteral(" Sara Adel ");
  mine.items = {bill_line(QStringLiteral("l1"), 1), bill_line(QStringLiteral("l2"), 3)};
  cb::TicketView other = ticket_of(QStringLiteral("k2"), std::nullopt);
  other.opened_by_name = QStringLiteral("Omar");
  other.status = QStringLiteral("queued");
  other.customer_name = QStringLiteral("Mona");
  show_tickets({mine, other});
  BillsNotifier bills;
  bills.set_shared(&shared);
  ASSERT_EQ(bills.mine().size(), 1);
  ASSERT_EQ(bills.others().size(), 1);
  const QVariantMap row = bills.mine()[0].toMap();
  EXPECT_EQ(row.value(QStringLiteral("title")), QStringLiteral("T2"));
  EXPECT_TRUE(row.value(QStringLiteral("detail")).toString().contains(bill_text("tables.round") + QStringLiteral(" 3")));
  EXPECT_FALSE(row.value(QStringLiteral("status")).isValid());
  const QVariantMap queued = bills.others()[0].toMap();
  EXPECT_EQ(queued.value(QStringLiteral("title")), QStringLiteral("Mona"));
  EXPECT_EQ(queued.value(QStringLiteral("tone")), QStringLiteral("warning"));
  EXPECT_FALSE(queued.value(QStringLiteral("minor")).isValid());
  // A list row reads its row by its place: mine, then the others, nothing past them.
  EXPECT_EQ(bills.mine_count() + bills.others_count(), 2);
  EXPECT_EQ(bills.rowAt(0).toMap(), row);
  EXPECT_EQ(bills.rowAt(1).toMap(), queued);
  EXPECT_FALSE(bills.rowAt(2).isValid());
  EXPECT_FALSE(bills.rowAt(-1).isValid());

  scripted.reply_to(core_bridge::fn::cart_set_meta, ::velto::ui::testing::ok());
  bills.startNewBill(QStringLiteral("  Nour  "), QStringLiteral("c7"));
  settle();
  const auto set = scripted.last(core_bridge::fn::cart_set_meta);
  ASSERT_GE(set.index, 0);
  const QVariantMap meta = set.arg(QStringLiteral("meta")).toMap();
  EXPECT_EQ(meta.value(QStringLiteral("name")), QStringLiteral("Nour"));
  EXPECT_EQ(meta.value(QStringLiteral("customer_id")), QStringLiteral("c7"));
}

// A takeaway bill's further round goes through the walk-in cart: an empty cart takes the bill and
// opens its sell screen; a cart holding another sale's lines, even ones typed since the cart was
// last drawn, keeps them on no bill and says why; a cart already on this bill carries on.
TEST_F(BillNotifiersTest, ATakeawayRoundNeverJoinsTheWalkInCartsOtherSaleToTheBill) {
  struct Case {
    const char* name;
    QList<cb::CartLineView> lines;
    bool on_this_bill;
    bool opens;
  };
  const QList<cb::CartLineView> typed = {order::testing::line_of(QStringLiteral("w1"), QStringLiteral("tea"), 2)};
  const Case cases[] = {
      {"an empty walk-in cart", {}, false, true},
      {"a walk-in cart with another sale", typed, false, false},
      {"a walk-in cart already on this bill", typed, true, true},
  };
  show_tickets({ticket_of(QStringLiteral("k2"), std::nullopt)});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    scripted.answer(fn::cart_view, cb::CartView{});
    order::CartNotifier* cart = order->cart_of(std::nullopt);
    cart->load();
    settle();
    cart->select_ticket(c.on_this_bill ? std::optional<QString>(QStringLiteral("k2")) : std::nullopt);
    scripted.answer(fn::cart_view, view_of(c.lines));  // typed since the cart was drawn
    const qsizetype toasts_before = toasts().size();
    BillNotifier bill;
    bill.set_shared(&shared);
    bill.set_ticket_id(QStringLiteral("k2"));
    QSignalSpy ready(&bill, &BillNotifier::takeawayRoundReady);
    bill.beginTakeawayRound();
    settle();
    EXPECT_EQ(ready.count(), c.opens ? 1 : 0);
    EXPECT_EQ(cart->active_ticket_id(), c.opens ? std::optional<QString>(QStringLiteral("k2")) : std::nullopt);
    EXPECT_EQ(cart->lines()->rows().size(), c.lines.size()) << "the cart's lines are kept";
    const QStringList said = toasts().mid(toasts_before);
    EXPECT_EQ(said.contains(bill_text("bill.walk_in_busy")), !c.opens) << said.join(u'|').toStdString();
    bill.endTakeawayRound();
    EXPECT_EQ(cart->active_ticket_id(), std::nullopt);
  }
}

}  // namespace
}  // namespace velto::ui::floor
