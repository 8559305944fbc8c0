// The signed-in shell left alone, in a shown window over the fake core: once its entry animations
// have settled it draws no frame on any tab (one test per tab); and the theme and motion picked on
// the appearance card through the shell are kept in the preference file for the next start.
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <memory>
#include <string>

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
  if (item == nullptr) return nullptr;
  if (item->objectName() == name && item->isVisible()) return item;
  for (QQuickItem* child : item->childItems()) {
    if (QQuickItem* found = find_item(child, name)) return found;
  }
  return nullptr;
}

// Counts the frames the window draws.
struct FrameCount {
  explicit FrameCount(QQuickWindow* window) {
    QObject::connect(window, &QQuickWindow::afterRendering, window, [this] { ++frames; }, Qt::DirectConnection);
  }
  int frames = 0;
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
    if (window_) EXPECT_TRUE(QTest::qWaitForWindowExposed(window_.get()));
  }
  ~SignedInWindow() { window_.reset(); }

  QQuickWindow* window() { return window_.get(); }
  QQuickItem* find(const QString& name) { return window_ ? find_item(window_->contentItem(), name) : nullptr; }
  QQuickItem* shell() { return find(QStringLiteral("role-shell")); }
  bool select(const QString& tab) {
    QQuickItem* s = shell();
    if (s == nullptr) return false;
    QMetaObject::invokeMethod(s, "selectTab", Q_ARG(QVariant, tab));
    return QTest::qWaitFor([&] { return find(QStringLiteral("tab-stack-") + tab) != nullptr; }, 10000);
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
      QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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
    while (t.elapsed() < ms) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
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
  EXPECT_EQ(shown.frames_over(5000), 0) << "frames drawn at rest on the " << c.tab << " tab";
}

INSTANTIATE_TEST_SUITE_P(Tabs, ShellAtRest,
                         ::testing::Values(RestCase{"sell", true}, RestCase{"queue", true}, RestCase{"orders", true},
                                           RestCase{"till", true}, RestCase{"settings", true},
                                           RestCase{"bills", false}, RestCase{"me", false}),
                         [](const ::testing::TestParamInfo<RestCase>& info) {
                           return std::string(info.param.tab) + (info.param.teller ? "_teller" : "_waiter");
                         });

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
      for (const char* key : {"theme-dark", "motion-reduced"}) {
        QQuickItem* segment = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (segment = shown.find(QString::fromLatin1(key))) != nullptr; }, 10000))
            << key;
        const QPointF at = segment->mapToScene(QPointF(segment->width() / 2, segment->height() / 2));
        QTest::mouseClick(shown.window(), Qt::LeftButton, {}, at.toPoint());
        QCoreApplication::processEvents();
      }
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
