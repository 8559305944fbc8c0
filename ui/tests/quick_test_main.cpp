// The runner of the Qt Quick tests: the kit's module, its fonts only, and a manual animation clock
// that tests move through the context property `testClock`.
#include <QObject>
#include <QQmlContext>
#include <QQmlEngine>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "design_system/typography.h"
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
  void applicationAvailable() { velto::ui::load_bundled_fonts(); }
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    if (!clock_) clock_ = new TestClock;
    engine->rootContext()->setContextProperty(QStringLiteral("testClock"), clock_);
  }
  void cleanupTestCase() {
    delete clock_;
    clock_ = nullptr;
  }

 private:
  TestClock* clock_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  velto::ui::use_bundled_fonts_only();
  Setup setup;
  return quick_test_main_with_setup(argc, argv, "velto_ui", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "quick_test_main.moc"
