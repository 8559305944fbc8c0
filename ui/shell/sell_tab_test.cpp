// The sell screen as the program hosts it: the ready scope started on the scripted core, the route
// host showing the role shell, its sell tab (and a table's page pushed from the floor), driven by
// taps and found by object name. A menu change reaching the grid, the texts of a line that cannot
// be edited, a table's header, the phone's sell bar, the way to open a till, one sheet for a
// double tap and the guard held while it stands, the phone's cart sheet (its title, count and close)
// and held-orders button, a short cart that scrolls whole, the foot's discount, start time and park,
// the flight to the cart's icon; a held order on a table opening that table's page, a combo's pick
// that must be customised opening its item sheet, the till reconciled once back online, and the
// shell read again after the acts on tables, held orders and rounds; each sell screen its own menu
// filter and in-cart counts, and a line's note and chit opening one editor and one preview.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScopeGuard>
#include <QSet>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <utility>

#include "core_bridge/gen/api_functions.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "design_system/motion.h"
#include "design_system/texts.h"
#include "design_system/toasts.h"
#include "frame/kitchen_routing.h"
#include "frame/scope_facts.h"
#include "frame/timer_source.h"
#include "order/cart_notifier.h"
#include "shell/ready_scope.h"
#include "shell/shell_test_support.h"
#include "screen_references.h"
#include "ui_test_support.h"

namespace velto::ui::shell {
namespace sell_tab_test {

namespace cb = core_bridge;
using testing::ok;
using testing::find_item;
namespace fn = testing::fn;

namespace of {
constexpr int can = ::velto::ui::core_bridge::fn::can;
constexpr int combo_detail = ::velto::ui::core_bridge::fn::combo_detail;
constexpr int combo_new_draft = ::velto::ui::core_bridge::fn::combo_new_draft;
constexpr int combo_one_tap_draft = ::velto::ui::core_bridge::fn::combo_one_tap_draft;
constexpr int combo_quote = ::velto::ui::core_bridge::fn::combo_quote;
constexpr int decide_draft_act = ::velto::ui::core_bridge::fn::decide_draft_act;
constexpr int fire_ticket = ::velto::ui::core_bridge::fn::fire_ticket;
constexpr int seat_table = ::velto::ui::core_bridge::fn::seat_table;
constexpr int switch_to_draft = ::velto::ui::core_bridge::fn::switch_to_draft;
constexpr int cart_applied_deals = ::velto::ui::core_bridge::fn::cart_applied_deals;
constexpr int cart_change = ::velto::ui::core_bridge::fn::cart_change;
constexpr int validate_item_selections = ::velto::ui::core_bridge::fn::validate_item_selections;
constexpr int cart_discount = ::velto::ui::core_bridge::fn::cart_discount;
constexpr int cart_deal_suggestions = ::velto::ui::core_bridge::fn::cart_deal_suggestions;
constexpr int cart_lines = ::velto::ui::core_bridge::fn::cart_lines;
constexpr int cart_meta = ::velto::ui::core_bridge::fn::cart_meta;
constexpr int cart_totals = ::velto::ui::core_bridge::fn::cart_totals;
constexpr int cart_view = core_bridge::fn::cart_view;
constexpr int floor_layout = ::velto::ui::core_bridge::fn::floor_layout;
constexpr int format_time = ::velto::ui::core_bridge::fn::format_time;
constexpr int list_categories = ::velto::ui::core_bridge::fn::list_categories;
constexpr int list_discounts = ::velto::ui::core_bridge::fn::list_discounts;
constexpr int list_drafts = ::velto::ui::core_bridge::fn::list_drafts;
constexpr int list_item_addons = ::velto::ui::core_bridge::fn::list_item_addons;
constexpr int list_item_modifier_groups = ::velto::ui::core_bridge::fn::list_item_modifier_groups;
constexpr int list_menu_items = ::velto::ui::core_bridge::fn::list_menu_items;
constexpr int list_open_tickets = ::velto::ui::core_bridge::fn::list_open_tickets;
constexpr int sync_status = ::velto::ui::core_bridge::fn::sync_status;
constexpr int take_staff_drink_notices = ::velto::ui::core_bridge::fn::take_staff_drink_notices;
constexpr int tr = ::velto::ui::core_bridge::fn::tr;
constexpr int preview_configured_line = ::velto::ui::core_bridge::fn::preview_configured_line;
}  // namespace of



// How many items of that name stand among the visual children.
int count_items(QQuickItem* item, const QString& name) {
  if (item == nullptr) return 0;
  int n = item->objectName() == name ? 1 : 0;
  for (QQuickItem* child : item->childItems()) n += count_items(child, name);
  return n;
}

// Whether the item and every item above it show.
bool showing(QQuickItem* item) {
  for (QQuickItem* at = item; at != nullptr; at = at->parentItem())
    if (!at->isVisible()) return false;
  return item != nullptr;
}

cb::MenuItemView item_of(const char* id, const char* name, qint64 price) {
  cb::MenuItemView m;
  m.id = QString::fromLatin1(id);
  m.name = QString::fromLatin1(name);
  m.base_price_minor = price;
  m.category_id = QStringLiteral("c1");
  m.is_active = true;
  m.kind = QStringLiteral("item");
  return m;
}

cb::CartLineView line_of(const char* key, const char* item, const char* name) {
  cb::CartLineView l;
  l.key = QString::fromLatin1(key);
  l.item_id = QString::fromLatin1(item);
  l.name = QString::fromLatin1(name);
  l.qty = 1;
  l.unit_price_minor = 4500;
  l.line_total_minor = 4500;
  l.kind = QStringLiteral("item");
  return l;
}

cb::CartTotals totals_of(qint64 count, qint64 subtotal, qint64 total) {
  cb::CartTotals t;
  t.item_count = count;
  t.subtotal_minor = subtotal;
  t.total_minor = total;
  return t;
}

// What the core answers a change of the cart: those lines and totals.
cb::CartView view_of(const QList<cb::CartLineView>& lines, const cb::CartTotals& totals) {
  cb::CartView v;
  v.lines = lines;
  v.totals = totals;
  return v;
}

cb::ComboChoiceDetail choice_of(const char* id, const char* name) {
  cb::ComboChoiceDetail c;
  c.item_id = QString::fromLatin1(id);
  c.item_name = QString::fromLatin1(name);
  c.available = true;
  return c;
}

// A floor plan of one table, T1, seated for two.
cb::FloorLayoutView t1_seated() {
  cb::FloorTableStateView t1;
  t1.id = QStringLiteral("T1");
  t1.label = QStringLiteral("T1");
  t1.status = QStringLiteral("occupied");
  t1.party_size = 2;
  cb::FloorLayoutView plan;
  plan.tables = {t1};
  return plan;
}

class SellTab : public testing::ShellCoreTest {
 protected:
  void SetUp() override {
    ShellCoreTest::SetUp();
    Motion::instance()->setChoice(QStringLiteral("reduced"));
    fake.answer(of::can, true);
    cb::CategoryView coffee;
    coffee.id = QStringLiteral("c1");
    coffee.name = QStringLiteral("Coffee");
    coffee.is_active = true;
    fake.answer(of::list_categories, QList<cb::CategoryView>{coffee});
    fake.answer(of::list_menu_items, QList<cb::MenuItemView>{item_of("latte", "Latte", 4500), item_of("tea", "Tea", 2000)});
    fake.answer(of::list_item_modifier_groups, QList<cb::ModifierGroupView>{});
    fake.answer(of::list_item_addons, QList<cb::ItemAddonView>{});
    fake.answer(of::cart_view, view_of(QList<cb::CartLineView>{}, cb::CartTotals{}));
    fake.answer(of::cart_meta, cb::CartMeta{});
    fake.answer(of::list_open_tickets, QList<cb::TicketView>{});
    fake.answer(of::floor_layout, cb::FloorLayoutView{});
  }
  void TearDown() override {
    host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scope.reset();
    for (auto toast = AppToastNotifier::instance()->current(); toast; toast = AppToastNotifier::instance()->current())
      AppToastNotifier::instance()->dismiss(toast->id);
    ShellCoreTest::TearDown();
  }
  // The program's own scope and shell at that size, on the sell tab with its menu read.
  void start(int width = 1280, int height = 800) {
    scope = std::make_unique<ReadyScope>();
    ReadyScope::Config config;
    config.core = core;
    config.timers = &timers;
    config.capabilities = [](const cb::CoreHandle&) -> CapabilityTest { return [](const QString&) { return true; }; };
    scope->start_with(config);
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    component = std::make_unique<QQmlComponent>(&engine);
    component->setData(testing::kRouteHostWindow, QUrl::fromLocalFile(QStringLiteral("/sell_tab_test.qml")));
    host.reset(component->createWithInitialProperties(
        {{QStringLiteral("container"), QVariant::fromValue(scope->container())}}));
    ASSERT_TRUE(host) << component->errorString().toStdString();
    window()->resize(width, height);
    ASSERT_TRUE(wait_for([&] { return item("tile-latte") != nullptr; })) << "the menu on the sell tab";
  }
  // The shell and its scope made anew at that size.
  void restart(int width, int height) {
    host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scope.reset();
    start(width, height);
  }
  QQuickWindow* window() const { return qobject_cast<QQuickWindow*>(host.get()); }
  QQuickItem* root() const { return window()->contentItem(); }
  QQuickItem* item(const char* name) const { return find_item(root(), QString::fromLatin1(name)); }
  // The item of that name on screen (it and all above it shown).
  QQuickItem* shown(const char* name) const { return find_item(root(), QString::fromLatin1(name), testing::Shown::subtree); }
  // The page on top of a tab's stack once it is a pushed page at rest; null until then.
  QQuickItem* pushed_on(const char* tab) const {
    QQuickItem* stack = item(tab);
    if (!stack || stack->property("depth").toInt() < 2 || stack->property("busy").toBool()) return nullptr;
    return stack->property("currentItem").value<QQuickItem*>();
  }
  QQuickItem* sell() const { return item("screen-sell"); }
  // The combo sheet of "breakfast": one slot, "main", of these choices; a new draft and a quote.
  void script_breakfast_sheet(const QList<cb::ComboChoiceDetail>& choices) {
    cb::ComboSlotDetail main;
    main.slot_id = QStringLiteral("main");
    main.slot_name = QStringLiteral("Main");
    main.min = main.max = 1;
    main.choices = choices;
    cb::ComboDetail detail;
    detail.combo_id = QStringLiteral("breakfast");
    detail.name = QStringLiteral("Breakfast");
    detail.base_price_minor = 12000;
    detail.sellable = true;
    detail.slots_ = {main};
    fake.answer(of::combo_detail, std::optional<cb::ComboDetail>(detail));
    cb::ComboDraft draft;
    draft.combo_id = QStringLiteral("breakfast");
    draft.qty = 1;
    fake.answer(of::combo_new_draft, std::optional<cb::ComboDraft>(draft));
    // The core's quotes: with the main left open the combo is short of it; one pick of a plain
    // choice makes it whole; a pick that needs a choice of its own still wants that choice.
    cb::ComboQuoteView open;
    open.unit_minor = open.total_minor = 12000;
    open.error_code = QStringLiteral("COMBO_SLOT_TOO_FEW");
    open.message = QStringLiteral("Choose at least 1 for Main.");
    fake.answer(of::combo_quote, open);
    for (const cb::ComboChoiceDetail& c : choices) {
      cb::ComboPickInput pick;
      pick.slot_id = main.slot_id;
      pick.menu_item_id = c.item_id;
      pick.quantity = 1;
      cb::ComboQuoteView quote;
      quote.unit_minor = quote.total_minor = 12000;
      quote.valid = !c.needs_choice;
      if (c.needs_choice) {
        cb::ComboPickNeed need;
        need.slot_id = main.slot_id;
        need.item_id = c.item_id;
        need.group = QStringLiteral("Eggs");
        need.message = QStringLiteral("Choose Eggs for ") + c.item_name + QLatin1Char('.');
        quote.needs = {need};
        quote.error_code = QStringLiteral("COMBO_PICK_CHOICE_REQUIRED");
        quote.message = need.message;
      }
      fake.answer_for(of::combo_quote, quote, std::optional<QString>(), detail.combo_id,
                      QList<cb::ComboPickInput>{pick}, qint64{1});
    }
  }
  QQuickItem* shell() const { return item("role-shell"); }
  // T1's page as the floor tab pushes it once the floor plan has come: the sell page of T1, shown
  // and at rest; null when it did not come.
  QQuickItem* t1_page_from_the_floor() {
    if (!wait_for([&] { return shell()->property("model").value<QObject*>()->property("hasFloor").toBool(); })) return nullptr;
    QMetaObject::invokeMethod(shell(), "selectTab", Q_ARG(QVariant, QStringLiteral("floor")));
    if (!wait_for([&] { return item("screen-floor") != nullptr; })) return nullptr;
    QMetaObject::invokeMethod(item("screen-floor"), "openTable", Q_ARG(QString, QStringLiteral("T1")));
    QQuickItem* page = nullptr;
    const bool came = wait_for([&] {
      QQuickItem* stack = item("tab-stack-floor");
      page = stack ? find_item(stack, QStringLiteral("screen-sell")) : nullptr;
      return page != nullptr && page->property("tableId").toString() == QStringLiteral("T1") && page->isVisible()
             && !stack->property("busy").toBool();
    });
    return came ? page : nullptr;
  }
  // Runs the event loop until `done` holds (120 s at most, for a loaded machine); whether it does.
  static bool wait_for(const std::function<bool()>& done) {
    return ::velto::ui::core_bridge::testing::wait_until(done, 120000);
  }
  static void settle() {
    for (int i = 0; i < 30; ++i) QCoreApplication::processEvents();
  }
  // A person's tap on a control once it is laid out where it stands: a control still arriving
  // (shown before its layout ran, the cart's foot growing under it) is waited for first.
  void tap(QQuickItem* target) {
    ASSERT_TRUE(target);
    QPointF last(-1, -1);
    int still = 0;
    ASSERT_TRUE(wait_for([&] {
      if (QQuickTest::qIsPolishScheduled(window())) return false;
      const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
      still = at == last ? still + 1 : 0;
      last = at;
      return still >= 2 && target->width() > 0 && target->height() > 0 &&
             QRectF(0, 0, window()->width(), window()->height()).contains(at);
    })) << target->objectName().toStdString() << " does not come to rest";
    QTest::mouseClick(window(), Qt::LeftButton, {}, last.toPoint());
  }
  // Taps the shown item of that name once it has come to rest (a sheet slides in, a list settles).
  void tap_at_rest(const char* name) {
    QQuickItem* target = nullptr;
    QPointF last(-1, -1);
    int still = 0;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
          target = shown(name);
          if (!target) return false;
          const QPointF at = target->mapToScene(QPointF(target->width() / 2, target->height() / 2));
          still = at == last ? still + 1 : 0;
          last = at;
          return still >= 3;
        },
        120000))
        << name;
    tap(target);
  }
  // Opens a held order from the cart's held strip: its chip, or, where the strip is folded into
  // one button, its row in the button's list.
  void open_held(const char* id) {
    const QString chip = QStringLiteral("held-chip-") + QString::fromLatin1(id);
    ASSERT_TRUE(wait_for([&] { return shown(qPrintable(chip)) || shown("cart-parked-fold"); }));
    if (shown(qPrintable(chip))) return tap_at_rest(qPrintable(chip));
    tap_at_rest("cart-parked-fold");
    tap_at_rest(qPrintable(QStringLiteral("parked-row-") + QString::fromLatin1(id)));
  }
  QStringList toasts() const {
    QStringList out;
    for (const ToastData& t : fake.feedback()->toasts()) out.append(t.message);
    return out;
  }

  frame::ManualTimerSource timers;
  std::unique_ptr<ReadyScope> scope;
  QQmlEngine engine;
  std::unique_ptr<QQmlComponent> component;
  std::unique_ptr<QObject> host;
};

