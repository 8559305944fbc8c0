// Preloaded (LD_PRELOAD) into the built velto by the tests that run it as a process against a
// stand-in of the cloud service of their own: hands the app's boot the address named by
// VELTO_TEST_CLOUD_URL, as a test host's boot settings do (frame/boot.h: the engine's property
// "velto.boot_settings", whose keys left out keep the program's own), so that the program itself
// runs unchanged, built with an empty address (every preset but `run`). Without the variable it
// does nothing.
//
// The address goes onto the engine of the first QQuickView at the first event that view gets once
// its engine is made (at the latest the child event of the host's component for the root, which is
// made before the root and its boot): an application-wide event filter sees every event.
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QQmlEngine>
#include <QQuickView>
#include <QString>
#include <QVariantMap>

namespace {

class CloudAddress : public QObject {
 public:
  explicit CloudAddress(QString url) : url_(std::move(url)) {}

  bool eventFilter(QObject* object, QEvent* event) override {
    if (!done_) {
      // A view still being made is no QQuickView yet to qobject_cast, and has no engine until its
      // own constructor made one.
      auto* view = qobject_cast<QQuickView*>(object);
      if (view != nullptr && view->engine() != nullptr) {
        view->engine()->setProperty("velto.boot_settings", QVariantMap{{QStringLiteral("baseUrl"), url_}});
        done_ = true;
      }
    }
    return QObject::eventFilter(object, event);
  }

 private:
  QString url_;
  bool done_ = false;
};

void install() {
  const QString url = qEnvironmentVariable("VELTO_TEST_CLOUD_URL");
  if (url.isEmpty()) return;
  auto* filter = new CloudAddress(url);
  filter->setParent(QCoreApplication::instance());
  QCoreApplication::instance()->installEventFilter(filter);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(install)
