// The sell screen as staff see it, compared pixel for pixel with the committed references in
// ui/testdata/order/: the tablet with a cart of two lines (one selected, its tools under it) and
// the tiles' counts, the phone with its
// sell bar, fast-sell without an open till (its category boxes, the charge refused with its reason)
// and with a category opened (its bar over the tiles' counts), the empty cart, the tablet's cart with a deal applied and another suggested, the phone searching, the cart
// with held orders and notes, and over it the order note's editor, a line's kitchen sheet and the
// phone's cart sheet (a line selected in it), and a menu without items in either layout (its empty
// state offering to ask the server for the menu), the phone without an open till (the notice above
// its bar), the cart's more sheet, and a table's pushed page on a tablet and a phone (its header,
// the bill's earlier rounds, the round's total and the bill so far), the phone with held orders
// (their button in the header); each light and dark, English and Arabic, with the catalog's texts, on the
// scripted core.
// VELTO_WRITE_ORDER_SCREENS=<dir> writes the shots there as well (to make new references).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QtQuickTest/quicktest.h>

#include <functional>
#include <memory>

#include "design_system/texts.h"
#include "design_system/theme.h"
#include "design_system/motion.h"
#include "design_system/toasts.h"
#include "frame/display_choices.h"
#include "order/cart_notes.h"
#include "order/cart_notifier.h"
#include "order/order_notifier.h"
#include "order_test_support.h"
#include "screen_references.h"
#include "ui_test_support.h"
#include "core_bridge/gen/api_functions.h"

namespace velto::ui::order::testing {
namespace sell_screens_test {

constexpr const char* kFrame = R"(
import QtQuick
import Velto.DesignSystem
import Velto.Order
Window {
    id: window
    property alias screen: sell
    visible: true
    VeltoShell {
        anchors.fill: parent
        SellScreen { id: sell; shared: null; anchors.fill: parent }
    }
}
)";

struct Scene {
  const char* name;
  int width, height;
  bool fast, own_till, lines;
  bool deals = false;
  bool search = false;
  bool held_notes = false;  // two held orders in the strip, both notes and a line's kitchen note
  // A sheet opened over the screen: "note" (the order note's editor), "kitchen" (the tea line's
  // kitchen sheet) or "phone-cart" (the phone's cart sheet); none: the screen alone.
  const char* sheet = nullptr;
  // Fast-sell's category opened from its box (with its tile count); none: the boxes.
  const char* category = nullptr;
  int category_tiles = 0;
  // A menu without categories or items: the empty menu's state with its action.
  bool empty_menu = false;
  // The line selected (its tools shown under it); none: no line selected.
  const char* selected = nullptr;
  // The cart of table T1 (two guests, an open bill of two rounds), as a pushed page; none: the
  // walk-in cart.
  bool table = false;
  // The mocha sold as a combo: its tile carries the combo's tag.
  bool combo = false;
};

// The item named `name` among `item`'s visual descendants (overlays' content included).
QQuickItem* visual_child(QQuickItem* item, const QString& name) {
  if (item == nullptr) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = visual_child(child, name)) return found;
  }
  return nullptr;
}

core_bridge::MenuItemView menu_item(const char* id, const QString& name, qint64 price) {
  core_bridge::MenuItemView m;
  m.id = QString::fromLatin1(id);
  m.name = name;
  m.base_price_minor = price;
  m.category_id = QStringLiteral("c1");
  m.is_active = true;
  m.kind = QStringLiteral("item");
  return m;
}

