/*
 * Forwards a QML test's calls to one RealCore, converting strings on the way. The service exists
 * from construction, so answers can be scripted before start(), while the calls that read the core
 * need a successful start() first.
 */
#include "real_core_script.h"

#include "core_bridge/gen/stubs.h"
#include "frame/providers.h"

namespace velto::ui::testing {

RealCoreScript::RealCoreScript(QObject* parent) : QObject(parent) {}

RealCoreScript::~RealCoreScript() = default;

bool RealCoreScript::start() {
  // A failed start is tried again at the next call; a successful one is not repeated.
  if (!started_) started_ = real_.start().valid();
  return started_;
}

// Having a parent also keeps the QML engine from taking ownership of the returned object.
QObject* RealCoreScript::newSharedState() {
  auto* shared = new frame::SharedState(this);
  shared->set_core(real_.core());
  return shared;
}

void RealCoreScript::serve(const QString& method, const QString& path, int status, const QString& body) {
  real_.cloud().set_reply(method.toStdString(), path.toStdString(),
                          velto::testing::Reply{.status = status, .body = body.toStdString()});
}

// Reads the service's whole record, so bodies returned by an earlier call come back again.
QStringList RealCoreScript::bodiesOf(const QString& method, const QString& path) {
  QStringList out;
  for (const auto& r : real_.cloud().requests()) {
    if (r.method == method.toStdString() && r.path == path.toStdString()) out.append(QString::fromStdString(r.body));
  }
  return out;
}

QStringList RealCoreScript::queriesOf(const QString& method, const QString& path) {
  QStringList out;
  for (const auto& r : real_.cloud().requests()) {
    if (r.method == method.toStdString() && r.path == path.toStdString()) out.append(QString::fromStdString(r.query));
  }
  return out;
}

QString RealCoreScript::boundBranch() const {
  auto config = core_bridge::api::device_config(real_.core());
  // A failed read and an unbound device both give "".
  if (!config.ok() || !config.value().branch_id) return {};
  return *config.value().branch_id;
}

bool RealCoreScript::signedIn() const {
  auto session = core_bridge::api::current_session(real_.core());
  // A failed read counts as signed out.
  return session.ok() && session.value().has_value();
}

}  // namespace velto::ui::testing
