/*
 * Redacts personal data by two routes that meet in nested data: keys are tested against word
 * lists, and text goes through four regular-expression passes, each working on the result of the
 * one before. scrub_map and scrub_value call each other down through maps and lists, handing on
 * the nearest key as the parent, and strings end up in scrub_text. The breadcrumb and event hooks
 * apply these to a report's parts. The shared state is constant: the lists, and patterns built
 * once on first use.
 */
#include "frame/crash_scrub.h"

#include <QRegularExpression>
#include <QStringList>

#include <array>
#include <utility>

namespace velto::ui::frame {

namespace scrub {

// Without these, "app.name" would be redacted, since "name" is a personal fragment. Entries must
// be lower case, because is_pii_path lowers both parent and key before comparing.
const std::array<const char*, 13> kAllowedPaths = {
    "os.name",     "runtime.name",     "browser.name",     "sdk.name",   "job.name",      "app.name",     "package.name",
    "integration.name", "transaction.name", "span.name", "event.name", "device.family", "device.model"};

// Matched whole because as fragments they would hit ordinary keys: "pin" sits inside "pinned" and
// "key" inside "keyboard".
const std::array<const char*, 21> kExactKeys = {"pass", "pin",  "otp",  "lat",  "lng",  "lon",   "ssn",
                                                "nid",  "dob",  "tel",  "addr", "key",  "auth",  "user",
                                                "owner", "uid", "cvv",  "cvc",  "gps",  "pwd",   "floor"};

// Keep the size equal to the number of entries. A larger one leaves null pointers, which read as
// empty text; every key contains that, so every key outside the allowed paths would count as
// personal.
const std::array<const char*, 51> kFragments = {
    "phone",        "mobile",      "msisdn",     "whatsapp",   "email",         "name",        "customer",
    "recipient",    "address",     "street",     "building",   "apartment",     "landmark",    "unit_number",
    "delivery_notes", "postcode",  "zipcode",    "latitude",   "longitude",     "coordinate",  "geolocation",
    "national_id",  "nationalid",  "passport",   "salary",     "wage",          "payslip",     "payroll",
    "password",     "passwd",      "passphrase", "secret",     "token",         "credential",  "cookie",
    "jwt",          "bearer",      "api_key",    "apikey",     "authorization", "signature",   "private_key",
    "privatekey",   "pin_hash",    "pinhash",    "otp_code",   "sessionid",     "session_token", "iban",
    "card_number",  "cardnumber"};

template <std::size_t N>
bool contains_exactly(const std::array<const char*, N>& words, const QString& text) {
  for (const char* w : words) {
    if (text == QLatin1String(w)) return true;
  }
  return false;
}

// Capture 1 is everything up to the value, 3 the label word and 4 the value with its quotes. The
// lists go in unescaped, so their words must hold no regex characters. Short keys also match
// inside longer labels here, which is why scrub_text asks is_pii_key again.
const QRegularExpression& labelled() {
  static const QRegularExpression re = [] {
    QStringList words;
    for (const char* f : kFragments) words << QLatin1String(f);
    for (const char* k : kExactKeys) words << QLatin1String(k);
    // The literal [redacted] choice is needed because an unquoted value stops at "]": without it
    // "pin=[redacted]" would give the value "[redacted" and end up as "pin=[redacted]]".
    return QRegularExpression(QStringLiteral(R"re((("?)(\w*(?:)re") + words.join(QLatin1Char('|')) +
                                  QStringLiteral(R"re()\w*)"?\s*[:=]\s*)("[^"]*"|'[^']*'|\[redacted\]|[^,;&/?\s>)}\]"]+))re"),
                              QRegularExpression::CaseInsensitiveOption);
  }();
  return re;
}

const QRegularExpression& authorisation() {
  static const QRegularExpression re(QStringLiteral(R"(\b(bearer|basic|token)\s+[A-Za-z0-9\-._~+/=]{8,})"),
                                     QRegularExpression::CaseInsensitiveOption);
  return re;
}

const QRegularExpression& email() {
  static const QRegularExpression re(QStringLiteral(R"([\w.+-]+@[\w-]+\.[\w.-]+)"));
  return re;
}

// Finds candidates only; looks_like_phone decides. The look-arounds keep a match from being cut
// out of a longer word or dotted number.
const QRegularExpression& phone() {
  static const QRegularExpression re(QStringLiteral(R"((?<![\w.])(?:\+|00)?\d[\d ()\-]{6,18}\d(?![\w.]))"));
  return re;
}

// Counts digits alone, since the pattern also lets spaces, brackets and hyphens through.
// "2024-01-15" fits the pattern but has eight digits, so it is kept; "0020 100 123 4567" has
// fourteen, its "00" included, and is a phone.
bool looks_like_phone(const QString& candidate) {
  const bool international = candidate.startsWith(QLatin1Char('+')) || candidate.startsWith(QStringLiteral("00"));
  QString digits;
  for (QChar c : candidate) {
    if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) digits += c;
  }
  if (digits.size() < 9 || digits.size() > 15) return false;
  if (international) return true;
  return digits.startsWith(QLatin1Char('0')) || digits.startsWith(QStringLiteral("20"));
}

