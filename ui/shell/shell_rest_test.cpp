// The signed-in shell left alone, in a shown window over the fake core: once its entry animations
// have settled it draws no frame on any tab (one test per tab), nor once a phone's sell bar has
// popped its risen count; and the theme and motion picked on the appearance card through the shell
// are kept in the preference file for the next start.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QAbstractAnimation>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <initializer_list>
#include <memory>
#include <string>

#include "core_bridge/gen/api_functions.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "design_system/motion.h"
#include "design_system/theme.h"
#include "frame/host_vault.h"
#include "frame/timer_source.h"
#include "shell/ready_scope.h"
#include "shell/shell_test_support.h"

namespace velto::ui::shell {
namespace shell_rest_test {

constexpr const char* kWindow = R"(
import QtQuick
import Velto.Shell
Window {
    property alias container: host.container
    width: 1280; height: 800
    visible: true
    RouteHost {
        id: host
        anchors.fill: parent
        loginScreen: Component { Item { objectName: "login-screen" } }
        kitchenAccountScreen: Component { Item { objectName: "kitchen-screen" } }
    }
}
)";

QQuickItem* find_item(QQuickItem* item, const QString& name) {
  return testing::find_item(item, name, testing::Shown::self);
}

// What still runs under `root` (animations, timers and clocks that are running, items that loop),
// by class and by the object names of the item and its nearest named ancestors: the failure's
// pointer to the loop that keeps the window drawing.
void gather(QObject* o, QList<QObject*>& all) {
  all << o;
  for (QObject* child : o->children()) gather(child, all);
  if (auto* item = qobject_cast<QQuickItem*>(o)) {
    for (QQuickItem* child : item->childItems()) {
      if (child->parent() != o) gather(child, all);
    }
  }
}

QString running_under(std::initializer_list<QObject*> roots) {
  QStringList out;
  QList<QObject*> all;
  for (QObject* root : roots) gather(root, all);
  if (auto* window = qobject_cast<QQuickWindow*>(*roots.begin())) gather(window->contentItem(), all);
  for (QObject* o : all) {
    const QVariant running = o->property("running");
    const auto* animation = qobject_cast<QAbstractAnimation*>(o);
    const bool runs = (running.isValid() && running.toBool()) ||
                      (animation != nullptr && animation->state() == QAbstractAnimation::Running) ||
                      o->property("moving").toBool() || o->property("breathing").toBool() ||
                      o->property("spinning").toBool();
    if (!runs) continue;
    QString where;
    int named = 0;
    for (QObject* up = o; up != nullptr && named < 3; up = up->parent()) {
      if (!up->objectName().isEmpty()) {
        where += u'/' + up->objectName();
        ++named;
      }
    }
    out << QString::fromLatin1(o->metaObject()->className()) + where;
  }
  out.removeDuplicates();
  return out.join(u'\n');
}

// Counts the frames the window draws.
struct FrameCount {
  explicit FrameCount(QQuickWindow* window)
      : counting(QObject::connect(window, &QQuickWindow::afterRendering, window, [this] { ++frames; },
                                  Qt::DirectConnection)) {}
  ~FrameCount() { QObject::disconnect(counting); }
  int frames = 0;
  QMetaObject::Connection counting;
};

// A teller (every capability) or a waiter (none that takes payments or opens a till).
CapabilityFactory capabilities_of(bool teller) {
  return [teller](const core_bridge::CoreHandle&) -> CapabilityTest {
    return [teller](const QString& cap) {
      return teller || (cap != QStringLiteral("payments.take") && cap != QStringLiteral("till.open"));
    };
  };
}

// The shell of a signed-in person in a shown window, on the scope's manual timers.
// Scrolls the nearest list around `item` so that the item stands inside the window.
void reveal(QQuickItem* item) {
  QQuickWindow* window = item->window();
  for (QQuickItem* up = item->parentItem(); up != nullptr && window != nullptr; up = up->parentItem()) {
    if (!up->inherits("QQuickFlickable")) continue;
    const double bottom = item->mapToScene(QPointF(0, item->height())).y();
    const double top = item->mapToScene(QPointF(0, 0)).y();
    const double view_bottom = up->mapToScene(QPointF(0, up->height())).y();
    const double view_top = up->mapToScene(QPointF(0, 0)).y();
    const double y = up->property("contentY").toDouble();
    if (bottom > view_bottom) up->setProperty("contentY", y + bottom - view_bottom + 8);
    else if (top < view_top) up->setProperty("contentY", y - (view_top - top) - 8);
    return;
  }
}

class SignedInWindow {
 public:
  SignedInWindow(const core_bridge::CoreHandle& core, bool teller, std::shared_ptr<frame::HostVault> vault = nullptr) {
    ReadyScope::Config config;
    config.core = core;
    config.timers = &timers_;
    config.capabilities = capabilities_of(teller);
    config.vault = std::move(vault);
    scope_.start_with(config);
    engine_.addImportPath(QStringLiteral("qrc:/qt/qml"));
    QQmlComponent component(&engine_);
    component.setData(kWindow, QUrl::fromLocalFile(QStringLiteral("/shell_rest_test.qml")));
    EXPECT_TRUE(component.isReady()) << component.errorString().toStdString();
    window_.reset(qobject_cast<QQuickWindow*>(component.createWithInitialProperties(
        {{QStringLiteral("container"), QVariant::fromValue(scope_.container())}})));
    EXPECT_NE(window_, nullptr) << component.errorString().toStdString();
    if (window_) {
      EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
    }
  }
  ~SignedInWindow() { window_.reset(); }

