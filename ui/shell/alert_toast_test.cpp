// The shell's sticky alert ("New round fired · View") as a person meets it over sheets and pages: it
// stays until the incoming view is seen, and never stands over a control a person needs. Over the
// person sheet it steps aside (each of the sheet's buttons is bare and takes its tap) and comes
// back once the sheet is put away where a screen leaves it room; over the sell screen's tiles it
// stands where no tile lies,
// and a tile where it would have stood is tapped. Seeing the incoming view takes it away. Its place
// is decided again whenever what lies under it changes, however few frames that takes: a page
// pushed, a page scrolled to its end in one step, a table's pane sliding in.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRectF>
#include <QRegularExpression>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTest>

#include <functional>
#include <optional>
#include <string>

#include "core_bridge/gen/api_functions.h"
#include "design_system/motion.h"
#include "design_system/toasts.h"
#include "shell/chrome_notifier.h"
#include "shell/shell_test_support.h"

namespace velto::ui::shell {
namespace alert_toast_test {

namespace fn = core_bridge::fn;

class AlertToast : public testing::ShellWindowTest {
 protected:
  void SetUp() override {
    ShellWindowTest::SetUp();
    Motion::instance()->setChoice(QStringLiteral("full"));
    use_manual_clock();
    testing::script_a_tellers_sale(fake);
    fake.answer(fn::list_menu_items, testing::latte_and_24_items());
  }
  void TearDown() override {
    for (int i = 0; i < 8 && AppToastNotifier::instance()->current(); ++i)
      AppToastNotifier::instance()->dismiss(AppToastNotifier::instance()->current()->id);
    ShellWindowTest::TearDown();
  }
  // The alert as a new round brings it; its View counted.
  int alert() {
    scope->container()->chrome()->show_alert(QStringLiteral("New round fired"), QStringLiteral("T3"), [this] { ++views; });
    play_out();
    return AppToastNotifier::instance()->current() ? AppToastNotifier::instance()->current()->id : 0;
  }
  void play_out() {
    for (int i = 0; i < 40; ++i) {
      clock->advance(16);
      QCoreApplication::processEvents();
    }
  }
  // The pill's box as drawn (none while it is not drawn).
  std::optional<QRectF> pill() const {
    const QQuickItem* item = shown(QStringLiteral("toast-pill"));
    if (!item || item->opacity() <= 0.01) return std::nullopt;
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  }
  std::optional<QRectF> box_of(const QString& name) const {
    const QQuickItem* item = shown(name);
    if (!item) return std::nullopt;
    return item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
  }
  bool still_current(int id) const {
    return AppToastNotifier::instance()->current() && AppToastNotifier::instance()->current()->id == id;
  }
  // The shown, enabled controls of the window's pages that the drawn pill stands over (a mouse
  // area, a tap handler's item, a text field), by name; none while the pill is not drawn.
  QStringList controls_under_pill() const {
    QStringList out;
    const std::optional<QRectF> drawn = pill();
    if (!drawn) return out;
    const std::function<void(const QQuickItem*, QRectF)> walk = [&](const QQuickItem* at, QRectF seen) {
      if (!at->isVisible() || !at->isEnabled() || at->opacity() <= 0.01) return;
      if (at->objectName() == QStringLiteral("app-toast-host")) return;
      const QRectF box = at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
      if (at->clip()) seen = seen.intersected(box);
      bool takes = at->inherits("QQuickMouseArea") || at->inherits("QQuickTextInput");
      for (const QObject* child : at->children())
        takes = takes || (child->inherits("QQuickTapHandler") && child->property("enabled").toBool());
      // The page's ground (a scrim, a catcher of taps as large as the window) is no control.
      const bool ground = box.width() >= window->width() - 1 && box.height() >= window->height() - 1;
      if (takes && !ground && box.intersected(seen).intersects(*drawn)) {
        // Named by the nearest item that has a name of its own (a pressable surface is "tactile").
        const QQuickItem* named = at;
        while (named && (named->objectName().isEmpty() || named->objectName() == QStringLiteral("tactile")))
          named = named->parentItem();
        out << (named ? named->objectName() : QStringLiteral("?"));
      }
      for (const QQuickItem* child : at->childItems()) walk(child, seen);
    };
    walk(window->contentItem(), QRectF(0, 0, window->width(), window->height()));
    return out;
  }
  int views = 0;
};

TEST_F(AlertToast, OverASheetItStepsAsideAndComesBackOnceTheSheetIsPutAway) {
  for (const QSize size : {QSize(1280, 800), QSize(390, 844)}) {
    SCOPED_TRACE(size.width() == 390 ? "phone" : "tablet");
    ASSERT_TRUE(open_tab("till", "role-shell", false, size));
    tap(QString::fromLatin1(shown(QStringLiteral("rail-person")) ? "rail-person" : "top-person"));
    ASSERT_TRUE(rest_box(QStringLiteral("person-settings")));
    const int id = alert();
    ASSERT_NE(id, 0);
    for (const char* control : {"language-en", "language-ar", "person-settings", "person-sign-out"}) {
      SCOPED_TRACE(control);
      const std::optional<QRectF> box = box_of(QString::fromLatin1(control));
      ASSERT_TRUE(box);
      const std::optional<QRectF> drawn = pill();
      EXPECT_FALSE(drawn && drawn->intersects(*box)) << "the alert stands over " << control;
    }
    EXPECT_TRUE(still_current(id)) << "the alert went without its view being seen";
    // The sheet's last button takes its tap where the alert stood at the bottom.
    tap(QStringLiteral("person-settings"));
    ASSERT_TRUE(gone(QStringLiteral("person-sheet")));
    ASSERT_TRUE(wait_for(QStringLiteral("screen-settings")));
    play_out();
    EXPECT_TRUE(still_current(id));
    // The tablet's settings leave it room at the bottom; a phone's rows and top band leave none, and
    // it stays aside there until a screen with room is shown.
    if (size.width() != 390) {
      EXPECT_TRUE(until([&] { return pill().has_value(); })) << "the alert did not come back";
    }
    scope->container()->chrome()->markIncomingSeen();
    EXPECT_TRUE(gone(QStringLiteral("toast-pill")));
    EXPECT_EQ(views, 0);
  }
}

TEST_F(AlertToast, OverTheTilesItStandsWhereNoTileLiesAndTheTileBeneathItsPlaceIsTapped) {
  fake.answer(fn::cart_change, testing::cart_view_of({testing::latte_line()}));
  ASSERT_TRUE(open_tab("sell", "tile-i24"));
  const int id = alert();
  ASSERT_NE(id, 0);
  std::optional<QRectF> drawn;
  ASSERT_TRUE(until([&] { return (drawn = pill()).has_value(); })) << "no room on a tablet's sell screen";
  static const QRegularExpression tile(QStringLiteral("^tile-(latte|i\\d\\d)$"));
  QString under_place;
  const std::function<void(QQuickItem*)> walk = [&](QQuickItem* at) {
    if (!at->isVisible()) return;
    if (tile.match(at->objectName()).hasMatch()) {
      const QRectF box = at->mapRectToScene(QRectF(0, 0, at->width(), at->height()));
      EXPECT_FALSE(box.intersects(*drawn)) << "the alert stands over " << at->objectName().toStdString();
      // A tile where a toast stands at the bottom centre, 40 above the window's edge.
      if (box.contains(QPointF(window->width() / 2.0, window->height() - 60)) && box.bottom() <= window->height())
        under_place = at->objectName();
    }
    for (QQuickItem* child : at->childItems()) walk(child);
  };
  walk(window->contentItem());
  ASSERT_FALSE(under_place.isEmpty()) << "no tile lies where the alert stands by default";
  const int adds = fake.calls_of(fn::cart_change);
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, QPoint(window->width() / 2, window->height() - 60));
  EXPECT_TRUE(until([&] { return fake.calls_of(fn::cart_change) == adds + 1; })) << under_place.toStdString() << " was not tapped";
  EXPECT_TRUE(still_current(id));
  // Its View still answers where it stands.
  const std::optional<QPoint> view = rest_point(QStringLiteral("toast-action"));
  ASSERT_TRUE(view);
  QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, *view);
  EXPECT_TRUE(until([&] { return views == 1; }));
}

