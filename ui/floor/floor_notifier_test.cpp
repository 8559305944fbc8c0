// The acts on tables and bills on the scripted core: what each act re-reads, the table status
// mirrors with several bills on a table, an unseat the core refused, and guest counts through seat,
// swap and clear.
#include "floor/floor_notifier.h"

#include <QSet>
#include <QStringList>

#include <functional>

#include "order/cart_registry_notifier.h"
#include "order/order_test_support.h"

namespace velto::ui::floor {
namespace {

using namespace ::velto::ui::order::testing;
using core_bridge::VeltoError;
using order::CartNotifier;

// Each test acts on the base fixture's own scope, `shared`, and looks at the scripted core's calls
// and the scope's facts, as the notifier itself holds no table or bill.
class FloorNotifierTest : public OrderTest {
 protected:
  // Asked anew on each use; `of` answers with the same object while the scope lives, which the
  // last test checks.
  FloorNotifier* acts() { return FloorNotifier::of(&shared); }
};

TEST_F(FloorNotifierTest, EachActRereadsWhatItMayHaveChanged) {
  // One act run twice where it can fail, once accepted and once refused, so that what a refusal
  // still re-reads stands beside what a success does.
  struct Case {
    const char* name;
    // 0 stands for an act with no core call of its own; nothing is scripted for it.
    int call;  // the act's core call
    bool refused;
    std::function<void(FloorNotifier&)> act;
    // Both sides are sorted before they are compared, so a case fixes which reads happen but not
    // their order.
    QStringList reads;  // sorted
  };
  // Lists built from this one are sorted again after the append, since the added name may belong
  // further up.
  const QStringList tickets_floor = sorted(kFloor + QStringList{QStringLiteral("list_open_tickets")});
  const QList<Case> cases = {
      {"seat", fn::seat_table, false, [](FloorNotifier& o) { o.seat_table(QStringLiteral("t1"), 2); }, kFloor},
      {"seat refused", fn::seat_table, true, [](FloorNotifier& o) { o.seat_table(QStringLiteral("t1"), 2); }, kFloor},
      {"clear", fn::clear_table, false, [](FloorNotifier& o) { o.clear_table(QStringLiteral("t1")); }, kFloor},
      {"clear refused", fn::clear_table, true, [](FloorNotifier& o) { o.clear_table(QStringLiteral("t1")); }, kFloor},
      {"unseat", fn::unseat_table, false, [](FloorNotifier& o) { o.unseat_table(QStringLiteral("t1")); },
       sorted(kFloor + QStringList{QStringLiteral("cart_clear"), QStringLiteral("cart_view")})},
      {"unseat refused", fn::unseat_table, true, [](FloorNotifier& o) { o.unseat_table(QStringLiteral("t1")); },
       kFloor},
      {"swap", fn::swap_floor_tables, false,
       [](FloorNotifier& o) { o.swap_tables(QStringLiteral("t1"), QStringLiteral("t2")); },
       sorted(tickets_floor + QStringList{QStringLiteral("list_drafts")})},
      {"swap refused", fn::swap_floor_tables, true,
       [](FloorNotifier& o) { o.swap_tables(QStringLiteral("t1"), QStringLiteral("t2")); },
       sorted(tickets_floor + QStringList{QStringLiteral("list_drafts")})},
      {"void (takeaway)", fn::void_ticket, false,
       [](FloorNotifier& o) { o.void_ticket(QStringLiteral("away"), std::nullopt); }, tickets_floor},
      {"void refused",
       fn::void_ticket,
       true,
       [](FloorNotifier& o) { o.void_ticket(QStringLiteral("away"), std::nullopt); },
       {}},
      {"void a line",
       fn::void_ticket_line,
       false,
       [](FloorNotifier& o) { o.void_ticket_line(QStringLiteral("away"), QStringLiteral("l1"), std::nullopt); },
       {QStringLiteral("list_open_tickets")}},
      {"void a line refused",
       fn::void_ticket_line,
       true,
       [](FloorNotifier& o) { o.void_ticket_line(QStringLiteral("away"), QStringLiteral("l1"), std::nullopt); },
       {}},
      {"bill customer",
       fn::set_ticket_customer,
       false,
       [](FloorNotifier& o) { o.set_bill_customer(QStringLiteral("away"), QStringLiteral("c1")); },
       {QStringLiteral("list_open_tickets")}},
      {"bill customer refused",
       fn::set_ticket_customer,
       true,
       [](FloorNotifier& o) { o.set_bill_customer(QStringLiteral("away"), QStringLiteral("c1")); },
       {}},
      {"bill charged (takeaway)", 0, false, [](FloorNotifier& o) { o.after_bill_charged(QStringLiteral("away")); },
       sorted(tickets_floor + QStringList{QStringLiteral("list_till_orders")})},
  };
  scripted.answer(fn::till_figures_visible, true);
  // The bill stands on no table, so voiding or charging it has no table status to mirror and the
  // cases see the reads alone.
  scripted.answer(fn::list_open_tickets, QList<core_bridge::TicketView>{ticket_of("away", std::nullopt)});
  order->facts()->load_open_tickets();
  // The cart of t1 exists before the loop, so the unseat has a cart to clear and view again. The
  // settle below lets these first loads finish before any case starts counting.
  order->cart_of(QStringLiteral("t1"));
  settle();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.call != 0) {
      if (c.refused) {
        // A scripted failure outlasts its case, which is why the accepted cases below set or drop
        // the answer again.
        scripted.fail(c.call, VeltoError::validation(QString(), QStringLiteral("table is not in this branch")));
      } else if (c.call == fn::void_ticket || c.call == fn::void_ticket_line) {
        // The two voids answer with a bool, so an accepted one is scripted as true instead of
        // being left to the default.
        scripted.answer(c.call, true);
      } else {
        scripted.forget(c.call);
      }
    }
    // Without this, a toast left by an earlier refusal could pass for this act's.
    scripted.feedback()->clear();
    // Calls are counted from here, so the reads of the setup and of earlier cases stay out of the
    // comparison.
    const int from = next_index();
    c.act(*acts());
    // Every act finishes; the reads are exactly these.
    settle();
    EXPECT_EQ(sorted(calls_since(from, kReloads)), c.reads);
    if (c.refused) {
      // An assert, not an expect: `last()` on an empty list is not allowed.
      ASSERT_FALSE(scripted.feedback()->toasts().isEmpty());
      EXPECT_EQ(scripted.feedback()->toasts().last().tone, QStringLiteral("danger"));
    }
  }
}

