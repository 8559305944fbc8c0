// A walk-in line's staff drink as staff see it, compared pixel for pixel with the committed
// references in ui/testdata/order/: the sell screen with the sheet over it for a line the pool
// takes (a note typed, today's pool in its tag), the same over today's allowance (the warning and
// the warning tag) on a phone, and a marked line's row (badge, struck total, the extras charged)
// with its sheet on a tablet held upright; each light and dark, English and Arabic, with the
// catalog's texts, on the scripted core.
// VELTO_WRITE_ORDER_SCREENS=<dir> writes the shots there as well (to make new references).
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QtQuickTest/quicktest.h>
#include <QTest>

#include <memory>

#include "core_bridge/gen/api_functions.h"
#include "design_system/texts.h"
#include "design_system/theme.h"
#include "design_system/toasts.h"
#include "order_test_support.h"
#include "screen_references.h"

namespace velto::ui::order::testing {
namespace staff_drink_screens_test {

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
        SellScreen { id: sell; shared: null; anchors.fill: parent; hasOwnTill: true }
    }
}
)";

struct Scene {
  const char* name;
  int width, height;
  bool over, marked;
};

// A shown item by name in the window's tree of items (list delegates are no QObject children).
QQuickItem* find_in(QQuickItem* item, const QString& name) {
  if (!item || !item->isVisible()) return nullptr;
  if (item->objectName() == name) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = find_in(child, name)) return found;
  }
  return nullptr;
}
QQuickItem* find_item(QObject* root, const QString& name) {
  auto* window = qobject_cast<QQuickWindow*>(root);
  return window ? find_in(window->contentItem(), name) : nullptr;
}

