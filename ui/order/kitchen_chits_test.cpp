// Kitchen chits and cart notes on the scripted core: a fired round's chits in cart order (a line
// whose chits cannot be made is left out and named, a refused send ends the round); one line's
// chit printed by hand (its kitchen note dropped only once printed), and its recipe chit where its
// item (a combo's pick) has a recipe; the notes' editors (blank
// stores none, a failed read or store is shown and the typed text offered again) and the whole
// cart's chit (the cart's editors closed while it prints, another cart's not).
#include <QPromise>
#include <QTest>

#include <algorithm>

#include <deque>

#include "core_bridge/gen/api_functions.h"
#include "order/cart_line_list_model.h"
#include "order/cart_notes.h"
#include "order/cart_registry_notifier.h"
#include "order/kitchen_chits.h"
#include "order/menu_item_list_model.h"
#include "order_test_support.h"

namespace velto::ui::order::testing {
namespace {

namespace cb = core_bridge;

// The terminal's transport: every send kept; answered at once with `accepts`, or, for the sends
// listed in `refuse` (by their number, from 0), refused.
class TestPrinter final : public checkout::ReceiptPrinter {
 public:
  struct Link final : checkout::PrinterLink {
    explicit Link(TestPrinter* p) : printer(p) {}
    QFuture<bool> send(const QByteArray& bytes) override {
      const int n = static_cast<int>(printer->sent.size());
      printer->sent.append(bytes);
      if (printer->manual) {
        auto promise = std::make_shared<QPromise<bool>>();
        promise->start();
        printer->waiting.push_back(promise);
        return promise->future();
      }
      return QtFuture::makeReadyFuture(printer->accepts && !printer->refuse.contains(n));
    }
    TestPrinter* printer;
  };
  std::shared_ptr<checkout::PrinterLink> open() override { return bound ? std::make_shared<Link>(this) : nullptr; }

  // Answers the oldest send held back (`manual`).
  void answer(bool handed_over) {
    auto promise = waiting.front();
    waiting.pop_front();
    promise->addResult(handed_over);
    promise->finish();
  }

  bool bound = true, accepts = true, manual = false;
  QSet<int> refuse;
  std::deque<std::shared_ptr<QPromise<bool>>> waiting;
  QList<QByteArray> sent;
};

class KitchenChitsTest : public OrderTest {
 protected:
  void SetUp() override {
    OrderTest::SetUp();
    scripted.answer(core_bridge::fn::device_config, cb::DeviceConfigView{});
    order->set_printer(printer);
    order->set_timers(&timers);
  }

  // Answers the chit renders as they come, one at a time: "chit-<n>" for the n-th (from 1), a
  // failure for those in `failing`; the number answered.
  int answer_renders(const QSet<int>& failing) {
    int n = 0;
    for (;;) {
      settle();
      const QList<int> waiting = pending_of(core_bridge::fn::render_kitchen_chit);
      if (waiting.isEmpty()) return n;
      ++n;
      scripted.release(waiting.first(),
                       failing.contains(n) ? ::velto::ui::testing::failure(cb::VeltoError::internal(QStringLiteral("x")))
                                           : ok(QByteArray("chit-") + QByteArray::number(n)));
    }
  }

