// The runner of the bridge client's Qt Quick tests, started as the program starts (frame/start_up.h):
// the real libvelto_core.so (VELTO_CORE_LIBRARY)
// started on a store in a temporary folder (seeded first by `velto_test_worker quick_store`
// with a teller's session to restore and one table), so the kit's texts are the core's, and sample records as the
// context property `samples`.
#include <QObject>
#include <QProcess>
#include <QQmlContext>
#include <QQmlEngine>
#include <QTemporaryDir>
#include <QtQml/qqmlextensionplugin.h>
#include <QtQuickTest>

#include "core_bridge/core_bridge.h"
#include "core_bridge/gen/cases.h"
#include "core_bridge/testing/bridge_test_support.h"
#include "core_bridge/velto_core_start.h"
#include "frame/start_up.h"

Q_IMPORT_QML_PLUGIN(Velto_CoreBridgePlugin)
Q_IMPORT_QML_PLUGIN(Velto_DesignSystemPlugin)

namespace {

using namespace velto::ui::core_bridge;

class Samples : public QObject {
  Q_OBJECT
 public:
  Q_INVOKABLE velto::ui::core_bridge::MenuItemView menuItem(int k) const { return cases::sample_MenuItemView(k); }
  Q_INVOKABLE QVariant error(int kind) const {
    VeltoError e = VeltoError::internal(QStringLiteral("x"));
    e.kind = static_cast<VeltoError::Kind>(kind);
    return QVariant::fromValue(e);
  }
};

class Setup : public QObject {
  Q_OBJECT
 public slots:
  void applicationAvailable() {
    if (!velto::ui::frame::start_up()) qFatal("the program's start-up failed: a bundled font did not load");
  }
  void qmlEngineAvailable(QQmlEngine* engine) {
    engine->addImportPath(QStringLiteral("qrc:/qt/qml"));
    if (!started_) start();
    engine->rootContext()->setContextProperty(QStringLiteral("samples"), &samples_);
    engine->rootContext()->setContextProperty(QStringLiteral("coreStarted"), started_);
  }

 private:
  void start() {
    if (auto fault = CoreBridge::instance().init()) {
      qWarning("core bridge: %s", qPrintable(fault->message));
      return;
    }
    if (QProcess::execute(QStringLiteral(VELTO_TEST_WORKER),
                          {QStringLiteral("quick_store"), dir_.filePath(QStringLiteral("velto.db"))}) != 0) {
      qWarning("core bridge: the store could not be seeded");
      return;
    }
    VeltoConfig config;
    config.base_url = QStringLiteral("http://127.0.0.1:9");
    config.environment = QStringLiteral("test");
    config.db_path = dir_.filePath(QStringLiteral("velto.db"));
    config.locale = QStringLiteral("en");
    auto made = testing::wait(VeltoCore::start(config));
    started_ = made && made->ok();
  }

  QTemporaryDir dir_;
  Samples samples_;
  bool started_ = false;
};

}  // namespace

int main(int argc, char** argv) {
  Setup setup;
  return quick_test_main_with_setup(argc, argv, "velto_core_bridge", QUICK_TEST_SOURCE_DIR, &setup);
}

#include "quick_test_main.moc"
