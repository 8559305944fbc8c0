// Removing personal data from a crash report before it leaves the terminal: phone numbers, e-mail
// addresses, authorisation values, labelled secrets and any value stored under a key that names
// personal data all become "[redacted]". Text and nested key-value data follow the same rules, so a
// value cannot escape by being nested or quoted. Pure functions; no crash reporter is built in yet,
// so these are the hooks one would be given.
//
// Keys (compared in lower case):
// | rule                 | matches                                | e.g.                             |
// |----------------------|----------------------------------------|----------------------------------|
// | allowed path: kept   | the key, or "<parent>.<key>", exactly  | "os.name", "device.model"        |
// | exact personal key   | the whole key                          | "pin", "key", "user", "floor"    |
// | personal fragment    | anywhere in the key                    | "phone", "token", "customer"     |
//
// Text, in this order: authorisation values ("Bearer <token>" keeps the word), labelled values
// (`label: value` or `label=value` whose label word is a personal key keeps the label), e-mail
// addresses, then phone numbers (9 to 15 digits; international with "+" or "00", else beginning
// with 0 or 20). The authorisation pass comes first so that "Authorization: Bearer <token>" does
// not lose only the word "Bearer" to the label's rule and keep the token. A value that already
// reads "[redacted]" is left as it is.
#pragma once

#include <QList>
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

namespace velto::ui::frame {

inline const QString kRedacted = QStringLiteral("[redacted]");
// The "source" tag of an error the core caught at its call boundary.
inline const QString kCoreSourceTag = QStringLiteral("velto_core");

bool is_pii_path(const std::optional<QString>& parent, const QString& key);
bool is_pii_key(const QString& key);
QString scrub_text(const QString& text);
QVariantMap scrub_map(const QVariantMap& map, const std::optional<QString>& parent = std::nullopt);
QVariant scrub_value(const QVariant& value, const std::optional<QString>& parent = std::nullopt);

struct CrashBreadcrumb {
  std::optional<QString> message;
  QString category;
  QVariantMap data;
};

struct CrashException {
  QString type;
  std::optional<QString> value;
};

struct CrashRequest {
  QString url;
  QString method;
  QString query;
  QString body;
  QVariantMap headers;
  QVariantMap cookies;
};

struct CrashEvent {
  // The uncaught error's text and stack travel here.
  std::optional<QString> message;
  // The error was one the core caught at its call boundary (a panic reply, or a failure the
  // bridge could not type).
  bool error_from_core = false;
  std::optional<QVariantMap> user;
  std::optional<CrashRequest> request;
  QList<CrashException> exceptions;
  std::optional<QString> server_name;
  QList<CrashBreadcrumb> breadcrumbs;
  QMap<QString, QString> tags;
  QVariantMap extra;
  QVariantMap contexts;
};

// The breadcrumb hook: its message and data scrubbed; none stays none.
std::optional<CrashBreadcrumb> before_breadcrumb(std::optional<CrashBreadcrumb> crumb);
// The event hook: tags the core's errors, drops the user and the server name, cuts the request to
// its address before "?", and scrubs the message, exception values, breadcrumbs, tags, extra data
// and contexts. The event is always sent.
CrashEvent before_send(CrashEvent event);

}  // namespace velto::ui::frame
