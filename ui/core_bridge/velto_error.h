// The error of a failed core call, as the core sends it: one of seven kinds with their fields.
//
// | Kind            | Fields                  |
// |-----------------|-------------------------|
// | offline         | detail                  |
// | unauthenticated | detail                  |
// | forbidden       | resource, action        |
// | validation      | field, detail           |
// | server          | status, code, detail    |
// | transient       | detail                  |
// | internal        | detail                  |
//
// Wire form: the int32 tag (the kind's number) and the kind's fields in the order above, the
// server's status as a uint16; an unknown tag does not decode. Fields a kind does not have stay
// empty. Shown to staff only through human_message (ui_text.h), never raw.
#pragma once

#include <QString>
#include <QtQml/qqmlregistration.h>

#include "core_bridge/wire.h"

namespace velto::ui::core_bridge {

namespace CoreErrors {
Q_NAMESPACE
QML_ELEMENT
enum class Kind : qint32 { Offline = 0, Unauthenticated, Forbidden, Validation, Server, Transient, Internal };
Q_ENUM_NS(Kind)
}  // namespace CoreErrors

struct VeltoError {
  Q_GADGET
  QML_VALUE_TYPE(veltoError)
  // The kind's number as CoreErrors.Kind (Offline 0 … Internal 6).
  Q_PROPERTY(int kind READ qml_kind)
  // The kind in lower-case English for logs and branching ("offline", "server", …); never shown.
  Q_PROPERTY(QString kindName READ kind_name)
  // The server's HTTP status for a server error; 0 for every other kind.
  Q_PROPERTY(int status MEMBER status)
  // The core's or server's own words, for the log and human_message; "" for a forbidden error.
  Q_PROPERTY(QString detail MEMBER detail)
  // What was refused for a forbidden error ("approval", "till", …); "" for every other kind.
  Q_PROPERTY(QString resource MEMBER resource)
  // The refused action, or a refusal code, for a forbidden error; "" for every other kind.
  Q_PROPERTY(QString action MEMBER action)
  // The input field at fault for a validation error; "" when none or for another kind.
  Q_PROPERTY(QString field MEMBER field)
  // The server's error code (e.g. "PIN_THROTTLED") for a server error; "" otherwise.
  Q_PROPERTY(QString code MEMBER code)
 public:
  using Kind = CoreErrors::Kind;

  Kind kind = Kind::Internal;
  quint16 status = 0;
  QString detail;
  QString resource;
  QString action;
  QString field;
  QString code;

  static VeltoError offline(QString detail) { return with_detail(Kind::Offline, std::move(detail)); }
  static VeltoError unauthenticated(QString detail) { return with_detail(Kind::Unauthenticated, std::move(detail)); }
  static VeltoError forbidden(QString resource, QString action);
  static VeltoError validation(QString field, QString detail);
  static VeltoError server(quint16 status, QString code, QString detail);
  static VeltoError transient(QString detail) { return with_detail(Kind::Transient, std::move(detail)); }
  static VeltoError internal(QString detail) { return with_detail(Kind::Internal, std::move(detail)); }

  int qml_kind() const { return static_cast<int>(kind); }
  // "offline", "server", ...
  QString kind_name() const;
  // "VeltoError.server(status: 404, code: c, detail: d)": for logs, never for staff.
  QString text_form() const;
  bool operator==(const VeltoError&) const = default;

 private:
  static VeltoError with_detail(Kind k, QString detail) {
    VeltoError e;
    e.kind = k;
    e.detail = std::move(detail);
    return e;
  }
};

void put(WireWriter& w, const VeltoError& e);
bool get(WireReader& r, VeltoError& e);

}  // namespace velto::ui::core_bridge
