// The cart notifier on the scripted core: one call a change and the order of its answers, the load
// that gives way to changes, the header's stamp and chain, the swipe removal and its undo, refused
// lines, and the registry's rebuilds.
#include <gtest/gtest.h>

#include <QTest>

#include "design_system/texts.h"
#include "order/cart_line_list_model.h"
#include "order/cart_registry_notifier.h"
#include "order_test_support.h"

namespace velto::ui::order::testing {
namespace {

using core_bridge::CartLineView;
using core_bridge::CartMeta;
using core_bridge::VeltoError;
using Lines = QList<CartLineView>;

class CartNotifierTest : public OrderTest {};

TEST_F(CartNotifierTest, AnOlderChangesAnswerNeverOverwritesANewerOneInEitherOrder) {
  for (const bool newer_first : {true, false}) {
    for (const std::optional<QString>& table : {std::optional<QString>(), std::optional<QString>(QStringLiteral("t1"))}) {
      SCOPED_TRACE(::testing::Message() << (newer_first ? "newer first" : "older first") << " / "
                                        << table.value_or(QStringLiteral("walk-in")).toStdString());
      order->carts()->rebuild();
      CartNotifier* cart = loaded_cart(table, {});
      scripted.late(fn::cart_change);
      core_bridge::MenuItemView latte;
      latte.id = QStringLiteral("latte");
      cart->add(latte);
      cart->add(latte);
      const QList<int> adds = pending_of(fn::cart_change);
      ASSERT_EQ(adds.size(), 2);
      const QByteArray older = ok(view_of({line_of("k1", "latte", 1)}));
      const QByteArray newer = ok(view_of({line_of("k1", "latte", 2)}));
      ASSERT_TRUE(scripted.release(adds[newer_first ? 1 : 0], newer_first ? newer : older));
      settle();
      ASSERT_TRUE(scripted.release(adds[newer_first ? 0 : 1], newer_first ? older : newer));
      settle();
      ASSERT_EQ(cart->lines()->rows().size(), 1);
      EXPECT_EQ(cart->lines()->rows()[0].qty, 2);
      EXPECT_EQ(cart->totals().total_minor, 2000);
      scripted.late(fn::cart_change, false);
    }
  }
}

TEST_F(CartNotifierTest, ALoadGivesWayToChangesAtMostThreeTimesInARow) {
  CartNotifier* cart = loaded_cart(std::nullopt, {});
  scripted.late(fn::cart_view);
  scripted.late(fn::cart_change);  // the overlapping changes never answer here
  // One pass of a load: a change starts while it reads; the read then answers.
  auto pass = [&](bool overlapped) {
    const QList<int> reads = pending_of(fn::cart_view);
    ASSERT_EQ(reads.size(), 1);
    if (overlapped) cart->set_qty(QStringLiteral("k1"), 2);
    scripted.release(reads[0]);
    settle();
  };
  int from = next_index();
  cart->load();
  settle();
  for (int i = 0; i < 4; ++i) pass(true);
  // The first pass and three retries read; the fourth overlap gives up.
  EXPECT_EQ(calls_since(from, {fn::cart_view}).size(), 4);
  EXPECT_TRUE(pending_of(fn::cart_view).isEmpty());
  // The next overlapped load does not retry at all ...
  from = next_index();
  cart->load();
  settle();
  pass(true);
  EXPECT_EQ(calls_since(from, {fn::cart_view}).size(), 1);
  EXPECT_TRUE(pending_of(fn::cart_view).isEmpty());
  // ... until one completes without overlap.
  cart->load();
  settle();
  pass(false);
  from = next_index();
  cart->load();
  settle();
  pass(true);
  EXPECT_EQ(calls_since(from, {fn::cart_view}).size(), 2);
  scripted.late(fn::cart_view, false);
  for (int call : pending_of(fn::cart_view)) scripted.release(call);
  settle();
}

// A change is one call: it sends the stamp a first line gives the header, and the cart shows the
// lines, totals and header the core answers, all at once.
TEST_F(CartNotifierTest, AChangeIsOneCallWhoseAnswerTheCartShowsWhole) {
  CartNotifier* cart = loaded_cart(std::nullopt, {});
  CartMeta stamped;
  stamped.started_at = QStringLiteral("2026-03-01T09:30:00.000Z");
  core_bridge::CartView added = view_of({line_of("k1", "latte")}, 1140, stamped);
  added.deal_suggestions = {core_bridge::DealSuggestion{}};
  added.deal_suggestions[0].deal_id = QStringLiteral("d1");
  scripted.answer(fn::cart_change, added);
  core_bridge::MenuItemView latte;
  latte.id = QStringLiteral("latte");
  latte.name = QStringLiteral("Latte");
  latte.base_price_minor = 1000;
  int changes = 0;
  QObject::connect(cart, &CartNotifier::changed, [&] { ++changes; });
  int from = next_index();
  cart->add(latte);
  settle();
  EXPECT_EQ(calls_since(from, {fn::cart_change, fn::cart_add, fn::cart_totals, fn::cart_meta, fn::cart_set_meta,
                               fn::cart_lines, fn::cart_view, fn::cart_deal_suggestions, fn::cart_applied_deals,
                               fn::take_staff_drink_notices}),
            QStringList{QStringLiteral("cart_change")});
  const QVariantMap sent = scripted.last(fn::cart_change).arg(QStringLiteral("change")).toMap();
  EXPECT_EQ(sent.value(QStringLiteral("kind")).toInt(), static_cast<int>(core_bridge::CoreEnums::CartChangeKind::AddItem));
  EXPECT_EQ(sent.value(QStringLiteral("item_id")).toString(), QStringLiteral("latte"));
  EXPECT_EQ(sent.value(QStringLiteral("name")).toString(), QStringLiteral("Latte"));
  EXPECT_EQ(sent.value(QStringLiteral("unit_price_minor")).toLongLong(), 1000);
  EXPECT_EQ(sent.value(QStringLiteral("started_at")).toString(), QStringLiteral("2026-03-01T09:30:00.000Z"));
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(keys_of(*cart), QStringList{QStringLiteral("k1")});
  EXPECT_EQ(cart->totals().total_minor, 1140);
  EXPECT_EQ(cart->meta(), stamped);
  ASSERT_EQ(cart->deal_suggestions().size(), 1);
  EXPECT_EQ(cart->deal_suggestions()[0].deal_id, QStringLiteral("d1"));
  // The last line goes: the cart shows the header the core kept (name, link, start and customer
  // gone; the rest kept).
  CartMeta kept;
  kept.booking_id = QStringLiteral("b1");
  kept.covers = 3;
  scripted.answer(fn::cart_change, view_of({}, 0, kept));
  from = next_index();
  cart->set_qty(QStringLiteral("k1"), 0);
  settle();
  EXPECT_EQ(calls_since(from, {fn::cart_change, fn::cart_view, fn::cart_meta, fn::cart_set_meta}),
            QStringList{QStringLiteral("cart_change")});
  const QVariantMap qty = scripted.last(fn::cart_change).arg(QStringLiteral("change")).toMap();
  EXPECT_EQ(qty.value(QStringLiteral("kind")).toInt(), static_cast<int>(core_bridge::CoreEnums::CartChangeKind::SetQty));
  EXPECT_EQ(qty.value(QStringLiteral("line_key")).toString(), QStringLiteral("k1"));
  EXPECT_EQ(qty.value(QStringLiteral("qty")).toLongLong(), 0);
  EXPECT_TRUE(keys_of(*cart).isEmpty());
  EXPECT_EQ(cart->meta(), kept);
  EXPECT_FALSE(cart->name());
}

// A cart whose sale goes to a bill loses its staff-drink marks: one call for the cart's own table,
// then the cart read again (its notices toasted); a cart without a marked line calls nothing.
TEST_F(CartNotifierTest, StaffMarksAreDroppedForABillOnceAndTheCartReadAgain) {
  auto marked = line_of("k1", "latte");
  core_bridge::CartStaffDrinkView mark;
  mark.staff_drink_id = QStringLiteral("sd1");
  mark.note = QStringLiteral("Omar, kitchen");
  marked.staff_drink = mark;
  CartNotifier* cart = loaded_cart(QStringLiteral("T3"), {marked, line_of("k2", "tea")});
  EXPECT_TRUE(cart->has_staff_marks());
  const QList<QString> notice{QStringLiteral("Latte is no longer a staff drink: it goes on the table's bill")};
  scripted.answer(fn::drop_staff_marks_for_bill, notice);
  core_bridge::CartView after = view_of({line_of("k1", "latte"), line_of("k2", "tea")});
  after.staff_drink_notices = notice;
  scripted.answer(fn::cart_view, after);
  int from = next_index();
  bool done = false;
  cart->drop_staff_marks_for_bill([&] { done = true; });
  settle();
  EXPECT_TRUE(done);
  EXPECT_EQ(calls_since(from, {fn::drop_staff_marks_for_bill, fn::cart_view, fn::cart_change}),
            (QStringList{QStringLiteral("drop_staff_marks_for_bill"), QStringLiteral("cart_view")}));
  EXPECT_EQ(scripted.last(fn::drop_staff_marks_for_bill).arg(QStringLiteral("table_id")).toString(), QStringLiteral("T3"));
  EXPECT_FALSE(cart->has_staff_marks());
  EXPECT_TRUE(toasts().contains(notice[0])) << toasts().join(u'|').toStdString();
  // Nothing left to drop: no call at all.
  from = next_index();
  done = false;
  cart->drop_staff_marks_for_bill([&] { done = true; });
  settle();
  EXPECT_TRUE(done);
  EXPECT_EQ(calls_since(from, {fn::drop_staff_marks_for_bill, fn::cart_view}), QStringList{});
}

// A header change on its way when a change answers writes the header it read: once it has run, the
// header is kept right again over the lines shown (stamped here), and the name it wrote stays.
TEST_F(CartNotifierTest, AHeaderChangeOnItsWayIsFollowedByTheChangesHeader) {
  CartNotifier* cart = loaded_cart(std::nullopt, {});
  scripted.late(fn::cart_meta);
  cart->set_name(QStringLiteral("Nour"));
  ASSERT_EQ(pending_of(fn::cart_meta).size(), 1);
  CartMeta stamped;
  stamped.started_at = QStringLiteral("2026-03-01T09:30:00.000Z");
  scripted.answer(fn::cart_change, view_of({line_of("k1", "latte")}, {}, stamped));
  core_bridge::MenuItemView latte;
  latte.id = QStringLiteral("latte");
  cart->add(latte);
  settle();
  EXPECT_EQ(keys_of(*cart), QStringList{QStringLiteral("k1")});
  // The name's step read the header before the change stamped it, and writes it so.
  scripted.late(fn::cart_meta, false);
  for (int call : pending_of(fn::cart_meta)) scripted.release(call);
  CartMeta named;
  named.name = QStringLiteral("Nour");
  scripted.answer(fn::cart_meta, named);
  settle();
  QList<QVariantMap> written;
  for (const auto& call : scripted.log()) {
    if (call.function == fn::cart_set_meta) written.append(call.arg(QStringLiteral("meta")).toMap());
  }
  ASSERT_EQ(written.size(), 2);
  EXPECT_EQ(written[0].value(QStringLiteral("name")).toString(), QStringLiteral("Nour"));
  EXPECT_TRUE(written[0].value(QStringLiteral("started_at")).isNull());
  EXPECT_EQ(written[1].value(QStringLiteral("name")).toString(), QStringLiteral("Nour"));
  EXPECT_EQ(written[1].value(QStringLiteral("started_at")).toString(), QStringLiteral("2026-03-01T09:30:00.000Z"));
  EXPECT_EQ(cart->meta().name, QStringLiteral("Nour"));
  EXPECT_EQ(cart->meta().started_at, QStringLiteral("2026-03-01T09:30:00.000Z"));
}

TEST_F(CartNotifierTest, AHeaderTheCoreDidNotStoreIsReadBackAndTheFailureShown) {
  for (const bool stored : {false, true}) {
    for (const std::optional<QString>& table : {std::optional<QString>(), std::optional<QString>(QStringLiteral("t1"))}) {
      SCOPED_TRACE(::testing::Message() << (stored ? "stored" : "refused") << " / "
                                        << table.value_or(QStringLiteral("walk-in")).toStdString());
      scripted.answer(fn::cart_meta, CartMeta{});
      order->carts()->rebuild();
      CartNotifier* cart = loaded_cart(table, {});
      CartNotifier* other = order->cart_of(table ? std::nullopt : std::optional<QString>(QStringLiteral("t9")));
      settle();
      scripted.feedback()->clear();
      if (stored) {
        scripted.reply_to(fn::cart_set_meta, ok());
      } else {
        scripted.fail(fn::cart_set_meta, VeltoError::internal(QStringLiteral("disk I/O error")));
      }
      cart->set_name(QStringLiteral("  Nour  "));
      settle();
      EXPECT_EQ(scripted.last(fn::cart_set_meta).arg(QStringLiteral("meta")).toMap().value(QStringLiteral("name")),
                QStringLiteral("Nour"));
      // The core's header stays empty when the write was refused.
      EXPECT_EQ(cart->meta().name, stored ? QStringLiteral("Nour") : QString());
      EXPECT_EQ(toasts().size(), stored ? 0 : 1);
      if (!stored) {
        EXPECT_EQ(scripted.feedback()->toasts().last().tone, QStringLiteral("danger"));
      }
      EXPECT_EQ(other->meta().name, QString());
    }
  }
}

TEST_F(CartNotifierTest, HeaderChangesApplyInTheOrderAsked) {
  CartNotifier* cart = loaded_cart(std::nullopt, {});
  scripted.late(fn::cart_meta);
  cart->set_name(QStringLiteral("first"));
  cart->set_name(QStringLiteral("second"));
  // Only the first step reads while it runs.
  ASSERT_EQ(pending_of(fn::cart_meta).size(), 1);
  scripted.late(fn::cart_meta, false);
  for (int call : pending_of(fn::cart_meta)) scripted.release(call);
  settle();
  QStringList written;
  for (const auto& call : scripted.log()) {
    if (call.function == fn::cart_set_meta) {
      written.append(call.arg(QStringLiteral("meta")).toMap().value(QStringLiteral("name")).toString());
    }
  }
  EXPECT_EQ(written, (QStringList{QStringLiteral("first"), QStringLiteral("second")}));
  EXPECT_EQ(cart->meta().name, QStringLiteral("second"));
}

TEST_F(CartNotifierTest, ASwipeSaysRemovedOnlyOnceTheCoreConfirmedIt) {
  struct Case {
    const char* name;
    bool refused;
    QList<QString> deal_notices;
    QString toast, tone;
    double seconds;
  };
  const Case cases[] = {
      {"removed", false, {}, QStringLiteral("order.removed latte"), QStringLiteral("neutral"), 4.0},
      {"removed, a deal dropped", false, {QStringLiteral("Breakfast deal no longer applies")},
       QStringLiteral("order.removed latte · Breakfast deal no longer applies"), QStringLiteral("warning"), 6.0},
      // The core kept the line: only its error, and the line is back after the re-read.
      {"refused", true, {}, QStringLiteral("err.generic"), QStringLiteral("danger"), 2.6},
  };
  for (const Case& c : cases) {
    for (const std::optional<QString>& table : {std::optional<QString>(), std::optional<QString>(QStringLiteral("t1"))}) {
      SCOPED_TRACE(::testing::Message() << c.name << " / " << table.value_or(QStringLiteral("walk-in")).toStdString());
      order->carts()->rebuild();
      const Lines two{line_of("k1", "latte"), line_of("k2", "tea")};
      CartNotifier* cart = loaded_cart(table, two);
      scripted.feedback()->clear();
      scripted.late(fn::cart_change);
      if (c.refused) {
        scripted.fail(fn::cart_change, VeltoError::internal(QStringLiteral("database is locked")));
      } else {
        scripted.answer(fn::cart_change, view_of({line_of("k2", "tea")}, {}, {}, c.deal_notices));
      }
      cart->swipe_remove(two[0]);
      // Hidden at once, before the core answers; nothing said yet.
      EXPECT_EQ(keys_of(*cart), (QStringList{QStringLiteral("k2")}));
      EXPECT_TRUE(toasts().isEmpty());
      scripted.late(fn::cart_change, false);
      for (int call : pending_of(fn::cart_change)) scripted.release(call);
      settle();
      ASSERT_EQ(toasts(), QStringList{c.toast});
      const ToastData& toast = scripted.feedback()->toasts().last();
      EXPECT_EQ(toast.tone, c.tone);
      EXPECT_DOUBLE_EQ(toast.seconds, c.seconds);
      EXPECT_EQ(toast.action_label.has_value(), !c.refused);
      EXPECT_EQ(keys_of(*cart), c.refused ? (QStringList{QStringLiteral("k1"), QStringLiteral("k2")})
                                          : (QStringList{QStringLiteral("k2")}));
      if (!c.refused) {
        // Undo asks the core to put the line back; the cart shows what the core answers.
        scripted.answer(fn::cart_change, view_of(two));
        AppToastNotifier::instance()->runAction();
        settle();
        const auto undo = scripted.last(fn::cart_change);
        EXPECT_EQ(undo.arg(QStringLiteral("table_id")).toString(), table.value_or(QString()));
        EXPECT_EQ(undo.arg(QStringLiteral("change")).toMap().value(QStringLiteral("kind")).toInt(),
                  static_cast<int>(core_bridge::CoreEnums::CartChangeKind::RestoreRemoved));
        EXPECT_EQ(keys_of(*cart), (QStringList{QStringLiteral("k1"), QStringLiteral("k2")}));
      }
    }
  }
}

// A line's own trash removes that line, wherever it stands: the core is asked for its key and the
// toast names it (the line after it, which takes its row when it is hidden, stays).
TEST_F(CartNotifierTest, ALinesTrashRemovesThatLine) {
  const Lines three{line_of("koshari", "Koshari"), line_of("hibiscus", "Hibiscus"), line_of("tea", "Tea")};
  for (const auto& line : three) {
    SCOPED_TRACE(line.key.toStdString());
    order->carts()->rebuild();
    CartNotifier* cart = loaded_cart(std::nullopt, three);
    scripted.feedback()->clear();
    Lines rest = three;
    rest.removeIf([&](const core_bridge::CartLineView& l) { return l.key == line.key; });
    scripted.answer(fn::cart_change, view_of(rest));
    const int from = next_index();
    cart->removeLine(line.key);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !toasts().isEmpty(); }));
    QStringList asked;
    for (const auto& call : scripted.log()) {
      if (call.index >= from && call.function == fn::cart_change) {
        asked.append(call.arg(QStringLiteral("change")).toMap().value(QStringLiteral("line_key")).toString());
      }
    }
    EXPECT_EQ(asked, QStringList{line.key});
    EXPECT_EQ(toasts(), QStringList{QStringLiteral("order.removed ") + line.name});
    QStringList kept;
    for (const auto& l : rest) kept.append(l.key);
    EXPECT_EQ(keys_of(*cart), kept);
  }
}