  frame::ManualTimerSource timers;
  std::shared_ptr<TestPrinter> printer = std::make_shared<TestPrinter>();
};

cb::KitchenChit chit_named(const QString& name) {
  cb::KitchenChit c;
  c.name = name;
  c.qty = 1;
  return c;
}

TEST_F(KitchenChitsTest, AFiredRoundPrintsItsLinesInCartOrderAndNamesWhatDidNotPrint) {
  struct Case {
    const char* name;
    bool bound;
    QSet<int> failing_renders;  // by render, from 1
    QSet<int> refused_sends;    // by send, from 0
    QList<QByteArray> sent;
    QString toast;  // after "waiter.fired"; empty: none
    QStringList asked;  // the lines whose chits were asked for
  };
  const QStringList all{"latte", "tea", "cake"};
  const QList<Case> cases = {
      {"all print", true, {}, {}, {"chit-1", "chit-2", "chit-3"}, {}, all},
      // A line whose chit cannot be made no longer stops the round: the rest print and it is named.
      {"the middle line's chit not made", true, {2}, {}, {"chit-1", "chit-3"}, "printing.failed · tea", all},
      {"the first line's chit not made", true, {1}, {}, {"chit-2", "chit-3"}, "printing.failed · latte", all},
      {"the last line's chit not made", true, {3}, {}, {"chit-1", "chit-2"}, "printing.failed · cake", all},
      // A transport that refuses ends the round: the line it refused and the ones after it are named.
      {"the second send refused", true, {}, {1}, {"chit-1", "chit-2"}, "printing.failed · tea, cake", {"latte", "tea"}},
      {"no printer", false, {}, {}, {}, {}, {}},
  };
  cb::TicketFiredView fired;
  fired.ticket_id = QStringLiteral("new");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    order->carts()->rebuild();
    printer->bound = c.bound;
    printer->refuse = c.refused_sends;
    printer->sent.clear();
    scripted.answer(core_bridge::fn::kitchen_chits_for_line, QList<cb::KitchenChit>{chit_named(QStringLiteral("chit"))});
    scripted.late(core_bridge::fn::render_kitchen_chit);
    scripted.answer(fn::fire_ticket, fired);
    CartNotifier* cart = loaded_cart(std::nullopt, {line_of("k1", "latte"), line_of("k2", "tea"), line_of("k3", "cake")});
    scripted.answer(fn::cart_view, cb::CartView{});
    scripted.feedback()->clear();
    const int from = next_index();
    std::optional<bool> result;
    cart->fire_or_add_round([&](bool f) { result = f; });
    const int renders = answer_renders(c.failing_renders);
    EXPECT_EQ(result, true);
    EXPECT_EQ(renders, c.asked.size());
    EXPECT_EQ(printer->sent, c.sent);
    QStringList expected{QStringLiteral("waiter.fired")};
    if (!c.toast.isEmpty()) expected.append(c.toast);
    EXPECT_EQ(toasts(), expected);
    // The chits were asked for the lines as fired, in cart order.
    QStringList asked;
    for (const auto& call : scripted.log()) {
      if (call.index >= from && call.function == core_bridge::fn::kitchen_chits_for_line) {
        asked.append(call.args.value(0).toMap().value(QStringLiteral("name")).toString());
      }
    }
    EXPECT_EQ(asked, c.asked);
  }
}

// Each line of a round goes where its own chit would: the kitchen printer the core routes its item
// to (asked before the fire, once per item), else the terminal's transport. A kitchen printer that
// refuses loses only its own lines; the terminal's and the other kitchen's still print.
TEST_F(KitchenChitsTest, ARoundsLinesGoToTheirOwnKitchenPrintersAndARefusingOneLosesOnlyItsLines) {
  cb::ChitPrinterTarget bar;
  bar.printer_host = QStringLiteral("10.0.0.8");
  bar.printer_port = 9101;
  cb::ChitPrinterTarget grill;
  grill.printer_host = QStringLiteral("10.0.0.9");
  grill.printer_brand = QStringLiteral("star");
  const QHash<QString, cb::ChitPrinterTarget> routes{{QStringLiteral("latte"), bar}, {QStringLiteral("burger"), grill}};
  struct Case {
    const char* name;
    bool bar_refuses;
    QList<QVariantList> to_kitchens;  // host, port, bytes of each send through the core
    QList<QByteArray> to_terminal;
    QString toast;  // after "waiter.fired"; empty: none
  };
  const QList<Case> cases = {
      {"every printer takes its chits", false,
       {{"10.0.0.8", 9101, QByteArray("chit-1")}, {"10.0.0.9", 9100, QByteArray("chit-2")},
        {"10.0.0.8", 9101, QByteArray("chit-4")}},
       {"chit-3"}, {}},
      // The bar's printer refuses its first chit: its second line is not tried, the others print.
      {"the bar's printer refuses", true,
       {{"10.0.0.8", 9101, QByteArray("chit-1")}, {"10.0.0.9", 9100, QByteArray("chit-2")}},
       {"chit-3"}, "printing.failed · latte, iced latte"},
  };
  cb::TicketFiredView fired;
  fired.ticket_id = QStringLiteral("new");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    order->carts()->rebuild();
    printer->bound = true;
    printer->refuse.clear();
    printer->sent.clear();
    scripted.answer(core_bridge::fn::kitchen_chits_for_line, QList<cb::KitchenChit>{chit_named(QStringLiteral("chit"))});
    scripted.late(core_bridge::fn::cart_line_chit);
    scripted.late(core_bridge::fn::render_kitchen_chit);
    scripted.late(core_bridge::fn::send_to_printer);
    scripted.answer(fn::fire_ticket, fired);
    cb::CartLineView iced = line_of("k4", "latte");
    iced.name = QStringLiteral("iced latte");
    CartNotifier* cart = loaded_cart(QStringLiteral("t1"), {line_of("k1", "latte"), line_of("k2", "burger"),
                                                            line_of("k3", "fries"), iced});
    scripted.answer(fn::cart_view, cb::CartView{});
    scripted.feedback()->clear();
    const int from = next_index();
    std::optional<bool> result;
    cart->fire_or_add_round([&](bool f) { result = f; });
    // Answers what waits, one call at a time, until the round has nothing left to ask.
    int renders = 0;
    QList<QVariantList> to_kitchens;
    QStringList routed;  // the lines whose printer was asked, before the fire
    const auto log_of = [&](int call) { return scripted.log()[call]; };
    for (;;) {
      const bool more = QTest::qWaitFor([&] {
        const bool all_said = toasts().size() >= (c.toast.isEmpty() ? 1 : 2);
        const bool all_sent = to_kitchens.size() == c.to_kitchens.size() && printer->sent.size() == c.to_terminal.size();
        return !scripted.pending().isEmpty() || (result && all_said && all_sent);
      });
      if (scripted.pending().isEmpty()) break;
      ASSERT_TRUE(more);
      const ::velto::ui::testing::ScriptedCall call = log_of(scripted.pending().first());
      if (call.function == core_bridge::fn::cart_line_chit) {
        EXPECT_FALSE(result.has_value());
        const QString key = call.args.value(1).toString();
        routed.append(key);
        const QList<cb::CartLineView> rows = cart->lines()->rows();
        const auto line = std::find_if(rows.begin(), rows.end(), [&](const cb::CartLineView& l) { return l.key == key; });
        ASSERT_NE(line, rows.end());
        cb::CartLineChit chit;
        chit.target = routes.value(line->item_id);
        scripted.release(call.index, ok(chit));
      } else if (call.function == core_bridge::fn::render_kitchen_chit) {
        ++renders;
        scripted.release(call.index, ok(QByteArray("chit-") + QByteArray::number(renders)));
      } else {
        ASSERT_EQ(call.function, core_bridge::fn::send_to_printer);
        to_kitchens.append(call.args);
        const bool refused = c.bar_refuses && call.args.value(0).toString() == bar.printer_host;
        scripted.release(call.index, refused ? ::velto::ui::testing::failure(cb::VeltoError::offline(QStringLiteral("refused")))
                                             : ok());
      }
    }
    EXPECT_EQ(result, true);
    // One look-up per item, in cart order, all before the fire.
    EXPECT_EQ(routed, (QStringList{"k1", "k2", "k3"}));
    const QStringList made = calls_since(from, {core_bridge::fn::cart_line_chit, fn::fire_ticket});
    EXPECT_EQ(made.last(), QStringLiteral("fire_ticket"));
    EXPECT_EQ(to_kitchens, c.to_kitchens);
    EXPECT_EQ(printer->sent, c.to_terminal);
    // The grill's chit is rendered for its own printer's brand, the others for the terminal's.
    QVariantList brands;
    for (const auto& call : scripted.log()) {
      if (call.index >= from && call.function == core_bridge::fn::render_kitchen_chit) brands.append(call.args.value(2));
    }
    ASSERT_GE(brands.size(), 3);
    EXPECT_EQ(brands[1], static_cast<int>(cb::CoreEnums::PrinterBrand::Star));
    EXPECT_EQ(brands[0], static_cast<int>(cb::CoreEnums::PrinterBrand::Epson));
    EXPECT_EQ(brands[2], brands[0]);
    QStringList expected{QStringLiteral("waiter.fired")};
    if (!c.toast.isEmpty()) expected.append(c.toast);
    EXPECT_EQ(toasts(), expected);
    scripted.late(core_bridge::fn::cart_line_chit, false);
    scripted.late(core_bridge::fn::render_kitchen_chit, false);
    scripted.late(core_bridge::fn::send_to_printer, false);
  }
}

