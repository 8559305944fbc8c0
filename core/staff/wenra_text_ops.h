// The small text operations the wording of attendance refusals is built from: the plural-aware
// look-up of the keys that carry a count, "{name}" filling, the category prefix of an error text,
// the text key of a "reason required" refusal, and the three rules that turn a named value of a
// refusal ("vars") into text. Pure functions of their arguments; none fails.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "base/json/value.h"
#include "base/time/zone.h"

namespace velto::staff {

// The named values of one refusal, ordered by the byte order of the names.
using RefusalArgs = std::map<std::string, std::string, std::less<>>;

// The primary subtag (before the first "-" or "_") is exactly "ar": "ar-EG" and "ar_EG" are,
// "arab" and "en-AR" are not.
bool is_arabic_language(std::string_view language);

// The catalog text of `key`, or, for the keys that carry a count (staff.wrong_code_tries_left,
// staff.err_checkin_too_early, ...), the plural form of the count argument in `args` when that
// reads, trimmed, as a decimal int64 with an optional sign.
std::string lookup_with_count_arg(std::string_view language, std::string_view key, const RefusalArgs& args);

// Every "{name}" replaced by its argument, argument by argument in name order over the text as it
// stands; placeholders without an argument stay.
std::string fill_placeholders(std::string_view text, const RefusalArgs& args);

// The text without one leading "Conflict: ", "Bad request: ", "Not found: " or "Forbidden: ".
std::string strip_error_prefix(std::string_view text);

// `s` without the ASCII white space around it.
std::string_view trim_space(std::string_view s);

// The key of a "REASON_REQUIRED" refusal of `method` on `path` (its query ignored).
std::string_view reason_required_key(std::string_view method, std::string_view path);

// Money in piastres: "EGP 1,500.50", or "1,500.50 ج.م" in Arabic; "-" before either when negative.
std::string money_text_piastres(std::int64_t piastres, bool arabic);

std::pair<std::string, std::string> var_text_plain(std::string_view name, const json::Value& value, bool arabic);
// As var_text_plain, except that an int64 of a name ending in "_piastres" is money text.
std::pair<std::string, std::string> var_text_with_money(std::string_view name, const json::Value& value, bool arabic);
// RFC 3339 strings become "%I:%M %p" in `zone` and `language`; other numbers are rounded to whole
// numbers; arrays are their JSON text.
std::pair<std::string, std::string> var_text_with_times(std::string_view name, const json::Value& value,
                                                        std::string_view language, const TimeZone& zone);

}  // namespace velto::staff