TEST(SellScreens, TheSellScreenMatchesItsReferences) {
  ManualAnimationClock clock;
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_ORDER_SCREENS");
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/order");
  // One engine for every shot: its modules load and compile once; each shot makes its own window.
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  const Scene scenes[] = {{"sell-tablet", 1280, 800, false, true, true, false, false, false, nullptr, nullptr, 0, false, "k1", false, true},
                          {"sell-phone", 390, 844, false, true, true, false, false, false, nullptr, nullptr, 0, false, nullptr, false, true},
                          {"sell-fast-no-till", 1280, 800, true, false, true},
                          {"sell-fast-category", 1280, 800, true, true, true, false, false, false, nullptr, "c1", 4},
                          {"sell-empty-cart", 1280, 800, false, true, false},
                          {"sell-deals", 1280, 800, false, true, true, true},
                          {"sell-phone-search", 390, 844, false, true, true, false, true},
                          {"sell-held-notes", 1280, 800, false, true, true, false, false, true},
                          {"sell-note-editor", 1280, 800, false, true, true, false, false, true, "note"},
                          {"sell-kitchen-sheet", 1280, 800, false, true, true, false, false, true, "kitchen"},
                          {"sell-phone-cart", 390, 844, false, true, true, false, false, true, "phone-cart", nullptr, 0, false, "k1"},
                          {"sell-empty-menu", 1280, 800, false, true, false, false, false, false, nullptr, nullptr, 0, true},
                          {"sell-fast-empty-menu", 1280, 800, true, true, false, false, false, false, nullptr, nullptr, 0, true},
                          {"sell-phone-no-till", 390, 844, false, false, true},
                          {"sell-more-sheet", 1280, 800, false, true, true, false, false, false, "more"},
                          {"sell-table-bill", 1280, 800, false, true, true, false, false, false, nullptr, nullptr, 0, false, nullptr, true},
                          {"sell-phone-table", 390, 844, false, true, true, false, false, false, nullptr, nullptr, 0, false, nullptr, true},
                          {"sell-phone-held", 390, 844, false, true, true, false, false, true}};
  for (const Scene& scene : scenes) {
    for (const char* theme : {"light", "dark"}) {
      for (const char* lang : {"en", "ar"}) {
        const bool ar = QLatin1StringView(lang) == QLatin1StringView("ar");
        ::velto::ui::testing::ScriptedCore scripted;
        core_bridge::VeltoCore::stop();
        core_bridge::CoreBridge::instance().reset_for_testing();
        ASSERT_TRUE(scripted.start_core().valid());
        scripted.answer(fn::current_session, std::optional<core_bridge::SessionSnapshot>(session_of("u1")));
        scripted.answer(fn::can, true);
        core_bridge::CategoryView coffee;
        coffee.id = QStringLiteral("c1");
        coffee.name = ar ? QStringLiteral("قهوة") : QStringLiteral("Coffee");
        coffee.is_active = true;
        // Fast-sell's boxes show two categories: the pastries have their own.
        core_bridge::CategoryView bakery;
        bakery.id = QStringLiteral("c2");
        bakery.name = ar ? QStringLiteral("مخبوزات") : QStringLiteral("Bakery");
        bakery.is_active = true;
        scripted.answer(fn::list_categories, scene.empty_menu ? QList<core_bridge::CategoryView>{}
                                             : scene.fast         ? QList<core_bridge::CategoryView>{coffee, bakery}
                                                                  : QList<core_bridge::CategoryView>{coffee});
        QList<core_bridge::MenuItemView> items{
            menu_item("latte", ar ? QStringLiteral("لاتيه") : QStringLiteral("Latte"), 4500),
            menu_item("flat", ar ? QStringLiteral("فلات وايت") : QStringLiteral("Flat White"), 5000),
            menu_item("tea", ar ? QStringLiteral("شاي بالنعناع") : QStringLiteral("Mint Tea"), 2000),
            menu_item("mocha", ar ? QStringLiteral("موكا") : QStringLiteral("Mocha"), 5500),
            menu_item("croissant", ar ? QStringLiteral("كرواسون") : QStringLiteral("Butter Croissant"), 3500),
            menu_item("cookie", ar ? QStringLiteral("كوكيز") : QStringLiteral("Cookie"), 1500)};
        if (scene.fast) items[4].category_id = items[5].category_id = QStringLiteral("c2");
        if (scene.combo) items[3].kind = QStringLiteral("combo");
        if (scene.empty_menu) items.clear();
        scripted.answer(fn::list_menu_items, items);
        // The core's colour family of a name, one for every name here.
        core_bridge::CatStyleView style;
        style.style_key = QStringLiteral("coffee");
        style.accent = QString::fromLatin1(QLatin1StringView(theme) == QLatin1StringView("dark") ? "#C4875A" : "#8A4B1F");
        scripted.answer(core_bridge::fn::category_style, style);
        QList<core_bridge::CartLineView> lines;
        if (scene.lines) {
          auto latte = line_of("k1", "latte", 2);
          latte.name = items[0].name;
          latte.unit_price_minor = 4500;
          latte.line_total_minor = 9000;
          auto tea = line_of("k2", "tea", 1);
          tea.name = items[2].name;
          tea.unit_price_minor = 2000;
          tea.line_total_minor = 2000;
          if (scene.held_notes) {
            tea.kitchen_note = ar ? QStringLiteral("ساخن جداً") : QStringLiteral("Extra hot");
            latte.notes = ar ? QStringLiteral("رغوة قليلة") : QStringLiteral("Light foam");
          }
          // The applied deal below takes its cut off the latte.
          if (scene.deals) {
            latte.deal_name = ar ? QStringLiteral("عرض الصباح") : QStringLiteral("Morning pair");
            latte.deal_cut_minor = 1000;
          }
          lines = {latte, tea};
        }
        core_bridge::CartTotals totals;
        totals.item_count = scene.lines ? 3 : 0;
        totals.subtotal_minor = scene.lines ? 11000 : 0;
        totals.total_minor = totals.subtotal_minor;
        core_bridge::CartMeta cart_meta;
        QList<core_bridge::AppliedDealView> applied;
        QList<core_bridge::DealSuggestion> suggested;
        if (scene.deals) {
          core_bridge::AppliedDealView a;
          a.id = QStringLiteral("a1");
          a.name = ar ? QStringLiteral("عرض الصباح") : QStringLiteral("Morning pair");
          a.times = 1;
          a.discount_minor = 1000;
          applied = {a};
          core_bridge::DealSuggestion d;
          d.deal_id = QStringLiteral("d2");
          d.name = ar ? QStringLiteral("شاي وكوكيز") : QStringLiteral("Tea and a cookie");
          d.times = 2;
          d.times_label = ar ? QStringLiteral("يُطبَّق مرتين") : QStringLiteral("Applies 2 times");
          d.saving_minor = 500;
          suggested = {d};
          totals.total_minor = totals.subtotal_minor - 1000;
        }
        QList<core_bridge::DraftView> drafts;
        std::optional<QString> note, kitchen_note;
        if (scene.held_notes) {
          core_bridge::DraftView nour;
          nour.id = QStringLiteral("h1");
          nour.name = ar ? QStringLiteral("نور") : QStringLiteral("Nour");
          nour.item_count = 2;
          nour.created_at = QStringLiteral("2026-03-01T10:00:00Z");
          core_bridge::DraftView unnamed;
          unnamed.id = QStringLiteral("h2");
          unnamed.item_count = 1;
          unnamed.created_at = QStringLiteral("2026-03-01T10:05:00Z");
          drafts = {nour, unnamed};
          note = ar ? QStringLiteral("بدون سكر") : QStringLiteral("No sugar");
          kitchen_note = ar ? QStringLiteral("حساسية من المكسرات") : QStringLiteral("Allergy: nuts");
          cart_meta.started_at = QStringLiteral("2026-03-01T10:20:00Z");
          // The core's time of day of the cart's start, and a tenth off the cart.
          scripted.answer(core_bridge::fn::format_time, ar ? QStringLiteral("10:20 ص") : QStringLiteral("10:20 AM"));
          core_bridge::CartDiscountView tenth;
          tenth.kind = QStringLiteral("manual_percent");
          tenth.percent_bps = 1000;
          scripted.answer(core_bridge::fn::cart_discount, tenth);
          totals.discount_minor = totals.subtotal_minor / 10;
          totals.total_minor = totals.subtotal_minor - totals.discount_minor;
        }
        scripted.answer(fn::list_drafts, drafts);
        if (scene.table) {
          core_bridge::FloorTableStateView t1;
          t1.id = QStringLiteral("T1");
          t1.label = QStringLiteral("T1");
          t1.status = QStringLiteral("occupied");
          t1.party_size = 2;
          core_bridge::FloorLayoutView plan;
          plan.tables = {t1};
          scripted.answer(fn::floor_layout, plan);
          const auto bill_line = [&](const char* id, const QString& name, qint32 qty, qint64 minor, qint32 round,
                                     const char* fired, bool voided) {
            core_bridge::TicketLineView l;
            l.id = QString::fromLatin1(id);
            l.name = name;
            l.qty = qty;
            l.line_total_minor = minor;
            l.round_number = round;
            l.round_fired_at = QString::fromLatin1(fired);
            l.voided = voided;
            return l;
          };
          core_bridge::TicketView bill = ticket_of(QStringLiteral("tk1"), QStringLiteral("T1"));
          bill.subtotal = 14000;
          bill.items = {bill_line("b1", ar ? QStringLiteral("شوربة عدس") : QStringLiteral("Lentil soup"), 2, 7000, 1,
                                  "2026-03-01T10:05:00Z", false),
                        bill_line("b2", ar ? QStringLiteral("خبز") : QStringLiteral("Bread"), 1, 1000, 1, "2026-03-01T10:05:00Z", false),
                        bill_line("b3", ar ? QStringLiteral("سمك مشوي") : QStringLiteral("Grilled fish"), 1, 6000, 2,
                                  "2026-03-01T10:40:00Z", true)};
          scripted.answer(fn::list_open_tickets, QList<core_bridge::TicketView>{bill});
          // The core's bill so far: the bill's subtotal and the round's.
          scripted.answer(core_bridge::fn::cart_bill_so_far_minor, qint64{25000});
        }
        scripted.answer(core_bridge::fn::cart_note, note);
        scripted.answer(core_bridge::fn::cart_kitchen_note, kitchen_note);
        core_bridge::CartView view;
        view.lines = lines;
        view.totals = totals;
        view.meta = cart_meta;
        view.applied_deals = applied;
        view.deal_suggestions = suggested;
        scripted.answer(fn::cart_view, view);
        scripted.answer(fn::cart_meta, cart_meta);

        // No toast of an earlier test over the screen.
        if (const auto& toast = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(toast->id);
        // Fast-sell by the scope's preference (the choices, made first, set the kit's start look;
        // the scene's look and motion are set after them).
        const MotionChoice motion = Motion::instance()->choice();
        std::unique_ptr<frame::DisplayChoices> choices;
        if (scene.fast) {
          choices = std::make_unique<frame::DisplayChoices>(core_bridge::VeltoCore::current(), nullptr);
          choices->sell_layout()->set(frame::SellLayout::fast);
          Motion::instance()->setChoice(motion);
        }
        Theme::instance()->setChoice(QString::fromLatin1(theme));
        VeltoLocale::instance()->set(QString::fromLatin1(lang));
        QQmlComponent component(&engine);
        component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/sell_screens_test.qml")));
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        window->resize(scene.width, scene.height);
        QObject* screen = root->property("screen").value<QObject*>();
        if (choices) screen->setProperty("choices", QVariant::fromValue(choices.get()));
        screen->setProperty("hasOwnTill", scene.own_till);
        if (scene.table) {
          screen->setProperty("tableId", QStringLiteral("T1"));
          screen->setProperty("pushed", true);
        }
        screen->setProperty("shared", QVariant::fromValue(qobject_cast<frame::SharedState*>(scripted.newSharedState())));
        // Settled: the cart read, the menu's tiles in, the held strip holding its chips (each held
        // order, and the cart's own while it has lines).
        const auto tiles = [&] {
          QObject* grid = screen->findChild<QObject*>(QStringLiteral("menu-grid"));
          return grid ? grid->property("count").toInt() : -1;
        };
        const auto settled = [&](int tile_count) {
          return QTest::qWaitFor([&] {
            QObject* cart = screen->property("cart").value<QObject*>();
            QObject* strip = screen->findChild<QObject*>(QStringLiteral("held-strip"));
            // The cart's notes, as the panel shown reads them (a phone has none until its cart opens).
            auto* order = screen->property("order").value<OrderNotifier*>();
            auto* of_cart = qobject_cast<CartNotifier*>(cart);
            QObject* notes = order && of_cart ? order->notesFor(of_cart) : nullptr;
            const bool notes_in = (!note || (notes && notes->property("orderNote").toString() == *note)) &&
                                  (!kitchen_note || (notes && notes->property("kitchenNote").toString() == *kitchen_note));
            // A table's cart holds no held strip; its bill is in once the header names the table.
            if (scene.table)
              return cart && cart->property("loaded").toBool() && tiles() == tile_count && notes_in &&
                     screen->property("title").toString().startsWith(QStringLiteral("T1"));
            // A phone's held orders are in its cart sheet, made when it opens: their count is read.
            if (scene.width < 600)
              return cart && cart->property("loaded").toBool() && tiles() == tile_count && notes_in && order &&
                     order->draft_count() == drafts.size();
            return cart && cart->property("loaded").toBool() && tiles() == tile_count && strip && notes_in &&
                   strip->property("count").toInt() == drafts.size() + (scene.lines ? 1 : 0);
          });
        };
        ASSERT_TRUE(settled(static_cast<int>(items.size())));
        if (scene.empty_menu) {
          // The start-up's own pull of the empty menu ended, its state shown where the menu stands.
          QObject* order = screen->property("order").value<QObject*>();
          const QString empty = scene.fast ? QStringLiteral("category-boxes-empty") : QStringLiteral("menu-empty");
          ASSERT_TRUE(QTest::qWaitFor([&] {
            auto* state = qobject_cast<QQuickItem*>(screen->findChild<QObject*>(empty));
            return order && !order->property("isLoadingCatalog").toBool() && state && state->isVisible();
          }));
        }
        if (scene.search) {
          QObject* grid = screen->findChild<QObject*>(QStringLiteral("sell-menu"));
          QObject* field = screen->findChild<QObject*>(QStringLiteral("menu-search-field"));
          ASSERT_TRUE(grid && field);
          grid->setProperty("searchOpen", true);
          field->setProperty("text", ar ? QStringLiteral("شاي") : QStringLiteral("tea"));
          ASSERT_TRUE(settled(1));
        }
        if (scene.category != nullptr) {
          QObject* grid = screen->findChild<QObject*>(QStringLiteral("sell-menu"));
          ASSERT_TRUE(grid);
          grid->setProperty("categoryId", QString::fromLatin1(scene.category));
          ASSERT_TRUE(settled(scene.category_tiles));
        }
        if (scene.sheet != nullptr) {
          const QLatin1StringView sheet(scene.sheet);
          // The tablet's cart panel opens its sheets; a phone has none beside the menu, only its bar.
          QObject* panel = screen->findChild<QObject*>(QStringLiteral("cart-panel"));
          QObject* cart = screen->property("cart").value<QObject*>();
          ASSERT_TRUE(cart && (panel || sheet == QLatin1StringView("phone-cart")));
          QString opened;
          if (sheet == QLatin1StringView("note")) {
            opened = QStringLiteral("note-editor");
            QMetaObject::invokeMethod(panel, "openEditor", Q_ARG(QVariant, QStringLiteral("order")),
                                      Q_ARG(QVariant, note.value_or(QString())));
          } else if (sheet == QLatin1StringView("kitchen")) {
            opened = QStringLiteral("row-kitchen-sheet");
            QVariant line;
            QMetaObject::invokeMethod(cart, "lineOf", Q_RETURN_ARG(QVariant, line), Q_ARG(QString, QStringLiteral("k2")));
            QMetaObject::invokeMethod(panel, "openKitchenSheet", Q_ARG(QVariant, line));
          } else if (sheet == QLatin1StringView("more")) {
            opened = QStringLiteral("cart-more-sheet");
            QMetaObject::invokeMethod(panel, "openMore");
          } else {
            opened = QStringLiteral("phone-cart");
            QObject* bar = screen->findChild<QObject*>(QStringLiteral("sell-bar"));
            ASSERT_TRUE(bar);
            QMetaObject::invokeMethod(bar, "open");
          }
          // The sheet in, at rest (it slides on the animation clock), its strip's chips in.
          ASSERT_TRUE(QTest::qWaitFor([&] {
            clock.advance(100);
            QQuickItem* item = visual_child(window->contentItem(), opened);
            QQuickItem* strip = visual_child(item, QStringLiteral("held-strip"));
            return item != nullptr && item->isVisible() &&
                   (opened != QLatin1StringView("phone-cart") || (strip && strip->property("count").toInt() == 3));
          }));
          clock.advance(1000);
        }
        if (scene.selected != nullptr) {
          const QString key = QString::fromLatin1(scene.selected);
          QQuickItem* panel = visual_child(window->contentItem(), scene.sheet != nullptr ? QStringLiteral("phone-cart")
                                                                                         : QStringLiteral("cart-panel"));
          ASSERT_TRUE(panel);
          QMetaObject::invokeMethod(panel, "toggleLine", Q_ARG(QVariant, key));
          // The row opened to its tools, at rest (its height moves on the animation clock).
          ASSERT_TRUE(QTest::qWaitFor([&] {
            clock.advance(100);
            QQuickItem* tools = visual_child(panel, QStringLiteral("line-tools-") + key);
            return tools != nullptr && tools->isVisible();
          }));
          clock.advance(1000);
        }
        if (scene.held_notes) {
          // The discount's short word is in, where a cart shows its discount (the sheet's cart too).
          std::function<bool(QQuickItem*)> worded = [&](QQuickItem* at) {
            if (at == nullptr) return true;
            if (at->objectName() == QLatin1StringView("cart-discount-label") &&
                !at->property("text").toString().contains(QLatin1Char('%')))
              return false;
            for (QQuickItem* child : at->childItems())
              if (!worded(child)) return false;
            return true;
          };
          ASSERT_TRUE(QTest::qWaitFor([&] { return worded(window->contentItem()); }));
        }
        ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
        clock.advance(1000);
        QCoreApplication::processEvents();
        const QString name = QStringLiteral("%1-%2-%3.png").arg(QLatin1StringView(scene.name), QLatin1StringView(theme),
                                                               QLatin1StringView(lang));
        if (scene.deals) {
          // In the 340-wide cart column every deal text shows whole, and the rows' controls stay
          // inside their rows.
          for (const char* text : {"deal-applied-name-a1", "deal-title-d2", "deal-saving-d2"}) {
            QQuickItem* item = visual_child(window->contentItem(), QString::fromLatin1(text));
            ASSERT_NE(item, nullptr) << text;
            EXPECT_FALSE(item->property("cut").toBool()) << name.toStdString() << " " << text;
          }
          for (const auto& [row, control] : {std::pair{"deal-applied-a1", "deal-remove-a1"},
                                             std::pair{"deal-applied-a1", "deal-cut-a1"},
                                             std::pair{"deal-d2", "deal-apply-d2"}}) {
            QQuickItem* outer = visual_child(window->contentItem(), QString::fromLatin1(row));
            QQuickItem* inner = visual_child(outer, QString::fromLatin1(control));
            ASSERT_TRUE(outer && inner) << control;
            const QRectF box = inner->mapRectToItem(outer, QRectF(0, 0, inner->width(), inner->height()));
            EXPECT_TRUE(QRectF(0, 0, outer->width(), outer->height()).contains(box)) << name.toStdString() << " " << control;
          }
        }
        if (scene.combo) {
          // The combo's tile reads "Combo" whole.
          QQuickItem* tag = visual_child(window->contentItem(), QStringLiteral("tile-combo-mocha"));
          ASSERT_NE(tag, nullptr) << name.toStdString();
          EXPECT_EQ(tag->property("label").toString(), ar ? QStringLiteral("كومبو") : QStringLiteral("Combo"));
          QQuickItem* words = visual_child(tag, QStringLiteral("tag-label"));
          ASSERT_NE(words, nullptr);
          EXPECT_FALSE(words->property("cut").toBool()) << name.toStdString();
          EXPECT_TRUE(words->isVisible());
        }
        screen_references::expect_matches(window, refs, write_dir, name);
        screen_references::end_shot(engine, root);
        core_bridge::VeltoCore::stop();
        core_bridge::CoreBridge::instance().reset_for_testing();
      }
    }
  }
  Texts::instance()->set_provider({});
  Theme::instance()->setChoice(QStringLiteral("light"));
  VeltoLocale::instance()->set(QStringLiteral("en"));
}

// The warnings printed while it lives, kept (not printed).
// The category chips stand centred in their row, the first ones and those of a menu read again;
// a screen closed from C++ (the shell going) lets go of its chips without a chip reading its row
// once the row is gone.
TEST(SellScreens, TheCategoryChipsStandCentredAndGoQuietly) {
  ::velto::ui::testing::ScriptedCore scripted;
  core_bridge::VeltoCore::stop();
  core_bridge::CoreBridge::instance().reset_for_testing();
  ASSERT_TRUE(scripted.start_core().valid());
  scripted.answer(fn::current_session, std::optional<core_bridge::SessionSnapshot>(session_of("u1")));
  scripted.answer(fn::can, true);
  const auto categories = [&](const QStringList& names) {
    QList<core_bridge::CategoryView> list;
    for (const QString& name : names) {
      core_bridge::CategoryView c;
      c.id = QStringLiteral("c%1").arg(list.size() + 1);
      c.name = name;
      c.is_active = true;
      list.append(c);
    }
    scripted.answer(fn::list_categories, list);
  };
  categories({QStringLiteral("Coffee"), QStringLiteral("Tea")});
  scripted.answer(fn::list_menu_items, QList<core_bridge::MenuItemView>{menu_item("latte", QStringLiteral("Latte"), 4500)});
  scripted.answer(fn::cart_view, core_bridge::CartView{});
  scripted.answer(fn::cart_meta, core_bridge::CartMeta{});
  scripted.answer(fn::list_drafts, QList<core_bridge::DraftView>{});
  scripted.answer(core_bridge::fn::cart_note, std::optional<QString>());
  scripted.answer(core_bridge::fn::cart_kitchen_note, std::optional<QString>());
  VeltoLocale::instance()->set(QStringLiteral("en"));
  QmlWarnings warnings;
  {
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine);
    component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/sell_screens_test.qml")));
    std::unique_ptr<QObject> root(component.create());
    ASSERT_TRUE(root) << component.errorString().toStdString();
    auto* window = qobject_cast<QQuickWindow*>(root.get());
    window->resize(1280, 800);
    QObject* screen = root->property("screen").value<QObject*>();
    screen->setProperty("shared", QVariant::fromValue(qobject_cast<frame::SharedState*>(scripted.newSharedState())));
    const auto centred = [&](const char* name) {
      QQuickItem* chip = visual_child(window->contentItem(), QString::fromLatin1(name));
      if (chip == nullptr || chip->parentItem() == nullptr || chip->height() != 44) return false;
      return chip->y() + chip->height() / 2 == chip->parentItem()->height() / 2;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] { return visual_child(window->contentItem(), QStringLiteral("category-c2")) != nullptr; }));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
    EXPECT_TRUE(centred("category-all"));
    EXPECT_TRUE(centred("category-c1"));
    EXPECT_TRUE(centred("category-c2"));
    // A language change reads the menu again: its chips come anew.
    categories({QStringLiteral("Cake"), QStringLiteral("Juice"), QStringLiteral("Water")});
    VeltoLocale::instance()->set(QStringLiteral("ar"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return visual_child(window->contentItem(), QStringLiteral("category-c3")) != nullptr; }));
    ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
    EXPECT_TRUE(centred("category-c1"));
    EXPECT_TRUE(centred("category-c3"));
    // The row going before its chips, as it does when a page holding the screen is let go of.
    delete visual_child(window->contentItem(), QStringLiteral("menu-categories"));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    root.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  }
  EXPECT_EQ(QmlWarnings::kept().filter(QStringLiteral("MenuGrid")).join(u'\n').toStdString(), "");
  VeltoLocale::instance()->set(QStringLiteral("en"));
  core_bridge::VeltoCore::stop();
  core_bridge::CoreBridge::instance().reset_for_testing();
}

}  // namespace sell_screens_test
}  // namespace velto::ui::order::testing
