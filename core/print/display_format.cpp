/*
 * Builds display text for money and durations from integers, without floating point, so no amount
 * is rounded. format_money_minor joins a sign, the grouped digits and the symbol, and the locale
 * decides both the symbol and the layout. Durations are cut down to whole units, never rounded up.
 * The functions share only constant tables and keep no state between calls.
 */
#include "core/print/display_format.h"

#include <array>
#include <utility>

#include "core/text/locale.h"

namespace velto::print {

namespace {

constexpr std::string_view kMinus = "\u2212";
constexpr std::string_view kIsolateLtr = "\u2066";
constexpr std::string_view kPopIsolate = "\u2069";

// Keys are upper case, as the lookup compares them with the upper-cased code.
constexpr std::array<std::pair<std::string_view, std::string_view>, 8> kArabicSymbols = {{
    {"EGP", "\u062c.\u0645"},
    {"SAR", "\u0631.\u0633"},
    {"AED", "\u062f.\u0625"},
    {"KWD", "\u062f.\u0643"},
    {"QAR", "\u0631.\u0642"},
    {"BHD", "\u062f.\u0628"},
    {"OMR", "\u0631.\u0639"},
    {"JOD", "\u062f.\u0623"},
}};

// Listed by hand so the answer does not depend on the C locale, and so negative char values are
// harmless.
bool is_space(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }

// Pads to at least two characters: 5 gives "05", 12 stays "12". Callers pass values from 0 to 59.
std::string two_digits(std::int64_t v) {
  std::string s = std::to_string(v);
  return s.size() < 2 ? "0" + s : s;
}

}  // namespace

std::string currency_symbol(std::string_view code, std::string_view language) {
  while (!code.empty() && is_space(code.front())) code.remove_prefix(1);
  while (!code.empty() && is_space(code.back())) code.remove_suffix(1);
  std::string upper(code);
  // Changes ASCII letters only; other bytes of the code pass through untouched.
  for (char& c : upper) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  if (text::is_arabic_locale(language)) {
    for (const auto& [iso, symbol] : kArabicSymbols) {
      if (iso == upper) return std::string(symbol);
    }
  }
  return upper;
}

std::string format_amount_grouped(std::int64_t amount_minor) {
  // The magnitude of the smallest int64 does not fit an int64; unsigned arithmetic holds it.
  const std::uint64_t magnitude =
      amount_minor < 0 ? 0 - static_cast<std::uint64_t>(amount_minor) : static_cast<std::uint64_t>(amount_minor);
  const std::string whole = std::to_string(magnitude / 100);
  std::string out;
  for (std::size_t i = 0; i < whole.size(); ++i) {
    // A comma goes before a digit when the digits left, itself included, are a multiple of three.
    // For 1234 that is at i = 1, giving "1,234"; i = 0 is excluded so that 123 gets no leading
    // comma.
    if (i != 0 && (whole.size() - i) % 3 == 0) out += ',';
    out += whole[i];
  }
  // Both digits are written separately so that 5 minor units give ".05" and not ".5".
  const auto cents = static_cast<unsigned>(magnitude % 100);
  out += '.';
  out += static_cast<char>('0' + cents / 10);
  out += static_cast<char>('0' + cents % 10);
  return out;
}

std::string format_money_minor(std::int64_t amount_minor, std::string_view currency_code, std::string_view locale,
                               bool plus_sign) {
  // Zero gets no sign, even when plus_sign is set.
  std::string sign;
  if (amount_minor < 0) {
    sign = kMinus;
  } else if (plus_sign && amount_minor > 0) {
    sign = "+";
  }
  const std::string digits = format_amount_grouped(amount_minor);
  const std::string symbol = currency_symbol(currency_code, locale);
  if (text::is_arabic_locale(locale)) {
    // The sign sits inside the isolate with the digits, so right-to-left text around it cannot
    // move it to the other side.
    std::string out = std::string(kIsolateLtr) + sign + digits + std::string(kPopIsolate);
    if (!symbol.empty()) out += " " + symbol;
    return out;
  }
  if (symbol.empty()) return sign + digits;
  return sign + symbol + " " + digits;
}

std::string format_duration_compact(std::int64_t seconds, std::string_view language) {
  const std::int64_t s = seconds < 0 ? 0 : seconds;
  const bool ar = text::is_arabic_locale(language);
  if (s < 3600) {
    const std::string n = std::to_string(s / 60);
    return ar ? n + " \u062f" : n + "m";
  }
  if (s < 86400) {
    const std::string h = std::to_string(s / 3600);
    // Total minutes are reduced to those past the hour: 3700 seconds are 61 minutes, which leaves
    // "01" after 1 hour.
    const std::string m = two_digits((s / 60) % 60);
    return ar ? h + " \u0633 " + m + " \u062f" : h + "h " + m + "m";
  }
  const std::string d = std::to_string(s / 86400);
  const std::string h = two_digits((s / 3600) % 24);
  return ar ? d + " \u064a " + h + " \u0633" : d + "d " + h + "h";
}

}  // namespace velto::print