// Every match of `re` in `text` replaced by what `replace` gives for it.
template <class Replace>
QString replace_each(const QString& text, const QRegularExpression& re, Replace replace) {
  QString out;
  qsizetype at = 0;
  auto it = re.globalMatch(text);
  while (it.hasNext()) {
    const QRegularExpressionMatch m = it.next();
    // `at` is the end of the previous match. In "call 01012345678 now" the match spans 5 to 16, so
    // "call " is copied here and " now" after the loop.
    out += QStringView(text).mid(at, m.capturedStart() - at);
    out += replace(m);
    at = m.capturedEnd();
  }
  out += QStringView(text).mid(at);
  return out;
}

}  // namespace scrub

// Allowed paths are asked first, or the fragment "name" would claim them. "App" with "name" gives
// "app.name" and is kept; "item" with "name" falls through to the fragments and is personal.
bool is_pii_path(const std::optional<QString>& parent, const QString& key) {
  const QString k = key.toLower();
  if (parent && scrub::contains_exactly(scrub::kAllowedPaths, parent->toLower() + QLatin1Char('.') + k)) return false;
  if (scrub::contains_exactly(scrub::kAllowedPaths, k)) return false;
  if (scrub::contains_exactly(scrub::kExactKeys, k)) return true;
  for (const char* f : scrub::kFragments) {
    if (k.contains(QLatin1String(f))) return true;
  }
  return false;
}

bool is_pii_key(const QString& key) { return is_pii_path(std::nullopt, key); }

QString scrub_text(const QString& text) {
  if (text.isEmpty()) return text;
  QString out = scrub::replace_each(text, scrub::authorisation(), [](const QRegularExpressionMatch& m) {
    return m.captured(1) + QLatin1Char(' ') + kRedacted;
  });
  // "Authorization: Bearer abcdefgh12345" arrives here as "Authorization: Bearer [redacted]"; the
  // label's value ends at the space, so "Bearer" is replaced as well.
  out = scrub::replace_each(out, scrub::labelled(), [](const QRegularExpressionMatch& m) {
    if (m.captured(4).startsWith(kRedacted) || !is_pii_key(m.captured(3))) return m.captured(0);
    return m.captured(1) + kRedacted;
  });
  out = scrub::replace_each(out, scrub::email(), [](const QRegularExpressionMatch&) { return kRedacted; });
  out = scrub::replace_each(out, scrub::phone(), [](const QRegularExpressionMatch& m) {
    return scrub::looks_like_phone(m.captured(0)) ? kRedacted : m.captured(0);
  });
  return out;
}

// A personal key loses its whole value, even a nested map. Otherwise the key becomes the parent
// one level down; only the nearest key is passed, not the full path.
QVariantMap scrub_map(const QVariantMap& map, const std::optional<QString>& parent) {
  QVariantMap out;
  for (auto it = map.begin(); it != map.end(); ++it) {
    out.insert(it.key(), is_pii_path(parent, it.key()) ? QVariant(kRedacted) : scrub_value(it.value(), it.key()));
  }
  return out;
}

QVariant scrub_value(const QVariant& value, const std::optional<QString>& parent) {
  switch (value.typeId()) {
    case QMetaType::QString: return scrub_text(value.toString());
    case QMetaType::QVariantMap: return scrub_map(value.toMap(), parent);
    case QMetaType::QVariantList: {
      QVariantList out;
      // Elements get the list's own key as parent, so a map in a list under "app" still keeps its
      // "name".
      for (const QVariant& element : value.toList()) out.append(scrub_value(element, parent));
      return out;
    }
    default: return value;
  }
}

namespace scrub {

CrashBreadcrumb scrubbed(CrashBreadcrumb crumb) {
  if (crumb.message) crumb.message = scrub_text(*crumb.message);
  crumb.data = scrub_map(crumb.data);
  return crumb;
}

}  // namespace scrub

std::optional<CrashBreadcrumb> before_breadcrumb(std::optional<CrashBreadcrumb> crumb) {
  if (!crumb) return std::nullopt;
  return scrub::scrubbed(std::move(*crumb));
}

CrashEvent before_send(CrashEvent event) {
  // Replaces any "source" tag already there. The tag loop below visits it too, but neither its key
  // nor its value meets a rule.
  if (event.error_from_core) event.tags.insert(QStringLiteral("source"), kCoreSourceTag);
  event.user.reset();
  if (event.request) {
    const QString url = event.request->url;
    const qsizetype query = url.indexOf(QLatin1Char('?'));
    // Starting from an empty request drops every field not copied here, including one added to
    // CrashRequest later.
    CrashRequest kept;
    kept.url = scrub_text(query < 0 ? url : url.left(query));
    event.request = std::move(kept);
  }
  // An absent value becomes an empty string, so each exception has a value afterwards.
  for (CrashException& e : event.exceptions) e.value = scrub_text(e.value.value_or(QString()));
  event.server_name.reset();
  for (CrashBreadcrumb& crumb : event.breadcrumbs) crumb = scrub::scrubbed(std::move(crumb));
  for (auto it = event.tags.begin(); it != event.tags.end(); ++it) {
    it.value() = is_pii_key(it.key()) ? kRedacted : scrub_text(it.value());
  }
  event.extra = scrub_map(event.extra);
  // Uncaught errors travel as the message, and contexts carry what the runtime knew: both are
  // scrubbed like the rest.
  if (event.message) event.message = scrub_text(*event.message);
  // Context names serve as parents, so "name" under "runtime" is kept.
  event.contexts = scrub_map(event.contexts);
  return event;
}

}  // namespace velto::ui::frame