TEST_F(KitchenChitsTest, ALinesChitGoesToItsKitchenPrinterElseTheTerminalsAndItsNoteIsDroppedOnlyOncePrinted) {
  struct Case {
    const char* name;
    std::optional<QString> kitchen_host;
    bool bound, accepts, chit_made;
    QList<QByteArray> sent;  // through the terminal's transport
    bool through_core;       // sent to the kitchen printer through the core
    QString toast;
    bool note_dropped;
  };
  const QList<Case> cases = {
      {"the terminal's printer", std::nullopt, true, true, true, {"line-bytes"}, false, "printing.chit_sent", true},
      {"the kitchen's printer", QStringLiteral(" 10.0.0.7 "), false, true, true, {}, true, "printing.chit_sent", true},
      {"no printer", std::nullopt, false, true, true, {}, false, "printing.no_printer", false},
      {"a refused send", std::nullopt, true, false, true, {"line-bytes"}, false, "printing.failed", false},
      {"the chit not made", std::nullopt, true, true, false, {}, false, "printing.failed", false},
  };
  const QString t1 = QStringLiteral("t1");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer->bound = c.bound;
    printer->accepts = c.accepts;
    printer->sent.clear();
    cb::CartLineChit chit;
    chit.bytes = "line-bytes";
    chit.target.printer_host = c.kitchen_host;
    if (c.chit_made) {
      scripted.answer(core_bridge::fn::cart_line_chit, chit);
    } else {
      scripted.fail(core_bridge::fn::cart_line_chit, cb::VeltoError::validation(QStringLiteral("line_key"), QStringLiteral("cart line not found")));
    }
    scripted.reply_to(core_bridge::fn::send_to_printer, ok());
    scripted.reply_to(core_bridge::fn::cart_clear_line_kitchen_note, ok());
    scripted.feedback()->clear();
    const int from = next_index();
    std::optional<checkout::PrintState> outcome;
    order->chits()->print_line(line_of("k1", "latte"), t1, QStringLiteral("T1"), QStringLiteral("R-7"),
                               [&](checkout::PrintState s) { outcome = s; });
    settle();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(printer->sent, c.sent);
    EXPECT_EQ(toasts(), QStringList{c.toast});
    const QStringList made = calls_since(from, {core_bridge::fn::send_to_printer, core_bridge::fn::cart_clear_line_kitchen_note, core_bridge::fn::cart_line_chit});
    EXPECT_EQ(made.contains(QStringLiteral("send_to_printer")), c.through_core);
    if (c.through_core) {
      EXPECT_EQ(scripted.last(core_bridge::fn::send_to_printer).args,
                (QVariantList{QStringLiteral("10.0.0.7"), 9100, QByteArray("line-bytes")}));
    }
    EXPECT_EQ(made.contains(QStringLiteral("cart_clear_line_kitchen_note")), c.note_dropped);
    if (c.note_dropped) {
      EXPECT_EQ(scripted.last(core_bridge::fn::cart_clear_line_kitchen_note).args, (QVariantList{t1, QStringLiteral("k1")}));
    }
    // The table's cart is dine-in unless told otherwise; the line's chit is made for its table.
    const auto asked = scripted.last(core_bridge::fn::cart_line_chit);
    EXPECT_EQ(asked.args.mid(0, 5), (QVariantList{t1, QStringLiteral("k1"), QStringLiteral("T1"), QStringLiteral("R-7"), true}));
  }
}

