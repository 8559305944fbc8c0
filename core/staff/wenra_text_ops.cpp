/*
 * Turns the arguments and messages of a refusal into text a person can read. A caller converts
 * each JSON value with one of the var_text functions, picks a catalog text by key, with a plural
 * form where a count governs it, and then fills the placeholders. The three conversions differ in
 * what they treat specially: lists, money or times of day. Nothing here keeps state between calls,
 * and input that does not fit a rule falls back to a plainer text instead of an error.
 */
#include "core/staff/wenra_text_ops.h"

#include <array>
#include <cmath>
#include <limits>

#include "base/json/writer.h"
#include "base/time/datetime.h"
#include "core/print/display_format.h"
#include "core/print/time_format.h"
#include "core/text/catalog.h"

namespace velto::staff {

namespace {

// Ties a catalog key to the argument whose number selects its plural form.
struct CountKey {
  std::string_view key;
  std::string_view arg;
};

// A counted text missing from this table is looked up under its plain key, whatever its arguments
// hold.
constexpr std::array<CountKey, 7> kCountKeys = {{
    {"staff.n_open_shifts_week", "count"},
    {"staff.wrong_code_tries_left", "attempts"},
    {"staff.pay_reason_late", "minutes"},
    {"staff.err_checkin_too_early", "minutes"},
    {"combo.pick_n", "count"},
    {"combo.pick_up_to", "count"},
    {"deal.applies_times", "count"},
}};

constexpr std::array<std::string_view, 4> kErrorPrefixes = {
    "Conflict: ", "Bad request: ", "Not found: ", "Forbidden: "};

// An optional sign and digits only, within int64.
std::optional<std::int64_t> read_count(std::string_view text) {
  text = trim_space(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  // Catches an empty text as well as a sign with no digits after it.
  if (text.empty()) return std::nullopt;
  std::uint64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    const auto digit = static_cast<std::uint64_t>(c - '0');
    // Tested before multiplying, because unsigned arithmetic would wrap silently and a huge number
    // would pass as a small one.
    if (magnitude > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) return std::nullopt;
    magnitude = magnitude * 10 + digit;
  }
  constexpr auto max = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  if (negative) {
    // The negative range reaches one further than the positive. That last magnitude does not fit a
    // positive int64, so it is mapped to the minimum directly instead of being negated.
    if (magnitude > max + 1) return std::nullopt;
    return magnitude == max + 1 ? std::numeric_limits<std::int64_t>::min() : -static_cast<std::int64_t>(magnitude);
  }
  if (magnitude > max) return std::nullopt;
  return static_cast<std::int64_t>(magnitude);
}

std::int64_t round_to_i64(double d) {
  if (std::isnan(d)) return 0;
  const double r = std::round(d);  // half away from zero
  // As a double this bound is 2^63, one above the largest int64, so >= also stops the first value
  // that does not fit. Casting an out-of-range double is undefined behaviour, hence the clamping
  // on both sides.
  if (r >= 9223372036854775807.0) return std::numeric_limits<std::int64_t>::max();
  if (r <= -9223372036854775808.0) return std::numeric_limits<std::int64_t>::min();
  return static_cast<std::int64_t>(r);
}

std::string joined_list(const json::Array& items, bool arabic) {
  std::string out;
  for (std::size_t i = 0; i < items.size(); ++i) {
    if (i != 0) out += arabic ? "\u060C " : ", ";
    const std::string* s = items[i].as_string();
    // Strings go in bare; to_string would put them in quotes.
    out += s ? *s : json::to_string(items[i]);
  }
  return out;
}

}  // namespace

// The result is a view into the argument's characters and is valid only as long as they are.
std::string_view trim_space(std::string_view s) {
  const auto space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; };
  while (!s.empty() && space(s.front())) s.remove_prefix(1);
  while (!s.empty() && space(s.back())) s.remove_suffix(1);
  return s;
}

bool is_arabic_language(std::string_view language) {
  const std::size_t cut = language.find_first_of("-_");
  // Without a separator cut is npos, and substr then takes the whole tag.
  return language.substr(0, cut) == "ar";
}