// Wherever what lies under its place changes, in many frames or one, the alert stands over no
// control from the first frame in which that change has come to rest: a page pushed under it (the
// settings, from the person sheet), that page scrolled to its end in one step (the last frame of a
// scroll), and a table's pane sliding in beside the floor plan; at a landscape and an upright
// tablet's size and a phone's. It stays the current toast throughout.
TEST_F(AlertToast, WhateverComesUnderItsPlaceItStandsOverNoControl) {
  fake.reply_to(fn::floor_layout, fake.floorLayout({QVariantMap{{"id", "main"}, {"name", "Main room"}}},
                                                    {QVariantMap{{"id", "T1"}, {"label", "T1"}, {"sectionId", "main"}, {"posX", 40}, {"posY", 40}},
                                                     QVariantMap{{"id", "T2"}, {"label", "T2"}, {"sectionId", "main"}, {"posX", 180}, {"posY", 40}}}));
  int frames = 0;
  // One frame drawn, the animations moved on by its length.
  const auto frame = [&] {
    const int before = frames;
    clock->advance(16);
    window->update();
    return QTest::qWaitFor([&] { return frames > before; }, 10000);
  };
  // Every frame drawn from now on for a while stands the alert over no control.
  const auto clear_from_now = [&] {
    for (int i = 0; i < 16; ++i) {
      ASSERT_TRUE(frame());
      const QStringList under = controls_under_pill();
      ASSERT_EQ(under, QStringList{}) << "in the frame " << i + 1 << " after it came to rest";
    }
  };
  // Frames drawn until the item of that name has stood still for one of them.
  const auto rested = [&](const QString& name) {
    QRectF last;
    for (int i = 0; i < 200; ++i) {
      if (!frame()) return false;
      const std::optional<QRectF> now = box_of(name);
      if (now && *now == last) return true;
      last = now.value_or(QRectF());
    }
    return false;
  };
  for (const QSize size : {QSize(1280, 800), QSize(800, 1280), QSize(390, 844)}) {
    SCOPED_TRACE(std::to_string(size.width()) + "x" + std::to_string(size.height()));
    ASSERT_TRUE(open_tab("till", "role-shell", false, size));
    const QMetaObject::Connection counting = QObject::connect(window, &QQuickWindow::frameSwapped, [&] { ++frames; });
    const int id = alert();
    ASSERT_NE(id, 0);
    {
      SCOPED_TRACE("the settings pushed");
      tap(QString::fromLatin1(shown(QStringLiteral("rail-person")) ? "rail-person" : "top-person"));
      tap(QStringLiteral("person-settings"));
      ASSERT_TRUE(wait_for(QStringLiteral("screen-settings")));
      ASSERT_TRUE(rested(QStringLiteral("screen-settings")));
      ASSERT_NO_FATAL_FAILURE(clear_from_now());
    }
    {
      SCOPED_TRACE("the settings scrolled to their end at once");
      QQuickItem* page = shown(QStringLiteral("screen-settings"));
      QQuickItem* flick = nullptr;
      const std::function<void(QQuickItem*)> find = [&](QQuickItem* at) {
        if (!flick && at->inherits("QQuickFlickable")) flick = at;
        for (QQuickItem* child : at->childItems()) find(child);
      };
      find(page);
      ASSERT_TRUE(flick);
      const qreal end = flick->property("contentHeight").toReal() - flick->height();
      ASSERT_GT(end, 0) << "the settings do not scroll at this size";
      flick->setProperty("contentY", end);
      ASSERT_NO_FATAL_FAILURE(clear_from_now());
    }
    // A phone's table opens as a sheet, which the alert steps aside for.
    if (size.width() != 390) {
      SCOPED_TRACE("a table's pane slid in");
      QMetaObject::invokeMethod(shown(QStringLiteral("role-shell")), "selectTab", Q_ARG(QVariant, QStringLiteral("floor")));
      tap(QStringLiteral("table-T1"));
      ASSERT_TRUE(wait_for(QStringLiteral("floor-detail")));
      ASSERT_TRUE(rested(QStringLiteral("floor-detail")));
      ASSERT_NO_FATAL_FAILURE(clear_from_now());
    }
    EXPECT_TRUE(still_current(id));
    QObject::disconnect(counting);
    scope->container()->chrome()->markIncomingSeen();
    ASSERT_TRUE(gone(QStringLiteral("toast-pill")));
  }
}

}  // namespace alert_toast_test
}  // namespace velto::ui::shell