TEST_F(KitchenChitsTest, ALinesRecipeChitGoesWhereItsChitNamesAndSaysItsOwnOutcome) {
  struct Case {
    const char* name;
    std::optional<QString> kitchen_host;
    bool bound, chit_made;
    QList<QByteArray> sent;  // through the terminal's transport
    QString toast;
  };
  const QList<Case> cases = {
      {"the terminal's printer", std::nullopt, true, true, {"recipe-bytes"}, "printing.recipe_sent"},
      {"the kitchen's printer", QStringLiteral("10.0.0.7"), false, true, {}, "printing.recipe_sent"},
      {"no printer", std::nullopt, false, true, {}, "printing.no_printer"},
      {"the chit not made", std::nullopt, true, false, {}, "printing.failed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    printer->bound = c.bound;
    printer->sent.clear();
    cb::CartLineChit chit;
    chit.bytes = "recipe-bytes";
    chit.target.printer_host = c.kitchen_host;
    if (c.chit_made) {
      scripted.answer(core_bridge::fn::cart_line_recipe_chit, chit);
    } else {
      scripted.fail(core_bridge::fn::cart_line_recipe_chit, cb::VeltoError::validation(QStringLiteral("line_key"), QStringLiteral("cart line not found")));
    }
    scripted.reply_to(core_bridge::fn::send_to_printer, ok());
    scripted.feedback()->clear();
    const int from = next_index();
    std::optional<checkout::PrintState> outcome;
    order->chits()->print_recipe(line_of("k1", "latte"), std::nullopt, std::nullopt, QStringLiteral("R-7"),
                                 [&](checkout::PrintState s) { outcome = s; });
    settle();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(printer->sent, c.sent);
    EXPECT_EQ(toasts(), QStringList{c.toast});
    // The recipe's chit, not the kitchen's; a printed recipe leaves the line's kitchen note alone.
    const QStringList made = calls_since(from, {core_bridge::fn::cart_line_chit, core_bridge::fn::cart_line_recipe_chit, core_bridge::fn::cart_clear_line_kitchen_note});
    EXPECT_EQ(made, QStringList{QStringLiteral("cart_line_recipe_chit")});
    const QVariantList asked = scripted.last(core_bridge::fn::cart_line_recipe_chit).args;
    EXPECT_TRUE(asked.value(0).isNull());
    EXPECT_EQ(asked.value(1), QStringLiteral("k1"));
    EXPECT_EQ(asked.value(3), QStringLiteral("R-7"));
  }
}

// A line offers its recipe chit when its item (for a combo, any pick's item) has recipe lines or
// preparation steps on the menu.
TEST_F(KitchenChitsTest, ALineHasARecipeWhenItsItemOrAPicksItemHasOne) {
  cb::MenuItemView plain, with_lines, with_steps;
  plain.id = QStringLiteral("plain");
  with_lines.id = QStringLiteral("soup");
  with_lines.recipe_lines.append(cb::RecipeLineView{});
  with_steps.id = QStringLiteral("tea");
  with_steps.recipe_steps.append(cb::RecipeStepView{});
  order->menu_items()->apply({plain, with_lines, with_steps});
  const auto combo_of = [](QList<QString> picks) {
    cb::CartLineView line = line_of(QStringLiteral("c"), QStringLiteral("meal"));
    line.kind = QStringLiteral("combo");
    for (const QString& item : picks) {
      cb::CartPartView part;
      part.item_id = item;
      line.parts.append(part);
    }
    return line;
  };
  struct Case {
    const char* name;
    cb::CartLineView line;
    bool has;
  };
  const QList<Case> cases = {
      {"an item without one", line_of(QStringLiteral("a"), QStringLiteral("plain")), false},
      {"an item with recipe lines", line_of(QStringLiteral("b"), QStringLiteral("soup")), true},
      {"an item with steps only", line_of(QStringLiteral("c"), QStringLiteral("tea")), true},
      {"an item not on the menu", line_of(QStringLiteral("d"), QStringLiteral("gone")), false},
      {"a combo whose second pick has one", combo_of({QStringLiteral("plain"), QStringLiteral("soup")}), true},
      {"a combo whose picks have none", combo_of({QStringLiteral("plain"), QStringLiteral("gone")}), false},
  };
  for (const Case& c : cases) EXPECT_EQ(order->chits()->has_recipe(c.line), c.has) << c.name;
}

TEST_F(KitchenChitsTest, ABlankNoteStoresNoneAndARefusedOneIsShownAndOfferedAgain) {
  CartNotifier* cart = loaded_cart(std::nullopt, {line_of("k1", "latte")});
  CartNotesNotifier* notes = order->notesFor(cart);
  settle();
  struct Case {
    QString kind;
    int call;
    int note_arg;  // where the note sits in the call's arguments
  };
  const QList<Case> cases = {
      {QStringLiteral("order"), core_bridge::fn::cart_set_note, 1},
      {QStringLiteral("kitchen"), core_bridge::fn::cart_set_kitchen_note, 1},
      {QStringLiteral("line:k1"), core_bridge::fn::cart_set_line_kitchen_note, 2},
  };
  QList<std::pair<QString, QString>> offered;
  QObject::connect(notes, &CartNotesNotifier::retry, [&](const QString& kind, const QString& text) { offered.append({kind, text}); });
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind.toStdString());
    scripted.reply_to(c.call, ok());
    for (const auto& [typed, stored] : QList<std::pair<QString, QVariant>>{
             {QStringLiteral("   "), QVariant::fromValue(nullptr)}, {QStringLiteral(" no nuts "), QStringLiteral("no nuts")}}) {
      std::optional<bool> done;
      ASSERT_TRUE(notes->save(c.kind, typed, [&](bool s) { done = s; }));
      settle();
      EXPECT_EQ(done, true);
      EXPECT_EQ(scripted.last(c.call).args.value(c.note_arg), stored);
    }
    // Refused: the core's error shown, the typed text offered again, the note shown kept.
    scripted.answer(core_bridge::fn::cart_note, std::optional<QString>(QStringLiteral("as stored")));
    scripted.answer(core_bridge::fn::cart_kitchen_note, std::optional<QString>(QStringLiteral("as stored")));
    notes->read();
    settle();
    scripted.feedback()->clear();
    offered.clear();
    scripted.fail(c.call, cb::VeltoError::offline(QStringLiteral("down")));
    std::optional<bool> done;
    notes->save(c.kind, QStringLiteral("allergy: nuts"), [&](bool s) { done = s; });
    settle();
    EXPECT_EQ(done, false);
    EXPECT_EQ(toasts(), QStringList{order->error_text(cb::VeltoError::offline(QStringLiteral("down")))});
    EXPECT_EQ(offered, (QList<std::pair<QString, QString>>{{c.kind, QStringLiteral("allergy: nuts")}}));
    EXPECT_EQ(notes->order_note(), QStringLiteral("as stored"));
    EXPECT_EQ(notes->kitchen_note(), QStringLiteral("as stored"));
  }
}