// A price changed on the server reaches the tile on the catalog tick (a pull or "Sync now" moves
// it), and the tile's sheet answer is asked again: an item that gained a required group opens its
// sheet instead of being added.
TEST_F(SellTab, TheCatalogTickReadsTheMenuAgain) {
  start();
  QQuickItem* price = item("tile-price-latte");
  ASSERT_TRUE(price);
  EXPECT_EQ(price->property("minor").toLongLong(), 4500);
  fake.answer(of::cart_change, view_of({line_of("k1", "latte", "Latte")}, totals_of(1, 4500, 4500)));
  tap(item("tile-latte"));
  ASSERT_TRUE(wait_for([&] { return fake.calls_of(of::cart_change) == 1; }));

  fake.answer(of::list_menu_items, QList<cb::MenuItemView>{item_of("latte", "Latte", 5200), item_of("tea", "Tea", 2000)});
  cb::ModifierGroupView milk;
  milk.id = QStringLiteral("g1");
  milk.name = QStringLiteral("Milk");
  milk.is_required = true;
  fake.answer(of::list_item_modifier_groups, QList<cb::ModifierGroupView>{milk});
  scope->container()->state()->ticks()->catalog()->bump();
  ASSERT_TRUE(wait_for([&] { return item("tile-price-latte") && item("tile-price-latte")->property("minor").toLongLong() == 5200; }))
      << "the tile still shows the old price";

  tap(item("tile-latte"));
  EXPECT_TRUE(wait_for([&] { return item("item-sheet") != nullptr; })) << "the item's new required group opens its sheet";
  EXPECT_EQ(fake.calls_of(of::cart_change), 1);
}

// A tap on a plain item's tile is one call of the cart's, and the cart shows all its answer: the
// line, the totals and the deal it now qualifies for. The header's stamp goes with the call.
TEST_F(SellTab, ATileTapIsOneCallOfTheCartsAndTheCartShowsItsAnswer) {
  start();
  cb::CartView added = view_of({line_of("k1", "latte", "Latte")}, totals_of(1, 4500, 4700));
  cb::DealSuggestion deal;
  deal.deal_id = QStringLiteral("d1");
  deal.name = QStringLiteral("Breakfast");
  deal.times = 1;
  deal.saving_minor = 500;
  added.deal_suggestions = {deal};
  added.meta.started_at = QStringLiteral("2026-12-29T09:30:00.000Z");
  fake.answer(of::cart_change, added);
  settle();
  const int from = static_cast<int>(fake.log().size());
  tap(item("tile-latte"));
  ASSERT_TRUE(wait_for([&] { return item("line-k1") != nullptr && showing(item("deal-d1")); }));
  settle();
  // The calls a change of the lines could make: the change, and the reads and writes that follow
  // one (the cart's note and kitchen note are the sell screen's own reads).
  const QSet<QString> change_calls{QStringLiteral("cart_add"),   QStringLiteral("cart_change"),
                                   QStringLiteral("cart_view"),  QStringLiteral("cart_lines"),
                                   QStringLiteral("cart_totals"), QStringLiteral("cart_meta"),
                                   QStringLiteral("cart_set_meta"), QStringLiteral("cart_deal_suggestions"),
                                   QStringLiteral("cart_applied_deals"), QStringLiteral("take_staff_drink_notices")};
  QStringList cart_calls;
  for (const auto& call : fake.log()) {
    if (call.index >= from && change_calls.contains(call.name)) cart_calls.append(call.name);
  }
  EXPECT_EQ(cart_calls, QStringList{QStringLiteral("cart_change")});
  const QVariantMap change = fake.last(of::cart_change).arg(QStringLiteral("change")).toMap();
  EXPECT_EQ(change.value(QStringLiteral("item_id")).toString(), QStringLiteral("latte"));
  EXPECT_FALSE(change.value(QStringLiteral("started_at")).toString().isEmpty());
  EXPECT_EQ(item("cart-total")->property("minor").toLongLong(), 4700);
}