  QQuickWindow* window() { return window_.get(); }
  QQmlEngine& engine() { return engine_; }
  QQuickItem* find(const QString& name) { return window_ ? find_item(window_->contentItem(), name) : nullptr; }
  QQuickItem* shell() { return find(QStringLiteral("role-shell")); }
  bool select(const QString& tab) {
    QQuickItem* s = shell();
    if (s == nullptr) return false;
    QMetaObject::invokeMethod(s, "selectTab", Q_ARG(QVariant, tab));
    return QTest::qWaitFor([&] { return find(QStringLiteral("tab-stack-") + tab) != nullptr; }, 10000);
  }
  // A click at the middle of the shown item `name`, scrolled into the window by the list it
  // stands in, once it stood still for 150 ms (not on a page still sliding in).
  bool tap(const QString& name) {
    QQuickItem* item = nullptr;
    QPointF last(-1, -1);
    QElapsedTimer still;
    const bool ready = QTest::qWaitFor(
        [&] {
          item = find(name);
          if (item == nullptr) return false;
          reveal(item);
          const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
          if (at != last) {
            last = at;
            still.start();
            return false;
          }
          return still.elapsed() >= 150;
        },
        10000);
    if (!ready) return false;
    QTest::mouseClick(window_.get(), Qt::LeftButton, {}, last.toPoint());
    QCoreApplication::processEvents();
    return true;
  }
  // Until the window has drawn nothing for `quiet_ms` (at most `limit_ms`): the entry animations
  // of what is shown have said their piece.
  bool settle(int quiet_ms, int limit_ms) {
    FrameCount count(window_.get());
    QElapsedTimer total, quiet;
    total.start();
    quiet.start();
    int seen = 0;
    while (total.elapsed() < limit_ms) {
      ::velto::ui::core_bridge::testing::wait_for_events(20);
      if (count.frames != seen) {
        seen = count.frames;
        quiet.restart();
      }
      if (quiet.elapsed() >= quiet_ms) return true;
    }
    return false;
  }
  // The frames drawn over `ms` of the event loop running.
  int frames_over(int ms) {
    FrameCount count(window_.get());
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < ms) ::velto::ui::core_bridge::testing::wait_for_events(20);
    return count.frames;
  }

 private:
  frame::ManualTimerSource timers_;
  ReadyScope scope_;
  QQmlEngine engine_;
  std::unique_ptr<QQuickWindow> window_;
};

struct RestCase {
  const char* tab;
  bool teller;
};

class ShellAtRest : public testing::ShellCoreTest, public ::testing::WithParamInterface<RestCase> {
 protected:
  void SetUp() override {
    testing::ShellCoreTest::SetUp();
    Motion::instance()->setChoice(MotionChoice::full);
  }
};

// Left alone on the tab after its entry animations (the rail's brand mark greets for 8 s), the
// terminal draws nothing for 5 s.
TEST_P(ShellAtRest, DrawsNoFrameOnceItsEntryAnimationsSettled) {
  const RestCase c = GetParam();
  SignedInWindow shown(core, c.teller);
  ASSERT_NE(shown.shell(), nullptr);
  ASSERT_TRUE(shown.select(QString::fromLatin1(c.tab))) << c.tab;
  // The longest entry animation is the brand mark's one orbit; a loop that never ends keeps the
  // window drawing past the limit.
  EXPECT_TRUE(shown.settle(1500, 20000)) << "the " << c.tab << " tab kept drawing for 20 s";
  EXPECT_EQ(shown.frames_over(5000), 0) << "frames drawn at rest on the " << c.tab << " tab; still running:\n"
                                        << running_under({shown.window(), &shown.engine(), QCoreApplication::instance()}).toStdString();
}

INSTANTIATE_TEST_SUITE_P(Tabs, ShellAtRest,
                         ::testing::Values(RestCase{"sell", true}, RestCase{"queue", true}, RestCase{"orders", true},
                                           RestCase{"till", true}, RestCase{"settings", true},
                                           RestCase{"bills", false}, RestCase{"me", false}),
                         [](const ::testing::TestParamInfo<RestCase>& info) {
                           return std::string(info.param.tab) + (info.param.teller ? "_teller" : "_waiter");
                         });