// The sheets' lines go the same one road: each is one cart_change of its kind, whose answer the cart
// shows; a refused one says so in the catalog's words and leaves the cart as it was.
TEST_F(CartNotifierTest, ASheetsLineIsOneChangeAndARefusedOneSaysSo) {
  using Kind = core_bridge::CoreEnums::CartChangeKind;
  struct Case {
    const char* name;
    Kind kind;
    const char* replaced;  // the line it stands in place of, "" for none
    std::function<void(CartNotifier*, std::function<void(bool)>)> act;
  };
  const Case cases[] = {
      {"configured, new", Kind::AddConfigured, "",
       [](CartNotifier* c, auto done) {
         c->add_configured(QStringLiteral("latte"), QStringLiteral("L"), {}, {}, 1, std::nullopt, std::nullopt, done);
       }},
      {"configured, replacing", Kind::ReplaceConfigured, "k1",
       [](CartNotifier* c, auto done) {
         c->add_configured(QStringLiteral("latte"), QStringLiteral("L"), {}, {}, 1, std::nullopt, QStringLiteral("k1"),
                           done);
       }},
      {"combo, new", Kind::AddCombo, "",
       [](CartNotifier* c, auto done) { c->save_combo(QStringLiteral("m1"), std::nullopt, {}, 1, std::nullopt, done); }},
      {"combo, replacing", Kind::ReplaceCombo, "k1",
       [](CartNotifier* c, auto done) {
         c->save_combo(QStringLiteral("m1"), std::nullopt, {}, 1, QStringLiteral("k1"), done);
       }},
  };
  const QSet<int> watched{fn::cart_change, fn::cart_view,  fn::cart_lines,
                          fn::cart_totals, fn::cart_meta, fn::cart_deal_suggestions};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    for (const bool refused : {false, true}) {
      SCOPED_TRACE(refused ? "refused" : "taken");
      order->carts()->rebuild();
      CartNotifier* cart = loaded_cart(std::nullopt, {line_of("k1", "latte")});
      scripted.feedback()->clear();
      if (refused) {
        scripted.fail(fn::cart_change, VeltoError::validation(QStringLiteral("item"), QStringLiteral("unknown item")));
      } else {
        scripted.answer(fn::cart_change, view_of({line_of("k1", "latte"), line_of("k2", "meal")}));
      }
      const int from = next_index();
      std::optional<bool> accepted;
      c.act(cart, [&](bool a) { accepted = a; });
      settle();
      EXPECT_EQ(accepted, !refused);
      EXPECT_EQ(calls_since(from, watched), QStringList{QStringLiteral("cart_change")});
      const QVariantMap sent = scripted.last(fn::cart_change).arg(QStringLiteral("change")).toMap();
      EXPECT_EQ(sent.value(QStringLiteral("kind")).toInt(), static_cast<int>(c.kind));
      EXPECT_EQ(sent.value(QStringLiteral("line_key")).toString(), QString::fromLatin1(c.replaced));
      if (refused) {
        // The core's refusal in the catalog's words, never "item unknown item".
        EXPECT_EQ(toasts(), QStringList{QStringLiteral("err.unknown_item")});
        EXPECT_EQ(keys_of(*cart), QStringList{QStringLiteral("k1")});
      } else {
        EXPECT_EQ(toasts(), QStringList{});
        EXPECT_EQ(keys_of(*cart), (QStringList{QStringLiteral("k1"), QStringLiteral("k2")}));
      }
    }
  }
}

