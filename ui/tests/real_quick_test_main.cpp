// The runner of the Qt Quick tests that drive screens through the real libvelto_core.so: started
// as the program starts (frame/start_up.h), on the kit's fonts only, with the frame's modules, the
// manual animation clock `testClock` and the real-core harness as the context property `real`
// (ui/testing/real_core_script.h), a FakeCloud on 127.0.0.1 behind it.
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "app_quick_imports.h"
#include "frame/start_up.h"
#include "real_core_script.h"
#include "ui_test_support.h"

Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)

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
    if (!real_) real_ = new velto::ui::testing::RealCoreScript;
    engine->rootContext()->setContextProperty(QStringLiteral("testClock"), clock_);
    engine->rootContext()->setContextProperty(QStringLiteral("real"), real_);
  }
  void cleanupTestCase() {
    delete real_;
    real_ = nullptr;
    delete clock_;
    clock_ = nullptr;
  }

 private:
  bool started_ = false;
  TestClock* clock_ = nullptr;
  velto::ui::testing::RealCoreScript* real_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  velto::ui::use_bundled_fonts_only();
  Setup setup;
  return quick_test_main_with_setup(argc, argv, "velto_ui_real", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "real_quick_test_main.moc"
