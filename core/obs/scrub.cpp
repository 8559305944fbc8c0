#include "core/obs/scrub.h"

#include <array>

#include "rules/text.h"

namespace velto::obs {

namespace {

constexpr std::array<std::string_view, 68> kSensitiveKeyParts = {
    "name",      "customer",   "contact",     "person",       "employee",  "staff",      "teller",
    "email",     "phone",      "mobile",      "tel",          "whatsapp",  "dob",        "birth",
    "gender",    "national",   "passport",    "ssn",          "address",   "street",     "building",
    "apartment", "apt",        "floor",       "unit_number",  "landmark",  "district",   "zone_note",
    "latitude",  "longitude",  "lat",         "lng",          "lon",       "geo",        "coords",
    "coordinate", "pin",       "password",    "passwd",       "secret",    "token",      "bearer",
    "auth",      "key",        "credential",  "otp",          "signature", "hmac",       "cookie",
    "session",   "card",       "pan",         "cvv",          "iban",      "account_number", "wallet",
    "note",      "notes",      "comment",     "remark",       "instruction", "reason_text", "salary",
    "wage",      "payroll",    "payslip",     "deduction_note", "bank",
};

constexpr std::string_view kRedacted = "[redacted]";

bool is_ascii_digit(char c) { return c >= '0' && c <= '9'; }

bool has_digits(std::string_view text, int wanted) {
  int n = 0;
  for (char c : text) {
    if (is_ascii_digit(c) && ++n >= wanted) return true;
  }
  return false;
}

bool is_base64url(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || is_ascii_digit(c) || c == '-' || c == '_';
}

// A web token as the service issues its bearer tokens: "eyJ" (a JSON header in base64url), then
// base64url letters holding at least two dots. Its key may be anything, or it may sit in a text.
bool holds_web_token(std::string_view word) {
  for (std::size_t at = word.find("eyJ"); at != std::string_view::npos; at = word.find("eyJ", at + 1)) {
    int dots = 0;
    for (std::size_t i = at; i < word.size() && (word[i] == '.' || is_base64url(word[i])); ++i) {
      if (word[i] == '.' && ++dots == 2) return true;
    }
  }
  return false;
}

// The word's replacement, or the word itself.
std::string_view scrub_word(std::string_view word) {
  if (holds_web_token(word)) return "[redacted-token]";
  if (word.find('@') != std::string_view::npos && word.find('.') != std::string_view::npos) return "[redacted-email]";
  int digits = 0;
  for (char c : word) {
    if (is_ascii_digit(c)) {
      ++digits;
    } else if (std::string_view("()+-.").find(c) == std::string_view::npos) {
      return word;
    }
  }
  return digits >= 7 ? std::string_view("[redacted-number]") : word;
}

void scrub_object(json::Object& object) {
  for (auto& [key, value] : object) {
    if (is_sensitive_report_key(key)) {
      value = json::Value(std::string(kRedacted));
    } else {
      scrub_report_value(value);
    }
  }
}

void scrub_in_place(std::string& text) {
  if (auto s = scrub_report_text(text)) text = std::move(*s);
}

}  // namespace

bool is_sensitive_report_key(std::string_view key) {
  std::string lower(key);
  for (char& c : lower) {
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  }
  for (std::string_view part : kSensitiveKeyParts) {
    if (lower.find(part) != std::string::npos) return true;
  }
  return false;
}

std::optional<std::string> scrub_report_text(std::string_view text) {
  // The quick way out may skip only texts in which no word can change: a phone number written
  // "0100-123-4567" has no run of seven digits, yet its word must go.
  if (text.find('@') == std::string_view::npos && !has_digits(text, 7) && text.find("eyJ") == std::string_view::npos) {
    return std::nullopt;
  }
  std::string out;
  out.reserve(text.size());
  std::size_t word_start = 0;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const std::size_t at = pos;
    if (rules::is_white_space(rules::next_scalar(text, pos))) {
      out.append(scrub_word(text.substr(word_start, at - word_start)));
      out.append(text.substr(at, pos - at));
      word_start = pos;
    }
  }
  out.append(scrub_word(text.substr(word_start)));
  return out;
}

void scrub_report_value(json::Value& value) {
  if (std::string* s = value.as_string()) {
    scrub_in_place(*s);
  } else if (json::Array* a = value.as_array()) {
    for (auto& element : *a) scrub_report_value(element);
  } else if (json::Object* o = value.as_object()) {
    scrub_object(*o);
  }
}

void scrub_personal_data(ReportEvent& event) {
  if (event.user) {
    event.user->email.reset();
    event.user->username.reset();
    event.user->ip_address.reset();
    event.user->other = json::Object();
  }
  scrub_object(event.extra);
  for (auto& [key, value] : event.tags) {
    if (is_sensitive_report_key(key)) {
      value = std::string(kRedacted);
    } else {
      scrub_in_place(value);
    }
  }
  for (auto& crumb : event.breadcrumbs) {
    if (crumb.message) scrub_in_place(*crumb.message);
    scrub_object(crumb.data);
  }
  if (event.message) scrub_in_place(*event.message);
  for (auto& exception : event.exceptions) scrub_in_place(exception.value);
  event.server_name = "velto-pos-terminal";
  event.tags["pii.scrubbed"] = "true";
}

}  // namespace velto::obs