// The core names a cart's lines in the language in force: a language change reads every loaded
// cart again, so a line added in one language shows in the other, both ways.
TEST_F(CartNotifierTest, ALanguageChangeReadsTheLinesAgainInTheNewLanguage) {
  const auto named = [](const QString& name) {
    core_bridge::CartLineView line = line_of(QStringLiteral("k1"), QStringLiteral("croissant"));
    line.name = name;
    return Lines{line};
  };
  CartNotifier* walk_in = loaded_cart(std::nullopt, named(QStringLiteral("Croissant")));
  CartNotifier* table = loaded_cart(QStringLiteral("t1"), named(QStringLiteral("Croissant")));
  struct Case {
    const char* language;
    QString name;
  };
  const Case cases[] = {{"ar", QStringLiteral("كرواسون")}, {"en", QStringLiteral("Croissant")}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.language);
    scripted.answer(fn::cart_view, view_of(named(c.name)));
    VeltoLocale::instance()->set(QString::fromLatin1(c.language));
    for (CartNotifier* cart : {walk_in, table}) {
      ASSERT_TRUE(QTest::qWaitFor([&] { return cart->lines()->rows().value(0).name == c.name; }));
      const QModelIndex row = cart->lines()->index(0);
      EXPECT_EQ(cart->lines()->data(row, CartLineListModel::NameRole).toString(), c.name);
    }
  }
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