TEST(StaffDrinkScreens, TheStaffDrinkSheetMatchesItsReferences) {
  ManualAnimationClock clock;
  ASSERT_TRUE(screen_references::use_catalog_texts());
  const QString write_dir = screen_references::write_dir("VELTO_WRITE_ORDER_SCREENS");
  const QString refs = QStringLiteral(VELTO_UI_TESTDATA_DIR "/order");
  const Scene scenes[] = {{"staff-sheet-tablet", 1280, 800, false, false},
                          {"staff-sheet-over-upright", 800, 1280, true, false},
                          {"staff-sheet-marked-tablet", 1280, 800, false, true}};
  // One engine for every shot: its modules load and compile once; each shot makes its own window.
  QQmlEngine engine;
  engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
  for (const Scene& scene : scenes) {
    for (const char* theme : {"light", "dark"}) {
      for (const char* lang : {"en", "ar"}) {
        SCOPED_TRACE(std::string(scene.name) + " " + theme + " " + lang);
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
        scripted.answer(fn::list_categories, QList<core_bridge::CategoryView>{coffee});
        core_bridge::MenuItemView menu_latte;
        menu_latte.id = QStringLiteral("latte");
        menu_latte.name = ar ? QStringLiteral("لاتيه") : QStringLiteral("Latte");
        menu_latte.base_price_minor = 4500;
        menu_latte.category_id = QStringLiteral("c1");
        menu_latte.is_active = true;
        menu_latte.kind = QStringLiteral("item");
        scripted.answer(fn::list_menu_items, QList<core_bridge::MenuItemView>{menu_latte});
        // The core's colour family of the coffee tiles (category_style).
        core_bridge::CatStyleView style;
        style.style_key = QStringLiteral("coffee");
        style.accent = QString::fromLatin1(QLatin1StringView(theme) == QLatin1StringView("dark") ? "#C4875A" : "#8A4B1F");
        scripted.answer(core_bridge::fn::category_style, style);
        auto latte = line_of("k1", "latte", 1);
        latte.name = menu_latte.name;
        latte.unit_price_minor = 4500;
        latte.line_total_minor = 4500;
        if (scene.marked) {
          core_bridge::CartStaffDrinkView mark;
          mark.staff_drink_id = QStringLiteral("sd1");
          mark.note = ar ? QStringLiteral("عمر، المطبخ") : QStringLiteral("Omar, kitchen");
          mark.comp_minor = 3000;
          mark.charged_minor = 1500;
          latte.staff_drink = mark;
        }
        scripted.answer(fn::cart_view, view_of({latte}, scene.marked ? 1500 : 4500));
        scripted.answer(fn::list_drafts, QList<core_bridge::DraftView>{});
        core_bridge::StaffDrinkPreviewView preview;
        preview.access.decision = QStringLiteral("allow");
        preview.decision.allowed = true;
        preview.can_record = true;
        preview.decision.over_allowance = scene.over;
        preview.headline = scene.over ? (ar ? QStringLiteral("تجاوز بمشروب واحد") : QStringLiteral("1 over today"))
                                      : (ar ? QStringLiteral("متبقٍ 3 اليوم") : QStringLiteral("3 left today"));
        if (scene.over)
          preview.over_warning = ar ? QStringLiteral("تجاوز حصة اليوم: يحتاج المدير إلى المراجعة")
                                    : QStringLiteral("Over today's allowance: a manager will review it");
        scripted.answer(core_bridge::fn::preview_staff_drink, preview);

        if (const auto& toast = AppToastNotifier::instance()->current()) AppToastNotifier::instance()->dismiss(toast->id);
        Theme::instance()->setChoice(QString::fromLatin1(theme));
        VeltoLocale::instance()->set(QString::fromLatin1(lang));
        QQmlComponent component(&engine);
        component.setData(kFrame, QUrl::fromLocalFile(QStringLiteral("/staff_drink_screens_test.qml")));
        std::unique_ptr<QObject> root(component.create());
        ASSERT_TRUE(root) << component.errorString().toStdString();
        auto* window = qobject_cast<QQuickWindow*>(root.get());
        window->resize(scene.width, scene.height);
        QObject* screen = root->property("screen").value<QObject*>();
        screen->setProperty("shared", QVariant::fromValue(qobject_cast<frame::SharedState*>(scripted.newSharedState())));
        // The cart's line with its staff tool (or badge) once the loads answered; an unmarked line
        // selected, as staff select it to reach its tools.
        ASSERT_TRUE(QTest::qWaitFor([&] { return find_item(root.get(), QStringLiteral("line-k1")) != nullptr; }, 10000));
        QObject* panel = find_item(root.get(), QStringLiteral("cart-panel"));
        ASSERT_TRUE(panel);
        if (!scene.marked) QMetaObject::invokeMethod(panel, "toggleLine", Q_ARG(QVariant, QStringLiteral("k1")));
        const QString opener = scene.marked ? QStringLiteral("staff-badge-k1") : QStringLiteral("staff-drink-k1");
        ASSERT_TRUE(QTest::qWaitFor([&] {
          clock.advance(100);
          return find_item(root.get(), opener) != nullptr;
        }, 10000));
        QMetaObject::invokeMethod(panel, "openStaffDrink", Q_ARG(QVariant, QStringLiteral("k1")),
                                  Q_ARG(QVariant, latte.name));
        ASSERT_TRUE(QTest::qWaitFor([&] { return find_item(root.get(), QStringLiteral("staff-drink-note")) != nullptr; }, 10000));
        if (!scene.marked) {
          QQuickItem* note = find_item(root.get(), QStringLiteral("staff-drink-note"));
          note->setProperty("text", ar ? QStringLiteral("عمر، المطبخ") : QStringLiteral("Omar, kitchen"));
        }
        clock.advance(1000);
        ASSERT_TRUE(QQuickTest::qWaitForPolish(window));
        const QString name = QStringLiteral("%1-%2-%3.png").arg(QLatin1StringView(scene.name), QLatin1StringView(theme),
                                                               QLatin1StringView(lang));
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

}  // namespace staff_drink_screens_test
}  // namespace velto::ui::order::testing