std::string lookup_with_count_arg(std::string_view language, std::string_view key, const RefusalArgs& args) {
  for (const CountKey& k : kCountKeys) {
    if (k.key != key) continue;
    const auto it = args.find(k.arg);
    // A missing or unreadable count leaves the loop for the plain lookup below.
    if (it == args.end()) break;
    if (auto n = read_count(it->second)) return text::catalog_lookup_plural(language, key, *n);
    break;
  }
  return text::catalog_lookup(language, key);
}

std::string fill_placeholders(std::string_view text, const RefusalArgs& args) {
  std::string out(text);
  for (const auto& [name, value] : args) {
    const std::string mark = "{" + name + "}";
    // Continuing at + value.size() skips what was just inserted, so a value containing its own
    // mark cannot loop forever. Marks of names that come later in args are still filled inside it.
    for (std::size_t at = out.find(mark); at != std::string::npos; at = out.find(mark, at + value.size())) {
      out.replace(at, mark.size(), value);
    }
  }
  return out;
}

std::string strip_error_prefix(std::string_view text) {
  for (std::string_view prefix : kErrorPrefixes) {
    // Returns at the first match, so a second prefix stays part of the message.
    if (text.starts_with(prefix)) return std::string(text.substr(prefix.size()));
  }
  return std::string(text);
}

std::string_view reason_required_key(std::string_view method, std::string_view path) {
  path = path.substr(0, path.find('?'));
  if (method == "POST") {
    if (path == "/staff/adjustments") return "staff.err_reason_required_add";
    // Both slashes are needed, so /staff/adjustments/a1/stop matches and /staff/adjustments does
    // not.
    if (path.starts_with("/staff/adjustments/") && path.ends_with("/stop")) return "staff.err_reason_required_stop";
    if (path == "/staff/attendance/punch") return "staff.err_reason_required_punch";
  }
  if (path.starts_with("/staff/expense-advances/")) return "staff.err_reason_required_expense";
  return "staff.err_reason_required";
}

std::string money_text_piastres(std::int64_t piastres, bool arabic) {
  const std::string sign = piastres < 0 ? "-" : "";
  const std::string number = print::format_amount_grouped(piastres);
  // The sign is written here, ahead of EGP, which relies on format_amount_grouped giving the
  // number without a minus: -5 must read -EGP 0.05.
  return arabic ? sign + number + " \u062C.\u0645" : sign + "EGP " + number;
}

std::pair<std::string, std::string> var_text_plain(std::string_view name, const json::Value& value, bool arabic) {
  std::string text;
  if (value.is_i64()) {
    text = std::to_string(*value.as_i64());
  } else if (const std::string* s = value.as_string()) {
    text = *s;
  } else if (const json::Array* items = value.as_array()) {
    // This is the only conversion that joins a list itself; the money rule reaches it by
    // delegating here.
    text = joined_list(*items, arabic);
  } else {
    text = json::to_string(value);
  }
  return {std::string(name), std::move(text)};
}

std::pair<std::string, std::string> var_text_with_money(std::string_view name, const json::Value& value, bool arabic) {
  // The name alone is not enough: a fraction or a string under a _piastres name is shown as it
  // came.
  if (value.is_i64() && name.ends_with("_piastres")) {
    return {std::string(name), money_text_piastres(*value.as_i64(), arabic)};
  }
  if (value.is_i64()) return {std::string(name), json::to_string(value)};
  return var_text_plain(name, value, arabic);
}

std::pair<std::string, std::string> var_text_with_times(std::string_view name, const json::Value& value,
                                                        std::string_view language, const TimeZone& zone) {
  std::string text;
  if (value.is_i64()) {
    text = std::to_string(*value.as_i64());
  } else if (value.is_number()) {
    // Fractions become whole numbers, so 2.5 minutes reads 3.
    text = std::to_string(round_to_i64(value.as_double().value_or(0.0)));
  } else if (const std::string* s = value.as_string()) {
    auto at = DateTime::parse_rfc3339(*s);
    // Only a full timestamp is moved into the zone and shortened to a time of day. Other strings,
    // such as a shift's name, pass unchanged.
    text = at ? print::format_local(zone.local_of(*at), "%I:%M %p", language) : *s;
  } else {
    text = json::to_string(value);
  }
  return {std::string(name), std::move(text)};
}

}  // namespace velto::staff
