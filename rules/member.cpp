/*
 * Brings phone numbers, member ids and order numbers into their standard text forms.
 * normalize_phone rewrites prefixes on the output of normalize_digits and gives none for a number
 * that doesn't fit. The order number functions never refuse: resolve_display_number tries the
 * given text, then the order reference, then the device code, and a reference that doesn't fit
 * falls back to the bare number.
 */
#include "rules/member.h"

#include <charconv>
#include <vector>

#include <fmt/format.h>

#include "rules/text.h"

namespace velto::rules {
namespace {

// Counts decoded characters, not bytes: a 33rd one makes normalize_phone refuse the text, even if
// it is only punctuation.
constexpr std::size_t kMaxPhoneInputChars = 32;

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// A signed 64-bit decimal: optional "+" or "-", then digits only, no overflow.
std::optional<std::int64_t> parse_i64(std::string_view s) {
  // std::from_chars accepts "-" but not "+", so the plus is removed here. A digit must follow it,
  // otherwise "+-5" would pass as -5.
  if (!s.empty() && s.front() == '+') {
    s.remove_prefix(1);
    if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  }
  std::int64_t v = 0;
  const auto [ptr, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

}  // namespace

std::string normalize_digits(std::string_view text) {
  std::string out;
  std::size_t pos = 0;
  while (pos < text.size()) {
    const char32_t c = next_scalar(text, pos);
    // ASCII, Arabic-Indic and Extended Arabic-Indic digits all come out as ASCII; everything else,
    // including "+" and spaces, is dropped.
    if (c >= U'0' && c <= U'9') {
      out.push_back(static_cast<char>(c));
    } else if (c >= 0x0660 && c <= 0x0669) {
      out.push_back(static_cast<char>('0' + (c - 0x0660)));
    } else if (c >= 0x06F0 && c <= 0x06F9) {
      out.push_back(static_cast<char>('0' + (c - 0x06F0)));
    }
  }
  return out;
}

std::optional<std::string> normalize_phone(std::string_view text) {
  std::size_t chars = 0;
  for (std::size_t pos = 0; pos < text.size(); ++chars) {
    if (chars == kMaxPhoneInputChars) return std::nullopt;
    next_scalar(text, pos);
  }
  std::string d = normalize_digits(text);
  // Exactly one prefix rewrite applies: a number that still begins "0" after its "00" was
  // dropped keeps that "0".
  if (d.size() >= 2 && starts_with(d, "00")) {
    if (d.size() == 2) return std::nullopt;
    d.erase(0, 2);
  } else if (d.size() >= 2 && starts_with(d, "20")) {
  } else if (starts_with(d, "0")) {
    // A national number of eleven digits beginning 010 becomes twelve beginning 2010.
    d.replace(0, 1, "20");
  } else if (d.size() == 10 && starts_with(d, "1")) {
    d.insert(0, "20");
  }
  if (d.size() < 10 || d.size() > 15) return std::nullopt;
  // Runs after the rewrites, so every way of typing a mobile number meets the same length check.
  // Other numbers need only 10 to 15 digits.
  for (std::string_view mobile : {"2010", "2011", "2012", "2015"}) {
    if (starts_with(d, mobile) && d.size() != 12) return std::nullopt;
  }
  return d;
}

bool is_member_id(std::string_view text) {
  // "M" followed by 22 characters, each a letter, digit, "-" or "_".
  if (text.size() != 23 || text.front() != 'M') return false;
  for (char c : text.substr(1)) {
    const bool ok = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    if (!ok) return false;
  }
  return true;
}

std::string format_order_ref(std::string_view branch_code, std::string_view date_code,
                             std::string_view device_code, std::int64_t sequence) {
  // Four digits is a minimum width: 42 becomes 0042, while 12345 is kept whole.
  return fmt::format("{}-{}-{}-{:04}", branch_code, date_code, device_code, sequence);
}

std::string display_order_number(std::string_view device_code, std::int64_t order_number) {
  if (device_code.empty()) return std::to_string(order_number);
  return fmt::format("{}-{}", device_code, order_number);
}

std::string display_number_from_order_ref(std::optional<std::string_view> order_ref, std::int64_t order_number) {
  if (!order_ref) return std::to_string(order_number);
  std::string_view base = *order_ref;
  std::string_view suffix;
  // A "~" at the very end isn't split off; it stays in the last field, which then fails to parse
  // as a number.
  if (const std::size_t tilde = base.find('~'); tilde != std::string_view::npos && tilde + 1 < base.size()) {
    suffix = base.substr(tilde + 1);
    base = base.substr(0, tilde);
  }
  std::vector<std::string_view> fields;
  for (std::size_t start = 0;;) {
    const std::size_t dash = base.find('-', start);
    fields.push_back(base.substr(start, dash == std::string_view::npos ? std::string_view::npos : dash - start));
    if (dash == std::string_view::npos) break;
    start = dash + 1;
  }
  if (fields.size() != 4) return std::to_string(order_number);
  // The reference is used only if its sequence agrees with order_number. For 42, "B-D-K2-0042~x"
  // gives "K2-42~x"; for 43 it gives "43".
  if (fields[3].size() < 4 || parse_i64(fields[3]) != order_number) return std::to_string(order_number);
  std::string out = display_order_number(fields[2], order_number);
  if (!suffix.empty()) {
    out.push_back('~');
    out.append(suffix);
  }
  return out;
}

std::string resolve_display_number(std::optional<std::string_view> display_number,
                                   std::optional<std::string_view> order_ref,
                                   std::optional<std::string_view> device_code, std::int64_t order_number) {
  if (display_number) {
    if (const std::string_view given = trim_white_space(*display_number); !given.empty()) return std::string(given);
  }
  // Once a reference is present, device_code is not consulted, even if the reference doesn't fit.
  if (order_ref) return display_number_from_order_ref(order_ref, order_number);
  return display_order_number(device_code ? trim_white_space(*device_code) : std::string_view(), order_number);
}

}  // namespace velto::rules
