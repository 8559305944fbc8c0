// The runner of the Qt Quick tests: started as the program starts (frame/start_up.h), on the kit's
// fonts only (no system font to fall back on), with the kit's module and a manual animation clock
// that tests move through the context property `testClock`. Built three ways:
// - plain: the kit's own tests;
// - VELTO_APP_QUICK_TESTS: the frame's modules too, and the scripted fake core
//   (ui/testing/scripted_core.h) as the context property `scripted`;
// - VELTO_REAL_QUICK_TESTS: the frame's modules and the real-core harness as the context property
//   `real` (ui/testing/real_core_script.h), which drives the real libvelto_core.so on a FakeCloud
//   on 127.0.0.1.
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "frame/start_up.h"
#include "ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)
#if defined(VELTO_REAL_QUICK_TESTS)
#include "app_quick_imports.h"
#include "real_core_script.h"
#elif defined(VELTO_APP_QUICK_TESTS)
#include "app_quick_imports.h"
#include "scripted_core.h"
#endif

namespace {

#if defined(VELTO_REAL_QUICK_TESTS)
#define VELTO_QUICK_HARNESS velto::ui::testing::RealCoreScript
constexpr const char* kHarnessName = "real";
constexpr const char* kRunnerName = "velto_ui_real";
#elif defined(VELTO_APP_QUICK_TESTS)
#define VELTO_QUICK_HARNESS velto::ui::testing::ScriptedCore
constexpr const char* kHarnessName = "scripted";
constexpr const char* kRunnerName = "velto_ui";
#else
constexpr const char* kRunnerName = "velto_ui";
#endif

class TestClock : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE void advance(int ms) { clock_.advance(ms); }

 private:
  velto::ui::ManualAnimationClock clock_;
};

class Setup : public QObject {
  Q_OBJECT
 public slots:
  void applicationAvailable() { started_ = velto::ui::frame::start_up(); }
  void qmlEngineAvailable(QQmlEngine* engine) {
    if (!started_) qFatal("the program's start-up failed: a bundled font did not load");
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    if (!clock_) clock_ = new TestClock;
    engine->rootContext()->setContextProperty(QStringLiteral("testClock"), clock_);
#ifdef VELTO_QUICK_HARNESS
    if (!harness_) harness_ = new VELTO_QUICK_HARNESS;
    engine->rootContext()->setContextProperty(QString::fromLatin1(kHarnessName), harness_);
#endif
  }
  void cleanupTestCase() {
    delete harness_;
    harness_ = nullptr;
    delete clock_;
    clock_ = nullptr;
  }

 private:
  bool started_ = false;
  TestClock* clock_ = nullptr;
  // Held as a QObject so that the plain runner, which has no harness, needs no type for it.
  QObject* harness_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  velto::ui::use_fixed_test_environment();
  Setup setup;
  return quick_test_main_with_setup(argc, argv, kRunnerName, QUICK_TEST_SOURCE_DIR, &setup);
}

#include "quick_test_main.moc"
