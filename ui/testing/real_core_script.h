// RealCoreScript: the real-core harness (real_core.h) for Qt Quick tests, given to them as the
// context property `real`. A test starts the real libvelto_core.so on its temporary store, makes
// the notifiers' shared state over it, scripts the FakeCloud's answers and reads what was sent and
// what the core keeps:
//
//   verify(real.start())
//   real.serve("POST", "/auth/activate-device", 200, '{"branch_id":"...","branch_name":"Zamalek"}')
//   const auth = authC.createObject(root, { shared: real.newSharedState() })
//   ...
//   compare(real.bodiesOf("POST", "/auth/activate-device"), ['{"code":"12345678",...}'])
//   compare(real.boundBranch(), "...")
//
// GUI thread only. One per process: it owns the bridge.
#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

#include "real_core.h"

namespace velto::ui::testing {

class RealCoreScript : public QObject {
  Q_OBJECT
  Q_PROPERTY(QString org READ org CONSTANT)
 public:
  explicit RealCoreScript(QObject* parent = nullptr);
  ~RealCoreScript() override;

  QString org() const { return QString::fromLatin1(RealCore::kOrg); }

  // Starts the core (once; later calls answer whether it is running).
  Q_INVOKABLE bool start();
  // The shared state of a ready scope over the real core, owned by this object.
  Q_INVOKABLE QObject* newSharedState();
  // Every later request to (method, path) gets this answer.
  Q_INVOKABLE void serve(const QString& method, const QString& path, int status, const QString& body);
  // The service's sign-in answer for "Mona" in `role` (RealCore::serve_sign_in).
  Q_INVOKABLE void serveSignIn(const QString& role) { real_.serve_sign_in(role.toStdString()); }
  // The bodies of the requests sent to (method, path), in order; the queries of those requests.
  Q_INVOKABLE QStringList bodiesOf(const QString& method, const QString& path);
  Q_INVOKABLE QStringList queriesOf(const QString& method, const QString& path);
  // The branch the device settings bind (device_config), "" when none; whether someone is signed in.
  Q_INVOKABLE QString boundBranch() const;
  Q_INVOKABLE bool signedIn() const;

 private:
  RealCore real_;
  bool started_ = false;
};

}  // namespace velto::ui::testing