TEST_F(KitchenChitsTest, AnEditorOpensWithTheStoredNoteAndAFailedReadShowsTheErrorAndOpensNone) {
  CartNotifier* cart = loaded_cart(std::nullopt, {line_of("k1", "latte")});
  CartNotesNotifier* notes = order->notesFor(cart);
  settle();
  QList<std::pair<QString, QString>> opened;
  QObject::connect(notes, &CartNotesNotifier::editorReady,
                   [&](const QString& kind, const QString& text) { opened.append({kind, text}); });
  for (const auto& [kind, call] : QList<std::pair<QString, int>>{{QStringLiteral("order"), core_bridge::fn::cart_note},
                                                                   {QStringLiteral("kitchen"), core_bridge::fn::cart_kitchen_note}}) {
    SCOPED_TRACE(kind.toStdString());
    opened.clear();
    scripted.answer(call, std::optional<QString>(QStringLiteral("no ice")));
    notes->beginEdit(kind);
    settle();
    EXPECT_EQ(opened, (QList<std::pair<QString, QString>>{{kind, QStringLiteral("no ice")}}));
    opened.clear();
    scripted.feedback()->clear();
    scripted.fail(call, cb::VeltoError::offline(QStringLiteral("down")));
    notes->beginEdit(kind);
    settle();
    EXPECT_TRUE(opened.isEmpty());
    EXPECT_EQ(toasts(), QStringList{order->error_text(cb::VeltoError::offline(QStringLiteral("down")))});
  }
}