TEST_F(FloorNotifierTest, ATablesStatusIsMirroredOnlyWhenNoOtherBillStaysOnIt) {
  struct Case {
    const char* name;
    bool charged;  // else voided
    QString ticket;
    std::optional<QString> mirrored;  // the status sent for t1, none when nothing is sent
  };
  // Bill a shares t1 with b, c is alone on t2 and away has no table, so a status is expected for c
  // alone: "free" when voided, "dirty" when charged.
  const Case cases[] = {
      {"void one of two bills", false, QStringLiteral("a"), std::nullopt},
      {"void the other of two", false, QStringLiteral("b"), std::nullopt},
      {"void the only bill", false, QStringLiteral("c"), QStringLiteral("free")},
      {"void a takeaway bill", false, QStringLiteral("away"), std::nullopt},
      {"charge one of two bills", true, QStringLiteral("a"), std::nullopt},
      {"charge the only bill", true, QStringLiteral("c"), QStringLiteral("dirty")},
      {"charge a takeaway bill", true, QStringLiteral("away"), std::nullopt},
  };
  scripted.answer(fn::list_open_tickets, QList<core_bridge::TicketView>{
                                             ticket_of("a", QStringLiteral("t1")), ticket_of("b", QStringLiteral("t1")),
                                             ticket_of("c", QStringLiteral("t2")), ticket_of("away", std::nullopt)});
  scripted.answer(fn::void_ticket, true);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The scripted list holds all four bills, so loading it again undoes what the case before did.
    // Otherwise voiding b after a would look like voiding the last bill of t1.
    order->facts()->load_open_tickets();
    settle();
    const int from = next_index();
    if (c.charged) {
      acts()->after_bill_charged(c.ticket);
    } else {
      acts()->void_ticket(c.ticket, std::nullopt);
    }
    settle();
    const QStringList mirrors = calls_since(from, {fn::mirror_table_status});
    // Stops the case when the count is off, so `last` below is not asked for a call that was never
    // made.
    ASSERT_EQ(mirrors.size(), c.mirrored ? 1 : 0);
    if (c.mirrored) {
      const auto call = scripted.last(fn::mirror_table_status);
      // Bill c is the one behind both mirrored cases, hence the fixed table.
      EXPECT_EQ(call.arg(QStringLiteral("table_id")).toString(), QStringLiteral("t2"));
      EXPECT_EQ(call.arg(QStringLiteral("status")).toString(), *c.mirrored);
    }
  }
}