// Every change of the cart the sell screen makes is one call of the cart's, through the shell as
// staff reach it: a plain tile, the item sheet's add, the combo sheet's save and a one-tap combo.
TEST_F(SellTab, EveryCartChangeTheSellScreenMakesIsOneCall) {
  using Kind = cb::CoreEnums::CartChangeKind;
  cb::MenuItemView mocha = item_of("mocha", "Mocha", 5000);
  cb::ItemSizeView medium;
  medium.id = QStringLiteral("s-m");
  medium.label = QStringLiteral("M");
  medium.is_active = true;
  cb::ItemSizeView large = medium;
  large.id = QStringLiteral("s-l");
  large.label = QStringLiteral("L");
  mocha.sizes = {medium, large};
  cb::MenuItemView breakfast = item_of("breakfast", "Breakfast", 12000);
  breakfast.kind = QStringLiteral("combo");
  cb::MenuItemView lunch = item_of("lunch", "Lunch", 15000);
  lunch.kind = QStringLiteral("combo");
  fake.answer(of::list_menu_items, QList<cb::MenuItemView>{item_of("latte", "Latte", 4500), mocha, breakfast, lunch,
                                                           item_of("foul", "Foul", 6000)});
  fake.answer(of::validate_item_selections, QList<cb::GroupViolationView>{});
  script_breakfast_sheet({choice_of("foul", "Foul")});
  start();
  // The calls a change of the lines could make: the change, and the reads and writes that could
  // follow one (the cart's note and kitchen note are the sell screen's own reads).
  const QSet<QString> change_calls{
      QStringLiteral("cart_add"),   QStringLiteral("cart_change"),   QStringLiteral("cart_view"),
      QStringLiteral("cart_lines"), QStringLiteral("cart_totals"),   QStringLiteral("cart_meta"),
      QStringLiteral("cart_set_meta"), QStringLiteral("cart_deal_suggestions"), QStringLiteral("cart_applied_deals"),
      QStringLiteral("take_staff_drink_notices")};
  struct Case {
    const char* name;
    const char* line;  // the line the answer shows
    Kind kind;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"a plain tile", "k-latte", Kind::AddItem, [&] { tap(item("tile-latte")); }},
      {"the item sheet's add", "k-mocha", Kind::AddConfigured,
       [&] {
         tap(item("tile-mocha"));
         ASSERT_TRUE(wait_for([&] { return shown("size-L") != nullptr; }));
         tap_at_rest("size-L");
         tap_at_rest("item-primary");
       }},
      {"the combo sheet's save", "k-breakfast", Kind::AddCombo,
       [&] {
         fake.answer(of::combo_one_tap_draft, std::optional<cb::ComboDraft>());
         tap(item("tile-breakfast"));
         ASSERT_TRUE(wait_for([&] { return shown("choice-main-foul") != nullptr; }));
         tap_at_rest("choice-main-foul");
         ASSERT_TRUE(wait_for([&] { return fake.calls_of(of::combo_quote) >= 2; }));
         settle();
         tap_at_rest("combo-save");
       }},
      {"a one-tap combo", "k-lunch", Kind::AddCombo,
       [&] {
         cb::ComboDraft one_tap;
         one_tap.combo_id = QStringLiteral("lunch");
         one_tap.qty = 1;
         fake.answer(of::combo_one_tap_draft, std::optional<cb::ComboDraft>(one_tap));
         tap(item("tile-lunch"));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    restart(1280, 800);  // each act on a sell screen of its own, no sheet left from the one before
    fake.answer(of::cart_change, view_of({line_of(c.line, "x", "X")}, totals_of(1, 1000, 1000)));
    settle();
    const int from = static_cast<int>(fake.log().size());
    c.act();
    const QByteArray line_name = QByteArray("line-") + c.line;
    ASSERT_TRUE(wait_for([&] { return item(line_name.constData()) != nullptr; }));
    settle();
    QStringList cart_calls;
    for (const auto& call : fake.log()) {
      if (call.index >= from && change_calls.contains(call.name)) cart_calls.append(call.name);
    }
    EXPECT_EQ(cart_calls, QStringList{QStringLiteral("cart_change")});
    const QVariantMap change = fake.last(of::cart_change).arg(QStringLiteral("change")).toMap();
    EXPECT_EQ(change.value(QStringLiteral("kind")).toInt(), static_cast<int>(c.kind));
  }
}

// A combo tapped while the core builds the menu of a new language or catalog (its quick calls then
// answer none) waits for that menu: no "unavailable" toast, no sheet of nothing, one sheet for two
// taps, opened once the core says the menu is built.
TEST_F(SellTab, AComboTappedWhileTheMenuIsBuiltOpensOneSheetOnceItIsThere) {
  cb::MenuItemView breakfast = item_of("breakfast", "Breakfast", 12000);
  breakfast.kind = QStringLiteral("combo");
  fake.answer(of::list_menu_items, QList<cb::MenuItemView>{item_of("latte", "Latte", 4500), breakfast});
  start();
  ASSERT_TRUE(wait_for([&] { return item("tile-breakfast") != nullptr; }));
  // As the core answers while the menu is being built.
  fake.answer(fn::menu_ready, false);
  fake.answer(of::combo_one_tap_draft, std::optional<cb::ComboDraft>());
  fake.answer(of::combo_detail, std::optional<cb::ComboDetail>());
  fake.answer(of::combo_new_draft, std::optional<cb::ComboDraft>());
  tap(item("tile-breakfast"));
  tap(item("tile-breakfast"));
  settle();
  EXPECT_EQ(item("choice-main-foul"), nullptr);
  EXPECT_EQ(fake.calls_of(of::combo_one_tap_draft), 0);
  EXPECT_EQ(fake.calls_of(of::combo_detail), 0);
  EXPECT_TRUE(toasts().isEmpty()) << toasts().join(u'|').toStdString();

  fake.answer(fn::menu_ready, true);
  script_breakfast_sheet({choice_of("foul", "Foul")});
  scope->container()->state()->ticks()->menu()->bump();
  ASSERT_TRUE(wait_for([&] { return shown("choice-main-foul") != nullptr; }));
  settle();
  EXPECT_EQ(fake.calls_of(of::combo_one_tap_draft), 1);
  EXPECT_EQ(fake.calls_of(of::combo_detail), 1) << "one sheet";
  EXPECT_TRUE(toasts().isEmpty()) << toasts().join(u'|').toStdString();
}

// A line whose item left the menu cannot be edited: the warning names the line, never "{item}".
TEST_F(SellTab, ALineThatCannotBeEditedIsNamedInItsWarning) {
  fake.answer(of::cart_view, view_of(QList<cb::CartLineView>{line_of("k1", "gone", "Rose Latte")}, totals_of(1, 4500, 4500)));
  start();
  fake.answer(of::tr, QStringLiteral("Couldn't update {item}. Try again."));
  ASSERT_TRUE(wait_for([&] { return item("line-edit-gone") != nullptr; }));
  const qreal rest = item("line-k1")->height();
  tap(item("line-edit-gone"));
  // Selected, the row has grown by its tools' row.
  ASSERT_TRUE(wait_for([&] { return showing(item("line-edit-tool-k1")) && item("line-k1")->height() >= rest + 40; }));
  tap(item("line-edit-tool-k1"));
  ASSERT_TRUE(wait_for([&] { return !toasts().isEmpty(); }));
  EXPECT_EQ(toasts().last(), QStringLiteral("Couldn't update Rose Latte. Try again."));
}

// A table's page, pushed from the floor, says whose order it is: the table's label and guests, the
// round being taken, and the way back. The walk-in tab on a tablet has no header.
TEST_F(SellTab, ATablesPageHasItsHeader) {
  fake.answer(of::floor_layout, t1_seated());
  start();
  EXPECT_EQ(sell()->property("title").toString(), QString());
  EXPECT_FALSE(showing(find_item(sell(), QStringLiteral("velto.page.header"))));
  QQuickItem* page = t1_page_from_the_floor();
  ASSERT_NE(page, nullptr) << "T1's page from the floor";
  ASSERT_TRUE(wait_for([&] { return page->property("title").toString() == QStringLiteral("T1 · 2 tables.guest_count"); }))
      << page->property("title").toString().toStdString();
  EXPECT_EQ(page->property("subtitle").toString(), QStringLiteral("tables.round 1"));
  EXPECT_TRUE(showing(find_item(page, QStringLiteral("header-back"))));
  ASSERT_TRUE(wait_for([&] { return !item("tab-stack-floor")->property("busy").toBool(); })) << "the page still comes in";
  tap(find_item(page, QStringLiteral("header-back")));
  EXPECT_TRUE(wait_for([&] { return item("tab-stack-floor")->property("depth").toInt() == 1; }));
}

// The phone's sell bar shows only once the cart holds an item; without an own till it says why
// with the open-till notice, whose tap opens the open-till page (the charge itself stays off).
TEST_F(SellTab, ThePhonesBarShowsWithItemsAndOpensTheTillWhenOneIsMissing) {
  start(390, 844);
  QQuickItem* bar = item("sell-bar");
  ASSERT_TRUE(bar);
  EXPECT_FALSE(showing(bar)) << "an empty cart has no bar";
  fake.answer(of::cart_change, view_of({line_of("k1", "latte", "Latte")}, totals_of(1, 4500, 4700)));
  fake.answer(of::cart_view, view_of(QList<cb::CartLineView>{line_of("k1", "latte", "Latte")}, totals_of(1, 4500, 4700)));
  tap(item("tile-latte"));
  ASSERT_TRUE(wait_for([&] { return showing(bar); }));
  EXPECT_EQ(item("sell-bar-total")->property("minor").toLongLong(), 4700);
  EXPECT_FALSE(item("sell-bar-cta")->isEnabled());
  QQuickItem* notice = find_item(bar, QStringLiteral("sell-no-till"));
  ASSERT_TRUE(showing(notice));
  EXPECT_EQ(notice->property("text").toString(), QStringLiteral("sell.no_shift"));
  tap(notice);
  EXPECT_TRUE(wait_for([&] { return showing(item("open-till-page")); }))
      << "the open-till page";
}

// The tablet's cart: the open-till notice in the footer opens the open-till page, whose float is
// in the session's own currency.
TEST_F(SellTab, TheCartsNoTillNoticeOpensTheOpenTillPage) {
  cb::SessionSnapshot session = testing::session_of(QStringLiteral("u1"));
  session.currency_code = QStringLiteral("SAR");
  fake.answer(fn::current_session, std::optional<cb::SessionSnapshot>(session));
  fake.answer(of::cart_view, view_of(QList<cb::CartLineView>{line_of("k1", "latte", "Latte")}, totals_of(1, 4500, 4500)));
  start();
  ASSERT_TRUE(wait_for([&] { return showing(item("sell-no-till")); }));
  EXPECT_FALSE(item("cart-cta")->isEnabled());
  EXPECT_FALSE(showing(item("cart-reason"))) << "the notice says it, once";
  const auto reconciles = fake.calls_of(fn::refresh_till);
  tap(item("sell-no-till"));
  EXPECT_TRUE(wait_for([&] { return showing(item("open-till-page")); }));
  EXPECT_EQ(fake.calls_of(fn::refresh_till), reconciles + 1) << "the till reconciled before the page";
  QQuickItem* amount = find_item(item("open-till-page"), QStringLiteral("open-till-amount"));
  ASSERT_TRUE(amount);
  EXPECT_TRUE(wait_for([&] { return amount->property("currency").toString() == QStringLiteral("SAR"); }))
      << amount->property("currency").toString().toStdString();
}

// The notice's tap when the server knows the person's till is open on this device after all: the
// reconcile brings it in, no page opens and the toast says the till was already open.
TEST_F(SellTab, TheNoTillNoticeOfATillOpenAfterAllShowsTheToastAndNoPage) {
  fake.answer(of::cart_view, view_of(QList<cb::CartLineView>{line_of("k1", "latte", "Latte")}, totals_of(1, 4500, 4500)));
  start();
  ASSERT_TRUE(wait_for([&] { return showing(item("sell-no-till")); }));
  // The reconcile answers with the till; the shell reads it as its own then.
  fake.answer(fn::own_open_till, std::optional<cb::TillView>(testing::till_of(QStringLiteral("t1"))));
  fake.late(fn::refresh_till);
  tap(item("sell-no-till"));
  tap(item("sell-no-till"));
  ASSERT_TRUE(wait_for([&] { return !fake.pending().isEmpty(); }));
  EXPECT_EQ(fake.pending().size(), 1) << "one reconcile for two taps";
  fake.late(fn::refresh_till, false);
  for (int call : fake.pending()) fake.release(call);
  EXPECT_TRUE(wait_for([&] { return toasts().contains(QStringLiteral("till.already_open")); })) << toasts().join(u'|').toStdString();
  settle();
  EXPECT_FALSE(showing(item("open-till-page")));
}

// Two quick taps on an item that needs its sheet: the guard holds over the sheet's reads, so one
// sheet opens, read once.
TEST_F(SellTab, ADoubleTapOpensOneSheet) {
  cb::ModifierGroupView milk;
  milk.id = QStringLiteral("g1");
  milk.name = QStringLiteral("Milk");
  milk.is_required = true;
  fake.answer(of::list_item_modifier_groups, QList<cb::ModifierGroupView>{milk});
  start();
  fake.late(of::list_item_addons);
  tap(item("tile-latte"));
  ASSERT_TRUE(wait_for([&] { return fake.calls_of(of::list_item_addons) == 1; }));
  tap(item("tile-latte"));
  settle();
  EXPECT_EQ(fake.calls_of(of::list_item_addons), 1) << "a second opener started";
  fake.late(of::list_item_addons, false);
  for (int call : fake.pending()) fake.release(call);
  ASSERT_TRUE(wait_for([&] { return item("item-sheet") != nullptr; }));
  settle();
  EXPECT_EQ(count_items(root(), QStringLiteral("item-sheet")), 1);
}

// An item sheet taller than the phone: scrolled to the last of 30 milks, a person chooses it
// with the first tap (the chip inked, the core's new price in the foot), and the total's breakdown
// opens on the first tap of the total.
TEST_F(SellTab, TheItemSheetsPartsPastTheFoldWorkOnTheirFirstTap) {
  cb::ModifierGroupView milk;
  milk.id = QStringLiteral("milk");
  milk.name = QStringLiteral("Milk");
  milk.is_required = true;
  milk.min_selections = 1;
  milk.max_selections = 1;
  for (int i = 0; i < 30; ++i) milk.options.append({QStringLiteral("m%1").arg(i), QStringLiteral("Milk %1").arg(i), 0});
  fake.answer(of::list_item_modifier_groups, QList<cb::ModifierGroupView>{milk});
  fake.answer(of::validate_item_selections, QList<cb::GroupViolationView>{});
  cb::LinePreviewView plain;
  plain.qty = 1;
  plain.base_price_minor = plain.unit_price_minor = plain.line_total_minor = 4500;
  fake.answer(of::preview_configured_line, plain);
  start(390, 844);
  tap(item("tile-latte"));
  ASSERT_TRUE(wait_for([&] { return shown("item-body") != nullptr && shown("option-milk-m0") != nullptr; }));
  settle();
  cb::LinePreviewView oat = plain;
  oat.unit_price_minor = oat.line_total_minor = 5250;
  fake.answer(of::preview_configured_line, oat);
  // The body scrolled to its end.
  ASSERT_TRUE(QQuickTest::qWaitForPolish(window()));
  QQuickItem* body = item("item-body");
  body->setProperty("contentY", std::max(0.0, body->property("contentHeight").toDouble() - body->height()));
  tap_at_rest("option-milk-m29");
  EXPECT_TRUE(wait_for([&] { return item("option-milk-m29")->property("selected").toBool(); })) << "the chip is not chosen";
  EXPECT_TRUE(wait_for([&] { return item("item-total-money")->property("minor").toLongLong() == 5250; }))
      << "the foot does not show the new price";
  EXPECT_EQ(shown("item-price-breakdown"), nullptr);
  tap_at_rest("item-total");
  EXPECT_TRUE(wait_for([&] { return shown("item-price-breakdown") != nullptr; })) << "the breakdown did not open";
}

// Pickup or dine in on the cart sets the scope's one flag of the walk-in cart: the one the charge
// reads for its header and receipt, and the chits for their service line.
TEST_F(SellTab, DineInOnTheCartIsTheFlagTheChargeReads) {
  fake.answer(of::cart_view, view_of(QList<cb::CartLineView>{line_of("k1", "latte", "Latte")}, totals_of(1, 4500, 4500)));
  start();
  frame::DineInNotifier* flag = scope->container()->dine_in()->of(std::nullopt);
  ASSERT_FALSE(flag->value());
  QQuickItem* footer = item("cart-footer");
  ASSERT_TRUE(wait_for([&] { return showing(find_item(footer, QStringLiteral("cart-mode-dine-in"))); }));
  tap(find_item(footer, QStringLiteral("cart-mode-dine-in")));
  EXPECT_TRUE(wait_for([&] { return flag->value(); }));
  EXPECT_EQ(scope->container()->order()->dine_in(), scope->container()->dine_in());
  tap(find_item(footer, QStringLiteral("cart-mode-pickup")));
  EXPECT_TRUE(wait_for([&] { return !flag->value(); }));
}

cb::DraftView draft_of(const char* id, const char* name) {
  cb::DraftView d;
  d.id = QString::fromLatin1(id);
  d.name = QString::fromLatin1(name);
  d.item_count = 1;
  d.total_minor = 4500;
  d.created_at = QStringLiteral("2026-12-29T09:30:00Z");
  return d;
}

// A tile's sheet over the screen keeps the tap's guard until it closes: a further tap meanwhile
// opens nothing; closed, the next tap is taken.
TEST_F(SellTab, TheGuardHoldsWhileTheTapsSheetIsOpen) {
  cb::ModifierGroupView milk;
  milk.id = QStringLiteral("g1");
  milk.name = QStringLiteral("Milk");
  milk.is_required = true;
  fake.answer(of::list_item_modifier_groups, QList<cb::ModifierGroupView>{milk});
  start();
  QObject* sell_controller = sell()->property("sell").value<QObject*>();
  ASSERT_TRUE(sell_controller);
  tap(item("tile-latte"));
  ASSERT_TRUE(wait_for([&] { return item("item-sheet") != nullptr; }));
  settle();
  EXPECT_TRUE(sell_controller->property("busy").toBool()) << "the guard let go while the sheet stands";
  QMetaObject::invokeMethod(sell_controller, "tapItem", Q_ARG(QString, QStringLiteral("latte")));
  settle();
  EXPECT_EQ(fake.calls_of(of::list_item_addons), 1) << "a second opener started";
  EXPECT_EQ(count_items(root(), QStringLiteral("item-sheet")), 1);
  QTest::keyClick(window(), Qt::Key_Escape);
  ASSERT_TRUE(wait_for([&] { return !sell_controller->property("busy").toBool(); })) << "closed, the guard still holds";
  ASSERT_TRUE(wait_for([&] { return item("item-sheet") == nullptr; }));
  tap(item("tile-latte"));
  EXPECT_TRUE(wait_for([&] { return item("item-sheet") != nullptr; })) << "the next tap after the sheet";
}

// The phone's cart sheet: the teller's cart is "Order", its count from the first item, and its
// close control; a table's cart says the table and the round being taken.
TEST_F(SellTab, ThePhonesCartSheetHasItsTitleCountAndClose) {
  fake.answer(of::cart_view, view_of(QList<cb::CartLineView>{line_of("k1", "latte", "Latte")}, totals_of(1, 4500, 4500)));
  start(390, 844);
  ASSERT_TRUE(wait_for([&] { return showing(item("sell-bar")); }));
  tap(item("sell-bar-count"));
  QQuickItem* sheet = nullptr;
  ASSERT_TRUE(wait_for([&] { return (sheet = item("phone-cart")) != nullptr && showing(find_item(sheet, QStringLiteral("cart-close"))); }));
  EXPECT_EQ(find_item(sheet, QStringLiteral("cart-title"))->property("text").toString(), QStringLiteral("sell.order_title"));
  QQuickItem* count = find_item(sheet, QStringLiteral("cart-count"));
  ASSERT_TRUE(count);
  EXPECT_TRUE(showing(count));
  EXPECT_EQ(count->property("text").toString(), QStringLiteral("1"));
  // The close control follows the more tile, on the end side, once the sheet's head is laid out.
  QQuickItem* more = find_item(sheet, QStringLiteral("cart-more"));
  QQuickItem* close = find_item(sheet, QStringLiteral("cart-close"));
  ASSERT_TRUE(more && close);
  EXPECT_TRUE(wait_for([&] { return close->mapToScene(QPointF()).x() > more->mapToScene(QPointF()).x(); }))
      << close->mapToScene(QPointF()).x() << " against " << more->mapToScene(QPointF()).x();
  // Tapped once the sheet has risen (its card no longer slides).
  ASSERT_TRUE(wait_for([&] {
    QQuickItem* page = item("velto-sheet");
    return page != nullptr && page->property("cardOffset").toReal() == 0;
  }));
  tap(close);
  EXPECT_TRUE(wait_for([&] { return item("phone-cart") == nullptr; })) << "the sheet closed";

  // A table seated, no bill yet: its label and the first round.
  fake.answer(of::floor_layout, t1_seated());
  scope->container()->state()->ticks()->floor()->bump();
  QQuickItem* page = t1_page_from_the_floor();
  ASSERT_NE(page, nullptr) << "T1's page from the floor";
  QQuickItem* table_bar = find_item(page, QStringLiteral("sell-bar-count"));
  ASSERT_TRUE(wait_for([&] { return showing(table_bar); }));
  tap(table_bar);
  ASSERT_TRUE(wait_for([&] { return (sheet = item("phone-cart")) != nullptr; }));
  EXPECT_TRUE(wait_for([&] {
    return find_item(sheet, QStringLiteral("cart-title"))->property("text").toString() == QStringLiteral("T1 · tables.round 1");
  })) << find_item(sheet, QStringLiteral("cart-title"))->property("text").toString().toStdString();
}

// The count pill shows from the first item: an empty cart has none.
TEST_F(SellTab, TheCartsCountShowsFromTheFirstItem) {
  start();
  QQuickItem* count = item("cart-count");
  ASSERT_TRUE(count);
  EXPECT_FALSE(showing(count)) << "an empty cart shows a count";
  fake.answer(of::cart_change, view_of({line_of("k1", "latte", "Latte")}, totals_of(1, 4500, 4500)));
  tap(item("tile-latte"));
  ASSERT_TRUE(wait_for([&] { return showing(count); }));
  EXPECT_EQ(count->property("text").toString(), QStringLiteral("1"));
}

// On a phone, the teller's header holds a bag with the held orders' count; it opens the cart sheet
// where they are listed. Without a held order there is no button.
TEST_F(SellTab, ThePhonesHeldOrdersButtonOpensTheCart) {
  fake.answer(of::list_drafts, QList<cb::DraftView>{draft_of("d1", "Nour"), draft_of("d2", "Omar")});
  start(390, 844);
  QQuickItem* held = nullptr;
  ASSERT_TRUE(wait_for([&] { return showing(held = item("sell-held")); })) << "no held-orders button";
  EXPECT_EQ(held->property("label").toString(), QStringLiteral("2"));
  EXPECT_EQ(held->property("hint").toString(), QStringLiteral("sell.parked"));
  tap(held);
  EXPECT_TRUE(wait_for([&] { return item("phone-cart") != nullptr; })) << "the cart sheet";
}

TEST_F(SellTab, NoHeldOrderNoHeldOrdersButton) {
  start(390, 844);
  settle();
  EXPECT_FALSE(showing(item("sell-held")));
}

// The catalog's texts in the kit's language for one test (the scripted core has none); the key
// itself again, and English, when the test ends.
[[nodiscard]] auto catalog_texts() {
  EXPECT_TRUE(screen_references::use_catalog_texts());
  return qScopeGuard([] {
    Texts::instance()->set_provider({});
    VeltoLocale::instance()->set(QStringLiteral("en"));
  });
}

// The phone's bar: its chevron, how many items with their noun in the count's plural form and the
// screen's language, what they come to, and a charge's wallet on its button.
TEST_F(SellTab, ThePhonesBarCountsItsItemsWithTheirNoun) {
  const auto texts_back = catalog_texts();
  fake.answer(of::cart_view, view_of(QList<cb::CartLineView>{line_of("k1", "latte", "Latte")}, totals_of(1, 4500, 4700)));
  start(390, 844);
  QQuickItem* count = item("sell-bar-count");
  ASSERT_TRUE(wait_for([&] { return showing(count); }));
  EXPECT_EQ(count->property("text").toString(), QStringLiteral("\u20661\u2069 item"));
  QQuickItem* chevron = item("sell-bar-chevron");
  ASSERT_TRUE(showing(chevron)) << "the bar has no chevron";
  EXPECT_EQ(chevron->property("name").toString(), QStringLiteral("chevron.up"));
  EXPECT_EQ(item("sell-bar-total")->property("minor").toLongLong(), 4700);
  EXPECT_EQ(item("sell-bar-cta")->property("glyph").toString(), QStringLiteral("wallet"));
  fake.answer(of::cart_change, view_of({line_of("k1", "latte", "Latte"), line_of("k2", "tea", "Tea")}, totals_of(2, 6500, 6800)));
  tap(item("tile-tea"));
  ASSERT_TRUE(wait_for([&] { return count->property("text").toString() == QStringLiteral("\u20662\u2069 items"); }))
      << count->property("text").toString().toStdString();
  EXPECT_EQ(item("sell-bar-total")->property("minor").toLongLong(), 6800);
  VeltoLocale::instance()->set(QStringLiteral("ar"));
  EXPECT_TRUE(wait_for([&] { return count->property("text").toString() == QString::fromUtf8("صنفان"); }))
      << count->property("text").toString().toStdString();
}

// The charge's foot: the money bar says what the charge takes, and the whole cart's kitchen button
// how many lines go to the kitchen.
TEST_F(SellTab, TheChargeBarSaysItsAmountAndTheKitchenButtonItsLines) {
  const auto texts_back = catalog_texts();
  fake.answer(of::cart_view, view_of(QList<cb::CartLineView>{line_of("k1", "latte", "Latte"), line_of("k2", "tea", "Tea")}, totals_of(3, 11000, 12540)));
  start();
  QQuickItem* cta = nullptr;
  ASSERT_TRUE(wait_for([&] { return showing(cta = item("cart-cta")); }));
  ASSERT_TRUE(wait_for([&] { return showing(item("money-bar-amount")); })) << "the charge shows no amount";
  EXPECT_EQ(item("money-bar-amount")->property("minor").toLongLong(), 12540);
  EXPECT_EQ(item("money-bar-label")->property("text").toString(), QStringLiteral("Charge"));
  QQuickItem* lines = item("cart-kitchen-chit-count");
  ASSERT_TRUE(showing(lines));
  EXPECT_EQ(lines->property("text").toString(), QStringLiteral("\u20662\u2069"));
  // The shell's cart column at this width shows its tools as glyphs: the park tile too, so the
  // bar keeps its label and its amount apart.
  EXPECT_EQ(item("cart-panel")->property("density").toString(), QStringLiteral("icons"));
  EXPECT_EQ(item("cart-park")->property("label").toString(), QString());
  EXPECT_EQ(item("cart-park")->property("hint").toString(), QStringLiteral("Hold"));
  const QRectF label = item("money-bar-label")->mapRectToScene(QRectF(0, 0, item("money-bar-label")->property("implicitWidth").toReal(), 1));
  const QRectF amount = item("money-bar-amount")->mapRectToScene(item("money-bar-amount")->boundingRect());
  EXPECT_LE(VeltoLocale::instance()->rtl() ? amount.right() : label.right(), VeltoLocale::instance()->rtl() ? label.left() : amount.left())
      << "the charge's label runs into its amount";
}

// Firing a table's round: the button says how many items go with their noun, carries the flame,
// and shows busy while the core takes the round.
TEST_F(SellTab, TheFireButtonCountsItsItemsAndIsBusyWhileTheRoundGoes) {
  const auto texts_back = catalog_texts();
  cb::FloorTableStateView t1;
  t1.id = QStringLiteral("T1");
  t1.label = QStringLiteral("T1");
  t1.status = QStringLiteral("occupied");
  cb::FloorLayoutView plan;
  plan.tables = {t1};
  fake.answer(of::floor_layout, plan);
  fake.answer(of::cart_view, view_of(QList<cb::CartLineView>{line_of("k1", "latte", "Latte")}, totals_of(3, 13500, 13500)));
  start();
  QQuickItem* page = t1_page_from_the_floor();
  ASSERT_NE(page, nullptr) << "T1's page from the floor";
  QQuickItem* fire = nullptr;
  ASSERT_TRUE(wait_for([&] { return showing(fire = find_item(page, QStringLiteral("cart-cta"))); }));
  EXPECT_TRUE(wait_for([&] { return fire->property("label").toString() == QStringLiteral("Send to kitchen \u00b7 \u20663\u2069 items"); }))
      << fire->property("label").toString().toStdString();
  EXPECT_EQ(fire->property("glyph").toString(), QStringLiteral("flame"));
  EXPECT_FALSE(fire->property("busy").toBool());
  fake.late(of::fire_ticket);
  tap(fire);
  EXPECT_TRUE(wait_for([&] { return fire->property("busy").toBool(); })) << "no busy look while the round goes";
  fake.late(of::fire_ticket, false);
  for (int call : fake.pending()) fake.release(call);
}

// An empty cart shows the cart's glyph over its words.
TEST_F(SellTab, AnEmptyCartShowsTheCartsGlyph) {
  start();
  QQuickItem* glyph = item("cart-empty-glyph");
  ASSERT_TRUE(wait_for([&] { return showing(glyph); }));
  EXPECT_EQ(glyph->property("glyph").toString(), QStringLiteral("cart"));
  EXPECT_EQ(item("cart-empty-text")->property("text").toString(), QStringLiteral("order.cart_empty"));
}

// Fast-sell's category boxes and the opened category's bar count its items with their noun.
TEST_F(SellTab, TheCategoryCountsItsItemsWithTheirNoun) {
  const auto texts_back = catalog_texts();
  start();
  scope->container()->choices()->sell_layout()->set(frame::SellLayout::fast);
  QQuickItem* box = nullptr;
  ASSERT_TRUE(wait_for([&] { return showing(box = item("category-box-count-c1")); }));
  EXPECT_EQ(box->property("text").toString(), QStringLiteral("\u20662\u2069 items"));
  VeltoLocale::instance()->set(QStringLiteral("ar"));
  EXPECT_TRUE(wait_for([&] {
    box = item("category-box-count-c1");
    return box != nullptr && box->property("text").toString() == QString::fromUtf8("صنفان");
  })) << (box ? box->property("text").toString().toStdString() : "no box");
}

// A short window: the cart's head, lines and foot scroll together, so the main action is reached
// by scrolling, not cut off; a tall one keeps its head and foot in place.
TEST_F(SellTab, AShortCartScrollsWhole) {
  QList<cb::CartLineView> lines;
  for (const char* key : {"k1", "k2", "k3", "k4", "k5", "k6"}) lines.append(line_of(key, "latte", "Latte"));
  fake.answer(of::cart_view, view_of(lines, totals_of(6, 27000, 27000)));
  start(1280, 480);
  QQuickItem* panel = item("cart-panel");
  auto* scroll = qobject_cast<QQuickItem*>(item("cart-scroll"));
  ASSERT_TRUE(panel && scroll);
  ASSERT_TRUE(wait_for([&] { return scroll->property("interactive").toBool(); })) << "a short cart does not scroll";
  // Its head, six lines and foot, once laid out, stand taller than the panel.
  ASSERT_TRUE(wait_for([&] { return scroll->property("contentHeight").toReal() > scroll->height(); }))
      << scroll->property("contentHeight").toReal() << " against " << scroll->height();
  const qreal content = scroll->property("contentHeight").toReal();
  scroll->setProperty("contentY", content - scroll->height());
  ASSERT_TRUE(wait_for([&] { return !QQuickTest::qIsPolishScheduled(window()); }));
  QQuickItem* cta = item("cart-cta");
  const QPointF top = cta->mapToItem(panel, QPointF(0, 0));
  EXPECT_GE(top.y(), 0);
  EXPECT_LE(top.y() + cta->height(), panel->height() + 0.5) << "the main action is cut off";

  window()->resize(1280, 800);
  ASSERT_TRUE(wait_for([&] { return !scroll->property("interactive").toBool(); }));
  EXPECT_EQ(scroll->property("contentY").toReal(), 0);
}

// The charge's foot: a discount with its short word and what it takes off, when the cart was
// started, and the park tile with its caption.
TEST_F(SellTab, TheFootSaysTheDiscountTheStartAndParks) {
  cb::CartTotals totals = totals_of(1, 4500, 4000);
  totals.discount_minor = 500;
  cb::CartView begun = view_of({line_of("k1", "latte", "Latte")}, totals);
  begun.meta.started_at = QStringLiteral("2026-12-29T09:30:00Z");
  fake.answer(of::cart_view, begun);
  fake.answer(of::cart_meta, begun.meta);
  fake.answer(of::format_time, QStringLiteral("09:30"));
  cb::CartDiscountView percent;
  percent.kind = QStringLiteral("manual_percent");
  percent.percent_bps = 1250;
  fake.answer(of::cart_discount, percent);
  start(1600, 900);  // a cart column wide enough for the tiles' captions
  QQuickItem* label = item("cart-discount-label");
  ASSERT_TRUE(label);
  ASSERT_TRUE(wait_for([&] { return showing(label) && label->property("text").toString() == QStringLiteral("sell.discount · 12.5%"); }))
      << label->property("text").toString().toStdString();
  EXPECT_EQ(item("cart-discount")->property("minor").toLongLong(), -500);
  QQuickItem* started = item("cart-started-at");
  ASSERT_TRUE(wait_for([&] { return showing(started); }));
  EXPECT_EQ(started->property("text").toString(), QStringLiteral("sell.cart_started_at 09:30"));
  QQuickItem* park = item("cart-park");
  ASSERT_TRUE(showing(park));
  EXPECT_EQ(park->property("label").toString(), QStringLiteral("sell.park"));
  EXPECT_EQ(park->property("hint").toString(), QStringLiteral("drafts.hold"));
}

// A preset discount reads its label; a manual amount reads "Discount" alone.
TEST_F(SellTab, TheDiscountsShortWordByKind) {
  cb::CartTotals totals = totals_of(1, 4500, 4000);
  totals.discount_minor = 500;
  fake.answer(of::cart_view, view_of(QList<cb::CartLineView>{line_of("k1", "latte", "Latte")}, totals));
  cb::CartDiscountView preset;
  preset.kind = QStringLiteral("preset");
  preset.preset_id = QStringLiteral("p2");
  fake.answer(of::cart_discount, preset);
  cb::DiscountView staff;
  staff.id = QStringLiteral("p2");
  staff.name = QStringLiteral("Staff");
  staff.dtype = QStringLiteral("amount");
  staff.value = 5;
  staff.is_active = true;
  fake.answer(of::list_discounts, QList<cb::DiscountView>{staff});
  start();
  QQuickItem* label = item("cart-discount-label");
  ASSERT_TRUE(label);
  ASSERT_TRUE(wait_for([&] { return label->property("text").toString() == QStringLiteral("sell.discount · Staff"); }))
      << label->property("text").toString().toStdString();

  cb::CartDiscountView amount;
  amount.kind = QStringLiteral("manual_amount");
  amount.manual_amount_minor = 600;
  fake.answer(of::cart_discount, amount);
  totals.discount_minor = 600;
  fake.answer(of::cart_view, view_of({line_of("k1", "latte", "Latte")}, totals));
  scope->container()->order()->cart_of(std::nullopt)->load();
  ASSERT_TRUE(wait_for([&] { return item("cart-discount")->property("minor").toLongLong() == -600; }));
  EXPECT_TRUE(wait_for([&] { return label->property("text").toString() == QStringLiteral("sell.discount"); }))
      << label->property("text").toString().toStdString();
}

// An added item flies to the cart's icon: the cart panel's on a tablet, the sell bar's on a
// phone (the cart sheet's panel's while it is open); it dips once as the flight lands.
TEST_F(SellTab, AnAddedItemFliesToTheCartsIcon) {
  for (const auto& [width, height, icon] : {std::tuple{1280, 800, "cartPanelAnchor"}, std::tuple{390, 844, "cartBarAnchor"}}) {
    SCOPED_TRACE(icon);
    host.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    scope.reset();
    fake.answer(of::cart_view, view_of(QList<cb::CartLineView>{line_of("k1", "latte", "Latte")}, totals_of(1, 4500, 4500)));
    start(width, height);
    QObject* anchors = sell()->property("cartAnchors").value<QObject*>();
    ASSERT_TRUE(anchors);
    QQuickItem* target = nullptr;
    ASSERT_TRUE(wait_for([&] { return (target = find_item(sell(), QString::fromLatin1(icon), testing::Shown::subtree)) != nullptr; }));
    QVariant centre;
    QMetaObject::invokeMethod(anchors, "center", Q_RETURN_ARG(QVariant, centre));
    EXPECT_EQ(centre.toPointF(), target->mapToGlobal(QPointF(target->width() / 2, target->height() / 2)));
    fake.answer(of::cart_change, view_of({line_of("k1", "latte", "Latte")}, totals_of(1, 4500, 4500)));
    tap(item("tile-latte"));
    EXPECT_TRUE(wait_for([&] { return anchors->property("bumps").toInt() == 1; })) << "no flight landed";
    settle();
    EXPECT_EQ(count_items(root(), QStringLiteral("cartFlightDot")), 0);
  }
  // The phone's cart sheet open over the bar: its panel's icon comes before the bar's.
  tap(item("sell-bar-count"));
  QQuickItem* sheet = nullptr;
  ASSERT_TRUE(wait_for([&] {
    QQuickItem* page = item("velto-sheet");
    return (sheet = item("phone-cart")) != nullptr && page != nullptr && page->property("cardOffset").toReal() == 0;
  }));
  QQuickItem* in_sheet = find_item(sheet, QStringLiteral("cartPanelAnchor"));
  ASSERT_TRUE(in_sheet);
  QVariant centre;
  QMetaObject::invokeMethod(sell()->property("cartAnchors").value<QObject*>(), "center", Q_RETURN_ARG(QVariant, centre));
  EXPECT_EQ(centre.toPointF(), in_sheet->mapToGlobal(QPointF(in_sheet->width() / 2, in_sheet->height() / 2)));
}

// A held order's table is chosen on the floor's own plan: its sheet's table button opens the
// floor's table picker (the table it sits on marked, "No table" offered), and what is picked there
// moves the order, or takes it off its table.
TEST_F(SellTab, AHeldOrdersTableIsChosenOnTheFloorsPlan) {
  cb::FloorLayoutView plan = t1_seated();
  cb::FloorTableStateView t2;
  t2.id = QStringLiteral("T2");
  t2.label = QStringLiteral("T2");
  t2.status = QStringLiteral("free");
  t2.seats = 2;
  t2.shape = QStringLiteral("square");
  t2.pos_x = 200;
  t2.pos_y = 40;
  t2.width = 80;
  t2.height = 80;
  plan.tables[0].pos_x = 40;
  plan.tables[0].pos_y = 40;
  plan.tables[0].width = 80;
  plan.tables[0].height = 80;
  plan.tables.append(t2);
  fake.answer(of::floor_layout, plan);
  cb::DraftView held = draft_of("d1", "Nour");
  held.table_id = QStringLiteral("T1");
  held.table_label = QStringLiteral("T1");
  fake.answer(of::list_drafts, QList<cb::DraftView>{held});
  start();
  ASSERT_TRUE(wait_for([&] { return shell()->property("model").value<QObject*>()->property("hasFloor").toBool(); }));
  // The held orders folded beside the cart's title: their list, then the order's own sheet.
  ASSERT_TRUE(wait_for([&] { return shown("held-rename-d1") || shown("cart-parked-fold"); }));
  if (shown("held-rename-d1")) {
    tap_at_rest("held-rename-d1");
  } else {
    tap_at_rest("cart-parked-fold");
    tap_at_rest("parked-rename-d1");
  }
  tap_at_rest("held-rename-table");
  QQuickItem* picker = nullptr;
  ASSERT_TRUE(wait_for([&] { return (picker = shown("table-picker")) != nullptr; })) << "no floor plan to pick on";
  EXPECT_EQ(picker->property("currentTableId").toString(), QStringLiteral("T1"));
  EXPECT_TRUE(shown("table-picker-no-table")) << "no way to take the order off its table";
  EXPECT_FALSE(shown("table-choice")) << "the chips' list opened";
  tap_at_rest("table-T2");
  ASSERT_TRUE(wait_for([&] { return fake.calls_of(cb::fn::assign_draft_table) == 1; }));
  const auto sent = fake.last(cb::fn::assign_draft_table);
  EXPECT_EQ(sent.arg(QStringLiteral("held_id")).toString(), QStringLiteral("d1"));
  EXPECT_EQ(sent.arg(QStringLiteral("table_id")).toString(), QStringLiteral("T2"));
  EXPECT_TRUE(wait_for([&] { return !shown("table-picker") && !shown("held-rename"); }));
}

// A held order parked on a table opens as that table's page on the sell tab, its cart holding the
// order now; on a phone the cart sheet it was tapped in closes first.
TEST_F(SellTab, AHeldOrderOnATableOpensThatTablesPage) {
  cb::DraftView held = draft_of("d1", "Nour");
  held.table_id = QStringLiteral("T1");
  held.table_label = QStringLiteral("T1");
  fake.answer(of::list_drafts, QList<cb::DraftView>{held});
  cb::ActDecisionView allow;
  allow.decision = QStringLiteral("allow");
  fake.answer(of::decide_draft_act, allow);
  cb::DraftSwitchView switched;
  switched.table_id = QStringLiteral("T1");
  switched.table_label = QStringLiteral("T1");
  fake.answer(of::switch_to_draft, switched);
  QmlWarnings warnings;
  for (const auto& [width, height] : {std::pair{1280, 800}, std::pair{390, 844}}) {
    SCOPED_TRACE(width);
    restart(width, height);
    const bool phone = width < 600;
    if (phone) {
      tap_at_rest("sell-held");
      ASSERT_TRUE(wait_for([&] { return item("phone-cart") != nullptr; }));
    }
    open_held("d1");
    QQuickItem* page = nullptr;
    ASSERT_TRUE(wait_for([&] { return (page = pushed_on("tab-stack-sell")) != nullptr; })) << "no page was pushed";
    EXPECT_EQ(page->objectName(), QStringLiteral("screen-sell"));
    EXPECT_EQ(page->property("tableId").toString(), QStringLiteral("T1"));
    EXPECT_EQ(fake.last(of::switch_to_draft).arg(QStringLiteral("held_id")).toString(), QStringLiteral("d1"));
    if (phone) {
      EXPECT_TRUE(wait_for([&] { return item("phone-cart") == nullptr; })) << "the cart sheet stays over the page";
    }
  }
  // The held strip's fold, read as it moves into the header and out: never from what it sets.
  EXPECT_EQ(QmlWarnings::kept().filter(QStringLiteral("Binding loop")).join(u'\n').toStdString(), "");
}

// A combo's pick that must be customised at once (its item has a required group its defaults leave
// unmet) opens the item sheet for it over the combo sheet as soon as it is picked; a plain pick
// opens none.
TEST_F(SellTab, AComboPickThatMustBeCustomisedOpensItsItemSheet) {
  cb::MenuItemView breakfast = item_of("breakfast", "Breakfast", 12000);
  breakfast.kind = QStringLiteral("combo");
  fake.answer(of::list_menu_items, QList<cb::MenuItemView>{item_of("latte", "Latte", 4500), breakfast,
                                                           item_of("foul", "Foul", 6000), item_of("shakshuka", "Shakshuka", 7500)});
  fake.answer(of::combo_one_tap_draft, std::optional<cb::ComboDraft>());
  cb::ComboChoiceDetail shakshuka = choice_of("shakshuka", "Shakshuka");
  shakshuka.has_options = shakshuka.needs_choice = true;
  script_breakfast_sheet({choice_of("foul", "Foul"), shakshuka});
  start();
  tap(item("tile-breakfast"));
  ASSERT_TRUE(wait_for([&] { return shown("choice-main-foul") != nullptr; }));
  tap_at_rest("choice-main-foul");
  ASSERT_TRUE(wait_for([&] { return fake.calls_of(of::combo_quote) >= 2; }));
  settle();
  EXPECT_EQ(item("item-sheet"), nullptr) << "a plain pick opens no sheet";
  tap_at_rest("choice-main-shakshuka");
  ASSERT_TRUE(wait_for([&] { return shown("item-sheet") != nullptr; })) << "the pick's item sheet";
  EXPECT_TRUE(shown("combo-sheet")) << "the combo sheet stays under it";
  EXPECT_EQ(fake.last(of::list_item_modifier_groups).arg(QStringLiteral("item_id")).toString(), QStringLiteral("shakshuka"));
}

// The terminal back online reconciles the teller's till with the server: a till the server knows
// open (opened elsewhere while this terminal was offline) is the teller's here at once, and the
// cart charges.
TEST_F(SellTab, BackOnlineTheTillIsReconciledAndTheCartCharges) {
  fake.answer(of::cart_view, view_of(QList<cb::CartLineView>{line_of("k1", "latte", "Latte")}, totals_of(1, 4500, 4500)));
  start();
  ASSERT_TRUE(wait_for([&] { return shown("sell-no-till") != nullptr; }));
  frame::ScopeFacts* facts = scope->container()->state()->facts();
  cb::SyncStatusView status;
  status.online = false;
  fake.answer(of::sync_status, status);
  scope->container()->state()->connectivity_pulse()->bump();
  ASSERT_TRUE(wait_for([&] { return !facts->is_online(); }));
  const auto reconciles = fake.calls_of(fn::refresh_till);
  fake.answer(fn::own_open_till, std::optional<cb::TillView>(testing::till_of(QStringLiteral("t1"))));
  status.online = true;
  fake.answer(of::sync_status, status);
  scope->container()->state()->connectivity_pulse()->bump();
  EXPECT_TRUE(wait_for([&] { return shown("sell-no-till") == nullptr && item("cart-cta")->isEnabled(); }))
      << "the till opened elsewhere is not the teller's here";
  EXPECT_EQ(fake.calls_of(fn::refresh_till), reconciles + 1);
}

// The acts on tables, held orders and rounds end with the shell read again: a till closed on
// another terminal meanwhile is gone here after any of them, and the walk-in cart says so.
TEST_F(SellTab, TheOrderActsReadTheShellAgain) {
  cb::FloorTableStateView t1;
  t1.id = t1.label = QStringLiteral("T1");
  t1.status = QStringLiteral("occupied");
  t1.party_size = 2;
  cb::FloorTableStateView t2;
  t2.id = t2.label = QStringLiteral("T2");
  t2.status = QStringLiteral("free");
  cb::FloorLayoutView plan;
  plan.tables = {t1, t2};
  fake.answer(of::floor_layout, plan);
  fake.answer(of::cart_view, view_of(QList<cb::CartLineView>{line_of("k1", "latte", "Latte")}, totals_of(1, 4500, 4500)));
  cb::ActDecisionView allow;
  allow.decision = QStringLiteral("allow");
  fake.answer(of::decide_draft_act, allow);
  fake.answer(of::switch_to_draft, cb::DraftSwitchView{});
  cb::TicketFiredView fired;
  fired.ticket_id = QStringLiteral("tk-9");
  fake.answer(of::fire_ticket, fired);
  fake.reply_to(of::seat_table, ok());
  struct Case {
    const char* name;
    std::function<void()> act;
  };
  const Case cases[] = {
      {"a held order taken back", [&] { open_held("d1"); }},
      {"a round fired from a table's page",
       [&] {
         QMetaObject::invokeMethod(shell(), "selectTab", Q_ARG(QVariant, QStringLiteral("floor")));
         ASSERT_TRUE(wait_for([&] { return item("screen-floor") != nullptr; }));
         QMetaObject::invokeMethod(item("screen-floor"), "openTable", Q_ARG(QString, QStringLiteral("T1")));
         QQuickItem* page = nullptr;
         ASSERT_TRUE(wait_for([&] { return (page = pushed_on("tab-stack-floor")) != nullptr; }));
         QQuickItem* fire = nullptr;
         ASSERT_TRUE(wait_for([&] { return (fire = find_item(page, QStringLiteral("cart-cta"))) && fire->isEnabled(); }));
         tap(fire);
         ASSERT_TRUE(wait_for([&] { return fake.calls_of(of::fire_ticket) > 0; }));
       }},
      {"a table seated from the floor",
       [&] {
         QMetaObject::invokeMethod(shell(), "selectTab", Q_ARG(QVariant, QStringLiteral("floor")));
         ASSERT_TRUE(wait_for([&] { return item("screen-floor") != nullptr; }));
         QObject* floor = item("screen-floor")->property("controller").value<QObject*>();
         QMetaObject::invokeMethod(floor, "perform", Q_ARG(QString, QStringLiteral("seat")), Q_ARG(QString, QStringLiteral("T2")),
                                   Q_ARG(int, 2), Q_ARG(bool, false));
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fake.answer(fn::own_open_till, std::optional<cb::TillView>(testing::till_of(QStringLiteral("t1"))));
    fake.answer(of::list_drafts, QList<cb::DraftView>{draft_of("d1", "Nour")});
    restart(1280, 800);
    ASSERT_TRUE(wait_for([&] {
      return item("cart-cta")->isEnabled() && scope->container()->order()->draft_count() == 1 &&
             shell()->property("model").value<QObject*>()->property("hasFloor").toBool();
    }));
    // The till is closed on another terminal.
    fake.answer(fn::own_open_till, std::optional<cb::TillView>());
    c.act();
    QMetaObject::invokeMethod(shell(), "selectTab", Q_ARG(QVariant, QStringLiteral("sell")));
    EXPECT_TRUE(wait_for([&] { return shown("sell-no-till") != nullptr; })) << "the shell still holds the closed till";
  }
}

// Each sell screen keeps its own menu filter and in-cart counts: the Sell tab's grid stays on the
// category picked there and counts the walk-in cart's lines after T1's page, pushed from the floor,
// picked another category and counted T1's; T1's page, shown again, still shows its own.
TEST_F(SellTab, EachSellScreenKeepsItsFilterAndCounts) {
  cb::CategoryView coffee;
  coffee.id = QStringLiteral("c1");
  coffee.name = QStringLiteral("Coffee");
  coffee.is_active = true;
  cb::CategoryView breakfast = coffee;
  breakfast.id = QStringLiteral("c2");
  breakfast.name = QStringLiteral("Breakfast");
  fake.answer(of::list_categories, QList<cb::CategoryView>{coffee, breakfast});
  cb::MenuItemView foul = item_of("foul", "Foul", 6000);
  foul.category_id = QStringLiteral("c2");
  fake.answer(of::list_menu_items, QList<cb::MenuItemView>{item_of("latte", "Latte", 4500), item_of("tea", "Tea", 2000), foul});
  // The walk-in cart holds two foul; T1's one foul and one latte.
  cb::CartLineView walk_in_foul = line_of("k1", "foul", "Foul");
  walk_in_foul.qty = 2;
  fake.answer(of::cart_view, view_of(QList<cb::CartLineView>{walk_in_foul}, totals_of(2, 12000, 12000)));
  fake.answer_for(of::cart_view,
                  view_of(QList<cb::CartLineView>{line_of("k2", "foul", "Foul"), line_of("k3", "latte", "Latte")},
                          totals_of(2, 10500, 10500)),
                  std::optional<QString>(QStringLiteral("T1")));
  fake.answer(of::floor_layout, t1_seated());
  start();
  QQuickItem* walk_in = find_item(item("tab-stack-sell"), QStringLiteral("screen-sell"));
  ASSERT_TRUE(walk_in);
  // What a screen's grid shows: its tiles by id, each with its count ("latte 1 tea"), in id order.
  const auto grid_of = [&](QQuickItem* screen) {
    QStringList tiles;
    for (const char* id : {"foul", "latte", "tea"}) {
      QQuickItem* tile = find_item(screen, QStringLiteral("tile-") + QString::fromLatin1(id), testing::Shown::subtree);
      if (!tile) continue;
      QQuickItem* pill = find_item(tile, QStringLiteral("tile-count-") + QString::fromLatin1(id));
      tiles.append(QString::fromLatin1(id) +
                   (pill && !pill->childItems().isEmpty() ? QLatin1Char(' ') + pill->childItems().first()->property("text").toString() : QString()));
    }
    return tiles.join(QStringLiteral(", "));
  };
  const auto shows = [&](QQuickItem* screen, const QString& expected) {
    QString seen;
    EXPECT_TRUE(wait_for([&] { return (seen = grid_of(screen)) == expected; })) << seen.toStdString();
  };
  ASSERT_TRUE(wait_for([&] { return showing(find_item(walk_in, QStringLiteral("category-c2"))); }));
  tap(find_item(walk_in, QStringLiteral("category-c2")));
  shows(walk_in, QStringLiteral("foul 2"));

  QQuickItem* page = t1_page_from_the_floor();
  ASSERT_NE(page, nullptr) << "T1's page from the floor";
  ASSERT_TRUE(wait_for([&] { return showing(find_item(page, QStringLiteral("category-c1"))); }));
  tap(find_item(page, QStringLiteral("category-c1")));
  shows(page, QStringLiteral("latte 1, tea"));

  QMetaObject::invokeMethod(shell(), "selectTab", Q_ARG(QVariant, QStringLiteral("sell")));
  ASSERT_TRUE(wait_for([&] { return showing(walk_in); }));
  shows(walk_in, QStringLiteral("foul 2"));
  QMetaObject::invokeMethod(shell(), "selectTab", Q_ARG(QVariant, QStringLiteral("floor")));
  ASSERT_TRUE(wait_for([&] { return showing(page); }));
  shows(page, QStringLiteral("latte 1, tea"));
}

// A phone's cart is its sheet's panel alone: a line's kitchen note opens one editor, which stores
// the note typed over the one it had, and a line's chit preview opens one preview, whose send
// prints once. A tablet's cart panel opens one of each too.
class SellTabSizes : public SellTab, public ::testing::WithParamInterface<QSize> {};

TEST_P(SellTabSizes, ALinesNoteAndChitOpenOneEditorAndOnePreview) {
  const QSize size = GetParam();
  cb::CartLineView latte = line_of("k1", "latte", "Latte");
  latte.kitchen_note = QStringLiteral("Extra hot");
  fake.answer(of::cart_view, view_of(QList<cb::CartLineView>{latte}, totals_of(1, 4500, 4500)));
  fake.reply_to(core_bridge::fn::cart_set_line_kitchen_note, ok());
  cb::CartLineChit chit;
  cb::ChitLineView chit_line;
  chit_line.text = QStringLiteral("1 x Latte");
  chit.lines = {chit_line};
  fake.answer(core_bridge::fn::cart_line_chit, chit);
  // A printer brand and no printer: the chit is made for the brand, and nothing prints.
  cb::DeviceConfigView device;
  device.printer_brand = QStringLiteral("epson");
  fake.answer(core_bridge::fn::device_config, device);
  const auto sheets = [&](const char* name) { return count_items(root(), QString::fromLatin1(name)); };
  const auto no_printer_toasts = [&] { return toasts().count(QStringLiteral("printing.no_printer")); };
  // The line's kitchen sheet, by a long press on the line.
  const auto kitchen_sheet = [&] {
    QPointF last(-1, -1);
    int still = 0;
    ASSERT_TRUE(wait_for([&] {
      QQuickItem* line = shown("line-edit-latte");
      if (!line) return false;
      const QPointF at = line->mapToScene(QPointF(line->width() / 2, line->height() / 2));
      still = at == last ? still + 1 : 0;
      last = at;
      return still >= 3;
    }));
    const QPoint at = last.toPoint();
    QTest::mousePress(window(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(wait_for([&] { return shown("row-kitchen-sheet") != nullptr; }));
    QTest::mouseRelease(window(), Qt::LeftButton, {}, at);
  };
  {
    start(size.width(), size.height());
    if (size.width() < 600) {
      ASSERT_TRUE(wait_for([&] { return showing(item("sell-bar")); }));
      tap(item("sell-bar-count"));
      // Once the sheet has risen (its card no longer slides).
      ASSERT_TRUE(wait_for([&] {
        QQuickItem* page = item("velto-sheet");
        return shown("phone-cart") != nullptr && page != nullptr && page->property("cardOffset").toReal() == 0;
      }));
    }
    ASSERT_NO_FATAL_FAILURE(kitchen_sheet());
    tap_at_rest("row-kitchen-note");
    ASSERT_TRUE(wait_for([&] { return shown("note-field") != nullptr; }));
    settle();
    EXPECT_EQ(sheets("note-editor"), 1) << "editors opened";
    EXPECT_EQ(shown("note-field")->property("text").toString(), QStringLiteral("Extra hot"));
    shown("note-field")->setProperty("text", QStringLiteral("Less ice"));
    const qint64 saves = fake.calls_of(core_bridge::fn::cart_set_line_kitchen_note);
    tap_at_rest("note-save");
    ASSERT_TRUE(wait_for([&] { return sheets("note-editor") == 0; }));
    settle();
    EXPECT_EQ(fake.calls_of(core_bridge::fn::cart_set_line_kitchen_note), saves + 1);
    EXPECT_EQ(fake.last(core_bridge::fn::cart_set_line_kitchen_note).arg(QStringLiteral("note")).toString(),
              QStringLiteral("Less ice"));

    // The editor gone, the line's kitchen sheet it was opened from stands again.
    ASSERT_TRUE(wait_for([&] { return shown("row-kitchen-sheet") != nullptr; }));
    EXPECT_EQ(sheets("row-kitchen-sheet"), 1);
    tap_at_rest("row-kitchen-preview");
    ASSERT_TRUE(wait_for([&] { return shown("preview-print") != nullptr; }));
    settle();
    EXPECT_EQ(sheets("chit-sheet"), 1) << "previews opened";
    const qsizetype said = no_printer_toasts();
    tap_at_rest("preview-print");
    ASSERT_TRUE(wait_for([&] { return no_printer_toasts() == said + 1; }));
    settle();
    EXPECT_EQ(no_printer_toasts(), said + 1) << "the chit was sent once";
  }
}

// The order's note and the cart's kitchen note, each opened from its tile of the cart's foot: the
// editor's field has the keyboard from its opening, so what is typed at once is the note saved.
TEST_P(SellTabSizes, ANoteEditorTakesWhatIsTypedFromItsOpening) {
  const QSize size = GetParam();
  fake.answer(of::cart_view, view_of(QList<cb::CartLineView>{line_of("k1", "latte", "Latte")}, totals_of(1, 4500, 4500)));
  fake.answer(core_bridge::fn::cart_note, std::optional<QString>{});
  fake.answer(core_bridge::fn::cart_kitchen_note, std::optional<QString>{});
  fake.reply_to(core_bridge::fn::cart_set_note, ok());
  fake.reply_to(core_bridge::fn::cart_set_kitchen_note, ok());
  start(size.width(), size.height());
  if (size.width() < 600) {
    ASSERT_TRUE(wait_for([&] { return showing(item("sell-bar")); }));
    tap(item("sell-bar-count"));
    ASSERT_TRUE(wait_for([&] {
      QQuickItem* page = item("velto-sheet");
      return shown("phone-cart") != nullptr && page != nullptr && page->property("cardOffset").toReal() == 0;
    }));
  }
  struct Note {
    const char* tile;
    int store;
    const char* typed;
  };
  for (const Note& note : {Note{"cart-tool-order-note", core_bridge::fn::cart_set_note, "Window seat"},
                           Note{"cart-tool-kitchen-note", core_bridge::fn::cart_set_kitchen_note, "No onions"}}) {
    SCOPED_TRACE(note.tile);
    tap_at_rest(note.tile);
    ASSERT_TRUE(wait_for([&] { return shown("note-field") != nullptr; }));
    // Once the sheet has come to rest, untouched: what a person types as soon as they see it.
    QQuickItem* field = nullptr;
    QPointF last(-1, -1);
    int still = 0;
    ASSERT_TRUE(wait_for([&] {
      field = shown("note-field");
      if (!field) return false;
      const QPointF at = field->mapToScene(QPointF(0, 0));
      still = at == last ? still + 1 : 0;
      last = at;
      return still >= 3;
    }));
    const qint64 saves = fake.calls_of(note.store);
    EXPECT_EQ(field->property("text").toString(), QString());
    for (const char* c = note.typed; *c; ++c) QTest::keyClick(window(), *c);
    EXPECT_EQ(field->property("text").toString(), QString::fromLatin1(note.typed)) << "the typing went nowhere";
    tap_at_rest("note-save");
    ASSERT_TRUE(wait_for([&] { return item("note-editor") == nullptr; }));
    EXPECT_EQ(fake.calls_of(note.store), saves + 1);
    EXPECT_EQ(fake.last(note.store).arg(QStringLiteral("note")).toString(), QString::fromLatin1(note.typed));
  }
}

INSTANTIATE_TEST_SUITE_P(Shell, SellTabSizes, ::testing::Values(QSize(390, 844), QSize(1280, 800)),
                         [](const ::testing::TestParamInfo<QSize>& info) {
                           return std::string(info.param.width() < 600 ? "Phone" : "Tablet");
                         });

}  // namespace sell_tab_test
}  // namespace velto::ui::shell