// A preview reads the chit as it would print (the cart's table, its label, its bill's reference and
// dine-in) and names the cart whose notes its send clears, by its table (the core's key of a cart,
// never the bill on it); a chit the core cannot make says the failed print's words and opens
// nothing.
TEST_F(KitchenChitsTest, APreviewReadsTheChitAsItWouldPrintAndOneNotMadeSaysThePrintFailed) {
  cb::TicketView bill = ticket_of(QStringLiteral("tk-1"), QStringLiteral("T4"));
  bill.ticket_ref = QStringLiteral("A-17");
  scripted.answer(fn::list_open_tickets, QList<cb::TicketView>{bill});
  order->facts()->load_open_tickets();
  cb::CartMeta meta;
  meta.table_label = QStringLiteral("T4");
  CartNotifier* cart = loaded_view(QStringLiteral("T4"), view_of({line_of("k1", "latte")}, {}, meta));
  CartNotesNotifier* notes = order->notesFor(cart);
  settle();
  QList<QVariantList> ready;
  QObject::connect(notes, &CartNotesNotifier::previewReady, [&](const QVariant& chit, const QString& key, const QVariant& ticket) {
    ready.append({chit, key, ticket});
  });
  cb::CartLineChit line;
  line.bytes = "line";
  scripted.answer(core_bridge::fn::cart_line_chit, line);
  cb::CartKitchenChit whole;
  whole.bytes = "whole";
  scripted.answer(core_bridge::fn::cart_kitchen_chit, whole);
  notes->previewLine(QStringLiteral("k1"));
  notes->previewWhole();
  settle();
  ASSERT_EQ(ready.size(), 2);
  EXPECT_TRUE(ready[0][0].canConvert<cb::CartLineChit>());
  EXPECT_EQ(ready[0][1].toString(), QStringLiteral("k1"));
  EXPECT_TRUE(ready[1][0].canConvert<cb::CartKitchenChit>());
  EXPECT_TRUE(ready[1][1].toString().isEmpty());
  for (const auto& r : ready) EXPECT_EQ(r[2].toString(), QStringLiteral("T4")) << "the cart's table, not its bill tk-1";
  const auto asked = scripted.last(core_bridge::fn::cart_line_chit);
  EXPECT_EQ(asked.arg(QStringLiteral("table_id")).toString(), QStringLiteral("T4"));
  EXPECT_EQ(asked.arg(QStringLiteral("line_key")).toString(), QStringLiteral("k1"));
  EXPECT_EQ(asked.arg(QStringLiteral("table_label")).toString(), QStringLiteral("T4"));
  EXPECT_EQ(asked.arg(QStringLiteral("ticket_ref")).toString(), QStringLiteral("A-17"));
  EXPECT_TRUE(asked.arg(QStringLiteral("dine_in")).toBool());
  EXPECT_EQ(scripted.calls_of(core_bridge::fn::send_to_printer), 0) << "a preview prints nothing";
  EXPECT_TRUE(printer->sent.isEmpty());

  scripted.feedback()->clear();
  scripted.fail(core_bridge::fn::cart_line_chit, cb::VeltoError::validation(QStringLiteral("line_key"), QStringLiteral("no such line")));
  scripted.fail(core_bridge::fn::cart_kitchen_chit, cb::VeltoError::internal(QStringLiteral("render")));
  notes->previewLine(QStringLiteral("k1"));
  notes->previewWhole();
  settle();
  EXPECT_EQ(ready.size(), 2) << "nothing opens";
  EXPECT_EQ(toasts(), (QStringList{QStringLiteral("printing.failed"), QStringLiteral("printing.failed")}));
}