TEST_F(CartNotifierTest, TheRegistryRebuildsEveryCartOnTheCartsClearedTickAndForAnotherUser) {
  order->ensure_init();
  settle();
  CartNotifier* walk_in = loaded_cart(std::nullopt, {line_of("k1", "latte")});
  EXPECT_EQ(order->cart_of(std::nullopt), walk_in);
  // The same user again keeps the carts.
  order->ensure_init();
  settle();
  EXPECT_EQ(order->cart_of(std::nullopt), walk_in);
  shared.ticks()->carts_cleared()->bump();
  CartNotifier* after_tick = order->cart_of(std::nullopt);
  EXPECT_NE(after_tick, walk_in);
  settle();
  EXPECT_TRUE(after_tick->loaded());
  sign_in(QStringLiteral("u2"));
  order->ensure_init();
  EXPECT_NE(order->cart_of(std::nullopt), after_tick);
  settle();
}

TEST_F(CartNotifierTest, FiringMakesANewBillOrAFurtherRoundAndTakesTheTypedGuestsAlong) {
  core_bridge::TicketFiredView fired;
  fired.ticket_id = QStringLiteral("new");
  fired.queued = true;
  struct Case {
    const char* name;
    std::optional<QString> table;
    bool on_ticket, refused;
    int call;  // the call made, 0: none
    QVariantList args;
    QString toast;
    bool online = false;  // what the core's sync status says when the round is answered
  };
  const QString t1 = QStringLiteral("t1");
  const QVariantList first_args = {t1, QStringLiteral("Nour"), QVariant::fromValue(nullptr), 3, QStringLiteral("b1"),
                                   QStringLiteral("c1")};
  const QList<Case> cases = {
      {"a table's first fire, the service out of reach", t1, false, false, fn::fire_ticket, first_args,
       QStringLiteral("waiter.fired · waiter.queued")},
      {"a table's first fire, the service in reach", t1, false, false, fn::fire_ticket, first_args,
       QStringLiteral("waiter.fired"), true},
      {"a further round", t1, true, false, fn::add_ticket_round, {t1, QStringLiteral("bill")},
       QStringLiteral("waiter.fired")},
      {"refused", t1, false, true, fn::fire_ticket, {}, QStringLiteral("err.table_not_in_branch")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    core_bridge::SyncStatusView status;
    status.online = c.online;
    status.pending_count = 1;
    scripted.answer(fn::sync_status, status);
    order->carts()->rebuild();
    scripted.answer(fn::list_open_tickets, c.on_ticket ? QList<core_bridge::TicketView>{ticket_of("bill", t1)}
                                                       : QList<core_bridge::TicketView>{});
    order->facts()->load_open_tickets();
    CartMeta meta;
    meta.name = QStringLiteral("Nour");
    meta.booking_id = QStringLiteral("b1");
    meta.customer_id = QStringLiteral("c1");
    meta.covers = 2;
    scripted.answer(fn::cart_meta, meta);
    CartNotifier* cart = loaded_view(c.table, view_of({line_of("k1", "latte")}, {}, meta));
    order->facts()->set_pending_covers(t1, 3);
    order->facts()->set_pending_covers(QStringLiteral("t2"), 5);
    if (c.refused) {
      scripted.fail(c.call, VeltoError::validation(QStringLiteral("table_id"), QStringLiteral("table is not in this branch")));
    } else {
      scripted.answer(c.call, fired);
    }
    scripted.feedback()->clear();
    const int from = next_index();
    std::optional<bool> result;
    cart->fire_or_add_round([&](bool f) { result = f; });
    // A second fire while the first runs does nothing.
    std::optional<bool> second;
    cart->fire_or_add_round([&](bool f) { second = f; });
    EXPECT_EQ(second, false);
    settle();
    EXPECT_EQ(result, !c.refused);
    EXPECT_EQ(calls_since(from, {fn::fire_ticket, fn::add_ticket_round}).size(), 1);
    if (!c.args.isEmpty()) {
      EXPECT_EQ(scripted.last(c.call).args, c.args);
    }
    ASSERT_FALSE(toasts().isEmpty());
    EXPECT_EQ(toasts().first(), c.toast);
    // The guests typed for the table go with its first fire only; another table keeps its own.
    EXPECT_EQ(order->facts()->pending_covers().contains(t1), c.refused || c.on_ticket);
    EXPECT_EQ(order->facts()->pending_covers().value(QStringLiteral("t2")), 5);
    EXPECT_EQ(cart->fired_seq(), c.refused ? 0 : 1);
    scripted.forget(c.call);
  }
  // Nothing to fire: no call.
  order->carts()->rebuild();
  CartNotifier* empty = loaded_cart(std::nullopt, {});
  const int from = next_index();
  std::optional<bool> result;
  empty->fire_or_add_round([&](bool f) { result = f; });
  EXPECT_EQ(result, false);
  EXPECT_TRUE(calls_since(from, {fn::fire_ticket, fn::add_ticket_round}).isEmpty());
}

TEST(CartRulesTest, MetaEditsAndTheCartsTicket) {
  CartMeta meta;
  meta.name = QStringLiteral("Nour");
  meta.guest_name = QStringLiteral("Nour");
  meta.covers = 2;
  CartMetaEdit edit;
  edit.name = std::optional<QString>();            // given as none: the name stays
  edit.guest_name = std::optional<QString>();      // given as none: cleared
  edit.booking_id = QStringLiteral("b1");
  const CartMeta out = cart_meta_with(meta, edit);
  EXPECT_EQ(out.name, QStringLiteral("Nour"));
  EXPECT_FALSE(out.guest_name);
  EXPECT_EQ(out.booking_id, QStringLiteral("b1"));
  EXPECT_EQ(out.covers, 2);

  const QList<core_bridge::TicketView> open{ticket_of("away", std::nullopt), ticket_of("a", QStringLiteral("t1")),
                                            ticket_of("b", QStringLiteral("t1"))};
  struct Case {
    std::optional<QString> active, table, expect;
  };
  const Case cases[] = {
      {std::nullopt, std::nullopt, std::nullopt},               // walk-in: takeaway tickets are not its own
      {std::nullopt, QStringLiteral("t1"), QStringLiteral("a")},  // the table's first
      {QStringLiteral("b"), QStringLiteral("t1"), QStringLiteral("b")},
      {QStringLiteral("gone"), QStringLiteral("t1"), QStringLiteral("a")},
      {QStringLiteral("away"), std::nullopt, QStringLiteral("away")},
  };
  for (const Case& c : cases) {
    const auto t = cart_ticket(open, c.active, c.table);
    EXPECT_EQ(t ? std::optional<QString>(t->id) : std::nullopt, c.expect);
  }
}

}  // namespace
}  // namespace velto::ui::order::testing
