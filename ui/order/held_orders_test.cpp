// Held orders on the scripted core: parking a cart (one act at a time, a taken table, a refusal, an
// empty cart), resuming a held order (locked, missing, its table taken, refused, not allowed), and
// the deals a cart applies and removes.
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "order/cart_line_list_model.h"
#include "order/cart_registry_notifier.h"
#include "order/held_orders.h"
#include "order_test_support.h"

namespace velto::ui::order::testing {
namespace {

using core_bridge::CartLineView;
using core_bridge::CartMeta;
using core_bridge::VeltoError;
using Lines = QList<CartLineView>;

// The reads that the tests compare after an act. Acts and decisions are left out, so the list
// shows only what was read again.
const QSet<int> kHeldReads{fn::cart_view, fn::list_drafts, fn::floor_layout, fn::list_transfer_queue, fn::list_arrivals};

// The re-reads of one act are started side by side, so lists are compared sorted. Duplicates stay,
// so two reads of cart_view still count as two.
QStringList by_name(QStringList l) {
  l.sort();
  return l;
}

// list_drafts comes from HeldOrders::load, the other three from the floor read that goes with it.
// A list that adds a name to these is sorted again.
const QStringList kHeldDraftsFloor{QStringLiteral("floor_layout"), QStringLiteral("list_arrivals"),
                               QStringLiteral("list_drafts"), QStringLiteral("list_transfer_queue")};

// clear_act lets an act on for allow, or for needs_approval with an asker; another word, such as
// deny, is a refusal that shows reason.
core_bridge::ActDecisionView decision_of(const char* word, const char* reason = "") {
  core_bridge::ActDecisionView d;
  d.decision = QString::fromLatin1(word);
  d.reason = QString::fromUtf8(reason);
  return d;
}

// locked sets resumed_elsewhere, which makes switch_to stop before it sends the switch.
core_bridge::DraftView draft_of(const QString& id, const std::optional<QString>& table, bool locked = false) {
  core_bridge::DraftView d;
  d.id = id;
  d.name = QStringLiteral("Nour");
  d.table_id = table;
  d.resumed_elsewhere = locked;
  return d;
}

class HeldOrdersTest : public OrderTest {
 protected:
  // A cart with a line and a header from a held order, as the core has it.
  CartNotifier* named_cart(const std::optional<QString>& table) {
    // The header goes into both the cart_meta answer and the view, so either source gives Nour, h0
    // and the same start. The answer is set before the rebuild and the load that follow.
    CartMeta meta;
    meta.name = QStringLiteral("Nour");
    meta.draft_id = QStringLiteral("h0");
    meta.started_at = QStringLiteral("2026-03-01T09:00:00.000Z");
    scripted.answer(fn::cart_meta, meta);
    order->carts()->rebuild();
    return loaded_view(table, view_of({line_of("k1", "latte")}, {}, meta));
  }
};

// Runs each case on the walk-in cart and on t1, since the same park must carry a null table or t1.
TEST_F(HeldOrdersTest, ParkingSendsTheHeaderAndRereadsTheCartHeldOrdersAndFloor) {
  struct Case {
    const char* name;
    bool empty, taken;
    const char* refusal;  // the core's internal detail; none: parked
    QStringList reads;
    QStringList toasts;
  };
  // A park re-reads one cart, the held orders and the floor, five calls in all, whether or not the
  // table was taken.
  const QStringList after_park = by_name(kHeldDraftsFloor + QStringList{QStringLiteral("cart_view")});
  const Case cases[] = {
      {"parked", false, false, nullptr, after_park, {}},
      {"its table was taken", false, true, nullptr, after_park, {QStringLiteral("tables.taken")}},
      // Refused: the cart stays as it was and nothing is read again; the store's English never
      // shows, but a full or read-only disk says what happened and what to do.
      {"refused", false, false, "disk I/O error", {}, {QStringLiteral("err.generic")}},
      {"refused: the disk is full", false, false, "db: database or disk is full", {}, {QStringLiteral("err.storage_full")}},
      {"refused: the store is read-only", false, false, "db: attempt to write a readonly database", {},
       {QStringLiteral("err.storage_read_only")}},
      {"an empty cart", true, false, nullptr, {}, {}},
  };
  for (const Case& c : cases) {
    for (const std::optional<QString>& table : {std::optional<QString>(), std::optional<QString>(QStringLiteral("t1"))}) {
      SCOPED_TRACE(::testing::Message() << c.name << " / " << table.value_or(QStringLiteral("walk-in")).toStdString());
      // The empty case loads a cart without lines; the comma keeps the rebuild ahead of the load,
      // as in named_cart.
      CartNotifier* cart = c.empty ? (order->carts()->rebuild(), loaded_cart(table, {})) : named_cart(table);
      if (c.refusal != nullptr) {
        scripted.fail(fn::hold_cart_on_table, VeltoError::internal(QString::fromLatin1(c.refusal)));
      } else {
        scripted.answer(fn::hold_cart_on_table, c.taken);
      }
      // Scripted after the cart is loaded, so a re-read from here on yields no lines. That lets
      // the keys check below tell a parked cart, read again and empty, from a refused one, which
      // is not read and keeps k1.
      scripted.answer(fn::cart_view, view_of({}));
      scripted.feedback()->clear();
      const int from = next_index();
      bool done = false;
      cart->hold([&] { done = true; });
      settle();
      EXPECT_TRUE(done);
      EXPECT_EQ(toasts(), c.toasts);
      EXPECT_EQ(by_name(calls_since(from, kHeldReads)), c.reads);
      const QStringList parks = calls_since(from, {fn::hold_cart_on_table});
      // Fatal on a mismatch, since the checks below look at the last park call. An empty cart
      // makes no call, but its callback has still run.
      ASSERT_EQ(parks.size(), c.empty ? 0 : 1);
      if (c.empty) continue;
      // The cart parked, its name, the held order it came from, its start, the table it goes on.
      const QVariant table_arg = table ? QVariant(*table) : QVariant::fromValue(nullptr);
      // The table appears twice, first for the cart parked and last for the table it goes on. A
      // plain hold keeps them equal: both t1, or both null for the walk-in cart.
      EXPECT_EQ(scripted.last(fn::hold_cart_on_table).args,
                (QVariantList{table_arg, QStringLiteral("Nour"), QStringLiteral("h0"),
                              QStringLiteral("2026-03-01T09:00:00.000Z"), table_arg}));
      EXPECT_EQ(keys_of(*cart).isEmpty(), c.refusal == nullptr);
      scripted.forget(fn::hold_cart_on_table);
    }
  }
}

TEST_F(HeldOrdersTest, TwoHoldsMakeOneCallAndBothEndWithIt) {
  for (const bool other_cart : {false, true}) {
    SCOPED_TRACE(other_cart ? "the second from another cart" : "the same cart twice");
    CartNotifier* cart = named_cart(std::nullopt);
    // The second cart sits on t1 with a line of its own, which shows that the carts of one order
    // notifier share the slot in HeldOrders.
    CartNotifier* second = other_cart ? loaded_cart(QStringLiteral("t1"), {line_of("k2", "tea")}) : cart;
    // Holds the reply back so that the second hold is asked while the first still runs; otherwise
    // the first could end before it and both would park.
    scripted.late(fn::hold_cart_on_table);
    scripted.answer(fn::hold_cart_on_table, false);
    int ended = 0;
    cart->hold([&] { ++ended; });
    second->hold([&] { ++ended; });
    EXPECT_TRUE(order->held()->busy());
    ASSERT_EQ(pending_of(fn::hold_cart_on_table).size(), 1);
    EXPECT_EQ(ended, 0);
    scripted.late(fn::hold_cart_on_table, false);
    scripted.release(pending_of(fn::hold_cart_on_table)[0]);
    settle();
    // Both callbacks count, though only the first hold reached the core: the second was kept in
    // waiting_ and ended with it.
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(order->held()->busy());
    EXPECT_TRUE(pending_of(fn::hold_cart_on_table).isEmpty());
  }
}

TEST_F(HeldOrdersTest, AParkWaitsForTheNameTypedBeforeIt) {
  for (const bool renamed : {true, false}) {
    SCOPED_TRACE(renamed ? "a name still being stored" : "no header change running");
    CartNotifier* cart = named_cart(std::nullopt);
    scripted.answer(fn::hold_cart_on_table, false);
    // Set after named_cart, so the header read that follows set_name is held back and not those of
    // the set-up.
    scripted.late(fn::cart_meta);
    const int from = next_index();
    if (renamed) cart->set_name(QStringLiteral("  Table by the window "));
    cart->hold();
    settle();
    // While the name's read of the header waits, nothing is parked.
    EXPECT_EQ(calls_since(from, {fn::hold_cart_on_table}).isEmpty(), renamed);
    scripted.late(fn::cart_meta, false);
    // Without a rename the park has already gone out; with one, releasing the header read is what
    // lets it go.
    for (int call : pending_of(fn::cart_meta)) scripted.release(call);
    settle();
    // The typed name has blanks at both ends, and the park carries it trimmed.
    EXPECT_EQ(scripted.last(fn::hold_cart_on_table).arg(QStringLiteral("name")).toString(),
              renamed ? QStringLiteral("Table by the window") : QStringLiteral("Nour"));
  }
}

TEST_F(HeldOrdersTest, ParkingOnAChosenTableSaysWhereUnlessItWasTaken) {
  struct Case {
    const char* name;
    std::optional<QString> target;
    bool taken;
    QStringList toasts;
  };
  const Case cases[] = {
      {"on a table", QStringLiteral("t4"), false, {QStringLiteral("drafts.on_table")}},
      {"the table was taken", QStringLiteral("t4"), true, {QStringLiteral("tables.taken")}},
      {"on no table", std::nullopt, false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    CartNotifier* cart = named_cart(std::nullopt);
    scripted.answer(fn::hold_cart_on_table, c.taken);
    scripted.feedback()->clear();
    // The label 4 is passed in each case, so the toasts show that a label alone is not enough:
    // drafts.on_table also needs a target, and one that was not taken.
    cart->hold_on(c.target, QStringLiteral("4"));
    settle();
    EXPECT_EQ(toasts(), c.toasts);
    EXPECT_EQ(scripted.last(fn::hold_cart_on_table).arg(QStringLiteral("target_table_id")),
              c.target ? QVariant(*c.target) : QVariant::fromValue(nullptr));
  }
}

// Each case scripts the list, the decision and the switch reply, then resumes h1 from one cart.
// The cases follow the branches of resume and switch_to: the decision, the look-up, the lock, the
// core's refusal, and success with or without the table.
TEST_F(HeldOrdersTest, ResumingAHeldOrder) {
  const QString h1 = QStringLiteral("h1");
  const QString t2 = QStringLiteral("t2");
  struct Case {
    const char* name;
    QList<core_bridge::DraftView> drafts;  // listed before, and on the re-read
    core_bridge::ActDecisionView decision;
    std::optional<QString> from;  // the cart left
    bool park_in_hand, refused, dropped;
    std::optional<QString> lands;  // the table the core answers
    bool switched;
    QStringList reads;  // sorted
    QStringList toasts;
    bool resumed;
  };
  const QStringList two_carts = by_name(kHeldDraftsFloor + QStringList{QStringLiteral("cart_view"), QStringLiteral("cart_view")});
  const QStringList one_cart = by_name(kHeldDraftsFloor + QStringList{QStringLiteral("cart_view")});
  // The held order's table cart is made (and read once) when the resume looks at it.
  const QStringList made_and_two = by_name(two_carts + QStringList{QStringLiteral("cart_view")});
  // Equal to two_carts for another reason: when the table is dropped, one cart_view comes from
  // making t2's cart and the other from the walk-in cart, which is both left and landed on.
  const QStringList made_and_one = two_carts;
  // The first case reads cart_view three times: t2's cart when it is made, then the walk-in cart
  // and t2's cart after the switch. The locked and the denied case read nothing, since both stop
  // before cart_of.
  const QList<Case> cases = {
      {"onto its table from the walk-in cart", {draft_of(h1, t2)}, decision_of("allow"), std::nullopt, false, false,
       false, t2, true, made_and_two, {}, true},
      {"into the cart it was asked from", {draft_of(h1, t2)}, decision_of("allow"), t2, false, false, false, t2,
       true, one_cart, {}, true},
      {"parking what the cart held", {draft_of(h1, std::nullopt)}, decision_of("allow"), std::nullopt, true, false,
       false, std::nullopt, true, one_cart, {}, true},
      {"its table was taken", {draft_of(h1, t2)}, decision_of("allow"), std::nullopt, false, false, true,
       std::nullopt, true, made_and_one, {QStringLiteral("tables.taken")}, true},
      {"open on another device", {draft_of(h1, t2, true)}, decision_of("allow"), std::nullopt, false, false, false,
       std::nullopt, false, {}, {QStringLiteral("tables.locked")}, false},
      // Not listed: the held orders are read once more, then the core is asked anyway.
      {"not listed", {}, decision_of("allow"), std::nullopt, false, false, false, std::nullopt, true,
       by_name(one_cart + QStringList{QStringLiteral("list_drafts")}), {}, true},
      {"refused", {draft_of(h1, std::nullopt)}, decision_of("allow"), std::nullopt, false, true, false, std::nullopt,
       true, {QStringLiteral("list_drafts")}, {QStringLiteral("err.held_open_elsewhere")}, false},
      {"not allowed", {draft_of(h1, std::nullopt)}, decision_of("deny", "Only a manager may open this order"),
       std::nullopt, false, false, false, std::nullopt, false, {}, {QStringLiteral("Only a manager may open this order")},
       false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    order->carts()->rebuild();
    scripted.answer(fn::list_drafts, c.drafts);
    // Fills drafts_ ahead of the resume, so a listed order needs no extra list_drafts, while the
    // case that is not listed shows one more.
    order->held()->load();
    scripted.answer(fn::decide_draft_act, c.decision);
    named_cart(c.from);
    if (c.refused) {
      scripted.fail(fn::switch_to_draft,
                    VeltoError::validation(QStringLiteral("draft"), QStringLiteral("that held order is open in another cart")));
    } else {
      core_bridge::DraftSwitchView switched;
      switched.table_id = c.lands;
      switched.table_dropped = c.dropped;
      scripted.answer(fn::switch_to_draft, switched);
    }
    settle();
    scripted.feedback()->clear();
    QSignalSpy refresh(order.get(), &OrderNotifier::shellRefreshRequested);
    const int from_index = next_index();
    // The outer optional tells whether the callback ran, the inner one whether an order was
    // resumed. A refusal sets the outer and leaves the inner empty.
    std::optional<std::optional<HeldOrders::Resumed>> result;
    order->held()->resume(h1, c.from, c.park_in_hand, [&](std::optional<HeldOrders::Resumed> r) { result = r; });
    settle();
    ASSERT_TRUE(result.has_value());
    EXPECT_EQ(result->has_value(), c.resumed);
    if (c.resumed) {
      EXPECT_EQ((*result)->table_id, c.lands);
    }
    // The signal is emitted when the joined re-reads end, so a refused, locked or denied resume
    // gives none.
    EXPECT_EQ(refresh.size(), c.resumed ? 1 : 0);
    EXPECT_EQ(toasts(), c.toasts);
    EXPECT_EQ(by_name(calls_since(from_index, kHeldReads)), c.reads);
    ASSERT_EQ(calls_since(from_index, {fn::switch_to_draft}).size(), c.switched ? 1 : 0);
    if (!c.switched) continue;
    const auto call = scripted.last(fn::switch_to_draft);
    EXPECT_EQ(call.arg(QStringLiteral("table_id")), c.from ? QVariant(*c.from) : QVariant::fromValue(nullptr));
    EXPECT_EQ(call.arg(QStringLiteral("held_id")).toString(), h1);
    // What the cart left held is parked only when asked; the held order's own cart always is.
    EXPECT_EQ(call.arg(QStringLiteral("park_active")).toMap().value(QStringLiteral("name")).toString(),
              c.park_in_hand ? QStringLiteral("Nour") : QString());
    EXPECT_TRUE(call.arg(QStringLiteral("park_target")).toMap().contains(QStringLiteral("name")));
    scripted.forget(fn::switch_to_draft);
  }
}

// Tries both orders, because resume tests running_ itself before it asks for a decision, while a
// park that comes second has to be dropped by the shared slot.
TEST_F(HeldOrdersTest, ASecondActOnHeldOrdersWhileOneRunsIsDropped) {
  scripted.answer(fn::list_drafts, QList<core_bridge::DraftView>{draft_of(QStringLiteral("h1"), std::nullopt)});
  order->held()->load();
  scripted.answer(fn::decide_draft_act, decision_of("allow"));
  scripted.answer(fn::switch_to_draft, core_bridge::DraftSwitchView{});
  for (const bool park_first : {false, true}) {
    SCOPED_TRACE(park_first ? "a park, then a resume" : "a resume, then a park");
    CartNotifier* cart = named_cart(std::nullopt);
    const int running = park_first ? fn::hold_cart_on_table : fn::switch_to_draft;
    scripted.late(running);
    std::optional<std::optional<HeldOrders::Resumed>> resumed;
    bool parked = false;
    const auto resume = [&] {
      order->held()->resume(QStringLiteral("h1"), std::nullopt, false,
                            [&](std::optional<HeldOrders::Resumed> r) { resumed = r; });
    };
    if (park_first) {
      cart->hold([&] { parked = true; });
      resume();
    } else {
      resume();
      cart->hold([&] { parked = true; });
    }
    EXPECT_FALSE(parked);
    EXPECT_FALSE(resumed.has_value());
    ASSERT_EQ(pending_of(running).size(), 1);
    EXPECT_TRUE(pending_of(park_first ? fn::switch_to_draft : fn::hold_cart_on_table).isEmpty());
    scripted.late(running, false);
    scripted.release(pending_of(running)[0]);
    settle();
    // parked says only that the hold ended: it turns true even where the hold was dropped. A
    // dropped resume answers none, so resumed holds a value only where the resume came first.
    EXPECT_TRUE(parked);
    ASSERT_TRUE(resumed.has_value());
    EXPECT_EQ(resumed->has_value(), !park_first);
  }
}

TEST_F(HeldOrdersTest, ADealAppliedOrRefusedAndOneRemoved) {
  core_bridge::DealSuggestion breakfast;
  breakfast.deal_id = QStringLiteral("d1");
  breakfast.name = QStringLiteral("Breakfast");
  core_bridge::AppliedDealView applied;
  applied.id = QStringLiteral("a1");
  applied.deal_id = QStringLiteral("d1");
  struct Case {
    const char* name;
    bool refused;
    QStringList toasts;
    qint64 line_total;  // of k1 afterwards
  };
  const Case cases[] = {
      {"applied", false, {}, 800},
      // Refused: said, and the lines read again as the core has them.
      {"refused", true, {QStringLiteral("deal.not_eligible")}, 1000},
  };
  for (const Case& c : cases) {
    for (const std::optional<QString>& table : {std::optional<QString>(), std::optional<QString>(QStringLiteral("t1"))}) {
      SCOPED_TRACE(::testing::Message() << c.name << " / " << table.value_or(QStringLiteral("walk-in")).toStdString());
      order->carts()->rebuild();
      // The cart offers deal d1 while k1 costs 1000; the scripted deal brings that line to 800.
      core_bridge::CartView offered = view_of({line_of("k1", "latte")});
      offered.deal_suggestions = {breakfast};
      CartNotifier* cart = loaded_view(table, offered);
      ASSERT_EQ(cart->deal_suggestions().size(), 1);
      CartLineView cut = line_of("k1", "latte");
      cut.line_total_minor = 800;
      if (c.refused) {
        VeltoError refusal = VeltoError::forbidden(QStringLiteral("deal"), QStringLiteral("deal.not_eligible"));
        scripted.fail(fn::cart_change, refusal);
      } else {
        // The reply to a change is the whole new cart. This one has an applied deal and no
        // suggestions, so deal_suggestions is expected to be empty without another read.
        core_bridge::CartView dealt = view_of({cut});
        dealt.applied_deals = {applied};
        scripted.answer(fn::cart_change, dealt);
      }
      scripted.feedback()->clear();
      const int from = next_index();
      cart->apply_deal(QStringLiteral("d1"));
      settle();
      const auto asked = scripted.last(fn::cart_change);
      EXPECT_EQ(asked.arg(QStringLiteral("table_id")), table ? QVariant(*table) : QVariant::fromValue(nullptr));
      EXPECT_EQ(asked.arg(QStringLiteral("change")).toMap().value(QStringLiteral("kind")).toInt(),
                static_cast<int>(core_bridge::CoreEnums::CartChangeKind::ApplyDeal));
      EXPECT_EQ(asked.arg(QStringLiteral("change")).toMap().value(QStringLiteral("deal_id")).toString(),
                QStringLiteral("d1"));
      // Success takes the cart from the reply to the change, so only a refusal costs a cart_view;
      // after it the line is at 1000 and the suggestion is still there.
      EXPECT_EQ(calls_since(from, {fn::cart_view}).size(), c.refused ? 1 : 0);
      EXPECT_EQ(toasts(), c.toasts);
      ASSERT_EQ(cart->lines()->rows().size(), 1);
      EXPECT_EQ(cart->lines()->rows()[0].line_total_minor, c.line_total);
      EXPECT_EQ(cart->deal_suggestions().size(), c.refused ? 1 : 0);
      EXPECT_EQ(cart->applied_deals().size(), c.refused ? 0 : 1);
      if (c.refused) continue;
      scripted.answer(fn::cart_change, view_of({line_of("k1", "latte")}));
      // Removal names the applied deal, a1, and not the deal d1 it came from, although the change
      // carries it in the same deal_id field.
      cart->remove_deal(QStringLiteral("a1"));
      settle();
      const QVariantMap removed = scripted.last(fn::cart_change).arg(QStringLiteral("change")).toMap();
      EXPECT_EQ(removed.value(QStringLiteral("kind")).toInt(),
                static_cast<int>(core_bridge::CoreEnums::CartChangeKind::RemoveDeal));
      EXPECT_EQ(removed.value(QStringLiteral("deal_id")).toString(), QStringLiteral("a1"));
      EXPECT_TRUE(cart->applied_deals().isEmpty());
      EXPECT_EQ(cart->lines()->rows()[0].line_total_minor, 1000);
    }
  }
}

}  // namespace
}  // namespace velto::ui::order::testing
