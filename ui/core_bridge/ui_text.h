// A text to show: a key of the core's text catalog, a core error, or a literal text, resolved to
// a string only when shown, so it follows the language in force.
//
// human_message turns a VeltoError into the text staff read (the core's own words for the errors
// it knows, the catalog's text of a key for the fixed English messages, else the message itself):
// | Kind            | Text                                                                     |
// |-----------------|--------------------------------------------------------------------------|
// | offline         | a known detail's text, else "err.offline_no_setup" (the detail never)    |
// | unauthenticated | or(detail)                                                               |
// | validation      | or(detail) when the field is blank or the detail known; else             |
// |                 | or(field with "_" as spaces + " " + detail)                              |
// | server          | code "PIN_THROTTLED": "login.pin_wait" with {seconds} = detail;          |
// |                 | else or(detail)                                                          |
// | transient       | "err.network"                                                            |
// | forbidden       | the action when not blank and the resource is "deal", a refusal code      |
// |                 | (^[A-Z][A-Z0-9_]+$) or a resource whose action the core translated       |
// |                 | ("approval", "staff_drink", "waste", "till"); else "err.not_allowed"     |
// | internal        | or(detail)                                                               |
// or(message): blank -> "err.generic"; one of the known messages -> its key's text (whole,
// case-sensitive, untrimmed); else the message unchanged. Every branch returns a text.
// An internal failure of the terminal's own store that no retry mends is said first, whatever
// the rest of the detail: SQLite's "database or disk is full" anywhere in it is
// "err.storage_full", "attempt to write a readonly database" "err.storage_read_only" (the
// detail itself goes to the log as the failure is received, reply.cpp).
#pragma once

#include <functional>
#include <optional>

#include <QHash>
#include <QHashFunctions>
#include <QString>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "core_bridge/velto_error.h"

namespace velto::ui::core_bridge {

// A key's text in the language in force.
using Translate = std::function<QString(const QString& key)>;

QString human_message(const VeltoError& error, const Translate& tr);
// The text key of a known message (matched whole, or by the fixed start of one that goes on with
// figures), or an empty string.
QString known_message_key(const QString& message);
// The fixed messages of the core and the server known whole, each with its text key.
const QHash<QString, QString>& known_messages();
// "err.storage_full" or "err.storage_read_only" for an internal failure of the terminal's store
// that way (above); else an empty string.
QString storage_refusal_key(const VeltoError& error);

struct UiText {
  Q_GADGET
  QML_VALUE_TYPE(uiText)
  // The catalog key to show, resolved in the language in force; undefined when the text is not a key.
  Q_PROPERTY(QVariant key READ qml_key)
  // The core error whose human message to show; undefined when the text is not an error.
  Q_PROPERTY(QVariant error READ qml_error)
  // Words to show as they are; undefined when the text is a key or an error.
  Q_PROPERTY(QVariant literal READ qml_literal)
 public:
  std::optional<QString> key;
  std::optional<VeltoError> error;
  std::optional<QString> literal;

  static UiText of_key(QString k) {
    UiText t;
    t.key = std::move(k);
    return t;
  }
  static UiText of_error(VeltoError e) {
    UiText t;
    t.error = std::move(e);
    return t;
  }
  static UiText of_literal(QString l) {
    UiText t;
    t.literal = std::move(l);
    return t;
  }

  // The key's text, else the error's human message, else the literal, else "".
  QString resolve(const Translate& tr) const;
  // "UiText(sync.retry)": the first set one of key, error (its text form) and literal.
  QString text_form() const;
  bool operator==(const UiText&) const = default;

  QVariant qml_key() const { return key ? QVariant(*key) : QVariant(); }
  QVariant qml_error() const { return error ? QVariant::fromValue(*error) : QVariant(); }
  QVariant qml_literal() const { return literal ? QVariant(*literal) : QVariant(); }
};

size_t qHash(const UiText& t, size_t seed = 0);

}  // namespace velto::ui::core_bridge
