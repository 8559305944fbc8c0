// The boot's page as QML lays it out: the splash while the boot runs and retries, the error page
// with the failure's text and its retry button, and `ready` with the boot's data.
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QSignalSpy>

#include <memory>

#include "frame/boot.h"
#include "frame/testing/frame_test_fixture.h"
#include "core_bridge/gen/api_functions.h"

namespace velto::ui::frame::boot_view_test {

using std::chrono::milliseconds;

class BootViewTest : public testing::FakeCoreFixture {
 protected:
  std::unique_ptr<QObject> make_view(const BootSettings& settings) {
    engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
    set_boot_settings(engine, settings);
    QQmlComponent component(&engine);
    component.setData("import Velto.Frame\nBootView { width: 800; height: 600; autoStart: false }", QUrl());
    std::unique_ptr<QObject> view(component.create());
    EXPECT_TRUE(view) << component.errorString().toStdString();
    return view;
  }
  static bool shown(QObject* item) { return item != nullptr && item->property("visible").toBool(); }

  QQmlEngine engine;
  ManualTimerSource timers;
};

TEST_F(BootViewTest, SplashThroughTheRetriesThenTheErrorPageWhoseRetryReachesReady) {
  BootSettings settings;
  settings.settings_file = path(QStringLiteral("prefs.ini"));
  settings.platform_language = QStringLiteral("ar_SA");
  // A file where the store's folder should be: the folder cannot be made.
  settings.app_support_dir = path(QStringLiteral("not-a-folder"));
  {
    QFile file(settings.app_support_dir);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
  }
  fake.reply_to(core_bridge::fn::restore_session_cached, testing::absent_reply());
  const auto view = make_view(settings);
  ASSERT_TRUE(view);
  auto* boot = view->property("boot").value<BootNotifier*>();
  ASSERT_NE(boot, nullptr);
  EXPECT_EQ(boot->boot_settings().app_support_dir, settings.app_support_dir);  // the host's, through the engine
  boot->set_timers(timers);
  QSignalSpy ready(view.get(), SIGNAL(ready(QVariant)));
  QObject* splash = view->findChild<QObject*>(QStringLiteral("boot-splash"));
  QObject* error = view->findChild<QObject*>(QStringLiteral("boot-error"));
  ASSERT_TRUE(splash && error);

  boot->start();
  testing::settle();
  timers.advance(milliseconds(38200 - 1));
  testing::settle();
  EXPECT_TRUE(shown(splash));
  EXPECT_FALSE(view->property("failed").toBool());
  // The error page's content is made once the boot failed, not while it runs.
  EXPECT_EQ(view->findChild<QObject*>(QStringLiteral("error-retry")), nullptr);
  timers.advance(milliseconds(1));
  testing::settle();
  EXPECT_TRUE(view->property("failed").toBool());
  QObject* retry = view->findChild<QObject*>(QStringLiteral("error-retry"));
  ASSERT_NE(retry, nullptr);
  EXPECT_EQ(retry->property("label").toString(), QStringLiteral("إعادة المحاولة"));
  QObject* state = retry->parent();
  while (state != nullptr && !state->property("message").isValid()) state = state->parent();
  ASSERT_NE(state, nullptr);
  EXPECT_TRUE(state->property("message").toString().contains(QStringLiteral("cannot be created")));

  // The folder can be made now; the retry button boots.
  QFile::remove(settings.app_support_dir);
  QMetaObject::invokeMethod(retry, "tapped");
  testing::settle();
  ASSERT_EQ(ready.count(), 1);
  EXPECT_TRUE(ready.at(0).at(0).value<BootData>().valid());
  EXPECT_EQ(boot->status(), BootNotifier::Status::Ready);
}

}  // namespace velto::ui::frame::boot_view_test