TEST_F(KitchenChitsTest, WhileTheWholeCartPrintsItsEditorsAreClosedAndAnotherCartsStayOpen) {
  cb::CartKitchenChit chit;
  chit.bytes = "whole-cart";
  scripted.answer(core_bridge::fn::cart_kitchen_chit, chit);
  scripted.reply_to(core_bridge::fn::cart_clear_all_kitchen_notes, ok());
  scripted.reply_to(core_bridge::fn::cart_set_kitchen_note, ok());
  scripted.answer(core_bridge::fn::cart_kitchen_note, std::optional<QString>(QStringLiteral("no onions")));
  CartNotifier* walk_in = loaded_cart(std::nullopt, {line_of("k1", "latte")});
  CartNotifier* table = order->cart_of(QStringLiteral("t1"));
  settle();
  CartNotesNotifier* notes = order->notesFor(walk_in);
  CartNotesNotifier* other = order->notesFor(table);
  settle();
  for (bool prints : {true, false}) {
    SCOPED_TRACE(prints ? "printed" : "refused");
    printer->manual = true;
    printer->sent.clear();
    scripted.feedback()->clear();
    const int from = next_index();
    std::optional<checkout::PrintState> outcome;
    notes->print_whole([&](checkout::PrintState s) { outcome = s; });
    settle();
    ASSERT_EQ(printer->sent, QList<QByteArray>{"whole-cart"});
    EXPECT_TRUE(notes->printing());
    // A note typed now is not stored (so the clearing after the print cannot drop it) ...
    EXPECT_FALSE(notes->save(QStringLiteral("kitchen"), QStringLiteral("extra hot")));
    EXPECT_FALSE(notes->save(QStringLiteral("line:k1"), QStringLiteral("extra hot")));
    // ... while the other cart's editors still store.
    EXPECT_FALSE(other->printing());
    EXPECT_TRUE(other->save(QStringLiteral("kitchen"), QStringLiteral("window seat")));
    settle();
    EXPECT_EQ(calls_since(from, {core_bridge::fn::cart_set_kitchen_note, core_bridge::fn::cart_set_line_kitchen_note}), QStringList{"cart_set_kitchen_note"});
    EXPECT_EQ(scripted.last(core_bridge::fn::cart_set_kitchen_note).args.value(0), QStringLiteral("t1"));
    printer->answer(prints);
    settle();
    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, prints ? checkout::PrintState::printed : checkout::PrintState::failed);
    EXPECT_FALSE(notes->printing());
    // Only a printed chit clears the cart's kitchen notes.
    EXPECT_EQ(calls_since(from, {core_bridge::fn::cart_clear_all_kitchen_notes}).size(), prints ? 1 : 0);
    EXPECT_EQ(toasts(), QStringList{prints ? "printing.chit_sent" : "printing.failed"});
    EXPECT_TRUE(notes->save(QStringLiteral("kitchen"), QStringLiteral("extra hot")));
    settle();
  }
  // No printer: said, nothing cleared.
  printer->bound = false;
  scripted.feedback()->clear();
  const int from = next_index();
  notes->print_whole();
  settle();
  EXPECT_EQ(toasts(), QStringList{"printing.no_printer"});
  EXPECT_TRUE(calls_since(from, {core_bridge::fn::cart_clear_all_kitchen_notes}).isEmpty());
}

}  // namespace
}  // namespace velto::ui::order::testing
