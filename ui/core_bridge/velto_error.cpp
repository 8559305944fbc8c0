/*
 * Builds errors that carry several fields, names them for logs, and moves them to and from the
 * wire. `put` writes the kind's number and then that kind's fields; `get` reads the number first
 * and lets it choose which fields follow. The two must keep the same field order, because nothing
 * on the wire marks where one field ends and which comes next.
 */
#include "core_bridge/velto_error.h"

namespace velto::ui::core_bridge {

VeltoError VeltoError::forbidden(QString resource, QString action) {
  VeltoError e;
  e.kind = Kind::Forbidden;
  e.resource = std::move(resource);
  e.action = std::move(action);
  return e;
}

VeltoError VeltoError::validation(QString field, QString detail) {
  VeltoError e;
  e.kind = Kind::Validation;
  e.field = std::move(field);
  e.detail = std::move(detail);
  return e;
}

VeltoError VeltoError::server(quint16 status, QString code, QString detail) {
  VeltoError e;
  e.kind = Kind::Server;
  e.status = status;
  e.code = std::move(code);
  e.detail = std::move(detail);
  return e;
}

QString VeltoError::kind_name() const {
  switch (kind) {
    case Kind::Offline: return QStringLiteral("offline");
    case Kind::Unauthenticated: return QStringLiteral("unauthenticated");
    case Kind::Forbidden: return QStringLiteral("forbidden");
    case Kind::Validation: return QStringLiteral("validation");
    case Kind::Server: return QStringLiteral("server");
    case Kind::Transient: return QStringLiteral("transient");
    case Kind::Internal: return QStringLiteral("internal");
  }
  return QStringLiteral("internal");
}

QString VeltoError::text_form() const {
  switch (kind) {
    case Kind::Forbidden:
      // Both values go in with one `arg` call, so a "%2" inside `resource` stays as text; chained
      // calls would put `action` there.
      return QStringLiteral("VeltoError.forbidden(resource: %1, action: %2)").arg(resource, action);
    case Kind::Validation:
      return QStringLiteral("VeltoError.validation(field: %1, detail: %2)").arg(field, detail);
    case Kind::Server:
      // The status can be filled in first because its digits cannot form a placeholder; `code` and
      // `detail` then go in together.
      return QStringLiteral("VeltoError.server(status: %1, code: %2, detail: %3)").arg(status).arg(code, detail);
    default:
      return QStringLiteral("VeltoError.%1(detail: %2)").arg(kind_name(), detail);
  }
}

void put(WireWriter& w, const VeltoError& e) {
  // The enum's own value is sent, so Forbidden goes out as 2. Reordering Kind would break
  // agreement with the literal tags in `get`.
  w.fixed(static_cast<qint32>(e.kind));
  switch (e.kind) {
    case VeltoError::Kind::Forbidden:
      put(w, e.resource);
      put(w, e.action);
      return;
    case VeltoError::Kind::Validation:
      put(w, e.field);
      put(w, e.detail);
      return;
    case VeltoError::Kind::Server:
      put(w, e.status);
      put(w, e.code);
      put(w, e.detail);
      return;
    default:
      put(w, e.detail);
      return;
  }
}

bool get(WireReader& r, VeltoError& e) {
  qint32 tag = 0;
  if (!r.fixed(tag)) return false;
  // Clears what the caller's object held, so fields of an earlier error cannot linger and upset
  // `operator==`.
  e = VeltoError();
  switch (tag) {
    case 2:
      e.kind = VeltoError::Kind::Forbidden;
      return get(r, e.resource) && get(r, e.action);
    case 3:
      e.kind = VeltoError::Kind::Validation;
      return get(r, e.field) && get(r, e.detail);
    case 4:
      e.kind = VeltoError::Kind::Server;
      return get(r, e.status) && get(r, e.code) && get(r, e.detail);
    case 0:
    case 1:
    case 5:
    case 6:
      // The case labels admit just these four tags, so the cast yields a named kind: 5 becomes
      // Transient.
      e.kind = static_cast<VeltoError::Kind>(tag);
      return get(r, e.detail);
    default:
      return r.fail(QStringLiteral("VeltoError tag %1 is not implemented").arg(tag));
  }
}

}  // namespace velto::ui::core_bridge