TEST_F(FloorNotifierTest, AnUnseatTheCoreRefusedKeepsTheTablesCartAndGuestCount) {
  // The refusal runs first, then the same unseat accepted; each pass sets up its own carts and
  // counts.
  for (const bool refused : {true, false}) {
    SCOPED_TRACE(refused ? "refused" : "unseated");
    // Drops the carts of the pass before, so t1 and t2 load afresh.
    order->carts()->rebuild();
    CartNotifier* t1 = loaded_cart(QStringLiteral("t1"), {line_of("k1", "latte")});
    // Opened while the view with k1 is still scripted, so t2 holds that line too; the last check
    // of the loop relies on it.
    CartNotifier* t2 = order->cart_of(QStringLiteral("t2"));
    settle();
    order->facts()->set_pending_covers(QStringLiteral("t1"), 4);
    order->facts()->set_pending_covers(QStringLiteral("t2"), 2);
    if (refused) {
      scripted.fail(fn::unseat_table, VeltoError::transient(QStringLiteral("timeout")));
    } else {
      // Takes back the failure scripted by the first pass.
      scripted.forget(fn::unseat_table);
    }
    const int from = next_index();
    // After the clear the core's cart is empty.
    scripted.answer(fn::cart_view, core_bridge::CartView{});
    acts()->unseat_table(QStringLiteral("t1"));
    settle();
    EXPECT_EQ(calls_since(from, {fn::cart_clear}).size(), refused ? 0 : 1);
    // A refused unseat leaves the line where it was, although a re-read would now find an empty
    // cart.
    EXPECT_EQ(keys_of(*t1), refused ? QStringList{QStringLiteral("k1")} : QStringList{});
    EXPECT_EQ(order->facts()->pending_covers().contains(QStringLiteral("t1")), refused);
    // The other table is never touched.
    EXPECT_EQ(order->facts()->pending_covers().value(QStringLiteral("t2")), 2);
    EXPECT_EQ(keys_of(*t2), QStringList{QStringLiteral("k1")});
  }
}

TEST_F(FloorNotifierTest, GuestCountsFollowSeatSwapAndClear) {
  acts()->seat_table(QStringLiteral("t1"), 3);
  acts()->seat_table(QStringLiteral("t2"), 0);  // no count typed
  settle();
  // A count of 0 leaves no entry at all, so t2 is missing here and not present with 0.
  EXPECT_EQ(order->facts()->pending_covers(), (QHash<QString, int>{{QStringLiteral("t1"), 3}}));
  scripted.fail(fn::seat_table, VeltoError::validation(QString(), QStringLiteral("table is not in this branch")));
  acts()->seat_table(QStringLiteral("t3"), 5);
  settle();
  // The count is not kept for a seat the core refused, so 5 must not show up for t3.
  EXPECT_FALSE(order->facts()->pending_covers().contains(QStringLiteral("t3")));
  // Only the first had a count: after the swap only the second has it; a refused swap moves none.
  scripted.fail(fn::swap_floor_tables, VeltoError::transient(QStringLiteral("timeout")));
  acts()->swap_tables(QStringLiteral("t1"), QStringLiteral("t2"));
  settle();
  EXPECT_EQ(order->facts()->pending_covers(), (QHash<QString, int>{{QStringLiteral("t1"), 3}}));
  scripted.forget(fn::swap_floor_tables);
  acts()->swap_tables(QStringLiteral("t1"), QStringLiteral("t2"));
  settle();
  // The 3 moves from t1 to t2; as t2 had no count to give back, t1 ends with no entry.
  EXPECT_EQ(order->facts()->pending_covers(), (QHash<QString, int>{{QStringLiteral("t2"), 3}}));
  scripted.fail(fn::clear_table, VeltoError::transient(QStringLiteral("timeout")));
  acts()->clear_table(QStringLiteral("t2"));
  settle();
  // The table is still taken after a refused clear, so its count must survive for the next try.
  EXPECT_EQ(order->facts()->pending_covers().value(QStringLiteral("t2")), 3);
  scripted.forget(fn::clear_table);
  acts()->clear_table(QStringLiteral("t2"));
  settle();
  EXPECT_TRUE(order->facts()->pending_covers().isEmpty());
}

// One acts object per scope, gone with it: a seat the core answers after that is dropped.
TEST_F(FloorNotifierTest, OneActsObjectPerScopeGoneWithIt) {
  EXPECT_EQ(acts(), acts());
  EXPECT_EQ(FloorNotifier::of(nullptr), nullptr);
  auto scope = std::make_unique<frame::SharedState>();
  // Both scopes talk to the same scripted core, so the calls of the second one are recorded here
  // too.
  scope->set_core(core);
  FloorNotifier* other = FloorNotifier::of(scope.get());
  EXPECT_NE(other, acts());
  // The seat's reply is held back until `release`, which lets the scope go while the call is still
  // open.
  scripted.late(fn::seat_table);
  other->seat_table(QStringLiteral("t1"), 2);
  settle();
  const QList<int> seats = pending_of(fn::seat_table);
  ASSERT_EQ(seats.size(), 1);
  // Taken after the seat was sent, so that only what the late reply sets off is counted.
  const int from = next_index();
  // The scope is the notifier's parent, so this destroys both.
  scope.reset();
  scripted.release(seats.first());
  settle();
  // An accepted seat re-reads the floor; no read at all shows that the reply reached no one.
  EXPECT_TRUE(calls_since(from, kReloads).isEmpty());
}

}  // namespace
}  // namespace velto::ui::floor
