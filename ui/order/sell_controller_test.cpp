// A tile's tap on the scripted core, as tables: which call adds it or which sheet it asks for, and
// the guard that lets one action run at a time (on manual timers).
#include "order/sell_controller.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

#include "order_test_support.h"
#include "core_bridge/gen/api_functions.h"

namespace velto::ui::order::testing {
namespace {

using core_bridge::MenuItemView;
using core_bridge::ModifierGroupView;
using core_bridge::VeltoError;

core_bridge::ItemSizeView size_of(const QString& label, bool active = true) {
  core_bridge::ItemSizeView s;
  s.id = label;
  s.label = label;
  s.is_active = active;
  return s;
}

// Has no sizes and no default milk, so unless a test changes it or scripts a demanding group, a
// tap adds it plainly.
MenuItemView item_of(const QString& id) {
  MenuItemView m;
  m.id = id;
  m.name = id;
  m.base_price_minor = 1500;
  m.is_active = true;
  m.kind = QStringLiteral("item");
  return m;
}

// The tests make their controllers as locals, so these are destroyed before the fixture's `timers`
// they point to.
class SellControllerTest : public OrderTest {
 protected:
  // Both lists are scripted before the catalog loads, since the load reads them; without a loaded
  // menu tapItem finds no item and returns without a call.
  void load_menu(const QList<MenuItemView>& items) {
    scripted.answer(fn::list_categories, QList<core_bridge::CategoryView>{});
    scripted.answer(fn::list_menu_items, items);
    order->load_catalog();
    settle();
  }
  frame::ManualTimerSource timers;
};

// Each row taps one item on a controller of its own, so neither a remembered sheet answer nor a
// busy flag passes from row to row.
TEST_F(SellControllerTest, ATapAddsAtOnceOrAsksForTheSheet) {
  MenuItemView plain = item_of("tea");
  MenuItemView milk = item_of("latte");
  milk.default_milk_addon_id = QStringLiteral("oat");
  // Only M is active: one active size needs no picking, and the base size is M although S comes
  // first.
  milk.sizes = {size_of("S", false), size_of("M"), size_of("L", false)};
  MenuItemView sized = item_of("mocha");
  sized.sizes = {size_of("M"), size_of("L")};
  MenuItemView required = item_of("bagel");
  MenuItemView unreadable = item_of("toast");
  MenuItemView combo = item_of("meal");
  combo.kind = QStringLiteral("combo");
  load_menu({plain, milk, sized, required, unreadable, combo});
  ModifierGroupView spread;
  spread.id = QStringLiteral("g1");
  // The minimum alone has to bring up the sheet: 1 > 0 is enough, whatever is_required says.
  spread.min_selections = 1;
  struct Case {
    const char* name;
    QString item;
    std::optional<QList<ModifierGroupView>> groups;  // none: the read fails
    QStringList calls;                              // of the add calls and the group read
    QString sheet;                                  // "item", "combo" or ""
    bool flown;
  };
  const QList<Case> cases = {
      {"plain", QStringLiteral("tea"), QList<ModifierGroupView>{}, {"list_item_modifier_groups", "cart_change"}, {}, true},
      {"default milk and the base size", QStringLiteral("latte"), QList<ModifierGroupView>{},
       {"list_item_modifier_groups", "cart_change"}, {}, true},
      {"two active sizes: no group read", QStringLiteral("mocha"), std::nullopt, {}, QStringLiteral("item"), false},
      {"a required group", QStringLiteral("bagel"), QList<ModifierGroupView>{spread}, {"list_item_modifier_groups"},
       QStringLiteral("item"), false},
      {"groups unreadable", QStringLiteral("toast"), std::nullopt, {"list_item_modifier_groups"}, {}, false},
      {"a combo without a one-tap draft", QStringLiteral("meal"), std::nullopt, {}, QStringLiteral("combo"), false},
  };
  // Other reads are left out of the comparison. cart_add is watched though no row expects it, so a
  // tap that used it would fail its row.
  const QSet<int> watched{fn::cart_add, fn::cart_change, fn::list_item_modifier_groups};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SellController sell(order.get(), std::nullopt, &timers);
    QSignalSpy items(&sell, &SellController::itemSheetRequested);
    QSignalSpy combos(&sell, &SellController::comboSheetRequested);
    QSignalSpy flights(&sell, &SellController::flown);
    if (c.groups) {
      scripted.answer(fn::list_item_modifier_groups, *c.groups);
    } else {
      // For the mocha and the meal this failure stays unseen, because they must be settled without
      // a group read; one made by mistake would show up in the call list.
      scripted.fail(fn::list_item_modifier_groups, VeltoError::offline(QStringLiteral("no route")));
    }
    scripted.answer(fn::cart_change, view_of({line_of("k1", c.item)}));
    scripted.feedback()->clear();
    // Taken after the scripting and just before the tap, so earlier calls are not counted.
    const int from = next_index();
    sell.tapItem(c.item);
    settle();
    EXPECT_EQ(calls_since(from, watched), c.calls);
    EXPECT_EQ(items.size(), c.sheet == QLatin1String("item") ? 1 : 0);
    EXPECT_EQ(combos.size(), c.sheet == QLatin1String("combo") ? 1 : 0);
    EXPECT_EQ(flights.size(), c.flown ? 1 : 0);
    // Free also after a sheet was asked for: no opener is set and nobody calls holdWhileOpen, so
    // the action ends right after the signal.
    EXPECT_FALSE(sell.busy());
    if (c.item == QLatin1String("toast")) {
      EXPECT_EQ(toasts(), QStringList{QStringLiteral("order.options_unavailable")});
    }
    // The latte's row also looks into the call: the base size and the default milk must both
    // travel in one configured add.
    if (c.item == QLatin1String("latte")) {
      const QVariantMap call = scripted.last(fn::cart_change).arg(QStringLiteral("change")).toMap();
      EXPECT_EQ(call.value(QStringLiteral("kind")).toInt(),
                static_cast<int>(core_bridge::CoreEnums::CartChangeKind::AddConfigured));
      EXPECT_EQ(call.value(QStringLiteral("size_label")).toString(), QStringLiteral("M"));
      const QVariantList addons = call.value(QStringLiteral("addons")).toList();
      ASSERT_EQ(addons.size(), 1);
      EXPECT_EQ(addons[0].toMap().value(QStringLiteral("addon_item_id")).toString(), QStringLiteral("oat"));
      EXPECT_EQ(addons[0].toMap().value(QStringLiteral("qty")).toLongLong(), 1);
    }
  }
  // A long press opens the sheet even for an item a tap adds at once, while an action runs.
  SellController sell(order.get(), std::nullopt, &timers);
  QSignalSpy items(&sell, &SellController::itemSheetRequested);
  scripted.answer(fn::list_item_modifier_groups, QList<ModifierGroupView>{});
  // The add is held back, so the tap's action is still running when the long press comes.
  scripted.late(fn::cart_change);
  sell.tapItem(QStringLiteral("tea"));
  settle();
  ASSERT_TRUE(sell.busy());
  sell.pressItem(QStringLiteral("tea"));
  // The tap itself asks for no sheet, so the one request is the long press's.
  EXPECT_EQ(items.size(), 1);
  // Lateness is switched off before the held call is released, so that calls made afterwards are
  // not held too.
  scripted.late(fn::cart_change, false);
  for (int call : pending_of(fn::cart_change)) scripted.release(call);
  settle();
}

TEST_F(SellControllerTest, AOneTapComboIsSavedAndFlownARefusedOneIsNot) {
  MenuItemView combo = item_of("meal");
  combo.kind = QStringLiteral("combo");
  load_menu({combo});
  core_bridge::ComboDraft draft;
  draft.combo_id = QStringLiteral("meal");
  draft.qty = 1;
  scripted.answer(core_bridge::fn::combo_one_tap_draft, std::optional<core_bridge::ComboDraft>(draft));  // combo_one_tap_draft
  // Both passes get the same draft and differ only in the answer to cart_change, so any difference
  // in the outcome comes from the save.
  for (const bool refused : {false, true}) {
    SCOPED_TRACE(refused ? "refused" : "saved");
    if (refused) {
      scripted.fail(fn::cart_change, VeltoError::validation(QStringLiteral("combo"), QStringLiteral("sold out")));
    } else {
      scripted.answer(fn::cart_change, view_of({line_of("k1", "meal")}));
    }
    SellController sell(order.get(), std::nullopt, &timers);
    QSignalSpy combos(&sell, &SellController::comboSheetRequested);
    QSignalSpy flights(&sell, &SellController::flown);
    const int from = next_index();
    sell.tapItem(QStringLiteral("meal"));
    settle();
    // The refused pass makes its call as well: the refusal is the core's answer, and it does not
    // fall back to the combo sheet.
    EXPECT_EQ(calls_since(from, {fn::cart_change}), QStringList{QStringLiteral("cart_change")});
    EXPECT_EQ(combos.size(), 0);
    EXPECT_EQ(flights.size(), refused ? 0 : 1);
    // A refusal must end the action too, or the screen would stay busy after a sold-out meal.
    EXPECT_FALSE(sell.busy());
  }
}

TEST_F(SellControllerTest, ASecondTapIsDroppedAndSaysStillBusyAfterASecondAndAHalf) {
  load_menu({item_of("tea")});
  scripted.answer(fn::list_item_modifier_groups, QList<ModifierGroupView>{});
  scripted.answer(fn::cart_change, view_of({line_of("k1", "tea")}));
  SellController sell(order.get(), std::nullopt, &timers);
  scripted.late(fn::cart_change);
  sell.tapItem(QStringLiteral("tea"));
  // Settled first, so the group read is answered and the add is the call on its way when the next
  // taps come.
  settle();
  scripted.feedback()->clear();
  sell.tapItem(QStringLiteral("tea"));
  // Taps at 0 and 1,499 ms are dropped without a word; one more millisecond makes 1,500, the timer
  // fires, and the tap after it shows the toast.
  timers.advance(std::chrono::milliseconds(1499));
  sell.tapItem(QStringLiteral("tea"));
  EXPECT_TRUE(toasts().isEmpty());
  timers.advance(std::chrono::milliseconds(1));
  sell.tapItem(QStringLiteral("tea"));
  EXPECT_EQ(toasts(), QStringList{QStringLiteral("order.still_busy")});
  // Three further taps were made, and still only the first one's add is on its way.
  EXPECT_EQ(pending_of(fn::cart_change).size(), 1);
  scripted.late(fn::cart_change, false);
  for (int call : pending_of(fn::cart_change)) scripted.release(call);
  settle();
  EXPECT_FALSE(sell.busy());
  EXPECT_EQ(timers.pending(), 0);
  // Free again: the next tap runs, and the slow flag starts over.
  scripted.feedback()->clear();
  sell.tapItem(QStringLiteral("tea"));
  settle();
  // The first tap's add and this one; the three dropped taps were not kept for later.
  EXPECT_EQ(scripted.calls_of(fn::cart_change), 2);
  EXPECT_TRUE(toasts().isEmpty());
}

// A cashier taps the tile again once the cart shows the first: an add is one call, so once it is
// answered the next tap is taken; while it is on its way, the tap is dropped. A plain item and a
// configured one (its default milk) alike.
TEST_F(SellControllerTest, ATapAfterTheCartShowsTheAddIsTakenOneBeforeIsDropped) {
  MenuItemView milk = item_of("latte");
  milk.default_milk_addon_id = QStringLiteral("oat");
  load_menu({item_of("tea"), milk});
  scripted.answer(fn::list_item_modifier_groups, QList<ModifierGroupView>{});
  struct Case {
    const char* name;
    QString item;
    int late;       // held until both taps are made
    int adds;       // the cart_change calls the two taps make
  };
  // With cart_view held the add itself is answered, so the guard is down and the second tap makes
  // a second call. With cart_change held the add is unanswered and the second tap is lost.
  const QList<Case> cases = {
      {"plain, answered", QStringLiteral("tea"), fn::cart_view, 2},
      {"configured, answered", QStringLiteral("latte"), fn::cart_view, 2},
      {"plain, on its way", QStringLiteral("tea"), fn::cart_change, 1},
      {"configured, on its way", QStringLiteral("latte"), fn::cart_change, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SellController sell(order.get(), std::nullopt, &timers);
    // The cart starts empty, so a k1 seen below was brought by this row's taps.
    CartNotifier* cart = loaded_cart(std::nullopt, {});
    scripted.answer(fn::cart_change, view_of({line_of("k1", c.item)}));
    scripted.answer(fn::cart_view, view_of({line_of("k1", c.item)}));
    scripted.late(c.late);
    const int from = next_index();
    sell.tapItem(c.item);
    settle();
    // `adds` also tells the two kinds of row apart: 2 means the line already shows and the
    // controller is free, 1 means the cart is still empty and the controller busy.
    EXPECT_EQ(keys_of(*cart), c.adds == 2 ? QStringList{QStringLiteral("k1")} : QStringList{});
    EXPECT_EQ(sell.busy(), c.adds == 1);
    sell.tapItem(c.item);
    settle();
    EXPECT_EQ(calls_since(from, {fn::cart_change}).size(), c.adds);
    scripted.late(c.late, false);
    while (!pending_of(c.late).isEmpty()) {
      for (int call : pending_of(c.late)) scripted.release(call);
      settle();
    }
    EXPECT_FALSE(sell.busy());
    EXPECT_EQ(keys_of(*cart), QStringList{QStringLiteral("k1")});
    // The same count as before the release: a dropped tap does not run once the guard comes down.
    EXPECT_EQ(calls_since(from, {fn::cart_change}).size(), c.adds);
    // The rows share one order notifier and its walk-in cart, so the cart is loaded empty again
    // before the next row.
    scripted.answer(fn::cart_view, view_of({}));
    cart->load();
    settle();
  }
}

}  // namespace
}  // namespace velto::ui::order::testing