// The functions the sell tab reads its menu and cart with.
namespace sell_fn {
constexpr int can = ::velto::ui::core_bridge::fn::can;
constexpr int cart_change = ::velto::ui::core_bridge::fn::cart_change;
constexpr int cart_view = core_bridge::fn::cart_view;
constexpr int list_categories = ::velto::ui::core_bridge::fn::list_categories;
constexpr int list_item_addons = ::velto::ui::core_bridge::fn::list_item_addons;
constexpr int list_item_modifier_groups = ::velto::ui::core_bridge::fn::list_item_modifier_groups;
constexpr int list_menu_items = ::velto::ui::core_bridge::fn::list_menu_items;
}  // namespace sell_fn

class SellBarAtRest : public testing::ShellCoreTest {
 protected:
  void SetUp() override {
    testing::ShellCoreTest::SetUp();
    Motion::instance()->setChoice(MotionChoice::full);
  }
};

// A phone's sell bar whose count rises as an item is added: the count pops once, then the
// terminal draws nothing again (the pop has said its piece; nothing of the bar loops).
TEST_F(SellBarAtRest, APhonesSellBarPopsItsCountOnceThenRests) {
  namespace cb = core_bridge;
  cb::CartLineView line = testing::latte_line();
  cb::CartTotals one;
  one.item_count = 1;
  one.subtotal_minor = one.total_minor = 4500;
  fake.answer(sell_fn::can, true);
  fake.answer(sell_fn::list_categories, QList<cb::CategoryView>{testing::coffee_category()});
  fake.answer(sell_fn::list_menu_items, QList<cb::MenuItemView>{testing::latte_item()});
  fake.answer(sell_fn::list_item_addons, QList<cb::ItemAddonView>{});
  fake.answer(sell_fn::list_item_modifier_groups, QList<cb::ModifierGroupView>{});
  cb::CartView loaded;
  loaded.lines = {line};
  loaded.totals = one;
  fake.answer(sell_fn::cart_view, loaded);
  cb::CartView two;
  line.qty = 2;
  line.line_total_minor = 9000;
  two.lines = {line};
  two.totals.item_count = 2;
  two.totals.subtotal_minor = two.totals.total_minor = 9000;
  fake.answer(sell_fn::cart_change, two);
  SignedInWindow shown(core, true);
  ASSERT_NE(shown.shell(), nullptr);
  shown.window()->resize(390, 844);
  ASSERT_TRUE(shown.select(QStringLiteral("sell")));
  ASSERT_TRUE(QTest::qWaitFor([&] { return shown.find(QStringLiteral("sell-bar-count")) != nullptr; }, 20000));
  EXPECT_TRUE(shown.settle(1500, 20000)) << "the sell tab kept drawing for 20 s";
  QQuickItem* pop = shown.find(QStringLiteral("sell-bar-count-pop"));
  ASSERT_NE(pop, nullptr);
  ASSERT_TRUE(shown.tap(QStringLiteral("tile-latte")));
  bool popped = false;
  EXPECT_TRUE(QTest::qWaitFor(
      [&] {
        popped = popped || pop->property("progress").toReal() > 0;
        return popped && pop->property("progress").toReal() == 0;
      },
      10000))
      << "the count did not pop, or its pop never ended";
  EXPECT_TRUE(shown.settle(1500, 20000));
  EXPECT_EQ(shown.frames_over(3000), 0) << "frames drawn at rest after the pop; still running:\n"
                                        << running_under({shown.window(), &shown.engine(), QCoreApplication::instance()}).toStdString();
}

using ShellAppearance = testing::ShellCoreTest;

// Dark and reduced motion picked on the appearance card (the teller's settings, the waiter's Me
// tab) go into the preference file: the next start reads them back.
TEST_F(ShellAppearance, TheThemeAndMotionPickedAreKeptForTheNextStart) {
  struct Case {
    const char* tab;
    bool teller;
  } cases[] = {{"settings", true}, {"me", false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.tab);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("prefs.ini"));
    {
      auto opened = frame::HostVault::open(file);
      ASSERT_TRUE(opened.vault);
      SignedInWindow shown(core, c.teller, opened.vault);
      ASSERT_TRUE(shown.select(QString::fromLatin1(c.tab)));
      ASSERT_TRUE(shown.tap(QStringLiteral("theme-dark")));
      ASSERT_TRUE(shown.tap(QStringLiteral("motion-reduced")));
      EXPECT_EQ(Theme::instance()->choice(), ThemeChoice::dark);
      EXPECT_EQ(Motion::instance()->choice(), MotionChoice::reduced);
    }
    auto reopened = frame::HostVault::open(file);
    ASSERT_TRUE(reopened.vault);
    EXPECT_EQ(reopened.vault->theme_mode(), ThemeChoice::dark);
    EXPECT_EQ(reopened.vault->motion(), MotionChoice::reduced);
    // The process's other tests start light, with full motion.
    Theme::instance()->setChoice(ThemeChoice::light);
    Motion::instance()->setChoice(MotionChoice::full);
  }
}

}  // namespace shell_rest_test
}  // namespace velto::ui::shell
