// The runner of the Qt Quick tests: started as the program starts (frame/start_up.h), on the kit's
// fonts only (no system font to fall back on), with the kit's module and a manual animation clock
// that tests move through the context property `testClock`. The app frame's runner also imports
// the frame's modules and gives the scripted fake core (ui/testing/scripted_core.h) as the context
// property `scripted`.
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "frame/start_up.h"
#include "ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)
#ifdef VELTO_APP_QUICK_TESTS
#include "app_quick_imports.h"
#include "scripted_core.h"
#endif

namespace {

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
#ifdef VELTO_APP_QUICK_TESTS
    if (!scripted_) scripted_ = new velto::ui::testing::ScriptedCore;
    engine->rootContext()->setContextProperty(QStringLiteral("scripted"), scripted_);
#endif
  }
  void cleanupTestCase() {
    delete clock_;
    clock_ = nullptr;
#ifdef VELTO_APP_QUICK_TESTS
    delete scripted_;
    scripted_ = nullptr;
#endif
  }

 private:
  bool started_ = false;
  TestClock* clock_ = nullptr;
#ifdef VELTO_APP_QUICK_TESTS
  velto::ui::testing::ScriptedCore* scripted_ = nullptr;
#endif
};

}  // namespace

int main(int argc, char** argv) {
  velto::ui::use_bundled_fonts_only();
  Setup setup;
  return quick_test_main_with_setup(argc, argv, "velto_ui", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "quick_test_main.moc"
